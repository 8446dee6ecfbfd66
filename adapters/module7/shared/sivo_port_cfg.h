// Per-port NVM values and minimal capabilities of the 100-gigabit shared code.
#pragma once

#include <cstdint>

#include "sivo_type.h"

// The 4-bit field of the first port's logical port: in the 32-bit value at
// offset 2 of NVM module 0x129 (a), or in the value behind the structure
// that shadow-RAM word 0x48 points to (b). -5 for a null output; both take
// the NVM lock for reading.
[[nodiscard]] int32_t sivo_get_port_cfg_nibble_a(sivo_hw *hw, uint32_t *value);
[[nodiscard]] int32_t sivo_get_port_cfg_nibble_b(sivo_hw *hw, uint32_t *value);
// Resets the function and device capability records to minimal values,
// keeping the queue and vector bases, the valid functions and the status
// bytes of the pending-update and security group.
void sivo_set_minimal_caps(sivo_hw *hw);
