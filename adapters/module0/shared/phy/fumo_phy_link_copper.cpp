// Copper set-up of each PHY family: MDI crossover, polarity correction,
// the family's tuning registers and the master/slave setting.
#include "fumo_phy.h"
#include "fumo_phy_link.h"
#include "fumo_phy_link_i.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepos_time.h"

using namespace fumo_link;

namespace {

// m88 family specific control register and its fields.
constexpr uint32_t kM88SpecControl = 16;
constexpr uint32_t kM88ExtSpecControl = 20;
constexpr uint32_t kM88PageAddress = 29;
constexpr uint32_t kM88PageData = 30;
constexpr uint16_t kM88AssertCrsOnTx = 0x0800;
constexpr uint16_t kM88MdiMask = 0x0060;
constexpr uint16_t kM88MdiManual = 0x0000;
constexpr uint16_t kM88MdixManual = 0x0020;
constexpr uint16_t kM88AutoGigOnly = 0x0040;
constexpr uint16_t kM88AutoAll = 0x0060;
constexpr uint16_t kM88PolarityReversalDisable = 0x0002;
constexpr uint16_t kM88DownshiftMask = 0x7000;
constexpr uint16_t kM88DownshiftValue = 0x5000;  // bits 14..12 = 101b

// KYT port configuration and the registers its 1000-only set-up touches.
constexpr uint32_t kKytPortConfig = 18;
constexpr uint32_t kKytPortControl = 16;
constexpr uint16_t kKytMdiMask = 0x3000;
constexpr uint16_t kKytMdixForced = 0x2000;
constexpr uint16_t kKytMdiAuto = 0x1000;
constexpr uint16_t kKytSmartSpeed = 0x0080;

// Q63 registers.
constexpr uint32_t kQ63SpecControl = 22;
constexpr uint32_t kQ63PortConfig = 18;
constexpr uint16_t kQ63SpecBits = 0x0C00;
constexpr uint16_t kQ63SpecExtraBit = 0x8000;
constexpr uint16_t kQ63MdiMask = 0x0600;
constexpr uint16_t kQ63MdixForced = 0x0200;
constexpr uint16_t kQ63MdiAuto = 0x0400;

const char *const kCommitError = "%s: Error committing the PHY changes\n";
const char *const kResetError = "%s: Error resetting the PHY.\n";

int32_t Commit(fumo_hw *hw) { return hw->phy.ops.commit != nullptr ? hw->phy.ops.commit(hw) : 0; }

int32_t ResetPhy(fumo_hw *hw)
{
    return hw->phy.ops.reset != nullptr ? hw->phy.ops.reset(hw) : fumo_phy_hw_reset_generic(hw);
}

// Commits the PHY changes; a failure is logged under the caller's name.
int32_t CommitLogged(fumo_hw *hw, const char *func)
{
    const int32_t ret = Commit(hw);
    if (ret != 0) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, kCommitError, func);
    }
    return ret;
}

// The m88 specific control value without CRS on transmit, committed before the
// final value goes in.
int32_t WriteWithoutCrsAndCommit(fumo_hw *hw, uint16_t data, const char *func)
{
    const int32_t ret = Write(hw, kM88SpecControl, static_cast<uint16_t>(data & ~kM88AssertCrsOnTx));
    if (ret != 0) {
        return ret;
    }
    return CommitLogged(hw, func);
}

uint16_t M88MdiBits(uint8_t mdix)
{
    switch (mdix) {
    case kMdiForced:
        return kM88MdiManual;
    case kMdiXForced:
        return kM88MdixManual;
    case kMdiAutoGigOnly:
        return kM88AutoGigOnly;
    default:
        return kM88AutoAll;
    }
}

// The MDI field of a KYT or Q63 port configuration: forced MDI writes zero, forced
// MDI-X the family's crossed value, any other setting the automatic value.
int32_t SetMdiField(fumo_hw *hw, uint32_t reg, uint16_t mask, uint16_t mdix_forced, uint16_t automatic)
{
    uint16_t mdi = automatic;
    if (hw->phy.mdix == kMdiForced) {
        mdi = 0;
    } else if (hw->phy.mdix == kMdiXForced) {
        mdi = mdix_forced;
    }
    return Modify(hw, reg, mask, mdi);
}

uint16_t WithPolarity(const fumo_hw *hw, uint16_t value)
{
    value = static_cast<uint16_t>(value & ~kM88PolarityReversalDisable);
    if (hw->phy.disable_polarity_correction != 0) {
        value |= kM88PolarityReversalDisable;
    }
    return value;
}

}  // namespace

