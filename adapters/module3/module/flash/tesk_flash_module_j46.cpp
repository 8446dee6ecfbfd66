// The J46 module update road. A module lands in the free provisioning area
// (the option ROM and the PHY firmware in their own areas), then the
// module's pointer word and the area's are exchanged, so that the new copy
// becomes the module and the old one the next free area. The shared image
// write writes every module this way and then the shadow RAM with the
// device's own words kept.
#include "kepeeprom.h"
#include "kepflash.h"
#include "kepflashimage.h"
#include "kepflashlayer.h"
#include "kepos_debug.h"
#include "tesk_flash_road.h"
#include "tesk_i.h"

namespace {

KEP_STATUS ReadFlashJ46(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Length, uint8_t *Buffer)
{
    return KepMemReadFlashData(Handle, Offset, Length, Buffer, nullptr);
}

KEP_STATUS WriteFailed(KEP_STATUS Status)
{
    KepDebugPrint(kTeskFlashLog, "Error: _KepJ46WriteFlashModule returned %x\n", Status);
    return Status;
}

KEP_STATUS SharedFailed(KEP_STATUS Status)
{
    KepDebugPrint(kTeskFlashLog, "Error: _KepJ46WriteSharedFlashImageEx returned %x\n", Status);
    return Status;
}

// The module's pointer word and its target area's exchanged in the device.
KEP_STATUS SwapPointers(KEP_ADAPTER_HANDLE Handle, uint32_t Module, uint32_t Area)
{
    uint32_t moduleWord = 0;
    uint32_t areaWord = 0;
    uint16_t moduleValue = 0;
    uint16_t areaValue = 0;
    if (KepGetFlashModulePointerOffset(Handle, Module, &moduleWord) != KEP_SUCCESS ||
        KepGetFlashModulePointerOffset(Handle, Area, &areaWord) != KEP_SUCCESS ||
        KepReadEeprom16(Handle, moduleWord, &moduleValue) != KEP_SUCCESS ||
        KepReadEeprom16(Handle, areaWord, &areaValue) != KEP_SUCCESS) {
        return KEP_STATUS_EEPROM_READ_FAILED;
    }
    if (KepWriteEeprom16(Handle, moduleWord, areaValue) != KEP_SUCCESS ||
        KepWriteEeprom16(Handle, areaWord, moduleValue) != KEP_SUCCESS) {
        return KEP_STATUS_EEPROM_WRITE_FAILED;
    }
    if (KepUpdateEepromChecksumAndCrc(Handle) != KEP_SUCCESS) {
        return KEP_STATUS_EEPROM_CRC_COMPUTATION_FAILED;
    }
    return KEP_SUCCESS;
}

} // namespace

