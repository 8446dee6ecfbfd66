// Flow control of the generic MAC: the link set-up that chooses and programs
// it, the transmit configuration word of fiber/SerDes autonegotiation, the
// forced MAC setting, and the resolution against the link partner after
// link-up.
#include "fumo_mac.h"

#include "fumo_api.h"
#include "fumo_mac_regs.h"

#include "kepdebugcategories.h"
#include "kepos_debug.h"

using namespace fumo_mac_regs;

namespace {

// Transmit configuration words per flow-control mode (autonegotiation on,
// full duplex, and the pause bits the mode advertises).
constexpr uint32_t kTxcwNone = 0x80000020;
// Receive-only and full share one word, since the pause bits cannot express receive-only by
// itself. ResolveFlowControl tells the two apart later through requested_mode.
constexpr uint32_t kTxcwRxPause = 0x800001A0;
// Bit 7 (0x80) is the pause bit and bit 8 (0x100) the asymmetric one; transmit-only advertises
// just the latter.
constexpr uint32_t kTxcwTxPause = 0x80000120;
constexpr uint32_t kTxcwFull = 0x800001A0;

void Trace(const char *Function) { KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", Function); }

// The mode both ends agree on from the local and the partner's pause and
// asymmetric-pause bits.
void ResolveFlowControl(fumo_hw *hw, bool localPause, bool localAsym, bool partnerPause, bool partnerAsym,
                        const char *Function)
{
    // Both ends can do symmetric pause. Receive-only was advertised like full, so unless full was
    // requested the result is cut to receive-only here.
    if (localPause && partnerPause) {
        if (hw->fc.requested_mode == FUMO_FC_FULL) {
            hw->fc.current_mode = FUMO_FC_FULL;
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Flow Control = FULL.\n", Function);
        } else {
            hw->fc.current_mode = FUMO_FC_RX_PAUSE;
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Flow Control = Rx PAUSE frames only.\n", Function);
        }
    } else if (!localPause && localAsym && partnerPause && partnerAsym) {
        // This end advertised only the asymmetric bit and the partner both: the partner obeys
        // pause frames and this end may send them.
        hw->fc.current_mode = FUMO_FC_TX_PAUSE;
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Flow Control = Tx PAUSE frames only.\n", Function);
    } else if (localPause && localAsym && !partnerPause && partnerAsym) {
        // The mirror case: this end advertised both bits and the partner only the asymmetric one,
        // so only the partner sends pause frames.
        hw->fc.current_mode = FUMO_FC_RX_PAUSE;
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Flow Control = Rx PAUSE frames only.\n", Function);
    } else {
        // Any other combination gives no flow control, for example a local asymmetric bit alone
        // against a partner with the pause bit alone.
        hw->fc.current_mode = FUMO_FC_NONE;
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Flow Control = NONE.\n", Function);
    }
}

// Writes current_mode into the MAC, so it has to follow the resolution that sets that mode. The
// error is logged under the caller's name and passed on.
int32_t ForceMacFlowControl(fumo_hw *hw, const char *Function)
{
    const int32_t status = fumo_force_mac_fc_generic(hw);
    if (status != FUMO_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Error forcing flow control settings\n", Function);
    }
    return status;
}

// Copper with autonegotiation: the PHY's advertisement against the partner's.
int32_t ResolveCopper(fumo_hw *hw, const char *Function)
{
    uint16_t phyStatus = 0;
    int32_t status = fumo_read_phy_reg(hw, kPhyStatus, &phyStatus);
    if (status == FUMO_SUCCESS) {
        // The status register latches; the second read is the current state.
        status = fumo_read_phy_reg(hw, kPhyStatus, &phyStatus);
    }
    if (status != FUMO_SUCCESS) {
        return status;
    }
    // Unfinished negotiation is not an error: current_mode and the MAC bits stay as they were, and
    // the partner's ability is not read.
    if ((phyStatus & kPhyStatusAutonegComplete) == 0) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Copper PHY and Auto Neg has not completed.\n", Function);
        return FUMO_SUCCESS;
    }
    uint16_t local = 0;
    uint16_t partner = 0;
    status = fumo_read_phy_reg(hw, kPhyAutonegAdvertisement, &local);
    if (status == FUMO_SUCCESS) {
        status = fumo_read_phy_reg(hw, kPhyPartnerAbility, &partner);
    }
    if (status != FUMO_SUCCESS) {
        return status;
    }
    ResolveFlowControl(hw, (local & kPhyPause) != 0, (local & kPhyAsymmetricPause) != 0,
                       (partner & kPhyPause) != 0, (partner & kPhyAsymmetricPause) != 0, Function);
    // Only the duplex is used below; the speed is there because the query delivers both.
    uint16_t speed = 0;
    uint16_t duplex = 0;
    status = fumo_get_speed_and_duplex(hw, &speed, &duplex);
    if (status != FUMO_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Error getting link speed and duplex\n", Function);
        return status;
    }
    // PAUSE frames are defined for full duplex only, so half duplex overrides whatever was
    // resolved. This has to happen before the mode is forced into the MAC.
    if (duplex == FUMO_HALF_DUPLEX) {
        hw->fc.current_mode = FUMO_FC_NONE;
    }
    return ForceMacFlowControl(hw, Function);
}

// Internal SerDes with autonegotiation: the PCS advertisement against the
// partner's.
int32_t ResolveSerdes(fumo_hw *hw, const char *Function)
{
    // As for copper, unfinished negotiation returns success and changes nothing. No half-duplex
    // check follows in this path.
    if ((fumo_read_reg(hw, kPcsStatus) & kPcsStatusAutonegComplete) == 0) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: PCS Auto Neg has not completed.\n", Function);
        return FUMO_SUCCESS;
    }
    const uint32_t local = fumo_read_reg(hw, kPcsAdvertisement);
    const uint32_t partner = fumo_read_reg(hw, kPcsPartnerAbility);
    ResolveFlowControl(hw, (local & kPcsPause) != 0, (local & kPcsAsymmetricPause) != 0,
                       (partner & kPcsPause) != 0, (partner & kPcsAsymmetricPause) != 0, Function);
    // Software has done the resolution, so the PCS is told to take forced flow control before the
    // matching CTRL bits are written.
    fumo_write_reg(hw, kPcsControl, fumo_read_reg(hw, kPcsControl) | kPcsControlForceFlowControl);
    return ForceMacFlowControl(hw, Function);
}

} // namespace

