// Link set-up, copper set-up, the link check and its per-generation steps,
// the link-up facts, the OBFF timer, platform power management and the PHY
// power-down of the LOM MACs.
#include "fumo_lom_mac.h"

#include "fumo_api.h"
#include "fumo_lom_i.h"
#include "fumo_lom_regs.h"
#include "fumo_mac.h"
#include "fumo_osdep.h"
#include "fumo_phy.h"
#include "fumo_phy_link.h"

#include "kepdebugcategories.h"
#include "kepos_debug.h"

using namespace fumo_lom_regs;
using namespace fumo_lom;

namespace {

constexpr uint32_t kIpgHalf10 = 0xFF;
constexpr uint32_t kIpgDefault = 8;
constexpr uint32_t kIpgLateFull10100 = 0xC;
constexpr uint16_t kReg772_28Keep = 0xF800;
constexpr uint16_t kReg772_28Slow = 1000;
constexpr uint16_t kReg772_28Gig = 250;
constexpr uint16_t kReg770_17Bit9 = 0x0200;
constexpr uint16_t kReg776_20FieldMask = 0x0FFC;   // bits 11-2
constexpr uint16_t kReg776_20FieldShift = 2;
constexpr uint16_t kReg776_20FieldMin = 24;
constexpr uint16_t kReg776_20FieldValue = 0x60;
constexpr uint16_t kReg776_20Slow = 0xC023;
constexpr uint16_t kReg770_16DuplexMask = 0x7000;
constexpr uint16_t kReg770_16HalfDuplex = 0x1000;
constexpr uint32_t kMdiReg28 = 28;
constexpr uint16_t kZavMdiBit7 = 0x0080;
constexpr uint16_t kZavMdiBit6 = 0x0040;
constexpr uint16_t kTrlwReg4Value = 0xFFFF;
constexpr uint16_t kTrlwReg9Bits = 0x003F;
constexpr uint32_t kObffValueMask = 0xFFFFF;
constexpr uint32_t kObffLowHalf = 0xFFFF;
constexpr uint32_t kLtrMaxSnoop = 0xA8;
constexpr uint32_t kLtrMaxNoSnoop = 0xAA;
constexpr uint32_t kLtrValueMask = 0x3FF;
constexpr uint32_t kLtrScaleShift = 10;
constexpr uint32_t kLtrScaleMask = 7;
constexpr uint32_t kLtrMaxScale = 5;
constexpr uint32_t kLtrScaleStep = 32;
constexpr uint32_t kObffMaxHighWater = 32;




// Device control: forced speed/duplex off, link set up by the MAC.
void ForceLinkUp(fumo_hw *hw)
{
    fumo_write_reg(hw, kCtrl, (fumo_read_reg(hw, kCtrl) & ~(kCtrlFrcSpd | kCtrlFrcDpx)) | kCtrlSlu);
}

// Step 3 of the link check: inter-packet gap, EMI and the speed-dependent
// PHY settings of MAC types 23 and above.
int32_t ConfigureLinkSpeed(fumo_hw *hw)
{
    const uint32_t type = hw->mac.type;
    uint16_t speed = 0;
    uint16_t duplex = 0;
    int32_t status = fumo_get_speed_and_duplex_copper_generic(hw, &speed, &duplex);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    uint32_t ipg = kIpgDefault;
    uint16_t emi = 1;
    if (duplex == FUMO_HALF_DUPLEX && speed == FUMO_SPEED_10) {
        ipg = kIpgHalf10;
        emi = 0;
    } else if (duplex != FUMO_HALF_DUPLEX && type > fumo_vog_dro &&
               (speed == FUMO_SPEED_10 || speed == FUMO_SPEED_100)) {
        ipg = kIpgLateFull10100;
    }
    fumo_write_reg(hw, kTipg, (fumo_read_reg(hw, kTipg) & ~kTipgIpgtMask) | ipg);
    status = fumo_acquire_phy(hw);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    status = fumo_write_emi_reg_locked(hw, type == fumo_vog2lan ? kEmiVog2Emi : kEmiLateEmi, emi);
    if (status == FUMO_SUCCESS && type >= fumo_vog_dro) {
        uint16_t value = 0;
        status = hw->phy.ops.read_reg_locked(hw, kReg772_28, &value);
        if (status == FUMO_SUCCESS) {
            const uint16_t field = speed == FUMO_SPEED_10 || speed == FUMO_SPEED_100 ? kReg772_28Slow : kReg772_28Gig;
            status = hw->phy.ops.write_reg_locked(hw, kReg772_28, static_cast<uint16_t>((value & kReg772_28Keep) | field));
        }
        if (status == FUMO_SUCCESS && speed == FUMO_SPEED_1000) {
            status = ModifyPhy(hw, kReg770_17, 0, kReg770_17Bit9, true);
        }
    }
    fumo_release_phy(hw);
    if (status != FUMO_SUCCESS || type < fumo_vog_kaw) {
        return status;
    }
    if (speed == FUMO_SPEED_1000) {
        uint16_t value = 0;
        status = fumo_read_phy_reg(hw, kReg776_20, &value);
        if (status == FUMO_SUCCESS && ((value & kReg776_20FieldMask) >> kReg776_20FieldShift) < kReg776_20FieldMin) {
            value = static_cast<uint16_t>((value & ~kReg776_20FieldMask) | (kReg776_20FieldValue << kReg776_20FieldShift));
            status = fumo_write_phy_reg(hw, kReg776_20, value);
        }
        return status;
    }
    return fumo_write_phy_reg(hw, kReg776_20, kReg776_20Slow);
}

uint32_t DecodeLtr(uint16_t code)
{
    return (code & kLtrValueMask) << (5 * ((code >> kLtrScaleShift) & kLtrScaleMask));
}

} // namespace

