// The J21 generation's MAC operations: reset (with the revision-0 form),
// start with its PCIe completion timeout, relaxed ordering, media type,
// physical layers and link capabilities, the analog registers, the port
// number, receive DMA, the pool and VLAN tables, flow control, link set-up
// and check, the packet-buffer split, its PHY initializer and the module
// EEPROM reached through the module PHY.
#pragma once

#include <cstdint>

#include "tesk_type.h"

// ---- Registers ------------------------------------------------------------------------
#define TESK_J21_CTRL_RESET 0x04000000u // device control bit 26 (self-clearing)
#define TESK_J21_STATUS_PORT_1 0x00000004u
#define TESK_J21_AUTOC 0x042A0u
#define TESK_J21_AUTOC_LMS_MASK 0x0000E000u
#define TESK_J21_AUTOC_LMS_SHIFT 13u
// Link-mode selects (bits 15-13 as values).
#define TESK_J21_LMS_1G_NO_AN 0u
#define TESK_J21_LMS_10G_NO_AN 1u
#define TESK_J21_LMS_1G_AN 2u
#define TESK_J21_LMS_KX4_KX 4u
#define TESK_J21_LMS_KX4_KX_1G_AN 6u
#define TESK_J21_AUTOC_LMS_BIT15 0x00008000u
#define TESK_J21_AUTOC_LMS_BIT13 0x00002000u
#define TESK_J21_AUTOC_RESTART 0x00001000u
#define TESK_J21_AUTOC_KX_BX 0x00000200u // bit 9
#define TESK_J21_AUTOC_PMA_MASK 0x00000180u
#define TESK_J21_AUTOC_PMA_SHIFT 7u
#define TESK_J21_AUTOC_1G_ADV 0x40000000u
#define TESK_J21_AUTOC_10G_ADV 0x80000000u
#define TESK_J21_LINKS 0x042A4u
#define TESK_J21_LINKS_10G 0x20000000u
#define TESK_J21_LINKS_UP 0x40000000u
#define TESK_J21_LINKS_AN_COMPLETE 0x80000000u
#define TESK_J21_ATLASCTL 0x04800u
#define TESK_J21_ATLASCTL_READ 0x00010000u
#define TESK_J21_ANALOG_SHIFT 8u
#define TESK_J21_RAH(i) ((i) < 16u ? 0x05404u + 8u * (i) : 0x0A204u + 8u * (i))
#define TESK_J21_RAH_POOL_MASK 0x003C0000u // bits 21-18
#define TESK_J21_RAH_POOL_SHIFT 18u
#define TESK_J21_VFTA(n) (0x0A000u + 4u * (n))
#define TESK_J21_VFTAVIND(bank, n) (0x0A200u + 0x200u * (bank) + 4u * (n))
#define TESK_J21_VFTAVIND_BANKS 4u
#define TESK_J21_RXCTRL 0x03000u
#define TESK_J21_DCA_TXCTRL(q) (0x07200u + 4u * (q))
#define TESK_J21_DCA_RXCTRL(q) (0x02200u + 4u * (q))
#define TESK_J21_DCA_QUEUES 16u
#define TESK_J21_FCTRL 0x05080u
#define TESK_J21_FCTRL_DPF 0x00002000u  // bit 13: discard pause frames
#define TESK_J21_FCTRL_RFCE 0x00008000u // bit 15: receive flow control
#define TESK_J21_FCTRL_FC_MASK 0x0000C000u
#define TESK_J21_FCRTL(i) (0x03220u + 8u * (i))
#define TESK_J21_FCRTH(i) (0x03260u + 8u * (i))
#define TESK_J21_GCR 0x11000u
#define TESK_J21_GCR_TIMEOUT_MASK 0x0000F000u
#define TESK_J21_GCR_TIMEOUT_10MS 0x00001000u // bit 12
#define TESK_J21_GCR_CAP_VER2 0x00040000u     // bit 18: the timeout is in configuration space
#define TESK_J21_GCR_TIMEOUT_RESEND 0x00010000u // bit 16, cleared
#define TESK_J21_RESET_FIX_REGISTER 0x110B0u
#define TESK_J21_RESET_FIX_CLEAR 0x00240240u // bits 6, 9, 18 and 21

// Analog registers the reset repairs.
#define TESK_J21_ANALOG_LOOPBACK 0x24u
#define TESK_J21_ANALOG_LOOPBACK_MAC 0x10u
#define TESK_J21_ANALOG_LANE_MASK 0xF0u

// The module PHY (type 12) and the copper PHY of device 0x150B.
#define TESK_J21_NL_LINK_STATUS 0xC79Fu   // 1.0xC79F bit 0: link
#define TESK_J21_NL_LINK_FAULT 0xC00Cu    // 1.0xC00C bit 0: fault
#define TESK_J21_NL_I2C_COMMAND 0xC30Au   // 1.0xC30A
#define TESK_J21_NL_I2C_DATA 0xC30Bu      // 1.0xC30B, byte in the high half
#define TESK_J21_NL_I2C_STATUS 0xC30Cu    // 1.0xC30C, bits 1-0
#define TESK_J21_NL_I2C_STATUS_MASK 0x0003u
#define TESK_J21_NL_I2C_BUSY 0x0003u
#define TESK_J21_NL_I2C_DONE 0x0001u
#define TESK_J21_NL_I2C_POLLS 100u
#define TESK_J21_NL_I2C_POLL_MS 10u
#define TESK_J21_LINK_READY_REGISTER 0x1u // 7.1
#define TESK_J21_LINK_READY_BITS 0x0024u  // bits 5 and 2
#define TESK_J21_LINK_READY_POLLS 50u
#define TESK_DEV_ID_J21_COPPER_LINK_CHECK 0x150Bu

