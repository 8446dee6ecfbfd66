// The shared Shadow RAM image write through the host's base driver in
// driverless mode: the image's bytes sent as one transaction of 4 KB pages,
// word by word where the firmware keeps words of its own (the first 4 KB,
// the page at 0xF000, a page with a read-only word), then the checksum.
#include <vector>

#include "dorv_basedriver.h"
#include "dorv_i.h"
#include "dorv_image_write.h"
#include "dorv_nvm_fields.h"
#include "dorv_nvm_layout.h"
#include "kepadapter.h"
#include "kepbytes.h"
#include "kepdrivers.h"
#include "kepdebugcategories.h"
#include "kepeeprom.h"
#include "kepos_debug.h"

namespace {
constexpr uint32_t kWordBytes = 2;
constexpr uint32_t kWordModePage = 0xF000;
constexpr uint32_t kFirmwareVersionOffset = 968;

// The running firmware's version as the EMP module holds it, halves swapped.
KEP_STATUS FirmwareVersionFromFlash(KEP_ADAPTER_HANDLE Handle, uint32_t *Version)
{
    uint8_t bytes[4] = {};
    KEP_STATUS status =
        _KepDorvBaseDriverReadFlashModule(Handle, DORV_MODULE_EMP_IMAGE, kFirmwareVersionOffset, bytes, sizeof bytes);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Can't read flash module.\n");
        return status;
    }
    const uint32_t stored = KepGetLe32(bytes);
    *Version = stored << 16 | stored >> 16;
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "FW version from flash: %X.\n", *Version);
    return KEP_SUCCESS;
}

// Pages that always go word by word.
bool WordModePage(uint32_t Offset)
{
    return Offset < DORV_BD_PAGE_BYTES || Offset / DORV_BD_PAGE_BYTES == kWordModePage / DORV_BD_PAGE_BYTES;
}

// A word the write passes over: unchanged against the device copy, or a module pointer.
bool SkippedWord(KEP_ADAPTER_HANDLE Handle, uint32_t FirmwareVersion, const uint16_t *ImageWords,
                 const uint16_t *DeviceCopy, uint32_t Word)
{
    return (DeviceCopy != nullptr && DeviceCopy[Word] == ImageWords[Word]) ||
           _KepDorvIsFlashModulePointer(Handle, FirmwareVersion, Word);
}
} // namespace

KEP_STATUS _KepDorvBaseDriverWriteSharedEepromImage(KEP_ADAPTER_HANDLE Handle, uint16_t *ImageWords, uint32_t WordCount,
                                                    uint8_t DoNotCarryMacs, uint8_t, uint16_t *DeviceCopy)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    auto *adapter = static_cast<KEP_ADAPTER_STRUCTURE *>(Handle);
    if ((adapter->InitFlags & DORV_INIT_SHADOW_RAM) == 0) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN,
                      "%s: Access to the Shadow RAM (aka EEPROM) was not "
                      "initialized. Use the proper init level.\n",
                      __func__);
        return KEP_STATUS_RESOURCE_UNAVAILABLE;
    }
    if (ImageWords == nullptr) {
        return KEP_STATUS_EEPROM_IMAGE_BAD;
    }
    uint32_t version = 0;
    KEP_STATUS status = FirmwareVersionFromFlash(Handle, &version);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (DoNotCarryMacs == 0 &&
        (status = _KepDorvWriteMacAddressToImage(Handle, ImageWords, WordCount)) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "%s: Can not update image to write\n", __func__);
        return status;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(WordCount) * kWordBytes);
    for (uint32_t i = 0; i < WordCount; i++) {
        KepPutLe16(bytes.data() + i * kWordBytes, ImageWords[i]);
    }
    const uint32_t total = WordCount * kWordBytes;
    // After a read-only refusal of a page: word mode up to this byte offset,
    // the page's end (a page refused at its own start is then written word
    // by word, not offered again).
    uint32_t wordModeEnd = 0;
    bool opened = false;
    for (uint32_t at = 0; at < total;) {
        const bool wordMode = at < wordModeEnd || WordModePage(at);
        uint32_t piece = kWordBytes;
        if (wordMode) {
            if (SkippedWord(Handle, version, ImageWords, DeviceCopy, at / kWordBytes)) {
                at += kWordBytes;
                continue;
            }
        } else {
            piece = DORV_BD_PAGE_BYTES - at % DORV_BD_PAGE_BYTES;
            piece = piece < total - at ? piece : total - at;
        }
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Write offset: 0x%X, data size %d.\n", at, piece);
        const uint32_t type = opened ? DORV_BD_TRANSACTION_CONTINUE : DORV_BD_TRANSACTION_START;
        status = _KepDorvBaseDriverRetryBusy(
            [&] { return _KepOsSpecWriteNvmViaBaseDriver(adapter, type, 0, 0, at, bytes.data() + at, piece); });
        if (status == KEP_STATUS_FLASH_REGION_PROTECTED) {
            if (!wordMode) {
                KepDebugPrint(KEP_DEBUG_BUS_SCAN,
                              "Read Only word detected on page at address %d, switch "
                              "to writing word by word.\n",
                              at - kWordBytes);
                wordModeEnd = at - at % DORV_BD_PAGE_BYTES + DORV_BD_PAGE_BYTES;
            } else {
                at += kWordBytes; // the firmware keeps this word
            }
            continue;
        }
        if (status == KEP_SUCCESS) {
            opened = true;
            status = _KepDorvBaseDriverWaitForDriverReadiness(Handle, DORV_BD_PAGE_WAIT_MS,
                                                              wordMode ? DORV_BD_WORD_STEP_US : DORV_BD_PAGE_STEP_US);
        }
        if (status != KEP_SUCCESS) {
            (void)_KepDorvBaseDriverStopTransaction(Handle, DORV_MODULE_SHADOW_RAM);
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Can not write Shadow RAM, offset: %d.\n", at);
            return status;
        }
        at += piece;
    }
    status = KepUpdateEepromChecksum(Handle);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error: Can not update Shadow RAM checksum in flash.\n");
    }
    return status;
}
