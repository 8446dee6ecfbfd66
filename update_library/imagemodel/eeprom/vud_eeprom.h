// The EEPROM module: the NVM words that older adapters keep in a physical
// EEPROM and newer ones in a shadow RAM backed by flash. Whether a device
// has one, what it holds (ETrack ID, NVM versions, checksum, VPD, serial
// number), the new EEPROM image with the device's words preserved and the
// user's settings applied, the word comparison of device and image, and
// the EEPROM write with its verification. _VudCreateEepromImage is declared
// in vud_image.h, _VudVerifyEeprom and _VudUpdateEeprom in
// vud_update_steps.h.
#pragma once

#include <cstdint>

#include "kepfunctiontable.h"
#include "vud_device.h"
#include "vud_log.h"

#define VUD_EEPROM_LOG_TAG "vud_eeprom.c"
#define VUD_EEPROM_LOG_ERROR(callee, status) KEP_LOG_FAILURE(VUD_EEPROM_LOG_TAG, callee, status, VudDebugPrint)

// The checksum states of the EEPROM information.
#define VUD_EEPROM_CHECKSUM_VALID 1u
#define VUD_EEPROM_CHECKSUM_NOT_VALID 2u
// The VPD states of the EEPROM information.
#define VUD_EEPROM_VPD_NONE 0u
#define VUD_EEPROM_VPD_VALID 1u
#define VUD_EEPROM_VPD_NOT_VALID 2u

// The EEPROM image path (physical EEPROM) or the NVM image path (otherwise)
// is set; false for a null device.
bool _VudIsEepromImageConfigured(VUD_DEVICE *Device);
// Runs slot 3 between the module-operation lines; 100 when it is empty.
[[nodiscard]] uint32_t _VudInventoryEeprom(VUD_DEVICE *Device, VUD_LIST *MapList);
// Reads what the device holds into its EEPROM information and sets the
// module's action block.
[[nodiscard]] uint32_t _VudGetInfoFromEeprom(VUD_DEVICE *Device);
// Applies the user-settings file to the image's words that the records
// preserve. 0 without a path; 6 when the file cannot be read.
[[nodiscard]] uint32_t _VudEepromUserSettings(KEP_ADAPTER_HANDLE Handle, const char *Path, VUD_IMAGE_HANDLE *Image,
                                              VUD_PRESERVE_RECORD *Records, uint32_t Count);
// Compares the device's EEPROM with the image word by word outside the
// preserved (or excluded) words: 0 equal, 115 different, else an error.
[[nodiscard]] uint32_t _VudCompareEeprom(KEP_ADAPTER_HANDLE Handle, VUD_PRESERVE_RECORD *Records, uint32_t Count,
                                         KEP_PROGRESS_CALLBACK Progress, VUD_IMAGE_HANDLE *Image);

// The preserve records an image is built with: the device's records and
// their second set (newly allocated copies of the minimal records, or the
// arrays of the NVM structure) and the EEPROM map's preserved words.
typedef struct {
    bool Minimal;
    VUD_PRESERVE_ARRAY Preserve;
    uint32_t PreserveCount;
    VUD_PRESERVE_ARRAY Second;
    uint32_t SecondCount;
    VUD_PRESERVE_RECORD *MapRecords;
    uint32_t MapCount;
} VUD_PRESERVE_SET;

// The arrays of a set the full preservation takes.
typedef uint32_t (*VUD_PRESERVE_ARRAY_GETTER)(KEP_ADAPTER_HANDLE Handle, VUD_IMAGE_HANDLE *Image,
                                              VUD_PRESERVE_ARRAY *ImageArray, uint32_t *ImageCount,
                                              VUD_PRESERVE_ARRAY *DeviceArray, uint32_t *DeviceCount);

// Fills the set's arrays: the minimal records when the user's settings are
// reset to defaults, else those of the getter (named in the failure line).
[[nodiscard]] uint32_t _VudGetPreserveSet(KEP_ADAPTER_HANDLE Handle, VUD_IMAGE_HANDLE *Image,
                                          VUD_PRESERVE_ARRAY_GETTER Getter, const char *GetterName,
                                          VUD_PRESERVE_SET *Set);
// Carries the device's words of the set's records, then those of the
// EEPROM map, into the image.
[[nodiscard]] uint32_t _VudPreserveSetWords(KEP_ADAPTER_HANDLE Handle, VUD_IMAGE_HANDLE *Image, VUD_LIST *MapList,
                                            VUD_PRESERVE_SET *Set);
// Frees what the set holds and clears it.
void _VudFreePreserveSet(VUD_PRESERVE_SET *Set);
