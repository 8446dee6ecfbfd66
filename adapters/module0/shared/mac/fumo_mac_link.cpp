// Link checks of the generic MAC: copper through the PHY, fiber and
// internal SerDes through the transmit and receive configuration words
// (forcing the link when the partner sends no /C/ ordered sets and giving
// autonegotiation back when it does), the fiber/SerDes set-up and poll, and
// speed and duplex.
#include "fumo_mac.h"

#include "fumo_api.h"
#include "fumo_mac_regs.h"
#include "fumo_phy_link.h"

#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepos_time.h"

using namespace fumo_mac_regs;

namespace {

// 50 polls of 10 ms give autonegotiation about half a second.
constexpr uint32_t kLinkPolls = 50;
constexpr uint32_t kLinkPollDelayMs = 10;
constexpr uint32_t kSyncSettleUs = 10;
constexpr uint32_t kLinkResetSettleMs = 1;

void Trace(const char *Function) { KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", Function); }

// The partner sends no /C/ ordered sets: autonegotiation off, link forced up
// at full duplex, and flow control from what the MAC was given.
int32_t ForceLink(fumo_hw *hw, uint32_t ctrl, const char *Function)
{
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: NOT Rx'ing /C/, disable AutoNeg and force link.\n", Function);
    // Only the register loses the autonegotiation bit; mac.txcw keeps it so that StopForcingLink
    // can write the word back.
    fumo_write_reg(hw, kTxcw, hw->mac.txcw & ~kTxcwAutoneg);
    fumo_write_reg(hw, kCtrl, ctrl | kCtrlSetLinkUp | kCtrlFullDuplex);
    // The callers get here only with autoneg_failed set, which makes this call force the given
    // mode on fiber and internal SerDes.
    const int32_t status = fumo_config_fc_after_link_up_generic(hw);
    if (status != FUMO_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Error configuring flow control\n", Function);
    }
    return status;
}

// /C/ ordered sets arrive on a forced link: autonegotiation back on.
void StopForcingLink(fumo_hw *hw, uint32_t ctrl, const char *Function)
{
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Rx'ing /C/, enable AutoNeg and stop forcing link.\n", Function);
    fumo_write_reg(hw, kTxcw, hw->mac.txcw);
    // ctrl is the value the caller read at the start of its check, so CTRL must not be changed
    // between that read and this write.
    fumo_write_reg(hw, kCtrl, ctrl & ~kCtrlSetLinkUp);
    hw->mac.serdes_has_link = 1;
}

// Reads the live register and not mac.txcw, because a forced link clears the bit only in the
// register.
bool AutonegOn(fumo_hw *hw) { return (fumo_read_reg(hw, kTxcw) & kTxcwAutoneg) != 0; }

} // namespace

int32_t fumo_check_for_copper_link_generic(fumo_hw *hw)
{
    Trace(__func__);
    // A zero flag means the link has not been reported as changed, so the PHY is not read at all.
    if (hw->mac.get_link_status == 0) {
        return FUMO_SUCCESS;
    }
    bool link = false;
    int32_t status = fumo_phy_has_link_generic(hw, 1, 0, &link);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    // No link is a success as well. The flag stays set, so the next call looks again.
    if (!link) {
        return FUMO_SUCCESS;
    }
    // Cleared as soon as link is seen and before flow control is configured, so a flow-control
    // error does not bring this check back by itself.
    hw->mac.get_link_status = 0;
    // A downshift only changes what the PHY reports, not this check's answer.
    static_cast<void>(fumo_check_downshift_generic(hw));
    return fumo_complete_copper_link_up(hw, __func__);
}

// Finishes a new copper link: collision distance first, then flow control. With autonegotiation
// off it returns a configuration error and does neither.
int32_t fumo_complete_copper_link_up(fumo_hw *hw, const char *caller)
{
    if (hw->mac.autoneg == 0) {
        return FUMO_ERR_CONFIG;
    }
    fumo_config_collision_dist(hw);
    const int32_t status = fumo_config_fc_after_link_up_generic(hw);
    if (status != FUMO_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Error configuring flow control\n", caller);
    }
    return status;
}

// Forces the link when there is signal on pin 1 but no link and no /C/. The first such call only
// sets autoneg_failed and returns; the next one forces, unless autonegotiation has succeeded by
// then.
int32_t fumo_check_for_fiber_link_generic(fumo_hw *hw)
{
    Trace(__func__);
    const uint32_t ctrl = fumo_read_reg(hw, kCtrl);
    const uint32_t status = fumo_read_reg(hw, kStatus);
    const uint32_t rxcw = fumo_read_reg(hw, kRxcw);
    if ((ctrl & kCtrlSwdPin1) != 0 && (status & kStatusLinkUp) == 0 && (rxcw & kRxcwOrderedSets) == 0) {
        // Give autonegotiation one more round before forcing the link.
        if (hw->mac.autoneg_failed == 0) {
            hw->mac.autoneg_failed = 1;
            return FUMO_SUCCESS;
        }
        return ForceLink(hw, ctrl, __func__);
    }
    // Reached on a link forced earlier: the partner has started to negotiate, so the forcing is
    // undone.
    if ((ctrl & kCtrlSetLinkUp) != 0 && (rxcw & kRxcwOrderedSets) != 0) {
        StopForcingLink(hw, ctrl, __func__);
    }
    return FUMO_SUCCESS;
}

// Takes the same force or stop-forcing decision as the fiber check but without testing a signal
// pin, and then works out serdes_has_link. Every outcome except a failed ForceLink returns
// success, so the state of the link has to be read from that field.
int32_t fumo_check_for_serdes_link_generic(fumo_hw *hw)
{
    Trace(__func__);
    const uint32_t ctrl = fumo_read_reg(hw, kCtrl);
    const uint32_t status = fumo_read_reg(hw, kStatus);
    uint32_t rxcw = fumo_read_reg(hw, kRxcw);
    if ((ctrl & kCtrlSetLinkUp) != 0 && (rxcw & kRxcwOrderedSets) != 0) {
        StopForcingLink(hw, ctrl, __func__);
    } else if ((status & kStatusLinkUp) == 0 && (rxcw & kRxcwOrderedSets) == 0) {
        // Give autonegotiation one more round before forcing the link.
        if (hw->mac.autoneg_failed == 0) {
            hw->mac.autoneg_failed = 1;
            return FUMO_SUCCESS;
        }
        // ForceLink turns autonegotiation off, so the check below returns without judging the
        // link. A later call finds the link up with autonegotiation off and tests the receiver's
        // sync.
        const int32_t result = ForceLink(hw, ctrl, __func__);
        if (result != FUMO_SUCCESS) {
            return result;
        }
    } else if (!AutonegOn(hw)) {
        // A forced link: the receiver's sync tells whether it holds.
        KepDelayMicroseconds(kSyncSettleUs);
        // Read again after the settling delay, since the first value may predate the sync.
        rxcw = fumo_read_reg(hw, kRxcw);
        // With sync but invalid code words neither branch applies, and serdes_has_link keeps its
        // previous value.
        if ((rxcw & kRxcwSynchronized) == 0) {
            hw->mac.serdes_has_link = 0;
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: SERDES: Link down - force failed.\n", __func__);
        } else if ((rxcw & kRxcwInvalidCodeWords) == 0) {
            hw->mac.serdes_has_link = 1;
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: SERDES: Link up - forced.\n", __func__);
        }
    }
    // The register is read again because StopForcingLink may just have switched autonegotiation
    // back on; in that case the result it set is checked once more below.
    if (!AutonegOn(hw)) {
        return FUMO_SUCCESS;
    }
    // A new read is needed here, as the TXCW and CTRL writes above can have changed the link since
    // the first one.
    if ((fumo_read_reg(hw, kStatus) & kStatusLinkUp) == 0) {
        hw->mac.serdes_has_link = 0;
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: SERDES: Link down - autoneg failed\n", __func__);
        return FUMO_SUCCESS;
    }
    KepDelayMicroseconds(kSyncSettleUs);
    rxcw = fumo_read_reg(hw, kRxcw);
    // Link up in STATUS is not enough: the receiver must also be in sync and free of invalid code
    // words.
    if ((rxcw & kRxcwSynchronized) == 0) {
        hw->mac.serdes_has_link = 0;
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: SERDES: Link down - no sync.\n", __func__);
    } else if ((rxcw & kRxcwInvalidCodeWords) != 0) {
        hw->mac.serdes_has_link = 0;
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: SERDES: Link down - invalid codewords detected in autoneg.\n", __func__);
    } else {
        hw->mac.serdes_has_link = 1;
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: SERDES: Link up - autoneg completed successfully.\n", __func__);
    }
    return FUMO_SUCCESS;
}

// Waits for link up and, if it does not come, lets the link check force it. Success therefore does
// not prove that the link is up.
int32_t fumo_poll_fiber_serdes_link_generic(fumo_hw *hw)
{
    Trace(__func__);
    for (uint32_t i = 0; i < kLinkPolls; i++) {
        // The wait comes before the test, so even a link that is already up costs one 10 ms delay.
        KepDelayMilliseconds(kLinkPollDelayMs);
        if ((fumo_read_reg(hw, kStatus) & kStatusLinkUp) != 0) {
            hw->mac.autoneg_failed = 0;
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Valid Link Found\n", __func__);
            return FUMO_SUCCESS;
        }
    }
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Never got a valid link from auto-neg!!!\n", __func__);
    // The link check forces the link at once when autonegotiation failed.
    hw->mac.autoneg_failed = 1;
    const int32_t status = fumo_check_for_link(hw);
    if (status != FUMO_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Error while checking for link\n", __func__);
        // On this path autoneg_failed stays set, so the next check may force at once.
        return status;
    }
    // Cleared again so that later checks give autonegotiation its extra round.
    hw->mac.autoneg_failed = 0;
    return FUMO_SUCCESS;
}

// The configuration word is written before the link leaves reset, so that negotiation starts with
// the right pause bits. It comes from current_mode, which fumo_setup_link_generic must have set.
int32_t fumo_setup_fiber_serdes_link_generic(fumo_hw *hw)
{
    Trace(__func__);
    fumo_config_collision_dist(hw);
    const int32_t status = fumo_commit_fc_settings_generic(hw);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Auto-negotiation enabled\n", __func__);
    fumo_write_reg(hw, kCtrl, fumo_read_reg(hw, kCtrl) & ~kCtrlLinkReset);
    // The flush makes sure the device has left link reset before the settling time is counted.
    fumo_write_flush(hw);
    KepDelayMilliseconds(kLinkResetSettleMs);
    // Internal SerDes is not tested for the signal pin and goes straight to polling. Fiber without
    // signal ends in success, leaving the link to the later checks.
    if (hw->phy.media_type != FUMO_MEDIA_TYPE_INTERNAL_SERDES && (fumo_read_reg(hw, kCtrl) & kCtrlSwdPin1) == 0) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: No signal detected\n", __func__);
        return FUMO_SUCCESS;
    }
    return fumo_poll_fiber_serdes_link_generic(hw);
}