KEP_STATUS _KepJ46WriteFlashModule(KEP_ADAPTER_HANDLE Handle, uint32_t Module, void *Data, uint32_t *Length)
{
    if (!KepIsFlashModuleSupported(Handle, Module) || Data == nullptr || Length == nullptr || *Length == 0) {
        return WriteFailed(KEP_INVALID_PARAMETER);
    }
    const uint32_t area =
        Module == TESK_FLASH_MODULE_OPTION_ROM || Module == TESK_FLASH_MODULE_PHY ? Module : TESK_FLASH_MODULE_FPA;
    uint32_t areaOffset = 0;
    uint32_t areaSize = 0;
    if (KepGetFlashModuleOffset(Handle, area, &areaOffset) != KEP_SUCCESS) {
        return WriteFailed(KEP_STATUS_RESOURCE_UNAVAILABLE);
    }
    if (KepGetFlashModuleSize(Handle, area, &areaSize) != KEP_SUCCESS) {
        return WriteFailed(KEP_STATUS_FLASH_IMAGE_BAD);
    }
    if (*Length > areaSize) {
        KepDebugPrint(kTeskFlashLog, "Module too big for provisioning area.\n");
        return WriteFailed(KEP_STATUS_FLASH_TOO_SMALL);
    }
    KepDebugPrint(kTeskFlashLog, "Writing new image to free area\n");
    if (KepWriteFlashRegion(Handle, Data, *Length, areaOffset, nullptr) != KEP_SUCCESS) {
        return WriteFailed(KEP_STATUS_FLASH_WRITE_FAILED);
    }
    if (Module != TESK_FLASH_MODULE_SHADOW_RAM && Module != TESK_FLASH_MODULE_OPTION_ROM) {
        const KEP_STATUS status = SwapPointers(Handle, Module, area);
        if (status != KEP_SUCCESS) {
            return WriteFailed(status);
        }
    }
    if (Module == TESK_FLASH_MODULE_PHY) {
        const KEP_STATUS status = KepReloadPhyFirmware(Handle);
        if (status != KEP_SUCCESS) {
            return WriteFailed(status);
        }
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepJ46ReadFlashModule(KEP_ADAPTER_HANDLE Handle, uint32_t Module, uint32_t Offset, void *Buffer,
                                  uint32_t Length)
{
    return _KepTeskReadFlashModule(kTeskJ46FlashRoad, Handle, Module, Offset, Buffer, Length);
}

KEP_STATUS _KepJ46UpdateFlashModule(KEP_ADAPTER_HANDLE Handle, uint32_t Module, uint32_t Offset, void *Data,
                                    uint32_t Length)
{
    return _KepTeskUpdateFlashModule(kTeskJ46FlashRoad, Handle, Module, Offset, Data, Length);
}

KEP_STATUS _KepJ46WriteProtectedFlashImageEx(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Size, uint32_t Flags,
                                             KEP_PROGRESS_CALLBACK Progress)
{
    return _KepTeskWriteProtectedFlashImageEx(kTeskJ46FlashRoad, Handle, Image, Size, Flags, Progress);
}

KEP_STATUS _KepJ46WriteSharedFlashImageEx(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Size, uint32_t Flags,
                                          KEP_PROGRESS_CALLBACK Progress)
{
    if (_KepTeskGetAdapter(Handle) == nullptr || Image == nullptr) {
        KepDebugPrint(kTeskFlashLog, "Invalid input\n");
        return SharedFailed(KEP_INVALID_PARAMETER);
    }
    uint32_t firmwareOffset = 0;
    if (KepGetFlashModuleOffset(Handle, TESK_FLASH_MODULE_FIRMWARE, &firmwareOffset) ==
        KEP_STATUS_SHADOW_RAM_POINTERS_CORRUPTED) {
        KepDebugPrint(kTeskFlashLog, "Pointers corrupted\n");
        const KEP_STATUS status =
            KepGenericWriteSharedFlashImage(Handle, static_cast<uint8_t *>(Image), Size, Progress);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(kTeskFlashLog, "Generic write shared flash failed with %08X\n", status);
            return SharedFailed(status);
        }
        return KEP_SUCCESS;
    }
    // The shadow RAM is cut out before any module is written: an image
    // without one is refused with the flash untouched.
    void *bank = nullptr;
    uint32_t bankSize = 0;
    KEP_STATUS status =
        _KepJ46GetModuleFromComboImage(Handle, TESK_FLASH_MODULE_SHADOW_RAM, Image, Size, &bank, &bankSize);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kTeskFlashLog, "Error: Problem updating module %x\n", TESK_FLASH_MODULE_SHADOW_RAM);
        return SharedFailed(KEP_STATUS_FLASH_IMAGE_BAD);
    }
    status = _KepJ46WriteProtectedFlashImageEx(Handle, Image, Size, Flags, Progress);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kTeskFlashLog, "_KepJ46WriteProtectedFlashImageEx failed - %08X\n", status);
        return SharedFailed(status);
    }
    std::vector<uint16_t> words = _KepTeskBytesToWords(static_cast<const uint8_t *>(bank), bankSize);
    KepDebugPrint(kTeskFlashLog, "Writing EEPROM portion of shared flash image.\n");
    const uint8_t skipAddresses = (Flags & TESK_IMAGE_FLAG_SKIP_ADDRESS_PRESERVATION) != 0 ? 1 : 0;
    if (KepWriteSharedEepromImage(Handle, words.data(), static_cast<uint32_t>(words.size()), skipAddresses, 0,
                                  nullptr) != KEP_SUCCESS) {
        KepDebugPrint(kTeskFlashLog, "Error: Problem updating module %x\n", TESK_FLASH_MODULE_SHADOW_RAM);
        return SharedFailed(KEP_STATUS_EEPROM_WRITE_FAILED);
    }
    return KEP_SUCCESS;
}

const TESK_FLASH_ROAD kTeskJ46FlashRoad = {
    TESK_J46_SHADOW_RAM_BANK_BYTES,
    "_KepJ46GetModuleFromComboImage",
    "_KepJ46ReadFlashModule",
    "_KepJ46UpdateFlashModule",
    "_KepJ46WriteProtectedFlashImageEx",
    false,
    KEP_STATUS_WRONG_MODULE_FOR_DEVICE,
    false,
    ReadFlashJ46,
    _KepJ46WriteFlashModule,
};
