// The clock generation unit pieces of the 100-gigabit shared code: the
// software-controlled I/O expander of the link topology with its registers
// and the SMA control pins, the CGU pin names, the DPLL state and its names,
// the clock chip's part number, the CGU error event and the NVM's SDP pin
// section.
#pragma once

#include <cstdint>

#include "sivo_status.h"
#include "sivo_type.h"

// Clock-chip parts of the link topology (node type 9).
constexpr uint8_t SIVO_CGU_PART_A = 0x24;
constexpr uint8_t SIVO_CGU_PART_B = 0x25;

// DPLL states of sivo_get_cgu_state.
enum : uint8_t {
    SIVO_CGU_STATE_INVALID = 0,
    SIVO_CGU_STATE_FREERUN = 1,
    SIVO_CGU_STATE_LOCKED = 2,
    SIVO_CGU_STATE_LOCKED_HO_ACQ = 3,
    SIVO_CGU_STATE_HOLDOVER = 4,
};

// Entries of the SDP section that sivo_read_sdp_section reads at most.
constexpr uint32_t SIVO_SDP_SECTION_MAX_ENTRIES = 7;

// The I/O expander: its link-topology handle (cached in sw_expander_handle).
[[nodiscard]] sivo_status sivo_get_sw_expander_handle(sivo_hw *hw, uint16_t *handle);
bool sivo_sw_expander_present(sivo_hw *hw);
// The SMA control byte: bits 3-7 are the active-low GPIO pins 11-15.
[[nodiscard]] sivo_status sivo_read_sma_ctrl(sivo_hw *hw, uint8_t *data);
[[nodiscard]] sivo_status sivo_write_sma_ctrl(sivo_hw *hw, uint8_t data);
// One byte of an expander register over I2C.
[[nodiscard]] sivo_status sivo_read_sw_expander_reg(sivo_hw *hw, uint8_t reg, uint8_t *data);
[[nodiscard]] sivo_status sivo_write_sw_expander_reg(sivo_hw *hw, uint8_t reg, uint8_t data);

// Names.
const char *sivo_get_cgu_input_pin_name(uint8_t pin);
const char *sivo_get_cgu_output_pin_name(sivo_hw *hw, uint8_t pin);
const char *sivo_dpll_state_name(uint8_t state);

// True when a clock chip of part 0x24 or 0x25 is in the topology (stored in cgu_part_number).
bool sivo_detect_cgu_part(sivo_hw *hw);
// The new state of a DPLL (0 or 1) from its status and its previous state;
// 0 for another DPLL or a failed status command.
uint8_t sivo_get_cgu_state(sivo_hw *hw, uint8_t dpll, uint8_t *pin, int64_t *phase_offset, uint8_t last_state);
// Handles the CGU's error event (descriptor byte 16) and enables the reporting again.
void sivo_cgu_err_event(sivo_hw *hw, const uint8_t *event_desc);
// The NVM's SDP pin section (shadow-RAM pointer at byte 0xD8).
[[nodiscard]] sivo_status sivo_read_sdp_section(sivo_hw *hw, bool *found, uint8_t *first_count,
                                                uint8_t *second_count, uint16_t *entries, uint8_t *entry_count);
bool sivo_ts_pin_allowed(sivo_hw *hw, uint32_t value);
