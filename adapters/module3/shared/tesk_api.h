// The 10-gigabit shared code's entry points: the MAC type of a record's PCI
// identity, the installation of its generation's operations, and the
// dispatch layer through which the module and the shared code call an
// operation. A dispatch function calls the slot when it is filled and
// answers TESK_NOT_IMPLEMENTED otherwise, unless noted beside it.
#pragma once

#include <cstdint>

#include "tesk_type.h"

// Sets mac.type and reg_values from vendor_id and device_id: 0, or
// TESK_ERR_DEVICE_NOT_SUPPORTED (mac.type unchanged, reg_values at the base
// instance).
int32_t tesk_set_mac_type(tesk_hw *hw);
// Sets the MAC type and installs the operations of its generation; sets
// max_link_up_polls in every case. The initializer's status, or
// TESK_ERR_DEVICE_NOT_SUPPORTED.
int32_t tesk_init_shared_code(tesk_hw *hw);

// The register-value instance of a MAC type (the base instance for an
// unknown one).
const tesk_reg_values *tesk_reg_values_for_mac_type(tesk_mac_type type);

// ---- Register access through the owning adapter record --------------------------------

// The register's value through the access layer (0 when the read fails).
uint32_t tesk_read_reg(tesk_hw *hw, uint32_t reg);
// Writes the register through the access layer; the status is not used.
void tesk_write_reg(tesk_hw *hw, uint32_t reg, uint32_t value);
// Reads the status register so that earlier writes have reached the device.
void tesk_write_flush(tesk_hw *hw);

#define TESK_STATUS_REGISTER 0x00008u

// ---- MAC operations -----------------------------------------------------------------------

int32_t tesk_init_hw(tesk_hw *hw);
int32_t tesk_reset_hw(tesk_hw *hw);
int32_t tesk_start_hw(tesk_hw *hw);
int32_t tesk_clear_hw_cntrs(tesk_hw *hw);
void tesk_enable_relaxed_ordering(tesk_hw *hw);             // empty slot: nothing
uint32_t tesk_get_media_type(tesk_hw *hw);                  // empty slot: 0 (unknown media)
uint64_t tesk_get_supported_physical_layer(tesk_hw *hw);    // empty slot: 0 (no layer)
int32_t tesk_get_mac_addr(tesk_hw *hw, uint8_t *mac_addr);
int32_t tesk_get_san_mac_addr(tesk_hw *hw, uint8_t *san_mac_addr);
int32_t tesk_set_san_mac_addr(tesk_hw *hw, uint8_t *san_mac_addr);
int32_t tesk_get_device_caps(tesk_hw *hw, uint16_t *device_caps);
int32_t tesk_get_wwn_prefix(tesk_hw *hw, uint16_t *wwnn_prefix, uint16_t *wwpn_prefix);
int32_t tesk_get_fcoe_boot_status(tesk_hw *hw, uint16_t *bs);
int32_t tesk_get_bus_info(tesk_hw *hw);
int32_t tesk_stop_adapter(tesk_hw *hw);
int32_t tesk_read_analog_reg8(tesk_hw *hw, uint32_t reg, uint8_t *val);
int32_t tesk_write_analog_reg8(tesk_hw *hw, uint32_t reg, uint8_t val);
int32_t tesk_enable_rx_dma(tesk_hw *hw, uint32_t regval);
int32_t tesk_disable_sec_rx_path(tesk_hw *hw);
int32_t tesk_enable_sec_rx_path(tesk_hw *hw);
int32_t tesk_acquire_swfw_semaphore(tesk_hw *hw, uint32_t mask);
void tesk_release_swfw_semaphore(tesk_hw *hw, uint32_t mask); // empty slot: nothing
void tesk_init_sw_fw_semaphores(tesk_hw *hw);                 // empty slot: nothing
void tesk_disable_tx_laser(tesk_hw *hw);                      // empty slot: nothing
void tesk_enable_tx_laser(tesk_hw *hw);                       // empty slot: nothing
void tesk_flap_tx_laser(tesk_hw *hw);                         // empty slot: nothing
int32_t tesk_setup_link(tesk_hw *hw, uint32_t speed, bool autoneg_wait_to_complete);
int32_t tesk_setup_mac_link(tesk_hw *hw, uint32_t speed, bool autoneg_wait_to_complete);
int32_t tesk_check_link(tesk_hw *hw, uint32_t *speed, bool *link_up, bool link_up_wait_to_complete);
int32_t tesk_get_link_capabilities(tesk_hw *hw, uint32_t *speed, bool *autoneg);
void tesk_set_rate_select_speed(tesk_hw *hw, uint32_t speed); // empty slot: nothing
int32_t tesk_led_on(tesk_hw *hw, uint32_t index);
int32_t tesk_led_off(tesk_hw *hw, uint32_t index);
int32_t tesk_blink_led_start(tesk_hw *hw, uint32_t index);
int32_t tesk_blink_led_stop(tesk_hw *hw, uint32_t index);
int32_t tesk_set_rar(tesk_hw *hw, uint32_t index, uint8_t *addr, uint32_t vmdq, uint32_t enable_addr);
int32_t tesk_clear_rar(tesk_hw *hw, uint32_t index);
int32_t tesk_insert_mac_addr(tesk_hw *hw, uint8_t *addr, uint32_t vmdq);
int32_t tesk_set_qorvix(tesk_hw *hw, uint32_t rar, uint32_t vmdq);
int32_t tesk_set_qorvix_san_mac(tesk_hw *hw, uint32_t vmdq);
int32_t tesk_clear_qorvix(tesk_hw *hw, uint32_t rar, uint32_t vmdq);
int32_t tesk_init_rx_addrs(tesk_hw *hw);
int32_t tesk_update_uc_addr_list(tesk_hw *hw, uint8_t *addr_list, uint32_t addr_count, tesk_mc_addr_itr next);
int32_t tesk_update_mc_addr_list(tesk_hw *hw, uint8_t *mc_addr_list, uint32_t mc_addr_count, tesk_mc_addr_itr next,
                                 bool clear);
