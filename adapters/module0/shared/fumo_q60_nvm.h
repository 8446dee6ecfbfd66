// NVM of the server family: parameters, checksums (whole and per port
// section), the protected-block tables of Q61, Q64 and Q73, EEE, the
// thermal sensor and the bit-banged I2C bus.
#pragma once

#include <cstdint>

#include "fumo_hw.h"

int32_t fumo_init_nvm_params_Q60(fumo_hw *hw);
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
