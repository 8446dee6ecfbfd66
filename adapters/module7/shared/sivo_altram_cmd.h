// The 100-gigabit shared code's read of the alternate structure in the
// firmware's RAM (two dwords at a time).
#pragma once

#include <cstdint>

#include "sivo_status.h"

struct sivo_hw;

constexpr uint16_t SIVO_AQC_OPC_ALTERNATE_READ = 0x0902;

// Reads the dwords at two alternate-RAM addresses; the outputs are written
// only on success. -1 for a null output.
[[nodiscard]] sivo_status sivo_aq_alternate_read(sivo_hw *hw, uint32_t reg_addr0, uint32_t *reg_val0,
                                                 uint32_t reg_addr1, uint32_t *reg_val1);
