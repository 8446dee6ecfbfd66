// The link-topology commands the clock unit and the satellite receiver use
// (node lookup, I2C transfers to a node, the PHY's recovered-clock output)
// are the J63 PHY-control commands; this adds the read size the receiver's
// stream reads are cut to.
#pragma once

#include "tesk_j63_phy_ctrl.h"

// The most bytes one I2C read carries.
#define TESK_I2C_READ_MAX 15u
