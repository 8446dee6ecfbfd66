// OEM flow 1's single NVM version: the product version that some devices
// and their NVM images carry in the module the NVM pointer word 0x1B points
// to, and the type and versions of the discovery report's NVM item.
#include <cstdio>
#include <vector>

#include "kepdevicelocation.h"
#include "kepeeprom.h"
#include "kepoffload.h"
#include "kepos_memory.h"
#include "vud_family_device_rules.h"
#include "vud_file.h"
#include "vud_image_access.h"
#include "vud_inventory_xml.h"
#include "vud_log.h"
#include "vud_nvm_location.h"

namespace {

constexpr uint32_t kProductVersionPointer = 0x1B;
constexpr uint32_t kProductVersionHighWord = 2;
constexpr uint32_t kProductVersionLowWord = 3;

bool HasProductVersion(KEP_ADAPTER_HANDLE Handle)
{
    return _VudMacTypeHasFacts(KepGetMacType(Handle), VUD_MAC_FACT_PRODUCT_VERSION);
}

void LogUnsupported(KEP_ADAPTER_HANDLE Handle, const char *Where)
{
    KEP_DEVICE_LOCATION location = {};
    (void)KepGetAdapterLocation(Handle, &location);
    const KEP_DEVICE_LOCATION *l = &location;
    VudDebugPrint("Single NVM version is not supported in %s[%02d:%03d:%02d:%02d] device.\n", Where,
                  static_cast<int>(l->Segment), static_cast<int>(l->Bus), static_cast<int>(KepLocationDevice(l)),
                  static_cast<int>(KepLocationFunction(l)));
}

// Two BCD digits; a nibble above 9 counts as its value.
uint32_t Bcd(uint32_t Value, uint32_t Digits)
{
    uint32_t result = 0;
    for (uint32_t i = Digits; i-- > 0;) {
        result = result * 10 + ((Value >> (4 * i)) & 0xFu);
    }
    return result;
}

// "%u.%u.%u": the BCD digits of bits 31-24 and 23-16, and bits 15-0 read as
// four BCD digits (for values below 0x100 the same as their two digits).
void ProductVersionText(uint32_t Version, char *Text, size_t Size)
{
    std::snprintf(Text, Size, "%u.%u.%u", Bcd(Version >> 24, 2), Bcd((Version >> 16) & 0xFFu, 2),
                  Bcd(Version & 0xFFFFu, 4));
}

}  // namespace

