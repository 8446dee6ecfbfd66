// Pointing a device at its backup: the image paths become the backup files
// of the directory and those modules are marked for update.
#include <cstdio>

#include "kepdevicelocation.h"
#include "kepeepromrecord.h"
#include "kepeeprom.h"
#include "vud_backup.h"
#include "vud_config_rollback.h"
#include "vud_log.h"
#include "vud_platform.h"

namespace {

void PointAt(char Path[VUD_PATH_SIZE], VUD_MODULE_ACTION *Action, const char *Directory, const char *Mac,
             const char *Suffix)
{
    std::snprintf(Path, VUD_PATH_SIZE, "%s%s%s%s", Directory, "/", Mac, Suffix);
    Action->Action = VUD_ACTION_UPDATE_REQUIRED;
}

}  // namespace

void _VudSetImagesToRollback(VUD_DEVICE *Device, const char *BackupDirectory)
{
    if (Device == nullptr || BackupDirectory == nullptr || Device->DefaultFunction == nullptr) {
        return;
    }
    KEP_ADAPTER_HANDLE handle = _VudGetDeviceAdapterHandle(Device);
    if (handle == nullptr) {
        VudDebugPrint("_VudGetDeviceAdapterHandle error\n");
        return;
    }
    char mac[13] = "";
    _VudFormatBackupDirectoryName(Device->DefaultFunction->LanMacAddress, mac, sizeof(mac));
    // The files the backup wrote for the NVM; the option ROM is restored
    // from its FLB only on adapters without a Shadow RAM.
    const VUD_NVM_BACKUP_CHOICE nvm = _VudChooseNvmBackup(handle);
    if (nvm.Flash) {
        PointAt(Device->Nvm.ImagePath, &Device->Nvm.Action, BackupDirectory, mac, VUD_BACKUP_SUFFIX_FLASH);
    } else {
        if (nvm.Eeprom) {
            PointAt(Device->Eeprom.ImagePath, &Device->Eeprom.Action, BackupDirectory, mac, VUD_BACKUP_SUFFIX_EEPROM);
        }
        if (_VudIsOromSupported(Device)) {
            PointAt(Device->Orom.ImagePath, &Device->Orom.Action, BackupDirectory, mac, VUD_BACKUP_SUFFIX_FLB);
        }
    }
    char prefix[VUD_BACKUP_FILE_PATH_SIZE] = "";
    std::snprintf(prefix, sizeof(prefix), "%s%s%s_phy", BackupDirectory, "/", mac);
    _VudSetPhyImagesToRollback(Device, prefix);
}

void _VudSetPhyImagesToRollback(VUD_DEVICE *Device, const char *PhyPrefix)
{
    if (Device == nullptr || PhyPrefix == nullptr) {
        return;
    }
    const VUD_PHY *handled = nullptr;
    for (VUD_LIST_NODE *node = VudListGetHead(&Device->FunctionList); node != nullptr; node = VudListGetNext(node)) {
        auto *function = static_cast<VUD_FUNCTION *>(VudListGetItemData(node));
        if (function == nullptr) {
            VudDebugPrint("VudListGetItemData error\n");
            return;
        }
        VUD_PHY *phy = function->Phy;
        // Each PHY record once, by the first function that carries it.
        if (phy == nullptr || phy == handled || !_VudIsPhyNvmSupported(function) ||
            !_VudIsPhyAccessSupported(Device) || function->AdapterNode == nullptr) {
            continue;
        }
        std::snprintf(phy->ImagePath, VUD_PATH_SIZE, "%s%u.bin", PhyPrefix,
                      KepLocationFunction(&function->AdapterNode->DeviceLocation));
        phy->Action.Action = VUD_ACTION_UPDATE_REQUIRED;
        Device->PhyNvm.Action.Action = VUD_ACTION_UPDATE_REQUIRED;
        handled = phy;
    }
}
