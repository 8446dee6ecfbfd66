// Module sizes of the integrated-NVM generations, on the device (from its
// Shadow RAM words) and in an image buffer (from the image's words).
#include "kepdebugcategories.h"
#include "kepeeprom.h"
#include "kepos_debug.h"
#include "olvi_flash.h"
#include "olvi_flash_module.h"

namespace {
constexpr KEP_STATUS kCorrupted = KEP_STATUS_SHADOW_RAM_POINTERS_CORRUPTED;
constexpr const char *kFirmwarePointerBad = "Could not read correct FW pointer!\n";
constexpr const char *kFreeAreaPointerBad = "Could not read correct Free Area pointer!\n";
constexpr const char *kOptionRomPointerBad = "Could not read correct OROM pointer!\n";

KEP_STATUS Corrupted(const char *Message)
{
    KepDebugPrint(KEP_DEBUG_FAILURE, "%s", Message);
    return kCorrupted;
}

// A device pointer word that must read and be neither 0 nor 0xFFFF.
KEP_STATUS ReadPointer(KEP_ADAPTER_HANDLE Handle, uint32_t Word, const char *Message, uint16_t *Pointer)
{
    if (KepReadEeprom16(Handle, Word, Pointer) != KEP_SUCCESS || _KepOlviIsFlashModulePointerEmpty(*Pointer)) {
        return Corrupted(Message);
    }
    return KEP_SUCCESS;
}

// The option ROM of MAC id 70 runs from 0x2000 up to the first of the
// firmware and the free area. A pointer into the Shadow RAM banks would
// give a wrapped size: it counts as corrupted.
KEP_STATUS OptionRomSize(uint16_t Firmware, uint16_t FreeArea, uint32_t *Size)
{
    const uint32_t firmware = _KepOlviDecodeFlashModulePointer(Firmware);
    const uint32_t freeArea = _KepOlviDecodeFlashModulePointer(FreeArea);
    if (firmware < OLVI_OPTION_ROM_OFFSET) {
        return Corrupted(kFirmwarePointerBad);
    }
    if (freeArea < OLVI_OPTION_ROM_OFFSET) {
        return Corrupted(kFreeAreaPointerBad);
    }
    *Size = (firmware < freeArea ? firmware : freeArea) - OLVI_OPTION_ROM_OFFSET;
    return KEP_SUCCESS;
}

// The free-area size word of the device, which must be neither 0 nor
// 0xFFFF; a read failure is returned as it is.
KEP_STATUS DeviceFreeAreaUnits(KEP_ADAPTER_HANDLE Handle, uint16_t *Units)
{
    const KEP_STATUS status = KepReadEeprom16(Handle, OLVI_WORD_FREE_AREA_SIZE, Units);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (_KepOlviIsFlashModulePointerEmpty(*Units)) {
        return Corrupted("Shadow RAM FPA size corrupted!\n");
    }
    return KEP_SUCCESS;
}

// MAC id 72: the firmware-area modules are 0xFB000 bytes when word 0x4A
// holds a pointer (an option ROM is present), else 0x7B000.
KEP_STATUS Q71DeviceModuleSize(KEP_ADAPTER_HANDLE Handle, uint32_t *Size)
{
    uint16_t word = 0;
    if (KepReadEeprom16(Handle, OLVI_WORD_SECURED_POINTER, &word) != KEP_SUCCESS) {
        return Corrupted(kOptionRomPointerBad);
    }
    *Size = _KepOlviIsFlashModulePointerEmpty(word) ? OLVI_Q71_MODULE_SIZE_WITHOUT_OPTION_ROM
                                                    : OLVI_Q71_MODULE_SIZE_WITH_OPTION_ROM;
    return KEP_SUCCESS;
}

// An image word that the image must hold (else 0xC86A2010).
KEP_STATUS ImageWord(const void *Image, uint32_t Length, uint32_t Word, uint16_t *Value)
{
    return _KepOlviImageWord(Image, Length, Word, Value) ? KEP_SUCCESS : KEP_STATUS_FLASH_IMAGE_BAD;
}

// An image pointer word that the image must hold and that must be neither
// 0 nor 0xFFFF.
KEP_STATUS ImagePointer(const void *Image, uint32_t Length, uint32_t Word, const char *Message, uint16_t *Pointer)
{
    const KEP_STATUS status = ImageWord(Image, Length, Word, Pointer);
    if (status != KEP_SUCCESS) {
        return status;
    }
    return _KepOlviIsFlashModulePointerEmpty(*Pointer) ? Corrupted(Message) : KEP_SUCCESS;
}

KEP_STATUS ImageFreeAreaUnits(const void *Image, uint32_t Length, uint16_t *Units)
{
    const KEP_STATUS status = ImageWord(Image, Length, OLVI_WORD_FREE_AREA_SIZE, Units);
    if (status != KEP_SUCCESS) {
        return status;
    }
    return _KepOlviIsFlashModulePointerEmpty(*Units) ? Corrupted("Shadow RAM FPA size offset corrupted!\n")
                                                     : KEP_SUCCESS;
}

// MAC id 72's module size in an image: the free-area pointer must be
// known, then the size follows image word 0x4A.
KEP_STATUS Q71ImageModuleSize(const void *Image, uint32_t Length, uint32_t *Size)
{
    uint16_t freeArea = 0;
    if (!_KepOlviImageWord(Image, Length, OLVI_WORD_FREE_AREA_POINTER, &freeArea) ||
        _KepOlviIsFlashModulePointerEmpty(freeArea)) {
        return Corrupted(kFirmwarePointerBad);
    }
    uint16_t word = 0;
    const KEP_STATUS status = ImageWord(Image, Length, OLVI_WORD_SECURED_POINTER, &word);
    if (status != KEP_SUCCESS) {
        return status;
    }
    *Size = _KepOlviIsFlashModulePointerEmpty(word) ? OLVI_Q71_MODULE_SIZE_WITHOUT_OPTION_ROM
                                                    : OLVI_Q71_MODULE_SIZE_WITH_OPTION_ROM;
    return KEP_SUCCESS;
}
} // namespace

