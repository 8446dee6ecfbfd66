// Configuration matching: which configuration entry applies to each PCI
// function, and the copy of the chosen entry into the device and function
// records.
#pragma once

#include <cstdint>

#include "vud_config_file.h"
#include "vud_device.h"

// Results of the match routines: VUD_MATCH_NONE, VUD_MATCH_FULL or
// VUD_MATCH_PARTIAL (vud_status.h).

// Keep flags of _VudUpdateDeviceStruct (fields left as they are).
#define VUD_KEEP_REBUILD_OROM_COMPONENTS 0x1u
#define VUD_KEEP_EEP_LAYOUT 0x4u
#define VUD_KEEP_RESET_TYPE 0x8u
#define VUD_KEEP_OROM_DOWNGRADE 0x10u
#define VUD_KEEP_SKIP_OROM 0x20u
#define VUD_KEEP_NVM_MAP 0x40u
#define VUD_KEEP_IMAGE_DOWNGRADE 0x80u
#define VUD_KEEP_FEATURES 0x100u
#define VUD_KEEP_FORCE_UPDATE 0x400u

// Kinds of _VudIsIdInConfigList.
#define VUD_ID_VENDOR 0u
#define VUD_ID_DEVICE 1u
#define VUD_ID_SUBVENDOR 2u
#define VUD_ID_SUBDEVICE 3u

bool _VudIsIdInConfigList(const KEP_DEVICE *Information, const VUD_CONFIG_DEVICE *Entry, uint32_t Kind);
[[nodiscard]] uint32_t _VudMatchConfigFile4PartId(VUD_FUNCTION *Function, const VUD_CONFIG_DEVICE *Entry);
[[nodiscard]] uint32_t _VudMatchFunction(VUD_FUNCTION *Function, const VUD_CONFIG_DEVICE *Entry);
// The entry that applies to the function by Match (the last full match, else
// the last partial one), or null.
const VUD_CONFIG_DEVICE *_VudFindBestEntry(VUD_LIST *ConfigList, VUD_FUNCTION *Function,
                                           uint32_t (*Match)(VUD_FUNCTION *, const VUD_CONFIG_DEVICE *));

[[nodiscard]] uint32_t _VudUpdateDeviceStruct(VUD_DEVICE *Device, const VUD_CONFIG_DEVICE *Entry, uint32_t KeepFlags);
[[nodiscard]] uint32_t _VudUpdateFunctionStruct(VUD_FUNCTION *Function, const VUD_CONFIG_DEVICE *Entry, uint32_t KeepFlags);
[[nodiscard]] uint32_t _VudUpdateIdeepromStruct(VUD_DEVICE *Device, const VUD_CONFIG_DEVICE *Entry, uint32_t KeepFlags);
[[nodiscard]] uint32_t _VudReadIdeepromIdentifier(VUD_DEVICE *Device, uint16_t *Identifier);
void _VudSetVersionCompareMode(VUD_DEVICE *Device, const VUD_CONFIG_DEVICE *Entry);
