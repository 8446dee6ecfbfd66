// The Q36 generation's link and PHY routines: link set-up per media, the
// internal SerDes link state machine, the configuration-done wait,
// low-power link-up, the Q39 LED, manageability and PHY-hang checks, and
// the copper power-down.
#include "fumo_q36.h"

#include "fumo_mac.h"
#include "fumo_phy.h"
#include "fumo_phy_link.h"
#include "fumo_q36_i.h"

#include "kepdebugcategories.h"
#include "kepos_time.h"

using namespace fumo_q36;

namespace {

// The same delay is used before the read that counts and before each reread, so the five rereads
// add about 50 microseconds at most.
constexpr uint32_t kRxcwSettleUs = 10;
constexpr uint32_t kRxcwRereads = 5;

// KYT PHY registers of low-power link-up and SmartSpeed.
constexpr uint32_t kKytPowerManagement = 25;
constexpr uint16_t kKytD0Lplu = 0x0002;        // bit 1
constexpr uint32_t kKytPortConfig = 16;
constexpr uint16_t kKytSmartSpeed = 0x0080;    // bit 7

// Advertised speeds with which D3 low-power link-up may be on.
constexpr uint16_t kAllSpeedsAdvertised = 0x0F;
constexpr uint16_t kAllSpeedsWithGigabit = 0x2F;
constexpr uint16_t kTenOnlyAdvertised = 0x03;

constexpr uint32_t kLedModeBytes = 4;
constexpr uint32_t kLedModeLinkDown = 0x0E;
constexpr uint32_t kLedInvert = 0x40;          // bit 6 of a mode byte

// The two mode bits are 14 and 13 of this NVM word; either of them set counts as manageability.
constexpr uint16_t kMngWord = 15;
constexpr uint16_t kMngModeBits = 0x6000;

constexpr uint32_t kPhyHangRegister = 21;
constexpr uint32_t kPhyHangRegister2 = 10;

// Write the state move and its line.
void Move(fumo_hw *hw, uint32_t state, const char *line)
{
    // The line is used as the format string itself, so every literal passed in must contain
    // exactly one %s, which receives the function name.
    hw->dev_spec._Q36.serdes_link_state = state;
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, line, "fumo_check_for_serdes_link_Q36");
}

// A synchronized, valid receive configuration: the state machine proper.
int32_t SerdesSynchronized(fumo_hw *hw, uint32_t ctrl, uint32_t status, uint32_t rxcw)
{
    fumo_mac_part &mac = hw->mac;
    // The caller took these register values before the call. The decisions below rest on that one
    // snapshot, and a change in the link shows up at the next check.
    const bool linkUp = (status & kStatusLinkUp) != 0;
    const bool orderedSets = (rxcw & kRxcwOrderedSets) != 0;
    switch (hw->dev_spec._Q36.serdes_link_state) {
    case FUMO_SERDES_LINK_AUTONEG_COMPLETE:
        if (linkUp) {
            mac.serdes_has_link = 1;
            return FUMO_SUCCESS;
        }
        // No register is written here: autonegotiation was never switched off in this state, so
        // going back to waiting for it is enough.
        mac.serdes_has_link = 0;
        Move(hw, FUMO_SERDES_LINK_AUTONEG_PROGRESS, "%s: AN_UP     -> AN_PROG\n");
        return FUMO_SUCCESS;
    case FUMO_SERDES_LINK_FORCED_UP:
        // A forced link is reported as up for as long as no /C/ ordered sets arrive, without
        // looking at the link bit of STATUS.
        if (!orderedSets) {
            mac.serdes_has_link = 1;
            return FUMO_SUCCESS;
        }
        // The partner autonegotiates again: so do we.
        fumo_write_reg(hw, kTxcw, mac.txcw);
        // Writing mac.txcw back whole restores the autonegotiation bit that forcing had masked
        // out, and dropping set-link-up ends the forced state. Both are needed to undo what the
        // progress case does below.
        fumo_write_reg(hw, kCtrl, ctrl & ~kCtrlSetLinkUp);
        mac.serdes_has_link = 0;
        Move(hw, FUMO_SERDES_LINK_AUTONEG_PROGRESS, "%s: FORCED_UP -> AN_PROG\n");
        return FUMO_SUCCESS;
    case FUMO_SERDES_LINK_AUTONEG_PROGRESS: {
        // Ordered sets mean the partner negotiates. With the link bit set, the negotiation is
        // done; without it, the state falls to DOWN, and the next synchronized check starts
        // autonegotiation afresh.
        if (orderedSets) {
            if (linkUp) {
                mac.serdes_has_link = 1;
                Move(hw, FUMO_SERDES_LINK_AUTONEG_COMPLETE, "%s: AN_PROG   -> AN_UP\n");
            } else {
                mac.serdes_has_link = 0;
                Move(hw, FUMO_SERDES_LINK_DOWN, "%s: AN_PROG   -> DOWN\n");
            }
            return FUMO_SUCCESS;
        }
        // No /C/: the partner does not autonegotiate; force the link up.
        fumo_write_reg(hw, kTxcw, mac.txcw & ~kTxcwAutoneg);
        // Nothing is negotiated on a forced link, so full duplex is set by hand along with
        // set-link-up.
        fumo_write_reg(hw, kCtrl, ctrl | kCtrlSetLinkUp | kCtrlFullDuplex);
        // A flow-control error returns before the state moves, so the state remains
        // AUTONEG_PROGRESS and the next check may force the link again.
        const int32_t fc = fumo_config_fc_after_link_up_generic(hw);
        if (fc != FUMO_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Error config flow control\n", "fumo_check_for_serdes_link_Q36");
            return fc;
        }
        mac.serdes_has_link = 1;
        Move(hw, FUMO_SERDES_LINK_FORCED_UP, "%s: AN_PROG   -> FORCED_UP\n");
        return FUMO_SUCCESS;
    }
    // Takes DOWN and any value outside the four states, so an unexpected state also leads back to
    // autonegotiation.
    default:
        fumo_write_reg(hw, kTxcw, mac.txcw);
        fumo_write_reg(hw, kCtrl, ctrl & ~kCtrlSetLinkUp);
        mac.serdes_has_link = 0;
        Move(hw, FUMO_SERDES_LINK_AUTONEG_PROGRESS, "%s: DOWN      -> AN_PROG\n");
        return FUMO_SUCCESS;
    }
}

} // namespace