// Decodes one STATUS read from the fastest speed down. The 2500 bit counts only together with the
// 1000 bit and only on fumo_Q71; with neither the 1000 nor the 100 bit set the answer is 10. Link
// up is not tested here.
int32_t fumo_get_speed_and_duplex_copper_generic(fumo_hw *hw, uint16_t *speed, uint16_t *duplex)
{
    Trace(__func__);
    if (speed == nullptr || duplex == nullptr) {
        return FUMO_ERR_INVALID_ARGUMENT;
    }
    const uint32_t status = fumo_read_reg(hw, kStatus);
    if ((status & kStatusSpeed1000) != 0) {
        if (hw->mac.type == fumo_Q71 && (status & kStatusSpeed2500) != 0) {
            *speed = FUMO_SPEED_2500;
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: 2500 Mbs, ", __func__);
        } else {
            *speed = FUMO_SPEED_1000;
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: 1000 Mbs, ", __func__);
        }
    } else if ((status & kStatusSpeed100) != 0) {
        *speed = FUMO_SPEED_100;
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: 100 Mbs, ", __func__);
    } else {
        *speed = FUMO_SPEED_10;
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: 10 Mbs, ", __func__);
    }
    if ((status & kStatusFullDuplex) != 0) {
        *duplex = FUMO_FULL_DUPLEX;
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Full Duplex\n", __func__);
    } else {
        *duplex = FUMO_HALF_DUPLEX;
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Half Duplex\n", __func__);
    }
    return FUMO_SUCCESS;
}

// Accepts any crossover setting; the parameter has no name because it is not looked at.
int32_t fumo_validate_mdi_setting_crossover_generic(fumo_hw *)
{
    Trace(__func__);
    return FUMO_SUCCESS;
}
