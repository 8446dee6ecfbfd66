// The 40-gigabit module's roads of the IEEE test modes: register access
// through the firmware's debug commands, the PHY debug mode and the I2C
// write of a caller that holds the PHY interface.
#include "dorv_d.h"
#include "dorv_i.h"
#include "dorv_i2c_bitbang.h"
#include "dorv_i_phy.h"
#include "dorv_module_aq.h"

const IEEE_FAMILY_ROUTINES _BroxDorvIeeeRoutines = {
    _KepDorvAqReadRegister32,
    _KepDorvAqWriteRegister32,
    _KepDorvSetPhyDebugMode,
    _KepDorvWriteI2CCombinedUnlocked,
};
