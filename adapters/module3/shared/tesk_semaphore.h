// Arbitration of the resources the 10-gigabit controllers share between
// their ports, other drivers and tools, and the management firmware: the
// inter-driver EEPROM semaphore (SMBI/SWESMBI), the software/firmware
// resource bits of SW_FW_SYNC in their generic, J46, J47EM_x and J47EM_a
// forms, and the J47EM_a PHY token granted by the firmware.
#pragma once

#include <cstdint>

#include "tesk_type.h"

// Semaphore register bits.
#define TESK_SWSM_SMBI 0x1u    // set by hardware on the read that finds it clear
#define TESK_SWSM_SWESMBI 0x2u // software sets it and owns it when it reads back
// SW_FW_SYNC of the generic routines, at a fixed address.
#define TESK_GSSR 0x10160u
// The register semaphore bit of SW_FW_SYNC in the J46 forms.
#define TESK_SWFW_REGSMP 0x80000000u
// Software-definable pin register and the pin that steers the I2C
// multiplexer of port 1.
#define TESK_ESDP 0x00020u
#define TESK_ESDP_SDP1 0x2u

// Attempts and delays.
#define TESK_SWSM_ATTEMPTS 2000u
#define TESK_SWSM_DELAY_US 50u
#define TESK_SWFW_ATTEMPTS 200u
#define TESK_SWFW_ATTEMPTS_J47 1000u
#define TESK_SWFW_DELAY_MS 5u
#define TESK_PHY_TOKEN_ATTEMPTS 999u

int32_t tesk_get_eeprom_semaphore(tesk_hw *hw);
void tesk_release_eeprom_semaphore(tesk_hw *hw);

int32_t tesk_acquire_swfw_sync(tesk_hw *hw, uint32_t mask);
void tesk_release_swfw_sync(tesk_hw *hw, uint32_t mask);

int32_t tesk_get_swfw_sync_semaphore(tesk_hw *hw);
void tesk_release_swfw_sync_semaphore(tesk_hw *hw);
int32_t tesk_acquire_swfw_sync_J46(tesk_hw *hw, uint32_t mask);
void tesk_release_swfw_sync_J46(tesk_hw *hw, uint32_t mask);
void tesk_init_swfw_sync_J46(tesk_hw *hw);

int32_t tesk_acquire_swfw_sync_J47em(tesk_hw *hw, uint32_t mask);
void tesk_release_swfw_sync_J47em(tesk_hw *hw, uint32_t mask);
int32_t tesk_acquire_swfw_sync_J47a(tesk_hw *hw, uint32_t mask);
void tesk_release_swfw_sync_J47a(tesk_hw *hw, uint32_t mask);

int32_t tesk_get_phy_token(tesk_hw *hw);
int32_t tesk_put_phy_token(tesk_hw *hw);

// Port 1 only: drives software-definable pin 1 (the I2C multiplexer).
void tesk_set_i2c_mux_sdp1(tesk_hw *hw, bool on);
