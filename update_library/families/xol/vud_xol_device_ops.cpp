// The 1-gigabit family's own entries: the ETrack ID and NVM version of an
// image, the NVM version text of the device, the PBA, the option ROM's
// support and offset, and the reset queries.
#include <cstdlib>

#include "kepeeprom.h"
#include "kepflash.h"
#include "kepmactypes.h"
#include "kepoffload.h"
#include "vud_family_ops.h"
#include "vud_gen_device.h"
#include "vud_image_access.h"
#include "vud_log.h"
#include "vud_reset.h"
#include "vud_xol_device.h"
#include "wyxflash.h"

#define VUD_XOL_LOG_ERROR(callee, status) KEP_LOG_FAILURE(VUD_XOL_LOG_TAG, callee, status, VudDebugPrint)

namespace {

constexpr uint32_t kETrackLowWord = 0x42;
constexpr uint32_t kETrackHighWord = 0x43;
constexpr uint32_t kNvmVersionWord = 5;
constexpr uint32_t kPbaWord = 0x08;
constexpr uint32_t kOromOffset = 0x2000;
// The option ROM's flash module of the generations that keep their NVM in
// flash modules (MAC types 70 and 72).
constexpr uint32_t kOromFlashModule = 7;
constexpr uint32_t kNvmVersionTextSize = 20;
constexpr int kDecimal = 10;
constexpr uint32_t kSupportedResets =
    VUD_RESET_FLAG_HICR | VUD_RESET_FLAG_BMC | VUD_RESET_FLAG_REBOOT | VUD_RESET_FLAG_POWER;

}  // namespace

uint32_t _VudXolGetETrackIdFromBuffer(VUD_IMAGE_HANDLE *Image, uint32_t *ETrackId)
{
    return _VudFamilyGetETrackIdFromBuffer(Image, kETrackLowWord, kETrackHighWord, ETrackId, VUD_XOL_LOG_TAG,
                                           __func__);
}

uint32_t _VudXolGetNvmVersion(VUD_DEVICE *Device)
{
    if (Device == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    uint32_t *version = Device->Eeprom.Versions.DeviceNvmVersion;
    KEP_ADAPTER_HANDLE handle = _VudGetDeviceAdapterHandle(Device);
    if (handle == nullptr) {
        VUD_XOL_LOG_ERROR("VudGetKepAdapterHandle", VUD_DEVICE_ERROR);
        return VUD_DEVICE_ERROR;
    }
    char text[kNvmVersionTextSize] = {};
    KEP_STATUS read = KepGetNvmVersionString(handle, text);
    if (read != KEP_SUCCESS) {
        VUD_XOL_LOG_ERROR("KepGetNvmVersionString", read);
        version[0] = 0;
        version[1] = 0;
        return VUD_DEVICE_ERROR;
    }
    text[kNvmVersionTextSize - 1] = '\0';
    char *end = nullptr;
    const unsigned long major = std::strtoul(text, &end, kDecimal);
    if (end == text) {
        return VUD_DEVICE_ERROR;
    }
    version[0] = static_cast<uint32_t>(major);
    // The minor number follows the one character after the major number.
    const char *minor = *end != '\0' ? end + 1 : end;
    const unsigned long value = std::strtoul(minor, &end, kDecimal);
    if (end == minor) {
        return VUD_DEVICE_ERROR;
    }
    version[1] = static_cast<uint32_t>(value);
    return VUD_SUCCESS;
}

uint32_t _VudXolGetNvmVersionFromImage(VUD_DEVICE *Device, uint32_t, uint32_t *Version)
{
    return _VudFamilyGetNvmVersionFromImage(Device, kNvmVersionWord, Version);
}

uint32_t _VudXolReadPbaFromDevice(VUD_DEVICE *Device) { return _VudFamilyReadPbaFromWord(Device, kPbaWord); }

uint32_t _VudXolIsOromSupported(VUD_DEVICE *Device, bool *Supported)
{
    if (Supported != nullptr) {
        *Supported = false;
    }
    if (Device == nullptr || Supported == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = _VudGetDeviceAdapterHandle(Device);
    if (handle == nullptr) {
        VUD_XOL_LOG_ERROR("VudGetKepAdapterHandle", VUD_DEVICE_ERROR);
        return VUD_DEVICE_ERROR;
    }
    KEP_STATUS status = WyxGetFlashSupportInformation(handle, Supported);
    if (status != KEP_SUCCESS) {
        VUD_XOL_LOG_ERROR("WyxGetFlashSupportInformation", status);
        *Supported = false;
        return VUD_DEVICE_ERROR;
    }
    // A generation with flash modules has an option ROM only where its
    // module map has one (MAC type 72 never, 70 with a flash above 1 MB);
    // without it there is no option-ROM area to back up or update.
    const uint64_t macType = KepGetMacType(handle);
    if (*Supported && (macType == KEP_MAC_TYPE_1G_70 || macType == KEP_MAC_TYPE_1G_72)) {
        *Supported = KepIsFlashModuleSupported(handle, kOromFlashModule);
    }
    return VUD_SUCCESS;
}

uint32_t _VudXolGetOromOffset(VUD_DEVICE *, VUD_IMAGE_HANDLE *, uint32_t *Offset)
{
    if (Offset == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    *Offset = kOromOffset;
    return VUD_SUCCESS;
}

bool _VudXolIsResetSupported(VUD_FUNCTION *, uint32_t ResetKinds) { return (ResetKinds & kSupportedResets) != 0; }

uint32_t _VudXolGetRollbackRequiredReset(VUD_DEVICE *Device, uint32_t *ResetKinds)
{
    if (Device == nullptr || ResetKinds == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    *ResetKinds = 0;
    if (_VudIsModuleUpdated(Device, VUD_MODULE_NVM) || _VudIsModuleUpdated(Device, VUD_MODULE_EEPROM)) {
        *ResetKinds = VUD_RESET_FLAG_POWER;
    }
    return VUD_SUCCESS;
}

VUD_IMAGE_IDENTITY _VudXolReadImageIdentity(VUD_DEVICE *, const VUD_IMAGE_HANDLE *Image)
{
    constexpr uint32_t kDeviceIdWord = 0x0D;
    constexpr uint32_t kVendorIdWord = 0x0E;
    VUD_IMAGE_IDENTITY identity = _VudNoImageIdentity();
    if (Image == nullptr || _VudGetImageValue16(Image, kDeviceIdWord, &identity.DeviceId) != VUD_SUCCESS ||
        _VudGetImageValue16(Image, kVendorIdWord, &identity.VendorId) != VUD_SUCCESS) {
        return _VudNoImageIdentity();
    }
    return identity;
}
