// Q19 and Q30 link: copper set-up with the m88 PHY, the MAC's speed and
// duplex from the PHY, the forced-10 Mb/s polarity reversal workaround, the
// copper link check with the TBI store-bad-packets switch, and the fiber
// set-up and check that force the link when the partner sends no /C/.
#include "fumo_q19.h"

#include "fumo_legacy_i.h"
#include "fumo_mac.h"
#include "fumo_phy_link.h"
#include "fumo_phy_link_i.h"

#include "kepdebugcategories.h"
#include "kepos_time.h"

using namespace fumo_legacy;

namespace {

// Copper set-up prepares the PHY, negotiates or forces the speed, then waits briefly for link; if
// none comes it still succeeds, and the periodic link check finishes the MAC and flow control
// settings later. On Q19 the MAC runs with forced speed and duplex copied from the PHY after each
// link-up, while Q30 needs just the collision distance. The copper check acts when get_link_status
// is set and clears it on link, and it keeps the store-bad-packets flag and the receive control
// bit in step. The fiber check uses autoneg_failed to give the partner one extra pass before
// forcing.
constexpr uint32_t kCopperLinkTries = 10;
constexpr uint32_t kCopperLinkIntervalUs = 10;
constexpr uint32_t kPolarityLinkTries = 20;
constexpr uint32_t kPolarityLinkIntervalUs = 100000;
constexpr uint32_t kFiberSettleMs = 1;

// PHY specific status (17): duplex and the resolved speed.
constexpr uint32_t kPhySpecificStatus = 17;
constexpr uint16_t kPssrFullDuplex = 0x2000;       // bit 13
constexpr uint16_t kPssrSpeedMask = 0xC000;        // bits 15-14
constexpr uint16_t kPssrSpeed1000 = 0x8000;
constexpr uint16_t kPssrSpeed100 = 0x4000;

// The polarity reversal workaround: the m88's transmitter behind page
// register 29 / data register 30.
constexpr uint32_t kPhyPageSelect = 29;
constexpr uint32_t kPhyPageData = 30;
constexpr uint16_t kTransmitterPage = 0x0019;
constexpr uint16_t kTransmitterOff = 0xFFFF;
constexpr uint16_t kTransmitterSteps[] = {0xFFF0, 0xFF00, 0x0000};
constexpr uint32_t kPhyStatusRegister = 1;
constexpr uint16_t kPhyStatusLinkOnly = 0x0004;    // anything else set: not settled
constexpr uint32_t kSettleTries = 20;
constexpr uint32_t kSettleRetryMs = 100;
constexpr uint32_t kTransmitterOffMs = 1000;
constexpr uint32_t kTransmitterStepMs = 50;

// Interrupts the link check re-arms after the workaround.
constexpr uint32_t kIcrLinkStatusChange = 0x00000004;  // bit 2
constexpr uint32_t kImsLinkInterrupts = 0x0000009D;

bool Forced10(const fumo_hw *hw)
{
    // True for 10 Mb/s half or full duplex, the speeds that need the polarity workaround.
    return (hw->mac.forced_speed_duplex & (fumo_link::kAdv10HalfBit | fumo_link::kAdv10FullBit)) != 0;
}

// Collision distance (Q30) or the MAC's speed and duplex from the PHY (Q19).
int32_t ConfigureMacAfterLink(fumo_hw *hw)
{
    if (hw->mac.type == fumo_Q30) {
        fumo_config_collision_dist(hw);
        return FUMO_SUCCESS;
    }
    return fumo_config_mac_to_phy_Q19(hw);
}

int32_t Link(fumo_hw *hw, uint32_t tries, uint32_t interval, bool *up)
{
    return fumo_phy_has_link_generic(hw, tries, interval, up);
}

} // namespace