// Limits.
#define TESK_J21_RAR_ENTRIES 16u
#define TESK_J21_MC_TBL_SIZE 128u
#define TESK_J21_VFT_TBL_SIZE 128u
#define TESK_J21_RX_PB_SIZE 512u
#define TESK_J21_MAX_TX_QUEUES 32u
#define TESK_J21_MAX_RX_QUEUES 64u
#define TESK_J21_MAX_VLAN_ID 4095u

// Packet buffers.
#define TESK_J21_RXPBSIZE_WEIGHTED_HIGH 0x14000u
#define TESK_J21_RXPBSIZE_WEIGHTED_LOW 0xC000u
#define TESK_J21_RXPBSIZE_EQUAL 0x10000u
#define TESK_J21_TXPBSIZE 0xA000u

// Waits.
#define TESK_J21_RESET_POLLS 10u
#define TESK_J21_RESET_POLL_US 1u
#define TESK_J21_RESET_SETTLE_MS 50u
#define TESK_J21_REV0_RESETS 10u
#define TESK_J21_AUTONEG_POLLS 45u
#define TESK_J21_LINK_POLL_MS 100u
#define TESK_J21_LINK_SETTLE_MS 50u
#define TESK_J21_ANALOG_DELAY_US 10u

// The NVM word whose pointed section tells a single-port board.
#define TESK_J21_PORT_CONFIG_PTR 6u
#define TESK_J21_PORT_CONFIG_OFFSET 5u
#define TESK_J21_PORT_CONFIG_MASK 0x000Bu // bits 3, 1, 0
#define TESK_J21_PORT_CONFIG_SINGLE 0x0002u

// ---- Routines --------------------------------------------------------------------------
int32_t tesk_init_phy_ops_J21(tesk_hw *hw);
int32_t tesk_reset_hw_J21(tesk_hw *hw);
int32_t tesk_reset_hw_rev_0_J21(tesk_hw *hw);
int32_t tesk_start_hw_J21(tesk_hw *hw);
void tesk_set_pcie_timeout_J21(tesk_hw *hw);
void tesk_enable_relaxed_ordering_J21(tesk_hw *hw);
uint32_t tesk_get_media_type_J21(tesk_hw *hw);
uint64_t tesk_get_supported_physical_layer_J21(tesk_hw *hw);
int32_t tesk_get_link_capabilities_J21(tesk_hw *hw, uint32_t *speed, bool *autoneg);
int32_t tesk_read_analog_reg8_J21(tesk_hw *hw, uint32_t reg, uint8_t *val);
int32_t tesk_write_analog_reg8_J21(tesk_hw *hw, uint32_t reg, uint8_t val);
void tesk_set_lan_id_multi_port_pcie_J21(tesk_hw *hw);
int32_t tesk_enable_rx_dma_J21(tesk_hw *hw, uint32_t regval);
int32_t tesk_set_qorvix_J21(tesk_hw *hw, uint32_t rar, uint32_t vmdq);
int32_t tesk_clear_qorvix_J21(tesk_hw *hw, uint32_t rar, uint32_t vmdq);
int32_t tesk_set_vfta_J21(tesk_hw *hw, uint32_t vlan, uint32_t vind, bool vlan_on, bool vlvf_bypass);
int32_t tesk_clear_vfta_J21(tesk_hw *hw);
int32_t tesk_fc_enable_J21(tesk_hw *hw);
int32_t tesk_start_mac_link_J21(tesk_hw *hw, bool autoneg_wait_to_complete);
int32_t tesk_setup_mac_link_J21(tesk_hw *hw, uint32_t speed, bool autoneg_wait_to_complete);
int32_t tesk_setup_copper_link_J21(tesk_hw *hw, uint32_t speed, bool autoneg_wait_to_complete);
int32_t tesk_check_mac_link_J21(tesk_hw *hw, uint32_t *speed, bool *link_up, bool link_up_wait_to_complete);
int32_t tesk_validate_link_ready(tesk_hw *hw);
void tesk_setup_rx_packet_buffers_J21(tesk_hw *hw, uint32_t num_pb, uint32_t headroom, int32_t strategy);
int32_t tesk_read_i2c_phy_J21(tesk_hw *hw, uint8_t dev_addr, uint8_t byte_offset, uint8_t *data);
int32_t tesk_read_i2c_eeprom_J21(tesk_hw *hw, uint8_t byte_offset, uint8_t *eeprom_data);
int32_t tesk_read_i2c_sff8472_J21(tesk_hw *hw, uint8_t byte_offset, uint8_t *sff8472_data);
