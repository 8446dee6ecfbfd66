// Signature root-of-trust key revocation over the selected devices. The
// revocation structure that names the keys travels in the NVM already on the
// device; the firmware burns it into fuses when asked, once per device, and
// it cannot be undone. Devices are marked by the option (or by their
// configuration entry) first and revoked after the run's action.
#include "vud_device_optin.h"

#include "kepdevicelocation.h"
#include "kepfunctiontable.h"
#include "keplogfailure.h"
#include "kepoffload.h"
#include "vud_device.h"
#include "vud_device_facts.h"
#include "vud_device_list.h"
#include "vud_family_device_rules.h"
#include "vud_log.h"
#include "vud_status.h"

namespace {

// Longest branding name printed in front of a device's revocation lines.
constexpr uint32_t kBrandingNameSize = 1024;

void LogLookupFailure(const char *Routine, uint32_t Status)
{
    KEP_LOG_FAILURE_TEXT(__FILE__, Routine, "VudGetDeviceStruct return value", Status, VudDebugPrint);
}

bool _VudIsKeyRevocationSupported(VUD_DEVICE *Device)
{
    if (Device == nullptr) {
        VudDebugPrint("_VudIsKeyRevocationSupported invalid parameters.\n");
        return false;
    }
    if (_VudIsDevlinkDevice(Device)) {
        VudDebugPrint("Device uses a devlink interface. Skipping Key Revocation.\n");
        return false;
    }
    KEP_ADAPTER_HANDLE handle = _VudGetDeviceAdapterHandle(Device);
    if (handle == nullptr) {
        VUD_LOG_CALL_ERROR("VudGetKepAdapterHandle", VUD_NOT_SUPPORTED);
        return false;
    }
    return _VudMacTypeHasFacts(KepGetMacType(handle), VUD_MAC_FACT_KEY_REVOCATION);
}

uint32_t _VudRevokeSigRotKeys(VUD_DEVICE *Device)
{
    if (Device == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    if (!_VudIsKeyRevocationSupported(Device)) {
        VudDebugPrint("Key revocation unsupported.\n");
        return VUD_FUSE_REVOCATION_ERROR;
    }
    KEP_ADAPTER_HANDLE handle = _VudGetDeviceAdapterHandle(Device);
    if (handle == nullptr) {
        return VUD_FUSE_REVOCATION_ERROR;
    }
    KEP_STATUS status = KepRevokeSigRotKeys(handle);
    if (status != KEP_SUCCESS) {
        VUD_LOG_CALL_ERROR("KepRevokeSigRotKeys", status);
        return VUD_FUSE_REVOCATION_ERROR;
    }
    return VUD_SUCCESS;
}

// The location line in front of one device's revocation lines.
void LogDeviceLine(VUD_DEVICE *Device)
{
    const KEP_DEVICE_LOCATION *l = _VudGetDeviceLocation(Device);
    char name[kBrandingNameSize];
    _VudDeviceBrandingName(Device, Device->DefaultFunction, name, sizeof(name));
    if (l == nullptr) {
        VudLogMessage(VUD_LOG_INFO, "[%02d:%03d:%02d:%02d]: %s\n", 0, 0, 0, 0, name);
        return;
    }
    VudLogMessage(VUD_LOG_INFO, "[%02d:%03d:%02d:%02d]: %s\n", l->Segment, l->Bus,
                  static_cast<int>(KepLocationDevice(l)), static_cast<int>(KepLocationFunction(l)), name);
}

}  // namespace

uint32_t VudSetFusesRevokeSigRot(VUD_LIST *DeviceList)
{
    if (DeviceList == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    for (VUD_LIST_NODE *node = VudListGetHead(DeviceList); node != nullptr; node = VudListGetNext(node)) {
        VUD_DEVICE *device = nullptr;
        uint32_t status = VudGetDeviceStruct(node, VUD_FLAG_SELECTED, &device);
        if (status != VUD_SUCCESS) {
            LogLookupFailure(__func__, status);
            return VUD_INVENTORY_ERROR;
        }
        if (device != nullptr && _VudIsKeyRevocationSupported(device)) {
            device->SigRotRevocationRequested = 1;
        }
    }
    return VUD_SUCCESS;
}

uint32_t VudUpdateSigRotKeys(VUD_LIST *DeviceList)
{
    if (DeviceList == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    uint32_t result = VUD_SUCCESS;
    bool headerShown = false;
    for (VUD_LIST_NODE *node = VudListGetHead(DeviceList); node != nullptr; node = VudListGetNext(node)) {
        VUD_DEVICE *device = nullptr;
        uint32_t status = VudGetDeviceStruct(node, VUD_FLAG_SELECTED, &device);
        if (status != VUD_SUCCESS) {
            LogLookupFailure(__func__, status);
            result = status;
            break;
        }
        if (device == nullptr || device->SigRotRevocationRequested == 0) {
            continue;
        }
        if (!headerShown) {
            VudLogMessage(VUD_LOG_INFO, "SigROT fuses revocation\n");
            headerShown = true;
        }
        LogDeviceLine(device);
        status = _VudRevokeSigRotKeys(device);
        VudLogMessage(VUD_LOG_INFO, "\tSigROT fuses revocation started.\n");
        if (status != VUD_SUCCESS) {
            VUD_LOG_CALL_ERROR("_VudRevokeSigRoTFuses", status);
            VudLogMessage(VUD_LOG_INFO, "\tSigROT fuses revocation failed.\n");
            VudLogMessage(VUD_LOG_INFO, "\tDevice update failed.\n");
            result = status;
        } else {
            VudLogMessage(VUD_LOG_INFO, "\tSigROT fuses revocation successful.\n");
            VudLogMessage(VUD_LOG_INFO, "\tDevice update successful.\n");
        }
    }
    return VudStatusToErrorCode(result, VUD_FUSE_REVOCATION_ERROR);
}
