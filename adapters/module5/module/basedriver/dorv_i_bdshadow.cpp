// Shadow RAM access through the host's base driver in driverless mode: word
// and buffer reads and writes as NVM requests of module 0, the checksum
// update as a transaction closed by the driver's checksum request, and the
// software check of the checksum word.
#include <cstring>
#include <vector>

#include "dorv_basedriver.h"
#include "dorv_i.h"
#include "kepadapter.h"
#include "kepbytes.h"
#include "kepdrivers.h"
#include "kepdebugcategories.h"
#include "kepeeprom.h"
#include "kepos_debug.h"
#include "kepos_memory.h"

namespace {
constexpr uint32_t kWordBytes = 2;
constexpr uint32_t kChecksumWord = 0x3F;
constexpr uint32_t kSkipWord1 = 0x2F;
constexpr uint32_t kSkipWord2 = 0x3E;
constexpr uint32_t kSkipWords = 512;
constexpr uint16_t kChecksumBase = 0xBABA;

KEP_ADAPTER_STRUCTURE *Adapter(KEP_ADAPTER_HANDLE Handle) { return static_cast<KEP_ADAPTER_STRUCTURE *>(Handle); }

KEP_STATUS WritePiece(KEP_ADAPTER_HANDLE Handle, uint32_t Type, uint32_t ByteOffset, const void *Data,
                      uint32_t Length)
{
    return _KepDorvBaseDriverRetryBusy([&] {
        return _KepOsSpecWriteNvmViaBaseDriver(Adapter(Handle), Type, 0, 0, ByteOffset, Data, Length);
    });
}

KEP_STATUS EepromSize(KEP_ADAPTER_HANDLE Handle, uint32_t *Size)
{
    if (KepGetEepromSize(Handle, Size) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Can not retrieve Eeprom size.\n");
        return KEP_STATUS_EEPROM_SIZE_INCORRECT;
    }
    return KEP_SUCCESS;
}

// A word offset inside the Shadow RAM; Beyond is the message for one outside.
KEP_STATUS CheckWord(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, const char *Beyond)
{
    uint32_t size = 0;
    KEP_STATUS status = EepromSize(Handle, &size);
    if (status == KEP_SUCCESS && Offset >= size) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "%s", Beyond);
        return KEP_INVALID_PARAMETER;
    }
    return status;
}

// The checksum transaction: 0xBABA into the checksum word, then the driver's
// checksum-and-end request.
KEP_STATUS _KepDorvBaseDriverUpdateSRChecksum(KEP_ADAPTER_HANDLE Handle)
{
    uint8_t word[kWordBytes];
    KepPutLe16(word, kChecksumBase);
    KEP_STATUS status = WritePiece(Handle, DORV_BD_TRANSACTION_CONTINUE, kChecksumWord * kWordBytes, word, kWordBytes);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Timeout while sending IOCLT.\n");
        return status;
    }
    if ((status = _KepDorvBaseDriverWaitForDriverReadiness(Handle, DORV_BD_LONG_WAIT_MS, DORV_BD_LONG_STEP_US)) !=
        KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Waiting for completion timeout.\n");
        return status;
    }
    uint8_t end = 0;
    if ((status = WritePiece(Handle, DORV_BD_TRANSACTION_CHECKSUM, 0, &end, sizeof end)) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Can't update EEPROM checksum.\n");
        return status;
    }
    if ((status = _KepDorvBaseDriverWaitForDriverReadiness(Handle, DORV_BD_LONG_WAIT_MS, DORV_BD_LONG_STEP_US)) !=
        KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Waiting for checksum update completion timeout.\n");
    }
    return status;
}
} // namespace