int32_t fumo_setup_copper_link_Q19(fumo_hw *hw)
{
    Trace(__func__);
    uint32_t ctrl = fumo_read_reg(hw, kCtrl) | kCtrlSetLinkUp;
    if (hw->mac.type == fumo_Q19) {
        // The force bits must be in place on Q19 because its speed and duplex are later written by
        // fumo_config_mac_to_phy_Q19. The write precedes the PHY reset.
        fumo_write_reg(hw, kCtrl, ctrl | kCtrlForceBits);
        const int32_t status = fumo_phy_hw_reset(hw);
        if (status != FUMO_SUCCESS) {
            return status;
        }
        hw->phy.reset_disable = 0;
    } else {
        // Q30 runs with the force bits clear, so after link-up there is no speed to copy from the
        // PHY.
        fumo_write_reg(hw, kCtrl, ctrl & ~kCtrlForceBits);
    }
    int32_t status = fumo_copper_link_setup_m88(hw);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    if (hw->mac.autoneg != 0) {
        status = fumo_copper_link_autoneg(hw);
        if (status != FUMO_SUCCESS) {
            return status;
        }
    } else {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Forcing Speed and Duplex\n", __func__);
        status = fumo_phy_force_speed_duplex_Q19(hw);
        if (status != FUMO_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Error Forcing Speed and Duplex\n", __func__);
            return status;
        }
    }
    bool up = false;
    status = Link(hw, kCopperLinkTries, kCopperLinkIntervalUs, &up);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    // No link within 10 tries of 10 microseconds is not an error: the cable may be out, and
    // fumo_check_for_copper_link_Q19 does the remaining steps when link appears.
    if (!up) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Unable to establish link!!!\n", __func__);
        return FUMO_SUCCESS;
    }
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Valid link established!!!\n", __func__);
    status = ConfigureMacAfterLink(hw);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    return fumo_config_fc_after_link_up_generic(hw);
}

int32_t fumo_config_mac_to_phy_Q19(fumo_hw *hw)
{
    Trace(__func__);
    // Without a PHY read function there is nothing to copy, and the control register is left as it
    // is.
    if (hw->phy.ops.read_reg == nullptr) {
        return FUMO_SUCCESS;
    }
    uint32_t ctrl = fumo_read_reg(hw, kCtrl);
    uint16_t pssr = 0;
    const int32_t status = hw->phy.ops.read_reg(hw, kPhySpecificStatus, &pssr);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    // The old speed and duplex are cleared first, so that a half duplex or 10 Mb/s result, which
    // sets no bit below, does not keep the previous values. A status of 0x6000 gives 100 Mb/s full
    // duplex; 0x8000 gives 1000 Mb/s half duplex.
    ctrl &= ~(kCtrlFullDuplex | kCtrlInvertLoss | kCtrlSpeedBits);
    ctrl |= kCtrlForceBits;
    if ((pssr & kPssrFullDuplex) != 0) {
        ctrl |= kCtrlFullDuplex;
    }
    fumo_config_collision_dist(hw);
    if ((pssr & kPssrSpeedMask) == kPssrSpeed1000) {
        ctrl |= kCtrlSpeed1000;
    } else if ((pssr & kPssrSpeedMask) == kPssrSpeed100) {
        ctrl |= kCtrlSpeed100;
    }
    // Speed and duplex go to the device in one write, after the PHY has been read without error; a
    // failed read leaves the MAC unchanged.
    fumo_write_reg(hw, kCtrl, ctrl);
    return FUMO_SUCCESS;
}

int32_t fumo_phy_force_speed_duplex_Q19(fumo_hw *hw)
{
    Trace(__func__);
    const int32_t status = fumo_phy_force_speed_duplex_m88(hw);
    // The workaround runs only after the PHY was forced without error, and its status then becomes
    // the result.
    if (status == FUMO_SUCCESS && hw->mac.autoneg == 0 && Forced10(hw)) {
        return fumo_polarity_reversal_workaround_Q19(hw);
    }
    return status;
}

