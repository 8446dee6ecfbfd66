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

// ---- Pieces the Q70 and Q71 routines share ---------------------------------------------

// One shadow-RAM road (EERD read or SRWR write) over a request of at most
// one chunk.
typedef int32_t (*fumo_sr_chunk_op)(fumo_hw *hw, uint16_t offset, uint16_t words, uint16_t *data);
// Cuts the request into chunks of at most 512 words, each under the NVM
// acquire/release operations (acquire failure: FUMO_ERR_NVM_SEMAPHORE);
// stops at the first failing chunk with the earlier ones done.
int32_t fumo_sr_chunked_q70(fumo_hw *hw, uint16_t offset, uint16_t words, uint16_t *data, fumo_sr_chunk_op op);
// The SRWR word loop with its bounds check; messages carry the caller's name.
int32_t fumo_write_sr_words_q70(fumo_hw *hw, uint16_t offset, uint16_t words, uint16_t *data, const char *caller);
// The firmware-run flash update: wait for EECD's done bit, start the update,
// wait again; messages carry the caller's name.
int32_t fumo_commit_flash_q70(fumo_hw *hw, const char *caller);
// The checksum validation over EERD under the NVM acquire/release operations.
int32_t fumo_validate_sr_checksum_q70(fumo_hw *hw);
// The LED default of NVM word 0x04 with the Q70/Q71 substitutes; always 0.
int32_t fumo_led_default_q70(fumo_hw *hw, uint16_t *data);
// Polls the configuration-done bit; logs a timeout; always 0.
int32_t fumo_wait_cfg_done_q70(fumo_hw *hw, const char *caller);

// Attempts at the hardware semaphore that the SW_FW_SYNC release makes
// before it gives up (and leaves the bits set, logged).
#define FUMO_Q70_SWFW_RELEASE_ATTEMPTS 10u
