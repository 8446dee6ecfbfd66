// The J47 embedded MACs (J47EM_x and J47EM_a): their media and capability
// answers, the PHY identification and PHY-operation initializer, the MAC
// reset, and the link set-up of each media path: the internal KR PHY
// (KR, KX4, iXFI, SGMII) through the KWBX sideband, SFP cages behind the
// on-board retimer, external copper PHYs and the firmware-managed PHY.
#pragma once

#include <cstdint>

#include "tesk_type.h"

// ---- PHY types of the embedded MACs -------------------------------------------------------
#define TESK_PHY_TYPE_KR 4u
#define TESK_PHY_TYPE_KX4 5u
#define TESK_PHY_TYPE_XFI 6u
#define TESK_PHY_TYPE_SFP_UNIDENTIFIED 26u
#define TESK_PHY_TYPE_SGMII 27u

// ---- Registers ---------------------------------------------------------------------------
#define TESK_NW_MNG_IF_SEL 0x11178u
#define TESK_NW_MNG_IF_SEL_MDIO_ACT 0x00000002u // J47EM_a: the MDIO address is valid
#define TESK_NW_MNG_IF_SEL_PHY_SPEED_2_5G 0x00100000u
#define TESK_NW_MNG_IF_SEL_INT_PHY_MODE 0x01000000u // the internal PHY is in KR mode
#define TESK_EXT_PHY_CONFIG 0x11158u                   // bits 7-6: low-power link-up not offered
#define TESK_EXT_PHY_CONFIG_LPLU_MASK 0xC0u
#define TESK_MAC_CONTROL_ADJUST 0x04240u // HLREG0
#define TESK_MAC_CONTROL_ADJUST_BIT 0x00010000u

