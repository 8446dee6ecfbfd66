// The two passes over the device list after the update loop: the opt-in
// that raises each NVM module's minimum security revision to the revision
// now on the device, and the VPD rewrite from the FLB image's VPD template.
// Both are one-way changes, so the opt-in runs only on a device whose
// module updates all succeeded, the VPD rewrite only where its module waits.
//
// Each pass ends with the first failure of any device: a later device that
// passes cannot hide an earlier device's failure from the caller's exit
// code.
#include <cstring>

#include "kepflash.h"
#include "vud_device_list.h"
#include "vud_device_log.h"
#include "vud_device_optin.h"
#include "vud_device_runflags.h"
#include "vud_inventory.h"
#include "vud_optin.h"
#include "vud_platform.h"
#include "vud_report_mode.h"
#include "vud_status.h"
#include "vud_update_log.h"
#include "vud_update_steps.h"
#include "vud_wyx.h"

namespace {

// Keeps the first failure of the pass.
void KeepFirstFailure(uint32_t *PassStatus, uint32_t Status)
{
    if (*PassStatus == VUD_SUCCESS) {
        *PassStatus = Status;
    }
}

// A module result other than 0: its update was tried and failed.
bool AnyModuleFailed(const VUD_DEVICE *Device)
{
    return Device->Eeprom.Action.Result != VUD_SUCCESS || Device->Nvm.Action.Result != VUD_SUCCESS ||
           Device->Orom.Action.Result != VUD_SUCCESS || Device->Netlist.Action.Result != VUD_SUCCESS ||
           Device->Ro.Action.Result != VUD_SUCCESS;
}

void KeepPreviousMinSrevs(VUD_DEVICE *Device)
{
    std::memcpy(Device->Security.PreviousMinSrev, Device->Security.MinSrev, sizeof(Device->Security.MinSrev));
}

// A device in recovery mode is not opted in; when a module that carries a
// security revision was written, its revisions are read again for the
// report. The result is the device's status.
uint32_t RecoveryDeviceOptIn(VUD_DEVICE *Device)
{
    uint32_t status = VUD_SUCCESS;
    KeepPreviousMinSrevs(Device);
    if (Device->Security.ExtendedSupported != 0 &&
        (_VudIsModuleUpdated(Device, VUD_MODULE_NVM) || _VudIsModuleUpdated(Device, VUD_MODULE_OROM) ||
         _VudIsModuleUpdated(Device, VUD_MODULE_NETLIST))) {
        status = _VudValidateSecRevs(Device);
        if (status != VUD_SUCCESS) {
            VUD_UPDATE_LOG_ERROR("_VudValidateSecRevs", status);
        }
    }
    VudLogMessage(VUD_LOG_INFO, "\tSkipping update minimum security revisions.\n");
    return status;
}

// The opt-in of one selected device; its status.
uint32_t DeviceOptIn(VUD_DEVICE *Device)
{
    _VudLogFunctionLine(Device, Device->DefaultFunction);
    if ((Device->Flags & VUD_FLAG_RECOVERY_MODE) != 0) {
        return RecoveryDeviceOptIn(Device);
    }
    if (Device->Security.OptInAction != VUD_ACTION_UPDATE_REQUIRED) {
        VudLogMessage(VUD_LOG_INFO, "\tSkipping update minimum security revisions.\n");
        return VUD_SUCCESS;
    }
    if (Device->RaiseMinSrev == 0 && !VudIsFlagSet(VUD_RUN_OPTIN_MINSREV)) {
        VudLogMessage(VUD_LOG_INFO, "\tUser did not request to update minimum security revisions.\n");
        return VUD_SUCCESS;
    }
    if (AnyModuleFailed(Device)) {
        return VUD_SUCCESS;
    }
    KeepPreviousMinSrevs(Device);
    uint32_t status = _VudUpdateMinSrev(Device);
    if (status != VUD_SUCCESS) {
        VudLogMessage(VUD_LOG_INFO, "\tMinimum security revision update fail.\n");
        VUD_UPDATE_LOG_ERROR("_VudUpdateMinSrev", status);
        return status;
    }
    VudLogMessage(VUD_LOG_INFO, "\tMinimum security revision update successful.\n");
    return VUD_SUCCESS;
}

// The VPD rewrite of one selected device; its status.
uint32_t DeviceVpdUpdate(VUD_DEVICE *Device)
{
    _VudLogFunctionLine(Device, Device->DefaultFunction);
    if (Device->Vpd.Action.Action != VUD_ACTION_UPDATE_REQUIRED) {
        VudLogMessage(VUD_LOG_INFO, "\tSkipping VPD update with VPD template.\n");
        return VUD_SUCCESS;
    }
    VudLogMessage(VUD_LOG_INFO, "\tVPD update with VPD template started.\n");
    uint32_t status = VudUpdateVpdFromFlb(Device);
    if (status != VUD_SUCCESS) {
        VudLogMessage(VUD_LOG_ERROR, "\tVPD update with VPD template failed.\n");
        VUD_UPDATE_LOG_ERROR("VudUpdateVpdFromFlb", status);
        return status;
    }
    VudLogMessage(VUD_LOG_INFO, "\tVPD update with VPD template successful.\n");
    return VUD_SUCCESS;
}

// Runs Each over the selected devices of the list: the first failure, or 3
// when a node cannot be read.
uint32_t EachSelectedDevice(VUD_LIST *DeviceList, uint32_t (*Each)(VUD_DEVICE *))
{
    if (DeviceList == nullptr) {
        return VUD_INVENTORY_ERROR;
    }
    uint32_t passStatus = VUD_SUCCESS;
    uint32_t status = VudForEachSelectedDevice(DeviceList, VUD_INVENTORY_ERROR, [&](VUD_DEVICE *Device) {
        KeepFirstFailure(&passStatus, Each(Device));
    });
    if (status != VUD_SUCCESS) {
        VUD_UPDATE_LOG_ERROR("VudGetDeviceStruct", status);
        return status;
    }
    return passStatus;
}

}  // namespace

