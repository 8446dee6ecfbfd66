// The update loop over the device list: per selected device, its first
// function carries the device-wide work (preparation, backup, the family's
// update sequence, reset, security-revision check, completion) and every
// later function is visited only while its own PHY NVM still has work. One
// run status keeps the last error of any device.
#include <cstring>
#include <string>

#include "vud_backup.h"
#include "vud_config_rollback.h"
#include "vud_device.h"
#include "vud_device_facts.h"
#include "vud_device_init.h"
#include "vud_device_list.h"
#include "vud_device_log.h"
#include "vud_device_runflags.h"
#include "vud_device_update.h"
#include "vud_file.h"
#include "vud_inventory.h"
#include "vud_platform.h"
#include "vud_update_log.h"
#include "vud_update_steps.h"

namespace {

// One pending module block: skipped after a failure or under lockdown,
// else its bit joins the mask. SkipOnFailure is false for the PHY NVM, which
// another port may still write.
void Visit(VUD_DEVICE *Device, uint32_t &Action, uint32_t &Comment, uint32_t Bit, bool Failed, bool SkipOnFailure,
           uint32_t *Mask)
{
    if (Action != VUD_ACTION_UPDATE_REQUIRED) {
        return;
    }
    if (Failed && SkipOnFailure) {
        Action = VUD_ACTION_SKIP;
        Comment = VUD_COMMENT_MODULE_FAILED;
    } else if (Device->FirmwareLockdown != 0) {
        Action = VUD_ACTION_SKIP;
        Comment = VUD_COMMENT_LOCKDOWN;
    } else {
        *Mask |= Bit;
    }
}

void Visit(VUD_DEVICE *Device, VUD_MODULE_ACTION &Block, uint32_t Bit, bool Failed, uint32_t *Mask)
{
    Visit(Device, Block.Action, Block.ActionComment, Bit, Failed, true, Mask);
}

bool BackupDirectoryNamed(const char *BackupDirectory) { return BackupDirectory[0] != '\0'; }

// Whether a rollback configuration write left no configuration in place.
bool RollbackConfigMissing(uint32_t Status)
{
    return Status == VUD_RESULTANT_FILE_ERROR || Status == VUD_FILE_ACCESS_FAILED;
}

// The backup folder a rollback run restored the device from: that of the
// NVM or EEPROM image it wrote back; empty when it wrote neither.
std::string RestoredBackupDirectory(VUD_DEVICE *Device)
{
    const char *image = _VudIsModuleUpdated(Device, VUD_MODULE_NVM)      ? Device->Nvm.ImagePath
                        : _VudIsModuleUpdated(Device, VUD_MODULE_EEPROM) ? Device->Eeprom.ImagePath
                                                                         : "";
    const char *slash = std::strrchr(image, '/');
    return slash == nullptr ? std::string() : std::string(image, static_cast<size_t>(slash - image));
}

// The state of one device's pass.
struct DevicePass {
    VUD_DEVICE *Device;
    bool Failed;
    uint32_t Mask;
    // Kept per device: a recovery mode seen on one device says nothing about
    // the next one.
    uint32_t FirmwareMode;
    VUD_FUNCTION *Previous;
    char BackupDirectory[VUD_PATH_SIZE];
};

// The pass of one function; the run status keeps the last error. False
// when the pass ended early (the function does not become the previous one).
bool FunctionPass(DevicePass &Pass, VUD_FUNCTION *Function, uint32_t *RunStatus)
{
    VUD_DEVICE *device = Pass.Device;
    _VudLogFunctionLine(device, Function);

    uint32_t status = _VudPrepareModuleUpdate(device);
    if (status != VUD_SUCCESS && status != VUD_NOT_SUPPORTED) {
        VUD_UPDATE_LOG_ERROR("_VudPrepareModuleUpdate", status);
        if (status != VUD_LOCKDOWN) {
            *RunStatus = VUD_UPDATE_ERROR;
            return false;
        }
        // Nothing may be written: every pending module is skipped below.
        device->FirmwareLockdown = 1;
        *RunStatus = VUD_LOCKDOWN;
    }
    Pass.Mask = _VudGetUpdateModuleMask(device, Function, Pass.Failed);

    status = _VudForceFlashMode(device, Pass.Mask);
    if (status != VUD_SUCCESS && status != VUD_NOT_SUPPORTED) {
        VUD_UPDATE_LOG_ERROR("_VudForceFlashMode", status);
        *RunStatus = status;
        return false;
    }
    if (Pass.Previous == nullptr) {
        status = _VudBackupSequence(device, Pass.Mask, Pass.BackupDirectory);
        if (status != VUD_SUCCESS) {
            VUD_UPDATE_LOG_ERROR("_VudBackupSequence", status);
            *RunStatus = status;
            return false;
        }
    }
    status = _VudUpdateSequence(device, Function, &Pass.Mask, &Pass.Failed);
    if (status != VUD_SUCCESS) {
        VUD_UPDATE_LOG_ERROR("_VudUpdateSequence", status);
        *RunStatus = status;
    }
    if (_VudIsModuleUpdated(device, VUD_MODULE_NVM) || _VudIsModuleUpdated(device, VUD_MODULE_EEPROM) ||
        _VudIsModuleUpdated(device, VUD_MODULE_PHY_NVM)) {
        status = _VudExecuteReset(device, Function);
        if (status != VUD_SUCCESS) {
            VUD_UPDATE_LOG_ERROR("_VudExecuteReset", status);
            *RunStatus = status;
            Function->ResetError = status;
            device->ResetError = status;
        }
    }
    if ((_VudIsModuleUpdated(device, VUD_MODULE_NVM) || _VudIsModuleUpdated(device, VUD_MODULE_OROM)) &&
        device->Security.ExtendedSupported != 0 && device->RaiseMinSrev != 0) {
        status = _VudValidateSecRevs(device);
        if (status != VUD_SUCCESS) {
            VUD_UPDATE_LOG_ERROR("_VudValidateSecRevs", status);
            *RunStatus = status;
        }
    }
    bool autoRollback = VudIsFlagSet(VUD_RUN_AUTO_ROLLBACK) && _VudIsBackupSupported(device);
    if (Pass.Failed && autoRollback) {
        status = _VudRestoreDevice(device, Function, Pass.BackupDirectory);
        if (status != VUD_SUCCESS) {
            VUD_UPDATE_LOG_ERROR("_VudRestoreDevice", status);
            *RunStatus = VUD_UPDATE_ERROR;
        } else {
            Pass.Failed = false;
            device->ModuleStepFailed = 0;
            *RunStatus = VUD_DEVICE_RESTORED;
        }
    }
    status = _VudLoadDriver(device);
    if (status != VUD_SUCCESS) {
        VUD_UPDATE_LOG_ERROR("_VudLoadDriver", status);
        *RunStatus = status;
        return false;
    }
    bool backup = VudIsFlagSet(VUD_RUN_BACKUP);
    if (autoRollback && !backup && BackupDirectoryNamed(Pass.BackupDirectory)) {
        status = VudRemoveDirectory(Pass.BackupDirectory);
        if (status != VUD_SUCCESS) {
            VUD_UPDATE_LOG_ERROR("VudRemoveDirectory", status);
        }
    }
    if (_VudIsBackupSupported(device) && backup && BackupDirectoryNamed(Pass.BackupDirectory) &&
        device->BackupKept == 0) {
        if (_VudSaveConfigFile(device, VUD_ROLLBACK_CONFIG_NAME) == VUD_RESULTANT_FILE_ERROR) {
            VudDebugPrint("_VudSaveConfigFile error - cannot create config file.");
            *RunStatus = VUD_RESULTANT_FILE_ERROR;
        }
    }
    if (device->Nvm.Action.Action == VUD_ACTION_DONE) {
        status = _VudCheckFirmwareMode(device, nullptr, &Pass.FirmwareMode);
        if (status != VUD_SUCCESS) {
            VUD_UPDATE_LOG_ERROR("_VudCheckFirmwareMode", status);
            *RunStatus = status;
        } else if ((Pass.FirmwareMode & VUD_FLAG_ROLLBACK_MODE) != 0) {
            VudLogMessage(VUD_LOG_INFO, "\tDevice has rolled back to previous image.\n");
            *RunStatus = VUD_UPDATE_ERROR;
        }
    }
    status = _VudCompleteModuleUpdate(device);
    if (status != VUD_SUCCESS && status != VUD_NOT_SUPPORTED) {
        VUD_UPDATE_LOG_ERROR("_VudCompleteModuleUpdate", status);
    }
    return true;
}

// The pass of one device over its functions, ending with the device's
// outcome line.
void DevicePassOver(VUD_DEVICE *Device, uint32_t *RunStatus)
{
    DevicePass pass = {};
    pass.Device = Device;
    pass.FirmwareMode = VUD_FLAG_NORMAL_MODE;
    for (VUD_LIST_NODE *node = VudListGetHead(&Device->FunctionList); node != nullptr; node = VudListGetNext(node)) {
        VUD_FUNCTION *function = nullptr;
        uint32_t status = VudGetFunctionStruct(node, VUD_FLAG_SELECTED, &function);
        if (status != VUD_SUCCESS) {
            VUD_UPDATE_LOG_ERROR("VudGetFunctionStruct", status);
            *RunStatus = status;
            break;
        }
        if (function == nullptr) {
            continue;
        }
        bool phyPending = false;
        _VudIsPhyUpdatePending(function, &phyPending);
        if (pass.Previous != nullptr && !phyPending) {
            continue;
        }
        if (FunctionPass(pass, function, RunStatus)) {
            pass.Previous = function;
        }
    }
    if (*RunStatus != VUD_SUCCESS && (pass.FirmwareMode & VUD_FLAG_RECOVERY_MODE) != 0) {
        *RunStatus = VUD_RECOVERY_ERROR;
    }
    // A failed module step fails the device even where the family's
    // sequence goes on without marking it (an option-ROM step after a
    // written NVM): what was written is not the whole update.
    bool failed = pass.Failed || Device->ModuleStepFailed != 0 || _VudIsActivationFailed(Device);
    if (failed) {
        VudLogMessage(VUD_LOG_INFO, "\tDevice update failed.\n");
    } else if (_VudIsAnyModuleUpdated(Device)) {
        VudLogMessage(VUD_LOG_INFO, "\tDevice update successful.\n");
    }
    // The update the backup was taken for has finished, or a rollback put
    // the backup back on the device: a later backup may replace it.
    std::string finished = pass.BackupDirectory;
    if (finished.empty() && VudIsFlagSet(VUD_RUN_ROLLBACK)) {
        finished = RestoredBackupDirectory(Device);
    }
    if (!failed && !finished.empty() && _VudClearBackupPendingMark(finished.c_str()) != VUD_SUCCESS) {
        VUD_UPDATE_LOG_ERROR("_VudClearBackupPendingMark", VUD_BACKUP_COPY_FAILED);
    }
}

}  // namespace

