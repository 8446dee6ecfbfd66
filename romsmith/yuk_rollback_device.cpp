// The device of -m: the adapter with that MAC address, and in a rollback
// run the device the backup named by that MAC address was taken from. The
// backup's folder keeps the MAC address of the time of the backup; the
// record beside it names the device's PCI location, so that a device whose
// MAC address the update changed is still found by it.
#include "cmdparse.h"
#include "vud_backup.h"
#include "vud_config_rollback.h"
#include "vud_device_filter.h"
#include "vud_device_runflags.h"
#include "vud_path.h"
#include "vud_string.h"
#include "yuk.h"

uint32_t _FilterDevicesByMacOption(VUD_LIST *Devices)
{
    const char *mac = GetCommandStringParam("m");
    uint8_t address[6] = {};
    if (VudIsFlagSet(VUD_RUN_ROLLBACK) && _VudParseMacAddressText(mac, address)) {
        char name[13] = "";
        _VudFormatBackupDirectoryName(address, name, sizeof(name));
        char directory[ROMSMITH_FILE_NAME_SIZE] = "";
        _VudCopyText(directory, sizeof(directory), name);
        VUD_BACKUP_DEVICE_RECORD record = {};
        if (_VudPrependArchivePath(directory, sizeof(directory)) && _VudReadBackupDeviceRecord(directory, &record)) {
            return _VudFilterDevicesByLocation(Devices, record.Segment, record.Bus, record.Device, record.Function);
        }
    }
    return VudFilterDevicesByMac(Devices, mac);
}
