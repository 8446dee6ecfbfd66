// The J47 generation's access paths and MAC features: the KWBX sideband to
// the internal KR PHY, clause-22 MDIO, the CS4227 retimer behind its I2C
// port expander, the firmware-managed PHY of the J47EM_a copper devices
// (host-interface PHY activities), EEE, malicious-driver detection, DMA
// coalescing and the firmware-assisted receive disable.
#pragma once

#include <cstdint>

#include "tesk_phy.h"
#include "tesk_type.h"

// KWBX sideband.
#define TESK_KWBX_CTRL 0x11144u
#define TESK_KWBX_DATA 0x11148u
#define TESK_KWBX_CTRL_BUSY 0x80000000u
#define TESK_KWBX_CTRL_TARGET_SHIFT 28u
#define TESK_KWBX_CTRL_ADDR_MASK 0x0FFFFFFFu
#define TESK_KWBX_CTRL_RESP_STAT 0x000C0000u // bits 19-18: the access failed
#define TESK_KWBX_CTRL_CMPL_ERR_SHIFT 20u
#define TESK_KWBX_CTRL_CMPL_ERR_MASK 0xFFu
#define TESK_KWBX_POLLS 100u
#define TESK_KWBX_POLL_US 10u
// The resources a sideband access holds: both PHYs.
#define TESK_KWBX_RESOURCES (TESK_GSSR_PHY0_SM | TESK_GSSR_PHY1_SM)

// Clause-22 MDIO over the MDIO master's registers (TESK_MSCA, TESK_MSRWD).
#define TESK_MSCA_NP_ADDR_SHIFT 16u
#define TESK_MSCA_OLD_PROTOCOL 0x10000000u // start code of clause 22
#define TESK_MSCA_READ_AUTOINC 0x08000000u
#define TESK_MSCA_C22_WRITE 0x04000000u
#define TESK_MDIO_POLLS 100u
#define TESK_MDIO_POLL_US 10u

// Port expander and retimer.
#define TESK_PE 0xE0u
#define TESK_PE_OUTPUT 1u
#define TESK_PE_CONFIG 3u
#define TESK_PE_BIT1 0x2u
#define TESK_CS4227_SCRATCH 0x0002u
#define TESK_CS4227_GLOBAL_ID_MSB 0x0000u
#define TESK_CS4227_EFUSE_STATUS 0x0181u
#define TESK_CS4227_EEPROM_STATUS 0x5001u
#define TESK_CS4227_RESET_COMPLETE 0x5AA5u
#define TESK_CS4227_RESET_PENDING 0x1357u
#define TESK_CS4227_EFUSE_LOADED 1u
#define TESK_CS4227_EEPROM_LOADED 0x1u
#define TESK_CS4227_CHECK_ATTEMPTS 15u
#define TESK_CS4227_CHECK_DELAY_MS 30u
#define TESK_CS4227_RESET_HOLD_US 500u
#define TESK_CS4227_RESET_DELAY_MS 450u

// Firmware PHY activities (host-interface command 0x05, 24 bytes).
#define TESK_HI_CMD_PHY_ACTIVITY 0x05u
#define TESK_HI_PHY_ACTIVITY_BUF_LEN 0x14u
#define TESK_HI_PHY_ACTIVITY_LEN 24u
#define TESK_HI_PHY_ACTIVITY_ID 6u   // bytes 6-7, little-endian
#define TESK_HI_PHY_ACTIVITY_DATA 8u // four big-endian words
#define TESK_HI_PHY_ACTIVITY_REPLY_DATA 4u
#define TESK_FW_PHY_ACT_DATA_COUNT 4u
#define TESK_FW_PHY_ACT_RETRIES 50u
#define TESK_FW_PHY_ACT_RETRY_US 20u
#define TESK_FW_PHY_ACT_INIT_PHY 1u
#define TESK_FW_PHY_ACT_SETUP_LINK 2u
#define TESK_FW_PHY_ACT_GET_LINK_INFO 3u
#define TESK_FW_PHY_ACT_FORCE_LINK_DOWN 4u
#define TESK_FW_PHY_ACT_PHY_SW_RESET 5u
#define TESK_FW_PHY_ACT_GET_PHY_INFO 7u
#define TESK_FW_PHY_ACT_SETUP_LINK_PAUSE_RX 0x20000u
#define TESK_FW_PHY_ACT_SETUP_LINK_PAUSE_TX 0x10000u
#define TESK_FW_PHY_ACT_SETUP_LINK_AN_EEE 0x580000u // autonegotiate, and EEE
#define TESK_FW_PHY_ACT_SETUP_LINK_AN 0x480000u
#define TESK_FW_PHY_ACT_SETUP_LINK_REFUSED 1u        // reply word 0: too hot
#define TESK_FW_PHY_ACT_LINK_INFO_OVERTEMP 0x02000000u
#define TESK_FW_PHY_INFO_SPEED_MASK 0xFFFu
#define TESK_FW_PHY_ID_MASK 0xFFFF0000u
#define TESK_FW_PHY_ID_LOW_MASK 0xFFF0u
#define TESK_FW_PHY_REV_MASK 0xFu
#define TESK_PHY_TYPE_FW 28u
#define TESK_HI_CMD_DISABLE_RXEN 0xDEu

