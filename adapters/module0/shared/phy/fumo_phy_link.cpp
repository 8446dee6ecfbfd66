// Autonegotiation advertisement, restart and wait, master/slave and the
// generic copper link set-up.
#include "fumo_mac.h"
#include "fumo_phy.h"
#include "fumo_phy_link.h"
#include "fumo_phy_link_i.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepos_time.h"

using namespace fumo_link;

namespace {

bool IsGpy(const fumo_hw *hw) { return hw->phy.id == kPhyIdGpy; }

}  // namespace

int32_t fumo_phy_setup_autoneg(fumo_hw *hw)
{
    fumo_phy_part &phy = hw->phy;
    phy.autoneg_advertised = static_cast<uint16_t>(phy.autoneg_advertised & phy.autoneg_mask);
    const bool gig = (phy.autoneg_mask & kAdv1000FullBit) != 0;
    const bool mmd = (phy.autoneg_mask & kAdv2500FullBit) != 0 && IsGpy(hw);

    uint16_t adv = 0;
    uint16_t gig_ctrl = 0;
    uint16_t mmd_ctrl = 0;
    int32_t ret = Read(hw, kAutonegAdv, &adv);
    if (ret != 0) {
        return ret;
    }
    if (gig) {
        ret = Read(hw, kGigControl, &gig_ctrl);
        if (ret != 0) {
            return ret;
        }
    }
    if (mmd) {
        ret = fumo_read_xmdio_reg(hw, kMmd2500Control, kMmdAutonegDevice, &mmd_ctrl);
        if (ret != 0) {
            return ret;
        }
    }

    adv = static_cast<uint16_t>(adv & ~kAdvSpeedMask);
    gig_ctrl = static_cast<uint16_t>(gig_ctrl & ~(kGig1000Full | kGig1000Half));
    const uint16_t want = phy.autoneg_advertised;
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: autoneg_advertised %x\n", __func__, want);

    if ((want & kAdv10HalfBit) != 0) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Advertise 10mb Half duplex\n", __func__);
        adv |= kAdv10Half;
    }
    if ((want & kAdv10FullBit) != 0) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Advertise 10mb Full duplex\n", __func__);
        adv |= kAdv10Full;
    }
    if ((want & kAdv100HalfBit) != 0) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Advertise 100mb Half duplex\n", __func__);
        adv |= kAdv100Half;
    }
    if ((want & kAdv100FullBit) != 0) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Advertise 100mb Full duplex\n", __func__);
        adv |= kAdv100Full;
    }
    // 1000 Mb/s half duplex is not supported.
    if ((want & kAdv1000HalfBit) != 0) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Advertise 1000mb Half duplex request denied!\n", __func__);
    }
    if ((want & kAdv1000FullBit) != 0) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Advertise 1000mb Full duplex\n", __func__);
        gig_ctrl |= kGig1000Full;
    }
    if ((want & kAdv2500HalfBit) != 0) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Advertise 2500mb Half duplex request denied!\n", __func__);
    }
    if ((want & kAdv2500FullBit) != 0) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Advertise 2500mb Full duplex\n", __func__);
        mmd_ctrl |= kMmd2500Full;
    } else {
        mmd_ctrl = static_cast<uint16_t>(mmd_ctrl & ~kMmd2500Full);
    }

    switch (hw->fc.current_mode) {
    case FUMO_FC_NONE:
        adv = static_cast<uint16_t>(adv & ~(kAdvAsmDir | kAdvPause));
        break;
    case FUMO_FC_RX_PAUSE:
    case FUMO_FC_FULL:
        // Receive-only pause cannot be advertised alone: both bits are set
        // and the MAC side keeps from sending pause frames.
        adv |= kAdvAsmDir | kAdvPause;
        break;
    case FUMO_FC_TX_PAUSE:
        adv |= kAdvAsmDir;
        adv = static_cast<uint16_t>(adv & ~kAdvPause);
        break;
    default:
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Flow control param set incorrectly\n", __func__);
        return FUMO_ERR_CONFIG;
    }

    ret = Write(hw, kAutonegAdv, adv);
    if (ret != 0) {
        return ret;
    }
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Auto-Neg Advertising %x\n", __func__, adv);
    if (gig) {
        ret = Write(hw, kGigControl, gig_ctrl);
        if (ret != 0) {
            return ret;
        }
    }
    if (mmd) {
        ret = fumo_write_xmdio_reg(hw, kMmd2500Control, kMmdAutonegDevice, mmd_ctrl);
    }
    return ret;
}

