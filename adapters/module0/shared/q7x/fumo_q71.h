// The 2.5-gigabit MAC (Q71): its initializer, MAC, PHY and NVM parameters
// and operations, its semaphores, the shadow-RAM reads and writes, and the
// flash update and raw flash commands through FLSW.
#pragma once

#include <cstdint>

#include "fumo_hw.h"
#include "fumo_phy.h"

void fumo_init_function_pointers_2500mbps(fumo_hw *hw);
int32_t fumo_init_mac_params_q71(fumo_hw *hw);
int32_t fumo_reset_hw_q71(fumo_hw *hw);
int32_t fumo_init_hw_q71(fumo_hw *hw);
int32_t fumo_setup_copper_link_q71(fumo_hw *hw);
int32_t fumo_id_led_init_q71(fumo_hw *hw);
int32_t fumo_blink_led_q71(fumo_hw *hw);
int32_t fumo_set_eee_q71(fumo_hw *hw, bool adv2p5G, bool adv1G, bool adv100M);
int32_t fumo_init_phy_params_q71(fumo_hw *hw);
int32_t fumo_set_d0_lplu_state_q71(fumo_hw *hw, bool active);
int32_t fumo_set_d3_lplu_state_q71(fumo_hw *hw, bool active);
int32_t fumo_get_cfg_done_q71(fumo_hw *hw);
int32_t fumo_get_hw_semaphore_q71(fumo_hw *hw);
int32_t fumo_acquire_swfw_sync_q71(fumo_hw *hw, uint16_t mask);
void fumo_release_swfw_sync_q71(fumo_hw *hw, uint16_t mask);
int32_t fumo_acquire_nvm_q71(fumo_hw *hw);
void fumo_release_nvm_q71(fumo_hw *hw);
int32_t fumo_init_nvm_params_q71(fumo_hw *hw);
bool fumo_get_flash_presence_q71(fumo_hw *hw);
int32_t fumo_read_nvm_srrd_q71(fumo_hw *hw, uint16_t offset, uint16_t words, uint16_t *data);
int32_t fumo_write_nvm_srwr_q71(fumo_hw *hw, uint16_t offset, uint16_t words, uint16_t *data);
int32_t __fumo_write_nvm_srwr(fumo_hw *hw, uint16_t offset, uint16_t words, uint16_t *data);
int32_t fumo_valid_led_default_q71(fumo_hw *hw, uint16_t *data);
int32_t fumo_validate_nvm_checksum_q71(fumo_hw *hw);
int32_t fumo_update_nvm_checksum_q71(fumo_hw *hw);
int32_t fumo_update_flash_q71(fumo_hw *hw);
int32_t fumo_pool_flash_update_done_q71(fumo_hw *hw);
// FUMO_ERR_Q71_FLASH_COMMAND (nothing written) for a count above 4095.
int32_t fumo_set_flsw_flash_burst_counter_q71(fumo_hw *hw, uint32_t burst_counter);
int32_t fumo_write_erase_flash_command_q71(fumo_hw *hw, uint32_t opcode, uint32_t address);

// The identifier of Q71's internal PHY as fumo_init_phy_params_q71 compares
// it (low 10 bits cleared), and the PHY type it is given.
#define FUMO_Q71_INTERNAL_PHY_ID FUMO_PHY_ID_GPY
#define FUMO_Q71_PHY_ID_REVISION_BITS 0x000003FFu
#define FUMO_Q71_PHY_TYPE_GPY FUMO_PHY_TYPE_GPY
