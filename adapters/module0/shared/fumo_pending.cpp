// Stand-ins for shared-code routines whose generations are being built.
// Each answers FUMO_ERR_CONFIG (or false, 0, nothing); a routine's own file
// replaces its line here.
#include "fumo_phy_link.h"

// fumo_phy_link.h
int32_t fumo_copper_link_setup_m88(fumo_hw *) { return FUMO_ERR_CONFIG; }
int32_t fumo_copper_link_setup_m88_gen2(fumo_hw *) { return FUMO_ERR_CONFIG; }
int32_t fumo_copper_link_setup_kyt(fumo_hw *) { return FUMO_ERR_CONFIG; }
int32_t fumo_copper_link_setup_Q63(fumo_hw *) { return FUMO_ERR_CONFIG; }
int32_t fumo_set_ms_mode(fumo_hw *) { return FUMO_ERR_CONFIG; }
int32_t fumo_phy_setup_autoneg(fumo_hw *) { return FUMO_ERR_CONFIG; }
int32_t fumo_copper_link_autoneg(fumo_hw *) { return FUMO_ERR_CONFIG; }
int32_t fumo_wait_autoneg(fumo_hw *) { return FUMO_ERR_CONFIG; }
int32_t fumo_phy_has_link_generic(fumo_hw *, uint32_t, uint32_t, bool *) { return FUMO_ERR_CONFIG; }
int32_t fumo_setup_copper_link_generic(fumo_hw *) { return FUMO_ERR_CONFIG; }
void fumo_phy_force_speed_duplex_setup(fumo_hw *, uint16_t *) {}
int32_t fumo_phy_force_speed_duplex_m88(fumo_hw *) { return FUMO_ERR_CONFIG; }
int32_t fumo_phy_force_speed_duplex_kyt(fumo_hw *) { return FUMO_ERR_CONFIG; }
int32_t fumo_phy_force_speed_duplex_zav(fumo_hw *) { return FUMO_ERR_CONFIG; }
int32_t fumo_phy_force_speed_duplex_Q63(fumo_hw *) { return FUMO_ERR_CONFIG; }
int32_t fumo_set_d3_lplu_state_generic(fumo_hw *, bool) { return FUMO_ERR_CONFIG; }
int32_t fumo_check_downshift_generic(fumo_hw *) { return FUMO_ERR_CONFIG; }
int32_t fumo_check_polarity_m88(fumo_hw *) { return FUMO_ERR_CONFIG; }
int32_t fumo_check_polarity_kyt(fumo_hw *) { return FUMO_ERR_CONFIG; }
int32_t fumo_check_polarity_zav(fumo_hw *) { return FUMO_ERR_CONFIG; }
int32_t fumo_check_polarity_Q63(fumo_hw *) { return FUMO_ERR_CONFIG; }
int32_t fumo_get_cable_length_m88(fumo_hw *) { return FUMO_ERR_CONFIG; }
int32_t fumo_get_cable_length_m88_gen2(fumo_hw *) { return FUMO_ERR_CONFIG; }
int32_t fumo_get_cable_length_kyt_2(fumo_hw *) { return FUMO_ERR_CONFIG; }
int32_t fumo_get_cable_length_Q63(fumo_hw *) { return FUMO_ERR_CONFIG; }
int32_t fumo_get_phy_info_m88(fumo_hw *) { return FUMO_ERR_CONFIG; }
int32_t fumo_get_phy_info_kyt(fumo_hw *) { return FUMO_ERR_CONFIG; }
int32_t fumo_get_phy_info_zav(fumo_hw *) { return FUMO_ERR_CONFIG; }
int32_t fumo_get_phy_info_Q63(fumo_hw *) { return FUMO_ERR_CONFIG; }
int32_t fumo_phy_sw_reset_generic(fumo_hw *) { return FUMO_ERR_CONFIG; }
int32_t fumo_phy_hw_reset_generic(fumo_hw *) { return FUMO_ERR_CONFIG; }
int32_t fumo_get_cfg_done_generic(fumo_hw *) { return FUMO_ERR_CONFIG; }
int32_t fumo_phy_reset_dsp_generic(fumo_hw *) { return FUMO_ERR_CONFIG; }
int32_t fumo_phy_init_script_kyt3(fumo_hw *) { return FUMO_ERR_CONFIG; }
void fumo_power_up_phy_copper(fumo_hw *) {}
void fumo_power_down_phy_copper(fumo_hw *) {}
int32_t fumo_link_stall_workaround_zbt(fumo_hw *) { return FUMO_ERR_CONFIG; }
