// The backup of a device before its update: the directory named after the
// adapter's MAC address in the archive path, and the single backups the
// device's modules select, in a fixed order; and the single backup by image
// type.
#include <cstdio>
#include <cstring>
#include <string>

#include "kepeeprom.h"
#include "kepeepromrecord.h"
#include "kepflash.h"
#include "vud_backup.h"
#include "vud_config_rollback.h"
#include "vud_log.h"
#include "vud_path.h"
#include "vud_phy_nvm.h"
#include "vud_update_steps.h"

namespace {

// Length of the MAC text the directory name adds to the archive path.
constexpr size_t kMacTextLength = 12;

// Which backups the device's NVM asks for.
// The adapter's MAC address. 0, 3 or 22.
uint32_t ReadBackupMacAddress(KEP_ADAPTER_HANDLE Handle, uint8_t MacAddress[6])
{
    if (KepIsFlashModuleSupported(Handle, VUD_BACKUP_MAC_FLASH_MODULE)) {
        KEP_STATUS status = KepReadAdapterMacAddress(Handle, MacAddress);
        if (status != KEP_SUCCESS) {
            VUD_LOG_CALL_ERROR("KepReadAdapterMacAddress", status);
            return VUD_INVENTORY_ERROR;
        }
        return VUD_SUCCESS;
    }
    KEP_STATUS status = KepReadMacAddressFromEeprom(Handle, 0, MacAddress);
    if (status != KEP_SUCCESS) {
        VUD_LOG_CALL_ERROR("KepReadMacAddressFromEeprom", status);
        return VUD_BACKUP_COPY_FAILED;
    }
    return VUD_SUCCESS;
}

// "<directory>/<MAC><suffix>"; false when it does not fit a path buffer.
bool BackupFilePath(const char *Directory, const char *Mac, const char *Suffix, std::string *Path)
{
    *Path = std::string(Directory) + "/" + Mac + Suffix;
    if (Path->size() > VUD_PATH_SIZE - 1) {
        VudDebugPrint("String length exceeds buffer size\n");
        return false;
    }
    return true;
}

// Runs one selected backup; false after the debug line naming it.
template <typename Backup>
bool RunBackup(const char *Name, Backup Step)
{
    uint32_t status = Step();
    if (status != VUD_SUCCESS) {
        VudDebugPrint("%s failed: %u\n", Name, status);
        return false;
    }
    return true;
}

}  // namespace

VUD_NVM_BACKUP_CHOICE _VudChooseNvmBackup(KEP_ADAPTER_HANDLE Handle)
{
    const KEP_EEPROM_INFO *info = KepGetEepromInfoStructure(Handle);
    VUD_NVM_BACKUP_CHOICE choice = {false, false};
    if (info != nullptr) {
        choice.Flash = info->Kind == KEP_EEPROM_KIND_SHADOW_RAM;
        choice.Eeprom = !choice.Flash && info->SizeInWords != 0;
    }
    return choice;
}

