// The 100-gigabit update sequence (NVM, option ROM, netlist, activation,
// PHY NVM, ID EEPROM) and its preparation, the firmware lockdown check.
#include "kepadminq.h"
#include "kepstatus.h"
#include "vud_dbd.h"
#include "vud_gen_device.h"
#include "vud_log.h"
#include "vud_orom.h"
#include "vud_sivo_device.h"
#include "vud_sivo_log.h"
#include "vud_update_steps.h"

namespace {

// The firmware's answer when it does not know the lockdown query.
constexpr KEP_STATUS kLockdownQueryUnknown = KEP_STATUS_NOT_IMPLEMENTED;

}  // namespace

uint32_t _VudSivoUpdateSequence(VUD_DEVICE *Device, VUD_FUNCTION *Function, uint32_t *Mask, bool *Restore)
{
    if (Device == nullptr || Function == nullptr || Mask == nullptr || Restore == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    uint32_t result = _VudDoubleBankDeviceUpdateModules(Device, Mask, Restore, VUD_SIVO_LOG_TAG, __func__);

    if ((*Mask & VUD_MODULE_PHY_NVM) != 0) {
        uint32_t status = _VudUpdatePhyNvmModule(Function, Mask);
        if (status != VUD_SUCCESS) {
            VUD_SIVO_LOG_ERROR("_VudUpdatePhyNvmModule", status);
            *Restore = true;
            result = status;
        }
    } else if (Function->Phy != nullptr && Function->Phy->Action.Action == VUD_ACTION_SKIP) {
        (void)_VudGenReportSkippedModule(Function->Phy->Action, "\tPHY NVM: %s.\n");
        VUD_MODULE_ACTION &summary = Device->PhyNvm.Action;
        if (summary.Action != VUD_ACTION_DONE && summary.Action != VUD_ACTION_UPDATE_REQUIRED) {
            summary = Function->Phy->Action;
        }
    }

    if ((*Mask & VUD_MODULE_IDEEPROM) != 0) {
        uint32_t status = _VudUpdateIdeepromModule(Device, Mask);
        if (status != VUD_SUCCESS) {
            VUD_SIVO_LOG_ERROR("_VudUpdateIdeepromModule", status);
            *Restore = true;
            return status;
        }
    } else {
        (void)_VudGenReportSkippedModule(Device->Ideeprom.Action, "\tID EEPROM: %s.\n");
    }
    return result;
}

uint32_t _VudSivoCheckFwLockdownStatus(VUD_DEVICE *Device, bool *Locked)
{
    if (Device == nullptr || Locked == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    *Locked = false;
    if (_VudDoubleBankDeviceIsInRecoveryMode(Device)) {
        return VUD_SUCCESS;
    }
    KEP_ADAPTER_HANDLE handle = _VudGetDeviceAdapterHandle(Device);
    if (handle == nullptr) {
        VUD_SIVO_LOG_ERROR("VudGetKepAdapterHandle", VUD_DEVICE_ERROR);
        return VUD_DEVICE_ERROR;
    }
    bool supported = false;
    KEP_STATUS status = KepGetFwLockdownSupport(handle, &supported);
    if (status == kLockdownQueryUnknown || (status == KEP_SUCCESS && !supported)) {
        return VUD_SUCCESS;
    }
    if (status != KEP_SUCCESS) {
        VUD_SIVO_LOG_ERROR("KepGetFwLockdownSupport", status);
        return VUD_UPDATE_ERROR;
    }
    uint8_t locked = 0;
    if ((status = KepGetFwLockdownStatus(handle, &locked)) != KEP_SUCCESS) {
        VUD_SIVO_LOG_ERROR("KepGetFwLockdownStatus", status);
        return VUD_UPDATE_ERROR;
    }
    *Locked = locked != 0;
    return VUD_SUCCESS;
}

uint32_t _VudSivoPrepareUpdateSequence(VUD_DEVICE *Device)
{
    if (Device == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    bool locked = false;
    uint32_t status = _VudSivoCheckFwLockdownStatus(Device, &locked);
    if (status != VUD_SUCCESS) {
        VUD_SIVO_LOG_ERROR("_VudSivoCheckFwLockdownStatus", status);
        return VUD_UPDATE_ERROR;
    }
    if (locked) {
        Device->FirmwareLockdown = 1;
        return VUD_LOCKDOWN;
    }
    return VUD_SUCCESS;
}