int32_t fumo_setup_link_rux8lan(fumo_hw *hw)
{
    Trace(__func__);
    fumo_fc_part &fc = hw->fc;
    if (fc.requested_mode == FUMO_FC_DEFAULT) {
        fc.requested_mode = FUMO_FC_FULL;
    }
    fc.current_mode = fc.requested_mode;
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: After fix-ups FlowControl is now = %x\n", __func__, fc.current_mode);
    if (ResetAllowed(hw) && hw->mac.ops.setup_physical_interface != nullptr) {
        const int32_t status = hw->mac.ops.setup_physical_interface(hw);
        if (status != FUMO_SUCCESS) {
            return status;
        }
    }
    fumo_write_reg(hw, kFcttv, fc.pause_time);
    if (hw->phy.type >= FUMO_PHY_TYPE_VOG && hw->phy.type <= FUMO_PHY_TYPE_VOG_EEE2) {
        fumo_write_reg(hw, kFcrtv, fc.refresh_time);
        const int32_t status = fumo_write_phy_reg(hw, kPauseTimeReg, fc.pause_time);
        if (status != FUMO_SUCCESS) {
            return status;
        }
    }
    return fumo_set_fc_watermarks_generic(hw);
}

int32_t fumo_setup_copper_link_rux8lan(fumo_hw *hw)
{
    Trace(__func__);
    ForceLinkUp(hw);
    int32_t status = fumo_write_trlw_reg_generic(hw, kTrlwReg4, kTrlwReg4Value);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    uint16_t value = 0;
    status = fumo_read_trlw_reg_generic(hw, kTrlwReg9, &value);
    if (status == FUMO_SUCCESS) {
        status = fumo_write_trlw_reg_generic(hw, kTrlwReg9, static_cast<uint16_t>(value | kTrlwReg9Bits));
    }
    if (status != FUMO_SUCCESS) {
        return status;
    }
    switch (hw->phy.type) {
    case FUMO_PHY_TYPE_Q63:
    case FUMO_PHY_TYPE_VOG_EEE:
        status = fumo_copper_link_setup_Q63(hw);
        break;
    case FUMO_PHY_TYPE_STV:
    case FUMO_PHY_TYPE_VOG:
        status = fumo_copper_link_setup_m88(hw);
        break;
    case FUMO_PHY_TYPE_KYT3:
        status = fumo_copper_link_setup_kyt(hw);
        break;
    case FUMO_PHY_TYPE_ZAV:
        status = fumo_read_phy_reg(hw, kMdiReg28, &value);
        if (status == FUMO_SUCCESS) {
            if (hw->phy.mdix == 1) {
                value = static_cast<uint16_t>(value & ~(kZavMdiBit7 | kZavMdiBit6));
            } else if (hw->phy.mdix == 2) {
                value = static_cast<uint16_t>((value & ~kZavMdiBit7) | kZavMdiBit6);
            } else {
                value = static_cast<uint16_t>(value | kZavMdiBit7);
            }
            status = fumo_write_phy_reg(hw, kMdiReg28, value);
        }
        break;
    default:
        break;
    }
    if (status != FUMO_SUCCESS) {
        return status;
    }
    return fumo_setup_copper_link_generic(hw);
}

