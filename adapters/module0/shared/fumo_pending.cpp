// Stand-ins for shared-code routines whose generations are being built.
// Each answers FUMO_ERR_CONFIG (or false, 0, nothing); a routine's own file
// replaces its line here.
#include "fumo_phy.h"
#include "fumo_phy_link.h"
#include "fumo_manage.h"
#include "fumo_q60.h"
#include "fumo_q60_nvm.h"
#include "fumo_q60_phy.h"
#include "fumo_q70.h"
#include "fumo_q71.h"
#include "fumo_mac.h"

// fumo_phy.h
int32_t fumo_read_phy_reg_mdic(fumo_hw *, uint32_t, uint16_t *) { return FUMO_ERR_CONFIG; }
int32_t fumo_write_phy_reg_mdic(fumo_hw *, uint32_t, uint16_t) { return FUMO_ERR_CONFIG; }
int32_t fumo_read_phy_reg_i2c(fumo_hw *, uint32_t, uint16_t *) { return FUMO_ERR_CONFIG; }
int32_t fumo_write_phy_reg_i2c(fumo_hw *, uint32_t, uint16_t) { return FUMO_ERR_CONFIG; }
int32_t fumo_read_phy_reg_m88(fumo_hw *, uint32_t, uint16_t *) { return FUMO_ERR_CONFIG; }
int32_t fumo_write_phy_reg_m88(fumo_hw *, uint32_t, uint16_t) { return FUMO_ERR_CONFIG; }
int32_t fumo_read_phy_reg_kyt(fumo_hw *, uint32_t, uint16_t *) { return FUMO_ERR_CONFIG; }
int32_t fumo_write_phy_reg_kyt(fumo_hw *, uint32_t, uint16_t) { return FUMO_ERR_CONFIG; }
int32_t fumo_read_phy_reg_kyt_locked(fumo_hw *, uint32_t, uint16_t *) { return FUMO_ERR_CONFIG; }
int32_t fumo_write_phy_reg_kyt_locked(fumo_hw *, uint32_t, uint16_t) { return FUMO_ERR_CONFIG; }
int32_t fumo_read_phy_reg_stv(fumo_hw *, uint32_t, uint16_t *) { return FUMO_ERR_CONFIG; }
int32_t fumo_write_phy_reg_stv(fumo_hw *, uint32_t, uint16_t) { return FUMO_ERR_CONFIG; }
int32_t fumo_read_phy_reg_stv2(fumo_hw *, uint32_t, uint16_t *) { return FUMO_ERR_CONFIG; }
int32_t fumo_write_phy_reg_stv2(fumo_hw *, uint32_t, uint16_t) { return FUMO_ERR_CONFIG; }
int32_t fumo_read_phy_reg_zbt(fumo_hw *, uint32_t, uint16_t *) { return FUMO_ERR_CONFIG; }
int32_t fumo_write_phy_reg_zbt(fumo_hw *, uint32_t, uint16_t) { return FUMO_ERR_CONFIG; }
int32_t fumo_read_phy_reg_zbt_locked(fumo_hw *, uint32_t, uint16_t *) { return FUMO_ERR_CONFIG; }
int32_t fumo_write_phy_reg_zbt_locked(fumo_hw *, uint32_t, uint16_t) { return FUMO_ERR_CONFIG; }
int32_t fumo_read_phy_reg_page_zbt(fumo_hw *, uint32_t, uint16_t *) { return FUMO_ERR_CONFIG; }
int32_t fumo_write_phy_reg_page_zbt(fumo_hw *, uint32_t, uint16_t) { return FUMO_ERR_CONFIG; }
int32_t fumo_read_phy_reg_q79(fumo_hw *, uint32_t, uint16_t *) { return FUMO_ERR_CONFIG; }
int32_t fumo_write_phy_reg_q79(fumo_hw *, uint32_t, uint16_t) { return FUMO_ERR_CONFIG; }
int32_t fumo_read_phy_reg_gpy(fumo_hw *, uint32_t, uint16_t *) { return FUMO_ERR_CONFIG; }
int32_t fumo_write_phy_reg_gpy(fumo_hw *, uint32_t, uint16_t) { return FUMO_ERR_CONFIG; }
int32_t fumo_set_page_kyt(fumo_hw *, uint16_t) { return FUMO_ERR_CONFIG; }
uint32_t fumo_stv_phy_address(uint32_t) { return 0; }
uint32_t fumo_zbt_phy_address(uint32_t) { return 0; }
int32_t fumo_read_trlw_reg_generic(fumo_hw *, uint32_t, uint16_t *) { return FUMO_ERR_CONFIG; }
int32_t fumo_write_trlw_reg_generic(fumo_hw *, uint32_t, uint16_t) { return FUMO_ERR_CONFIG; }
int32_t fumo_read_trlw_reg_locked(fumo_hw *, uint32_t, uint16_t *) { return FUMO_ERR_CONFIG; }
int32_t fumo_write_trlw_reg_locked(fumo_hw *, uint32_t, uint16_t) { return FUMO_ERR_CONFIG; }
int32_t fumo_read_phy_reg_mphy(fumo_hw *, uint32_t, uint32_t *, bool) { return FUMO_ERR_CONFIG; }
int32_t fumo_write_phy_reg_mphy(fumo_hw *, uint32_t, uint32_t, bool) { return FUMO_ERR_CONFIG; }
bool fumo_is_mphy_ready(fumo_hw *) { return false; }
int32_t fumo_read_xmdio_reg(fumo_hw *, uint16_t, uint8_t, uint16_t *) { return FUMO_ERR_CONFIG; }
int32_t fumo_write_xmdio_reg(fumo_hw *, uint16_t, uint8_t, uint16_t) { return FUMO_ERR_CONFIG; }
int32_t fumo_get_phy_id(fumo_hw *) { return FUMO_ERR_CONFIG; }
uint32_t fumo_phy_type_for_id(uint32_t) { return 0; }
int32_t fumo_find_phy_address(fumo_hw *) { return FUMO_ERR_CONFIG; }
int32_t fumo_check_reset_block_generic(fumo_hw *) { return FUMO_ERR_CONFIG; }
void fumo_disable_phy_retry_mechanism(fumo_hw *, uint32_t *) {}
void fumo_enable_phy_retry_mechanism(fumo_hw *, uint32_t) {}
int32_t fumo_read_sfp_data_byte(fumo_hw *, uint16_t, uint8_t *) { return FUMO_ERR_CONFIG; }
int32_t fumo_write_sfp_data_byte(fumo_hw *, uint16_t, uint8_t) { return FUMO_ERR_CONFIG; }
int32_t fumo_enable_phy_wakeup_reg_access_stv(fumo_hw *, uint16_t *) { return FUMO_ERR_CONFIG; }
int32_t fumo_disable_phy_wakeup_reg_access_stv(fumo_hw *, uint16_t *) { return FUMO_ERR_CONFIG; }
int32_t fumo_access_phy_wakeup_reg_stv(fumo_hw *, uint32_t, uint16_t *, bool, bool) { return FUMO_ERR_CONFIG; }
int32_t fumo_access_phy_debug_regs_zbt(fumo_hw *, uint32_t, uint16_t *, bool) { return FUMO_ERR_CONFIG; }

