// The J46 generation's own operations: the flash-backed shadow RAM reached
// through EERD and EEWR under the NVM resource, its checksum and the commit
// of the shadow RAM to flash, the protected-block table that image writes
// keep, the LED blinking, the thermal sensor of the copper PHY, and the
// link and physical-layer answers. The later J47 generations start from
// this set (tesk_init_ops_J46).
#pragma once

#include <cstdint>

#include "tesk_nvm_blocks.h"
#include "tesk_phy.h"
#include "tesk_port_services.h"
#include "tesk_type.h"

// Registers.
#define TESK_MACC 0x04330u

// EEC bits of the flash-backed shadow RAM.
#define TESK_EEC_FLUP 0x00800000u     // start a flash update
#define TESK_EEC_SEC1VAL 0x02000000u  // sector 1 holds the valid shadow RAM
#define TESK_EEC_FLUDONE 0x04000000u  // the flash update is done
#define TESK_FLUDONE_ATTEMPTS 20000u
#define TESK_FLUDONE_DELAY_MS 5u
#define TESK_FLUDONE_DELAY_MS_FPGA 150u

// The J46 checksum layout: words 0 to 62, and the sections of pointer words
// 3 to 14 except 4 (PHY) and 5 (option ROM), each beginning with its length.
#define TESK_J46_FIRST_POINTER 0x03u
#define TESK_J46_LAST_POINTER 0x0Eu
#define TESK_J46_PHY_POINTER 0x04u
#define TESK_J46_OPTION_ROM_POINTER 0x05u
// Words the checksum reads at a time from a section.
#define TESK_J46_SECTION_BLOCK_WORDS 256u

// The LEDs are those of every generation (tesk_port_services.h).
#define TESK_J46_LED_COUNT TESK_LED_COUNT
// MACC bits that force the link up, so that a blinking LED shows without a
// link.
#define TESK_MACC_FORCE_LINK_UP 0x00070001u
#define TESK_MACC_FORCE_LINK_UP_CLEAR 0xFFF8FFFEu

// FWSM bits 1-3: the firmware mode (0: no manageability firmware).
#define TESK_FWSM_MODE_MASK 0xEu

// PHY registers of the thermal sensor (device 0x1E) and the extended
// abilities (device 1); the devices are with the generic PHY code.
#define TESK_PHY_EXT_ABILITY 0x000Bu
#define TESK_PHY_EXT_ABILITY_10GBASET 0x0004u
#define TESK_PHY_EXT_ABILITY_1000BASET 0x0020u
#define TESK_PHY_EXT_ABILITY_100BASETX 0x0080u
#define TESK_PHY_TEMP_DATA 0xC820u
#define TESK_PHY_TEMP_CAUTION_THRESH 0xC421u
#define TESK_PHY_TEMP_MAX_OP_THRESH 0xC423u
// The board location of the one sensor J46 reports.
#define TESK_THERMAL_LOCATION_BOARD 1u

// Physical layers, media and limits.
#define TESK_MEDIA_TYPE_COPPER 4u
#define TESK_J46_MC_TBL_SIZE 128u
#define TESK_J46_VFT_TBL_SIZE 128u
#define TESK_J46_RAR_ENTRIES 128u
#define TESK_J46_RX_PB_SIZE 384u
#define TESK_J46_MAX_TX_QUEUES 128u
#define TESK_J46_MAX_RX_QUEUES 128u

// The J46 protected-block table; each resolution works on a copy of it.
#define TESK_PROTECTED_BLOCKS_J46_COUNT 20u
extern const tesk_protected_block tesk_protected_blocks_J46[TESK_PROTECTED_BLOCKS_J46_COUNT];

int32_t tesk_init_eeprom_params_J46(tesk_hw *hw);
int32_t tesk_read_eerd_J46(tesk_hw *hw, uint16_t offset, uint16_t *data);
int32_t tesk_read_eerd_buffer_J46(tesk_hw *hw, uint16_t offset, uint16_t words, uint16_t *data);
int32_t tesk_write_eewr_J46(tesk_hw *hw, uint16_t offset, uint16_t data);
int32_t tesk_write_eewr_buffer_J46(tesk_hw *hw, uint16_t offset, uint16_t words, uint16_t *data);
// The checksum word (0 to 0xFFFF), or TESK_ERR_EEPROM; takes no semaphore.
int32_t tesk_calc_eeprom_checksum_J46(tesk_hw *hw);
// 0, TESK_ERR_EEPROM_CHECKSUM or an error; checksum_val may be null.
int32_t tesk_validate_eeprom_checksum_J46(tesk_hw *hw, uint16_t *checksum_val);
int32_t tesk_update_eeprom_checksum_J46(tesk_hw *hw);
// Commits the shadow RAM to flash.
int32_t tesk_update_flash_J46(tesk_hw *hw);
int32_t tesk_poll_flash_update_done_J46(tesk_hw *hw);
int32_t tesk_get_protected_blocks_J46(tesk_hw *hw, tesk_protected_block *list, uint32_t *count,
                                      uint32_t category_filter, uint16_t *image, uint32_t image_size);

// The MAC reset (0, TESK_ERR_RESET_FAILED when the reset bits never
// cleared, TESK_ERR_SWFW_SYNC without the PHY's semaphore, or the stop's
// failure), the start after it, and the link capabilities (1 Gb/s without
// autonegotiation on the FPGA platform, else the copper PHY's).
int32_t tesk_reset_hw_J46(tesk_hw *hw);
int32_t tesk_start_hw_J46(tesk_hw *hw);
int32_t tesk_get_link_capabilities_J46(tesk_hw *hw, uint32_t *speed, bool *autoneg);

uint32_t tesk_get_media_type_J46(tesk_hw *hw);
uint64_t tesk_get_supported_physical_layer_J46(tesk_hw *hw);
int32_t tesk_setup_mac_link_J46(tesk_hw *hw, uint32_t speed, bool autoneg_wait_to_complete);
int32_t tesk_blink_led_start_J46(tesk_hw *hw, uint32_t index);
int32_t tesk_blink_led_stop_J46(tesk_hw *hw, uint32_t index);
int32_t tesk_get_thermal_sensor_data_J46(tesk_hw *hw);
int32_t tesk_init_thermal_sensor_thresh_J46(tesk_hw *hw);