KEP_STATUS _KepDorvBaseDriverReadEeprom16(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t *Value)
{
    if (Value == nullptr) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Invalid parameter.\n");
        return KEP_INVALID_PARAMETER;
    }
    KEP_STATUS status = CheckWord(Handle, Offset, "Error: Offset is beyond Eeprom/Shadow RAM limit.\n");
    if (status != KEP_SUCCESS) {
        return status;
    }
    uint8_t bytes[kWordBytes] = {};
    status = _KepDorvBaseDriverRetryBusy([&] {
        return _KepOsSpecReadNvmViaBaseDriver(Adapter(Handle), DORV_BD_TRANSACTION_SINGLE, 0, Offset * kWordBytes,
                                              bytes, kWordBytes);
    });
    if (status == KEP_SUCCESS) {
        *Value = KepGetLe16(bytes);
    }
    return status;
}

KEP_STATUS _KepDorvBaseDriverReadEepromBuffer16(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Count,
                                                uint16_t *Words)
{
    if (Words == nullptr || Count == 0) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Invalid parameter.\n");
        return KEP_INVALID_PARAMETER;
    }
    uint32_t size = 0;
    KEP_STATUS status = EepromSize(Handle, &size);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (Offset >= size || Count - 1 >= size - Offset) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Offset is beyond Eeprom limit.\n");
        return KEP_INVALID_PARAMETER;
    }
    std::vector<uint8_t> bytes(Count * kWordBytes);
    status = _KepDorvBaseDriverReadFlashModule(Handle, 0, Offset * kWordBytes, bytes.data(),
                                               static_cast<uint32_t>(bytes.size()));
    if (status == KEP_SUCCESS) {
        for (uint32_t i = 0; i < Count; i++) {
            Words[i] = KepGetLe16(&bytes[i * kWordBytes]);
        }
    }
    return status;
}

KEP_STATUS _KepDorvBaseDriverWriteEeprom16(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t Value)
{
    KEP_STATUS status = CheckWord(Handle, Offset, "Error: Offset is beyond Eeprom limit.\n");
    if (status != KEP_SUCCESS) {
        return status;
    }
    uint8_t bytes[kWordBytes];
    KepPutLe16(bytes, Value);
    status = _KepDorvBaseDriverRetryBusy([&] {
        KEP_STATUS answer = _KepOsSpecWriteNvmViaBaseDriver(Adapter(Handle), DORV_BD_TRANSACTION_SINGLE, 0, 0,
                                                            Offset * kWordBytes, bytes, kWordBytes);
        if (answer != KEP_STATUS_FLASH_BUSY) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "_KepBaseDriverWriteEeprom16 returns %08X\n", answer);
        }
        return answer;
    });
    if (status != KEP_SUCCESS) {
        return status;
    }
    status = _KepDorvBaseDriverWaitForDriverReadiness(Handle, DORV_BD_LONG_WAIT_MS, DORV_BD_LONG_STEP_US);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Waiting for completion timeout. Status = %08X\n", status);
    }
    return status;
}