int32_t tesk_enable_mc(tesk_hw *hw);
int32_t tesk_disable_mc(tesk_hw *hw);
int32_t tesk_clear_vfta(tesk_hw *hw);
int32_t tesk_set_vfta(tesk_hw *hw, uint32_t vlan, uint32_t vind, bool vlan_on, bool vlvf_bypass);
int32_t tesk_set_vlvf(tesk_hw *hw, uint32_t vlan, uint32_t vind, bool vlan_on, uint32_t *vfta_delta, uint32_t vfta,
                      bool vlvf_bypass);
int32_t tesk_init_uta_tables(tesk_hw *hw);
int32_t tesk_cycle_pool_tx_queues(tesk_hw *hw, uint32_t pool);
int32_t tesk_fc_enable(tesk_hw *hw);
int32_t tesk_setup_fc(tesk_hw *hw);
int32_t tesk_set_fw_drv_ver(tesk_hw *hw, uint8_t maj, uint8_t min, uint8_t build, uint8_t sub, uint16_t len,
                            const char *driver_ver);
int32_t tesk_get_thermal_sensor_data(tesk_hw *hw);
int32_t tesk_init_thermal_sensor_thresh(tesk_hw *hw);
int32_t tesk_bypass_rw(tesk_hw *hw, uint32_t cmd, uint32_t *status);
bool tesk_bypass_valid_rd(tesk_hw *hw, uint32_t in_reg, uint32_t out_reg); // empty slot: 1
int32_t tesk_bypass_set(tesk_hw *hw, uint32_t cmd, uint32_t event, uint32_t action);
int32_t tesk_bypass_rd_eep(tesk_hw *hw, uint32_t addr, uint8_t *value);
void tesk_get_priority_to_tc_map(tesk_hw *hw, uint8_t *map); // empty slot: nothing
void tesk_disable_rx(tesk_hw *hw);                           // empty slot: nothing
void tesk_enable_rx(tesk_hw *hw);                            // empty slot: nothing
void tesk_set_pool_source_filter(tesk_hw *hw, bool enable, uint32_t pool);      // empty slot: nothing
void tesk_set_ethertype_anti_spoofing(tesk_hw *hw, bool enable, uint32_t pool); // empty slot: nothing
int32_t tesk_dmac_config(tesk_hw *hw);
int32_t tesk_dmac_update_tcs(tesk_hw *hw);
int32_t tesk_dmac_config_tcs(tesk_hw *hw);
int32_t tesk_setup_eee(tesk_hw *hw, bool enable_eee);
int32_t tesk_read_kwbx_sb_reg(tesk_hw *hw, uint32_t reg_addr, uint32_t device_type, uint32_t *data);
int32_t tesk_write_kwbx_sb_reg(tesk_hw *hw, uint32_t reg_addr, uint32_t device_type, uint32_t data);
void tesk_disable_mdd(tesk_hw *hw);                            // empty slot: nothing
void tesk_enable_mdd(tesk_hw *hw);                             // empty slot: nothing
void tesk_mdd_event(tesk_hw *hw, uint32_t *vf_bitmap);         // empty slot: nothing
void tesk_restore_mdd_vf(tesk_hw *hw, uint32_t vf);            // empty slot: nothing
bool tesk_get_fw_state_bit(tesk_hw *hw);                       // empty slot: 0
int32_t tesk_get_fw_ver(tesk_hw *hw);
// The active NVM bank's version record, where the generation reads it
// through its command interface.
int32_t tesk_get_nvm_ver(tesk_hw *hw, tesk_nvm_ver_info *nvm);

