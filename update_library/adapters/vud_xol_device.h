// The 1-gigabit family's operations: its filler of the operation table.
#pragma once

#include <cstdint>

#include "vud_device.h"

[[nodiscard]] uint32_t _VudXolInitializeTdiFunctions(VUD_DEVICE *Device);
