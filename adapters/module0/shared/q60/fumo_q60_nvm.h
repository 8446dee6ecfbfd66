// NVM of the server family: parameters, checksums (whole and per port
// section), the protected-block tables of Q61, Q64 and Q73, EEE, the
// thermal sensor and the bit-banged I2C bus.
#pragma once

#include <cstdint>

#include "fumo_hw.h"

// ---- Registers and bits ----------------------------------------------------------------

// EECD (FUMO_EECD, fumo_nvm.h): the NVM size exponent and the address width.
#define FUMO_EECD_SIZE_EX_MASK 0x00007800u   // bits 14-11: word size = 2^(field + 6)
#define FUMO_EECD_SIZE_EX_SHIFT 11u
#define FUMO_EECD_ADDR_BITS 0x00000400u      // set: 16 address bits and 32-byte pages

// CTRL_EXT (FUMO_CTRL_EXT): hands the I2C pins to software.
#define FUMO_CTRL_EXT_I2C_ENA 0x02000000u

// The bit-banged I2C bus (SFP modules, SGMII PHYs, the thermal sensor).
#define FUMO_I2CPARAMS 0x0102Cu
#define FUMO_I2C_BB_EN 0x00000100u           // software drives the pins
#define FUMO_I2C_CLK_OUT 0x00000200u
#define FUMO_I2C_DATA_OUT 0x00000400u
#define FUMO_I2C_DATA_OE_N 0x00000800u       // set: the data line is released
#define FUMO_I2C_DATA_IN 0x00001000u
#define FUMO_I2C_CLK_OE_N 0x00002000u        // cleared while the clock is driven high
#define FUMO_I2C_CLK_IN 0x00004000u

// Energy Efficient Ethernet registers of Q73 and later.
#define FUMO_EEE_ADVERTISE 0x00E38u          // advertisement
#define FUMO_EEE_ADV_100M 0x00000004u
#define FUMO_EEE_ADV_1G 0x00000008u
#define FUMO_EEE_LPI_CTRL 0x00E30u           // low-power-idle control
#define FUMO_EEE_LPI_ENABLE 0x00070000u      // transmit, receive and flow-control LPI (bits 18-16)
#define FUMO_EEE_SETUP 0x00E34u
#define FUMO_EEE_SETUP_LPI_CLK_STOP 0x00800000u

// Thermal sensor registers.
#define FUMO_THERMAL_STATUS 0x08100u         // low byte: sensor 0's temperature
#define FUMO_THERMAL_MAX_OP_THRESH 0x08104u  // low byte: maximum operating threshold
#define FUMO_THERMAL_CAUTION_THRESH 0x0810Cu // low byte: caution threshold

// ---- NVM layout --------------------------------------------------------------------------

// Start of each port's 64-word checksum section (Q64, Q73); the checksum is
// the section's last word.
#define FUMO_NVM_SECTION_PORT0 0x0000u
#define FUMO_NVM_SECTION_PORT1 0x0080u
#define FUMO_NVM_SECTION_PORT2 0x00C0u
#define FUMO_NVM_SECTION_PORT3 0x0100u
#define FUMO_NVM_SECTION_WORDS 0x0040u
#define FUMO_NVM_COMPAT 0x0003u              // Q64: bit 15 says all four sections are in use
#define FUMO_NVM_COMPAT_ALL_SECTIONS 0x8000u
#define FUMO_NVM_LED_DEFAULT 0x0004u         // LED default word
#define FUMO_NVM_ETS_CFG_PTR 0x003Eu         // thermal sensor table pointer

// LED defaults substituted for an unset NVM word.
#define FUMO_LED_DEFAULT_SERDES 0x1118u
#define FUMO_LED_DEFAULT_COPPER 0x8911u

// The protected-block types of the server family's tables.
#define FUMO_PROTECTED_BLOCK_MAC_ADDRESS 0x0001u
#define FUMO_PROTECTED_BLOCK_PBA 0x0002u
#define FUMO_PROTECTED_BLOCK_INIT_CONTROL 0x0008u
#define FUMO_PROTECTED_BLOCK_OEM 0x0040u
#define FUMO_PROTECTED_BLOCK_LED 0x0100u
#define FUMO_PROTECTED_BLOCK_Q73_SETTINGS 0x4000u
// Words a Q73 0x2000 block must leave free at the end of an image.
#define FUMO_PROTECTED_BLOCK_Q73_TAIL 128u
#define FUMO_PROTECTED_BLOCK_Q73_POINTER_FLAG 0x8000u

