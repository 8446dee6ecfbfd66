// Reading a module out of the device's flash and cutting a module out of a
// combined image, for both integrated-NVM generations: one routine each
// over the generation's module map.
#include <cstring>

#include "kepdebugcategories.h"
#include "kepflash.h"
#include "kepos_debug.h"
#include "olvi_flash.h"
#include "olvi_flash_module.h"

namespace {

// The module map of one generation.
struct OLVI_MODULE_MAP {
    bool (*IsSupported)(KEP_ADAPTER_HANDLE Handle, uint32_t Module);
    KEP_STATUS (*DeviceSize)(KEP_ADAPTER_HANDLE Handle, uint32_t Module, uint32_t *Size);
    KEP_STATUS (*DeviceOffset)(KEP_ADAPTER_HANDLE Handle, uint32_t Module, uint32_t *Offset);
    KEP_STATUS (*ImageSize)(KEP_ADAPTER_HANDLE Handle, uint32_t Module, void *Image, uint32_t Length, uint32_t *Size);
    KEP_STATUS (*ImageOffset)(KEP_ADAPTER_HANDLE Handle, uint32_t Module, const void *Image, uint32_t Length,
                              uint32_t *Offset);
    bool Q71;
    const char *ReadFailure;
    const char *ComboFailure;
};

const OLVI_MODULE_MAP kQ70Map = {
    _KepQ70IsFlashModuleSupported,      _KepQ70GetFlashModuleSize,
    _KepQ70GetFlashModuleOffset,        _KepQ70GetFlashModuleSizeFromBuffer,
    _KepQ70GetModuleOffsetFromBuffer,   false,
    "Error: _KepQ70ReadFlashModule returned %x\n", "Error: _KepQ70GetModuleFromComboImage returned %x\n",
};
const OLVI_MODULE_MAP kQ71Map = {
    _KepQ71IsFlashModuleSupported,      _KepQ71GetFlashModuleSize,
    _KepQ71GetFlashModuleOffset,        _KepQ71GetFlashModuleSizeFromBuffer,
    _KepQ71GetModuleOffsetFromBuffer,   true,
    "Error: _KepQ71ReadFlashModule returned %x\n", "Error: _KepQ71GetModuleFromComboImage returned %x\n",
};

KEP_STATUS Logged(const char *Format, KEP_STATUS Status)
{
    if (Status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FAILURE, Format, Status);
    }
    return Status;
}

// The flash read under read ownership: dwords while four bytes remain,
// stored little-endian, then bytes.
KEP_STATUS ReadOwned(KEP_ADAPTER_HANDLE Handle, uint32_t FlashOffset, uint8_t *Buffer, uint32_t Length)
{
    KEP_STATUS status = KepAcquireFlashOwnership(Handle, false);
    if (status != KEP_SUCCESS) {
        return status;
    }
    uint32_t done = 0;
    for (; Length - done >= 4; done += 4) {
        uint32_t value = 0;
        if (KepReadFlash32(Handle, FlashOffset + done, &value) != KEP_SUCCESS) {
            (void)KepReleaseFlashOwnership(Handle);
            return KEP_STATUS_FLASH_READ_FAILED;
        }
        for (uint32_t i = 0; i < 4; i++) {
            Buffer[done + i] = static_cast<uint8_t>(value >> (8 * i));
        }
    }
    for (; done < Length; done++) {
        if (KepReadFlash8(Handle, FlashOffset + done, &Buffer[done]) != KEP_SUCCESS) {
            (void)KepReleaseFlashOwnership(Handle);
            return KEP_STATUS_FLASH_READ_FAILED;
        }
    }
    return KepReleaseFlashOwnership(Handle);
}

KEP_STATUS ReadModule(const OLVI_MODULE_MAP &Map, KEP_ADAPTER_HANDLE Handle, uint32_t Module, uint32_t Offset,
                      void *Buffer, uint32_t Length)
{
    uint32_t moduleSize = 0;
    if (Buffer == nullptr || !Map.IsSupported(Handle, Module) ||
        Map.DeviceSize(Handle, Module, &moduleSize) != KEP_SUCCESS || Offset >= moduleSize) {
        return KEP_INVALID_PARAMETER;
    }
    std::memset(Buffer, 0xFF, Length);
    if (static_cast<uint64_t>(Offset) + Length > moduleSize) {
        Length = moduleSize - Offset;
        KepDebugPrint(KEP_DEBUG_FAILURE,
                      "Warning: Requested Offset+BufferSize overlaps module size.\nRead size reduced to %d\n", Length);
    }
    uint32_t moduleOffset = 0;
    KEP_STATUS status = Map.DeviceOffset(Handle, Module, &moduleOffset);
    if (status != KEP_SUCCESS) {
        return status;
    }
    KepDebugPrint(KEP_DEBUG_FAILURE, "Requested to read Module=%d of size=0x%X from offset=0x%X\n", Module, Length,
                  moduleOffset + Offset);
    uint32_t flashSize = 0;
    if (KepGetFlashSize(Handle, &flashSize) != KEP_SUCCESS ||
        static_cast<uint64_t>(Offset) + moduleOffset + Length > flashSize) {
        KepDebugPrint(KEP_DEBUG_FAILURE, "Error: Requested read region overlaps flash size!\n");
        return KEP_INVALID_PARAMETER;
    }
    return ReadOwned(Handle, moduleOffset + Offset, static_cast<uint8_t *>(Buffer), Length);
}