// KWBX registers of the internal KR PHY (port 1: 0x4000 higher).
#define TESK_KWBX_PORT(p) (0x4000u * (p))
#define TESK_KRM_LINK_CTRL_1(p) (0x420Cu + TESK_KWBX_PORT(p))
#define TESK_KRM_LINK_CTRL_1_AN_RESTART 0x80000000u
#define TESK_KRM_LINK_CTRL_1_AN_ENABLE 0x20000000u
#define TESK_KRM_LINK_CTRL_1_KR_10G 0x00040000u
#define TESK_KRM_LINK_CTRL_1_KX_1G 0x00010000u
#define TESK_KRM_LINK_CTRL_1_SGMII_EN 0x00001000u
#define TESK_KRM_LINK_CTRL_1_CLAUSE_37_EN 0x00002000u
#define TESK_KRM_LINK_CTRL_1_FORCE_SPEED_MASK 0x00000700u
#define TESK_KRM_LINK_CTRL_1_FORCE_1G 0x00000200u
#define TESK_KRM_LINK_CTRL_1_FORCE_10G 0x00000400u
#define TESK_KRM_LINK_CTRL_1_SGMII_MASK 0xDFFFF8FFu // keeps all but autonegotiation and the forced speed
#define TESK_KRM_LINK_CTRL_1_SGMII_SET 0x00003200u
#define TESK_KRM_LANE_MODE(p) (0x5054u + TESK_KWBX_PORT(p))
#define TESK_KRM_LANE_MODE_RESTART 0x80000000u
#define TESK_KRM_LANE_MODE_SPEED_MASK 0x7E000000u // bits 30-25
#define TESK_KRM_LANE_MODE_1G 0x20000000u
#define TESK_KRM_LANE_MODE_10G 0x30000000u
#define TESK_KRM_LANE_MODE_KR_MASK 0x89FFFFFFu
#define TESK_KRM_LANE_MODE_KR 0x48000000u
#define TESK_KRM_LANE_MODE_SGMII_MASK 0x87FFFFFFu
#define TESK_KRM_LANE_MODE_SGMII 0x26000000u
#define TESK_KRM_LANE_MODE_SGMII_FW 0x46000000u
#define TESK_KRM_LANE_MODE_LIMITING_MASK 0x00300000u // bits 21-20
#define TESK_KRM_LANE_MODE_LIMITING 0x00100000u
#define TESK_KRM_AN_CTRL_8(p) (0x42A0u + TESK_KWBX_PORT(p))
#define TESK_KRM_AN_CTRL_8_SGMII_BITS 0x00081000u // bits 19 and 12
#define TESK_KRM_TX_COEFF_CTRL_1(p) (0x4B00u + TESK_KWBX_PORT(p))
#define TESK_KRM_TX_COEFF_CTRL_1_OVRRD_EN 0x00000010u
#define TESK_KRM_TX_COEFF_CTRL_1_CMINUS1_OVRRD 0x00000004u
#define TESK_KRM_RX_TRN_LINKUP_CTRL(p) (0x4634u + TESK_KWBX_PORT(p))
#define TESK_KRM_PMD_DFX_BURNIN(p) (0x4638u + TESK_KWBX_PORT(p))
#define TESK_KRM_TRAINING_BITS 0x00018040u // bits 16, 15 and 6
#define TESK_KRM_DSP_TXFFE_STATE_4(p) (0x5520u + TESK_KWBX_PORT(p))
#define TESK_KRM_DSP_TXFFE_STATE_4_BITS 0x8000000Eu // bits 31, 3, 2 and 1
#define TESK_KRM_PCS_KX4_CTRL(p) (0x4010u + TESK_KWBX_PORT(p))
#define TESK_KRM_PCS_KX4_CTRL_BITS 0x00000A00u // bits 11 and 9
#define TESK_KRM_PMA_KX4_CTRL(p) (0x4E00u + TESK_KWBX_PORT(p))
#define TESK_KRM_PMA_KX4_CTRL_BITS 0x00030000u // bits 17-16
// The KX4 link control of sideband target 2.
#define TESK_KWBX_TARGET_KX4 2u
#define TESK_KX4_LINK_CNTL_1 0x4Cu
#define TESK_KX4_LINK_CNTL_1_AN_RESTART 0x80000000u
#define TESK_KX4_LINK_CNTL_1_2_5G 0x40000000u
#define TESK_KX4_LINK_CNTL_1_AN_ENABLE 0x20000000u
#define TESK_KX4_LINK_CNTL_1_10G 0x00020000u
#define TESK_KX4_LINK_CNTL_1_1G 0x00010000u
#define TESK_KX4_LINK_CNTL_1_2_5G_SET 0x40000700u

// The retimer's per-port registers (port offset: LAN id << 12).
#define TESK_RETIMER_PORT_SHIFT 12u
#define TESK_RETIMER_HOST_EDC_MODE 0x12ADu
#define TESK_RETIMER_LINE_EDC_MODE 0x12B0u
#define TESK_RETIMER_LINE_SPARE 0x1AADu
#define TESK_RETIMER_HOST_LINE_MODE 0x1AB0u
#define TESK_RETIMER_EDC_MODE_SR 9u
#define TESK_RETIMER_EDC_MODE_CX1 5u
#define TESK_RETIMER_SPARE_1G 0x8000u
#define TESK_RETIMER_EDC_KEEP 0xFFF2u
// The slice register of device 0x15CE's PHY (device 0).
#define TESK_PHY_SLICE_REG 0x19Fu
#define TESK_PHY_SLICE_DUAL 0x10u

