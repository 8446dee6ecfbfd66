// The module's part of the shared-code set-up for the server family and its
// successors: installing a generation's function pointers again by MAC id,
// and the PHY operations the module chooses itself (semaphore by port,
// software and hardware reset, the I2C byte routines and the register road:
// the SFP module's I2C path when the PHY of an SGMII port is not on MDIO,
// else the generation's own MDIO pair).
#include "fumo_api.h"
#include "fumo_mac_type.h"
#include "fumo_phy.h"
#include "fumo_phy_link.h"
#include "fumo_q60.h"
#include "fumo_q60_nvm.h"
#include "fumo_q60_phy.h"
#include "fumo_q70.h"
#include "fumo_q71.h"
#include "kepmactypes.h"
#include "olvi_i.h"
#include "olvi_standins.h"

namespace {

// Only the server family keeps an SGMII state; the family-specific area of
// every other generation holds other fields at the same place.
bool SgmiiActive(fumo_hw *hw)
{
    return hw->mac.type >= fumo_Q60 && hw->mac.type <= fumo_Q70_flashless && fumo_sgmii_active(hw);
}

} // namespace

KEP_STATUS _KepOlviInstallFamilyFunctionPointers(KEP_ADAPTER_STRUCTURE *Adapter)
{
    KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviInterface(Adapter);
    if (interface == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    fumo_hw *hw = &interface->Hw;
    if (Adapter->MacType == KEP_MAC_TYPE_1G_72) {
        fumo_init_function_pointers_2500mbps(hw);
    } else if (Adapter->MacType == KEP_MAC_TYPE_1G_70 || Adapter->MacType == KEP_MAC_TYPE_1G_71) {
        fumo_init_function_pointers_invm(hw);
    } else {
        fumo_init_function_pointers_Q60(hw);
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepOlviSetupPhyOps(KEP_ADAPTER_STRUCTURE *Adapter)
{
    KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviInterface(Adapter);
    if (interface == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    fumo_hw *hw = &interface->Hw;
    (void)fumo_get_phy_id(hw);
    hw->phy.ops.read_i2c_byte = fumo_read_i2c_byte_generic;
    hw->phy.ops.write_i2c_byte = fumo_write_i2c_byte_generic;
    hw->phy.ops.acquire = fumo_acquire_phy_base;
    hw->phy.ops.release = fumo_release_phy_base;
    hw->phy.ops.commit = fumo_phy_sw_reset_generic;
    const bool sgmii = SgmiiActive(hw);
    const uint32_t ctrlExt = fumo_read_reg(hw, FUMO_CTRL_EXT);
    if (sgmii) {
        hw->phy.ops.reset = fumo_phy_hw_reset_sgmii_Q60;
        fumo_write_reg(hw, FUMO_CTRL_EXT, ctrlExt | FUMO_CTRL_EXT_I2C_ENA);
    } else {
        hw->phy.ops.reset = fumo_phy_hw_reset_generic;
        fumo_write_reg(hw, FUMO_CTRL_EXT, ctrlExt & ~FUMO_CTRL_EXT_I2C_ENA);
    }
    if (sgmii && !fumo_sgmii_uses_mdio_Q60(hw)) {
        hw->phy.ops.read_reg = fumo_read_phy_reg_sgmii_Q60;
        hw->phy.ops.write_reg = fumo_write_phy_reg_sgmii_Q60;
    } else if (hw->mac.type >= fumo_Q64 && hw->mac.type <= fumo_Q74) {
        hw->phy.ops.read_reg = fumo_read_phy_reg_Q64;
        hw->phy.ops.write_reg = fumo_write_phy_reg_Q64;
    } else if (hw->mac.type == fumo_Q70 || hw->mac.type == fumo_Q70_flashless) {
        hw->phy.ops.read_reg = fumo_read_phy_reg_q79;
        hw->phy.ops.write_reg = fumo_write_phy_reg_q79;
    } else {
        hw->phy.ops.read_reg = fumo_read_phy_reg_mdic;
        hw->phy.ops.write_reg = fumo_write_phy_reg_mdic;
    }
    return KEP_SUCCESS;
}
