// Forced speed and duplex: the common PHY control and device control
// set-up, and each PHY family's forcing with its link waits.
#include "fumo_phy_link.h"
#include "fumo_phy_link_i.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepos_time.h"

using namespace fumo_link;

namespace {

constexpr uint32_t kKytPortConfig = 18;
constexpr uint16_t kKytMdiMask = 0x3000;
constexpr uint32_t kZavPortControl = 28;
constexpr uint16_t kZavMdiMask = 0x00C0;
constexpr uint32_t kM88SpecControl = 16;
constexpr uint32_t kM88ExtSpecControl = 20;
constexpr uint16_t kM88MdiMask = 0x0060;
constexpr uint16_t kM88AssertCrsOnTx = 0x0800;
constexpr uint16_t kM88TxClock25 = 0x0070;
constexpr uint32_t kM88PageAddress = 29;
constexpr uint16_t kM88DspPage = 0x001D;

const char *const kLate = "%s: Link taking longer than expected.\n";

// Reads register 0, applies the common forced set-up and writes it back.
int32_t ForceControl(fumo_hw *hw)
{
    uint16_t ctrl = 0;
    int32_t ret = Read(hw, kPhyControl, &ctrl);
    if (ret != 0) {
        return ret;
    }
    fumo_phy_force_speed_duplex_setup(hw, &ctrl);
    return Write(hw, kPhyControl, ctrl);
}

}  // namespace

void fumo_phy_force_speed_duplex_setup(fumo_hw *hw, uint16_t *phy_ctrl)
{
    hw->fc.current_mode = FUMO_FC_NONE;
    uint32_t ctrl = fumo_read_reg(hw, kDeviceControl);
    ctrl |= kCtrlFrcSpd | kCtrlFrcDpx;
    ctrl &= ~(kCtrlSpeedMask | kCtrlAsde | kCtrlFd);

    uint16_t value = static_cast<uint16_t>(*phy_ctrl & ~kCtrlAutonegEnable);
    const uint8_t forced = hw->mac.forced_speed_duplex;
    if ((forced & (kAdv10HalfBit | kAdv100HalfBit)) != 0) {
        value = static_cast<uint16_t>(value & ~kCtrlFullDuplex);
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Half Duplex\n", __func__);
    } else {
        value |= kCtrlFullDuplex;
        ctrl |= kCtrlFd;
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Full Duplex\n", __func__);
    }
    if ((forced & (kAdv100HalfBit | kAdv100FullBit)) != 0) {
        ctrl |= kCtrlSpeed100Mac;
        value |= kCtrlSpeed100;
        value = static_cast<uint16_t>(value & ~kCtrlSpeed1000);
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Forcing 100mb\n", __func__);
    } else {
        value = static_cast<uint16_t>(value & ~(kCtrlSpeed100 | kCtrlSpeed1000));
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Forcing 10mb\n", __func__);
    }
    SetCollisionDistance(hw);
    fumo_write_reg(hw, kDeviceControl, ctrl);
    *phy_ctrl = value;
}

int32_t fumo_phy_force_speed_duplex_kyt(fumo_hw *hw)
{
    int32_t ret = ForceControl(hw);
    if (ret != 0) {
        return ret;
    }
    // MDI crossover is forced to MDI with the speed.
    uint16_t data = 0;
    ret = Read(hw, kKytPortConfig, &data);
    if (ret != 0) {
        return ret;
    }
    data = static_cast<uint16_t>(data & ~kKytMdiMask);
    ret = Write(hw, kKytPortConfig, data);
    if (ret != 0) {
        return ret;
    }
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: KYT PSCR: %X\n", __func__, data);
    KepDelayMicroseconds(1);
    if (hw->phy.autoneg_wait_to_complete != 0) {
        ret = WaitForcedLink(hw, __func__, "%s: Waiting for forced speed/duplex link on KYT phy.\n", kLate);
    }
    return ret;
}

int32_t fumo_phy_force_speed_duplex_zav(fumo_hw *hw)
{
    int32_t ret = ForceControl(hw);
    if (ret != 0) {
        return ret;
    }
    uint16_t data = 0;
    ret = Read(hw, kZavPortControl, &data);
    if (ret != 0) {
        return ret;
    }
    data = static_cast<uint16_t>(data & ~kZavMdiMask);
    ret = Write(hw, kZavPortControl, data);
    if (ret != 0) {
        return ret;
    }
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: ZAV PMC: %X\n", __func__, data);
    KepDelayMicroseconds(1);
    if (hw->phy.autoneg_wait_to_complete != 0) {
        ret = WaitForcedLink(hw, __func__, "%s: Waiting for forced speed/duplex link on ZAV phy.\n", kLate);
    }
    return ret;
}

int32_t fumo_phy_force_speed_duplex_Q63(fumo_hw *hw)
{
    int32_t ret = ForceControl(hw);
    if (ret != 0) {
        return ret;
    }
    KepDelayMicroseconds(1);
    if (hw->phy.autoneg_wait_to_complete != 0) {
        ret = WaitForcedLink(hw, __func__, "%s: Waiting for forced speed/duplex link on Q63 phy\n", kLate);
    }
    return ret;
}

int32_t fumo_phy_force_speed_duplex_m88(fumo_hw *hw)
{
    fumo_phy_part &phy = hw->phy;
    uint16_t data = 0;
    int32_t ret = 0;
    if (phy.type != kPhyType15) {
        // MDI crossover is forced to MDI with the speed.
        ret = Read(hw, kM88SpecControl, &data);
        if (ret != 0) {
            return ret;
        }
        data = static_cast<uint16_t>(data & ~kM88MdiMask);
        ret = Write(hw, kM88SpecControl, data);
        if (ret != 0) {
            return ret;
        }
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: M88E1000 PSCR: %X\n", __func__, data);
    }
    ret = ForceControl(hw);
    if (ret != 0) {
        return ret;
    }
    if (phy.ops.commit != nullptr) {
        ret = phy.ops.commit(hw);
    } else {
        ret = fumo_phy_sw_reset_generic(hw);
    }
    if (ret != 0) {
        return ret;
    }
    const bool older_type2 = phy.type == kPhyTypeM88 && !IsNewerM88(phy.id);
    if (phy.autoneg_wait_to_complete != 0) {
        bool link = false;
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Waiting for forced speed/duplex link on M88 phy.\n", __func__);
        ret = fumo_phy_has_link_generic(hw, 20, 100000, &link);
        if (ret != 0) {
            return ret;
        }
        if (!link) {
            if (older_type2) {
                // An older PHY may need its DSP reset to find the forced link.
                ret = Write(hw, kM88PageAddress, kM88DspPage);
                if (ret != 0) {
                    return ret;
                }
                ret = fumo_phy_reset_dsp_generic(hw);
                if (ret != 0) {
                    return ret;
                }
            } else {
                KepDebugPrint(KEP_DEBUG_SHARED_CODE, kLate, __func__);
            }
        }
        ret = fumo_phy_has_link_generic(hw, 20, 100000, &link);
        if (ret != 0) {
            return ret;
        }
    }
    if (older_type2) {
        // Restore the transmit clock and carrier-sense settings the reset cleared.
        ret = Modify(hw, kM88ExtSpecControl, 0, kM88TxClock25);
        if (ret != 0) {
            return ret;
        }
        ret = Modify(hw, kM88SpecControl, 0, kM88AssertCrsOnTx);
    }
    return ret;
}