// fumo_manage.h
int32_t fumo_host_interface_command(fumo_hw *, uint32_t *, uint32_t) { return FUMO_ERR_CONFIG; }
int32_t fumo_load_firmware(fumo_hw *, uint32_t *, uint32_t) { return FUMO_ERR_CONFIG; }
int32_t fumo_mng_enable_host_if_generic(fumo_hw *) { return FUMO_ERR_CONFIG; }
int32_t fumo_mng_write_cmd_header_generic(fumo_hw *, uint8_t *) { return FUMO_ERR_CONFIG; }
int32_t fumo_mng_host_if_write_generic(fumo_hw *, uint8_t *, uint16_t, uint16_t, uint8_t *) { return FUMO_ERR_CONFIG; }
int32_t fumo_mng_write_dhcp_info_generic(fumo_hw *, uint8_t *, uint16_t) { return FUMO_ERR_CONFIG; }
bool fumo_check_mng_mode_generic(fumo_hw *) { return false; }
bool fumo_enable_tx_pkt_filtering_generic(fumo_hw *) { return false; }
bool fumo_enable_mng_pass_thru(fumo_hw *) { return false; }
int32_t fumo_flex_read(fumo_hw *, uint32_t, uint8_t *, uint32_t) { return FUMO_ERR_CONFIG; }
int32_t fumo_flex_write(fumo_hw *, uint32_t, uint8_t *, uint32_t) { return FUMO_ERR_CONFIG; }