// Limits of the MAC part; no slot.
uint32_t tesk_get_num_of_tx_queues(tesk_hw *hw);
uint32_t tesk_get_num_of_rx_queues(tesk_hw *hw);
uint32_t tesk_get_num_rx_addrs(tesk_hw *hw);

// ---- PHY operations -----------------------------------------------------------------------

// 0 without calling when the PHY type is already known.
int32_t tesk_identify_phy(tesk_hw *hw);
// Identifies an unknown PHY first: TESK_ERR_PHY when that fails.
int32_t tesk_reset_phy(tesk_hw *hw);
// Identify a PHY whose identifier is 0 first (its status is not used).
int32_t tesk_read_phy_reg(tesk_hw *hw, uint32_t reg_addr, uint32_t device_type, uint16_t *phy_data);
int32_t tesk_write_phy_reg(tesk_hw *hw, uint32_t reg_addr, uint32_t device_type, uint16_t phy_data);
int32_t tesk_setup_phy_link(tesk_hw *hw);
int32_t tesk_setup_internal_phy_link(tesk_hw *hw); // empty slot: 0 (success)
int32_t tesk_check_phy_link(tesk_hw *hw, uint32_t *speed, bool *link_up);
int32_t tesk_setup_phy_link_speed(tesk_hw *hw, uint32_t speed, bool autoneg_wait_to_complete);
int32_t tesk_get_phy_firmware_version(tesk_hw *hw, uint16_t *firmware_version);
int32_t tesk_set_phy_power(tesk_hw *hw, bool on);
int32_t tesk_enter_low_power_link(tesk_hw *hw);
int32_t tesk_handle_ext_phy_alarms(tesk_hw *hw);
int32_t tesk_read_i2c_byte(tesk_hw *hw, uint8_t byte_offset, uint8_t dev_addr, uint8_t *data);
int32_t tesk_read_i2c_byte_unlocked(tesk_hw *hw, uint8_t byte_offset, uint8_t dev_addr, uint8_t *data);
int32_t tesk_write_i2c_byte(tesk_hw *hw, uint8_t byte_offset, uint8_t dev_addr, uint8_t data);
int32_t tesk_write_i2c_byte_unlocked(tesk_hw *hw, uint8_t byte_offset, uint8_t dev_addr, uint8_t data);
int32_t tesk_read_i2c_eeprom(tesk_hw *hw, uint8_t byte_offset, uint8_t *eeprom_data);
int32_t tesk_write_i2c_eeprom(tesk_hw *hw, uint8_t byte_offset, uint8_t eeprom_data);

