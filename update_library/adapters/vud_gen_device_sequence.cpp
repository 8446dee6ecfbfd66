// The generic update sequence of a single-bank device (slot 13): the module
// update steps in a fixed order, NVM, EEPROM, option ROM, PHY NVM and RO
// module, each run when its bit is in the mask; a module skipped by the
// inventory is reported once. And the rollback of a device from its
// backup images (slot 31).
#include "kepos_memory.h"
#include "vud_device_list.h"
#include "vud_backup.h"
#include "vud_device_runflags.h"
#include "vud_gen_device.h"
#include "vud_nvm_log.h"
#include "vud_orom.h"
#include "vud_update_steps.h"

namespace {

void Replace(uint32_t *Result, uint32_t Status)
{
    if (Status != VUD_SUCCESS) {
        *Result = Status;
    }
}

}  // namespace

uint32_t _VudGenReportSkippedModule(VUD_MODULE_ACTION &Action, const char *Format)
{
    if (Action.Action != VUD_ACTION_SKIP) {
        return VUD_SUCCESS;
    }
    VudLogMessage(VUD_LOG_INFO, Format, _VudGetActionComment(Action.ActionComment));
    Action.Action = VUD_ACTION_SKIP_REPORTED;
    return Action.ActionComment == VUD_COMMENT_ROLLBACK_BLOCKED ? VUD_LOWER_SECURITY_REVISION : VUD_SUCCESS;
}

uint32_t _VudGenUpdateSequence(VUD_DEVICE *Device, VUD_FUNCTION *Function, uint32_t *Mask, bool *Failed)
{
    if (Device == nullptr || Function == nullptr || Mask == nullptr || Failed == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    uint32_t result = VUD_SUCCESS;
    if ((*Mask & VUD_MODULE_NVM) != 0) {
        uint32_t status = _VudUpdateFlashModule(Device, Mask);
        if (status != VUD_SUCCESS) {
            VUD_GEN_LOG_ERROR("_VudUpdateFlashModule", status);
            if (status != VUD_FLASH_BAD_IMAGE && status != VUD_LOWER_SECURITY_REVISION &&
                status != VUD_FLASH_AUTHENTICATION_FAILED) {
                *Failed = true;
            }
            result = status;
        }
    } else {
        Replace(&result, _VudGenReportSkippedModule(Device->Nvm.Action, "\tFlash: %s.\n"));
    }

    if ((*Mask & VUD_MODULE_EEPROM) != 0) {
        uint32_t status = _VudUpdateEepromModule(Device, Mask);
        if (status != VUD_SUCCESS) {
            VUD_GEN_LOG_ERROR("_VudUpdateEepromModule", status);
            result = status;
        }
    } else {
        Replace(&result, _VudGenReportSkippedModule(Device->Eeprom.Action, "\tEEPROM: %s.\n"));
    }

    if ((*Mask & VUD_MODULE_OROM) != 0) {
        uint32_t status = _VudUpdateOromModule(Device, Mask);
        if (status != VUD_SUCCESS) {
            VUD_GEN_LOG_ERROR("_VudUpdateOromModule", status);
            result = status;
        }
    } else {
        (void)_VudGenReportSkippedModule(Device->Orom.Action, "\tOROM: %s.\n");
    }

    if ((*Mask & VUD_MODULE_PHY_NVM) != 0) {
        uint32_t status = _VudUpdatePhyNvmModule(Function, Mask);
        if (status != VUD_SUCCESS) {
            VUD_GEN_LOG_ERROR("_VudUpdatePhyNvmModule", status);
            *Failed = true;
            result = status;
        }
    } else if (Function->Phy != nullptr && Function->Phy->Action.Action == VUD_ACTION_SKIP) {
        (void)_VudGenReportSkippedModule(Function->Phy->Action, "\tPHY NVM: %s.\n");
        VUD_MODULE_ACTION &summary = Device->PhyNvm.Action;
        if (summary.Action != VUD_ACTION_DONE && summary.Action != VUD_ACTION_UPDATE_REQUIRED) {
            summary.Action = Function->Phy->Action.Action;
            summary.ActionComment = Function->Phy->Action.ActionComment;
        }
    }

    if ((*Mask & VUD_MODULE_RO) != 0) {
        uint32_t status = _VudUpdateRoModule(Device, Mask);
        if (status != VUD_SUCCESS) {
            VUD_GEN_LOG_ERROR("_VudUpdateFunctionRoModule", status);
            result = status;
        }
    }
    return result;
}

namespace {

uint32_t RestoreModules(VUD_DEVICE *Copy, VUD_FUNCTION *Function)
{
    if (Copy->Nvm.Action.Action == VUD_ACTION_UPDATE_REQUIRED) {
        _VudLogModuleOperation(VUD_LOG_INFO, "Flash", "restore", "started", true);
        uint32_t status = _VudUpdateFlash(Copy);
        if (status != VUD_SUCCESS) {
            VUD_GEN_LOG_ERROR("_VudUpdateFlash", status);
            return status;
        }
        _VudLogModuleOperation(VUD_LOG_INFO, "Flash", "restore", "successful", true);
    }
    if (Copy->Eeprom.Action.Action == VUD_ACTION_UPDATE_REQUIRED) {
        uint32_t status = _VudUpdateEeprom(Copy);
        if (status != VUD_SUCCESS && status != VUD_VPD_DIFFERENCE) {
            VUD_GEN_LOG_ERROR("_VudUpdateEeprom", status);
            return status;
        }
    }
    if (Copy->Orom.Action.Action == VUD_ACTION_UPDATE_REQUIRED) {
        uint32_t status = _VudUpdateOrom(Copy);
        if (status != VUD_SUCCESS) {
            VUD_GEN_LOG_ERROR("_VudUpdateOrom", status);
            return status;
        }
    }
    if (Copy->PhyNvm.Action.Action == VUD_ACTION_UPDATE_REQUIRED && Function != nullptr) {
        uint32_t status = _VudUpdatePhyNvm(Function);
        if (status != VUD_SUCCESS) {
            VUD_GEN_LOG_ERROR("_VudUpdatePhyNvm", status);
            return status;
        }
    }
    return VUD_SUCCESS;
}

}  // namespace

uint32_t _VudGenRestoreDevice(VUD_DEVICE *Device, VUD_FUNCTION *Function, const char *BackupDirectory)
{
    VudSetFlag(VUD_RUN_ROLLBACK);
    if (Device == nullptr || BackupDirectory == nullptr || BackupDirectory[0] == '\0') {
        VudClearFlag(VUD_RUN_ROLLBACK);
        return VUD_INVALID_PARAMETER;
    }
    auto *copy = static_cast<VUD_DEVICE *>(KEP_ALLOCATE(sizeof(VUD_DEVICE)));
    if (copy == nullptr) {
        VUD_GEN_LOG_ERROR("KepAllocateMemory", VUD_OUT_OF_MEMORY);
        VudClearFlag(VUD_RUN_ROLLBACK);
        return VUD_OUT_OF_MEMORY;
    }
    uint32_t status = _VudCopyDeviceInformation(copy, Device, false);
    if (status != VUD_SUCCESS) {
        VUD_GEN_LOG_ERROR("_VudCopyDeviceInformation", status);
    } else {
        _VudSetImagesToRollback(copy, BackupDirectory);
        status = RestoreModules(copy, Function);
    }
    _VudFreeDevice(copy, false);
    KEP_FREE(copy);
    VudClearFlag(VUD_RUN_ROLLBACK);
    return status;
}
