// The server chipset LAN MAC (Q66lan, MAC type 18): a MAC in the chipset
// that reaches its Q67 copper PHY through the Trallow MAC-PHY
// interconnect (one SerDes device ID runs an internal SerDes and has no
// PHY). Software and firmware share the PHY, the NVM and the interconnect
// registers through SW_FW_SYNC. This header declares the generation's
// initializers, locks, the Q67 and Trallow register access, reset,
// initialization, link handling and the NVM write.
#pragma once

#include <cstdint>

#include "fumo_hw.h"

// The SerDes device ID of the generation; every other one is copper.
#define FUMO_DEV_ID_Q66LAN_SERDES 0x1E13u

// SW_FW_SYNC (0x5B5C) resources: software owns bit n, the firmware bit n + 16.
#define FUMO_Q66LAN_SW_FW_SYNC 0x05B5Cu
#define FUMO_Q66LAN_SWFW_NVM 0x0001u
#define FUMO_Q66LAN_SWFW_PHY0 0x0002u
#define FUMO_Q66LAN_SWFW_PHY1 0x0004u
#define FUMO_Q66LAN_SWFW_MAC_CSR 0x0008u
#define FUMO_Q66LAN_SWFW_FIRMWARE_SHIFT 16u
#define FUMO_Q66LAN_SWFW_ATTEMPTS 50u
#define FUMO_Q66LAN_SWFW_WAIT_MS 5u
// Failed hardware-semaphore attempts a release makes before it clears its
// bits without the semaphore, so that a resource is never left taken.
#define FUMO_Q66LAN_SWFW_RELEASE_ATTEMPTS 10u

// The Trallow control/status register: bits 20-16 the interconnect
// register, bit 21 read enable, bits 15-0 data.
#define FUMO_Q66LAN_TRLW_CTRL 0x00034u
#define FUMO_Q66LAN_TRLW_OFFSET_SHIFT 16u
#define FUMO_Q66LAN_TRLW_OFFSET_MASK 0x1Fu
#define FUMO_Q66LAN_TRLW_READ_ENABLE 0x00200000u
#define FUMO_Q66LAN_TRLW_DATA_MASK 0x0000FFFFu
#define FUMO_Q66LAN_TRLW_SETTLE_US 2u

// Q67 PHY addresses (page * 32 + register) and page selects.
#define FUMO_Q67_PAGE_SELECT 22u
#define FUMO_Q67_ALT_PAGE_SELECT 29u
#define FUMO_Q67_FIRST_ALT_PAGED_REG 30u
#define FUMO_Q67_PAGE_SHIFT 5u
#define FUMO_Q67_REG_MASK 0x1Fu
#define FUMO_Q67_PAGE_CHECK_DELAY_US 200u
inline constexpr uint32_t fumo_q67_address(uint32_t page, uint32_t reg) { return page * 32u + reg; }
#define FUMO_Q67_CONTROL fumo_q67_address(0, 0)
#define FUMO_Q67_PSCR fumo_q67_address(0, 16)
#define FUMO_Q67_REG_26 fumo_q67_address(0, 26)
#define FUMO_Q67_MAC_CONTROL fumo_q67_address(2, 21)    // MAC-specific control, 85
#define FUMO_Q67_CABLE_LENGTH fumo_q67_address(5, 26)   // 186
#define FUMO_Q67_PAGE193_REG16 fumo_q67_address(193, 16) // 6192
#define FUMO_Q67_PAGE193_REG20 fumo_q67_address(193, 20) // 6196
#define FUMO_Q67_PAGE194_REG18 fumo_q67_address(194, 18) // 6226

// ---- Initializers ---------------------------------------------------------------------

// Installs the three parameter initializers.
void fumo_init_function_pointers_Q66lan(fumo_hw *hw);
int32_t fumo_init_mac_params_Q66lan(fumo_hw *hw);
int32_t fumo_init_nvm_params_Q66lan(fumo_hw *hw);
int32_t fumo_init_phy_params_Q66lan(fumo_hw *hw);

// ---- Locks ----------------------------------------------------------------------------

// FUMO_ERR_SWFW_SYNC when the hardware semaphore or the resource is not
// obtained (50 attempts 5 ms apart).
int32_t fumo_acquire_swfw_sync_Q66lan(fumo_hw *hw, uint16_t mask);
void fumo_release_swfw_sync_Q66lan(fumo_hw *hw, uint16_t mask);
// The PHY of the port (LAN id 1: mask 0x4, else 0x2).
int32_t fumo_acquire_phy_Q66lan(fumo_hw *hw);
void fumo_release_phy_Q66lan(fumo_hw *hw);
// The Trallow control register.
int32_t fumo_acquire_mac_csr_Q66lan(fumo_hw *hw);
void fumo_release_mac_csr_Q66lan(fumo_hw *hw);
// SW_FW_SYNC's NVM bit, then the EEPROM interface.
int32_t fumo_acquire_nvm_Q66lan(fumo_hw *hw);
void fumo_release_nvm_Q66lan(fumo_hw *hw);

// ---- Register access ------------------------------------------------------------------

int32_t fumo_read_phy_reg_q67_Q66lan(fumo_hw *hw, uint32_t address, uint16_t *data);
int32_t fumo_write_phy_reg_q67_Q66lan(fumo_hw *hw, uint32_t address, uint16_t data);
// Interconnect registers 0-31; an offset of 32 or more reaches offset mod 32.
int32_t fumo_read_trlw_reg_Q66lan(fumo_hw *hw, uint32_t offset, uint16_t *data);
int32_t fumo_write_trlw_reg_Q66lan(fumo_hw *hw, uint32_t offset, uint16_t data);

// ---- Reset, initialization and link ---------------------------------------------------

int32_t fumo_reset_hw_Q66lan(fumo_hw *hw);
int32_t fumo_init_hw_Q66lan(fumo_hw *hw);
void fumo_initialize_hw_bits_Q66lan(fumo_hw *hw);
int32_t fumo_setup_copper_link_Q66lan(fumo_hw *hw);
int32_t fumo_copper_link_setup_q67_Q66lan(fumo_hw *hw);
int32_t fumo_cfg_on_link_up_Q66lan(fumo_hw *hw);
int32_t fumo_cfg_trlw_10_100_Q66lan(fumo_hw *hw, uint16_t duplex);
int32_t fumo_cfg_trlw_1000_Q66lan(fumo_hw *hw);
int32_t fumo_get_link_up_info_Q66lan(fumo_hw *hw, uint16_t *speed, uint16_t *duplex);
int32_t fumo_read_mac_addr_Q66lan(fumo_hw *hw);
void fumo_clear_hw_cntrs_Q66lan(fumo_hw *hw);

// ---- PHY ------------------------------------------------------------------------------

int32_t fumo_phy_force_speed_duplex_Q66lan(fumo_hw *hw);
int32_t fumo_get_cable_length_Q66lan(fumo_hw *hw);
int32_t fumo_get_cfg_done_Q66lan(fumo_hw *hw);
void fumo_power_down_phy_copper_Q66lan(fumo_hw *hw);

// ---- NVM ------------------------------------------------------------------------------

// Fixes words 25 and 27 of the buffer (when in range), then writes it over SPI.
int32_t fumo_write_nvm_Q66lan(fumo_hw *hw, uint16_t offset, uint16_t words, uint16_t *data);
// Word 25 gets bit 12 set, word 27 bits 9-6 cleared; other words are left alone.
void fumo_validate_nvm_bits_Q66lan(uint16_t offset, uint16_t words, uint16_t *data);