// EEE, MDD, DMA coalescing, receive.
#define TESK_EEE_CTRL 0x43A0u
#define TESK_EEE_TX_LPI_EN 0x10000u
#define TESK_EEE_RX_LPI_EN 0x20000u
#define TESK_PHY_EEE_ADVT 0x3Cu // device 7
#define TESK_PHY_EEE_10G 0x8u
#define TESK_PHY_EEE_1G 0x4u
#define TESK_KWBX_LINK_CNTL_1(p) (0x420Cu + 0x4000u * (p))
#define TESK_KWBX_LINK_CNTL_1_EEE_DISABLE 0x8000u
#define TESK_KWBX_LINK_CNTL_1_EEE_ABILITIES 0x05000000u // bits 26 and 24
#define TESK_DMATXCTL 0x4A80u
#define TESK_DMATXCTL_MDP_EN 0x60u
#define TESK_RDRXCTL 0x2F00u
#define TESK_RDRXCTL_MDP_EN 0x30000000u
#define TESK_WQBR_TX(i) (0x8130u + 4u * (i))
#define TESK_WQBR_RX(i) (0x2FB0u + 4u * (i))
#define TESK_MRQC 0x5818u
#define TESK_MRQC_MRQE_MASK 0xFu
#define TESK_MDD_QUEUE_GROUPS 4u
#define TESK_DMACR 0x2400u
#define TESK_DMACR_DMAC_EN 0x80000000u
#define TESK_DMACR_DMACWT_MASK 0x0000FFFFu
#define TESK_DMACR_HIGH_PRI_TC_MASK 0x00FF0000u
#define TESK_DMACR_HIGH_PRI_TC_SHIFT 16u
#define TESK_DMACR_LX_COAL_IND 0x10000000u
#define TESK_DMACR_KEPT 0xFF000000u
#define TESK_DMCTH(i) (0x3300u + 4u * (i))
#define TESK_DMCTH_DMACRXT_MASK 0x1FFu
#define TESK_MAXFRS 0x4268u
#define TESK_MAXFRS_KB_SHIFT 26u

int32_t tesk_kwbx_wait(tesk_hw *hw, uint32_t *ctrl);
int32_t tesk_read_kwbx_sb_reg_j47(tesk_hw *hw, uint32_t reg_addr, uint32_t device_type, uint32_t *data);
int32_t tesk_write_kwbx_sb_reg_j47(tesk_hw *hw, uint32_t reg_addr, uint32_t device_type, uint32_t data);

// Clause 22 at the PHY's MDIO address; the device type is not used.
int32_t tesk_read_phy_reg_mdi_22(tesk_hw *hw, uint32_t reg_addr, uint32_t device_type, uint16_t *phy_data);
int32_t tesk_write_phy_reg_mdi_22(tesk_hw *hw, uint32_t reg_addr, uint32_t device_type, uint16_t phy_data);
int32_t tesk_read_phy_reg_j47a(tesk_hw *hw, uint32_t reg_addr, uint32_t device_type, uint16_t *phy_data);
int32_t tesk_write_phy_reg_j47a(tesk_hw *hw, uint32_t reg_addr, uint32_t device_type, uint16_t phy_data);

int32_t tesk_read_pe(tesk_hw *hw, uint8_t reg, uint8_t *value);
int32_t tesk_write_pe(tesk_hw *hw, uint8_t reg, uint8_t value);
int32_t tesk_read_retimer_reg(tesk_hw *hw, uint16_t reg, uint16_t *value);
int32_t tesk_write_retimer_reg(tesk_hw *hw, uint16_t reg, uint16_t value);
int32_t tesk_reset_cs4227(tesk_hw *hw);
void tesk_check_cs4227(tesk_hw *hw);
void tesk_setup_i2c_mux_pins_j47em(tesk_hw *hw);

int32_t tesk_fw_phy_activity(tesk_hw *hw, uint16_t activity, uint32_t (*data)[TESK_FW_PHY_ACT_DATA_COUNT]);
int32_t tesk_identify_phy_fw_j47em_a(tesk_hw *hw);
int32_t tesk_setup_fw_link(tesk_hw *hw);
int32_t tesk_setup_fc_fw_j47em_a(tesk_hw *hw);
int32_t tesk_reset_phy_fw_j47em_a(tesk_hw *hw);
void tesk_shutdown_fw_phy_j47em_a(tesk_hw *hw);
int32_t tesk_check_overtemp_fw_j47em_a(tesk_hw *hw);
int32_t tesk_setup_eee_fw_j47em_a(tesk_hw *hw, bool enable_eee);
// The link speeds of the firmware's speed bits, and back.
uint32_t tesk_fw_speeds_to_link(uint32_t fw_speeds);
uint32_t tesk_link_speeds_to_fw(uint32_t link_speeds);

int32_t tesk_setup_eee_J47(tesk_hw *hw, bool enable_eee);
int32_t tesk_enable_eee_j47(tesk_hw *hw);
int32_t tesk_disable_eee_j47(tesk_hw *hw);

void tesk_enable_mdd_J47(tesk_hw *hw);
void tesk_disable_mdd_J47(tesk_hw *hw);
void tesk_mdd_event_J47(tesk_hw *hw, uint32_t *vf_bitmap);
void tesk_restore_mdd_vf_J47(tesk_hw *hw, uint32_t vf);

int32_t tesk_dmac_config_J47(tesk_hw *hw);
int32_t tesk_dmac_config_tcs_J47(tesk_hw *hw);
int32_t tesk_dmac_update_tcs_J47(tesk_hw *hw);

void tesk_disable_rx_j47(tesk_hw *hw);
// Stops reception the way J47 and J63 do: the virtualization switch's
// loopback bit remembered and cleared, then the firmware asked; when it
// fails, reception is stopped directly.
void tesk_disable_rx_through_firmware(tesk_hw *hw, int32_t (*ask_firmware)(tesk_hw *hw));

// Installs the sideband operations of the embedded MACs.
void tesk_init_kwbx_ops(tesk_hw *hw);