int32_t fumo_setup_link_Q36(fumo_hw *hw)
{
    Trace(__func__);
    // The range test relies on the MAC types from Q38 to the Q39 sibling being consecutive. Only
    // the default request is replaced, and this must happen before the generic set-up reads the
    // mode; an explicit request stays as it is.
    if (hw->mac.type >= fumo_Q38 && hw->mac.type <= fumo_Q39_sibling && hw->fc.requested_mode == FUMO_FC_DEFAULT) {
        hw->fc.requested_mode = FUMO_FC_FULL;
    }
    return fumo_setup_link_generic(hw);
}

int32_t fumo_setup_copper_link_Q36(fumo_hw *hw)
{
    Trace(__func__);
    // One write sets link-up and clears both speed bits: a CTRL value of 0x1801 becomes 0x0041.
    fumo_write_reg(hw, kCtrl, (fumo_read_reg(hw, kCtrl) | kCtrlSetLinkUp) & ~kCtrlSpeedBits);
    int32_t status = FUMO_SUCCESS;
    // The choice goes by PHY type, so fumo_init_phy_params_Q36 must have run. A board without a
    // PHY ends in the error return, although CTRL has been written by then.
    switch (hw->phy.type) {
    case FUMO_PHY_TYPE_M88:
    case FUMO_PHY_TYPE_STV:
        status = fumo_copper_link_setup_m88(hw);
        break;
    case FUMO_PHY_TYPE_KYT2:
        status = fumo_copper_link_setup_kyt(hw);
        break;
    default:
        return FUMO_ERR_PHY;
    }
    if (status != FUMO_SUCCESS) {
        return status;
    }
    // The generic part runs only after the PHY's own set-up has succeeded.
    return fumo_setup_copper_link_generic(hw);
}

int32_t fumo_setup_fiber_serdes_link_Q36(fumo_hw *hw)
{
    Trace(__func__);
    if (hw->mac.type == fumo_Q36 || hw->mac.type == fumo_Q36_sibling) {
        fumo_write_reg(hw, kSerdesControl, kSerdesControlValue);
    }
    return fumo_setup_fiber_serdes_link_generic(hw);
}

