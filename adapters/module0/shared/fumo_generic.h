// The null operations and generic routines that the default operation
// tables of the 1-gigabit shared code install (fumo_init_*_ops_generic in
// fumo_api.h). A generation's initializer installs them again where it keeps
// a default.
#pragma once

#include <cstdint>

#include "fumo_hw.h"

// ---- Null operations: each logs its entry trace and answers 0 (or nothing) ----------

int32_t fumo_null_ops_generic(fumo_hw *hw);
bool fumo_null_mng_mode(fumo_hw *hw);  // false
void fumo_null_mac_generic(fumo_hw *hw);
int32_t fumo_null_link_info(fumo_hw *hw, uint16_t *speed, uint16_t *duplex);  // no output
void fumo_null_update_mc(fumo_hw *hw, uint8_t *mc_addr_list, uint32_t mc_addr_count);
void fumo_null_write_vfta(fumo_hw *hw, uint32_t offset, uint32_t value);
int32_t fumo_null_set_obff_timer(fumo_hw *hw, uint32_t value);
int32_t fumo_null_set_page(fumo_hw *hw, uint16_t page);
int32_t fumo_null_read_reg(fumo_hw *hw, uint32_t offset, uint16_t *data);  // no data
int32_t fumo_null_write_reg(fumo_hw *hw, uint32_t offset, uint16_t data);
void fumo_null_phy_generic(fumo_hw *hw);
int32_t fumo_null_lplu_state(fumo_hw *hw, bool active);
int32_t fumo_read_i2c_byte_null(fumo_hw *hw, uint8_t byte_offset, uint8_t dev_addr, uint8_t *data);
int32_t fumo_write_i2c_byte_null(fumo_hw *hw, uint8_t byte_offset, uint8_t dev_addr, uint8_t data);
int32_t fumo_null_read_nvm(fumo_hw *hw, uint16_t offset, uint16_t words, uint16_t *data);  // no data
int32_t fumo_null_write_nvm(fumo_hw *hw, uint16_t offset, uint16_t words, uint16_t *data);
void fumo_null_nvm_generic(fumo_hw *hw);
int32_t fumo_null_led_default(fumo_hw *hw, uint16_t *data);
int32_t fumo_null_mbx_transact(fumo_hw *hw, uint32_t *msg, uint16_t size, uint16_t mbx_id);
int32_t fumo_null_mbx_check_for_flag(fumo_hw *hw, uint16_t mbx_id);

// ---- Generic routines of the default tables ---------------------------------------

// LAN id from the function bits (3..2) of the device status register.
void fumo_set_lan_id_from_status(fumo_hw *hw);
// Collision distance 0x3F in the transmit control register.
void fumo_config_collision_dist_generic(fumo_hw *hw);
// Receive-address entry index: low dword = bytes 0..3, high = bytes 4..5 with
// the valid bit unless the address is all zero. A null address: -16.
int32_t fumo_rar_set_generic(fumo_hw *hw, uint8_t *addr, uint32_t index);
// 0 with autonegotiation or an MDI setting of MDI or MDI-X; otherwise sets
// MDI and answers -3.
int32_t fumo_validate_mdi_setting_generic(fumo_hw *hw);
// The six bytes of receive-address entry 0.
void fumo_get_mac_addr_generic(fumo_hw *hw, uint8_t *mac_addr);
// Makes the MAC reload its settings from the NVM.
void fumo_reload_nvm_generic(fumo_hw *hw);