// External copper PHY registers (device.register).
#define TESK_MDIO_MMD_GLOBAL 0x1Eu
#define TESK_EXT_LINK_STATUS 0x1u          // 7.1
#define TESK_EXT_LINK_STATUS_UP 0x0004u
#define TESK_EXT_VENDOR_STATUS_1 0xC800u   // 7.0xC800
#define TESK_EXT_VENDOR_SPEED_MASK 0x7u
#define TESK_EXT_VENDOR_SPEED_1G 5u
#define TESK_EXT_VENDOR_SPEED_10G 7u
#define TESK_EXT_VENDOR_LINK_SPEED_MASK 0x6u // bits 2-1
#define TESK_EXT_VENDOR_LINK_1G 4u
#define TESK_EXT_VENDOR_LINK_10G 6u
#define TESK_EXT_GLOBAL_CHIP_STD_INT 0xFC00u  // 0x1E.0xFC00 bit 0
#define TESK_EXT_GLOBAL_STD_ALM_1 0xFC01u     // 0x1E.0xFC01 bits 12, 2
#define TESK_EXT_GLOBAL_STD_ALM_1_BITS 0x1004u
#define TESK_EXT_GLOBAL_ALARM_1 0xCC00u       // 0x1E.0xCC00
#define TESK_EXT_GLOBAL_ALARM_1_HI_TMP 0x4000u
#define TESK_EXT_GLOBAL_ALARM_1_DEV_FAULT 0x0010u
#define TESK_EXT_GLOBAL_FAULT_MSG 0xC850u
#define TESK_EXT_GLOBAL_FAULT_MSG_HI_TMP 0x8007u
#define TESK_EXT_AN_CHIP_STD_INT 0xFC00u      // 7.0xFC00 bit 9
#define TESK_EXT_AN_CHIP_STD_INT_BIT 0x0200u
#define TESK_EXT_AN_TX_ALARM_1 0xCC01u        // 7.0xCC01 bit 0
#define TESK_EXT_AN_LINK_STATUS_CHANGE 0x0001u
#define TESK_EXT_AN_TX_ALARM_MASK 0xD401u     // 7.0xD401 bit 0
#define TESK_EXT_GLOBAL_ALARM_MASK 0xD400u    // 0x1E.0xD400 bits 14, 4
#define TESK_EXT_GLOBAL_ALARM_MASK_BITS 0x4010u
#define TESK_EXT_GLOBAL_STD_MASK_1 0xFF01u    // 0x1E.0xFF01 bits 12, 2
#define TESK_EXT_GLOBAL_CHIP_STD_MASK 0xFF00u // 0x1E.0xFF00 bit 0
#define TESK_EXT_AN_LP_STATUS 0xE820u         // 7.0xE820 bit 15: partner at 1 Gb/s only
#define TESK_EXT_AN_LP_1G_ONLY 0x8000u
#define TESK_EXT_ALARMS_3 0xCC02u             // 1.0xCC02
#define TESK_EXT_ALARMS_3_RESET_MASK 0x0003u
#define TESK_EXT_PROVISIONING_1 0xC479u       // 0x1E.0xC479 bit 15
#define TESK_EXT_PROVISIONING_1_LASI 0x8000u

// NVM word 0x38 (initialization control 3).
#define TESK_NVM_INIT_CTRL_3 0x38u
#define TESK_NVM_INIT_CTRL_3_LPLU 0x0008u
#define TESK_NVM_INIT_CTRL_3_D10GMP_PORT0 0x0040u
#define TESK_NVM_INIT_CTRL_3_D10GMP_PORT1 0x0100u

// ---- Media, bus, capabilities ------------------------------------------------------------
uint32_t tesk_get_media_type_J47em(tesk_hw *hw);
int32_t tesk_get_bus_info_J47em(tesk_hw *hw);
int32_t tesk_get_link_capabilities_J47em(tesk_hw *hw, uint32_t *speed, bool *autoneg);
uint64_t tesk_get_supported_physical_layer_J47em(tesk_hw *hw);
int32_t tesk_read_mng_if_sel_j47em(tesk_hw *hw);
void tesk_adjust_mac_control_j47em(tesk_hw *hw);

// ---- PHY identification and operations ---------------------------------------------------
int32_t tesk_identify_phy_j47em(tesk_hw *hw);
int32_t tesk_identify_sfp_module_J47em(tesk_hw *hw);
int32_t tesk_supported_sfp_modules_J47em(tesk_hw *hw, bool *linear);
int32_t tesk_init_phy_ops_J47em(tesk_hw *hw);
void tesk_init_mac_link_ops_J47em(tesk_hw *hw);
int32_t tesk_setup_sfp_modules_J47em(tesk_hw *hw);
int32_t tesk_phy_read_not_supported(tesk_hw *hw, uint32_t reg_addr, uint32_t device_type, uint16_t *phy_data);
int32_t tesk_phy_write_not_supported(tesk_hw *hw, uint32_t reg_addr, uint32_t device_type, uint16_t phy_data);

