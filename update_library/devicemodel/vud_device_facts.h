// Small facts of a device record that the configuration checks, the
// inventory and its reports share: the NVM storage kind, the MAC type and the
// branding name of the default function.
#pragma once

#include <cstdint>

#include "vud_device.h"

// The MAC type of the default function's location; 0 without one.
uint64_t _VudDeviceMacType(VUD_DEVICE *Device);
// The branding name of the default function (or of Function when given)
// into Buffer; false, with the buffer empty, when it cannot be read.
bool _VudDeviceBrandingName(VUD_DEVICE *Device, VUD_FUNCTION *Function, char *Buffer, uint32_t Size);
