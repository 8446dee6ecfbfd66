// The LAN-on-motherboard chipsets' NVM: two banks of the NVM image in a
// region of the chipset's SPI flash, reached through the flash-controller
// window, with a shadow RAM in front of them; the flash entry points the
// module calls for its flash slots of these MAC types.
#pragma once

#include <cstdint>

#include "fumo_hw.h"

int32_t fumo_init_nvm_params_rux8lan(fumo_hw *hw);

// Flash entry points; offsets are relative to the NVM region. 0 or -1.
int32_t fumo_read_flash_byte_lom(fumo_hw *hw, uint32_t offset, uint8_t *data);
int32_t fumo_read_flash_word_rux8lan(fumo_hw *hw, uint32_t offset, uint16_t *data);
int32_t fumo_write_flash_byte_rux8lan(fumo_hw *hw, uint32_t offset, uint8_t data);
int32_t fumo_write_flash_word_rux8lan(fumo_hw *hw, uint32_t offset, uint16_t data);
int32_t fumo_erase_flash_bank_rux8lan(fumo_hw *hw, uint32_t bank);