int32_t fumo_setup_copper_link_vog_dro(fumo_hw *hw)
{
    Trace(__func__);
    ForceLinkUp(hw);
    const int32_t status = fumo_copper_link_setup_Q63(hw);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    return fumo_setup_copper_link_generic(hw);
}

int32_t fumo_check_for_copper_link_rux8lan(fumo_hw *hw)
{
    Trace(__func__);
    fumo_mac_part &mac = hw->mac;
    const uint32_t type = mac.type;
    if (mac.get_link_status == 0) {
        return FUMO_SUCCESS;
    }
    bool link = false;
    int32_t status = fumo_phy_has_link_generic(hw, 1, 0, &link);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    if (type == fumo_voglan) {
        status = fumo_k1_gig_workaround_zbt(hw, link);
        if (status != FUMO_SUCCESS) {
            return status;
        }
    }
    if (type >= fumo_vog2lan && link) {
        status = ConfigureLinkSpeed(hw);
        if (status != FUMO_SUCCESS) {
            return status;
        }
    }
    if (type >= fumo_vog_dro) {
        SetBits(hw, kReg24, kReg24LowBits);
        if (fumo_lom_k1_link_power_model(hw)) {
            status = fumo_k1_link_power_workaround_lom(hw, link);
            if (status != FUMO_SUCCESS) {
                return status;
            }
        }
        status = fumo_platform_pm_vog_dro(hw, link);
        if (status != FUMO_SUCCESS) {
            return status;
        }
        hw->dev_spec.rux8lan.eee_lp_ability = 0;
        uint32_t ext = fumo_read_reg(hw, kExtension10);
        if (type == fumo_vog_kaw) {
            ext = (ext & ~kExtension10Bit31) | (fumo_read_reg(hw, kReg0F18) & kExtension10Bit31);
        }
        fumo_write_reg(hw, kExtension10, ext);
    } else if (type >= fumo_voglan) {
        hw->dev_spec.rux8lan.eee_lp_ability = 0;
    }
    if (!link) {
        return FUMO_SUCCESS;
    }
    mac.get_link_status = 0;
    if (type == fumo_vog2lan) {
        status = fumo_k1_workaround_brn(hw);
        if (status != FUMO_SUCCESS) {
            return status;
        }
    }
    if (type == fumo_voglan || type == fumo_vog2lan) {
        if (hw->phy.type == FUMO_PHY_TYPE_VOG) {
            status = fumo_link_stall_workaround_zbt(hw);
            if (status != FUMO_SUCCESS) {
                return status;
            }
        }
        const bool half = (fumo_read_reg(hw, kStatus) & kStatusFullDuplex) == 0;
        status = ModifyPhy(hw, kReg770_16, kReg770_16DuplexMask, half ? kReg770_16HalfDuplex : 0, false);
        if (status != FUMO_SUCCESS) {
            return status;
        }
    }
    static_cast<void>(fumo_check_downshift_generic(hw));
    if (hw->phy.type == FUMO_PHY_TYPE_VOG_EEE2) {
        status = fumo_set_eee_voglan(hw);
        if (status != FUMO_SUCCESS) {
            return status;
        }
    }
    return fumo_complete_copper_link_up(hw, __func__);
}

