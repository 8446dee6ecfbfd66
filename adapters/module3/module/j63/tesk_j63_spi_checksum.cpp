// The J63 Shadow RAM checksum on the register path: the valid bank found
// through the flash registers, the checksum over the bank (the checksum
// word and the VPD and PCIe alternate auto-load areas left out) and its
// store into the bank's sector.
#include <vector>

#include "kepbytes.h"
#include "kepdebugcategories.h"
#include "kepeeprom.h"
#include "kepos_debug.h"
#include "tesk_j63_flash.h"
#include "tesk_j63_flash_regs.h"

namespace {

constexpr uint32_t kVpdPointerWord = 0x2Fu;
constexpr uint32_t kAltAutoLoadPointerWord = 0x3Eu;
constexpr uint32_t kChecksumByte = 126u; // word 0x3F
constexpr uint32_t kAreaBytes = 1024u;   // of the VPD and the alternate auto-load area
constexpr uint16_t kChecksumBase = 0xBABAu;
// Pointer words that point nowhere.
constexpr uint16_t kNoPointer = 0x0000u;
constexpr uint16_t kErasedPointer = 0xFFFFu;

bool PointsNowhere(uint16_t Pointer) { return Pointer == kNoPointer || Pointer == kErasedPointer; }

// The area a pointer word names, in bytes from the bank; false when it
// does not fit the Shadow RAM.
bool AreaOf(uint16_t Pointer, uint32_t ShadowRamBytes, uint32_t *Start, uint32_t *End)
{
    if (PointsNowhere(Pointer)) {
        *Start = 0;
        *End = 0;
        return true;
    }
    *Start = 2u * Pointer;
    *End = *Start + kAreaBytes;
    return *End < ShadowRamBytes;
}

bool Inside(uint32_t Byte, uint32_t Start, uint32_t End) { return Byte >= Start && Byte < End; }

} // namespace

KEP_STATUS _KepJ63SpiGetShadowRamValidBankOffset(KEP_ADAPTER_HANDLE Handle, uint32_t *Offset)
{
    return _KepJ63FindShadowRamValidBank(Handle, _KepJ63ReadFlash16ByRegisters, Offset);
}

KEP_STATUS _KepJ63SpiCalculateChecksum(KEP_ADAPTER_HANDLE Handle, uint16_t *Checksum)
{
    if (Checksum == nullptr) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Invalid parameter\n");
        return KEP_INVALID_PARAMETER;
    }
    uint32_t words = 0;
    KEP_STATUS status = KepGetEepromSize(Handle, &words);
    if (status != KEP_SUCCESS) {
        return status;
    }
    const uint32_t size = 2u * words;
    uint32_t bank = 0;
    status = _KepJ63SpiGetShadowRamValidBankOffset(Handle, &bank);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Failed to get Shadow RAM pointer\n");
        return status;
    }
    uint16_t vpd = 0;
    status = _KepJ63ReadFlash16ByRegisters(Handle, bank + 2u * kVpdPointerWord, &vpd);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Failed to get VPD pointer\n");
        return status;
    }
    uint16_t alternate = 0;
    status = _KepJ63ReadFlash16ByRegisters(Handle, bank + 2u * kAltAutoLoadPointerWord, &alternate);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Failed to get PCIe ALT Auto-Load pointer\n");
        return status;
    }
    uint32_t vpdStart = 0;
    uint32_t vpdEnd = 0;
    uint32_t altStart = 0;
    uint32_t altEnd = 0;
    if (!AreaOf(vpd, size, &vpdStart, &vpdEnd) || !AreaOf(alternate, size, &altStart, &altEnd)) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Pointers in Shadow RAM are corrupted");
        return KEP_STATUS_SHADOW_RAM_POINTERS_CORRUPTED;
    }
    // The bank is read a block at a time; the sum goes word by word.
    uint16_t sum = 0;
    uint8_t block[TESK_J63_FLASH_BLOCK_BYTES];
    for (uint32_t at = 0; at < size; at += 2u) {
        if (at % TESK_J63_FLASH_BLOCK_BYTES == 0) {
            status = _KepJ63ReadFlashDwords(Handle, bank + at, block, sizeof(block));
            if (status != KEP_SUCCESS) {
                KepDebugPrint(KEP_DEBUG_FLASH, "Failed to read flash at offset: %x\n", bank + at);
                return status;
            }
        }
        if (at == kChecksumByte || Inside(at, vpdStart, vpdEnd) || Inside(at, altStart, altEnd)) {
            continue;
        }
        sum = static_cast<uint16_t>(sum + KepGetLe16(block + at % TESK_J63_FLASH_BLOCK_BYTES));
    }
    *Checksum = static_cast<uint16_t>(kChecksumBase - sum);
    return KEP_SUCCESS;
}

KEP_STATUS _KepJ63SpiUpdateChecksum(KEP_ADAPTER_HANDLE Handle)
{
    uint32_t bank = 0;
    KEP_STATUS status = _KepJ63SpiGetShadowRamValidBankOffset(Handle, &bank);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Failed to get ShadowRam pointer\n");
        return status;
    }
    uint16_t checksum = 0;
    status = _KepJ63SpiCalculateChecksum(Handle, &checksum);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Failed calculate checksum\n");
        return status;
    }
    const uint32_t at = bank + kChecksumByte;
    const uint32_t sectorNumber = at / TESK_J63_FLASH_SECTOR_BYTES;
    std::vector<uint8_t> sector(TESK_J63_FLASH_SECTOR_BYTES, 0);
    uint32_t length = TESK_J63_FLASH_SECTOR_BYTES;
    status = _KepJ63SpiReadFlashSector(Handle, sectorNumber, sector.data(), &length);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Failed to read flash sector\n");
        return status;
    }
    KepPutLe16(sector.data() + at % TESK_J63_FLASH_SECTOR_BYTES, checksum);
    status = _KepJ63SpiWriteFlashSector(Handle, sectorNumber, sector.data(), TESK_J63_FLASH_SECTOR_BYTES);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Failed to write new checksum\n");
    }
    return status;
}