// Settles the flow-control mode first, then sets up the physical interface, and writes the
// pause-frame registers and watermarks last. A failure in an earlier step returns before the later
// registers are written.
int32_t fumo_setup_link_generic(fumo_hw *hw)
{
    Trace(__func__);
    // Firmware that blocks PHY resets also owns the link.
    if (hw->phy.ops.check_reset_block != nullptr && hw->phy.ops.check_reset_block(hw) != FUMO_SUCCESS) {
        // The caller sees success although nothing was programmed and the flow-control modes were
        // not touched.
        return FUMO_SUCCESS;
    }
    if (hw->fc.requested_mode == FUMO_FC_DEFAULT) {
        // This MAC type gets full without consulting fumo_set_default_fc_generic; for the others a
        // failure there ends the set-up.
        if (hw->mac.type == fumo_Q71) {
            hw->fc.requested_mode = FUMO_FC_FULL;
        } else {
            const int32_t status = fumo_set_default_fc_generic(hw);
            if (status != FUMO_SUCCESS) {
                return status;
            }
        }
    }
    // The copy must come before the interface callback, because fumo_commit_fc_settings_generic
    // reads current_mode during a fiber or SerDes set-up. requested_mode stays as the wish that
    // ResolveFlowControl consults after link-up, while current_mode may change.
    hw->fc.current_mode = hw->fc.requested_mode;
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: After fix-ups FlowControl is now = %x\n", __func__,
                  static_cast<unsigned>(hw->fc.current_mode));
    // Unlike the reset-block callback, this one is required; without it the set-up ends in a
    // configuration error.
    if (hw->mac.ops.setup_physical_interface == nullptr) {
        return FUMO_ERR_CONFIG;
    }
    const int32_t status = hw->mac.ops.setup_physical_interface(hw);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Initializing the Flow Control address, type and timer regs\n", __func__);
    // These are written whatever the mode, even with flow control off, so that a mode resolved
    // later finds them ready.
    fumo_write_reg(hw, kFct, kFlowControlType);
    fumo_write_reg(hw, kFcah, kFlowControlAddressHigh);
    fumo_write_reg(hw, kFcal, kFlowControlAddressLow);
    fumo_write_reg(hw, kFcttv, hw->fc.pause_time);
    return fumo_set_fc_watermarks_generic(hw);
}

