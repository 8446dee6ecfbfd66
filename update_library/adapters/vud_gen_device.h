// The generic operations of every device: the filler that stores the
// defaults into the operation table before the family filler runs, and the
// generic decider of the interface a device is driven through.
#pragma once

#include <cstdint>

#include "vud_device.h"

[[nodiscard]] uint32_t _VudGenInitializeTdiFunctions(VUD_DEVICE *Device);
// The access layer (kind 1) for every device.
[[nodiscard]] uint32_t _VudGenDetermineDeviceInterface(uint32_t *Kind);
