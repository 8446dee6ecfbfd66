// J63 sectors and whole flash on the register path: a sector read byte by
// byte and rewritten in 64-byte blocks after its erase, the erase of the
// whole flash, the image write (MAC addresses of a flash that holds an
// image kept in the new one, erased blocks skipped) and the MAC-address
// write that rewrites the sectors holding the address.
#include <algorithm>
#include <cstring>
#include <vector>

#include "kepadminq.h"
#include "kepdebugcategories.h"
#include "kepflash.h"
#include "kepos_debug.h"
#include "tesk_i.h"
#include "tesk_j63_flash.h"
#include "tesk_j63_flash_regs.h"
#include "tesk_j63_mac.h"
#include "tesk_j63_shadow_ram_write.h"

namespace {

// The flash bytes that tell a flash holding an image from an erased one.
constexpr uint32_t kImageProbeBytes = 10u;
constexpr uint8_t kErased = 0xFFu;
constexpr uint32_t kProgressStep = 10000u;
constexpr uint32_t kPercent = 100u;
constexpr uint32_t kMacBytes = 6u;

// MAC-address types the flash keeps no address of.
constexpr uint32_t kNoFlashMacTypes[] = {1u, 2u, 7u, 8u, 9u};

bool FlashHoldsImage(KEP_ADAPTER_HANDLE Handle, KEP_STATUS *Status)
{
    for (uint32_t i = 0; i < kImageProbeBytes; i++) {
        uint8_t value = kErased;
        *Status = KepReadFlash8(Handle, i, &value);
        if (*Status != KEP_SUCCESS) {
            return false;
        }
        if (value != kErased) {
            return true;
        }
    }
    return false;
}

// The device's MAC addresses copied into the image's Shadow RAM, and the
// image's checksum made right again.
KEP_STATUS PreserveMacAddresses(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Size)
{
    KepDebugPrint(KEP_DEBUG_FLASH, "Valid image found in flash - preserve MAC addresses\n");
    void *shadowRam = nullptr;
    uint32_t shadowRamSize = 0;
    KEP_STATUS status = _KepJ63GetModuleFromComboImage(Handle, TESK_J63_MODULE_SHADOW_RAM, Image, Size, &shadowRam,
                                                       &shadowRamSize);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Problem getting SR module pointer\n");
        return status;
    }
    status = _KepJ63WriteMacAddressToImage(Handle, static_cast<uint16_t *>(shadowRam), shadowRamSize / 2u);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Can not update image to write");
        return status;
    }
    status = _KepJ63UpdateChecksumInBuffer(Handle, Image, Size);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Can not update checksum in image");
    }
    return status;
}

bool BlockIsErased(const uint8_t *Block)
{
    return std::all_of(Block, Block + TESK_J63_FLASH_BLOCK_BYTES, [](uint8_t b) { return b == kErased; });
}

// The blocks of the image, erased ones skipped; a short last block is
// completed with erased bytes, which program nothing.
KEP_STATUS WriteBlocks(KEP_ADAPTER_HANDLE Handle, const uint8_t *Image, uint32_t Size,
                       KEP_PROGRESS_CALLBACK Progress)
{
    KepDebugPrint(KEP_DEBUG_FLASH, "Flash write started.\n");
    for (uint32_t offset = 0; offset < Size; offset += TESK_J63_FLASH_BLOCK_BYTES) {
        if (Progress != nullptr && offset % kProgressStep == 0) {
            Progress(static_cast<uint32_t>(static_cast<uint64_t>(offset) * kPercent / Size));
        }
        uint8_t block[TESK_J63_FLASH_BLOCK_BYTES];
        std::memset(block, kErased, sizeof(block));
        std::memcpy(block, Image + offset, std::min(TESK_J63_FLASH_BLOCK_BYTES, Size - offset));
        if (BlockIsErased(block)) {
            continue;
        }
        const KEP_STATUS status = _KepJ63SpiWriteFlashDwords(Handle, offset, block, sizeof(block));
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Flash write failed on offset 0x%X (Status: 0x%X).\n", offset, status);
            return status;
        }
    }
    KepDebugPrint(KEP_DEBUG_FLASH, "Flash write done.\n");
    if (Progress != nullptr) {
        Progress(kPercent);
    }
    return KEP_SUCCESS;
}

} // namespace

