// Backup images of a device: before a device is written its current content
// (NVM as EEPROM text or whole flash, option ROM as an FLB file, netlist, ID
// EEPROM, PHY NVMs) is saved into the device's backup directory, each file
// read-only. A backup is written whole or not at all: a read or write that
// fails or comes short fails it, so that the update of the device is not
// taken. A later backup of the same device replaces the earlier files only
// once the new backup is whole, so a failed backup leaves the earlier one as
// it was. The rollback routines point a device's image paths at the backup
// files.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "kepfunctiontable.h"
#include "vud_backup_file.h"
#include "vud_device.h"

// Image types of VudBackupImage.
#define VUD_BACKUP_IMAGE_EEPROM 1u
#define VUD_BACKUP_IMAGE_FLASH 3u
#define VUD_BACKUP_IMAGE_FLB 7u
#define VUD_BACKUP_IMAGE_PHY_NVM 8u

// Buffer size of the path of one backup file.
#define VUD_BACKUP_FILE_PATH_SIZE 4160u
// Words per line of the EEPROM text format.
#define VUD_BACKUP_EEPROM_WORDS_PER_LINE 8u
// Capacity of the FLB built from the option ROM.
#define VUD_BACKUP_FLB_SIZE 0x93800u
// The flash module whose support tells that the adapter reports its MAC
// address itself (else it is read from the EEPROM of port 0).
#define VUD_BACKUP_MAC_FLASH_MODULE 24u
// First word of an option ROM.
#define VUD_BACKUP_OROM_SIGNATURE 0xAA55u

// The backup files of a device in its folder: "<MAC><suffix>".
#define VUD_BACKUP_SUFFIX_EEPROM ".eep"
#define VUD_BACKUP_SUFFIX_FLASH ".bin"
#define VUD_BACKUP_SUFFIX_FLB ".flb"
// The record, in the backup directory, of the device the backup was taken
// from (vud_backup_record.cpp).
#define VUD_BACKUP_RECORD_NAME ".backup_device"

// Which NVM backup the adapter takes: the flash image of a Shadow RAM, or
// the EEPROM text of a physical EEPROM (neither when it has no EEPROM).
typedef struct {
    bool Eeprom;
    bool Flash;
} VUD_NVM_BACKUP_CHOICE;
VUD_NVM_BACKUP_CHOICE _VudChooseNvmBackup(KEP_ADAPTER_HANDLE Handle);

// _VudBackupDeviceContent, which writes all of them, is one of the update
// steps (vud_update_steps.h).

// The single backups; each 0 or 22 (see the routines for the rest).
[[nodiscard]] uint32_t _VudBackupEeprom(KEP_ADAPTER_HANDLE Handle, const char *Path);
[[nodiscard]] uint32_t _VudBackupFlash(KEP_ADAPTER_HANDLE Handle, const char *Path);
[[nodiscard]] uint32_t _VudBackupFlb(KEP_ADAPTER_HANDLE Handle, const char *Path);
[[nodiscard]] uint32_t _VudBackupNetlist(VUD_DEVICE *Device, const char *Path);
[[nodiscard]] uint32_t _VudBackupIdeeprom(VUD_DEVICE *Device, const char *Path);

// A single backup by image type (1 EEPROM text, 3 flash binary, 7 FLB, 8 the
// PHY NVMs into the directory Path). 102 for another type, 101 for a null
// argument, 8 without an adapter handle, else the backup's status.
[[nodiscard]] uint32_t VudBackupImage(VUD_DEVICE *Device, const char *Path, uint32_t ImageType);

// Point the device's image paths at the backup files of the directory and
// mark those modules for update.
void _VudSetImagesToRollback(VUD_DEVICE *Device, const char *BackupDirectory);
void _VudSetPhyImagesToRollback(VUD_DEVICE *Device, const char *PhyPrefix);

// ---- The backup files: vud_backup_file.h ----------------------------------------

// ---- The mark of an update that has not finished ----------------------------------

// Whether the backup directory holds the mark: its backup is whole and the
// update it was taken for failed or was cut short.
bool _VudIsBackupUpdatePending(const char *Directory);
// Writes the mark as a backup file (within a backup set it takes its name
// when the set is placed, after every other file of the set). 0 or 22.
[[nodiscard]] uint32_t _VudWriteBackupPendingMark(const char *Directory);
// Removes the mark once the update has finished. 0 or 22.
[[nodiscard]] uint32_t _VudClearBackupPendingMark(const char *Directory);

// ---- The record of the device a backup was taken from -----------------------------

// The PCI location the record names.
typedef struct {
    uint32_t Segment;
    uint32_t Bus;
    uint32_t Device;
    uint32_t Function;
} VUD_BACKUP_DEVICE_RECORD;
// Writes the record of the device's default function as a backup file of
// the directory (within a backup set it takes its name with the set). 0 or 22.
[[nodiscard]] uint32_t _VudWriteBackupDeviceRecord(VUD_DEVICE *Device, const char *Directory);
// Reads the record of the backup directory; false when there is none or it
// does not read as one.
bool _VudReadBackupDeviceRecord(const char *Directory, VUD_BACKUP_DEVICE_RECORD *Record);
