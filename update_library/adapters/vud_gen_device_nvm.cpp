// Generic NVM identity of a device: the NVM version text and the image's
// version word (slots 15, 16), the ETrack ID (slot 41), whether it has a
// flash (slot 52) and its MAC addresses (slot 37).
#include <cstdlib>
#include <cstring>

#include "kepeeprom.h"
#include "kepflash.h"
#include "vud_device_image.h"
#include "vud_gen_device.h"
#include "vud_gen_device_handle.h"
#include "vud_image_access.h"
#include "vud_nvm_log.h"

namespace {

constexpr uint32_t kNvmVersionTextSize = 20;
constexpr int kHexadecimal = 16;
constexpr uint32_t kInactiveBank = 1;

}  // namespace

uint32_t _VudGenGetNvmVersion(VUD_DEVICE *Device)
{
    if (Device == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    uint32_t *version = Device->Eeprom.Versions.DeviceNvmVersion;
    KEP_ADAPTER_HANDLE handle = _VudGenDeviceHandle(Device, __func__);
    if (handle == nullptr) {
        return VUD_DEVICE_ERROR;
    }
    char text[kNvmVersionTextSize] = {};
    if (KepGetNvmVersionString(handle, text) != KEP_SUCCESS) {
        version[0] = 0;
        version[1] = 0;
        return VUD_DEVICE_ERROR;
    }
    text[kNvmVersionTextSize - 1] = '\0';
    char *end = nullptr;
    version[0] = static_cast<uint32_t>(std::strtoul(text, &end, kHexadecimal));
    if (end == text) {
        return VUD_DEVICE_ERROR;
    }
    // The minor number starts after the character that ended the major one
    // (within the zeroed buffer).
    const char *minor = end < text + kNvmVersionTextSize - 1 ? end + 1 : end;
    version[1] = static_cast<uint32_t>(std::strtoul(minor, &end, kHexadecimal));
    return end == minor ? VUD_DEVICE_ERROR : VUD_SUCCESS;
}

uint32_t _VudGenGetNvmVersionFromImage(VUD_DEVICE *Device, uint32_t WordIndex, uint32_t *Version)
{
    if (Device == nullptr || Version == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    VUD_IMAGE_HANDLE image = {};
    uint32_t status = _VudGetNvmImage(Device, &image);
    if (status != VUD_SUCCESS) {
        VUD_GEN_LOG_ERROR("_VudGetNvmImage", status);
        return status;
    }
    uint16_t word = 0;
    if ((status = _VudGetImageValue16(&image, WordIndex, &word)) != VUD_SUCCESS) {
        VUD_GEN_LOG_ERROR("_VudGetImageValue16", status);
        return status;
    }
    Version[0] = word >> 12;
    Version[1] = word & 0xFFu;
    return VUD_SUCCESS;
}

uint32_t _VudGenReadETrackId(VUD_DEVICE *Device, uint32_t Bank)
{
    if (Device == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    if (Bank == kInactiveBank) {
        return VUD_NO_OPERATION_TABLE;
    }
    if ((Device->Flags & VUD_FLAG_RECOVERY_MODE) != 0 && Device->Nvm.Action.ActionComment != VUD_COMMENT_RECOVERY_WRITTEN) {
        uint32_t status = _VudReadETrackIdFromSecureArea(Device);
        if (status != VUD_SUCCESS) {
            VUD_GEN_LOG_ERROR("_VudReadETrackIdFromSecureArea", status);
        }
        return status;
    }
    KEP_ADAPTER_HANDLE handle = _VudGenDeviceHandle(Device, __func__);
    if (handle == nullptr) {
        return VUD_DEVICE_ERROR;
    }
    KEP_STATUS status = KepReadETrackId(handle, &Device->Eeprom.Versions.DeviceETrackId);
    if (status != KEP_SUCCESS) {
        VUD_GEN_LOG_ERROR("KepReadETrackId", status);
        return VUD_DEVICE_ERROR;
    }
    return VUD_SUCCESS;
}

uint32_t _VudGenIsFlashSupported(VUD_DEVICE *Device, bool *Supported)
{
    if (Device == nullptr || Supported == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    *Supported = false;
    KEP_ADAPTER_HANDLE handle = _VudGenDeviceHandle(Device, __func__);
    if (handle == nullptr) {
        return VUD_DEVICE_ERROR;
    }
    uint32_t size = 0;
    KEP_STATUS status = KepGetFlashSize(handle, &size);
    if (status == KEP_SUCCESS) {
        *Supported = true;
        return VUD_SUCCESS;
    }
    if (status == KEP_STATUS_FLASH_DOES_NOT_EXIST) {
        return VUD_SUCCESS;
    }
    VUD_GEN_LOG_ERROR("KepGetFlashSize", status);
    return VUD_DEVICE_ERROR;
}

uint32_t _VudGenReadMacAddress(VUD_FUNCTION *Function, uint32_t Kind, uint8_t *Address)
{
    if (Function == nullptr || Address == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = _VudGenFunctionHandle(Function, __func__);
    if (handle == nullptr) {
        return VUD_DEVICE_ERROR;
    }
    KEP_STATUS status = KepReadMacAddressFromEeprom(handle, Kind, Address);
    if (status == KEP_SUCCESS) {
        return VUD_SUCCESS;
    }
    if (status == KEP_INVALID_PARAMETER || status == KEP_STATUS_FEATURE_NOT_SUPPORTED) {
        VUD_GEN_LOG_TEXT(__func__, "KepReadMacAddressFromEeprom not supported MAC address type", Kind);
        return VUD_NO_OPERATION_TABLE;
    }
    VUD_GEN_LOG_ERROR("KepReadMacAddressFromEeprom", status);
    return VUD_DEVICE_ERROR;
}

uint32_t _VudGenGetOromOffset(VUD_DEVICE *Device, VUD_IMAGE_HANDLE *Image, uint32_t *Offset)
{
    // The option ROM's pointer is NVM word 5.
    const VUD_NVM_LOCATION location = {VUD_LOCATION_POINTER, 5, 0, 0, 0};
    KEP_ADAPTER_HANDLE handle = nullptr;
    uint32_t ready = _VudGenTakeDeviceHandle(Device, Offset != nullptr, __func__, &handle);
    if (ready != VUD_SUCCESS) {
        return ready;
    }
    VUD_NVM_OFFSET resolved = {};
    if (Image != nullptr) {
        uint32_t status = _VudGetNvmLocationFromBuffer(handle, Image, &resolved, location);
        if (status != VUD_SUCCESS) {
            VUD_GEN_LOG_ERROR("_VudGetNvmLocationFromBuffer", status);
            return status;
        }
        *Offset = 2 * resolved.Offset;
        return VUD_SUCCESS;
    }
    uint32_t status = _VudGetNvmLocation(handle, &resolved, location);
    if (status != VUD_SUCCESS) {
        VUD_GEN_LOG_ERROR("_VudGetNvmLocation", status);
    }
    *Offset = 2 * resolved.Offset;
    return status;
}