// Turns current_mode into the word the fiber or SerDes link partner will see. A mode other than
// the four listed is refused, leaving both the register and the saved copy unchanged.
int32_t fumo_commit_fc_settings_generic(fumo_hw *hw)
{
    Trace(__func__);
    uint32_t txcw = 0;
    switch (hw->fc.current_mode) {
    case FUMO_FC_NONE:
        txcw = kTxcwNone;
        break;
    case FUMO_FC_RX_PAUSE:
        txcw = kTxcwRxPause;
        break;
    case FUMO_FC_TX_PAUSE:
        txcw = kTxcwTxPause;
        break;
    case FUMO_FC_FULL:
        txcw = kTxcwFull;
        break;
    default:
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Flow control param set incorrectly\n", __func__);
        return FUMO_ERR_CONFIG;
    }
    fumo_write_reg(hw, kTxcw, txcw);
    // The copy lets the link code switch autonegotiation off and later write the full word back
    // without working it out again.
    hw->mac.txcw = txcw;
    return FUMO_SUCCESS;
}

// Writes current_mode into the CTRL flow-control bits. The register is written only after the mode
// proved valid, so a bad mode leaves the hardware unchanged.
int32_t fumo_force_mac_fc_generic(fumo_hw *hw)
{
    Trace(__func__);
    uint32_t ctrl = fumo_read_reg(hw, kCtrl);
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: hw->fc.current_mode = %u\n", __func__,
                  static_cast<unsigned>(hw->fc.current_mode));
    // Both bits are cleared first, so that going from full to receive-only really drops the
    // transmit bit.
    ctrl &= ~(kCtrlRxFlowControl | kCtrlTxFlowControl);
    switch (hw->fc.current_mode) {
    case FUMO_FC_NONE:
        break;
    case FUMO_FC_RX_PAUSE:
        ctrl |= kCtrlRxFlowControl;
        break;
    case FUMO_FC_TX_PAUSE:
        ctrl |= kCtrlTxFlowControl;
        break;
    case FUMO_FC_FULL:
        ctrl |= kCtrlRxFlowControl | kCtrlTxFlowControl;
        break;
    default:
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Flow control param set incorrectly\n", __func__);
        return FUMO_ERR_CONFIG;
    }
    fumo_write_reg(hw, kCtrl, ctrl);
    return FUMO_SUCCESS;
}

// Works in two steps: forces the current mode where the media calls for it, then resolves against
// the partner if autonegotiation is on. On copper the second step may therefore replace what the
// first has just written.
int32_t fumo_config_fc_after_link_up_generic(fumo_hw *hw)
{
    Trace(__func__);
    const uint32_t media = hw->phy.media_type;
    const bool fiberOrSerdes = media == FUMO_MEDIA_TYPE_FIBER || media == FUMO_MEDIA_TYPE_INTERNAL_SERDES;
    // Without autonegotiation results the MAC keeps the mode it was given.
    const bool force = hw->mac.autoneg_failed != 0 ? fiberOrSerdes : media == FUMO_MEDIA_TYPE_COPPER;
    // With autoneg_failed set, fiber and internal SerDes are forced and copper is not; with it
    // clear, only copper is.
    if (force) {
        const int32_t status = ForceMacFlowControl(hw, __func__);
        if (status != FUMO_SUCCESS) {
            return status;
        }
    }
    // With autonegotiation off there is no partner advertisement to compare, so the forced setting
    // stands.
    if (hw->mac.autoneg == 0) {
        return FUMO_SUCCESS;
    }
    if (media == FUMO_MEDIA_TYPE_COPPER) {
        return ResolveCopper(hw, __func__);
    }
    if (media == FUMO_MEDIA_TYPE_INTERNAL_SERDES) {
        return ResolveSerdes(hw, __func__);
    }
    // Plain fiber ends here without a software resolution of the partner's pause bits.
    return FUMO_SUCCESS;
}