void _VudLogFunctionLine(VUD_DEVICE *Device, VUD_FUNCTION *Function)
{
    if (Function == nullptr || Function->AdapterNode == nullptr) {
        return;
    }
    char branding[1024] = "";
    _VudDeviceBrandingName(Device, Function, branding, sizeof(branding));
    const KEP_DEVICE_LOCATION *location = &Function->AdapterNode->DeviceLocation;
    VudLogMessage(VUD_LOG_INFO, "[" VUD_LOCATION_FORMAT "]: %s\n", VUD_LOCATION_ARGS(location), branding);
}

uint32_t _VudGetUpdateModuleMask(VUD_DEVICE *Device, VUD_FUNCTION *Function, bool Failed)
{
    uint32_t mask = 0;
    if (Device == nullptr) {
        return mask;
    }
    Visit(Device, Device->Eeprom.Action, VUD_MODULE_EEPROM, Failed, &mask);
    Visit(Device, Device->Nvm.Action, VUD_MODULE_NVM, Failed, &mask);
    Visit(Device, Device->Orom.Action, VUD_MODULE_OROM, Failed, &mask);
    Visit(Device, Device->Netlist.Action, VUD_MODULE_NETLIST, Failed, &mask);
    Visit(Device, Device->Ideeprom.Action, VUD_MODULE_IDEEPROM, Failed, &mask);
    if (Function != nullptr && Function->Phy != nullptr) {
        VUD_MODULE_ACTION &phy = Function->Phy->Action;
        Visit(Device, phy.Action, phy.ActionComment, VUD_MODULE_PHY_NVM, Failed, false, &mask);
    }
    Visit(Device, Device->Ro.Action, VUD_MODULE_RO, Failed, &mask);
    // The security revision is raised by the opt-in, not by the sequence:
    // it is marked like the others but adds no bit.
    uint32_t none = 0;
    Visit(Device, Device->Security.OptInAction, Device->Security.OptInActionComment, VUD_MODULE_MIN_SREV, Failed,
          true, &none);
    return mask;
}