int32_t fumo_wait_autoneg(fumo_hw *hw)
{
    int32_t ret = 0;
    for (uint32_t i = 0; i < 45; i++) {
        uint16_t status = 0;
        ret = Read(hw, kPhyStatus, &status);
        if (ret != 0) {
            break;
        }
        ret = Read(hw, kPhyStatus, &status);
        if (ret != 0) {
            break;
        }
        if ((status & kStatusAutonegComplete) != 0) {
            break;
        }
        KepDelayMilliseconds(100);
    }
    return ret;
}

int32_t fumo_copper_link_autoneg(fumo_hw *hw)
{
    fumo_phy_part &phy = hw->phy;
    phy.autoneg_advertised = static_cast<uint16_t>(phy.autoneg_advertised & phy.autoneg_mask);
    if (phy.autoneg_advertised == 0) {
        phy.autoneg_advertised = phy.autoneg_mask;
    }
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Reconfiguring auto-neg advertisement params\n", __func__);
    int32_t ret = fumo_phy_setup_autoneg(hw);
    if (ret != 0) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Error Setting up Auto-Negotiation\n", __func__);
        return ret;
    }
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Restarting Auto-Neg\n", __func__);
    ret = Modify(hw, kPhyControl, 0, kCtrlAutonegEnable | kCtrlRestartAutoneg);
    if (ret != 0) {
        return ret;
    }
    if (phy.autoneg_wait_to_complete != 0) {
        ret = fumo_wait_autoneg(hw);
        if (ret != 0) {
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Error while waiting for autoneg to complete\n", __func__);
            return ret;
        }
    }
    hw->mac.get_link_status = 1;
    return ret;
}

int32_t fumo_setup_copper_link_generic(fumo_hw *hw)
{
    int32_t ret = 0;
    if (hw->mac.autoneg != 0) {
        ret = fumo_copper_link_autoneg(hw);
        if (ret != 0) {
            return ret;
        }
    } else {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Forcing Speed and Duplex\n", __func__);
        ret = hw->phy.ops.force_speed_duplex != nullptr ? hw->phy.ops.force_speed_duplex(hw) : FUMO_ERR_CONFIG;
        if (ret != 0) {
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Error Forcing Speed and Duplex\n", __func__);
            return ret;
        }
    }
    bool link = false;
    ret = fumo_phy_has_link_generic(hw, 10, 10, &link);
    if (ret != 0) {
        return ret;
    }
    if (link) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Valid link established!!!\n", __func__);
        SetCollisionDistance(hw);
        ret = fumo_config_fc_after_link_up_generic(hw);
    } else {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Unable to establish link!!!\n", __func__);
    }
    return ret;
}

int32_t fumo_set_ms_mode(fumo_hw *hw)
{
    fumo_phy_part &phy = hw->phy;
    uint16_t ctrl = 0;
    int32_t ret = Read(hw, kGigControl, &ctrl);
    if (ret != 0) {
        return ret;
    }
    if ((ctrl & kGigMsAuto) == 0) {
        phy.original_ms_type = kMsAuto;
    } else if ((ctrl & kGigMsMaster) != 0) {
        phy.original_ms_type = kMsForceMaster;
    } else {
        phy.original_ms_type = kMsForceSlave;
    }
    switch (phy.ms_type) {
    case kMsForceSlave:
        ctrl = static_cast<uint16_t>((ctrl | kGigMsAuto) & ~kGigMsMaster);
        break;
    case kMsAuto:
        ctrl = static_cast<uint16_t>(ctrl & ~kGigMsAuto);
        break;
    case kMsForceMaster:
        ctrl |= kGigMsAuto | kGigMsMaster;
        break;
    default:
        break;
    }
    return Write(hw, kGigControl, ctrl);
}
