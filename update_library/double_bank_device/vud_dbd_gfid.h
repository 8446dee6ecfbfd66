// The image identifier (GFID) of a two-bank device: read from the active
// bank in flash, from the shadow RAM or from an image, and matched against
// a configuration entry.
#pragma once

#include "vud_config_file.h"
#include "vud_device.h"
#include "vud_gfid.h"

// The section of the active bank's shadow-RAM copy in flash (slot 76).
[[nodiscard]] uint32_t _VudReadGfidFromNvm(VUD_DEVICE *Device, VUD_GFID *Gfid);
// Slot 61: of the image when one is given, else of the device.
[[nodiscard]] uint32_t _VudDoubleBankDeviceReadGfid(VUD_DEVICE *Device, VUD_IMAGE_HANDLE *Image, VUD_GFID *Gfid);
// Slot 62: true when the entry (a VUD_CONFIG_DEVICE) applies to the device.
bool _VudDoubleBankDeviceDoesGfidMatch(VUD_DEVICE *Device, const void *Entry);