void _VudIsPhyUpdatePending(VUD_FUNCTION *Function, bool *Pending)
{
    if (Pending == nullptr) {
        return;
    }
    *Pending = false;
    if (Function == nullptr || Function->Phy == nullptr || !_VudIsPhyNvmSupported(Function)) {
        return;
    }
    uint32_t action = Function->Phy->Action.Action;
    *Pending = action != VUD_ACTION_NONE && action != VUD_ACTION_DONE && action != VUD_ACTION_SKIP_REPORTED;
}

uint32_t _VudBackupSequence(VUD_DEVICE *Device, uint32_t Mask, char BackupDirectory[VUD_PATH_SIZE])
{
    if (Device == nullptr || BackupDirectory == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    std::memset(BackupDirectory, 0, VUD_PATH_SIZE);
    bool wanted = VudIsFlagSet(VUD_RUN_BACKUP) ||
                  (VudIsFlagSet(VUD_RUN_AUTO_ROLLBACK) && _VudIsBackupSupported(Device));
    if (Mask == 0 || (Device->Flags & VUD_FLAG_RECOVERY_MODE) != 0 || !wanted) {
        return VUD_SUCCESS;
    }
    // The backup files and the rollback configuration take their real names
    // together, once all of them are whole (see _VudPlaceBackupSet).
    _VudBeginBackupSet();
    uint32_t status = _VudBackupDeviceContent(Device, BackupDirectory);
    if (status != VUD_SUCCESS) {
        _VudDropBackupSet();
        VUD_UPDATE_LOG_ERROR("_VudBackupDeviceContent", status);
        VudLogMessage(VUD_LOG_ERROR, "Creation of image backup copy failed, update not taken.\n");
        return status;
    }
    // The rollback configuration goes with the backup, before the first
    // write, so that a run cut short part way can still be rolled back with
    // -r; the end of the pass writes it again with the outcome. A backup
    // that -r could not find is no backup: the update is not taken.
    // One that could not be created or not be written whole and put in its
    // set is missing.
    if (Device->BackupKept != 0) {
        // The kept backup and its rollback configuration stay as they are.
        _VudDropBackupSet();
        return status;
    }
    if (VudIsFlagSet(VUD_RUN_BACKUP) && _VudIsBackupSupported(Device) && BackupDirectoryNamed(BackupDirectory) &&
        RollbackConfigMissing(_VudSaveConfigFileBeforeUpdate(Device, VUD_ROLLBACK_CONFIG_NAME))) {
        _VudDropBackupSet();
        VudDebugPrint("_VudSaveConfigFile error - cannot create config file.");
        VudLogMessage(VUD_LOG_ERROR, "Creation of image backup copy failed, update not taken.\n");
        return VUD_BACKUP_COPY_FAILED;
    }
    // The record of the device and the mark of the update go with the set,
    // the mark's name taken last; the device's pass removes the mark once
    // the update has finished.
    if (BackupDirectoryNamed(BackupDirectory) && (_VudWriteBackupDeviceRecord(Device, BackupDirectory) != VUD_SUCCESS ||
                                                  _VudWriteBackupPendingMark(BackupDirectory) != VUD_SUCCESS)) {
        _VudDropBackupSet();
        VudLogMessage(VUD_LOG_ERROR, "Creation of image backup copy failed, update not taken.\n");
        return VUD_BACKUP_COPY_FAILED;
    }
    if (_VudPlaceBackupSet() != VUD_SUCCESS) {
        VudLogMessage(VUD_LOG_ERROR, "Creation of image backup copy failed, update not taken.\n");
        return VUD_BACKUP_COPY_FAILED;
    }
    return status;
}

uint32_t VudUpdateDevices(VUD_LIST *DeviceList)
{
    VudLogMessage(VUD_LOG_INFO, "Update\n");
    _VudSetReportMode(VUD_REPORT_MODE_UPDATE);
    if (DeviceList == nullptr) {
        return VudStatusToErrorCode(VUD_INVALID_PARAMETER, VUD_UPDATE_ERROR);
    }
    uint32_t runStatus = VUD_SUCCESS;
    uint32_t status = VudForEachSelectedDevice(DeviceList, VUD_INVENTORY_ERROR,
                                               [&](VUD_DEVICE *Device) { DevicePassOver(Device, &runStatus); });
    if (status != VUD_SUCCESS) {
        VUD_UPDATE_LOG_ERROR("VudGetDeviceStruct", status);
        runStatus = status;
    }
    return VudStatusToErrorCode(runStatus, VUD_UPDATE_ERROR);
}

uint32_t VudCountDeviceNumberByState(VUD_LIST *DeviceList, uint32_t Mask, uint32_t *Count)
{
    if (DeviceList == nullptr || Count == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    for (VUD_LIST_NODE *node = VudListGetHead(DeviceList); node != nullptr; node = VudListGetNext(node)) {
        const VUD_DEVICE *device = static_cast<const VUD_DEVICE *>(VudListGetItemData(node));
        if (device == nullptr) {
            VUD_UPDATE_LOG_ERROR("VudListGetItemData", VUD_LIST_ITEM_NOT_FOUND);
            continue;
        }
        if ((device->Flags & Mask) != 0) {
            (*Count)++;
        }
    }
    return VUD_SUCCESS;
}
