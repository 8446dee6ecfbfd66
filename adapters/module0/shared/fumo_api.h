// Entry points of the 1-gigabit shared code that the adapter module calls:
// MAC type selection, set-up of the operation tables, the parameter
// initializers, and one dispatch function per operation. A dispatch function
// calls the operation when its slot is filled and otherwise gives the
// slot's empty answer (noted on each line). Also the register access every
// shared-code routine uses, and the generic default tables.
#pragma once

#include <cstdint>

#include "fumo_hw.h"

// NVM write settle delay set before a generation's NVM initializer runs.
#define FUMO_NVM_DEFAULT_SETTLE_DELAY_MS 10u

// ---- Register access -------------------------------------------------------------------
// Through the access layer on the record's back pointer. Below MAC type 2
// (the oldest MAC, or a record whose MAC type is not set yet) the offset is
// translated to the oldest register layout first.

// The offset in the oldest MAC's register layout; offsets it does not move
// come back unchanged. No moved offset is itself moved again, so a register
// the module's routines translate once more still lands in the same place.
uint32_t fumo_translate_legacy_register(uint32_t reg);
// 0 when the access layer's read fails.
uint32_t fumo_read_reg(fumo_hw *hw, uint32_t reg);
// The access layer's status is not looked at.
void fumo_write_reg(fumo_hw *hw, uint32_t reg, uint32_t value);
// Read of the device status register.
void fumo_write_flush(fumo_hw *hw);

// ---- Selection and set-up --------------------------------------------------------------

// MAC type from the record's device ID; -5 (type unchanged) when unlisted.
int32_t fumo_set_mac_type(fumo_hw *hw);
// Selects the MAC type, installs the generic defaults and the generation's
// initializer; with init_device also runs the four parameter initializers.
int32_t fumo_setup_init_funcs(fumo_hw *hw, bool init_device);
// Each runs its part's first operation: -3 when empty, else its result.
int32_t fumo_init_mac_params(fumo_hw *hw);
int32_t fumo_init_nvm_params(fumo_hw *hw);
int32_t fumo_init_phy_params(fumo_hw *hw);
int32_t fumo_init_mbx_params(fumo_hw *hw);

// Generic defaults, installed before a generation's initializer runs.
void fumo_init_mac_ops_generic(fumo_hw *hw);
void fumo_init_phy_ops_generic(fumo_hw *hw);
void fumo_init_nvm_ops_generic(fumo_hw *hw);
void fumo_init_mbx_ops_generic(fumo_hw *hw);

// ---- MAC dispatch ----------------------------------------------------------------------

int32_t fumo_get_bus_info(fumo_hw *hw);                                     // empty: 0
void fumo_clear_vfta(fumo_hw *hw);
void fumo_write_vfta(fumo_hw *hw, uint32_t offset, uint32_t value);
void fumo_update_mc_addr_list(fumo_hw *hw, uint8_t *mc_addr_list, uint32_t mc_addr_count);
int32_t fumo_check_for_link(fumo_hw *hw);                                   // empty: -3
bool fumo_check_mng_mode(fumo_hw *hw);                                      // empty: false
int32_t fumo_reset_hw(fumo_hw *hw);                                         // empty: -3
int32_t fumo_init_hw(fumo_hw *hw);                                          // empty: -3
int32_t fumo_setup_link(fumo_hw *hw);                                       // empty: -3
int32_t fumo_get_speed_and_duplex(fumo_hw *hw, uint16_t *speed, uint16_t *duplex);  // empty: -3
int32_t fumo_setup_led(fumo_hw *hw);                                        // empty: 0
int32_t fumo_cleanup_led(fumo_hw *hw);                                      // empty: 0
int32_t fumo_blink_led(fumo_hw *hw);                                        // empty: 0
int32_t fumo_id_led_init(fumo_hw *hw);                                      // empty: 0
int32_t fumo_led_on(fumo_hw *hw);                                           // empty: 0
int32_t fumo_led_off(fumo_hw *hw);                                          // empty: 0
void fumo_config_collision_dist(fumo_hw *hw);
int32_t fumo_rar_set(fumo_hw *hw, uint8_t *addr, uint32_t index);           // empty: 0
int32_t fumo_validate_mdi_setting(fumo_hw *hw);                             // empty: 0
void fumo_get_mac_addr(fumo_hw *hw, uint8_t *mac_addr);
void fumo_clear_hw_cntrs(fumo_hw *hw);
int32_t fumo_set_obff_timer(fumo_hw *hw, uint32_t value);                   // empty: 0
int32_t fumo_read_mac_addr(fumo_hw *hw);                    // empty: fumo_read_mac_addr_generic
void fumo_shutdown_serdes_link(fumo_hw *hw);
void fumo_power_up_serdes_link(fumo_hw *hw);
int32_t fumo_get_thermal_sensor_data(fumo_hw *hw);                          // empty: 0
int32_t fumo_init_thermal_sensor_thresh(fumo_hw *hw);                       // empty: 0
int32_t fumo_set_eee(fumo_hw *hw, bool adv1g, bool adv100m, bool adv2p5g);  // empty: -3