// fumo_q60.h
void fumo_init_function_pointers_Q60(fumo_hw *) {}
int32_t fumo_init_mac_params_Q60(fumo_hw *) { return FUMO_ERR_CONFIG; }
int32_t fumo_acquire_swfw_sync_Q60(fumo_hw *, uint16_t) { return FUMO_ERR_CONFIG; }
void fumo_release_swfw_sync_Q60(fumo_hw *, uint16_t) {}
int32_t fumo_acquire_nvm_Q60(fumo_hw *) { return FUMO_ERR_CONFIG; }
void fumo_release_nvm_Q60(fumo_hw *) {}
int32_t fumo_reset_hw_Q60(fumo_hw *) { return FUMO_ERR_CONFIG; }
int32_t fumo_reset_hw_Q64(fumo_hw *) { return FUMO_ERR_CONFIG; }
int32_t fumo_init_hw_Q60(fumo_hw *) { return FUMO_ERR_CONFIG; }
int32_t fumo_reset_init_script_Q60(fumo_hw *) { return FUMO_ERR_CONFIG; }
int32_t fumo_set_pcie_completion_timeout_q60(fumo_hw *) { return FUMO_ERR_CONFIG; }
int32_t fumo_reset_mdicnfg_Q64(fumo_hw *) { return FUMO_ERR_CONFIG; }
int32_t fumo_get_cfg_done_Q60(fumo_hw *) { return FUMO_ERR_CONFIG; }
int32_t fumo_read_mac_addr_Q60(fumo_hw *) { return FUMO_ERR_CONFIG; }
void fumo_config_collision_dist_Q60(fumo_hw *) {}
void fumo_clear_vfta_q73(fumo_hw *) {}
void fumo_write_vfta_q73(fumo_hw *, uint32_t, uint32_t) {}
void fumo_clear_hw_cntrs_Q60(fumo_hw *) {}
int32_t fumo_acquire_phy_base(fumo_hw *) { return FUMO_ERR_CONFIG; }
void fumo_release_phy_base(fumo_hw *) {}
int32_t fumo_init_hw_base(fumo_hw *) { return FUMO_ERR_CONFIG; }
void fumo_power_down_phy_copper_base(fumo_hw *) {}
void fumo_rx_fifo_flush_base(fumo_hw *) {}
void fumo_set_pf_anti_spoofing(fumo_hw *, bool, int) {}
void fumo_set_pf_loopback(fumo_hw *, bool) {}
void fumo_set_pf_replication(fumo_hw *, bool) {}
uint16_t fumo_rx_packet_buffer_kb_q64(uint32_t) { return 0; }

