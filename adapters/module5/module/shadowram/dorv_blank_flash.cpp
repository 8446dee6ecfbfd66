// The Shadow RAM of a 40-gigabit adapter in blank mode, where no firmware
// serves it: the valid bank found in the flash, section pointers resolved
// from it, its words read from the flash, and the checksum computed and
// stored in the flash sector that holds it.
#include "dorv_flash.h"
#include "dorv_flash_program.h"
#include "dorv_nvm_fields.h"
#include "dorv_services.h"
#include "kepdebugcategories.h"
#include "kepflash.h"
#include "kepos_debug.h"

namespace {
constexpr uint32_t kSecondBank = 0x10000;
constexpr uint32_t kBankBytes = 0x10000;
constexpr uint16_t kBankValidMask = 0xC0;
constexpr uint16_t kBankValid = 0x40;
constexpr uint16_t kPointerIsSector = 0x8000;
constexpr uint16_t kPointerValueMask = 0x7FFF;
constexpr uint32_t kChecksumWord = 0x3F;
constexpr uint32_t kSkippedAreaBytes = 1024;
constexpr uint32_t kSectionVpd = 9;
constexpr uint32_t kSectionPcieAltAutoLoad = 18;
constexpr uint16_t kChecksumBase = 0xBABA;

// The Shadow RAM pointer word of each blank-mode section id.
constexpr uint8_t kSectionPointerWords[] = {
    0x06, 0x0A, 0x0D, 0x37, 0x28, 0x27, 0x16, 0x30, 0x31, 0x2F, 0x17, 0x08, 0x38, 0x3C, 0x3B, 0x4A, 0x48, 0x07, 0x3E,
    0x03, 0x04, 0x09, 0x0E, 0x0F, 0x46, 0x05, 0x0B, 0x40, 0x42, 0x44, 0x4B, 0x4D, 0x49, 0x4E, 0x71, 0x71, 0x70,
};

bool BankValid(uint16_t Control) { return (Control & kBankValidMask) == kBankValid; }
} // namespace

KEP_STATUS _KepDorvBlankFlashGetShadowRamOffset(KEP_ADAPTER_HANDLE Handle, uint32_t *Offset)
{
    if (Offset == nullptr) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Invalid parameter\n");
        return KEP_INVALID_PARAMETER;
    }
    uint16_t first = 0;
    uint16_t second = 0;
    KEP_STATUS status = KepReadFlash16(Handle, 0, &first);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Flash read failed\n");
        return status;
    }
    status = KepReadFlash16(Handle, kSecondBank, &second);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: flash read failed\n");
        return status;
    }
    if (BankValid(first) == BankValid(second)) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: both banks marked %s\n", BankValid(first) ? "valid" : "not valid");
        return KEP_STATUS_FLASH_INDEX_OUT_OF_RANGE;
    }
    *Offset = BankValid(first) ? 0 : kSecondBank;
    return KEP_SUCCESS;
}

KEP_STATUS _KepDorvBlankFlashGetSectionPointerWord(uint32_t Section, uint32_t *Word)
{
    if (Word == nullptr || Section >= sizeof(kSectionPointerWords)) {
        return KEP_INVALID_PARAMETER;
    }
    *Word = kSectionPointerWords[Section];
    return KEP_SUCCESS;
}

KEP_STATUS _KepDorvBlankFlashIsSectionInShadowRam(KEP_ADAPTER_HANDLE, uint16_t Pointer, uint32_t *Sector)
{
    if (Sector == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    *Sector = (Pointer & kPointerIsSector) != 0 ? static_cast<uint32_t>(Pointer & kPointerValueMask)
                                                : DORV_BLANK_NOT_A_SECTOR;
    return KEP_SUCCESS;
}

KEP_STATUS _KepDorvBlankFlashGetSectionPointer(KEP_ADAPTER_HANDLE Handle, uint32_t Section, uint32_t *Offset)
{
    static const char kName[] = "_KepDorvBlankFlashGetSectionPointer";
    uint32_t bank = 0;
    KEP_STATUS status = _KepDorvBlankFlashGetShadowRamOffset(Handle, &bank);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "%s: failed to get Shadow RAM pointer\n", kName);
        return status;
    }
    uint32_t word = 0;
    status = _KepDorvBlankFlashGetSectionPointerWord(Section, &word);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "%s: failed to get Auto Generated Pointers module pointer\n", kName);
        return status;
    }
    uint16_t pointer = 0;
    status = KepReadFlash16(Handle, bank + 2 * word, &pointer);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "%s: flash read failed\n", kName);
        return status;
    }
    uint32_t sector = 0;
    status = _KepDorvBlankFlashIsSectionInShadowRam(Handle, pointer, &sector);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "%s: error recognizing module pointer\n", kName);
        return status;
    }
    *Offset = sector != DORV_BLANK_NOT_A_SECTOR ? sector * DORV_FLASH_SECTOR : bank + 2u * pointer;
    return KEP_SUCCESS;
}

