// The 40-gigabit family's operations: its filler of the operation table.
#pragma once

#include <cstdint>

#include "vud_device.h"

[[nodiscard]] uint32_t _VudDorvInitializeTdiFunctions(VUD_DEVICE *Device, uint32_t InitFlags);
