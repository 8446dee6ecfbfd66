// Inventory of the devices module by module and the decision, per module,
// of what the update loop is to do; the availability check of a later run.
#pragma once

#include <cstdint>

#include "vud_device.h"

// Kinds of _VudDetermineNvmAction.
#define VUD_NVM_KIND_EEPROM 0u
#define VUD_NVM_KIND_SHADOW_RAM 2u

// Version-compare modes.
#define VUD_COMPARE_ETRACKID 1u
#define VUD_COMPARE_VERSION 2u

[[nodiscard]] uint32_t _VudInventoryDevicesPreUpdate(VUD_LIST *DeviceList);
[[nodiscard]] uint32_t _VudInventoryDevicePreUpdate(VUD_DEVICE *Device);
[[nodiscard]] uint32_t _VudInventoryDevicesPostUpdate(VUD_LIST *DeviceList);
[[nodiscard]] uint32_t _VudInventoryFlash(VUD_DEVICE *Device, VUD_LIST *MapList);
[[nodiscard]] uint32_t _VudInventoryNetlist(VUD_DEVICE *Device);
[[nodiscard]] uint32_t _VudInventoryIdeeprom(VUD_DEVICE *Device);
[[nodiscard]] uint32_t _VudInventoryRoModule(VUD_DEVICE *Device);
[[nodiscard]] uint32_t _VudInventoryVpd(VUD_DEVICE *Device);
[[nodiscard]] uint32_t _VudInventorySecurity(VUD_DEVICE *Device);
[[nodiscard]] uint32_t VudReadMinSrevs(VUD_DEVICE *Device);
[[nodiscard]] uint32_t _VudValidateSecRevs(VUD_DEVICE *Device);
bool _VudIsSecRevModule(uint32_t Module);
[[nodiscard]] uint32_t _VudInventoryFlashPostUpdate(VUD_DEVICE *Device);
[[nodiscard]] uint32_t _VudInventoryPhyNvmPostUpdate(VUD_FUNCTION *Function);
[[nodiscard]] uint32_t _VudInventoryNetlistPostUpdate(VUD_DEVICE *Device);
[[nodiscard]] uint32_t _VudInventorySecurityPostUpdate(VUD_DEVICE *Device);
[[nodiscard]] uint32_t _VudCopyRoVersionAfterUpdate(VUD_DEVICE *Device);

[[nodiscard]] uint32_t _VudDetermineUpdateAvailability(VUD_LIST *DeviceList);
[[nodiscard]] uint32_t _VudInventoryDeviceToDetermineUpdateAvailability(VUD_DEVICE *Device);
bool _VudCheckNvmUpdateAvailability(VUD_DEVICE *Device);
uint64_t _VudDetermineNvmAction(VUD_DEVICE *Device, uint32_t Kind, bool UseRunFlags, bool SkipSame);
bool _VudIsNvmVersionEqual(VUD_DEVICE *Device);
bool _VudIsImageOlder(VUD_DEVICE *Device);
bool _VudIsRollbackBlocked(VUD_DEVICE *Device);
[[nodiscard]] uint32_t _VudCheckPhyUpdateAvailability(VUD_DEVICE *Device, bool *Available);
// The version decision of a PHY record or of the ID EEPROM (five version
// words each, the first difference deciding): a newer image is an update
// (action 2); the same version is an update with -f (2, comment 2), a skip
// with -sv (3, comment 2) and otherwise a content comparison (1, comment
// 2); an older image is an update with downgrade allowed (2, comment 3),
// else a skip (3, comment 3). Action and comment as one 64-bit value.
uint64_t _VudDeterminePhyNvmAction(const uint32_t *ImageVersion, const uint32_t *DeviceVersion,
                                   uint8_t DowngradeAllowed);
uint64_t _VudDetermineModuleAction(VUD_MODULE *Module);
uint8_t _VudIsModuleUpdatePending(VUD_DEVICE *Device);