KEP_STATUS _KepJ63SpiReadFlashSector(KEP_ADAPTER_HANDLE Handle, uint32_t Sector, void *Buffer, uint32_t *Length)
{
    if (Buffer == nullptr || Length == nullptr) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Invalid argument\n");
        return KEP_INVALID_PARAMETER;
    }
    if (*Length < TESK_J63_FLASH_SECTOR_BYTES) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: buf too small\n");
        return KEP_STATUS_FLASH_READ_FAILED;
    }
    uint8_t *bytes = static_cast<uint8_t *>(Buffer);
    const uint64_t start = static_cast<uint64_t>(Sector) * TESK_J63_FLASH_SECTOR_BYTES;
    if (start + TESK_J63_FLASH_SECTOR_BYTES > UINT32_MAX) {
        return KEP_INVALID_PARAMETER;
    }
    for (uint32_t i = 0; i < TESK_J63_FLASH_SECTOR_BYTES; i++) {
        const KEP_STATUS status = KepReadFlash8(Handle, static_cast<uint32_t>(start) + i, bytes + i);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: flash read failed");
            return status;
        }
    }
    *Length = TESK_J63_FLASH_SECTOR_BYTES;
    return KEP_SUCCESS;
}

KEP_STATUS _KepJ63SpiWriteFlashSector(KEP_ADAPTER_HANDLE Handle, uint32_t Sector, const void *Data, uint32_t Length)
{
    if (Data == nullptr || Length < TESK_J63_FLASH_SECTOR_BYTES) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: InvalidParameter\n");
        return KEP_INVALID_PARAMETER;
    }
    const uint32_t start = Sector * TESK_J63_FLASH_SECTOR_BYTES;
    KEP_STATUS status = _KepJ63SpiEraseFlashSector(Handle, Sector);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: failed to erase sector: 0x%X\n", Sector);
        return status;
    }
    const uint8_t *bytes = static_cast<const uint8_t *>(Data);
    for (uint32_t i = 0; i < TESK_J63_FLASH_SECTOR_BYTES; i += TESK_J63_FLASH_BLOCK_BYTES) {
        status = _KepJ63SpiWriteFlashDwords(Handle, start + i, bytes + i, TESK_J63_FLASH_BLOCK_BYTES);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: failed to write sector: 0x%X, byte: 0x%X\n", start, i);
            return status;
        }
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepJ63SpiEraseFlashImage(KEP_ADAPTER_HANDLE Handle)
{
    bool taken = false;
    KEP_STATUS status = _KepJ63TakeFlashOwnershipUnlessHeld(Handle, true, &taken);
    if (status != KEP_SUCCESS) {
        return status;
    }
    uint32_t size = 0;
    status = KepGetFlashSize(Handle, &size);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Get flash size failed.\n");
    } else {
        KepDebugPrint(KEP_DEBUG_FLASH, "Flash erase started.\n");
        for (uint32_t sector = 0; sector < size / TESK_J63_FLASH_SECTOR_BYTES && status == KEP_SUCCESS; sector++) {
            status = _KepJ63SpiEraseFlashSector(Handle, sector);
        }
        KepDebugPrint(KEP_DEBUG_FLASH, "Flash erase done.\n");
    }
    _KepJ63GiveBackFlashOwnership(Handle, taken);
    return status;
}

