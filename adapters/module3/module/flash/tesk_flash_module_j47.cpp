// The J47 module update road. A module is written into the free
// provisioning area under the write-in-progress marker of SW_FW_SYNC, and
// the firmware then authenticates it and takes it over. The firmware
// module's authentication rewrites the shadow RAM, so the device's own
// words are read before and written back after it; a PHY firmware module
// leaves its version in word 25.
#include "kepeeprom.h"
#include "kepflash.h"
#include "kepregister.h"
#include "kepos_debug.h"
#include "tesk_api.h"
#include "tesk_flash_road.h"
#include "tesk_i.h"

namespace {

constexpr uint32_t kPhyVersionHighByte = 1534;
constexpr uint32_t kPhyVersionLowByte = 1535;
constexpr uint32_t kDwordBytes = 4;
constexpr uint32_t kWholeProgressScale = 100;

KEP_STATUS ReadFlashJ47(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Length, uint8_t *Buffer)
{
    const uint32_t whole = Length - Length % kDwordBytes;
    if (whole != 0) {
        const KEP_STATUS status =
            _KepTeskHostIfReadFlashData(Handle, Offset, whole, Buffer, nullptr, kWholeProgressScale);
        if (status != KEP_SUCCESS) {
            return status;
        }
    }
    for (uint32_t i = whole; i < Length; i++) {
        const KEP_STATUS status = KepReadFlash8(Handle, Offset + i, &Buffer[i]);
        if (status != KEP_SUCCESS) {
            return status;
        }
    }
    return KEP_SUCCESS;
}

KEP_STATUS WriteFailed(KEP_STATUS Status)
{
    KepDebugPrint(kTeskFlashLog, "Error: _KepJ47WriteFlashModule returned %x\n", Status);
    return Status;
}

uint32_t SyncRegister(KEP_ADAPTER_HANDLE Handle) { return _KepTeskGetHw(Handle)->reg_values->sw_fw_sync; }

// The data written into the area under the write-in-progress marker.
KEP_STATUS WriteMarked(KEP_ADAPTER_HANDLE Handle, void *Data, uint32_t Length, uint32_t AreaOffset)
{
    const uint32_t reg = SyncRegister(Handle);
    uint32_t sync = 0;
    if (KepReadMacRegister32(Handle, reg, &sync) != KEP_SUCCESS) {
        return KEP_STATUS_FLASH_WRITE_FAILED;
    }
    if ((sync & TESK_J47_SYNC_WRITE_IN_PROGRESS) != 0) {
        KepDebugPrint(kTeskFlashLog, "Another image update in progress, wait until it's finished and retry\n");
        return KEP_STATUS_UPDATE_IN_PROGRESS;
    }
    (void)KepWriteMacRegister32(Handle, reg, sync | TESK_J47_SYNC_WRITE_IN_PROGRESS);
    const KEP_STATUS status = KepWriteFlashRegion(Handle, Data, Length, AreaOffset, nullptr);
    if (KepReadMacRegister32(Handle, reg, &sync) == KEP_SUCCESS) {
        (void)KepWriteMacRegister32(Handle, reg, sync & ~TESK_J47_SYNC_WRITE_IN_PROGRESS);
    }
    return status == KEP_SUCCESS ? status : KEP_STATUS_FLASH_WRITE_FAILED;
}

} // namespace