KEP_STATUS _KepQ70GetFlashModuleSize(KEP_ADAPTER_HANDLE Handle, uint32_t Module, uint32_t *Size)
{
    if (Size == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    switch (Module) {
    case OLVI_MODULE_SHADOW_RAM:
        *Size = OLVI_SHADOW_RAM_BANK_BYTES;
        return KEP_SUCCESS;
    case OLVI_MODULE_OPTION_ROM: {
        uint16_t firmware = 0;
        uint16_t freeArea = 0;
        KEP_STATUS status = ReadPointer(Handle, OLVI_WORD_FIRMWARE_POINTER, kFirmwarePointerBad, &firmware);
        if (status == KEP_SUCCESS) {
            status = ReadPointer(Handle, OLVI_WORD_FREE_AREA_POINTER, kFreeAreaPointerBad, &freeArea);
        }
        return status != KEP_SUCCESS ? status : OptionRomSize(firmware, freeArea, Size);
    }
    case OLVI_MODULE_FIRMWARE:
    case OLVI_MODULE_FREE_AREA: {
        uint16_t units = 0;
        const KEP_STATUS status = DeviceFreeAreaUnits(Handle, &units);
        if (status == KEP_SUCCESS) {
            *Size = static_cast<uint32_t>(units) * OLVI_FREE_AREA_UNIT;
        }
        return status;
    }
    default:
        return KEP_INVALID_PARAMETER;
    }
}

KEP_STATUS _KepQ71GetFlashModuleSize(KEP_ADAPTER_HANDLE Handle, uint32_t Module, uint32_t *Size)
{
    if (Size == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    switch (Module) {
    case OLVI_MODULE_SHADOW_RAM:
        *Size = OLVI_SHADOW_RAM_BANK_BYTES;
        return KEP_SUCCESS;
    case OLVI_MODULE_OPTION_ROM: {
        uint16_t word = 0;
        if (KepReadEeprom16(Handle, OLVI_WORD_SECURED_POINTER, &word) != KEP_SUCCESS) {
            return Corrupted(kOptionRomPointerBad);
        }
        *Size = _KepOlviIsFlashModulePointerEmpty(word) ? 0u : OLVI_Q71_OPTION_ROM_SIZE;
        return KEP_SUCCESS;
    }
    case OLVI_MODULE_FIRMWARE: {
        uint16_t pointer = 0;
        KEP_STATUS status = ReadPointer(Handle, OLVI_WORD_FIRMWARE_POINTER, kFirmwarePointerBad, &pointer);
        if (status == KEP_SUCCESS) {
            status = ReadPointer(Handle, OLVI_WORD_FREE_AREA_POINTER, kFreeAreaPointerBad, &pointer);
        }
        return status != KEP_SUCCESS ? status : Q71DeviceModuleSize(Handle, Size);
    }
    case OLVI_MODULE_FREE_AREA:
    case OLVI_MODULE_SECURED: {
        uint16_t units = 0;
        const KEP_STATUS status = DeviceFreeAreaUnits(Handle, &units);
        return status != KEP_SUCCESS ? status : Q71DeviceModuleSize(Handle, Size);
    }
    default:
        return KEP_INVALID_PARAMETER;
    }
}

KEP_STATUS _KepQ70GetFlashModuleSizeFromBuffer(KEP_ADAPTER_HANDLE, uint32_t Module, void *Image, uint32_t Length,
                                               uint32_t *Size)
{
    if (Image == nullptr || Size == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    switch (Module) {
    case OLVI_MODULE_SHADOW_RAM:
        *Size = OLVI_SHADOW_RAM_BANK_BYTES;
        return KEP_SUCCESS;
    case OLVI_MODULE_OPTION_ROM: {
        uint16_t firmware = 0;
        uint16_t freeArea = 0;
        KEP_STATUS status = ImagePointer(Image, Length, OLVI_WORD_FIRMWARE_POINTER, kFirmwarePointerBad, &firmware);
        if (status == KEP_SUCCESS) {
            status = ImagePointer(Image, Length, OLVI_WORD_FREE_AREA_POINTER, kFreeAreaPointerBad, &freeArea);
        }
        return status != KEP_SUCCESS ? status : OptionRomSize(firmware, freeArea, Size);
    }
    case OLVI_MODULE_FIRMWARE:
    case OLVI_MODULE_FREE_AREA: {
        uint16_t units = 0;
        const KEP_STATUS status = ImageFreeAreaUnits(Image, Length, &units);
        if (status == KEP_SUCCESS) {
            *Size = static_cast<uint32_t>(units) * OLVI_FREE_AREA_UNIT;
        }
        return status;
    }
    default:
        return KEP_INVALID_PARAMETER;
    }
}

KEP_STATUS _KepQ71GetFlashModuleSizeFromBuffer(KEP_ADAPTER_HANDLE, uint32_t Module, void *Image, uint32_t Length,
                                               uint32_t *Size)
{
    if (Image == nullptr || Size == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    switch (Module) {
    case OLVI_MODULE_SHADOW_RAM:
        *Size = OLVI_SHADOW_RAM_BANK_BYTES;
        return KEP_SUCCESS;
    case OLVI_MODULE_OPTION_ROM: {
        uint16_t word = 0;
        const KEP_STATUS status = ImageWord(Image, Length, OLVI_WORD_SECURED_POINTER, &word);
        if (status == KEP_SUCCESS) {
            *Size = _KepOlviIsFlashModulePointerEmpty(word) ? 0u : OLVI_Q71_OPTION_ROM_SIZE;
        }
        return status;
    }
    case OLVI_MODULE_FIRMWARE: {
        uint16_t firmware = 0;
        const KEP_STATUS status =
            ImagePointer(Image, Length, OLVI_WORD_FIRMWARE_POINTER, kFirmwarePointerBad, &firmware);
        return status != KEP_SUCCESS ? status : Q71ImageModuleSize(Image, Length, Size);
    }
    case OLVI_MODULE_SECURED:
        return Q71ImageModuleSize(Image, Length, Size);
    case OLVI_MODULE_FREE_AREA: {
        uint16_t units = 0;
        const KEP_STATUS status = ImageFreeAreaUnits(Image, Length, &units);
        return status != KEP_SUCCESS ? status : Q71ImageModuleSize(Image, Length, Size);
    }
    default:
        return KEP_INVALID_PARAMETER;
    }
}
