// Receive-control registers of the 40-gigabit shared code, written through
// the firmware where it requires it.
#pragma once

#include <cstdint>

#include "dorv_type.h"

void dorv_write_rx_ctl(struct dorv_hw *hw, uint32_t reg_addr, uint32_t reg_val);
uint32_t dorv_read_rx_ctl(struct dorv_hw *hw, uint32_t reg_addr);
