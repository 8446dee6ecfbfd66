// The oldest 1-gigabit MAC (Q17, MAC type 1): a fiber-only controller with a
// Microwire EEPROM of 64 words and the legacy register layout, which every
// register access of the shared code translates to
// (fumo_translate_legacy_register, fumo_api.h).
#pragma once

#include <cstdint>

#include "fumo_hw.h"

// Installs the three parameter initializers.
void fumo_init_function_pointers_Q17(fumo_hw *hw);

int32_t fumo_init_mac_params_Q17(fumo_hw *hw);
int32_t fumo_init_nvm_params_Q17(fumo_hw *hw);
int32_t fumo_init_phy_params_Q17(fumo_hw *hw);

int32_t fumo_get_bus_info_Q17(fumo_hw *hw);
// Permanent and current MAC address from NVM words 0..2.
int32_t fumo_read_mac_addr_Q17(fumo_hw *hw);
int32_t fumo_reset_hw_Q17(fumo_hw *hw);
int32_t fumo_init_hw_Q17(fumo_hw *hw);
int32_t fumo_setup_link_Q17(fumo_hw *hw);
int32_t fumo_led_on_Q17(fumo_hw *hw);
int32_t fumo_led_off_Q17(fumo_hw *hw);
int32_t fumo_rar_set_Q17(fumo_hw *hw, uint8_t *addr, uint32_t index);
void fumo_clear_hw_cntrs_Q17(fumo_hw *hw);
