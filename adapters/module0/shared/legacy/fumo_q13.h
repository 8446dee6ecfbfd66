// The Q13 generation of the 1-gigabit family (MAC types 4 to 8: Q13, Q31,
// Q32 and their later revisions 6 and 8): an m88 copper PHY, or a fiber or
// internal SerDes interface on a few boards, and a Microwire EEPROM of 64
// or 256 words. fumo_setup_init_funcs runs fumo_init_function_pointers_Q13
// for these MAC types.
#pragma once

#include <cstdint>

#include "fumo_hw.h"

// The m88 identifier the generation accepts.
#define FUMO_PHY_ID_Q13 0x01410C20u

// Boards of the generation that are not copper, and those that set the
// extended control's bit 17 at initialization.
bool fumo_is_fiber_device_Q13(uint16_t device_id);
bool fumo_is_serdes_device_Q13(uint16_t device_id);
bool fumo_sets_ctrl_ext_bit17_Q13(uint16_t device_id);

void fumo_init_function_pointers_Q13(fumo_hw *hw);
int32_t fumo_init_mac_params_Q13(fumo_hw *hw);
int32_t fumo_init_nvm_params_Q13(fumo_hw *hw);
int32_t fumo_init_phy_params_Q13(fumo_hw *hw);

int32_t fumo_reset_hw_Q13(fumo_hw *hw);
int32_t fumo_init_hw_Q13(fumo_hw *hw);
int32_t fumo_read_mac_addr_Q13(fumo_hw *hw);
void fumo_clear_hw_cntrs_Q13(fumo_hw *hw);
void fumo_power_down_phy_copper_Q13(fumo_hw *hw);

int32_t fumo_setup_copper_link_Q13(fumo_hw *hw);
int32_t fumo_setup_fiber_serdes_link_Q13(fumo_hw *hw);
int32_t fumo_set_phy_mode_Q13(fumo_hw *hw);
int32_t fumo_set_vco_speed_Q13(fumo_hw *hw);
int32_t fumo_adjust_serdes_amplitude_Q13(fumo_hw *hw);
