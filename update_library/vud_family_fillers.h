// The fillers of a device's operation table (the generic defaults, then one
// filler per family module) and the family deciders of the interface a
// device is driven through.
#pragma once

#include <cstdint>

#include "vud_device.h"

[[nodiscard]] uint32_t _VudGenInitializeTdiFunctions(VUD_DEVICE *Device);
[[nodiscard]] uint32_t _VudXolInitializeTdiFunctions(VUD_DEVICE *Device);
[[nodiscard]] uint32_t _VudTeskInitializeTdiFunctions(VUD_DEVICE *Device, uint32_t InitFlags);
[[nodiscard]] uint32_t _VudDorvInitializeTdiFunctions(VUD_DEVICE *Device, uint32_t InitFlags);
[[nodiscard]] uint32_t _VudSivoInitializeTdiFunctions(VUD_DEVICE *Device, uint32_t InitFlags);

[[nodiscard]] uint32_t _VudGenDetermineDeviceInterface(uint32_t *Kind);
[[nodiscard]] uint32_t _VudTeskDetermineDeviceInterface(VUD_DEVICE *Device, uint32_t *Kind);
[[nodiscard]] uint32_t _VudSivoDetermineDeviceInterface(VUD_DEVICE *Device, uint32_t *Kind);

// Adds the function's PHY record to the device's PHY list, or shares the
// last one (Previous is the function before it in the device, or null).
[[nodiscard]] uint32_t _VudDeterminePhysStructure(VUD_FUNCTION *Function, VUD_FUNCTION *Previous);
