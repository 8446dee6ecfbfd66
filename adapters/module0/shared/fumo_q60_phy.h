// Media, PHY and link of the server family: the media type (copper, fiber,
// SerDes, SGMII, SFP modules), the PHY parameters and identification, the
// SGMII and Q64 PHY register roads, copper and SerDes link set-up, the link
// checks, low-power link-up, the two external PHY initializers and the EMI
// registers.
#pragma once

#include <cstdint>

#include "fumo_hw.h"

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