int32_t fumo_copper_link_setup_m88(fumo_hw *hw)
{
    fumo_phy_part &phy = hw->phy;
    if (phy.reset_disable != 0) {
        return 0;
    }
    uint16_t data = 0;
    int32_t ret = Read(hw, kM88SpecControl, &data);
    if (ret != 0) {
        return ret;
    }
    if (phy.type != kPhyType8) {
        data |= kM88AssertCrsOnTx;
    }
    data = static_cast<uint16_t>((data & ~kM88MdiMask) | M88MdiBits(phy.mdix));
    data = WithPolarity(hw, data);

    const bool type8_rev2 = phy.type == kPhyType8 && phy.id == kPhyIdType8Rev2;
    if (type8_rev2) {
        ret = WriteWithoutCrsAndCommit(hw, data, __func__);
        if (ret != 0) {
            return ret;
        }
    }
    if (phy.type == kPhyType8) {
        data |= kM88AssertCrsOnTx;
    }
    ret = Write(hw, kM88SpecControl, data);
    if (ret != 0) {
        return ret;
    }

    if (phy.type == kPhyTypeM88 && phy.revision <= 3 && phy.id != kPhyIdType8Rev2) {
        ret = Read(hw, kM88ExtSpecControl, &data);
        if (ret != 0) {
            return ret;
        }
        if (phy.id == kPhyIdType2Rev2 && phy.revision == 2) {
            data = static_cast<uint16_t>((data & 0xF1FF) | 0x0870);
        } else {
            data = static_cast<uint16_t>((data & 0xF0FF) | 0x0170);
        }
        ret = Write(hw, kM88ExtSpecControl, data);
        if (ret != 0) {
            return ret;
        }
    }
    if (type8_rev2) {
        ret = Write(hw, kM88PageAddress, 3);
        if (ret != 0) {
            return ret;
        }
        ret = Write(hw, kM88PageData, 0);
        if (ret != 0) {
            return ret;
        }
    }
    ret = CommitLogged(hw, __func__);
    if (ret != 0) {
        return ret;
    }
    if (phy.type == kPhyTypeZbt) {
        ret = Read(hw, kM88ExtSpecControl, &data);
        if (ret != 0) {
            return ret;
        }
        ret = Write(hw, kM88ExtSpecControl, static_cast<uint16_t>((data & 0xFFE3) | 0x20));
    }
    return ret;
}

int32_t fumo_copper_link_setup_m88_gen2(fumo_hw *hw)
{
    fumo_phy_part &phy = hw->phy;
    uint16_t data = 0;
    int32_t ret = Read(hw, kM88SpecControl, &data);
    if (ret != 0) {
        return ret;
    }
    uint8_t mdix = phy.mdix;
    if (mdix == kMdiAutoGigOnly && phy.id == kPhyIdPage5) {
        // This PHY has no 1000BASE-T-only crossover mode.
        mdix = kMdiAuto;
    }
    data = static_cast<uint16_t>((data & ~kM88MdiMask) | M88MdiBits(mdix));
    data = WithPolarity(hw, data);

    if (phy.id == kPhyIdInternal) {
        ret = WriteWithoutCrsAndCommit(hw, data, __func__);
        if (ret != 0) {
            return ret;
        }
    }
    data = static_cast<uint16_t>((data & ~kM88DownshiftMask) | kM88DownshiftValue | kM88AssertCrsOnTx);
    ret = Write(hw, kM88SpecControl, data);
    if (ret != 0) {
        return ret;
    }
    ret = CommitLogged(hw, __func__);
    if (ret != 0) {
        return ret;
    }
    return fumo_set_ms_mode(hw);
}

int32_t fumo_copper_link_setup_kyt(fumo_hw *hw)
{
    fumo_phy_part &phy = hw->phy;
    int32_t ret = ResetPhy(hw);
    if (ret != 0) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, kResetError, __func__);
        return ret;
    }
    // The PHY needs time after its reset before it takes its settings.
    KepDelayMilliseconds(100);
    if (phy.type == kPhyTypeKyt) {
        ret = phy.ops.set_d3_lplu_state != nullptr ? phy.ops.set_d3_lplu_state(hw, false)
                                                   : fumo_set_d3_lplu_state_generic(hw, false);
        if (ret != 0) {
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Error Disabling LPLU D3\n", __func__);
            return ret;
        }
    }
    if (phy.ops.set_d0_lplu_state != nullptr) {
        ret = phy.ops.set_d0_lplu_state(hw, false);
        if (ret != 0) {
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Error Disabling LPLU D0\n", __func__);
            return ret;
        }
    }
    ret = SetMdiField(hw, kKytPortConfig, kKytMdiMask, kKytMdixForced, kKytMdiAuto);
    if (ret != 0) {
        return ret;
    }
    if (hw->mac.autoneg != 0) {
        if (phy.autoneg_advertised == kAdv1000FullBit) {
            // 1000 Mb/s alone: no smart speed, master/slave resolved by the setting below.
            ret = Modify(hw, kKytPortControl, kKytSmartSpeed, 0);
            if (ret != 0) {
                return ret;
            }
            ret = Modify(hw, kGigControl, kGigMsAuto, 0);
            if (ret != 0) {
                return ret;
            }
        }
        ret = fumo_set_ms_mode(hw);
    }
    return ret;
}

int32_t fumo_copper_link_setup_Q63(fumo_hw *hw)
{
    fumo_phy_part &phy = hw->phy;
    if (phy.reset_disable != 0) {
        return 0;
    }
    int32_t ret = 0;
    if (phy.type == kPhyTypeQ63C) {
        ret = ResetPhy(hw);
        if (ret != 0) {
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, kResetError, __func__);
            return ret;
        }
    }
    uint16_t spec = kQ63SpecBits;
    if (phy.type != kPhyTypeQ63A && phy.type != kPhyTypeQ63B) {
        spec |= kQ63SpecExtraBit;
    }
    ret = Modify(hw, kQ63SpecControl, 0, spec);
    if (ret != 0) {
        return ret;
    }
    ret = SetMdiField(hw, kQ63PortConfig, kQ63MdiMask, kQ63MdixForced, kQ63MdiAuto);
    if (ret != 0) {
        return ret;
    }
    return fumo_set_ms_mode(hw);
}