uint32_t _VudBackupDeviceContent(VUD_DEVICE *Device, char BackupDirectory[VUD_PATH_SIZE])
{
    if (Device == nullptr || BackupDirectory == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    if (_VudIsDevlinkDevice(Device)) {
        VudDebugPrint("Device uses a devlink communication. Skipping backup.\n");
        VudLogMessage(VUD_LOG_INFO, "\tBackup images created.\n");
        return VUD_SUCCESS;
    }
    KEP_ADAPTER_HANDLE handle = _VudGetDeviceAdapterHandle(Device);
    if (handle == nullptr) {
        return VUD_DEVICE_ERROR;
    }
    VUD_NVM_BACKUP_CHOICE nvm = _VudChooseNvmBackup(handle);
    uint8_t macAddress[6] = {};
    uint32_t status = ReadBackupMacAddress(handle, macAddress);
    if (status != VUD_SUCCESS) {
        return status;
    }
    const char *archive = _VudGetArchivePath();
    if (std::strlen(archive) + kMacTextLength > VUD_PATH_SIZE - 1) {
        VudDebugPrint("String length exceeds buffer size\n");
        return VUD_BACKUP_COPY_FAILED;
    }
    char mac[kMacTextLength + 1] = "";
    _VudFormatBackupDirectoryName(macAddress, mac, sizeof(mac));
    std::string directory = std::string(archive) + mac;
    if (_VudPrepareBackupDirectory(directory.c_str()) != VUD_SUCCESS) {
        return VUD_BACKUP_COPY_FAILED;
    }
    std::snprintf(BackupDirectory, VUD_PATH_SIZE, "%s", directory.c_str());
    // The backup of an update that failed or was cut short is the one copy
    // of what the device held before it: the device, maybe half-written
    // since, is not copied over it.
    if (_VudIsBackupUpdatePending(BackupDirectory)) {
        Device->BackupKept = 1;
        VudLogMessage(VUD_LOG_INFO,
                      "\tBackup images in directory %s kept: the update they were taken for did not finish.\n",
                      BackupDirectory);
        return VUD_SUCCESS;
    }
    VudLogMessage(VUD_LOG_INFO, "\tCreating backup images in directory: %s.\n", BackupDirectory);

    const char *dir = directory.c_str();
    std::string path;
    bool ok = true;
    if (nvm.Eeprom) {
        ok = BackupFilePath(dir, mac, VUD_BACKUP_SUFFIX_EEPROM, &path) &&
             RunBackup("_VudBackupEeprom", [&] { return _VudBackupEeprom(handle, path.c_str()); });
    }
    if (ok && nvm.Flash) {
        ok = BackupFilePath(dir, mac, VUD_BACKUP_SUFFIX_FLASH, &path) &&
             RunBackup("_VudBackupFlash", [&] { return _VudBackupFlash(handle, path.c_str()); });
    }
    if (ok && _VudIsOromSupported(Device)) {
        ok = BackupFilePath(dir, mac, VUD_BACKUP_SUFFIX_FLB, &path) &&
             RunBackup("_VudBackupFlb", [&] { return _VudBackupFlb(handle, path.c_str()); });
    }
    if (ok && _VudIsNetlistSupported(Device)) {
        ok = BackupFilePath(dir, mac, "_netlist.bin", &path) &&
             RunBackup("_VudBackupNetlist", [&] { return _VudBackupNetlist(Device, path.c_str()); });
    }
    if (ok && _VudIsIdeepromSupported(Device)) {
        ok = BackupFilePath(dir, mac, "_ideeprom.bin", &path) &&
             RunBackup("_VudBackupIdeeprom", [&] { return _VudBackupIdeeprom(Device, path.c_str()); });
    }
    if (ok && VudListGetSize(&Device->PhyList) != 0) {
        ok = RunBackup("_VudBackupPhyNvms", [&] { return _VudBackupPhyNvms(Device, dir); });
    }
    if (!ok) {
        return VUD_BACKUP_COPY_FAILED;
    }
    VudLogMessage(VUD_LOG_INFO, "\tBackup images created.\n");
    return VUD_SUCCESS;
}

uint32_t VudBackupImage(VUD_DEVICE *Device, const char *Path, uint32_t ImageType)
{
    if (Device == nullptr || Path == nullptr) {
        VudDebugPrint("Wrong input params error\n");
        return VUD_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = _VudGetDeviceAdapterHandle(Device);
    if (handle == nullptr) {
        return VUD_DEVICE_ERROR;
    }
    switch (ImageType) {
    case VUD_BACKUP_IMAGE_EEPROM:
        return _VudBackupEeprom(handle, Path);
    case VUD_BACKUP_IMAGE_FLASH:
        return _VudBackupFlash(handle, Path);
    case VUD_BACKUP_IMAGE_FLB:
        return _VudBackupFlb(handle, Path);
    case VUD_BACKUP_IMAGE_PHY_NVM:
        return _VudBackupPhyNvms(Device, Path);
    default:
        return VUD_NO_OPERATION_TABLE;
    }
}