KEP_STATUS _KepJ63SpiWriteFlashImageEx(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Size, uint32_t Flags,
                                       KEP_PROGRESS_CALLBACK Progress)
{
    if (Image == nullptr || Size == 0) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Invalid parameter\n");
        return KEP_INVALID_PARAMETER;
    }
    // An image larger than the flash is refused before anything is erased.
    uint32_t flashSize = 0;
    KEP_STATUS status = KepGetFlashSize(Handle, &flashSize);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Get flash size failed.\n");
        return status;
    }
    if (Size > flashSize) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Image is larger than the flash.\n");
        return KEP_INVALID_PARAMETER;
    }
    // Step 1.
    bool taken = false;
    status = _KepJ63TakeFlashOwnershipUnlessHeld(Handle, true, &taken);
    if (status != KEP_SUCCESS) {
        return status;
    }
    // Step 2.
    bool phyTaken = false;
    uint32_t corrupted = 0;
    status = KepGetFirmwareStatus(Handle, &corrupted);
    if (status == KEP_SUCCESS && corrupted == 0) {
        status = _KepJ63SetPhyInterfaceOwnership(Handle, false, true);
        phyTaken = status == KEP_SUCCESS;
    }
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Cannot read FW status\n");
        _KepJ63GiveBackFlashOwnership(Handle, taken);
        return status;
    }
    // Step 3.
    const bool holdsImage = FlashHoldsImage(Handle, &status);
    if (status == KEP_SUCCESS && holdsImage && (Flags & TESK_J63_SPI_WRITE_NO_MAC_PRESERVE) == 0) {
        status = PreserveMacAddresses(Handle, Image, Size);
    }
    // Step 4.
    if (status == KEP_SUCCESS && (Flags & TESK_J63_SPI_WRITE_NO_ERASE) == 0) {
        status = KepEraseFlashImage(Handle);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Flash erase failed\n");
        }
    }
    // Step 5.
    if (status == KEP_SUCCESS) {
        status = WriteBlocks(Handle, static_cast<const uint8_t *>(Image), Size, Progress);
    }
    // Step 6.
    _KepJ63GiveBackFlashOwnership(Handle, taken);
    if (phyTaken) {
        (void)_KepJ63SetPhyInterfaceOwnership(Handle, false, false);
    }
    return status;
}

KEP_STATUS _KepJ63SpiWriteFlashImage(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Size,
                                     KEP_PROGRESS_CALLBACK Progress)
{
    return _KepJ63SpiWriteFlashImageEx(Handle, Image, Size, 0u, Progress);
}

KEP_STATUS _KepJ63SpiWriteMacAddressByIndex(KEP_ADAPTER_HANDLE Handle, uint32_t Type, uint8_t *Address,
                                            uint32_t Index)
{
    if (Address == nullptr || std::find(std::begin(kNoFlashMacTypes), std::end(kNoFlashMacTypes), Type) !=
                                  std::end(kNoFlashMacTypes)) {
        return KEP_INVALID_PARAMETER;
    }
    uint32_t word = 0;
    KEP_STATUS status = _KepJ63GetMacAddressOffset(Handle, Type, Index, &word, nullptr, 0);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Failed to get MAC address offset\n");
        return status;
    }
    // The offset is a word of the Shadow RAM: its bytes sit in the valid bank.
    uint32_t bank = 0;
    status = _KepJ63SpiGetShadowRamValidBankOffset(Handle, &bank);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Failed to get MAC address offset\n");
        return status;
    }
    const uint32_t first = bank + 2u * word;
    std::vector<uint8_t> sector(TESK_J63_FLASH_SECTOR_BYTES, kErased);
    uint32_t inHand = UINT32_MAX;
    for (uint32_t i = 0; i < kMacBytes; i++) {
        const uint32_t at = first + i;
        const uint32_t holder = at / TESK_J63_FLASH_SECTOR_BYTES;
        if (holder != inHand) {
            uint32_t length = TESK_J63_FLASH_SECTOR_BYTES;
            status = _KepJ63SpiReadFlashSector(Handle, holder, sector.data(), &length);
            if (status != KEP_SUCCESS) {
                KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Failed to read Flash sector\n");
                return status;
            }
            inHand = holder;
        }
        sector[at % TESK_J63_FLASH_SECTOR_BYTES] = Address[i];
        const bool last = i + 1 == kMacBytes;
        if (last || (at + 1) / TESK_J63_FLASH_SECTOR_BYTES != inHand) {
            status = _KepJ63SpiWriteFlashSector(Handle, inHand, sector.data(), TESK_J63_FLASH_SECTOR_BYTES);
            if (status != KEP_SUCCESS) {
                KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Failed to replace Flash sector\n");
                return status;
            }
        }
    }
    return KEP_SUCCESS;
}
