// Steps of device initialization and of the preparation before an
// inventory: the base-driver version check, the PBA read, and the wait for
// the base driver to serve NVM reads.
#include <cstring>

#include "kepbringup.h"
#include "kepdrivers.h"
#include "kepeeprom.h"
#include "kepmactypes.h"
#include "kepmodule.h"
#include "kepos_time.h"
#include "vud_device.h"
#include "vud_device_log.h"
#include "vud_family_device_rules.h"
#include "vud_file.h"
#include "vud_device_runflags.h"
#include "vud_device_init.h"
#include "vud_preserve.h"
#include "vud_device_image.h"

namespace {

#define VUD_BASE_DRIVER_TRIES 30u
#define VUD_BASE_DRIVER_WAIT_MS 1000u

void SetPba(VUD_DEVICE *Device, const char *Text)
{
    std::strncpy(Device->Pba, Text, sizeof(Device->Pba) - 1);
    Device->Pba[sizeof(Device->Pba) - 1] = '\0';
}

uint64_t DeviceMacType(VUD_DEVICE *Device)
{
    const KEP_DEVICE_LOCATION *location = _VudGetDeviceLocation(Device);
    return location == nullptr ? 0 : KepGetMacTypeFromDeviceLocation(location);
}

// Operating-system types whose base driver may be slow to serve NVM reads:
// some for every family, the older ones for the families whose rules say so.
bool WaitsForBaseDriver(uint32_t OsType, uint64_t MacType)
{
    if (OsType == 17 || OsType == 18 || (OsType >= 26 && OsType <= 29)) {
        return true;
    }
    if (OsType != 4 && (OsType < 13 || OsType > 16)) {
        return false;
    }
    const VUD_FAMILY_DEVICE_RULES *rules = _VudFindDeviceRulesOfMacType(MacType);
    return rules != nullptr && (rules->Facts & VUD_FAMILY_FACT_SLOW_BASE_DRIVER) != 0;
}

}  // namespace

