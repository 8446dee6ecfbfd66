// The PHY records of a device: one per physical PHY, shared by the PCI
// functions behind it.
#pragma once

#include <cstdint>

#include "vud_device.h"

// Adds the function's PHY record to the device's PHY list, or shares the
// last one (Previous is the function before it in the device, or null).
[[nodiscard]] uint32_t _VudDeterminePhysStructure(VUD_FUNCTION *Function, VUD_FUNCTION *Previous);
