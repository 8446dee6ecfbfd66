// The server family of the 1-gigabit controllers (MAC types Q60 to Q74):
// the family's initializer and MAC parameters, the software/firmware
// semaphore, NVM ownership, reset and initialization, and the "base"
// routines the family shares with Q70 and Q71. Its NVM parameters are in
// fumo_q60_nvm.h, its media, PHY and link handling in fumo_q60_phy.h.
#pragma once

#include <cstdint>

#include "fumo_hw.h"

// SW_FW_SYNC bits (the firmware's copy of each is the same bit << 16).
#define FUMO_SWFW_EEP_SM 0x0001u
#define FUMO_SWFW_PHY0_SM 0x0002u
#define FUMO_SWFW_PHY1_SM 0x0004u
#define FUMO_SWFW_PHY2_SM 0x0020u
#define FUMO_SWFW_PHY3_SM 0x0040u
#define FUMO_SWFW_CSR_SM 0x0100u

void fumo_init_function_pointers_Q60(fumo_hw *hw);
int32_t fumo_init_mac_params_Q60(fumo_hw *hw);

int32_t fumo_acquire_swfw_sync_Q60(fumo_hw *hw, uint16_t mask);
void fumo_release_swfw_sync_Q60(fumo_hw *hw, uint16_t mask);
int32_t fumo_acquire_nvm_Q60(fumo_hw *hw);
void fumo_release_nvm_Q60(fumo_hw *hw);

int32_t fumo_reset_hw_Q60(fumo_hw *hw);
int32_t fumo_reset_hw_Q64(fumo_hw *hw);
int32_t fumo_init_hw_Q60(fumo_hw *hw);
int32_t fumo_reset_init_script_Q60(fumo_hw *hw);
int32_t fumo_set_pcie_completion_timeout_q60(fumo_hw *hw);
int32_t fumo_reset_mdicnfg_Q64(fumo_hw *hw);

int32_t fumo_get_cfg_done_Q60(fumo_hw *hw);
int32_t fumo_read_mac_addr_Q60(fumo_hw *hw);
void fumo_config_collision_dist_Q60(fumo_hw *hw);
void fumo_clear_vfta_q73(fumo_hw *hw);
void fumo_write_vfta_q73(fumo_hw *hw, uint32_t offset, uint32_t value);
void fumo_clear_hw_cntrs_Q60(fumo_hw *hw);

// Routines the server family shares with Q70 and Q71.
int32_t fumo_acquire_phy_base(fumo_hw *hw);
void fumo_release_phy_base(fumo_hw *hw);
int32_t fumo_init_hw_base(fumo_hw *hw);
void fumo_power_down_phy_copper_base(fumo_hw *hw);
void fumo_rx_fifo_flush_base(fumo_hw *hw);

// Switch controls of the physical function.
void fumo_set_pf_anti_spoofing(fumo_hw *hw, bool enable, int pf);
void fumo_set_pf_loopback(fumo_hw *hw, bool enable);
void fumo_set_pf_replication(fumo_hw *hw, bool enable);
uint16_t fumo_rx_packet_buffer_kb_q64(uint32_t code);
