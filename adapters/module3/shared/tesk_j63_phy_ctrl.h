// The J63 firmware's PHY-control command (0x0622), through which the host
// takes and gives back the PHY interface.
#pragma once

#include <cstdint>

#include "tesk_type.h"

#define TESK_ACI_OPC_SET_PHY_CONTROL 0x0622u

// Command bytes: take the PHY interface, and the extra flag beside it.
#define TESK_PHY_CONTROL_TAKE 0x10u
#define TESK_PHY_CONTROL_EXTRA 0x08u

// 0x0622: byte 16 the logical port, byte 18 the option, byte 19 the command.
int32_t tesk_aci_set_phy_control(tesk_hw *hw, uint8_t lport, uint8_t command, uint8_t option);