KEP_STATUS _KepJ47WriteFlashModule(KEP_ADAPTER_HANDLE Handle, uint32_t Module, void *Data, uint32_t *Length)
{
    tesk_hw *hw = _KepTeskGetHw(Handle);
    if (hw != nullptr && hw->mac.fpga_platform && Module == TESK_FLASH_MODULE_PHY) {
        return KEP_SUCCESS;
    }
    if (hw == nullptr || !KepIsFlashModuleSupported(Handle, Module) || Data == nullptr || Length == nullptr ||
        *Length == 0) {
        return WriteFailed(KEP_INVALID_PARAMETER);
    }
    uint32_t areaOffset = 0;
    uint32_t areaSize = 0;
    if (KepGetFlashModuleOffset(Handle, TESK_FLASH_MODULE_FPA, &areaOffset) != KEP_SUCCESS) {
        return WriteFailed(KEP_STATUS_RESOURCE_UNAVAILABLE);
    }
    if (KepGetFlashModuleSize(Handle, TESK_FLASH_MODULE_FPA, &areaSize) != KEP_SUCCESS) {
        return WriteFailed(KEP_STATUS_FLASH_DOES_NOT_EXIST);
    }
    if (*Length > areaSize) {
        KepDebugPrint(kTeskFlashLog, "Module too big for provisioning area.\n");
        return WriteFailed(KEP_STATUS_FLASH_TOO_SMALL);
    }
    KepDebugPrint(kTeskFlashLog, "Upgrading NVM module - redirecting writes to 1st free area\n");
    std::vector<uint16_t> kept;
    if (Module == TESK_FLASH_MODULE_FIRMWARE) {
        uint32_t words = 0;
        KEP_STATUS status = KepGetEepromSize(Handle, &words);
        if (status == KEP_SUCCESS) {
            kept.assign(words, 0);
            status = KepReadEepromBuffer16(Handle, 0, words, kept.data());
        }
        if (status != KEP_SUCCESS || words == 0) {
            // Without the device's own words the firmware module is not
            // written: they could not be put back after it.
            return WriteFailed(status != KEP_SUCCESS ? status : KEP_STATUS_EEPROM_READ_FAILED);
        }
    }
    KepDebugPrint(kTeskFlashLog, "Writing new image to free area\n");
    KEP_STATUS status = WriteMarked(Handle, Data, *Length, areaOffset);
    if (status != KEP_SUCCESS) {
        return WriteFailed(status);
    }
    status = _KepTeskHostIfFlashModuleUpdate(Handle, Module);
    if (status != KEP_SUCCESS) {
        return WriteFailed(status);
    }
    if (Module == TESK_FLASH_MODULE_PHY && *Length > kPhyVersionLowByte) {
        const auto *bytes = static_cast<const uint8_t *>(Data);
        const auto version = static_cast<uint16_t>((bytes[kPhyVersionHighByte] << 8) | bytes[kPhyVersionLowByte]);
        status = KepWriteEeprom16(Handle, TESK_J47_WORD_PHY_VERSION, version);
        if (status == KEP_SUCCESS) {
            status = KepReloadPhyFirmware(Handle);
        }
    } else if (Module == TESK_FLASH_MODULE_FIRMWARE) {
        KepDebugPrint(kTeskFlashLog, "Reverting MAC Address and RW words\n");
        status = KepWriteSharedEepromImage(Handle, kept.data(), static_cast<uint32_t>(kept.size()), 1, 0, nullptr);
    }
    return status == KEP_SUCCESS ? status : WriteFailed(status);
}

KEP_STATUS _KepJ47ReadFlashModule(KEP_ADAPTER_HANDLE Handle, uint32_t Module, uint32_t Offset, void *Buffer,
                                  uint32_t Length)
{
    return _KepTeskReadFlashModule(kTeskJ47FlashRoad, Handle, Module, Offset, Buffer, Length);
}

KEP_STATUS _KepJ47UpdateFlashModule(KEP_ADAPTER_HANDLE Handle, uint32_t Module, uint32_t Offset, void *Data,
                                    uint32_t Length)
{
    return _KepTeskUpdateFlashModule(kTeskJ47FlashRoad, Handle, Module, Offset, Data, Length);
}

KEP_STATUS _KepJ47WriteProtectedFlashImageEx(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Size, uint32_t Flags,
                                             KEP_PROGRESS_CALLBACK Progress)
{
    return _KepTeskWriteProtectedFlashImageEx(kTeskJ47FlashRoad, Handle, Image, Size, Flags, Progress);
}

const TESK_FLASH_ROAD kTeskJ47FlashRoad = {
    TESK_J47_SHADOW_RAM_BANK_BYTES,
    "_KepJ47GetModuleFromComboImage",
    "_KepJ47ReadFlashModule",
    "_KepJ47UpdateFlashModule",
    "_KepJ47WriteProtectedFlashImageEx",
    true,
    KEP_INVALID_PARAMETER,
    true,
    ReadFlashJ47,
    _KepJ47WriteFlashModule,
};
