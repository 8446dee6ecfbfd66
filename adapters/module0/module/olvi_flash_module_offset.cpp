// Module offsets of the integrated-NVM generations, in the device's flash
// (from its Shadow RAM words and EECD) and inside an image buffer.
#include "kepdebugcategories.h"
#include "kepeeprom.h"
#include "kepos_debug.h"
#include "kepregister.h"
#include "olvi_eeprom.h"
#include "olvi_flash.h"
#include "olvi_flash_module.h"

namespace {
constexpr KEP_STATUS kCorrupted = KEP_STATUS_SHADOW_RAM_POINTERS_CORRUPTED;

// The valid Shadow RAM bank of the device: bank 1 when EECD bit 25 is set.
KEP_STATUS DeviceShadowRamOffset(KEP_ADAPTER_HANDLE Handle, uint32_t *Offset)
{
    uint32_t eecd = 0;
    const KEP_STATUS status = KepReadMacRegister32(Handle, OLVI_REGISTER_EECD, &eecd);
    if (status == KEP_SUCCESS) {
        *Offset = (eecd & OLVI_EECD_SERIAL_FLASH) != 0 ? OLVI_SHADOW_RAM_BANK1_OFFSET : 0u;
    }
    return status;
}

// The option ROM lies at 0x2000 when the flash is above 1 MB.
KEP_STATUS OptionRomOffset(KEP_ADAPTER_HANDLE Handle, uint32_t *Offset)
{
    if (!_KepOlviFlashExceedsOneMegabyte(Handle)) {
        return KEP_STATUS_FLASH_REGION_EMPTY;
    }
    *Offset = OLVI_OPTION_ROM_OFFSET;
    return KEP_SUCCESS;
}

// The device's pointer word, decoded; 0xFFFF is a corrupted pointer.
KEP_STATUS DevicePointer(KEP_ADAPTER_HANDLE Handle, uint32_t Word, uint32_t *Offset)
{
    uint16_t pointer = 0;
    const KEP_STATUS status = KepReadEeprom16(Handle, Word, &pointer);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (pointer == OLVI_POINTER_ERASED) {
        KepDebugPrint(KEP_DEBUG_FAILURE, "Shadow RAM FPA pointer corrupted!\n");
        return kCorrupted;
    }
    *Offset = _KepOlviDecodeFlashModulePointer(pointer);
    return KEP_SUCCESS;
}

// MAC id 72's firmware lies below its pointer by 0xA0000 when an option ROM
// is present (image or device word 0x4A holds a pointer), else by 0x20000.
uint32_t Q71FirmwareBackoff(uint16_t OptionRomWord)
{
    return _KepOlviIsFlashModulePointerEmpty(OptionRomWord) ? OLVI_Q71_FIRMWARE_BACKOFF_WITHOUT_OPTION_ROM
                                                            : OLVI_Q71_FIRMWARE_BACKOFF_WITH_OPTION_ROM;
}

// A pointer below the backoff would put the firmware before the flash.
KEP_STATUS Q71FirmwareOffset(uint32_t Pointer, uint16_t OptionRomWord, uint32_t *Offset)
{
    const uint32_t backoff = Q71FirmwareBackoff(OptionRomWord);
    if (Pointer < backoff) {
        KepDebugPrint(KEP_DEBUG_FAILURE, "Shadow RAM FPA pointer corrupted!\n");
        return kCorrupted;
    }
    *Offset = Pointer - backoff;
    return KEP_SUCCESS;
}

bool BankValid(const void *Image, uint32_t Length, uint32_t Byte)
{
    if (Byte >= Length) {
        return false;
    }
    const uint8_t control = static_cast<const uint8_t *>(Image)[Byte];
    return control >= OLVI_IMAGE_BANK_VALID_FIRST && control <= OLVI_IMAGE_BANK_VALID_LAST;
}

KEP_STATUS ImageShadowRamOffset(const void *Image, uint32_t Length, uint32_t *Offset)
{
    if (BankValid(Image, Length, OLVI_IMAGE_BANK0_CONTROL_BYTE)) {
        *Offset = 0;
        return KEP_SUCCESS;
    }
    if (BankValid(Image, Length, OLVI_IMAGE_BANK1_CONTROL_BYTE)) {
        *Offset = OLVI_SHADOW_RAM_BANK1_OFFSET;
        return KEP_SUCCESS;
    }
    KepDebugPrint(KEP_DEBUG_FAILURE, "No valid Shadow RAM bank found in image!\n");
    return KEP_STATUS_FLASH_IMAGE_BAD;
}

// The image's pointer word Word of Module: the image must hold it and it
// must not be empty.
KEP_STATUS ImagePointer(uint32_t Module, const void *Image, uint32_t Length, uint32_t Word, uint32_t *Offset)
{
    uint16_t pointer = 0;
    if (!_KepOlviImageWord(Image, Length, Word, &pointer)) {
        return KEP_STATUS_FLASH_IMAGE_BAD;
    }
    if (_KepOlviIsFlashModulePointerEmpty(pointer)) {
        KepDebugPrint(KEP_DEBUG_FAILURE, "Pointer for module %d is empty\n", Module);
        return KEP_STATUS_FLASH_REGION_EMPTY;
    }
    *Offset = _KepOlviDecodeFlashModulePointer(pointer);
    return KEP_SUCCESS;
}
} // namespace

