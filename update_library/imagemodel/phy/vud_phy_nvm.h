// The NVM of an external PHY and the ID EEPROM: verification and write of
// a PHY image, backups of the PHY NVM, the module's inventory, the
// device-level PHY action, the version texts and the ID EEPROM image.
#pragma once

#include <cstdint>

#include "kepfunctiontable.h"
#include "kephandle.h"
#include "vud_device.h"

// Compares the PHY NVM with the image (kind 1 EEPROM, 3 flash). 0 (also
// when the PHY needs a utility firmware and cannot be read back); 8; 101;
// 103; 115 at the first difference.
[[nodiscard]] uint32_t _VudVerifyPhyNvm(VUD_FUNCTION *Function, KEP_PROGRESS_CALLBACK Progress,
                                        VUD_IMAGE_HANDLE *Image);
// Writes the image to the PHY EEPROM or flash; other kinds do nothing. 0;
// 6 when the write fails; 101.
[[nodiscard]] uint32_t _VudWritePhyImage(KEP_ADAPTER_HANDLE Handle, KEP_PROGRESS_CALLBACK Progress,
                                         VUD_IMAGE_HANDLE *Image);
// The whole PHY NVM into a read-only file. 0; 8; 22 when the file cannot
// be created; 100 when the PHY cannot be read back; 101.
[[nodiscard]] uint32_t _VudBackupSinglePhyNvm(KEP_ADAPTER_HANDLE Handle, const char *FilePath);
// One backup file per PHY of the device; the last failure other than 100.
[[nodiscard]] uint32_t _VudBackupPhyNvms(VUD_DEVICE *Device, const char *Directory);
// Slot 10 between the module lines; a PHY that was just inventoried (a
// shared PHY) is not inventoried again (100).
[[nodiscard]] uint32_t _VudInventoryPhyNvm(VUD_FUNCTION *Function);
void _VudResetPhyNvmStateForTest(void);
// The device's PHY NVM action takes the PHY record's when that asks for an
// update or the device has none yet.
void _VudSetDevicePhyNvmAction(VUD_FUNCTION *Function);
// The ID EEPROM image (kind 6) from the device's ID EEPROM file.
[[nodiscard]] uint32_t _VudCreateIdeepromImage(VUD_DEVICE *Device, VUD_IMAGE_HANDLE *Image);
// The version text of the PHY type; "N/A" for an all-zero version.
char *_VudGetPhyNvmVersionString(VUD_FUNCTION *Function, const uint32_t *Version, char *Buffer, uint32_t Size);
