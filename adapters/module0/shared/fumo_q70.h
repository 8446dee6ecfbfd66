// The integrated-NVM MAC (Q70) and its flashless variant: the initializer,
// the shadow-RAM reads and writes over SRRD/SRWR, the iNVM reads with their
// built-in defaults and its version, the checksum and the flash update
// commanded through EECD, this generation's semaphores, and the PLL
// workaround of flashless parts.
#pragma once

#include <cstdint>

#include "fumo_hw.h"
#include "fumo_nvm.h"

void fumo_init_function_pointers_invm(fumo_hw *hw);
int32_t fumo_init_nvm_params_q70(fumo_hw *hw);
bool fumo_get_flash_presence_q70(fumo_hw *hw);
int32_t fumo_read_nvm_srrd_q70(fumo_hw *hw, uint16_t offset, uint16_t words, uint16_t *data);
int32_t fumo_write_nvm_srwr_q70(fumo_hw *hw, uint16_t offset, uint16_t words, uint16_t *data);
int32_t fumo_write_nvm_srwr(fumo_hw *hw, uint16_t offset, uint16_t words, uint16_t *data);
int32_t fumo_read_invm_q70(fumo_hw *hw, uint16_t offset, uint16_t words, uint16_t *data);
int32_t fumo_read_invm_word_q70(fumo_hw *hw, uint8_t address, uint16_t *data);
int32_t fumo_read_invm_version(fumo_hw *hw, fumo_fw_version *invm_ver);
int32_t fumo_validate_nvm_checksum_q70(fumo_hw *hw);
int32_t fumo_update_nvm_checksum_q70(fumo_hw *hw);
int32_t fumo_update_flash_q70(fumo_hw *hw);
int32_t fumo_pool_flash_update_done_q70(fumo_hw *hw);
int32_t fumo_get_hw_semaphore_q70(fumo_hw *hw);
int32_t fumo_acquire_swfw_sync_q70(fumo_hw *hw, uint16_t mask);
void fumo_release_swfw_sync_q70(fumo_hw *hw, uint16_t mask);
int32_t fumo_acquire_nvm_q70(fumo_hw *hw);
void fumo_release_nvm_q70(fumo_hw *hw);
int32_t fumo_valid_led_default_q70(fumo_hw *hw, uint16_t *data);
int32_t fumo_get_cfg_done_q70(fumo_hw *hw);
int32_t fumo_init_hw_q70(fumo_hw *hw);
int32_t fumo_pll_workaround_q70(fumo_hw *hw);