int32_t fumo_polarity_reversal_workaround_Q19(fumo_hw *hw)
{
    Trace(__func__);
    if (hw->phy.ops.write_reg == nullptr) {
        return FUMO_SUCCESS;
    }
    auto write = [hw](uint32_t reg, uint16_t value) { return hw->phy.ops.write_reg(hw, reg, value); };
    // Transmitter off.
    int32_t status = write(kPhyPageSelect, kTransmitterPage);
    if (status == FUMO_SUCCESS) {
        status = write(kPhyPageData, kTransmitterOff);
    }
    if (status == FUMO_SUCCESS) {
        // The page register is put back to 0 after each use of the transmitter page, here and at
        // the end of the power-up steps.
        status = write(kPhyPageSelect, 0);
    }
    if (status != FUMO_SUCCESS) {
        return status;
    }
    // Wait until the link partner's state settled.
    for (uint32_t i = 0; i < kSettleTries; i++) {
        uint16_t value = 0;
        // The status is read twice because the link bit latches low: the first read can report an
        // old link loss, the second gives the present state.
        status = fumo_read_phy_reg(hw, kPhyStatusRegister, &value);
        if (status == FUMO_SUCCESS) {
            status = fumo_read_phy_reg(hw, kPhyStatusRegister, &value);
        }
        if (status != FUMO_SUCCESS) {
            return status;
        }
        // The wait ends early when no bit other than the link bit is set. Otherwise it runs out
        // after 20 rounds of 100 ms, about 2 seconds, and the work goes on without an error.
        if ((value & ~kPhyStatusLinkOnly) == 0) {
            break;
        }
        KepDelayMilliseconds(kSettleRetryMs);
    }
    KepDelayMilliseconds(kTransmitterOffMs);
    // Transmitter back on in steps.
    status = write(kPhyPageSelect, kTransmitterPage);
    // Each value is written 50 ms after the write before it, which brings the transmitter back
    // gradually. The status is tested at the top of the loop, so it covers the page select as well
    // as the previous step; the last step is tested after the loop.
    for (uint16_t step : kTransmitterSteps) {
        if (status != FUMO_SUCCESS) {
            return status;
        }
        KepDelayMilliseconds(kTransmitterStepMs);
        status = write(kPhyPageData, step);
    }
    if (status == FUMO_SUCCESS) {
        status = write(kPhyPageSelect, 0);
    }
    if (status != FUMO_SUCCESS) {
        return status;
    }
    bool up = false;
    // Waits up to 20 times 100 ms for the link to return. Whether it did is not reported: the
    // result covers just the PHY accesses.
    return Link(hw, kPolarityLinkTries, kPolarityLinkIntervalUs, &up);
}

int32_t fumo_check_for_copper_link_Q19(fumo_hw *hw)
{
    Trace(__func__);
    // The flag marks a link state that needs looking at; while it is clear the PHY is not read at
    // all.
    if (hw->mac.get_link_status == 0) {
        return FUMO_SUCCESS;
    }
    bool up = false;
    int32_t status = Link(hw, 1, 0, &up);
    if (status != FUMO_SUCCESS || !up) {
        return status;
    }
    // Cleared only once link is seen, so without link the next call checks again.
    hw->mac.get_link_status = 0;
    static_cast<void>(fumo_check_downshift_generic(hw));
    if (hw->mac.autoneg == 0) {
        if (!Forced10(hw)) {
            // With forced settings there is no negotiation result to apply, and FUMO_ERR_CONFIG
            // tells the caller so although the link is up. The forced 10 Mb/s branch below ends
            // with the same code.
            return FUMO_ERR_CONFIG;
        }
        // The workaround switches the transmitter off and on and so changes the link itself;
        // interrupts stay masked while it runs.
        fumo_write_reg(hw, kImc, kAllInterrupts);
        static_cast<void>(fumo_polarity_reversal_workaround_Q19(hw));
        // Causes that arrived meanwhile are raised again through kIcs, except the link change: it
        // would report the workaround's own link drop. The mask written afterwards includes bit 2,
        // so later link changes do interrupt.
        const uint32_t icr = fumo_read_reg(hw, kIcr);
        fumo_write_reg(hw, kIcs, icr & ~kIcrLinkStatusChange);
        fumo_write_reg(hw, kIms, kImsLinkInterrupts);
        return FUMO_ERR_CONFIG;
    }
    if (hw->mac.type == fumo_Q30) {
        fumo_config_collision_dist(hw);
    } else {
        status = fumo_config_mac_to_phy_Q19(hw);
        if (status != FUMO_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Error configuring MAC to PHY settings\n", __func__);
            return status;
        }
    }
    // Flow control comes after the MAC has its speed and duplex. An error here is logged and does
    // not keep the TBI step below from running.
    status = fumo_config_fc_after_link_up_generic(hw);
    if (status != FUMO_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Error configuring flow control\n", __func__);
    }
    if (!fumo_tbi_compatibility_enabled_Q19(hw)) {
        return status;
    }
    uint16_t speed = 0;
    uint16_t duplex = 0;
    status = fumo_get_speed_and_duplex(hw, &speed, &duplex);
    if (status != FUMO_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Error getting link speed and duplex\n", __func__);
        return status;
    }
    const bool sbp = fumo_tbi_sbp_enabled_Q19(hw);
    const uint32_t rctl = fumo_read_reg(hw, kRctl);
    // Bad frames are stored at 1000 Mb/s only, where the extra TBI byte is corrected. The software
    // flag and the receive control bit change together, and nothing is written when they already
    // suit the speed; a drop from 1000 to 100 Mb/s clears both.
    if (speed == FUMO_SPEED_1000 && !sbp) {
        fumo_set_tbi_sbp_Q19(hw, true);
        fumo_write_reg(hw, kRctl, rctl | kRctlStoreBadPackets);
    } else if (speed != FUMO_SPEED_1000 && sbp) {
        fumo_set_tbi_sbp_Q19(hw, false);
        fumo_write_reg(hw, kRctl, rctl & ~kRctlStoreBadPackets);
    }
    return FUMO_SUCCESS;
}