KEP_STATUS _KepQ70GetFlashModuleOffset(KEP_ADAPTER_HANDLE Handle, uint32_t Module, uint32_t *Offset)
{
    if (Offset == nullptr || !_KepQ70IsFlashModuleSupported(Handle, Module)) {
        return KEP_INVALID_PARAMETER;
    }
    switch (Module) {
    case OLVI_MODULE_SHADOW_RAM:
        return DeviceShadowRamOffset(Handle, Offset);
    case OLVI_MODULE_OPTION_ROM:
        return OptionRomOffset(Handle, Offset);
    default: {
        uint32_t word = 0;
        const KEP_STATUS status = _KepOlviGetFlashModulePointerOffset(Handle, Module, &word);
        return status != KEP_SUCCESS ? status : DevicePointer(Handle, word, Offset);
    }
    }
}

KEP_STATUS _KepQ71GetFlashModuleOffset(KEP_ADAPTER_HANDLE Handle, uint32_t Module, uint32_t *Offset)
{
    if (Offset == nullptr || !_KepQ71IsFlashModuleSupported(Handle, Module)) {
        return KEP_INVALID_PARAMETER;
    }
    switch (Module) {
    case OLVI_MODULE_SHADOW_RAM:
        return DeviceShadowRamOffset(Handle, Offset);
    case OLVI_MODULE_FIRMWARE: {
        if (!_KepOlviFlashExceedsOneMegabyte(Handle)) {
            return KEP_STATUS_FLASH_REGION_EMPTY;
        }
        uint32_t pointer = 0;
        KEP_STATUS status = DevicePointer(Handle, OLVI_WORD_FIRMWARE_POINTER, &pointer);
        if (status != KEP_SUCCESS) {
            return status;
        }
        uint16_t optionRom = 0;
        if (KepReadEeprom16(Handle, OLVI_WORD_SECURED_POINTER, &optionRom) != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_FAILURE, "Could not read correct OROM pointer!\n");
            return kCorrupted;
        }
        return Q71FirmwareOffset(pointer, optionRom, Offset);
    }
    default: {
        uint16_t word = 0;
        const KEP_STATUS status = _KepQ71GetFlashModulePointer(Handle, Module, &word);
        return status != KEP_SUCCESS ? status : DevicePointer(Handle, word, Offset);
    }
    }
}

KEP_STATUS _KepQ70GetModuleOffsetFromBuffer(KEP_ADAPTER_HANDLE Handle, uint32_t Module, const void *Image,
                                            uint32_t Length, uint32_t *Offset)
{
    if (Offset == nullptr || Image == nullptr || !_KepQ70IsFlashModuleSupported(Handle, Module)) {
        return KEP_INVALID_PARAMETER;
    }
    switch (Module) {
    case OLVI_MODULE_SHADOW_RAM:
        return ImageShadowRamOffset(Image, Length, Offset);
    case OLVI_MODULE_OPTION_ROM:
        return OptionRomOffset(Handle, Offset);
    default: {
        uint32_t word = 0;
        const KEP_STATUS status = _KepOlviGetFlashModulePointerOffset(Handle, Module, &word);
        return status != KEP_SUCCESS ? status : ImagePointer(Module, Image, Length, word, Offset);
    }
    }
}

KEP_STATUS _KepQ71GetModuleOffsetFromBuffer(KEP_ADAPTER_HANDLE Handle, uint32_t Module, const void *Image,
                                            uint32_t Length, uint32_t *Offset)
{
    if (Offset == nullptr || Image == nullptr || !_KepQ71IsFlashModuleSupported(Handle, Module)) {
        return KEP_INVALID_PARAMETER;
    }
    if (Module == OLVI_MODULE_SHADOW_RAM) {
        return ImageShadowRamOffset(Image, Length, Offset);
    }
    if (Module == OLVI_MODULE_FIRMWARE && !_KepOlviFlashExceedsOneMegabyte(Handle)) {
        return KEP_STATUS_FLASH_REGION_EMPTY;
    }
    uint16_t word = 0;
    KEP_STATUS status = _KepQ71GetFlashModulePointer(Handle, Module, &word);
    if (status != KEP_SUCCESS) {
        return status;
    }
    uint32_t pointer = 0;
    status = ImagePointer(Module, Image, Length, word, &pointer);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (Module != OLVI_MODULE_FIRMWARE) {
        *Offset = pointer;
        return KEP_SUCCESS;
    }
    uint16_t optionRom = 0;
    if (!_KepOlviImageWord(Image, Length, OLVI_WORD_SECURED_POINTER, &optionRom)) {
        return KEP_STATUS_FLASH_IMAGE_BAD;
    }
    return Q71FirmwareOffset(pointer, optionRom, Offset);
}
