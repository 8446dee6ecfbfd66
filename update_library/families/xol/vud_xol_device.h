// The 1-gigabit family's operations: its filler of the operation table and
// the family entries it installs. MAC types below 70 keep their NVM in an
// EEPROM and go through the EEPROM module; 70 and above have a flash NVM
// and use the generic NVM flows.
#pragma once

#include <cstdint>

#include "vud_device.h"
#include "vud_family_device_rules.h"
#include "vud_image_identity.h"

#define VUD_XOL_LOG_TAG "adapters/vud_xol_device.c"

[[nodiscard]] uint32_t _VudXolInitializeTdiFunctions(VUD_DEVICE *Device);

// Slot 42: the ETrack ID of an image from its words 0x42 and 0x43; 112 when
// the high word carries an unknown format.
[[nodiscard]] uint32_t _VudXolGetETrackIdFromBuffer(VUD_IMAGE_HANDLE *Image, uint32_t *ETrackId);
// Slot 15 (MAC types 64 and 66): the NVM version text "major.minor" in decimal.
[[nodiscard]] uint32_t _VudXolGetNvmVersion(VUD_DEVICE *Device);
// Slot 16: the version word 5 of the image.
[[nodiscard]] uint32_t _VudXolGetNvmVersionFromImage(VUD_DEVICE *Device, uint32_t, uint32_t *Version);
// Slot 36: the PBA at word 0x08.
[[nodiscard]] uint32_t _VudXolReadPbaFromDevice(VUD_DEVICE *Device);
// Slot 53: whether the flash can hold an option ROM.
[[nodiscard]] uint32_t _VudXolIsOromSupported(VUD_DEVICE *Device, bool *Supported);
// Slot 39 (MAC types 31, 70 and 72): the option ROM at byte 0x2000.
[[nodiscard]] uint32_t _VudXolGetOromOffset(VUD_DEVICE *Device, VUD_IMAGE_HANDLE *Image, uint32_t *Offset);
// Slot 46: HICR, BMC, reboot and power cycle are supported, a PHY reset alone is not.
bool _VudXolIsResetSupported(VUD_FUNCTION *Function, uint32_t ResetKinds);
// Slot 45: a power cycle after an NVM or EEPROM module written without error.
[[nodiscard]] uint32_t _VudXolGetRollbackRequiredReset(VUD_DEVICE *Device, uint32_t *ResetKinds);
// Slot 30 of MAC types 70 and 72: a damaged flash image (no bank that word
// 0x12 marks valid, a wrong Shadow RAM checksum, a module pointer or module
// outside the image) is VUD_FLASH_BAD_IMAGE; then the generic checks. A
// rollback, which writes back the device's own backup, has the generic ones only.
[[nodiscard]] uint32_t _VudXolValidateImageForUpdate(VUD_DEVICE *Device, VUD_IMAGE_HANDLE *Image, uint32_t Mask);
// The device a flash image is made for: its Shadow RAM's device and vendor
// ID words (0x0D, 0x0E), as the EEPROM keeps them.
VUD_IMAGE_IDENTITY _VudXolReadImageIdentity(VUD_DEVICE *Device, const VUD_IMAGE_HANDLE *Image);

// The family's device rules (vud_xol_device_rules.cpp), reached through
// its row of the family table.
extern const VUD_FAMILY_DEVICE_RULES VudXolDeviceRules;
