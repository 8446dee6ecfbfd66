// The J23 generation's MAC operations: reset and start, media type,
// physical layers and link capabilities, the link-control word shared
// with firmware (its protected access and the pipeline restart), link
// set-up (plain, smart speed on backplanes, copper), the optical module's
// analog initialization sequence, the EEPROM reads, the protected blocks,
// the module I2C bus of the QSFP board and the transmit laser of dual-rate
// optics.
#pragma once

#include <cstdint>

#include "tesk_nvm_blocks.h"
#include "tesk_type.h"

// ---- Registers ------------------------------------------------------------------------
#define TESK_J23_CTRL_LINK_RESET 0x00000008u // device control bit 3 (self-clearing)
#define TESK_J23_CTRL_RESET 0x04000000u      // device control bit 26 (self-clearing)
#define TESK_J23_CTRL_EXT_REV0 0x00010000u   // extended device control bit 16 (revision 0)
#define TESK_J23_REV0_REGISTER 0x02F08u      // written 0 by the revision-0 start

// Software-definable pins 0x20.
#define TESK_J23_ESDP_I2C_REQUEST 0x00000001u // pin 0: request the module I2C bus (0x1558)
#define TESK_J23_ESDP_I2C_GRANT 0x00000002u   // pin 1: the bus is granted
#define TESK_J23_ESDP_LASER_OFF 0x00000008u   // pin 3: transmit laser off
#define TESK_J23_ESDP_RATE_SELECT_0 0x00000020u
#define TESK_J23_ESDP_RATE_SELECT_DIR 0x00002000u
#define TESK_J23_ESDP_QSFP_SETUP_CLEAR 0x00030201u // bits 0, 9, 16, 17
#define TESK_J23_ESDP_QSFP_SETUP_SET 0x00000100u   // bit 8

// Link control (0x42A0).
#define TESK_J23_AUTOC 0x042A0u
#define TESK_J23_AUTOC_LMS_MASK 0x0000E000u // link-mode select, bits 15-13
#define TESK_J23_AUTOC_LMS_SHIFT 13u
#define TESK_J23_AUTOC_LMS_BIT15 0x00008000u
#define TESK_J23_AUTOC_RESTART 0x00001000u
#define TESK_J23_AUTOC_KEEP_MODE 0x00000200u // bit 9: leave a non-autonegotiated mode alone
#define TESK_J23_AUTOC_PMA_MASK 0x00000180u  // bits 8-7
#define TESK_J23_AUTOC_PMA_SHIFT 7u
#define TESK_J23_AUTOC_KR_ADV 0x00010000u    // bit 16: 10 Gb/s (KR)
#define TESK_J23_AUTOC_1G_ADV 0x40000000u    // bit 30: 1 Gb/s
#define TESK_J23_AUTOC_10G_ADV 0x80000000u   // bit 31: 10 Gb/s (KX4)
// Link-mode selects (bits 15-13 as values).
#define TESK_J23_LMS_1G_NO_AN 0u
#define TESK_J23_LMS_10G_NO_AN 1u
#define TESK_J23_LMS_1G_AN 2u
#define TESK_J23_LMS_10G_SERIAL 3u
#define TESK_J23_LMS_KX4_KX_KR 4u
#define TESK_J23_LMS_SGMII_1G_100M 5u
#define TESK_J23_LMS_KX4_KX_KR_1G_AN 6u
#define TESK_J23_LMS_KX4_KX_KR_SGMII 7u

// Link status (0x42A4), link control 2 (0x42A8), link-partner ability (0x42B0).
#define TESK_J23_LINKS 0x042A4u
#define TESK_J23_LINKS_AN_COMPLETE 0x80000000u
#define TESK_J23_AUTOC2 0x042A8u
#define TESK_J23_AUTOC2_SERIAL_MASK 0x00030000u // bits 17-16
#define TESK_J23_AUTOC2_SERIAL_SFI 0x00020000u  // binary 10: the module path
#define TESK_J23_AUTOC2_PIPELINE_MASK 0x70000000u // bits 30-28
#define TESK_J23_AUTOC2_LOW_POWER 0x50000000u     // bits 28 and 30
#define TESK_J23_AUTOC2_UPPER_MASK 0xFFFF0000u
#define TESK_J23_ANLP1 0x042B0u
#define TESK_J23_ANLP1_PROGRESS 0x000F0000u // bits 19-16

// Analog core control.
#define TESK_J23_CORECTL 0x14F00u
#define TESK_J23_CORECTL_READ 0x00010000u
#define TESK_J23_ANALOG_SHIFT 8u

// The MAC-register semaphore that guards the link-control word.
#define TESK_J23_LINK_CONTROL_SEMAPHORE TESK_GSSR_MAC_CSR_SM

// Limits.
#define TESK_J23_RAR_ENTRIES 128u
#define TESK_J23_MC_TBL_SIZE 128u
#define TESK_J23_VFT_TBL_SIZE 128u
#define TESK_J23_RX_PB_SIZE 512u
#define TESK_J23_MAX_TX_QUEUES 128u
#define TESK_J23_MAX_RX_QUEUES 128u

