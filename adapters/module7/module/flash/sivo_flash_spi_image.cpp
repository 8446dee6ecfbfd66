// Whole-flash services of the register SPI road of a 100-gigabit adapter:
// erase of the whole flash, the whole-image write (erased 64-byte blocks
// skipped, MAC addresses of a valid flash carried into the image), the
// shadow-RAM checksum and MAC address written in place by sector
// read-modify-write.
#include <cstring>
#include <vector>

#include "kepadminq.h"
#include "kepeeprom.h"
#include "kepflash.h"
#include "kepos_debug.h"
#include "sivo_eeprom.h"
#include "sivo_flash.h"
#include "sivo_nvm.h"
#include "sivo_phy.h"
#include "sivo_svc_i.h"

namespace {

constexpr uint32_t kProbedBytes = 10;
constexpr uint32_t kProgressEvery = 10000;
constexpr uint32_t kVpdPointerByte = 0x5E;
constexpr uint32_t kAltPointerByte = 0x7C;
constexpr uint32_t kChecksumByte = 0x7E;
constexpr uint32_t kSkippedBytes = 1024;
constexpr uint16_t kChecksumTarget = 0xBABA;
constexpr uint32_t kMacBytes = 6;

bool AllErased(const uint8_t *Bytes, uint32_t Length)
{
    for (uint32_t i = 0; i < Length; i++) {
        if (Bytes[i] != 0xFF) {
            return false;
        }
    }
    return true;
}

// The flash's first bytes, ANDed: 0xFF only for an erased flash.
KEP_STATUS ProbeFlashStart(KEP_ADAPTER_HANDLE Handle, uint8_t *Anded)
{
    *Anded = 0xFF;
    for (uint32_t i = 0; i < kProbedBytes; i++) {
        uint8_t value = 0;
        KEP_STATUS status = KepReadFlash8(Handle, i, &value);
        if (status != KEP_SUCCESS) {
            return status;
        }
        *Anded &= value;
    }
    return KEP_SUCCESS;
}

// Carries the device's MAC addresses into the image's shadow RAM.
KEP_STATUS PreserveMacAddresses(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Size)
{
    KepDebugPrint(kSivoModuleLog, "Valid image found in flash - preserve MAC addresses");
    void *sr = nullptr;
    uint32_t srSize = 0;
    KEP_STATUS status =
        _KepSivoGetModuleFromComboImage(Handle, SIVO_FLASH_MODULE_SHADOW_RAM, Image, Size, &sr, &srSize);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Problem getting SR module pointer");
        return status;
    }
    status = _KepSivoWriteMacAddressToImage(Handle, static_cast<uint16_t *>(sr), srSize / 2);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Can not update image to write");
        return status;
    }
    status = _KepSivoUpdateChecksumInBuffer(Handle, Image, Size);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Can not update checksum in image");
    }
    return status;
}

// Writes the image block by block, skipping erased blocks.
KEP_STATUS WriteBlocks(KEP_ADAPTER_HANDLE Handle, const uint8_t *Image, uint32_t Size, KEP_PROGRESS_CALLBACK Progress)
{
    KepDebugPrint(kSivoModuleLog, "Flash write started.");
    for (uint32_t offset = 0; offset < Size; offset += SIVO_SPI_MAX_TRANSFER) {
        if (Progress != nullptr && offset % kProgressEvery == 0) {
            Progress(static_cast<uint32_t>(static_cast<uint64_t>(offset) * 100 / Size));
        }
        uint8_t block[SIVO_SPI_MAX_TRANSFER];
        std::memset(block, 0xFF, sizeof(block));
        const uint32_t length = Size - offset < SIVO_SPI_MAX_TRANSFER ? Size - offset : SIVO_SPI_MAX_TRANSFER;
        std::memcpy(block, Image + offset, length);
        if (AllErased(block, sizeof(block))) {
            continue;
        }
        KEP_STATUS status = _KepSivoSpiWriteFlashDwords(Handle, offset, block, sizeof(block));
        if (status != KEP_SUCCESS) {
            KepDebugPrint(kSivoModuleLog, "ERROR: Flash write failed on offset 0x%X (Status: 0x%X).", offset, status);
            return status;
        }
    }
    KepDebugPrint(kSivoModuleLog, "Flash write done.");
    if (Progress != nullptr) {
        Progress(100);
    }
    return KEP_SUCCESS;
}

