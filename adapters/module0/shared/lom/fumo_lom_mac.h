// The LAN-on-motherboard MACs (MAC types fumo_rux8lan..fumo_vog_30): their
// operation tables, the MAC operations (parameters, reset, hardware
// initialization, link set-up and check, LEDs, receive addresses, statistics,
// the EXTCNF_CTRL software flag shared with the chipset's firmware, the
// firmware-mode checks and platform power management) and the PHY side
// (parameters, bring-up after power-on or reset, EMI access, K1, EEE,
// low-power link-up, the first generation's workarounds, suspend and
// resume). Their NVM and flash are in fumo_lom_nvm.h.
#pragma once

#include <cstdint>

#include "fumo_hw.h"

// ---- Initializers ---------------------------------------------------------------------
void fumo_init_function_pointers_rux8lan(fumo_hw *hw);
int32_t fumo_init_mac_params_rux8lan(fumo_hw *hw);
int32_t fumo_init_phy_params_rux8lan(fumo_hw *hw);
int32_t fumo_init_phy_params_voglan(fumo_hw *hw);

// ---- Software flag and firmware checks ------------------------------------------------
// -3 when the flag stays taken by someone else or does not read back set.
int32_t fumo_acquire_swflag_rux8lan(fumo_hw *hw);
void fumo_release_swflag_rux8lan(fumo_hw *hw);
bool fumo_check_mng_mode_rux8lan(fumo_hw *hw);
bool fumo_check_mng_mode_voglan(fumo_hw *hw);
// 12 (FUMO_BLK_PHY_RESET) when the firmware does not allow a PHY reset.
int32_t fumo_check_reset_block_rux8lan(fumo_hw *hw);
int32_t fumo_get_bus_info_rux8lan(fumo_hw *hw);

// ---- Reset and initialization ---------------------------------------------------------
int32_t fumo_reset_hw_rux8lan(fumo_hw *hw);
void fumo_initialize_hw_bits_rux8lan(fumo_hw *hw);
int32_t fumo_init_hw_rux8lan(fumo_hw *hw);
int32_t fumo_get_cfg_done_rux8lan(fumo_hw *hw);
void fumo_lan_init_done_rux8lan(fumo_hw *hw);

// ---- Link -----------------------------------------------------------------------------
int32_t fumo_setup_link_rux8lan(fumo_hw *hw);
int32_t fumo_setup_copper_link_rux8lan(fumo_hw *hw);
int32_t fumo_setup_copper_link_vog_dro(fumo_hw *hw);
int32_t fumo_check_for_copper_link_rux8lan(fumo_hw *hw);
int32_t fumo_get_link_up_info_rux8lan(fumo_hw *hw, uint16_t *speed, uint16_t *duplex);
int32_t fumo_set_obff_timer_vog_dro(fumo_hw *hw, uint32_t value);
int32_t fumo_platform_pm_vog_dro(fumo_hw *hw, bool link);
void fumo_power_down_phy_lom(fumo_hw *hw);

// ---- LEDs -----------------------------------------------------------------------------
int32_t fumo_cleanup_led_rux8lan(fumo_hw *hw);
int32_t fumo_led_on_rux8lan(fumo_hw *hw);
int32_t fumo_led_off_rux8lan(fumo_hw *hw);
int32_t fumo_id_led_init_voglan(fumo_hw *hw);
int32_t fumo_setup_led_voglan(fumo_hw *hw);
int32_t fumo_cleanup_led_voglan(fumo_hw *hw);
int32_t fumo_led_on_voglan(fumo_hw *hw);
int32_t fumo_led_off_voglan(fumo_hw *hw);

// ---- Receive addresses, multicast table, statistics -----------------------------------
int32_t fumo_rar_set_vog2lan(fumo_hw *hw, uint8_t *addr, uint32_t index);
int32_t fumo_rar_set_vog_dro(fumo_hw *hw, uint8_t *addr, uint32_t index);
void fumo_update_mc_addr_list_vog2lan(fumo_hw *hw, uint8_t *mc_addr_list, uint32_t mc_addr_count);
void fumo_clear_hw_cntrs_rux8lan(fumo_hw *hw);

