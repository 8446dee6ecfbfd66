// The module steps every two-bank update sequence shares: the NVM, the
// option ROM and the netlist, each written when its bit is in the mask or
// its skip reported, then the activation of what was written. A failing
// step never stops the later ones; the last failure is returned.
#include "vud_dbd.h"
#include "vud_gen_device.h"
#include "vud_log.h"
#include "vud_orom.h"
#include "vud_update_steps.h"

namespace {

// NVM failures after which the device is not restored from its backup.
bool IsNoRestoreStatus(uint32_t Status)
{
    return Status == VUD_FLASH_BAD_IMAGE || Status == VUD_LOWER_SECURITY_REVISION ||
           Status == VUD_FLASH_AUTHENTICATION_FAILED;
}

}  // namespace

uint32_t _VudDoubleBankDeviceUpdateModules(VUD_DEVICE *Device, uint32_t *Mask, bool *Restore, const char *LogTag,
                                           const char *Routine)
{
    if (Device == nullptr || Mask == nullptr || Restore == nullptr || LogTag == nullptr || Routine == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    uint32_t result = VUD_SUCCESS;
    if ((*Mask & VUD_MODULE_NVM) != 0) {
        uint32_t status = _VudUpdateFlashModule(Device, Mask);
        if (status != VUD_SUCCESS) {
            KEP_LOG_FAILURE_IN(LogTag, Routine, "_VudUpdateFlashModule", status, VudDebugPrint);
            if (!IsNoRestoreStatus(status)) {
                *Restore = true;
            }
            result = status;
        }
    } else if (Device->Nvm.Action.Action == VUD_ACTION_SKIP) {
        uint32_t status = _VudGenReportSkippedModule(Device->Nvm.Action, "\tFlash: %s.\n");
        if (status != VUD_SUCCESS) {
            result = status;
        }
    }

    if ((*Mask & VUD_MODULE_OROM) != 0) {
        uint32_t status = _VudUpdateOromModule(Device, Mask);
        if (status != VUD_SUCCESS) {
            KEP_LOG_FAILURE_IN(LogTag, Routine, "_VudUpdateOromModule", status, VudDebugPrint);
            result = status;
        }
    } else {
        (void)_VudGenReportSkippedModule(Device->Orom.Action, "\tOROM: %s.\n");
    }

    if ((*Mask & VUD_MODULE_NETLIST) != 0) {
        uint32_t status = _VudUpdateNetlistModule(Device, Mask);
        if (status != VUD_SUCCESS) {
            KEP_LOG_FAILURE_IN(LogTag, Routine, "_VudUpdateNetlistModule", status, VudDebugPrint);
            if (status == VUD_FLASH_BAD_IMAGE) {
                *Restore = true;
            }
            result = status;
        }
    } else {
        (void)_VudGenReportSkippedModule(Device->Netlist.Action, "\tNetlist: %s.\n");
    }

    if (Device->Activation.Action == VUD_ACTION_UPDATE_REQUIRED) {
        uint32_t status = _VudActivateDevice(Device);
        if (status != VUD_SUCCESS) {
            KEP_LOG_FAILURE_IN(LogTag, Routine, "_VudActivateDevice", status, VudDebugPrint);
            result = status;
        }
    }
    return result;
}