uint32_t _VudReadProductVersionFromDevice(KEP_ADAPTER_HANDLE Handle, uint32_t *Version)
{
    if (Handle == nullptr || Version == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    if (!HasProductVersion(Handle)) {
        LogUnsupported(Handle, "");
        return VUD_NO_OPERATION_TABLE;
    }
    uint32_t module = 0;
    uint32_t status = _VudReadNvmPointer(Handle, kProductVersionPointer, true, &module);
    if (status != VUD_SUCCESS) {
        VUD_LOG_CALL_ERROR("_VudReadNvmPointer", status);
        return status;
    }
    uint16_t high = 0;
    uint16_t low = 0;
    KEP_STATUS read = KepReadEeprom16(Handle, module + kProductVersionHighWord, &high);
    if (read == KEP_SUCCESS) {
        read = KepReadEeprom16(Handle, module + kProductVersionLowWord, &low);
    }
    if (read != KEP_SUCCESS) {
        VUD_LOG_CALL_ERROR("KepReadEeprom16", read);
        return VUD_DEVICE_ERROR;
    }
    *Version = static_cast<uint32_t>(high) << 16 | low;
    return VUD_SUCCESS;
}

uint32_t _VudReadProductVersionFromBuffer(KEP_ADAPTER_HANDLE Handle, VUD_IMAGE_HANDLE *Image, uint32_t *Version)
{
    if (Handle == nullptr || Image == nullptr || Version == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    if (!HasProductVersion(Handle)) {
        LogUnsupported(Handle, "image for ");
        return VUD_NO_OPERATION_TABLE;
    }
    uint32_t module = 0;
    uint32_t status = _VudReadNvmPointerFromBuffer(Handle, Image, kProductVersionPointer, true, &module);
    if (status != VUD_SUCCESS) {
        VUD_LOG_CALL_ERROR("_VudReadNvmPointerFromBuffer", status);
        return status;
    }
    uint16_t high = 0;
    uint16_t low = 0;
    status = _VudGetImageValue16(Image, module + kProductVersionHighWord, &high);
    if (status == VUD_SUCCESS) {
        status = _VudGetImageValue16(Image, module + kProductVersionLowWord, &low);
    }
    if (status != VUD_SUCCESS) {
        VUD_LOG_CALL_ERROR("_VudGetImageValue16", status);
        return status;
    }
    *Version = static_cast<uint32_t>(high) << 16 | low;
    return VUD_SUCCESS;
}

uint32_t _VudReadProductVersion(VUD_DEVICE *Device, uint32_t *DeviceVersion, uint32_t *ImageVersion)
{
    if (Device == nullptr || DeviceVersion == nullptr || ImageVersion == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    *DeviceVersion = 0;
    *ImageVersion = 0;
    if (_VudIsDevlinkDevice(Device)) {
        return VUD_SUCCESS;
    }
    KEP_ADAPTER_HANDLE handle = _VudGetDeviceAdapterHandle(Device);
    if (handle == nullptr) {
        return VUD_DEVICE_ERROR;
    }
    if (_VudReadProductVersionFromDevice(handle, DeviceVersion) != VUD_SUCCESS) {
        VudDebugPrint("Can't read the product version of the device.\n");
        *DeviceVersion = 0;
    }
    uint32_t size = 0;
    uint32_t status = _VudReadImageFromFile(Device, Device->Nvm.ImagePath, VUD_IMAGE_KIND_NVM, nullptr, &size);
    if (status != VUD_SUCCESS) {
        VUD_LOG_CALL_ERROR("_VudReadImageFromFile", status);
        return status;
    }
    // The image handle takes over the buffer and frees it.
    auto *buffer = static_cast<uint8_t *>(KEP_ALLOCATE(size));
    if (buffer == nullptr) {
        VUD_LOG_CALL_ERROR("KepAllocateMemory", VUD_OUT_OF_MEMORY);
        return VUD_OUT_OF_MEMORY;
    }
    status = _VudReadImageFromFile(Device, Device->Nvm.ImagePath, VUD_IMAGE_KIND_NVM, buffer, &size);
    if (status != VUD_SUCCESS) {
        VUD_LOG_CALL_ERROR("_VudReadImageFromFile", status);
        KEP_FREE(buffer);
        return status;
    }
    VUD_IMAGE_HANDLE image = {};
    status = _VudInitializeImageHandle(Device, VUD_IMAGE_KIND_NVM, buffer, size, &image);
    if (status != VUD_SUCCESS) {
        VUD_LOG_CALL_ERROR("_VudInitializeImageHandle", status);
        _VudFreeImageHandle(&image);
        return status;
    }
    if (_VudReadProductVersionFromBuffer(handle, &image, ImageVersion) != VUD_SUCCESS) {
        VudDebugPrint("Can't read the product version of the image.\n");
        *ImageVersion = 0;
    }
    _VudFreeImageHandle(&image);
    return VUD_SUCCESS;
}

uint32_t _VudDetermineTypeFromProductVersionsCustom1(VUD_DEVICE *Device, char *Type, uint32_t TypeSize,
                                                     char *NewVersion, char *CurrentVersion, uint32_t VersionSize)
{
    if (Device == nullptr || Type == nullptr || NewVersion == nullptr || CurrentVersion == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    uint32_t device = 0;
    uint32_t image = 0;
    uint32_t status = _VudReadProductVersion(Device, &device, &image);
    if (status != VUD_SUCCESS) {
        VudDebugPrint("_VudReadProductVersion error [0x%X]\n", status);
        std::snprintf(Type, TypeSize, "%s", "NVM");
        std::snprintf(NewVersion, VersionSize, "%s", "0.0.0");
        std::snprintf(CurrentVersion, VersionSize, "%s", "0.0.0");
        return status;
    }
    if (image != 0) {
        std::snprintf(Type, TypeSize, "%s", "SingleNVMVer");
        ProductVersionText(image, NewVersion, VersionSize);
        ProductVersionText(device, CurrentVersion, VersionSize);
        return VUD_SUCCESS;
    }
    const VUD_NVM_VERSION_BLOCK &v = Device->Eeprom.Versions;
    std::snprintf(Type, TypeSize, "%s", "NVM");
    std::snprintf(NewVersion, VersionSize, "0.0.%X", v.ImageETrackId);
    std::snprintf(CurrentVersion, VersionSize, "0.0.%X", v.DeviceETrackId);
    return VUD_SUCCESS;
}
