// The option ROM of a two-bank device.
#pragma once

#include "vud_device.h"

// Whether the option ROM can be updated: always outside firmware recovery
// mode; in recovery mode for every MAC type but the 100-gigabit ones,
// which need the device capability that allows it.
bool _VudDoubleBankDeviceIsOromUpdateSupported(VUD_DEVICE *Device);