// Word 0x10 of a combined image whose firmware lies right behind the
// Shadow RAM banks: the image carries no option ROM.
bool FirmwareBehindBanks(const void *Image, uint32_t Length)
{
    uint16_t word = 0;
    return _KepOlviImageWord(Image, Length, OLVI_WORD_FIRMWARE_POINTER, &word) &&
           word == OLVI_POINTER_FIRMWARE_BEHIND_BANKS;
}

KEP_STATUS CutModule(const OLVI_MODULE_MAP &Map, KEP_ADAPTER_HANDLE Handle, uint32_t Module, void *Image,
                     uint32_t Length, void **ModuleData, uint32_t *ModuleSize)
{
    if (Image == nullptr || ModuleData == nullptr || ModuleSize == nullptr || !Map.IsSupported(Handle, Module)) {
        return KEP_INVALID_PARAMETER;
    }
    *ModuleData = nullptr;
    KEP_STATUS status = Map.ImageSize(Handle, Module, Image, Length, ModuleSize);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (Module == OLVI_MODULE_SHADOW_RAM && Length < OLVI_COMBO_IMAGE_MIN_BYTES) {
        KepDebugPrint(KEP_DEBUG_FAILURE, "Given image is too small!\n");
        return KEP_STATUS_FLASH_IMAGE_BAD;
    }
    uint32_t offset = 0;
    // The option ROM (and on MAC id 72 the firmware) takes the device's
    // place; an image without an option ROM answers "region empty" with
    // the module still pointed at.
    const bool atDeviceOffset =
        Module == OLVI_MODULE_OPTION_ROM || (Map.Q71 && Module == OLVI_MODULE_FIRMWARE);
    KEP_STATUS result = KEP_SUCCESS;
    if (atDeviceOffset) {
        status = Map.DeviceOffset(Handle, Module, &offset);
        if (status == KEP_SUCCESS && FirmwareBehindBanks(Image, Length)) {
            result = KEP_STATUS_FLASH_REGION_EMPTY;
        }
    } else {
        status = Map.ImageOffset(Handle, Module, Image, Length, &offset);
    }
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (Map.Q71 && offset >= Length && *ModuleSize == 0) {
        KepDebugPrint(KEP_DEBUG_FAILURE, "Corrupted image detected! ModuleOffset exceeds buffer size\n");
        return KEP_STATUS_FLASH_IMAGE_BAD;
    }
    if (static_cast<uint64_t>(offset) + *ModuleSize > Length) {
        KepDebugPrint(KEP_DEBUG_FAILURE,
                      "Corrupted image detected!\nModuleOffset + ModuleSize exceeds buffer size\n");
        *ModuleSize = 0;
        return KEP_STATUS_FLASH_IMAGE_BAD;
    }
    *ModuleData = static_cast<uint8_t *>(Image) + offset;
    return result;
}
} // namespace

KEP_STATUS _KepQ70ReadFlashModule(KEP_ADAPTER_HANDLE Handle, uint32_t Module, uint32_t Offset, void *Buffer,
                                  uint32_t Length)
{
    return Logged(kQ70Map.ReadFailure, ReadModule(kQ70Map, Handle, Module, Offset, Buffer, Length));
}

KEP_STATUS _KepQ71ReadFlashModule(KEP_ADAPTER_HANDLE Handle, uint32_t Module, uint32_t Offset, void *Buffer,
                                  uint32_t Length)
{
    return Logged(kQ71Map.ReadFailure, ReadModule(kQ71Map, Handle, Module, Offset, Buffer, Length));
}

KEP_STATUS _KepQ70GetModuleFromComboImage(KEP_ADAPTER_HANDLE Handle, uint32_t Module, void *Image, uint32_t Length,
                                          void **ModuleData, uint32_t *ModuleSize)
{
    return Logged(kQ70Map.ComboFailure, CutModule(kQ70Map, Handle, Module, Image, Length, ModuleData, ModuleSize));
}

KEP_STATUS _KepQ71GetModuleFromComboImage(KEP_ADAPTER_HANDLE Handle, uint32_t Module, void *Image, uint32_t Length,
                                          void **ModuleData, uint32_t *ModuleSize)
{
    return Logged(kQ71Map.ComboFailure, CutModule(kQ71Map, Handle, Module, Image, Length, ModuleData, ModuleSize));
}