uint32_t _VudValidateBaseDriverVersion(VUD_DEVICE *Device)
{
    if (Device == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    if (_VudGetDeviceAdapterHandle(Device) == nullptr) {
        VUD_DEVICE_LOG_ERROR("VudGetKepAdapterHandle", VUD_DEVICE_ERROR);
        return VUD_DEVICE_ERROR;
    }
    uint64_t macType = DeviceMacType(Device);
    if (macType == KEP_MAC_TYPE_NONE) {
        return VUD_INVALID_PARAMETER;
    }
    if (Device->Tdi.VudFuncValidateBaseDriverVersion == nullptr) {
        VudDebugPrint("Verification of base driver version skipped [MAC type: 0x%lX]\n",
                      static_cast<unsigned long>(macType));
        return VUD_TDI_EMPTY_VudFuncValidateBaseDriverVersion;
    }
    return Device->Tdi.VudFuncValidateBaseDriverVersion(Device, macType);
}

uint32_t _VudReadPbaFromDevice(VUD_DEVICE *Device)
{
    if (Device == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    uint32_t status = VudFuncReadPbaFromDevice(Device);
    if (status == VUD_SUCCESS) {
        return VUD_SUCCESS;
    }
    if (status != VUD_NOT_SUPPORTED && status != VUD_NO_OPERATION_TABLE) {
        VUD_DEVICE_LOG_ERROR("VudFuncReadPbaFromDevice", status);
        VudDebugPrint("Reading PBA for this device failed.\n");
        SetPba(Device, "N/A");
        return status;
    }
    VudDebugPrint("PBA is not supported in this device.\n");
    SetPba(Device, "N/A");
    return VUD_SUCCESS;
}

uint32_t _VudGetBaseDriverStatus(VUD_DEVICE *Device)
{
    if (!KepIsDriverlessMode() || _VudIsDevlinkDevice(Device)) {
        return VUD_SUCCESS;
    }
    KEP_ADAPTER_HANDLE handle = _VudGetDeviceAdapterHandle(Device);
    if (handle == nullptr) {
        VUD_DEVICE_LOG_ERROR("VudGetKepAdapterHandle", VUD_DEVICE_ERROR);
        return VUD_DEVICE_ERROR;
    }
    uint32_t osType = 0;
    KepGetOsType(&osType);
    if (!WaitsForBaseDriver(osType, DeviceMacType(Device))) {
        return VUD_SUCCESS;
    }
    for (uint32_t attempt = 0; attempt < VUD_BASE_DRIVER_TRIES; attempt++) {
        uint16_t word = 0;
        if (KepReadEeprom16(handle, 0, &word) == KEP_SUCCESS) {
            return VUD_SUCCESS;
        }
        KepDelayMilliseconds(VUD_BASE_DRIVER_WAIT_MS);
    }
    return VUD_BASE_DRIVER_ERROR;
}

uint32_t _VudGetBaseDriverCapabilities(VUD_DEVICE *Device, uint8_t *Capabilities)
{
    if (Capabilities == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    uint32_t words[4] = {};
    KEP_STATUS status = KepGetBaseDriverCapabilities(_VudGetDeviceAdapterHandle(Device), words);
    if (status != KEP_SUCCESS) {
        VUD_DEVICE_LOG_ERROR("KepGetBaseDriverFeatures", status);
        return VUD_BASE_DRIVER_ERROR;
    }
    for (uint32_t i = 0; i < 16; i++) {
        Capabilities[i] = static_cast<uint8_t>(words[i / 4] >> (8 * (i % 4)));
    }
    VudDebugPrint("Base driver API: %d.%d, features: 0x%X\n", Capabilities[0], Capabilities[1], Capabilities[4]);
    return VUD_SUCCESS;
}

uint32_t _VudInitializeDeviceStruct(VUD_DEVICE *Device)
{
    if (Device == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    if (_VudGetDeviceAdapterHandle(Device) == nullptr && !_VudIsDevlinkDevice(Device)) {
        VUD_DEVICE_LOG_ERROR("VudGetKepAdapterHandle", VUD_DEVICE_ERROR);
        return VUD_DEVICE_ERROR;
    }
    uint64_t macType = DeviceMacType(Device);
    if (!_VudIsDorvMacType(macType) || Device->Nvm.ImagePath[0] == '\0') {
        return VUD_SUCCESS;
    }
    VUD_IMAGE_HANDLE image = {};
    uint32_t status = _VudReadImageIntoHandle(Device, Device->Nvm.ImagePath, VUD_IMAGE_KIND_NVM, &image);
    if (status != VUD_SUCCESS) {
        VUD_DEVICE_LOG_ERROR("_VudReadImageIntoHandle", status);
        return status;
    }
    status = _VudInitializeDeviceNvmArrays(Device, &image);
    if (status != VUD_SUCCESS) {
        VUD_DEVICE_LOG_ERROR("_VudInitializeDeviceNvmArrays", status);
    }
    _VudFreeImageHandle(&image);
    return status;
}

uint32_t _VudInitializeDeviceNvmArrays(VUD_DEVICE *Device, VUD_IMAGE_HANDLE *Image)
{
    if (Device == nullptr || Image == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    if ((Device->Flags & VUD_FLAG_RECOVERY_MODE) != 0) {
        return VUD_SUCCESS;
    }
    KEP_ADAPTER_HANDLE handle = _VudGetDeviceAdapterHandle(Device);
    if (handle == nullptr) {
        return VUD_DEVICE_ERROR;
    }
    uint32_t status = _VudValidateNvmStructureVersion(handle, Image);
    if (status != VUD_SUCCESS) {
        VUD_DEVICE_LOG_ERROR("_VudValidateNvmStructureVersion", status);
        return status;
    }
    VUD_NVM_PRESERVE_ARRAY &preserve = Device->PreserveArray;
    VUD_NVM_PRESERVE_ARRAY &exclude = Device->ExcludeArray;
    if (VudIsFlagSet(VUD_RUN_RESET_DEFAULTS)) {
        status = _VudGetMinNvmPreserveArray(handle, Image, &preserve.Array.Records, &preserve.Count,
                                            &exclude.Array.Records, &exclude.Count);
        preserve.Array.Allocated = exclude.Array.Allocated = 1;  // minimal arrays are always copies
        if (status != VUD_SUCCESS) {
            VUD_DEVICE_LOG_ERROR("_VudGetMinNvmPreserveArray", status);
        }
    } else {
        status = _VudGetNvmPreserveArray(handle, Image, &preserve.Array, &preserve.Count, &exclude.Array,
                                         &exclude.Count);
        if (status != VUD_SUCCESS) {
            VUD_DEVICE_LOG_ERROR("_VudGetNvmPreserveArray", status);
        }
    }
    if (status == VUD_SUCCESS) {
        status = _VudGetDefaultCrcCalculationArray(handle, Image, &Device->CrcArray.Items, &Device->CrcArray.Count);
        if (status != VUD_SUCCESS) {
            VUD_DEVICE_LOG_ERROR("_VudGetDefaultCrcCalculationArray", status);
        }
    }
    // Only the CRC-area array stays with the device, for the image builders.
    _VudFreeNvmPreserveArrays(&preserve.Array, &exclude.Array);
    preserve = {};
    exclude = {};
    return status;
}
