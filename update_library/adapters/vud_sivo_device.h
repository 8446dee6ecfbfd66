// The 100-gigabit family's operations: its filler of the operation table and
// its decider of the interface a device is driven through.
#pragma once

#include <cstdint>

#include "vud_device.h"

[[nodiscard]] uint32_t _VudSivoInitializeTdiFunctions(VUD_DEVICE *Device, uint32_t InitFlags);
// The access layer (kind 1).
[[nodiscard]] uint32_t _VudSivoDetermineDeviceInterface(VUD_DEVICE *Device, uint32_t *Kind);
// Whether the NVM image carries the clock synchronizer's configuration.
[[nodiscard]] uint32_t _VudSivoIsCcuConfigSupported(VUD_DEVICE *Device, bool *Supported);