// ---- PHY bring-up ---------------------------------------------------------------------
void fumo_gate_hw_phy_config_rux8lan(fumo_hw *hw, bool gate);
// Called with the PHY acquired.
bool fumo_check_phy_reachable_voglan(fumo_hw *hw);
void fumo_toggle_lanphypc_vog_dro(fumo_hw *hw);
int32_t fumo_init_phy_workarounds_voglan(fumo_hw *hw);
int32_t fumo_post_phy_reset_rux8lan(fumo_hw *hw);
int32_t fumo_phy_hw_reset_rux8lan(fumo_hw *hw);
int32_t fumo_sw_lcd_config_rux8lan(fumo_hw *hw);
int32_t fumo_oem_bits_config_rux8lan(fumo_hw *hw, bool d0_state);
// Called with the PHY acquired.
int32_t fumo_write_smbus_addr(fumo_hw *hw);

// ---- ZBT/BRN workarounds, EMI and K1 --------------------------------------------------
int32_t fumo_zbt_phy_workarounds_rux8lan(fumo_hw *hw);
int32_t fumo_zbt_phy_tuning_workaround_rux8lan(fumo_hw *hw);
int32_t fumo_zbt_phy_powerdown_workaround_rux8lan(fumo_hw *hw);
int32_t fumo_set_mdio_slow_mode_zbt(fumo_hw *hw);
int32_t fumo_brn_phy_workarounds_rux8lan(fumo_hw *hw);
// EMI registers: the address through PHY register 16, the data through 17;
// the caller holds the PHY.
int32_t __fumo_access_emi_reg_locked(fumo_hw *hw, uint16_t address, uint16_t *data, bool read);
int32_t fumo_read_emi_reg_locked(fumo_hw *hw, uint16_t address, uint16_t *data);
int32_t fumo_write_emi_reg_locked(fumo_hw *hw, uint16_t address, uint16_t data);
// The caller holds the PHY.
int32_t fumo_configure_k1_rux8lan(fumo_hw *hw, bool k1_enable);
int32_t fumo_k1_gig_workaround_zbt(fumo_hw *hw, bool link);
int32_t fumo_k1_workaround_brn(fumo_hw *hw);
int32_t fumo_k1_link_power_workaround_lom(fumo_hw *hw, bool link);
// True for the device models that run the K1 link-power workaround.
bool fumo_lom_k1_link_power_model(const fumo_hw *hw);

// ---- Power: EEE, LPLU, downshift, lock loss, suspend/resume ---------------------------
int32_t fumo_set_eee_voglan(fumo_hw *hw);
int32_t fumo_set_lplu_state_voglan(fumo_hw *hw, bool active);
int32_t fumo_set_d0_lplu_state_rux8lan(fumo_hw *hw, bool active);
int32_t fumo_set_d3_lplu_state_rux8lan(fumo_hw *hw, bool active);
void fumo_gig_downshift_workaround_rux8lan(fumo_hw *hw);
void fumo_set_trlw_lock_loss_workaround_rux8lan(fumo_hw *hw, bool state);
bool fumo_get_trlw_lock_loss_workaround_rux8lan(fumo_hw *hw);
int32_t fumo_trlw_lock_loss_workaround_rux8lan(fumo_hw *hw);
void fumo_kyt3_phy_powerdown_workaround_rux8lan(fumo_hw *hw);
void fumo_suspend_workarounds_rux8lan(fumo_hw *hw);
void fumo_resume_workarounds_voglan(fumo_hw *hw);

// ---- Jumbo frames ---------------------------------------------------------------------
int32_t fumo_brn_jumbo_workaround_rux8lan(fumo_hw *hw, bool enable);
uint32_t fumo_calc_rx_da_crc(uint8_t mac[]);
void fumo_copy_rx_addrs_to_phy_rux8lan(fumo_hw *hw);