// ---- Reset ---------------------------------------------------------------------------------
int32_t tesk_reset_hw_J47em(tesk_hw *hw);
int32_t tesk_start_ext_phy_t_j47em(tesk_hw *hw);

// ---- The internal KR PHY over the sideband ------------------------------------------------
int32_t tesk_restart_an_internal_phy_j47em(tesk_hw *hw);
int32_t tesk_setup_kr_speed_j47em(tesk_hw *hw, uint32_t speed);
int32_t tesk_setup_internal_link_kr_j47em(tesk_hw *hw);
int32_t tesk_setup_ixfi_j47em(tesk_hw *hw, uint32_t *speed);
int32_t tesk_disable_kr_training_j47em_x(tesk_hw *hw);
int32_t tesk_set_ixfi_speed_j47em_a(tesk_hw *hw, uint32_t *speed);
int32_t tesk_setup_sgmii_link_j47em_a(tesk_hw *hw, uint32_t speed, bool autoneg_wait_to_complete);
int32_t tesk_setup_sgmii_fw_link_j47em_a(tesk_hw *hw, uint32_t speed, bool autoneg_wait_to_complete);
int32_t tesk_setup_kx4_link_j47em(tesk_hw *hw);
int32_t tesk_setup_kx4_pcs_j47em(tesk_hw *hw);

// ---- SFP and copper MAC link set-up ---------------------------------------------------------
int32_t tesk_setup_mac_link_sfp_j47em(tesk_hw *hw, uint32_t speed, bool autoneg_wait_to_complete);
int32_t tesk_setup_mac_link_sfp_j47a(tesk_hw *hw, uint32_t speed, bool autoneg_wait_to_complete);
int32_t tesk_setup_mac_link_t_J47em(tesk_hw *hw, uint32_t speed, bool autoneg_wait_to_complete);

// ---- External copper PHY (PHY type 7) -------------------------------------------------------
int32_t tesk_get_ext_phy_link_t_j47em(tesk_hw *hw, bool *link_up);
int32_t tesk_setup_internal_link_t_j47em(tesk_hw *hw);
int32_t tesk_check_link_t_J47em(tesk_hw *hw, uint32_t *speed, bool *link_up, bool link_up_wait_to_complete);
int32_t tesk_get_ext_phy_alarms(tesk_hw *hw, bool *lsc);
int32_t tesk_handle_ext_phy_alarms_t_j47em(tesk_hw *hw);
int32_t tesk_enable_ext_phy_alarms_t_j47em(tesk_hw *hw);
int32_t tesk_reset_phy_t_j47em(tesk_hw *hw);
int32_t tesk_enter_lplu_t_j47em(tesk_hw *hw);
int32_t tesk_get_lcd_speed_t_j47em(tesk_hw *hw, uint32_t *lcd_speed);

// ---- The J47EM_x link device ------------------------------------------------------------------
int32_t tesk_read_link_locked_J47em_x(tesk_hw *hw, uint8_t addr, uint16_t reg, uint16_t *val);
int32_t tesk_read_link_unlocked_J47em_x(tesk_hw *hw, uint8_t addr, uint16_t reg, uint16_t *val);
int32_t tesk_write_link_locked_J47em_x(tesk_hw *hw, uint8_t addr, uint16_t reg, uint16_t val);
int32_t tesk_write_link_unlocked_J47em_x(tesk_hw *hw, uint8_t addr, uint16_t reg, uint16_t val);

// The port's PHY bit of SW_FW_SYNC (0x2 on port 0, 0x4 on port 1).
uint32_t tesk_port_phy_semaphore(const tesk_hw *hw);
// A register of the port's internal KR PHY read, changed and written back.
int32_t tesk_krm_update(tesk_hw *hw, uint32_t reg, uint32_t target, uint32_t clear, uint32_t set);