// fumo_q60_nvm.h
int32_t fumo_init_nvm_params_Q60(fumo_hw *) { return FUMO_ERR_CONFIG; }
int32_t fumo_validate_nvm_checksum_with_offset(fumo_hw *, uint16_t) { return FUMO_ERR_CONFIG; }
int32_t fumo_update_nvm_checksum_with_offset(fumo_hw *, uint16_t) { return FUMO_ERR_CONFIG; }
int32_t fumo_validate_nvm_checksum_Q64(fumo_hw *) { return FUMO_ERR_CONFIG; }
int32_t fumo_update_nvm_checksum_Q64(fumo_hw *) { return FUMO_ERR_CONFIG; }
int32_t fumo_validate_nvm_checksum_q73(fumo_hw *) { return FUMO_ERR_CONFIG; }
int32_t fumo_update_nvm_checksum_q73(fumo_hw *) { return FUMO_ERR_CONFIG; }
int32_t fumo_get_protected_blocks_Q61(fumo_hw *, fumo_protected_block *, uint16_t *, uint32_t, uint16_t *, uint32_t) { return FUMO_ERR_CONFIG; }
int32_t fumo_get_protected_blocks_Q64(fumo_hw *, fumo_protected_block *, uint16_t *, uint32_t, uint16_t *, uint32_t) { return FUMO_ERR_CONFIG; }
int32_t fumo_get_protected_blocks_q73(fumo_hw *, fumo_protected_block *, uint16_t *, uint32_t, uint16_t *, uint32_t) { return FUMO_ERR_CONFIG; }
int32_t fumo_read_protected_block_q73(fumo_hw *, fumo_protected_block *, uint16_t *, uint32_t) { return FUMO_ERR_CONFIG; }
int32_t fumo_write_protected_block_q73(fumo_hw *, fumo_protected_block *, uint16_t *, uint32_t) { return FUMO_ERR_CONFIG; }
int32_t fumo_set_eee_q73(fumo_hw *, bool, bool) { return FUMO_ERR_CONFIG; }
int32_t fumo_set_eee_q74(fumo_hw *, bool, bool) { return FUMO_ERR_CONFIG; }
int32_t fumo_get_eee_status_q74(fumo_hw *, bool *) { return FUMO_ERR_CONFIG; }
int32_t fumo_init_thermal_sensor_thresh_generic(fumo_hw *) { return FUMO_ERR_CONFIG; }
int32_t fumo_get_thermal_sensor_data_generic(fumo_hw *) { return FUMO_ERR_CONFIG; }
int32_t fumo_read_i2c_byte_generic(fumo_hw *, uint8_t, uint8_t, uint8_t *) { return FUMO_ERR_CONFIG; }
int32_t fumo_write_i2c_byte_generic(fumo_hw *, uint8_t, uint8_t, uint8_t) { return FUMO_ERR_CONFIG; }
void fumo_set_i2c_bb(fumo_hw *) {}
void fumo_i2c_start(fumo_hw *) {}
void fumo_i2c_stop(fumo_hw *) {}
void fumo_i2c_bus_clear(fumo_hw *) {}
int32_t fumo_clock_out_i2c_byte(fumo_hw *, uint8_t) { return FUMO_ERR_CONFIG; }
int32_t fumo_clock_in_i2c_byte(fumo_hw *, uint8_t *) { return FUMO_ERR_CONFIG; }
int32_t fumo_clock_out_i2c_bit(fumo_hw *, bool) { return FUMO_ERR_CONFIG; }
int32_t fumo_clock_in_i2c_bit(fumo_hw *, bool *) { return FUMO_ERR_CONFIG; }
int32_t fumo_get_i2c_ack(fumo_hw *) { return FUMO_ERR_CONFIG; }
int32_t fumo_set_i2c_data(fumo_hw *, uint32_t *, bool) { return FUMO_ERR_CONFIG; }
bool fumo_get_i2c_data(uint32_t *) { return false; }
int32_t fumo_raise_i2c_clk(fumo_hw *, uint32_t *) { return FUMO_ERR_CONFIG; }
void fumo_lower_i2c_clk(fumo_hw *, uint32_t *) {}

