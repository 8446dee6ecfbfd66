// The first PCI Express generation of the 1-gigabit family (MAC types 13 to
// 17): Q36 and its sibling (copper with the KYT PHY, fiber or internal
// SerDes; NVM and PHY shared by the two ports through the SMBI/SWESMBI
// semaphore), Q38 (m88 PHY; SPI EEPROM or a flash-backed NVM committed
// through EECD) and Q39 with its sibling (Strevan PHY, taken through the
// MDIO software-ownership bit). fumo_setup_init_funcs runs
// fumo_init_function_pointers_Q36 for these MAC types.
#pragma once

#include <cstdint>

#include "fumo_hw.h"

// SerDes link states of the internal-SerDes boards (fumo_dev_spec_Q36.serdes_link_state).
#define FUMO_SERDES_LINK_DOWN 0u
#define FUMO_SERDES_LINK_AUTONEG_PROGRESS 1u
#define FUMO_SERDES_LINK_AUTONEG_COMPLETE 2u
#define FUMO_SERDES_LINK_FORCED_UP 3u

// SMBI timeouts after which the SMBI phase of the inter-port semaphore
// tries once only.
#define FUMO_Q36_SMBI_TIMEOUT_LIMIT 3u

// Word count of the flash-backed NVM of MAC types 15-17.
#define FUMO_Q36_FLASH_NVM_WORDS 2048u

// Device IDs with another media than copper, and the FPGA variant.
bool fumo_is_serdes_device_Q36(uint16_t device_id);
bool fumo_is_fiber_device_Q36(uint16_t device_id);
#define FUMO_DEV_ID_Q39_FPGA 0x1DF2u

// ---- Initializers ------------------------------------------------------------------------
void fumo_init_function_pointers_Q36(fumo_hw *hw);
int32_t fumo_init_mac_params_Q36(fumo_hw *hw);
int32_t fumo_init_nvm_params_Q36(fumo_hw *hw);
int32_t fumo_init_phy_params_Q36(fumo_hw *hw);
int32_t fumo_get_phy_id_Q36(fumo_hw *hw);

// ---- MAC ---------------------------------------------------------------------------------
int32_t fumo_reset_hw_Q36(fumo_hw *hw);
int32_t fumo_init_hw_Q36(fumo_hw *hw);
void fumo_initialize_hw_bits_Q36(fumo_hw *hw);
void fumo_clear_hw_cntrs_Q36(fumo_hw *hw);
void fumo_clear_vfta_Q36(fumo_hw *hw);
int32_t fumo_read_mac_addr_Q36(fumo_hw *hw);
bool fumo_get_laa_state_Q36(fumo_hw *hw);
void fumo_set_laa_state_Q36(fumo_hw *hw, bool state);
int32_t fumo_led_on_Q39(fumo_hw *hw);
bool fumo_check_mng_mode_Q39(fumo_hw *hw);

// ---- Link and PHY --------------------------------------------------------------------------
int32_t fumo_setup_link_Q36(fumo_hw *hw);
int32_t fumo_setup_copper_link_Q36(fumo_hw *hw);
int32_t fumo_setup_fiber_serdes_link_Q36(fumo_hw *hw);
int32_t fumo_check_for_serdes_link_Q36(fumo_hw *hw);
int32_t fumo_get_cfg_done_Q36(fumo_hw *hw);
int32_t fumo_set_d0_lplu_state_Q36(fumo_hw *hw, bool active);
int32_t fumo_set_d0_lplu_state_Q39(fumo_hw *hw, bool active);
int32_t fumo_set_d3_lplu_state_Q39(fumo_hw *hw, bool active);
bool fumo_check_phy_Q39(fumo_hw *hw);
void fumo_power_down_phy_copper_Q36(fumo_hw *hw);

// ---- Semaphores ------------------------------------------------------------------------------
// The inter-port semaphore (SMBI, then SWESMBI) of 0x5B50.
int32_t fumo_get_hw_semaphore_Q36(fumo_hw *hw);
void fumo_put_hw_semaphore_Q36(fumo_hw *hw);
// The MDIO software-ownership bit of the extended configuration control.
int32_t fumo_get_hw_semaphore_Q38(fumo_hw *hw);
void fumo_put_hw_semaphore_Q38(fumo_hw *hw);
int32_t fumo_get_hw_semaphore_Q39(fumo_hw *hw);
void fumo_put_hw_semaphore_Q39(fumo_hw *hw);
int32_t fumo_acquire_nvm_Q36(fumo_hw *hw);
void fumo_release_nvm_Q36(fumo_hw *hw);

// ---- NVM ---------------------------------------------------------------------------------
int32_t fumo_write_nvm_Q36(fumo_hw *hw, uint16_t offset, uint16_t words, uint16_t *data);
int32_t fumo_write_nvm_eewr_Q36(fumo_hw *hw, uint16_t offset, uint16_t words, uint16_t *data);
// Applies the word fix-ups to the words of the buffer (offset = first word).
void fumo_validate_nvm_bits_Q36(fumo_hw *hw, uint16_t offset, uint16_t words, uint16_t *data);
int32_t fumo_update_nvm_checksum_Q36(fumo_hw *hw);
int32_t fumo_validate_nvm_checksum_Q36(fumo_hw *hw);
int32_t fumo_fix_nvm_checksum_Q36(fumo_hw *hw);
int32_t fumo_valid_led_default_Q36(fumo_hw *hw, uint16_t *data);