// The steps of a whole-image write between taking and giving back
// ownership; PhyDebug tells whether the PHY debug mode was switched on.
KEP_STATUS WriteImage(KEP_ADAPTER_HANDLE Handle, uint8_t *Image, uint32_t Size, uint32_t Flags,
                      KEP_PROGRESS_CALLBACK Progress, bool *PhyDebug)
{
    uint32_t firmwareStatus = 1;
    KEP_STATUS status = KepGetFirmwareStatus(Handle, &firmwareStatus);
    if (status == KEP_SUCCESS && firmwareStatus == 0) {
        status = _KepSivoSetPhyDebugMode(Handle, true, true);
        *PhyDebug = status == KEP_SUCCESS;
    }
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Cannot read FW status");
        return status;
    }
    uint8_t anded = 0xFF;
    status = ProbeFlashStart(Handle, &anded);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (anded != 0xFF && (Flags & SIVO_SPI_WRITE_FLAG_NO_PRESERVE) == 0) {
        status = PreserveMacAddresses(Handle, Image, Size);
        if (status != KEP_SUCCESS) {
            return status;
        }
    }
    if ((Flags & SIVO_SPI_WRITE_FLAG_NO_ERASE) == 0) {
        status = KepEraseFlashImage(Handle);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(kSivoModuleLog, "ERROR: Flash erase failed");
            return status;
        }
    }
    return WriteBlocks(Handle, Image, Size, Progress);
}

// Adds the shadow-RAM words of [From, To) (bank-relative bytes) to Sum,
// skipping the checksum word and the areas behind the two pointers.
KEP_STATUS SumWords(KEP_ADAPTER_HANDLE Handle, uint32_t Bank, uint32_t Size, uint32_t Vpd, uint32_t Alt,
                    uint16_t *Sum)
{
    uint8_t chunk[SIVO_SPI_MAX_TRANSFER];
    for (uint32_t at = 0; at < Size; at += SIVO_SPI_MAX_TRANSFER) {
        KEP_STATUS status = _KepSivoSpiReadFlashDwords(Handle, Bank + at, chunk, sizeof(chunk));
        if (status != KEP_SUCCESS) {
            KepDebugPrint(kSivoModuleLog, "Failed to read flash at offset: %x", Bank + at);
            return status;
        }
        for (uint32_t i = 0; i < sizeof(chunk) && at + i < Size; i += 2) {
            const uint32_t byte = at + i;
            const bool skipped = byte == kChecksumByte || (byte >= Vpd && byte < Vpd + kSkippedBytes) ||
                                 (byte >= Alt && byte < Alt + kSkippedBytes);
            if (!skipped) {
                *Sum = static_cast<uint16_t>(*Sum + (chunk[i] | chunk[i + 1] << 8));
            }
        }
    }
    return KEP_SUCCESS;
}

} // namespace

KEP_STATUS _KepSivoSpiEraseFlashImage(KEP_ADAPTER_HANDLE Handle)
{
    bool taken = false;
    KEP_STATUS status = _KepSivoTakeFlashOwnership(Handle, true, &taken);
    if (status != KEP_SUCCESS) {
        return status;
    }
    uint32_t size = 0;
    status = KepGetFlashSize(Handle, &size);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Get flash size failed.");
    } else {
        KepDebugPrint(kSivoModuleLog, "Flash erase started.");
        for (uint32_t sector = 0; sector < size / SIVO_FLASH_SECTOR_SIZE && status == KEP_SUCCESS; sector++) {
            status = _KepSivoSpiEraseFlashSector(Handle, sector);
        }
        KepDebugPrint(kSivoModuleLog, "Flash erase done.");
    }
    _KepSivoGiveFlashOwnership(Handle, taken);
    return status;
}

KEP_STATUS _KepSivoSpiWriteFlashImageEx(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Size, uint32_t Flags,
                                        KEP_PROGRESS_CALLBACK Progress)
{
    if (Image == nullptr || Size == 0) {
        return KEP_INVALID_PARAMETER;
    }
    bool taken = false;
    KEP_STATUS status = _KepSivoTakeFlashOwnership(Handle, true, &taken);
    if (status != KEP_SUCCESS) {
        return status;
    }
    bool phyDebug = false;
    status = WriteImage(Handle, static_cast<uint8_t *>(Image), Size, Flags, Progress, &phyDebug);
    _KepSivoGiveFlashOwnership(Handle, taken);
    if (phyDebug) {
        (void)_KepSivoSetPhyDebugMode(Handle, false, false);
    }
    return status;
}

KEP_STATUS _KepSivoSpiWriteFlashImage(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Size,
                                      KEP_PROGRESS_CALLBACK Progress)
{
    return _KepSivoSpiWriteFlashImageEx(Handle, Image, Size, SIVO_SPI_WRITE_FLAG_NO_PRESERVE, Progress);
}