// Waits.
#define TESK_J23_RESET_POLLS 10u
#define TESK_J23_RESET_POLL_US 1u
#define TESK_J23_RESET_SETTLE_MS 50u
#define TESK_J23_PIPELINE_POLLS 10u
#define TESK_J23_PIPELINE_POLL_MS 4u
#define TESK_J23_AUTONEG_POLLS 45u
#define TESK_J23_AUTONEG_POLL_MS 100u
#define TESK_J23_LINK_SETTLE_MS 50u
#define TESK_J23_SMARTSPEED_ATTEMPTS 3u
#define TESK_J23_SMARTSPEED_POLLS 5u
#define TESK_J23_SMARTSPEED_DOWNSHIFT_POLLS 6u
#define TESK_J23_SMARTSPEED_POLL_MS 100u
#define TESK_J23_I2C_GRANT_POLLS 200u
#define TESK_J23_I2C_GRANT_POLL_MS 5u
#define TESK_J23_ANALOG_DELAY_US 10u
#define TESK_J23_LASER_OFF_US 100u
#define TESK_J23_LASER_ON_MS 100u

// Devices.
#define TESK_DEV_ID_J23_FPGA 0xF0C4u
#define TESK_DEV_ID_J23_QSFP 0x1558u
#define TESK_DEV_ID_J23_SOFT_RATE 0x155Du

// EEPROM: the word-read register reaches words up to this offset.
#define TESK_J23_EERD_MAX_OFFSET 0x3FFFu
// The pointer chain to the firmware's link-sharing and version words.
#define TESK_J23_FW_PTR 0x0Fu
#define TESK_J23_FW_LESM_PTR_OFFSET 2u
#define TESK_J23_FW_LESM_WORD_OFFSET 1u
#define TESK_J23_FW_LESM_ENABLED 0x8000u
#define TESK_J23_FW_PATCH_PTR_OFFSET 4u
#define TESK_J23_FW_VERSION_WORD_OFFSET 7u
#define TESK_J23_FW_MIN_VERSION 6u
#define TESK_J23_EEPROM_CONTROL_WORD 1u
#define TESK_J23_EEPROM_D3_LOW_POWER 0x0002u

// Protected blocks of the J23 NVM.
#define TESK_PROTECTED_BLOCKS_J23_COUNT 15u
extern const tesk_protected_block tesk_protected_blocks_J23[TESK_PROTECTED_BLOCKS_J23_COUNT];

// ---- Routines --------------------------------------------------------------------------
int32_t tesk_init_phy_ops_J23(tesk_hw *hw);
void tesk_init_mac_link_ops_J23(tesk_hw *hw);
int32_t tesk_identify_phy_J23(tesk_hw *hw);

int32_t tesk_reset_hw_J23(tesk_hw *hw);
int32_t tesk_start_hw_J23(tesk_hw *hw);
int32_t tesk_start_hw_rev_0_J23(tesk_hw *hw);

uint32_t tesk_get_media_type_J23(tesk_hw *hw);
int32_t tesk_get_link_capabilities_J23(tesk_hw *hw, uint32_t *speed, bool *autoneg);
uint64_t tesk_get_supported_physical_layer_J23(tesk_hw *hw);
int32_t tesk_enable_rx_dma_J23(tesk_hw *hw, uint32_t regval);
int32_t tesk_read_analog_reg8_J23(tesk_hw *hw, uint32_t reg, uint8_t *val);
int32_t tesk_write_analog_reg8_J23(tesk_hw *hw, uint32_t reg, uint8_t val);

int32_t tesk_read_eeprom_J23(tesk_hw *hw, uint16_t offset, uint16_t *data);
int32_t tesk_read_eeprom_buffer_J23(tesk_hw *hw, uint16_t offset, uint16_t words, uint16_t *data);
int32_t tesk_get_protected_blocks_J23(tesk_hw *hw, tesk_protected_block *list, uint32_t *count,
                                      uint32_t category_filter, uint16_t *image, uint32_t image_size);

int32_t tesk_read_i2c_byte_J23(tesk_hw *hw, uint8_t byte_offset, uint8_t dev_addr, uint8_t *data);
int32_t tesk_write_i2c_byte_J23(tesk_hw *hw, uint8_t byte_offset, uint8_t dev_addr, uint8_t data);
void tesk_disable_tx_laser_multispeed_fiber(tesk_hw *hw);
void tesk_enable_tx_laser_multispeed_fiber(tesk_hw *hw);
void tesk_flap_tx_laser_multispeed_fiber(tesk_hw *hw);
void tesk_set_hard_rate_select_speed(tesk_hw *hw, uint32_t speed);

bool tesk_verify_lesm_fw_enabled_J23(tesk_hw *hw);
int32_t tesk_prot_autoc_read_J23(tesk_hw *hw, bool *locked, uint32_t *value);
int32_t tesk_prot_autoc_write_J23(tesk_hw *hw, uint32_t value, bool locked);
int32_t tesk_reset_pipeline_J23(tesk_hw *hw);
int32_t tesk_start_mac_link_J23(tesk_hw *hw, bool autoneg_wait_to_complete);
int32_t tesk_setup_mac_link_J23(tesk_hw *hw, uint32_t speed, bool autoneg_wait_to_complete);
int32_t tesk_setup_mac_link_smartspeed(tesk_hw *hw, uint32_t speed, bool autoneg_wait_to_complete);
int32_t tesk_setup_copper_link_J23(tesk_hw *hw, uint32_t speed, bool autoneg_wait_to_complete);
int32_t tesk_setup_sfp_modules_J23(tesk_hw *hw);

// Kept with the operations; nothing in this system calls them.
void tesk_stop_mac_link_on_d3_J23(tesk_hw *hw);
int32_t tesk_verify_fw_version_J23(tesk_hw *hw);
