// Low-power link-up of the server family: in the kyt PHY's own power
// management register (Q60, Q61), and in the MAC's PHY power management
// register for the internal PHYs of Q64 and later. With low-power link-up
// off, the smart-speed setting decides the PHY's smart power-down.
#include "fumo_q60_phy.h"

#include "fumo_api.h"
#include "fumo_q60_phy_i.h"

#include "kepdebugcategories.h"
#include "kepos_debug.h"

using namespace fumo_q60_phy_regs;

namespace {

void Trace(const char *Function) { KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", Function); }

// Smart power-down as the smart-speed setting asks; the default keeps it.
uint32_t ApplySmartSpeed(const fumo_hw *hw, uint32_t Value, uint32_t Bit)
{
    switch (hw->phy.smart_speed) {
    case FUMO_SMART_SPEED_ON:
        return Value | Bit;
    case FUMO_SMART_SPEED_OFF:
        return Value & ~Bit;
    default:
        return Value;
    }
}

// The advertised speed sets that D3 low-power link-up may keep.
bool AllowsD3Lplu(uint16_t Advertised)
{
    return Advertised == kAdvertiseAllSpeeds || Advertised == kAdvertise10And100 || Advertised == kAdvertise10Only;
}

} // namespace

int32_t fumo_set_d0_lplu_state_Q60(fumo_hw *hw, bool active)
{
    Trace(__func__);
    if (hw->phy.ops.read_reg == nullptr) {
        return FUMO_SUCCESS;
    }
    uint16_t power = 0;
    int32_t status = hw->phy.ops.read_reg(hw, kPhyKytPowerManagement, &power);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    if (active) {
        power |= kPhyKytD0Lplu;
    } else {
        power &= static_cast<uint16_t>(~kPhyKytD0Lplu);
    }
    status = fumo_write_phy_reg(hw, kPhyKytPowerManagement, power);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    // Smart speed is off while low-power link-up is on.
    if (!active && hw->phy.smart_speed != FUMO_SMART_SPEED_ON && hw->phy.smart_speed != FUMO_SMART_SPEED_OFF) {
        return FUMO_SUCCESS;
    }
    uint16_t config = 0;
    status = hw->phy.ops.read_reg(hw, kPhyKytPortConfig, &config);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    if (active || hw->phy.smart_speed == FUMO_SMART_SPEED_OFF) {
        config &= static_cast<uint16_t>(~kPhyKytSmartSpeed);
    } else {
        config |= kPhyKytSmartSpeed;
    }
    return fumo_write_phy_reg(hw, kPhyKytPortConfig, config);
}

int32_t fumo_set_d0_lplu_state_Q64(fumo_hw *hw, bool active)
{
    Trace(__func__);
    uint32_t power = fumo_read_reg(hw, kPhpm);
    if (active) {
        power = (power | kPhpmD0Lplu) & ~kPhpmSmartPowerDown;
    } else {
        power = ApplySmartSpeed(hw, power & ~kPhpmD0Lplu, kPhpmSmartPowerDown);
    }
    fumo_write_reg(hw, kPhpm, power);
    return FUMO_SUCCESS;
}

int32_t fumo_set_d3_lplu_state_Q64(fumo_hw *hw, bool active)
{
    Trace(__func__);
    uint32_t power = fumo_read_reg(hw, kPhpm);
    if (!active) {
        power = ApplySmartSpeed(hw, power & ~kPhpmD3Lplu, kPhpmSmartPowerDown);
    } else if (AllowsD3Lplu(hw->phy.autoneg_advertised)) {
        power = (power | kPhpmD3Lplu) & ~kPhpmSmartPowerDown;
    }
    fumo_write_reg(hw, kPhpm, power);
    return FUMO_SUCCESS;
}
