// Media, PHY and link of the server family: the media type (copper, fiber,
// SerDes, SGMII, SFP modules), the PHY parameters and identification, the
// SGMII and Q64 PHY register roads, copper and SerDes link set-up, the link
// checks, low-power link-up, the two external PHY initializers and the EMI
// registers.
#pragma once

#include <cstdint>

#include "fumo_hw.h"
#include "fumo_phy.h"

// PHY identifiers (registers 2 and 3, revision bits removed) of the PHYs the
// server family supports.
#define FUMO_Q60_PHY_ID_M88_INTERNAL FUMO_PHY_ID_M88_INTERNAL   // m88-type PHY inside the MAC
#define FUMO_Q60_PHY_ID_M88_SWAP FUMO_PHY_ID_M88_0C90       // m88 PHY with copper/fiber media swap
#define FUMO_Q60_PHY_ID_M88_CC0 FUMO_PHY_ID_M88_0CC0
#define FUMO_Q60_PHY_ID_M88_CD0 FUMO_PHY_ID_M88_0CD0
#define FUMO_Q60_PHY_ID_M88_DC0 FUMO_PHY_ID_M88_0DC0
#define FUMO_Q60_PHY_ID_M88_DF0 FUMO_PHY_ID_M88_0DF0
#define FUMO_Q60_PHY_ID_M88E1512 FUMO_PHY_ID_M88E1512
#define FUMO_Q60_PHY_ID_M88E1543 FUMO_PHY_ID_M88E1543
#define FUMO_Q60_PHY_ID_Q64_INTERNAL FUMO_PHY_ID_Q64   // the internal PHY of Q64 and Q73
#define FUMO_Q60_PHY_ID_Q64_INTERNAL_2 0x04B10510u  // its second identifier, a server-family one
#define FUMO_Q60_PHY_ID_KYT FUMO_PHY_ID_KYT3            // the maker's kyt gigabit PHY
#define FUMO_Q60_PHY_ID_KYT_2 0x04B10610u           // its second identifier, a server-family one
// The vendor half (register 2) of every m88 PHY, looked for on the SGMII scan.
#define FUMO_Q60_PHY_VENDOR_M88 0x0141u

int32_t fumo_init_phy_params_Q60(fumo_hw *hw);
int32_t fumo_get_media_type_Q60(fumo_hw *hw);
int32_t fumo_set_sfp_media_type_Q60(fumo_hw *hw);
bool fumo_sgmii_active(fumo_hw *hw);
bool fumo_sgmii_uses_mdio_Q60(fumo_hw *hw);
int32_t fumo_get_phy_id_Q60(fumo_hw *hw);
int32_t fumo_phy_hw_reset_sgmii_Q60(fumo_hw *hw);
int32_t fumo_read_phy_reg_sgmii_Q60(fumo_hw *hw, uint32_t offset, uint16_t *data);
int32_t fumo_write_phy_reg_sgmii_Q60(fumo_hw *hw, uint32_t offset, uint16_t data);
int32_t fumo_read_phy_reg_Q64(fumo_hw *hw, uint32_t offset, uint16_t *data);
int32_t fumo_write_phy_reg_Q64(fumo_hw *hw, uint32_t offset, uint16_t data);
int32_t fumo_setup_copper_link_Q60(fumo_hw *hw);
int32_t fumo_setup_serdes_link_Q60(fumo_hw *hw);
void fumo_power_up_serdes_link_Q60(fumo_hw *hw);
void fumo_shutdown_serdes_link_Q60(fumo_hw *hw);
int32_t fumo_check_for_link_Q60(fumo_hw *hw);
int32_t fumo_check_for_link_media_swap(fumo_hw *hw);
int32_t fumo_get_link_up_info_Q60(fumo_hw *hw, uint16_t *speed, uint16_t *duplex);
int32_t fumo_get_pcs_speed_and_duplex_Q60(fumo_hw *hw, uint16_t *speed, uint16_t *duplex);
int32_t fumo_set_d0_lplu_state_Q60(fumo_hw *hw, bool active);
int32_t fumo_set_d0_lplu_state_Q64(fumo_hw *hw, bool active);
int32_t fumo_set_d3_lplu_state_Q64(fumo_hw *hw, bool active);
int32_t fumo_initialize_M88E1512_phy(fumo_hw *hw);
int32_t fumo_initialize_M88E1543_phy(fumo_hw *hw);
int32_t fumo_read_emi_reg(fumo_hw *hw, uint16_t addr, uint16_t *data);
int32_t __fumo_access_emi_reg(fumo_hw *hw, uint16_t address, uint16_t *data, bool read);

// Installs the PHY operations of the supported PHY whose identifier the
// record holds and runs that PHY's extra step (init script or media-swap
// detection); -2 for an identifier the family does not support.
int32_t fumo_install_phy_ops_by_id_Q60(fumo_hw *hw);