// fumo_q60_phy.h
int32_t fumo_init_phy_params_Q60(fumo_hw *) { return FUMO_ERR_CONFIG; }
int32_t fumo_get_media_type_Q60(fumo_hw *) { return FUMO_ERR_CONFIG; }
int32_t fumo_set_sfp_media_type_Q60(fumo_hw *) { return FUMO_ERR_CONFIG; }
bool fumo_sgmii_active(fumo_hw *) { return false; }
bool fumo_sgmii_uses_mdio_Q60(fumo_hw *) { return false; }
int32_t fumo_get_phy_id_Q60(fumo_hw *) { return FUMO_ERR_CONFIG; }
int32_t fumo_phy_hw_reset_sgmii_Q60(fumo_hw *) { return FUMO_ERR_CONFIG; }
int32_t fumo_read_phy_reg_sgmii_Q60(fumo_hw *, uint32_t, uint16_t *) { return FUMO_ERR_CONFIG; }
int32_t fumo_write_phy_reg_sgmii_Q60(fumo_hw *, uint32_t, uint16_t) { return FUMO_ERR_CONFIG; }
int32_t fumo_read_phy_reg_Q64(fumo_hw *, uint32_t, uint16_t *) { return FUMO_ERR_CONFIG; }
int32_t fumo_write_phy_reg_Q64(fumo_hw *, uint32_t, uint16_t) { return FUMO_ERR_CONFIG; }
int32_t fumo_setup_copper_link_Q60(fumo_hw *) { return FUMO_ERR_CONFIG; }
int32_t fumo_setup_serdes_link_Q60(fumo_hw *) { return FUMO_ERR_CONFIG; }
void fumo_power_up_serdes_link_Q60(fumo_hw *) {}
void fumo_shutdown_serdes_link_Q60(fumo_hw *) {}
int32_t fumo_check_for_link_Q60(fumo_hw *) { return FUMO_ERR_CONFIG; }
int32_t fumo_check_for_link_media_swap(fumo_hw *) { return FUMO_ERR_CONFIG; }
int32_t fumo_get_link_up_info_Q60(fumo_hw *, uint16_t *, uint16_t *) { return FUMO_ERR_CONFIG; }
int32_t fumo_get_pcs_speed_and_duplex_Q60(fumo_hw *, uint16_t *, uint16_t *) { return FUMO_ERR_CONFIG; }
int32_t fumo_set_d0_lplu_state_Q60(fumo_hw *, bool) { return FUMO_ERR_CONFIG; }
int32_t fumo_set_d0_lplu_state_Q64(fumo_hw *, bool) { return FUMO_ERR_CONFIG; }
int32_t fumo_set_d3_lplu_state_Q64(fumo_hw *, bool) { return FUMO_ERR_CONFIG; }
int32_t fumo_initialize_M88E1512_phy(fumo_hw *) { return FUMO_ERR_CONFIG; }
int32_t fumo_initialize_M88E1543_phy(fumo_hw *) { return FUMO_ERR_CONFIG; }
int32_t fumo_read_emi_reg(fumo_hw *, uint16_t, uint16_t *) { return FUMO_ERR_CONFIG; }
int32_t __fumo_access_emi_reg(fumo_hw *, uint16_t, uint16_t *, bool) { return FUMO_ERR_CONFIG; }

// fumo_q70.h
void fumo_init_function_pointers_invm(fumo_hw *) {}
int32_t fumo_init_nvm_params_q70(fumo_hw *) { return FUMO_ERR_CONFIG; }
bool fumo_get_flash_presence_q70(fumo_hw *) { return false; }
int32_t fumo_read_nvm_srrd_q70(fumo_hw *, uint16_t, uint16_t, uint16_t *) { return FUMO_ERR_CONFIG; }
int32_t fumo_write_nvm_srwr_q70(fumo_hw *, uint16_t, uint16_t, uint16_t *) { return FUMO_ERR_CONFIG; }
int32_t fumo_write_nvm_srwr(fumo_hw *, uint16_t, uint16_t, uint16_t *) { return FUMO_ERR_CONFIG; }
int32_t fumo_read_invm_q70(fumo_hw *, uint16_t, uint16_t, uint16_t *) { return FUMO_ERR_CONFIG; }
int32_t fumo_read_invm_word_q70(fumo_hw *, uint8_t, uint16_t *) { return FUMO_ERR_CONFIG; }
int32_t fumo_read_invm_version(fumo_hw *, fumo_fw_version *) { return FUMO_ERR_CONFIG; }
int32_t fumo_validate_nvm_checksum_q70(fumo_hw *) { return FUMO_ERR_CONFIG; }
int32_t fumo_update_nvm_checksum_q70(fumo_hw *) { return FUMO_ERR_CONFIG; }
int32_t fumo_update_flash_q70(fumo_hw *) { return FUMO_ERR_CONFIG; }
int32_t fumo_pool_flash_update_done_q70(fumo_hw *) { return FUMO_ERR_CONFIG; }
int32_t fumo_get_hw_semaphore_q70(fumo_hw *) { return FUMO_ERR_CONFIG; }
int32_t fumo_acquire_swfw_sync_q70(fumo_hw *, uint16_t) { return FUMO_ERR_CONFIG; }
void fumo_release_swfw_sync_q70(fumo_hw *, uint16_t) {}
int32_t fumo_acquire_nvm_q70(fumo_hw *) { return FUMO_ERR_CONFIG; }
void fumo_release_nvm_q70(fumo_hw *) {}
int32_t fumo_valid_led_default_q70(fumo_hw *, uint16_t *) { return FUMO_ERR_CONFIG; }
int32_t fumo_get_cfg_done_q70(fumo_hw *) { return FUMO_ERR_CONFIG; }
int32_t fumo_init_hw_q70(fumo_hw *) { return FUMO_ERR_CONFIG; }
int32_t fumo_pll_workaround_q70(fumo_hw *) { return FUMO_ERR_CONFIG; }