// ---- PHY dispatch ----------------------------------------------------------------------

int32_t fumo_read_phy_reg(fumo_hw *hw, uint32_t offset, uint16_t *data);    // empty: 0
int32_t fumo_write_phy_reg(fumo_hw *hw, uint32_t offset, uint16_t data);    // empty: 0
int32_t fumo_acquire_phy(fumo_hw *hw);                                      // empty: 0
void fumo_release_phy(fumo_hw *hw);
int32_t fumo_check_polarity(fumo_hw *hw);                                   // empty: 0
int32_t fumo_check_reset_block(fumo_hw *hw);                                // empty: 0
int32_t fumo_cfg_on_link_up(fumo_hw *hw);                                   // empty: 0
int32_t fumo_get_cable_length(fumo_hw *hw);                                 // empty: 0
int32_t fumo_get_phy_info(fumo_hw *hw);                                     // empty: 0
int32_t fumo_phy_hw_reset(fumo_hw *hw);                                     // empty: 0
int32_t fumo_phy_sw_reset(fumo_hw *hw);                                     // empty: 0
int32_t fumo_set_d0_lplu_state(fumo_hw *hw, bool active);                   // empty: 0
int32_t fumo_set_d3_lplu_state(fumo_hw *hw, bool active);                   // empty: 0
void fumo_power_down_phy(fumo_hw *hw);
// Runs power_up when filled, then answers as fumo_setup_link.
int32_t fumo_power_up_phy(fumo_hw *hw);

// ---- NVM dispatch ----------------------------------------------------------------------

int32_t fumo_read_nvm(fumo_hw *hw, uint16_t offset, uint16_t words, uint16_t *data);   // empty: -3
int32_t fumo_write_nvm(fumo_hw *hw, uint16_t offset, uint16_t words, uint16_t *data);  // empty: 0
int32_t fumo_validate_nvm_checksum(fumo_hw *hw);                            // empty: -3
int32_t fumo_update_nvm_checksum(fumo_hw *hw);                              // empty: -3
void fumo_reload_nvm(fumo_hw *hw);
int32_t fumo_get_protected_block_size(fumo_hw *hw, fumo_protected_block *block, uint16_t *image,
                                      uint32_t image_size);                 // empty: -3
int32_t fumo_get_protected_blocks(fumo_hw *hw, fumo_protected_block *blocks, uint16_t *block_count,
                                  uint32_t block_type_mask, uint16_t *image, uint32_t image_size);  // empty: -3
int32_t fumo_read_protected_blocks(fumo_hw *hw, fumo_protected_block *blocks, uint16_t block_count,
                                   uint16_t *image, uint32_t image_size);   // empty: -3
int32_t fumo_write_protected_blocks(fumo_hw *hw, fumo_protected_block *blocks, uint16_t block_count,
                                    uint16_t *image, uint32_t image_size);  // empty: -3

// ---- Mailbox dispatch ------------------------------------------------------------------

// count is clipped to the mailbox size; empty read slot: -15.
int32_t fumo_read_mbx(fumo_hw *hw, uint32_t *msg, uint16_t size, uint16_t mbx_id);
// count above the mailbox size: -15; empty write slot: 0.
int32_t fumo_write_mbx(fumo_hw *hw, uint32_t *msg, uint16_t size, uint16_t mbx_id);
// 0 means "yes"; empty slot: -15.
int32_t fumo_check_for_msg(fumo_hw *hw, uint16_t mbx_id);
int32_t fumo_check_for_ack(fumo_hw *hw, uint16_t mbx_id);
int32_t fumo_check_for_rst(fumo_hw *hw, uint16_t mbx_id);

// ---- Generic routines installed by the defaults ----------------------------------------

// Permanent (and current) MAC address from receive-address entry 0; 0.
int32_t fumo_read_mac_addr_generic(fumo_hw *hw);
