// Entries shared by the adapter families that differ only in their words
// and the tag of their failure lines.
#include "vud_family_ops.h"

#include "kepeeprom.h"
#include "keplogfailure.h"
#include "vud_file.h"
#include "vud_gen_device.h"
#include "vud_image_access.h"
#include "vud_log.h"
#include "vud_orom.h"
#include "wyxflash.h"

KEP_ADAPTER_HANDLE _VudFamilyDeviceHandle(VUD_DEVICE *Device, const char *Tag, const char *Routine)
{
    KEP_ADAPTER_HANDLE handle = _VudGetDeviceAdapterHandle(Device);
    if (handle == nullptr) {
        KEP_LOG_FAILURE_IN(Tag, Routine, "VudGetKepAdapterHandle", VUD_DEVICE_ERROR, VudDebugPrint);
    }
    return handle;
}

uint32_t _VudFamilyReadMinSrev(VUD_DEVICE *Device, uint32_t Module, uint8_t *Supported, uint32_t *Value,
                               const VUD_MIN_SREV_WORDS *Table, size_t Count, const char *Tag, const char *Routine)
{
    if (Device == nullptr || Supported == nullptr || Value == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    const VUD_MIN_SREV_WORDS *row = nullptr;
    for (size_t index = 0; index < Count; ++index) {
        if (Table[index].Module == Module) {
            row = &Table[index];
        }
    }
    if (row == nullptr) {
        return VUD_NO_OPERATION_TABLE;
    }
    KEP_ADAPTER_HANDLE handle = _VudFamilyDeviceHandle(Device, Tag, Routine);
    if (handle == nullptr) {
        return VUD_DEVICE_ERROR;
    }
    uint16_t low = 0;
    uint16_t high = 0;
    KEP_STATUS read = KepReadEeprom16(handle, row->LowWord, &low);
    if (read == KEP_SUCCESS) {
        read = KepReadEeprom16(handle, row->HighWord, &high);
    }
    if (read != KEP_SUCCESS) {
        KEP_LOG_FAILURE_IN(Tag, Routine, "KepReadEeprom16", read, VudDebugPrint);
        return VUD_DEVICE_ERROR;
    }
    *Value = static_cast<uint32_t>(high) << 16 | low;
    *Supported = 1;
    return VUD_SUCCESS;
}

uint32_t _VudFamilyGetETrackIdFromBuffer(VUD_IMAGE_HANDLE *Image, uint32_t LowWord, uint32_t HighWord,
                                         uint32_t *ETrackId, const char *Tag, const char *Routine)
{
    // Bits 15-12 of the high word that mark the ETrack ID kept high word first.
    constexpr uint16_t kHighFirstMark = 0x8;
    constexpr uint16_t kUnknownLayout = 0x8000;
    if (Image == nullptr || ETrackId == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    uint16_t low = 0;
    uint16_t high = 0;
    uint32_t status = _VudGetImageValue16(Image, LowWord, &low);
    if (status == VUD_SUCCESS) {
        status = _VudGetImageValue16(Image, HighWord, &high);
    }
    if (status != VUD_SUCCESS) {
        KEP_LOG_FAILURE_IN(Tag, Routine, "_VudGetImageValue16", status, VudDebugPrint);
        return status;
    }
    if ((high >> 12) == kHighFirstMark) {
        *ETrackId = static_cast<uint32_t>(high) << 16 | low;
    } else if ((high & kUnknownLayout) != 0) {
        return VUD_VALUE_FORMAT_ERROR;
    } else {
        *ETrackId = static_cast<uint32_t>(low) << 16 | high;
    }
    return VUD_SUCCESS;
}

uint32_t _VudFamilyIsOromSupported(VUD_DEVICE *Device, bool *Supported, uint32_t OromSupportWord, const char *Tag,
                                   const char *Routine)
{
    if (Supported != nullptr) {
        *Supported = false;
    }
    if (Device == nullptr || Supported == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    if ((Device->Flags & VUD_FLAG_RECOVERY_MODE) != 0) {
        if (Device->Nvm.ImagePath[0] == '\0') {
            return VUD_SUCCESS;
        }
        VUD_IMAGE_HANDLE image = {};
        uint32_t status = _VudCreateImage(Device, Device->Nvm.ImagePath, VUD_IMAGE_KIND_NVM, &image);
        if (status == VUD_SUCCESS) {
            status = _VudValidateImageOromSupport(Device, &image, OromSupportWord, Supported);
        }
        if (status != VUD_SUCCESS) {
            KEP_LOG_FAILURE_IN(Tag, Routine, "_VudValidateImageOromSupport", status, VudDebugPrint);
        }
        _VudFreeImageHandle(&image);
        return status;
    }
    KEP_ADAPTER_HANDLE handle = _VudFamilyDeviceHandle(Device, Tag, Routine);
    if (handle == nullptr) {
        return VUD_DEVICE_ERROR;
    }
    KEP_STATUS status = WyxGetFlashSupportInformation(handle, Supported);
    if (status != KEP_SUCCESS) {
        KEP_LOG_FAILURE_IN(Tag, Routine, "WyxGetFlashSupportInformation", status, VudDebugPrint);
        *Supported = false;
        return VUD_DEVICE_ERROR;
    }
    return VUD_SUCCESS;
}

uint32_t _VudFamilyGetNvmVersionFromImage(VUD_DEVICE *Device, uint32_t VersionWord, uint32_t *Version)
{
    if (Device == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    return _VudGenGetNvmVersionFromImage(Device, VersionWord,
                                         Version != nullptr ? Version : Device->Eeprom.Versions.ImageNvmVersion);
}

uint32_t _VudFamilyReadPbaFromWord(VUD_DEVICE *Device, uint32_t PbaWord)
{
    if (Device == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    VUD_NVM_LOCATION location = {};
    location.Type = VUD_LOCATION_WORD;
    location.Offset1 = PbaWord;
    return _VudGenReadPbaFromDevice(Device, location);
}
