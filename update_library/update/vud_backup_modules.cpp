// Backups of the modules beside the NVM: the option ROM repackaged as an FLB
// file, the netlist (dumped by the family) and the ID EEPROM.
#include <cstdio>
#include <string>

#include "kepflash.h"
#include "kephost.h"
#include "kepos_file.h"
#include "kepos_memory.h"
#include "kepphynvm.h"
#include "vud_backup.h"
#include "vud_log.h"
#include "vud_orom.h"
#include "vud_platform.h"
#include "vud_update_steps.h"
#include "wyxflash.h"
#include "wyxorom.h"

namespace {

// Writes the bytes into a new backup file. 0 or 22.
uint32_t WriteBackupBytes(const char *Path, const uint8_t *Bytes, uint32_t Size)
{
    FILE *file = _VudCreateBackupFile(Path, "wb");
    if (file == nullptr) {
        return VUD_BACKUP_COPY_FAILED;
    }
    bool whole = std::fwrite(Bytes, 1, Size, file) == Size;
    if (!whole) {
        VudDebugPrint("fwrite error\n");
    }
    return _VudFinishBackupFile(file, Path, whole);
}

// Builds the FLB of the option ROM for the device. 0, or 22 after a debug
// line when the device's identity cannot be read or the FLB not built.
uint32_t BuildFlb(KEP_ADAPTER_HANDLE Handle, uint8_t *Rom, uint32_t RomSize, uint8_t *Flb, uint32_t *Length)
{
    WYX_4PART_DEVICE_ID identity = {};
    KEP_STATUS status = WyxGet4PartDeviceId(Handle, &identity);
    if (status != KEP_SUCCESS) {
        VUD_LOG_CALL_ERROR("WyxGet4PartDeviceId", status);
        return VUD_BACKUP_COPY_FAILED;
    }
    *Length = VUD_BACKUP_FLB_SIZE;
    status = WyxBuildFlbFromOpRom(&identity, Rom, RomSize, Flb, Length, 0);
    if (status != KEP_SUCCESS) {
        VUD_LOG_CALL_ERROR("WyxBuildFlbFromOpRom", status);
        return VUD_BACKUP_COPY_FAILED;
    }
    return VUD_SUCCESS;
}

}  // namespace

uint32_t _VudBackupFlb(KEP_ADAPTER_HANDLE Handle, const char *Path)
{
    uint32_t maximum = 0;
    if (WyxGetMaximumOpRomSize(Handle, &maximum) == WYX_STATUS_OPROM_AREA_UNSUPPORTED) {
        return VUD_SUCCESS;
    }
    uint8_t *rom = nullptr;
    uint32_t romSize = 0;
    uint32_t status = _VudReadOromImage(Handle, &rom, &romSize);
    if (status != VUD_SUCCESS) {
        VUD_LOG_CALL_ERROR("_VudReadOromImage", status);
        KEP_FREE(rom);
        return VUD_BACKUP_COPY_FAILED;
    }
    if (rom == nullptr || romSize < 2 || (rom[0] | (rom[1] << 8)) != VUD_BACKUP_OROM_SIGNATURE) {
        VudLogMessage(VUD_LOG_INFO, "\tOROM not present on device - skipping FLB backup.\n");
        KEP_FREE(rom);
        return VUD_SUCCESS;
    }
    // The FLB is built before its file is created, so that an image this
    // device's FLB cannot carry leaves no empty backup file behind.
    auto *flb = static_cast<uint8_t *>(KEP_ALLOCATE(VUD_BACKUP_FLB_SIZE));
    uint32_t length = 0;
    status = flb == nullptr ? VUD_BACKUP_COPY_FAILED : BuildFlb(Handle, rom, romSize, flb, &length);
    if (status == VUD_SUCCESS) {
        if (WyxValidateFlbForBackup(flb, length) != KEP_SUCCESS) {
            VudLogMessage(VUD_LOG_INFO, "\tCannot create OROM backup. Not supported image.\n");
        } else {
            status = WriteBackupBytes(Path, flb, length);
        }
    }
    KEP_FREE(flb);
    KEP_FREE(rom);
    return status;
}

uint32_t _VudBackupNetlist(VUD_DEVICE *Device, const char *Path)
{
    if (Device == nullptr || Path == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    if (Device->Tdi.VudFuncBackupNetlist == nullptr) {
        return VUD_NOT_SUPPORTED;
    }
    // The family dumps into a new temporary file, which takes the final
    // name only once the dump is whole and on storage: a failed dump leaves
    // an earlier backup as it was.
    FILE *file = _VudCreateBackupFile(Path, "wb");
    if (file == nullptr || KepCloseFile(file) != 0) {
        return VUD_BACKUP_COPY_FAILED;
    }
    std::string temporary = _VudBackupTemporaryPath(Path);
    uint32_t status = VudFuncBackupNetlist(Device, temporary.c_str());
    FILE *dumped = status == VUD_SUCCESS ? KepOpenFile(temporary.c_str(), "rb") : nullptr;
    bool synced = dumped != nullptr && KepSyncFile(dumped) == 0;
    if (dumped != nullptr) {
        (void)KepCloseFile(dumped);
    }
    if (!synced) {
        VUD_LOG_CALL_ERROR("VudFuncBackupNetlist", status);
        if (KepRemoveFile(temporary.c_str()) != 0) {
            VudDebugPrint("Remove error - failed to delete the file.\n");
        }
        return VUD_BACKUP_COPY_FAILED;
    }
    return _VudPublishBackupFile(Path);
}

uint32_t _VudBackupIdeeprom(VUD_DEVICE *Device, const char *Path)
{
    if (Device == nullptr || Path == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = _VudGetDeviceAdapterHandle(Device);
    if (handle == nullptr) {
        return VUD_DEVICE_ERROR;
    }
    uint32_t size = 0;
    uint32_t status = _VudGetPhyIdNvmSize(handle, &size);
    if (status != VUD_SUCCESS || size == 0) {
        VUD_LOG_CALL_ERROR("_VudGetPhyIdNvmSize", status);
        return VUD_DEVICE_ERROR;
    }
    auto *buffer = static_cast<uint8_t *>(KEP_ALLOCATE(size));
    if (buffer == nullptr) {
        return VUD_OUT_OF_MEMORY;
    }
    KEP_STATUS kepStatus = KepReadPhyIdNvmImage(handle, buffer, size, nullptr);
    if (kepStatus != KEP_SUCCESS) {
        VUD_LOG_CALL_ERROR("KepReadPhyIdNvmImage", kepStatus);
        status = VUD_DEVICE_ERROR;
    } else {
        status = WriteBackupBytes(Path, buffer, size);
    }
    KEP_FREE(buffer);
    return status;
}