// The outcome is in mac.serdes_has_link and the stored state, not in the return value: a link that
// is down still returns success. Only a flow-control failure comes back as an error.
int32_t fumo_check_for_serdes_link_Q36(fumo_hw *hw)
{
    Trace(__func__);
    const uint32_t ctrl = fumo_read_reg(hw, kCtrl);
    const uint32_t status = fumo_read_reg(hw, kStatus);
    static_cast<void>(fumo_read_reg(hw, kRxcw));
    // The receive configuration settles after a read: the second read counts.
    KepDelayMicroseconds(kRxcwSettleUs);
    uint32_t rxcw = fumo_read_reg(hw, kRxcw);
    if ((rxcw & kRxcwSynchronized) != 0 && (rxcw & kRxcwInvalid) == 0) {
        return SerdesSynchronized(hw, ctrl, status, rxcw);
    }
    // Synchronized but invalid may be passing, so the register is sampled again. Only a sample
    // that is invalid and not synchronized with /C/ ends the loop early.
    if ((rxcw & kRxcwSynchronized) != 0) {
        uint32_t i = 0;
        for (; i < kRxcwRereads; i++) {
            KepDelayMicroseconds(kRxcwSettleUs);
            rxcw = fumo_read_reg(hw, kRxcw);
            const bool syncWithC = (rxcw & kRxcwSynchronized) != 0 && (rxcw & kRxcwOrderedSets) != 0;
            if ((rxcw & kRxcwInvalid) != 0 && !syncWithC) {
                break;
            }
        }
        // The counter reaches 5 only if no sample broke the loop. After a break it is at most 4,
        // and control falls through to DOWN.
        if (i == kRxcwRereads) {
            // Synchronized with /C/ but invalid all along: autonegotiate again.
            fumo_write_reg(hw, kTxcw, fumo_read_reg(hw, kTxcw) | kTxcwAutoneg);
            hw->mac.serdes_has_link = 0;
            Move(hw, FUMO_SERDES_LINK_AUTONEG_PROGRESS, "%s: ANYSTATE  -> AN_PROG\n");
            return FUMO_SUCCESS;
        }
    }
    // Reached without synchronization or after a break in the rereads. TXCW and CTRL are left
    // alone; the restart is written once a later check finds a valid, synchronized signal in the
    // DOWN state.
    hw->mac.serdes_has_link = 0;
    Move(hw, FUMO_SERDES_LINK_DOWN, "%s: ANYSTATE  -> DOWN\n");
    return FUMO_SUCCESS;
}

// The bit is tested before the first pause, so a finished configuration costs no delay. Running
// out of tries is an error for the caller.
int32_t fumo_get_cfg_done_Q36(fumo_hw *hw)
{
    Trace(__func__);
    for (uint32_t i = 0; i < kCfgDoneTries; i++) {
        if ((fumo_read_reg(hw, kEemngctl) & kEemngctlCfgDone) != 0) {
            return FUMO_SUCCESS;
        }
        KepDelayMilliseconds(1);
    }
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: MNG configuration cycle has not completed.\n", __func__);
    return FUMO_ERR_RESET;
}

int32_t fumo_set_d0_lplu_state_Q36(fumo_hw *hw, bool active)
{
    Trace(__func__);
    fumo_phy_ops &ops = hw->phy.ops;
    // Without a read routine, as on boards whose PHY initializer returned early, there is nothing
    // to switch and the call counts as done.
    if (ops.read_reg == nullptr) {
        return FUMO_SUCCESS;
    }
    uint16_t power = 0;
    int32_t status = ops.read_reg(hw, kKytPowerManagement, &power);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    uint16_t port = 0;
    if (active) {
        status = ops.write_reg(hw, kKytPowerManagement, static_cast<uint16_t>(power | kKytD0Lplu));
        if (status != FUMO_SUCCESS) {
            return status;
        }
        // SmartSpeed off while low-power link-up is on.
        status = ops.read_reg(hw, kKytPortConfig, &port);
        if (status != FUMO_SUCCESS) {
            return status;
        }
        return ops.write_reg(hw, kKytPortConfig, static_cast<uint16_t>(port & ~kKytSmartSpeed));
    }
    // The result is dropped on purpose of the flow here: the SmartSpeed setting below is still
    // restored if this write fails.
    static_cast<void>(ops.write_reg(hw, kKytPowerManagement, static_cast<uint16_t>(power & ~kKytD0Lplu)));
    // Any setting other than on or off means that the PHY's SmartSpeed bit is to stay as it is.
    if (hw->phy.smart_speed != FUMO_SMART_SPEED_ON && hw->phy.smart_speed != FUMO_SMART_SPEED_OFF) {
        return FUMO_SUCCESS;
    }
    status = ops.read_reg(hw, kKytPortConfig, &port);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    port = hw->phy.smart_speed == FUMO_SMART_SPEED_ON ? static_cast<uint16_t>(port | kKytSmartSpeed)
                                                       : static_cast<uint16_t>(port & ~kKytSmartSpeed);
    return ops.write_reg(hw, kKytPortConfig, port);
}

