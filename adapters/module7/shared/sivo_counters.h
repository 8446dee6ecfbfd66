// Register counters and small register states of the 100-gigabit shared
// code: 40- and 32-bit counters that wrap, the per-VSI counter register,
// the state of register 0xB6134 and the shared-MAC flag.
#pragma once

#include <cstdint>

#include "sivo_type.h"

// Reads the counter (a 64-bit register pair kept to 40 bits, or a 32-bit
// register); once a previous value is loaded the total grows by the
// difference, counting one wrap. Returns the new raw value.
uint64_t sivo_counter_delta40(sivo_hw *hw, uint32_t reg, bool prev_loaded, uint64_t *prev, uint64_t *total);
uint64_t sivo_counter_delta32(sivo_hw *hw, uint32_t reg, bool prev_loaded, uint64_t *prev, uint64_t *total);
// Without read: clears the VSI's counter register; with it, reads, clears
// and adds its low and high halves to the totals.
void sivo_read_clear_vsi_counter(sivo_hw *hw, uint16_t vsi_num, bool read, uint64_t *low_total,
                                 uint64_t *high_total);
// 1, 2 or 3 for the lowest of bits 0-2 set in register 0xB6134, else 0.
uint32_t sivo_get_reg_b6134_state(sivo_hw *hw);
void sivo_set_switch_flag(sivo_hw *hw);