KEP_STATUS _KepSivoSpiCalculateChecksum(KEP_ADAPTER_HANDLE Handle, uint16_t *Checksum)
{
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (hw == nullptr || Checksum == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    uint32_t words = 0;
    KEP_STATUS status = KepGetEepromSize(Handle, &words);
    if (status != KEP_SUCCESS) {
        return status;
    }
    // Without the firmware the shadow-RAM size is the flash status register's.
    const uint32_t size = words != 0 ? words * 2 : hw->flash_status.sr_size;
    uint32_t bank = 0;
    status = _KepSivoSpiGetShadowRamValidBankOffset(Handle, &bank);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "Failed to get Shadow RAM pointer");
        return status;
    }
    uint16_t vpd = 0;
    uint16_t alt = 0;
    status = _KepSivoSpiReadFlash16(Handle, bank + kVpdPointerByte, &vpd);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "Failed to get VPD pointer");
        return status;
    }
    status = _KepSivoSpiReadFlash16(Handle, bank + kAltPointerByte, &alt);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "Failed to get PCIe ALT Auto-Load pointer");
        return status;
    }
    const uint32_t vpdByte = 2u * vpd;
    const uint32_t altByte = 2u * alt;
    if (vpdByte + kSkippedBytes >= size || altByte + kSkippedBytes >= size) {
        KepDebugPrint(kSivoModuleLog, "Pointers in Shadow RAM are corrupted");
        return KEP_STATUS_SHADOW_RAM_POINTERS_CORRUPTED;
    }
    uint16_t sum = 0;
    status = SumWords(Handle, bank, size, vpdByte, altByte, &sum);
    if (status == KEP_SUCCESS) {
        *Checksum = static_cast<uint16_t>(kChecksumTarget - sum);
    }
    return status;
}

KEP_STATUS _KepSivoSpiUpdateChecksum(KEP_ADAPTER_HANDLE Handle)
{
    uint32_t bank = 0;
    KEP_STATUS status = _KepSivoSpiGetShadowRamValidBankOffset(Handle, &bank);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Failed to get ShadowRam pointer");
        return status;
    }
    uint16_t checksum = 0;
    status = _KepSivoSpiCalculateChecksum(Handle, &checksum);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Failed calculate checksum");
        return status;
    }
    const uint32_t at = bank + kChecksumByte;
    std::vector<uint8_t> sector(SIVO_FLASH_SECTOR_SIZE);
    uint32_t length = SIVO_FLASH_SECTOR_SIZE;
    status = _KepSivoSpiReadFlashSector(Handle, at / SIVO_FLASH_SECTOR_SIZE, sector.data(), &length);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Failed to read flash sector");
        return status;
    }
    sector[at % SIVO_FLASH_SECTOR_SIZE] = static_cast<uint8_t>(checksum);
    sector[at % SIVO_FLASH_SECTOR_SIZE + 1] = static_cast<uint8_t>(checksum >> 8);
    status = _KepSivoSpiWriteFlashSector(Handle, at / SIVO_FLASH_SECTOR_SIZE, sector.data(), length);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Failed to write new checksum");
    }
    return status;
}

KEP_STATUS _KepSivoSpiWriteMacAddressByIndex(KEP_ADAPTER_HANDLE Handle, uint32_t Type, uint8_t *Mac, uint32_t Index)
{
    if (Mac == nullptr || Type == SIVO_MAC_TYPE_SAN || Type == SIVO_MAC_TYPE_SAN_SECOND) {
        return KEP_INVALID_PARAMETER;
    }
    uint32_t word = 0;
    KEP_STATUS status = _KepSivoGetMacAddressOffset(Handle, Type, Index, &word, nullptr, 0);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kSivoModuleLog, "ERROR: Failed to get MAC address offset");
        return status;
    }
    // The offset is a shadow-RAM word; the valid bank holds the shadow RAM.
    uint32_t bank = 0;
    status = _KepSivoSpiGetShadowRamValidBankOffset(Handle, &bank);
    if (status != KEP_SUCCESS) {
        return status;
    }
    const uint32_t first = bank + 2 * word;
    std::vector<uint8_t> sector(SIVO_FLASH_SECTOR_SIZE);
    uint32_t loaded = ~0u;
    for (uint32_t i = 0; i < kMacBytes; i++) {
        const uint32_t at = first + i;
        const uint32_t number = at / SIVO_FLASH_SECTOR_SIZE;
        if (number != loaded) {
            uint32_t length = SIVO_FLASH_SECTOR_SIZE;
            status = _KepSivoSpiReadFlashSector(Handle, number, sector.data(), &length);
            if (status != KEP_SUCCESS) {
                KepDebugPrint(kSivoModuleLog, "ERROR: Failed to read Flash sector");
                return status;
            }
            loaded = number;
        }
        sector[at % SIVO_FLASH_SECTOR_SIZE] = Mac[i];
        const bool last = i + 1 == kMacBytes || (at + 1) / SIVO_FLASH_SECTOR_SIZE != number;
        if (last) {
            status = _KepSivoSpiWriteFlashSector(Handle, number, sector.data(), SIVO_FLASH_SECTOR_SIZE);
            if (status != KEP_SUCCESS) {
                KepDebugPrint(kSivoModuleLog, "ERROR: Failed to replace Flash sector");
                return status;
            }
        }
    }
    return KEP_SUCCESS;
}