int32_t fumo_get_link_up_info_rux8lan(fumo_hw *hw, uint16_t *speed, uint16_t *duplex)
{
    Trace(__func__);
    const int32_t status = fumo_get_speed_and_duplex_copper_generic(hw, speed, duplex);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    if (hw->mac.type == fumo_rux8lan && hw->phy.type == FUMO_PHY_TYPE_KYT3 && *speed == FUMO_SPEED_1000) {
        return fumo_trlw_lock_loss_workaround_rux8lan(hw);
    }
    return FUMO_SUCCESS;
}

int32_t fumo_set_obff_timer_vog_dro(fumo_hw *hw, uint32_t value)
{
    Trace(__func__);
    const uint32_t timer = (((value & kObffValueMask) * 256) / 1000) << 16;
    fumo_write_reg(hw, kObffControl, (fumo_read_reg(hw, kObffControl) & kObffLowHalf) | timer);
    return FUMO_SUCCESS;
}

int32_t fumo_platform_pm_vog_dro(fumo_hw *hw, bool link)
{
    Trace(__func__);
    uint32_t reg = kLtrRequirement;
    uint32_t highWater = 0;
    if (link) {
        reg |= kLtrSnoopAndNoSnoop;
        if (hw->mac.max_frame_size == 0) {
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: max_frame_size not set.\n", __func__);
            return FUMO_ERR_CONFIG;
        }
        uint16_t speed = 0;
        uint16_t duplex = 0;
        static_cast<void>(fumo_get_speed_and_duplex(hw, &speed, &duplex));
        if (speed == 0) {
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Speed not set.\n", __func__);
            return FUMO_ERR_CONFIG;
        }
        const int64_t rxa = fumo_read_reg(hw, kPba) & kPbaRxMask;
        int64_t latNs = rxa * 8192000 - static_cast<int64_t>(hw->mac.max_frame_size) * 16000;
        latNs = latNs < 0 ? 0 : latNs / speed;
        int64_t value = latNs;
        uint32_t scale = 0;
        while (value > static_cast<int64_t>(kLtrValueMask)) {
            value = (value + kLtrScaleStep - 1) / kLtrScaleStep;
            scale++;
        }
        if (scale > kLtrMaxScale) {
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Invalid LTR latency scale %d\n", __func__, scale);
            return FUMO_ERR_CONFIG;
        }
        uint16_t code = static_cast<uint16_t>(scale << kLtrScaleShift | static_cast<uint32_t>(value));
        uint16_t maxSnoop = 0;
        uint16_t maxNoSnoop = 0;
        fumo_read_pci_cfg(hw, kLtrMaxSnoop, &maxSnoop);
        fumo_read_pci_cfg(hw, kLtrMaxNoSnoop, &maxNoSnoop);
        const uint16_t maximum = DecodeLtr(maxSnoop) >= DecodeLtr(maxNoSnoop) ? maxSnoop : maxNoSnoop;
        if (DecodeLtr(maximum) < latNs) {
            code = maximum;
            latNs = DecodeLtr(maximum);
        }
        if (latNs != 0) {
            const int64_t mark = rxa - latNs * speed * 1000 / 8000000000LL;
            if (mark < 0 || mark >= kObffMaxHighWater) {
                KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Invalid high water mark %d\n", __func__, static_cast<int32_t>(mark));
                return FUMO_ERR_CONFIG;
            }
            highWater = static_cast<uint32_t>(mark);
        }
        reg |= static_cast<uint32_t>(code) * 0x10001u;
    }
    fumo_write_reg(hw, kLtrValue, reg);
    fumo_write_reg(hw, kObffThreshold, (fumo_read_reg(hw, kObffThreshold) & ~kObffThresholdMask) | highWater);
    SetBits(hw, kObffControl, kObffControlEnable);
    return FUMO_SUCCESS;
}

void fumo_power_down_phy_lom(fumo_hw *hw)
{
    Trace(__func__);
    if (fumo_check_mng_mode(hw) || fumo_check_reset_block(hw) != FUMO_SUCCESS) {
        return;
    }
    fumo_power_down_phy_copper(hw);
}