// ---- Link-device operations ---------------------------------------------------------------

int32_t tesk_read_link_reg(tesk_hw *hw, uint8_t addr, uint16_t reg, uint16_t *val);
int32_t tesk_read_link_reg_unlocked(tesk_hw *hw, uint8_t addr, uint16_t reg, uint16_t *val);
int32_t tesk_write_link_reg(tesk_hw *hw, uint8_t addr, uint16_t reg, uint16_t val);
int32_t tesk_write_link_reg_unlocked(tesk_hw *hw, uint8_t addr, uint16_t reg, uint16_t val);

// ---- EEPROM operations --------------------------------------------------------------------

int32_t tesk_init_eeprom_params(tesk_hw *hw);
int32_t tesk_read_eeprom(tesk_hw *hw, uint16_t offset, uint16_t *data);
int32_t tesk_read_eeprom_buffer(tesk_hw *hw, uint16_t offset, uint16_t words, uint16_t *data);
int32_t tesk_write_eeprom(tesk_hw *hw, uint16_t offset, uint16_t data);
int32_t tesk_write_eeprom_buffer(tesk_hw *hw, uint16_t offset, uint16_t words, uint16_t *data);
int32_t tesk_validate_eeprom_checksum(tesk_hw *hw, uint16_t *checksum_val);
int32_t tesk_update_eeprom_checksum(tesk_hw *hw);
int32_t tesk_get_protected_block_size(tesk_hw *hw, tesk_protected_block *entry, uint16_t *image, uint32_t image_size);
int32_t tesk_get_protected_blocks(tesk_hw *hw, tesk_protected_block *list, uint32_t *count, uint32_t category_filter,
                                  uint16_t *image, uint32_t image_size);
int32_t tesk_read_protected_blocks(tesk_hw *hw, tesk_protected_block *list, uint32_t list_length, uint16_t *image,
                                   uint32_t image_size);
int32_t tesk_write_protected_blocks(tesk_hw *hw, tesk_protected_block *list, uint32_t list_length, uint16_t *image,
                                    uint32_t image_size);
int32_t tesk_read_pba_string(tesk_hw *hw, uint8_t *pba_num, uint32_t pba_num_size);
// The generic PBA-number reader, called directly; no slot.
int32_t tesk_read_pba_num(tesk_hw *hw, uint32_t *pba_num);

// ---- Per-generation initializers ----------------------------------------------------------
// Each installs its generation's operations over those it builds on.

int32_t tesk_init_ops_generic(tesk_hw *hw);
int32_t tesk_init_phy_ops_generic(tesk_hw *hw);
int32_t tesk_init_ops_J21(tesk_hw *hw);
// The generic operations the second generation (J23, J46) adds to the
// generic set, with the MSI-X vector count.
void tesk_init_ops_second_gen(tesk_hw *hw);
int32_t tesk_init_ops_J23(tesk_hw *hw);
int32_t tesk_init_ops_J46(tesk_hw *hw);
int32_t tesk_init_ops_J47(tesk_hw *hw);
int32_t tesk_init_ops_J47EM(tesk_hw *hw);
int32_t tesk_init_ops_J47EM_x(tesk_hw *hw);
int32_t tesk_init_ops_J47EM_a(tesk_hw *hw);
int32_t tesk_init_ops_J63(tesk_hw *hw);
int32_t tesk_init_ops_vf(tesk_hw *hw);
