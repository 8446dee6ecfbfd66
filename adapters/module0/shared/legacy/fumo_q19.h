// The Q19 generation of the 1-gigabit family (MAC types 2, Q19, and 3,
// Q30): copper boards with an m88 PHY or fiber boards with a ten-bit
// interface and no PHY. Q19 has no MDIO register: its PHY is reached by
// driving the MDIO data and clock lines through software-definable pins of
// the device control register. Q19 also offers the TBI compatibility mode
// (bad frames stored, statistics corrected). fumo_setup_init_funcs runs
// fumo_init_function_pointers_Q19 for these MAC types.
#pragma once

#include <cstdint>

#include "fumo_hw.h"

// Bits of fumo_dev_spec_Q19.tbi_compatibility.
#define FUMO_TBI_COMPATIBILITY_ENABLED 0x00000001u
#define FUMO_TBI_SBP_ENABLED 0x00000002u

// The PHY identifiers the generation accepts.
#define FUMO_PHY_ID_Q19 0x01410C50u
#define FUMO_PHY_ID_Q30 0x01410C30u

// The two fiber boards of the generation.
bool fumo_is_fiber_device_Q19(uint16_t device_id);

// The statistics the TBI correction adjusts.
struct fumo_stats_Q19 {
    uint64_t crcerrs;     // CRC errors
    uint64_t gprc;        // good packets received
    uint64_t gorc;        // good octets received
    uint64_t bprc;        // broadcasts
    uint64_t mprc;        // multicasts
    uint64_t roc;         // oversize
    uint64_t prc64;       // 64
    uint64_t prc127;      // 65-127
    uint64_t prc255;      // 128-255
    uint64_t prc511;      // 256-511
    uint64_t prc1023;     // 512-1023
    uint64_t prc1522;     // 1024-1522
};

void fumo_init_function_pointers_Q19(fumo_hw *hw);
int32_t fumo_init_mac_params_Q19(fumo_hw *hw);
int32_t fumo_init_nvm_params_Q19(fumo_hw *hw);
int32_t fumo_init_phy_params_Q19(fumo_hw *hw);

// ---- MAC ---------------------------------------------------------------------------------
int32_t fumo_reset_hw_Q19(fumo_hw *hw);
int32_t fumo_init_hw_Q19(fumo_hw *hw);
int32_t fumo_setup_link_Q19(fumo_hw *hw);
int32_t fumo_led_on_Q19(fumo_hw *hw);
int32_t fumo_led_off_Q19(fumo_hw *hw);
void fumo_write_vfta_Q19(fumo_hw *hw, uint32_t index, uint32_t value);
void fumo_clear_hw_cntrs_Q19(fumo_hw *hw);

// ---- Link ----------------------------------------------------------------------------------
int32_t fumo_setup_copper_link_Q19(fumo_hw *hw);
int32_t fumo_setup_fiber_link_Q19(fumo_hw *hw);
int32_t fumo_check_for_copper_link_Q19(fumo_hw *hw);
int32_t fumo_check_for_fiber_link_Q19(fumo_hw *hw);
int32_t fumo_config_mac_to_phy_Q19(fumo_hw *hw);
int32_t fumo_phy_force_speed_duplex_Q19(fumo_hw *hw);
int32_t fumo_polarity_reversal_workaround_Q19(fumo_hw *hw);

// ---- PHY over the bit-banged MDIO lines (MAC type 2) -------------------------------------
int32_t fumo_read_phy_reg_Q19(fumo_hw *hw, uint32_t offset, uint16_t *data);
int32_t fumo_write_phy_reg_Q19(fumo_hw *hw, uint32_t offset, uint16_t data);
int32_t fumo_phy_hw_reset_Q19(fumo_hw *hw);
void fumo_raise_mdi_clk_Q19(fumo_hw *hw, uint32_t *ctrl);
void fumo_lower_mdi_clk_Q19(fumo_hw *hw, uint32_t *ctrl);
void fumo_shift_out_mdi_bits_Q19(fumo_hw *hw, uint32_t data, uint16_t count);
uint16_t fumo_shift_in_mdi_bits_Q19(fumo_hw *hw);

// ---- TBI compatibility and the PHY initialization switch (MAC type 2 only) ----------------
bool fumo_tbi_compatibility_enabled_Q19(fumo_hw *hw);
void fumo_set_tbi_compatibility_Q19(fumo_hw *hw, bool state);
bool fumo_tbi_sbp_enabled_Q19(fumo_hw *hw);
void fumo_set_tbi_sbp_Q19(fumo_hw *hw, bool state);
void fumo_tbi_adjust_stats_Q19(fumo_hw *hw, fumo_stats_Q19 *stats, uint32_t frame_len, uint8_t *mac_addr,
                               uint32_t max_frame_size);
void fumo_disable_init_phy_Q19(fumo_hw *hw, bool state);
bool fumo_init_phy_disabled_Q19(fumo_hw *hw);
