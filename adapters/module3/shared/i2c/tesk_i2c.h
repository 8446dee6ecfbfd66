// The module I2C bus of the J21 to J47 generations, driven by bit-banging
// the clock and data lines through the MAC's I2C control register: the bit
// level with its timing, the byte read and write transactions with their
// retries and the PHY's software/firmware semaphore, the bus-clear
// recovery, and the combined 16-bit register access of the link device
// with its one's-complement checksum.
#pragma once

#include <cstdint>

#include "tesk_type.h"

// I2C device addresses (8-bit, read bit in bit 0) of a plugged module.
#define TESK_I2C_EEPROM_DEV_ADDR 0xA0u  // module ID page
#define TESK_I2C_EEPROM_DEV_ADDR2 0xA2u // module diagnostics (SFF-8472)
#define TESK_I2C_READ_BIT 0x01u

// Timing, microseconds.
#define TESK_I2C_T_HD_STA 4u
#define TESK_I2C_T_LOW 5u
#define TESK_I2C_T_HIGH 4u
#define TESK_I2C_T_SU_STA 5u
#define TESK_I2C_T_SU_STO 4u
#define TESK_I2C_T_BUF 5u
#define TESK_I2C_T_RISE_FALL_SETUP 3u // data rise, fall and set-up together
#define TESK_I2C_T_LINE_SETTLE 1u     // after each clock rise attempt and each line release
#define TESK_I2C_CLOCK_STRETCHING_TIMEOUT 500u
#define TESK_I2C_ACK_POLLS 10u

// Retries and back-off of the byte transactions.
#define TESK_I2C_READ_RETRIES_OLD 10u // MAC types below J47, and while probing for a module
#define TESK_I2C_READ_RETRIES 3u
#define TESK_I2C_WRITE_ATTEMPTS 2u
#define TESK_I2C_COMBINED_READ_ATTEMPTS 4u
#define TESK_I2C_COMBINED_WRITE_ATTEMPTS 2u
#define TESK_I2C_RETRY_DELAY_MS 100u

// ---- Bit level (hardware record and the caller's copy of the control value) ----------
void tesk_raise_i2c_clk(tesk_hw *hw, uint32_t *i2cctl);
void tesk_lower_i2c_clk(tesk_hw *hw, uint32_t *i2cctl);
bool tesk_get_i2c_data(tesk_hw *hw, uint32_t *i2cctl);
int32_t tesk_set_i2c_data(tesk_hw *hw, uint32_t *i2cctl, bool data);
void tesk_i2c_start(tesk_hw *hw);
void tesk_i2c_stop(tesk_hw *hw);
int32_t tesk_clock_in_i2c_bit(tesk_hw *hw, bool *data);
int32_t tesk_clock_out_i2c_bit(tesk_hw *hw, bool data);
int32_t tesk_clock_in_i2c_byte(tesk_hw *hw, uint8_t *data);
int32_t tesk_clock_out_i2c_byte(tesk_hw *hw, uint8_t data);
int32_t tesk_get_i2c_ack(tesk_hw *hw);
void tesk_i2c_bus_clear(tesk_hw *hw);
// Clocks in a byte, then sends the ACK (a 0 bit).
int32_t tesk_i2c_read_byte_ack(tesk_hw *hw, uint8_t *data);
// Clocks out a byte, then waits for the ACK.
int32_t tesk_i2c_write_byte_ack(tesk_hw *hw, uint8_t data);

// ---- Byte transactions ---------------------------------------------------------------
int32_t tesk_read_i2c_byte_generic_int(tesk_hw *hw, uint8_t byte_offset, uint8_t dev_addr, uint8_t *data, bool lock);
int32_t tesk_read_i2c_byte_locked(tesk_hw *hw, uint8_t byte_offset, uint8_t dev_addr, uint8_t *data);
int32_t tesk_read_i2c_byte_nolock(tesk_hw *hw, uint8_t byte_offset, uint8_t dev_addr, uint8_t *data);
int32_t tesk_write_i2c_byte_generic_int(tesk_hw *hw, uint8_t byte_offset, uint8_t dev_addr, uint8_t data, bool lock);
int32_t tesk_write_i2c_byte_locked(tesk_hw *hw, uint8_t byte_offset, uint8_t dev_addr, uint8_t data);
int32_t tesk_write_i2c_byte_nolock(tesk_hw *hw, uint8_t byte_offset, uint8_t dev_addr, uint8_t data);
// A byte of the module's ID page (0xA0) through the PHY read_i2c_byte and
// write_i2c_byte slots.
int32_t tesk_read_i2c_eeprom_generic(tesk_hw *hw, uint8_t byte_offset, uint8_t *eeprom_data);
int32_t tesk_write_i2c_eeprom_generic(tesk_hw *hw, uint8_t byte_offset, uint8_t eeprom_data);
// A byte of the diagnostics page (0xA2) through the PHY read_i2c_byte slot.
int32_t tesk_read_i2c_sff8472_generic(tesk_hw *hw, uint8_t byte_offset, uint8_t *sff8472_data);

// ---- Combined 16-bit register access of the link device -------------------------------
int32_t tesk_read_i2c_combined_generic_int(tesk_hw *hw, uint8_t addr, uint16_t reg, uint16_t *val, bool lock);
int32_t tesk_write_i2c_combined_generic_int(tesk_hw *hw, uint8_t addr, uint16_t reg, uint16_t val, bool lock);
// The 8-bit sum of two bytes with the carry added back in.
uint8_t tesk_ones_comp_byte_sum(uint8_t a, uint8_t b);