KEP_STATUS _KepDorvBlankFlashReadShadowRamWord(KEP_ADAPTER_HANDLE Handle, uint32_t Word, uint16_t *Value)
{
    uint32_t bank = 0;
    KEP_STATUS status = _KepDorvBlankFlashGetShadowRamOffset(Handle, &bank);
    return status == KEP_SUCCESS ? KepReadFlash16(Handle, bank + 2 * Word, Value) : status;
}

KEP_STATUS _KepDorvBlankFlashCalculateChecksum(KEP_ADAPTER_HANDLE Handle, uint16_t *Checksum)
{
    uint32_t bank = 0;
    uint32_t vpd = 0;
    uint32_t pcieAlt = 0;
    if (_KepDorvBlankFlashGetShadowRamOffset(Handle, &bank) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Failed to get Shadow RAM pointer\n");
        return KEP_STATUS_FLASH_READ_FAILED;
    }
    if (_KepDorvBlankFlashGetSectionPointer(Handle, kSectionVpd, &vpd) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Failed to get VPD pointer\n");
        return KEP_STATUS_FLASH_READ_FAILED;
    }
    if (_KepDorvBlankFlashGetSectionPointer(Handle, kSectionPcieAltAutoLoad, &pcieAlt) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Failed to get PCIe ALT Auto-Load pointer\n");
        return KEP_STATUS_FLASH_READ_FAILED;
    }
    // Words are read two at a time (one 32-bit read serves both).
    uint16_t sum = 0;
    uint32_t pairAt = DORV_BLANK_NOT_A_SECTOR;
    uint32_t pair = 0;
    for (uint32_t at = bank; at < bank + kBankBytes; at += 2) {
        if (at == vpd || at == pcieAlt) {
            at += kSkippedAreaBytes - 2;
            continue;
        }
        if (at == bank + 2 * kChecksumWord) {
            continue;
        }
        if ((at & ~3u) != pairAt) {
            pairAt = at & ~3u;
            KEP_STATUS status = KepReadFlash32(Handle, pairAt, &pair);
            if (status != KEP_SUCCESS) {
                KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Failed to read flash at offset: %x\n", pairAt);
                return status;
            }
        }
        sum = static_cast<uint16_t>(sum + ((at & 2u) != 0 ? pair >> 16 : pair & 0xFFFFu));
    }
    *Checksum = static_cast<uint16_t>(kChecksumBase - sum);
    return KEP_SUCCESS;
}

KEP_STATUS _KepDorvBlankFlashUpdateChecksum(KEP_ADAPTER_HANDLE Handle)
{
    uint32_t bank = 0;
    if (_KepDorvBlankFlashGetShadowRamOffset(Handle, &bank) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Failed to get ShadowRam pointer\n");
        return KEP_STATUS_FLASH_READ_FAILED;
    }
    uint16_t checksum = 0;
    KEP_STATUS status = _KepDorvBlankFlashCalculateChecksum(Handle, &checksum);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Failed calculate checksum\n");
        return status;
    }
    const uint32_t at = bank + 2 * kChecksumWord;
    const uint32_t sector = at / DORV_FLASH_SECTOR;
    uint8_t data[DORV_FLASH_SECTOR];
    uint32_t length = sizeof(data);
    status = _KepDorvReadFlashSector(Handle, sector, data, &length);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Failed to read flash sector\n");
        return status;
    }
    data[at % DORV_FLASH_SECTOR] = static_cast<uint8_t>(checksum);
    data[at % DORV_FLASH_SECTOR + 1] = static_cast<uint8_t>(checksum >> 8);
    status = _KepDorvBlankFlashWriteSector(Handle, sector, data, length);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Failed to write new checksum\n");
    }
    return status;
}
