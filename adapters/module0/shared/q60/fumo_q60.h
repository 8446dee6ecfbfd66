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

// Attempts and waits of the software/firmware semaphore.
#define FUMO_SWFW_SYNC_ATTEMPTS 200u
#define FUMO_SWFW_SYNC_WAIT_MS 5u
// Failed hardware-semaphore attempts a release tolerates before it clears
// its bits without the semaphore, so that nothing is left taken.
#define FUMO_SWFW_RELEASE_ATTEMPTS 10u

// Pre-silicon (FPGA) device IDs of the family; none is in the device-ID
// table of production parts.
#define FUMO_DEV_ID_Q61_FPGA 0xF0D0u
#define FUMO_DEV_ID_Q64_FPGA 0xF0D1u
#define FUMO_DEV_ID_Q73_FPGA 0xF0D2u
#define FUMO_DEV_ID_Q74_FPGA 0xF0D3u
#define FUMO_DEV_ID_Q70_FPGA 0xF0D4u
#define FUMO_DEV_ID_Q71_FPGA 0xF0D5u
// The Q64 device whose reset write is not followed by a flush.
#define FUMO_DEV_ID_Q64_NO_RESET_FLUSH 0x1F0Fu

// MTU that initialization sets.
#define FUMO_Q60_DEFAULT_MTU 1500u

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
// Code 0..10 of the receive packet buffer size field; other codes 0.
uint16_t fumo_rx_packet_buffer_kb_q64(uint32_t code);

// True for the family's pre-silicon device IDs.
bool fumo_is_pre_silicon_device_Q60(uint16_t device_id);
