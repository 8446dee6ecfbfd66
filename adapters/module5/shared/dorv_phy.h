// The shared code's PHY access: the firmware's PHY-register and PHY-debug
// commands, and direct MDIO access to external PHYs through the MDIO
// command and data registers (clause 22 and clause 45).
#pragma once

#include <cstdint>

#include "dorv_adminq.h"

#define DORV_AQC_OPC_SET_PHY_DEBUG 0x0622u
#define DORV_AQC_OPC_SET_PHY_REGISTER 0x0628u
#define DORV_AQC_OPC_GET_PHY_REGISTER 0x0629u

// PHY select of the PHY-register commands.
#define DORV_PHY_SELECT_EXTERNAL 1u
#define DORV_PHY_SELECT_MODULE 2u
#define DORV_PHY_SELECT_CORTINA 3u

// MDIO registers of MDIO port p.
#define DORV_MDIO_COMMAND(p) (0x8818Cu + 4u * (p))
#define DORV_MDIO_DATA(p) (0x8819Cu + 4u * (p))
#define DORV_MDIO_ADDRESS_SELECT(p) (0x881C0u + 4u * (p))

dorv_status dorv_aq_set_phy_debug(struct dorv_hw *hw, uint8_t cmd_flags, struct dorv_asq_cmd_details *details);
dorv_status dorv_aq_set_phy_register(struct dorv_hw *hw, uint8_t phy_select, uint8_t dev_addr, bool page_change,
                                     bool set_mdio, uint8_t mdio_num, uint32_t reg_addr, uint32_t reg_val,
                                     struct dorv_asq_cmd_details *details);
dorv_status dorv_aq_get_phy_register(struct dorv_hw *hw, uint8_t phy_select, uint8_t dev_addr, bool page_change,
                                     bool set_mdio, uint8_t mdio_num, uint32_t reg_addr, uint32_t *reg_val,
                                     struct dorv_asq_cmd_details *details);

dorv_status dorv_read_phy_register_clause22(struct dorv_hw *hw, uint16_t reg, uint8_t phy_addr, uint16_t *value);
dorv_status dorv_write_phy_register_clause22(struct dorv_hw *hw, uint16_t reg, uint8_t phy_addr, uint16_t value);
dorv_status dorv_read_phy_register_clause45(struct dorv_hw *hw, uint8_t page, uint16_t reg, uint8_t phy_addr,
                                            uint16_t *value);
dorv_status dorv_write_phy_register_clause45(struct dorv_hw *hw, uint8_t page, uint16_t reg, uint8_t phy_addr,
                                             uint16_t value);
// Clause 45 or clause 22 by the device ID; other devices give -7.
dorv_status dorv_read_phy_register(struct dorv_hw *hw, uint8_t page, uint16_t reg, uint8_t phy_addr, uint16_t *value);
dorv_status dorv_write_phy_register(struct dorv_hw *hw, uint8_t page, uint16_t reg, uint8_t phy_addr, uint16_t value);
// The MDIO address of PHY index dev_num on the function's MDIO port.
uint8_t dorv_get_phy_address(struct dorv_hw *hw, uint8_t dev_num);