// The Q39 pair keeps this switch in a MAC register, so no PHY access is made and the function has
// no failure path.
int32_t fumo_set_d0_lplu_state_Q39(fumo_hw *hw, bool active)
{
    Trace(__func__);
    uint32_t ctrl = fumo_read_reg(hw, kPhyCtrl);
    ctrl = active ? ctrl | kPhyCtrlD0Lplu : ctrl & ~kPhyCtrlD0Lplu;
    fumo_write_reg(hw, kPhyCtrl, ctrl);
    return FUMO_SUCCESS;
}

int32_t fumo_set_d3_lplu_state_Q39(fumo_hw *hw, bool active)
{
    Trace(__func__);
    uint32_t ctrl = fumo_read_reg(hw, kPhyCtrl);
    // Switching off always clears the bit. Switching on sets it only for the three listed
    // advertisements; with another one, such as 0x0C, the register is written back as it was read.
    if (!active) {
        ctrl &= ~kPhyCtrlD3Lplu;
    } else {
        const uint16_t advertised = hw->phy.autoneg_advertised;
        if (advertised == kAllSpeedsAdvertised || advertised == kAllSpeedsWithGigabit ||
            advertised == kTenOnlyAdvertised) {
            ctrl |= kPhyCtrlD3Lplu;
        }
    }
    fumo_write_reg(hw, kPhyCtrl, ctrl);
    return FUMO_SUCCESS;
}

int32_t fumo_led_on_Q39(fumo_hw *hw)
{
    Trace(__func__);
    // Works on a local copy, so the stored mode stays free of the inversion and the next call
    // starts from the same value.
    uint32_t ledctl = hw->mac.ledctl_mode2;
    if ((fumo_read_reg(hw, kStatus) & kStatusLinkUp) == 0) {
        for (uint32_t i = 0; i < kLedModeBytes; i++) {
            const uint32_t shift = 8 * i;
            // The whole byte must equal 0x0E. With the link down, such a byte becomes 0x4E, while
            // a byte that already carries the invert bit does not match and is left alone.
            if (((ledctl >> shift) & 0xFF) == kLedModeLinkDown) {
                ledctl |= kLedInvert << shift;
            }
        }
    }
    fumo_write_reg(hw, kLedctl, ledctl);
    return FUMO_SUCCESS;
}

bool fumo_check_mng_mode_Q39(fumo_hw *hw)
{
    Trace(__func__);
    uint16_t word = 0;
    // A missing read routine or a failed read is reported as no manageability, which lets the
    // copper power-down go on to its next condition.
    if (hw->nvm.ops.read == nullptr || hw->nvm.ops.read(hw, kMngWord, 1, &word) != FUMO_SUCCESS) {
        return false;
    }
    return (word & kMngModeBits) != 0;
}

bool fumo_check_phy_Q39(fumo_hw *hw)
{
    Trace(__func__);
    fumo_phy_ops &ops = hw->phy.ops;
    if (ops.read_reg == nullptr) {
        return false;
    }
    uint16_t value = 0;
    // True needs two matches: all 16 bits set in the first register and all of the low byte set in
    // the second. A failed read counts as no hang.
    if (ops.read_reg(hw, kPhyHangRegister, &value) != FUMO_SUCCESS || value != 0xFFFF) {
        return false;
    }
    if (ops.read_reg(hw, kPhyHangRegister2, &value) != FUMO_SUCCESS) {
        return false;
    }
    return (value & 0xFF) == 0xFF;
}

void fumo_power_down_phy_copper_Q36(fumo_hw *hw)
{
    Trace(__func__);
    if (hw->phy.ops.check_reset_block == nullptr) {
        return;
    }
    // A missing check counts as no manageability. The PHY stays powered while manageability is on,
    // and the && below then skips the reset-block query too.
    const bool manageability = hw->mac.ops.check_mng_mode != nullptr && hw->mac.ops.check_mng_mode(hw);
    if (!manageability && hw->phy.ops.check_reset_block(hw) == FUMO_SUCCESS) {
        fumo_power_down_phy_copper(hw);
    }
}
