// The 10-gigabit family's operations: its filler of the operation table and
// its decider of the interface a device is driven through.
#pragma once

#include <cstdint>

#include "vud_device.h"

[[nodiscard]] uint32_t _VudTeskInitializeTdiFunctions(VUD_DEVICE *Device, uint32_t InitFlags);
// The access layer (kind 1); a run told to use the devlink interface is
// refused.
[[nodiscard]] uint32_t _VudTeskDetermineDeviceInterface(VUD_DEVICE *Device, uint32_t *Kind);
