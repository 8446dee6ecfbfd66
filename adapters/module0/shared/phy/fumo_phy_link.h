// PHY link set-up, status and reset of the 1-gigabit shared code: copper
// set-up per PHY family, the autonegotiation advertisement and restart, the
// link probe, forced speed and duplex, low-power link-up, downshift,
// polarity, cable length, PHY information, software, hardware and DSP
// resets, the configuration-done wait, the KYT 3 init script, copper power
// and the ZBT link-stall workaround. Each returns 0 or the first PHY error.
#pragma once

#include <cstdint>

#include "fumo_hw.h"

int32_t fumo_copper_link_setup_m88(fumo_hw *hw);
int32_t fumo_copper_link_setup_m88_gen2(fumo_hw *hw);
int32_t fumo_copper_link_setup_kyt(fumo_hw *hw);
int32_t fumo_copper_link_setup_Q63(fumo_hw *hw);
int32_t fumo_set_ms_mode(fumo_hw *hw);
int32_t fumo_phy_setup_autoneg(fumo_hw *hw);
int32_t fumo_copper_link_autoneg(fumo_hw *hw);
int32_t fumo_wait_autoneg(fumo_hw *hw);
// iterations probes of status register 1, usec_interval apart.
int32_t fumo_phy_has_link_generic(fumo_hw *hw, uint32_t iterations, uint32_t usec_interval, bool *success);
int32_t fumo_setup_copper_link_generic(fumo_hw *hw);
void fumo_phy_force_speed_duplex_setup(fumo_hw *hw, uint16_t *phy_ctrl);
int32_t fumo_phy_force_speed_duplex_m88(fumo_hw *hw);
int32_t fumo_phy_force_speed_duplex_kyt(fumo_hw *hw);
int32_t fumo_phy_force_speed_duplex_zav(fumo_hw *hw);
int32_t fumo_phy_force_speed_duplex_Q63(fumo_hw *hw);
int32_t fumo_set_d3_lplu_state_generic(fumo_hw *hw, bool active);
int32_t fumo_check_downshift_generic(fumo_hw *hw);
int32_t fumo_check_polarity_m88(fumo_hw *hw);
int32_t fumo_check_polarity_kyt(fumo_hw *hw);
int32_t fumo_check_polarity_zav(fumo_hw *hw);
int32_t fumo_check_polarity_Q63(fumo_hw *hw);
int32_t fumo_get_cable_length_m88(fumo_hw *hw);
int32_t fumo_get_cable_length_m88_gen2(fumo_hw *hw);
int32_t fumo_get_cable_length_kyt_2(fumo_hw *hw);
int32_t fumo_get_cable_length_Q63(fumo_hw *hw);
int32_t fumo_get_phy_info_m88(fumo_hw *hw);
int32_t fumo_get_phy_info_kyt(fumo_hw *hw);
int32_t fumo_get_phy_info_zav(fumo_hw *hw);
int32_t fumo_get_phy_info_Q63(fumo_hw *hw);
int32_t fumo_phy_sw_reset_generic(fumo_hw *hw);
int32_t fumo_phy_hw_reset_generic(fumo_hw *hw);
int32_t fumo_get_cfg_done_generic(fumo_hw *hw);
int32_t fumo_phy_reset_dsp_generic(fumo_hw *hw);
int32_t fumo_phy_init_script_kyt3(fumo_hw *hw);
void fumo_power_up_phy_copper(fumo_hw *hw);
void fumo_power_down_phy_copper(fumo_hw *hw);
int32_t fumo_link_stall_workaround_zbt(fumo_hw *hw);