KEP_STATUS _KepDorvBaseDriverWriteShadowRamBuffer16(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Count,
                                                    uint16_t *Words)
{
    uint32_t size = 0;
    if (KepGetEepromSize(Handle, &size) != KEP_SUCCESS) {
        return KEP_STATUS_EEPROM_SIZE_INCORRECT;
    }
    if (Words == nullptr || Count == 0) {
        return KEP_INVALID_PARAMETER;
    }
    if (Offset >= size || Count > size - Offset) {
        return KEP_STATUS_EEPROM_INDEX_OUT_OF_RANGE;
    }
    auto *bytes = static_cast<uint8_t *>(KEP_ALLOCATE(Count * kWordBytes));
    if (bytes == nullptr) {
        return KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
    }
    for (uint32_t i = 0; i < Count; i++) {
        KepPutLe16(bytes + i * kWordBytes, Words[i]);
    }
    const uint32_t total = Count * kWordBytes;
    const uint32_t start = Offset * kWordBytes;
    KEP_STATUS status = KEP_SUCCESS;
    if (total <= DORV_BD_PAGE_BYTES) {
        status = WritePiece(Handle, DORV_BD_TRANSACTION_SINGLE, start, bytes, total);
        if (status == KEP_SUCCESS) {
            status = _KepDorvBaseDriverWaitForDriverReadiness(Handle, DORV_BD_PAGE_WAIT_MS, DORV_BD_PAGE_STEP_US);
        }
        KEP_FREE(bytes);
        return status;
    }
    bool wordMode = false;
    for (uint32_t done = 0; done < total && status == KEP_SUCCESS;) {
        const uint32_t at = start + done;
        uint32_t piece = wordMode ? kWordBytes : DORV_BD_PAGE_BYTES - at % DORV_BD_PAGE_BYTES;
        piece = piece < total - done ? piece : total - done;
        const bool last = done + piece == total;
        status = WritePiece(Handle, last ? DORV_BD_TRANSACTION_END : DORV_BD_TRANSACTION_CONTINUE, at, bytes + done,
                            piece);
        if (status == KEP_STATUS_FLASH_REGION_PROTECTED) {
            if (wordMode) {
                status = KEP_SUCCESS; // a read-only word is passed over
            } else {
                KepDebugPrint(KEP_DEBUG_BUS_SCAN,
                              "Read Only word detected on page at address %d, switch to writing word by word.\n",
                              at - kWordBytes);
                wordMode = true;
                status = KEP_SUCCESS;
                continue;
            }
        } else if (status == KEP_SUCCESS) {
            status = _KepDorvBaseDriverWaitForDriverReadiness(Handle, DORV_BD_PAGE_WAIT_MS,
                                                              wordMode ? DORV_BD_WORD_STEP_US : DORV_BD_PAGE_STEP_US);
        }
        done += piece;
        if (wordMode && (start + done) % DORV_BD_PAGE_BYTES == 0) {
            wordMode = false;
        }
    }
    KEP_FREE(bytes);
    return status;
}

KEP_STATUS _KepDorvBaseDriverUpdateEepromChecksum(KEP_ADAPTER_HANDLE Handle)
{
    KEP_STATUS status = _KepDorvBaseDriverUpdateSRChecksum(Handle);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: EEPROM checksum update.\n");
        return status;
    }
    if (_KepDorvBaseDriverVerifyShadowRamSwChecksum(Handle) == KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "EEPROM checksum updated.\n");
        return KEP_SUCCESS;
    }
    status = _KepDorvBaseDriverUpdateSRChecksum(Handle);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: EEPROM checksum update again.\n");
    }
    return status;
}

KEP_STATUS _KepDorvBaseDriverVerifyShadowRamSwChecksum(KEP_ADAPTER_HANDLE Handle)
{
    uint16_t checksum = 0;
    uint16_t skip1 = 0;
    uint16_t skip2 = 0;
    uint32_t size = 0;
    KEP_STATUS status = KepReadEeprom16(Handle, kChecksumWord, &checksum);
    if (status == KEP_SUCCESS) {
        status = KepReadEeprom16(Handle, kSkipWord1, &skip1);
    }
    if (status == KEP_SUCCESS) {
        status = KepReadEeprom16(Handle, kSkipWord2, &skip2);
    }
    if (status == KEP_SUCCESS) {
        status = KepGetEepromSize(Handle, &size);
    }
    if (status != KEP_SUCCESS) {
        return status;
    }
    auto *words = static_cast<uint16_t *>(KEP_ALLOCATE(size * sizeof(uint16_t)));
    if (words == nullptr) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Can't allocate memory for Shadoe RAM module\n");
        return KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
    }
    status = KepReadEepromBuffer16(Handle, 0, size, words);
    uint16_t sum = 0;
    for (uint32_t i = 0; status == KEP_SUCCESS && i < size; i++) {
        const bool skipped = i == kChecksumWord || (i >= skip1 && i < skip1 + kSkipWords) ||
                             (i >= skip2 && i < skip2 + kSkipWords);
        if (!skipped) {
            sum = static_cast<uint16_t>(sum + words[i]);
        }
    }
    KEP_FREE(words);
    if (status != KEP_SUCCESS) {
        return status;
    }
    return static_cast<uint16_t>(sum + checksum) == kChecksumBase ? KEP_SUCCESS
                                                                  : KEP_STATUS_EEPROM_CRC_COMPUTATION_FAILED;
}