// fumo_q71.h
void fumo_init_function_pointers_2500mbps(fumo_hw *) {}
int32_t fumo_init_mac_params_q71(fumo_hw *) { return FUMO_ERR_CONFIG; }
int32_t fumo_reset_hw_q71(fumo_hw *) { return FUMO_ERR_CONFIG; }
int32_t fumo_init_hw_q71(fumo_hw *) { return FUMO_ERR_CONFIG; }
int32_t fumo_setup_copper_link_q71(fumo_hw *) { return FUMO_ERR_CONFIG; }
int32_t fumo_id_led_init_q71(fumo_hw *) { return FUMO_ERR_CONFIG; }
int32_t fumo_blink_led_q71(fumo_hw *) { return FUMO_ERR_CONFIG; }
int32_t fumo_set_eee_q71(fumo_hw *, bool, bool, bool) { return FUMO_ERR_CONFIG; }
int32_t fumo_init_phy_params_q71(fumo_hw *) { return FUMO_ERR_CONFIG; }
int32_t fumo_set_d0_lplu_state_q71(fumo_hw *, bool) { return FUMO_ERR_CONFIG; }
int32_t fumo_set_d3_lplu_state_q71(fumo_hw *, bool) { return FUMO_ERR_CONFIG; }
int32_t fumo_get_cfg_done_q71(fumo_hw *) { return FUMO_ERR_CONFIG; }
int32_t fumo_get_hw_semaphore_q71(fumo_hw *) { return FUMO_ERR_CONFIG; }
int32_t fumo_acquire_swfw_sync_q71(fumo_hw *, uint16_t) { return FUMO_ERR_CONFIG; }
void fumo_release_swfw_sync_q71(fumo_hw *, uint16_t) {}
int32_t fumo_acquire_nvm_q71(fumo_hw *) { return FUMO_ERR_CONFIG; }
void fumo_release_nvm_q71(fumo_hw *) {}
int32_t fumo_init_nvm_params_q71(fumo_hw *) { return FUMO_ERR_CONFIG; }
bool fumo_get_flash_presence_q71(fumo_hw *) { return false; }
int32_t fumo_read_nvm_srrd_q71(fumo_hw *, uint16_t, uint16_t, uint16_t *) { return FUMO_ERR_CONFIG; }
int32_t fumo_write_nvm_srwr_q71(fumo_hw *, uint16_t, uint16_t, uint16_t *) { return FUMO_ERR_CONFIG; }
int32_t __fumo_write_nvm_srwr(fumo_hw *, uint16_t, uint16_t, uint16_t *) { return FUMO_ERR_CONFIG; }
int32_t fumo_valid_led_default_q71(fumo_hw *, uint16_t *) { return FUMO_ERR_CONFIG; }
int32_t fumo_validate_nvm_checksum_q71(fumo_hw *) { return FUMO_ERR_CONFIG; }
int32_t fumo_update_nvm_checksum_q71(fumo_hw *) { return FUMO_ERR_CONFIG; }
int32_t fumo_update_flash_q71(fumo_hw *) { return FUMO_ERR_CONFIG; }
int32_t fumo_pool_flash_update_done_q71(fumo_hw *) { return FUMO_ERR_CONFIG; }
void fumo_set_flsw_flash_burst_counter_q71(fumo_hw *, uint32_t) {}
int32_t fumo_write_erase_flash_command_q71(fumo_hw *, uint32_t, uint32_t) { return FUMO_ERR_CONFIG; }

