// Generic PHY code of the J21, J23 and J46 generations, which the later
// generations partly reuse: clause-45 register access over the MAC's MDIO
// master, discovery of the PHY's MDIO address and identifier, the map from
// identifier to PHY type, the generic PHY reset, the copper link
// capabilities and autonegotiation advertisement (generic and the J21
// generation's copper PHY), the firmware-version reads, the over-temperature
// check and the J46 copper PHY power switch. Registers are device.register
// in the clause-45 sense.
#pragma once

#include <cstdint>

#include "tesk_type.h"

// ---- PHY types --------------------------------------------------------------------------
// (TESK_PHY_TYPE_UNKNOWN, 0, is with the hardware record.)
#define TESK_PHY_TYPE_NONE 1u                // no PHY: reset does nothing
#define TESK_PHY_TYPE_TNX 2u                 // copper PHY of J21 boards
#define TESK_PHY_TYPE_GENERIC_COPPER 3u      // copper PHY
#define TESK_PHY_TYPE_EXT_10GBASE_T 7u       // external 10GBASE-T PHY
#define TESK_PHY_TYPE_EXT_1000BASE_T 8u      // external 1000BASE-T PHY
#define TESK_PHY_TYPE_UNLISTED_COPPER 9u     // unlisted PHY with 10GBASE-T or 1000BASE-T abilities
#define TESK_PHY_TYPE_QT 10u
#define TESK_PHY_TYPE_NL 12u                 // module PHY of J21 boards
#define TESK_PHY_TYPE_FW_MANAGED 28u         // the J63 firmware-managed PHY
#define TESK_PHY_TYPE_GENERIC 29u            // any other unlisted PHY

// ---- Physical-layer bits of copper PHYs ---------------------------------------------------
#define TESK_PHYSICAL_LAYER_10GBASE_T 0x1u
#define TESK_PHYSICAL_LAYER_1000BASE_T 0x2u
#define TESK_PHYSICAL_LAYER_100BASE_TX 0x4u

// ---- PHY identifiers --------------------------------------------------------------------
#define TESK_PHY_ID_TNX 0x00A19410u
#define TESK_PHY_ID_COPPER_A 0x01540200u
#define TESK_PHY_ID_COPPER_B 0x01540220u
#define TESK_PHY_ID_COPPER_C 0x03A1B420u
#define TESK_PHY_ID_EXT_10GBASE_T_DUAL 0x01540240u
#define TESK_PHY_ID_EXT_10GBASE_T_SINGLE 0x01540250u
#define TESK_PHY_ID_EXT_1000BASE_T_A 0x01410DD0u
#define TESK_PHY_ID_EXT_1000BASE_T_B 0x01410EA0u
#define TESK_PHY_ID_QT 0x0043A400u
#define TESK_PHY_ID_NL 0x03429050u
// What J47 assumes when no PHY answers at any address.
#define TESK_PHY_ID_J47_DEFAULT 0x01540223u
#define TESK_PHY_REVISION_MASK 0xFu // low word bits 0-3

// ---- MDIO master of the MAC -------------------------------------------------------------
#define TESK_MSCA 0x0425Cu  // command: register 15-0, device 20-16, PHY address 25-21, opcode 27-26
#define TESK_MSRWD 0x04260u // data: write data 15-0, read data 31-16
#define TESK_MSCA_DEV_TYPE_SHIFT 16u
#define TESK_MSCA_PHY_ADDR_SHIFT 21u
#define TESK_MSCA_OP_CODE_SHIFT 26u
#define TESK_MSCA_ADDR_CYCLE 0u
#define TESK_MSCA_WRITE 1u
#define TESK_MSCA_READ 3u
#define TESK_MSCA_MDI_COMMAND 0x40000000u // set by the host to start, cleared when done
#define TESK_MSRWD_READ_DATA_SHIFT 16u
#define TESK_MDIO_COMMAND_POLLS 100u
#define TESK_MDIO_COMMAND_DELAY_US 10u
#define TESK_MAX_PHY_ADDR 32u
// Bits 3-7 of the firmware's MDIO address selection.
#define TESK_NW_MNG_IF_SEL_MDIO_PHY_ADD_SHIFT 3u
#define TESK_NW_MNG_IF_SEL_MDIO_PHY_ADD_MASK 0xF8u

// ---- MMDs and registers -----------------------------------------------------------------
#define TESK_MDIO_MMD_PMA_PMD 1u
#define TESK_MDIO_MMD_PHY_XS 4u
#define TESK_MDIO_MMD_AUTO_NEG 7u
#define TESK_MDIO_MMD_VENDOR 30u