uint32_t _VudUpdateModuleMinSrev(VUD_DEVICE *Device, uint64_t Mask)
{
    if (Device == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    if (_VudIsDevlinkDevice(Device)) {
        for (uint32_t i = 0; i < VUD_SREV_MODULES; i++) {
            if ((Mask & (1ull << i)) == 0) {
                continue;
            }
            uint32_t status = _VudSysUpdateMinSrev(Device, i);
            if (status != VUD_SUCCESS && status != VUD_NO_OPERATION_TABLE) {
                VUD_UPDATE_LOG_ERROR("_VudSysUpdateMinSrev", status);
                return status;
            }
        }
        return VUD_SUCCESS;
    }
    KEP_ADAPTER_HANDLE handle = _VudGetDeviceAdapterHandle(Device);
    if (handle == nullptr) {
        VUD_UPDATE_LOG_ERROR("VudGetKepAdapterHandle", VUD_DEVICE_ERROR);
        return VUD_DEVICE_ERROR;
    }
    KEP_STATUS status = KepUpdateMinimalSecurityRevision(handle, &Mask);
    if (status != KEP_SUCCESS) {
        VUD_UPDATE_LOG_ERROR("KepUpdateMinimalSecurityRevision", status);
        return VUD_NVM_OPTIN_ERROR;
    }
    return VUD_SUCCESS;
}

uint32_t _VudUpdateMinSrev(VUD_DEVICE *Device)
{
    if (Device == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    uint64_t mask = 0;
    uint32_t status = _VudCheckExtendedSecuritySupport(Device, &mask);
    if (status == VUD_NO_OPERATION_TABLE) {
        VudDebugPrint("Adapter does not support extended security levels. Tool will not update security "
                      "revision.\n");
        status = VUD_SUCCESS;
    } else if (status != VUD_SUCCESS) {
        VUD_UPDATE_LOG_ERROR("_VudCheckExtendedSecuritySupport", status);
    } else {
        uint32_t prepared = _VudPrepareModuleUpdate(Device);
        if (prepared != VUD_SUCCESS && prepared != VUD_NOT_SUPPORTED) {
            VUD_UPDATE_LOG_ERROR("_VudPrepareModuleUpdate", prepared);
            status = prepared;
        } else if ((status = _VudUpdateModuleMinSrev(Device, mask)) != VUD_SUCCESS) {
            VUD_UPDATE_LOG_ERROR("_VudUpdateModuleMinSrev", status);
            uint32_t completed = _VudCompleteModuleUpdate(Device);
            if (completed != VUD_SUCCESS) {
                VUD_UPDATE_LOG_ERROR("_VudCompleteModuleUpdate", completed);
            }
        } else {
            uint32_t completed = _VudCompleteModuleUpdate(Device);
            if (completed != VUD_SUCCESS && completed != VUD_NOT_SUPPORTED) {
                VUD_UPDATE_LOG_ERROR("_VudCompleteModuleUpdate", completed);
                status = completed;
            }
        }
    }
    Device->Security.OptInAction = VUD_ACTION_DONE;
    Device->Security.OptInResult = VudStatusToErrorCode(status, VUD_NVM_OPTIN_ERROR);
    return status;
}

uint32_t VudOptIn(VUD_LIST *DeviceList)
{
    _VudSetReportMode(VUD_REPORT_MODE_UPDATE);
    VudLogMessage(VUD_LOG_INFO, "Update security revisions\n");
    return EachSelectedDevice(DeviceList, DeviceOptIn);
}

uint32_t VudUpdateVpd(VUD_LIST *DeviceList)
{
    VudLogMessage(VUD_LOG_INFO, "Update VPD with VPD template\n");
    return EachSelectedDevice(DeviceList, DeviceVpdUpdate);
}