// fumo_mac.h
int32_t fumo_get_bus_info_pci_generic(fumo_hw *) { return FUMO_ERR_CONFIG; }
void fumo_set_lan_id_single(fumo_hw *) {}
void fumo_update_mc_addr_list_generic(fumo_hw *, uint8_t *, uint32_t) {}
uint32_t fumo_hash_mc_addr_generic(fumo_hw *, uint8_t *) { return 0; }
int32_t fumo_check_alt_mac_addr_generic(fumo_hw *) { return FUMO_ERR_CONFIG; }
void fumo_pcix_mmrbc_workaround_generic(fumo_hw *) {}
int32_t fumo_setup_link_generic(fumo_hw *) { return FUMO_ERR_CONFIG; }
int32_t fumo_commit_fc_settings_generic(fumo_hw *) { return FUMO_ERR_CONFIG; }
int32_t fumo_force_mac_fc_generic(fumo_hw *) { return FUMO_ERR_CONFIG; }
int32_t fumo_config_fc_after_link_up_generic(fumo_hw *) { return FUMO_ERR_CONFIG; }
int32_t fumo_poll_fiber_serdes_link_generic(fumo_hw *) { return FUMO_ERR_CONFIG; }
int32_t fumo_setup_fiber_serdes_link_generic(fumo_hw *) { return FUMO_ERR_CONFIG; }
int32_t fumo_check_for_copper_link_generic(fumo_hw *) { return FUMO_ERR_CONFIG; }
int32_t fumo_check_for_fiber_link_generic(fumo_hw *) { return FUMO_ERR_CONFIG; }
int32_t fumo_check_for_serdes_link_generic(fumo_hw *) { return FUMO_ERR_CONFIG; }
int32_t fumo_get_speed_and_duplex_copper_generic(fumo_hw *, uint16_t *, uint16_t *) { return FUMO_ERR_CONFIG; }
int32_t fumo_validate_mdi_setting_crossover_generic(fumo_hw *) { return FUMO_ERR_CONFIG; }
int32_t fumo_get_hw_semaphore_generic(fumo_hw *) { return FUMO_ERR_CONFIG; }
void fumo_put_hw_semaphore_generic(fumo_hw *) {}
int32_t fumo_get_auto_rd_done_generic(fumo_hw *) { return FUMO_ERR_CONFIG; }
int32_t fumo_valid_led_default_generic(fumo_hw *, uint16_t *) { return FUMO_ERR_CONFIG; }
int32_t fumo_id_led_init_generic(fumo_hw *) { return FUMO_ERR_CONFIG; }
int32_t fumo_setup_led_generic(fumo_hw *) { return FUMO_ERR_CONFIG; }
int32_t fumo_cleanup_led_generic(fumo_hw *) { return FUMO_ERR_CONFIG; }
int32_t fumo_blink_led_generic(fumo_hw *) { return FUMO_ERR_CONFIG; }
int32_t fumo_led_on_generic(fumo_hw *) { return FUMO_ERR_CONFIG; }
int32_t fumo_led_off_generic(fumo_hw *) { return FUMO_ERR_CONFIG; }
void fumo_set_pcie_no_snoop_generic(fumo_hw *, uint32_t) {}
int32_t fumo_disable_pcie_primary_generic(fumo_hw *) { return FUMO_ERR_CONFIG; }
void fumo_enable_pcie_primary_generic(fumo_hw *) {}
void fumo_reset_adaptive_generic(fumo_hw *) {}
void fumo_update_adaptive_generic(fumo_hw *) {}
int32_t fumo_write_8bit_ctrl_reg_generic(fumo_hw *, uint32_t, uint32_t, uint8_t) { return FUMO_ERR_CONFIG; }
uint8_t fumo_calculate_checksum(uint8_t *, uint32_t) { return 0; }
int32_t fumo_stop_adapter(fumo_hw *, bool *) { return FUMO_ERR_CONFIG; }
int32_t fumo_null_rar_set(fumo_hw *, uint8_t *, uint32_t) { return FUMO_ERR_CONFIG; }
void fumo_null_mac_addr(fumo_hw *, uint8_t *) {}