#define TESK_MDIO_PHY_ID_HIGH 0x2u        // 1.2
#define TESK_MDIO_PHY_ID_LOW 0x3u         // 1.3
#define TESK_MDIO_PHY_SPEED_ABILITY 0x4u  // 1.4
#define TESK_MDIO_PHY_SPEED_10G 0x0001u
#define TESK_MDIO_PHY_SPEED_1G 0x0010u
#define TESK_MDIO_PHY_SPEED_100M 0x0020u
#define TESK_MDIO_PHY_EXT_ABILITY 0xBu    // 1.11
#define TESK_MDIO_PHY_10GBASET_ABILITY 0x0004u
#define TESK_MDIO_PHY_1000BASET_ABILITY 0x0020u
#define TESK_MDIO_PHY_100BASETX_ABILITY 0x0080u
#define TESK_MDIO_PHY_XS_CONTROL 0x0u     // 4.0
#define TESK_MDIO_PHY_XS_RESET 0x8000u
#define TESK_MDIO_TX_VENDOR_ALARMS_3 0xCC02u // 1.0xCC02 of PHY type 7
#define TESK_MDIO_TX_VENDOR_ALARMS_3_RST_MASK 0x0003u
#define TESK_MDIO_AUTO_NEG_CONTROL 0x0u   // 7.0
#define TESK_MDIO_AUTO_NEG_RESTART 0x0200u
#define TESK_MDIO_AUTO_NEG_ADVT 0x10u     // 7.0x10
#define TESK_MDIO_AUTO_NEG_100M_ADVT 0x0100u
#define TESK_MDIO_AUTO_NEG_10M_100M_MASK 0x0180u
#define TESK_MDIO_AUTO_NEG_10GBASE_T_CONTROL 0x20u // 7.0x20
#define TESK_MDIO_AUTO_NEG_10G_ADVT 0x1000u
#define TESK_MDIO_AUTO_NEG_1G_TNX 0x17u   // 7.0x17 of the J21 copper PHY
#define TESK_MDIO_AUTO_NEG_1G_TNX_ADVT 0x4000u
#define TESK_MDIO_AUTO_NEG_VENDOR_PROV_1 0xC400u // 7.0xC400
#define TESK_MDIO_AUTO_NEG_1G_ADVT 0x8000u
#define TESK_MDIO_AUTO_NEG_5G_ADVT 0x0800u
#define TESK_MDIO_AUTO_NEG_2_5G_ADVT 0x0400u
#define TESK_MDIO_VENDOR_CONTROL 0x0u     // 30.0
#define TESK_MDIO_PHY_POWER_DOWN 0x0800u
#define TESK_MDIO_TNX_LINK_STATUS 0x1u    // 30.1
#define TESK_MDIO_TNX_LINK_UP 0x0008u
#define TESK_MDIO_TNX_LINK_1G 0x0010u
#define TESK_MDIO_TNX_FW_REV 0xBu         // 30.0xB
#define TESK_MDIO_PHY_FW_REV 0x20u        // 30.0x20
#define TESK_MDIO_OVERTEMP_STATUS 0x9005u // 1.0x9005
#define TESK_MDIO_OVERTEMP_FAIL 0x0008u
// The device whose PHY reports over-temperature.
#define TESK_DEV_ID_OVERTEMP 0x151Cu

// Manageability veto of a PHY reset.
#define TESK_MMNGC 0x042D0u
#define TESK_MMNGC_MNG_VETO 0x00000001u

// Resets of PHY type 7 and the others: polls of 100 ms.
#define TESK_PHY_RESET_POLLS 30u
#define TESK_PHY_RESET_POLL_MS 100u
#define TESK_PHY_RESET_SETTLE_US 2u
#define TESK_TNX_LINK_POLLS 10u
#define TESK_TNX_LINK_POLL_US 10u

// ---- Routines ---------------------------------------------------------------------------
int32_t tesk_read_phy_reg_generic(tesk_hw *hw, uint32_t reg_addr, uint32_t device_type, uint16_t *phy_data);
int32_t tesk_write_phy_reg_generic(tesk_hw *hw, uint32_t reg_addr, uint32_t device_type, uint16_t phy_data);
int32_t tesk_read_phy_reg_mdi(tesk_hw *hw, uint32_t reg_addr, uint32_t device_type, uint16_t *phy_data);
int32_t tesk_write_phy_reg_mdi(tesk_hw *hw, uint32_t reg_addr, uint32_t device_type, uint16_t phy_data);

int32_t tesk_identify_phy_generic(tesk_hw *hw);
bool tesk_probe_phy(tesk_hw *hw, uint16_t phy_addr);
bool tesk_validate_phy_addr(tesk_hw *hw, uint32_t phy_addr);
int32_t tesk_get_phy_id(tesk_hw *hw);
uint32_t tesk_get_phy_type_from_id(uint32_t phy_id);

int32_t tesk_reset_phy_generic(tesk_hw *hw);
bool tesk_check_reset_blocked(tesk_hw *hw);
int32_t tesk_restart_phy_autoneg(tesk_hw *hw);
int32_t tesk_tn_check_overtemp(tesk_hw *hw);
int32_t tesk_switch_copper_phy_power(tesk_hw *hw, bool on);

// The physical layers the copper PHY's extended abilities (1.11) name.
uint64_t tesk_get_copper_physical_layers(tesk_hw *hw);
int32_t tesk_get_copper_link_capabilities_generic(tesk_hw *hw, uint32_t *speed, bool *autoneg);
int32_t tesk_setup_phy_link_generic(tesk_hw *hw);
int32_t tesk_setup_phy_link_speed_generic(tesk_hw *hw, uint32_t speed, bool autoneg_wait_to_complete);
int32_t tesk_check_phy_link_tnx(tesk_hw *hw, uint32_t *speed, bool *link_up);
int32_t tesk_setup_phy_link_tnx(tesk_hw *hw);
int32_t tesk_get_phy_firmware_version_tnx(tesk_hw *hw, uint16_t *firmware_version);
int32_t tesk_get_phy_firmware_version_generic(tesk_hw *hw, uint16_t *firmware_version);
