// Validation of the option-ROM part of a matched configuration entry: the
// FLB file it names must be readable and allowed for the device, its CIVD
// and component versions must agree with the entry (which takes them where
// it leaves them out), and the combination of components must be one that
// the FLB file allows for the device.
#pragma once

#include <cstdint>

#include "vud_config_file.h"
#include "vud_device.h"
#include "vud_wyx.h"
#include "wyxflb.h"

// Validation flags.
#define VUD_OROM_VALIDATE_FLB_VERSIONS_ONLY 0x02u  // no combination is built or checked
#define VUD_OROM_VALIDATE_DEVICE_DOWNGRADE 0x10u   // OROM DOWNGRADE of the device record

// The FLB component version records of VudGetFlb3ComponentsVersions.
typedef VUD_FLB3_VERSION VUD_OROM_FLB_VERSIONS[VUD_FLB3_COMPONENT_COUNT];

[[nodiscard]] uint32_t _VudValidateOromConfigDevice(VUD_DEVICE *Device, VUD_CONFIG_DEVICE *Entry, uint32_t Flags);

// The steps, in their order.
// 0 with *Validate false when the entry's option ROM is not to be checked
// (none named, or dropped for a device in recovery mode); 2 after the
// error message for a bad name, an unreadable file or a device without
// option ROM.
[[nodiscard]] uint32_t _VudValidateOromFile(VUD_DEVICE *Device, VUD_CONFIG_DEVICE *Entry, bool *Validate);
// Takes or checks the entry's CIVD against the FLB file's, then refuses a
// lower CIVD than the device's when downgrade is not allowed. 0 or 2.
[[nodiscard]] uint32_t _VudValidateOromCivd(VUD_CONFIG_DEVICE *Entry, uint32_t FlbCivd, bool DowngradeAllowed);
// The combination of every type with a configured version; *Empty when none.
void _VudCreateImageCombiFromConfig(VUD_CONFIG_DEVICE *Entry, WYX_IMAGE_TYPE_LIST *Combo, bool *Empty);
// The entry's configured version of every type of the combination becomes
// the FLB file's.
void _VudSetConfigOromVersionsFromFlb(VUD_CONFIG_DEVICE *Entry, const WYX_IMAGE_TYPE_LIST *Combo,
                                      const VUD_FLB3_VERSION *Versions);
// Every configured version must equal the FLB file's (all four bytes 0xFF
// take it). 0 or 2.
[[nodiscard]] uint32_t _VudValidateOromFlb3Version(VUD_CONFIG_DEVICE *Entry, const VUD_FLB3_VERSION *Versions);
// The combination must be one that the FLB file allows for the device; when
// not, the allowed ones are listed. 0, 2, 107 or the identity's failure.
[[nodiscard]] uint32_t _VudVerifyComboTypes(VUD_DEVICE *Device, const uint8_t *Flb, uint32_t FlbSize,
                              const WYX_IMAGE_TYPE_LIST *Combo);