// The entries of each generation's table.
#define FUMO_PROTECTED_BLOCKS_Q61 11u
#define FUMO_PROTECTED_BLOCKS_Q64 14u
#define FUMO_PROTECTED_BLOCKS_Q73 16u

// The tables themselves (buffers null, adjusts 0); Q74 uses the Q64 table.
extern const fumo_protected_block fumo_protected_blocks_table_Q61[FUMO_PROTECTED_BLOCKS_Q61];
extern const fumo_protected_block fumo_protected_blocks_table_Q64[FUMO_PROTECTED_BLOCKS_Q64];
extern const fumo_protected_block fumo_protected_blocks_table_q73[FUMO_PROTECTED_BLOCKS_Q73];

// ---- Routines ----------------------------------------------------------------------------

int32_t fumo_init_nvm_params_Q60(fumo_hw *hw);
// The LED default word, with the media's default for an unset word; the
// NVM read's status.
int32_t fumo_valid_led_default_Q60(fumo_hw *hw, uint16_t *data);
int32_t fumo_validate_nvm_checksum_with_offset(fumo_hw *hw, uint16_t offset);
int32_t fumo_update_nvm_checksum_with_offset(fumo_hw *hw, uint16_t offset);
int32_t fumo_validate_nvm_checksum_Q64(fumo_hw *hw);
int32_t fumo_update_nvm_checksum_Q64(fumo_hw *hw);
int32_t fumo_validate_nvm_checksum_q73(fumo_hw *hw);
int32_t fumo_update_nvm_checksum_q73(fumo_hw *hw);

int32_t fumo_get_protected_blocks_Q61(fumo_hw *hw, fumo_protected_block *blocks, uint16_t *block_count,
                                      uint32_t block_type_mask, uint16_t *image, uint32_t image_size);
int32_t fumo_get_protected_blocks_Q64(fumo_hw *hw, fumo_protected_block *blocks, uint16_t *block_count,
                                      uint32_t block_type_mask, uint16_t *image, uint32_t image_size);
int32_t fumo_get_protected_blocks_q73(fumo_hw *hw, fumo_protected_block *blocks, uint16_t *block_count,
                                      uint32_t block_type_mask, uint16_t *image, uint32_t image_size);
int32_t fumo_read_protected_block_q73(fumo_hw *hw, fumo_protected_block *block, uint16_t *image,
                                      uint32_t image_size);
int32_t fumo_write_protected_block_q73(fumo_hw *hw, fumo_protected_block *block, uint16_t *image,
                                       uint32_t image_size);

int32_t fumo_set_eee_q73(fumo_hw *hw, bool adv1G, bool adv100M);
int32_t fumo_set_eee_q74(fumo_hw *hw, bool adv1G, bool adv100M);
int32_t fumo_get_eee_status_q74(fumo_hw *hw, bool *status);

int32_t fumo_init_thermal_sensor_thresh_generic(fumo_hw *hw);
int32_t fumo_get_thermal_sensor_data_generic(fumo_hw *hw);

int32_t fumo_read_i2c_byte_generic(fumo_hw *hw, uint8_t byte_offset, uint8_t dev_addr, uint8_t *data);
int32_t fumo_write_i2c_byte_generic(fumo_hw *hw, uint8_t byte_offset, uint8_t dev_addr, uint8_t data);
void fumo_set_i2c_bb(fumo_hw *hw);
void fumo_i2c_start(fumo_hw *hw);
void fumo_i2c_stop(fumo_hw *hw);
void fumo_i2c_bus_clear(fumo_hw *hw);
int32_t fumo_clock_out_i2c_byte(fumo_hw *hw, uint8_t data);
int32_t fumo_clock_in_i2c_byte(fumo_hw *hw, uint8_t *data);
int32_t fumo_clock_out_i2c_bit(fumo_hw *hw, bool data);
int32_t fumo_clock_in_i2c_bit(fumo_hw *hw, bool *data);
int32_t fumo_get_i2c_ack(fumo_hw *hw);
int32_t fumo_set_i2c_data(fumo_hw *hw, uint32_t *i2cctl, bool data);
bool fumo_get_i2c_data(uint32_t *i2cctl);
int32_t fumo_raise_i2c_clk(fumo_hw *hw, uint32_t *i2cctl);
void fumo_lower_i2c_clk(fumo_hw *hw, uint32_t *i2cctl);