int32_t fumo_check_for_fiber_link_Q19(fumo_hw *hw)
{
    Trace(__func__);
    const uint32_t ctrl = fumo_read_reg(hw, kCtrl);
    const uint32_t status = fumo_read_reg(hw, kStatus);
    const uint32_t rxcw = fumo_read_reg(hw, kRxcw);
    const bool signal = (ctrl & kCtrlNoSignal) == 0;
    const bool orderedSets = (rxcw & kRxcwOrderedSets) != 0;
    // Forcing needs all three: a signal on the fiber, no link, and a partner that sends no ordered
    // sets, thus one that is not negotiating.
    if (signal && (status & kStatusLinkUp) == 0 && !orderedSets) {
        if (hw->mac.autoneg_failed == 0) {
            // The first such pass only sets the flag, giving a freshly connected partner until the
            // next call to negotiate. The flag is not cleared here.
            hw->mac.autoneg_failed = 1;
            return FUMO_SUCCESS;
        }
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: NOT RXing /C/, disable AutoNeg and force link.\n", __func__);
        fumo_write_reg(hw, kTxcw, hw->mac.txcw & ~kTxcwAutoneg);
        // The control register is read again and full duplex is set with the forced link, as no
        // negotiation will supply the duplex.
        fumo_write_reg(hw, kCtrl, fumo_read_reg(hw, kCtrl) | kCtrlSetLinkUp | kCtrlFullDuplex);
        const int32_t fc = fumo_config_fc_after_link_up_generic(hw);
        if (fc != FUMO_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Error configuring flow control\n", __func__);
        }
        return fc;
    }
    // The partner negotiates after all while the link is forced: the full transmit configuration
    // word goes back, with its autonegotiation bit as stored in txcw, and the force is lifted.
    if ((ctrl & kCtrlSetLinkUp) != 0 && orderedSets) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: RXing /C/, enable AutoNeg and stop forcing link.\n", __func__);
        fumo_write_reg(hw, kTxcw, hw->mac.txcw);
        fumo_write_reg(hw, kCtrl, ctrl & ~kCtrlSetLinkUp);
        hw->mac.serdes_has_link = 1;
    }
    return FUMO_SUCCESS;
}

int32_t fumo_setup_fiber_link_Q19(fumo_hw *hw)
{
    Trace(__func__);
    const uint32_t ctrl = fumo_read_reg(hw, kCtrl);
    fumo_config_collision_dist(hw);
    const int32_t status = fumo_commit_fc_settings_generic(hw);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Auto-negotiation enabled\n", __func__);
    // Clearing link reset starts the link, so collision distance and flow control settings are
    // written before it; if the latter fails, the reset bit stays as it was.
    fumo_write_reg(hw, kCtrl, ctrl & ~kCtrlLinkReset);
    fumo_write_flush(hw);
    KepDelayMilliseconds(kFiberSettleMs);
    // The signal pin reads 1 when there is no light. Polling would then be pointless, so the
    // set-up succeeds and leaves the link to the later checks.
    if ((fumo_read_reg(hw, kCtrl) & kCtrlNoSignal) != 0) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: No signal detected\n", __func__);
        return FUMO_SUCCESS;
    }
    return fumo_poll_fiber_serdes_link_generic(hw);
}
