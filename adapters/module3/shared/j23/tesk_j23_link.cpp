// The J23 link: the link-control word, which firmware may share (then every
// change of it is made under the MAC-register semaphore and followed by a
// pipeline restart), the autonegotiation restart, link set-up for a speed
// mask (plain, with smart-speed downshift on backplanes, on copper) and
// the optical module's analog initialization sequence from the NVM.
#include "kepdebugcategories.h"
#include "tesk_J23.h"
#include "tesk_common.h"
#include "tesk_phy.h"
#include "tesk_sfp.h"

namespace {

// Brings bits 15-13 down to a value from 0 to 7 that compares with the TESK_J23_LMS_ constants: a
// word with 0x6000 in that field gives 3, the 10 Gb/s serial mode.
uint32_t Select(uint32_t autoc) { return (autoc & TESK_J23_AUTOC_LMS_MASK) >> TESK_J23_AUTOC_LMS_SHIFT; }

// The inverse of Select: only the mode field changes, so the advertised speeds and other bits
// carry over. select is not masked and must be 0 to 7, or it would spill into bit 16, the KR
// advertisement.
uint32_t WithSelect(uint32_t autoc, uint32_t select)
{
    return (autoc & ~TESK_J23_AUTOC_LMS_MASK) | (select << TESK_J23_AUTOC_LMS_SHIFT);
}

// The autonegotiated link-mode selects (KX4/KX/KR in their three forms).
bool Autonegotiated(uint32_t select)
{
    // The values are 4, 6 and 7. Value 5, the SGMII mode, lies between them but is not one of
    // them, so a plain "4 or more" test would be wrong.
    return select == TESK_J23_LMS_KX4_KX_KR || select == TESK_J23_LMS_KX4_KX_KR_1G_AN ||
           select == TESK_J23_LMS_KX4_KX_KR_SGMII;
}

bool FirmwareSharesLinkControl(tesk_hw *hw) { return tesk_verify_lesm_fw_enabled_J23(hw); }

// Polls the link status for autonegotiation complete, 100 ms apart.
bool AutonegCompleted(tesk_hw *hw)
{
    // The status is read before each delay, so a link already negotiated returns at once; the
    // longest wait is 45 times 100 ms, or 4.5 seconds.
    for (uint32_t poll = 0; poll < TESK_J23_AUTONEG_POLLS; poll++) {
        if ((tesk_read_reg(hw, TESK_J23_LINKS) & TESK_J23_LINKS_AN_COMPLETE) != 0) {
            return true;
        }
        KepDelayMilliseconds(TESK_J23_AUTONEG_POLL_MS);
    }
    return false;
}

// Checks the link without waiting, `polls` times 100 ms apart; the first
// link up ends the polls.
int32_t PollLink(tesk_hw *hw, uint32_t polls, bool *up, uint32_t *speed)
{
    *up = false;
    // Here the delay comes before each check, so 5 polls take at least 500 ms if the link stays
    // down. Running out of polls still returns success; callers must look at *up to learn whether
    // there is a link.
    for (uint32_t poll = 0; poll < polls; poll++) {
        KepDelayMilliseconds(TESK_J23_SMARTSPEED_POLL_MS);
        const int32_t status = tesk_check_link(hw, speed, up, false);
        if (status != TESK_SUCCESS || *up) {
            return status;
        }
    }
    return TESK_SUCCESS;
}

} // namespace

// When *locked comes back true the semaphore is still held, and the caller must hand that flag to
// tesk_prot_autoc_write_J23, which releases it. If the semaphore cannot be taken, *locked is false
// and *value is left unset.
int32_t tesk_prot_autoc_read_J23(tesk_hw *hw, bool *locked, uint32_t *value)
{
    *locked = false;
    if (FirmwareSharesLinkControl(hw)) {
        if (tesk_acquire_swfw_semaphore(hw, TESK_J23_LINK_CONTROL_SEMAPHORE) != TESK_SUCCESS) {
            return TESK_ERR_SWFW_SYNC;
        }
        *locked = true;
    }
    *value = tesk_read_reg(hw, TESK_J23_AUTOC);
    return TESK_SUCCESS;
}

// Passing locked as true hands over a semaphore the caller already holds, and it is released on
// every path from here. With false, the routine takes and releases its own when firmware shares
// the word.
int32_t tesk_prot_autoc_write_J23(tesk_hw *hw, uint32_t value, bool locked)
{
    // While resets are blocked the word is not written, yet the result is success; a caller cannot
    // tell from the status that nothing changed.
    if (tesk_check_reset_blocked(hw)) {
        if (locked) {
            tesk_release_swfw_semaphore(hw, TESK_J23_LINK_CONTROL_SEMAPHORE);
        }
        return TESK_SUCCESS;
    }
    bool taken = false;
    if (!locked && FirmwareSharesLinkControl(hw)) {
        if (tesk_acquire_swfw_semaphore(hw, TESK_J23_LINK_CONTROL_SEMAPHORE) != TESK_SUCCESS) {
            return TESK_ERR_SWFW_SYNC;
        }
        taken = true;
    }
    tesk_write_reg(hw, TESK_J23_AUTOC, value);
    // The restart runs with the semaphore still held, because it rewrites the link-control word
    // itself. Its status is kept until after the release.
    const int32_t status = tesk_reset_pipeline_J23(hw);
    if (locked || taken) {
        tesk_release_swfw_semaphore(hw, TESK_J23_LINK_CONTROL_SEMAPHORE);
    }
    return status;
}

// Takes no semaphore of its own: when firmware shares the link-control word, the caller must
// already hold it.
int32_t tesk_reset_pipeline_J23(tesk_hw *hw)
{
    const uint32_t autoc2 = tesk_read_reg(hw, TESK_J23_AUTOC2);
    // Any of bits 30-28 left set is cleared and flushed before the restart is triggered.
    if ((autoc2 & TESK_J23_AUTOC2_PIPELINE_MASK) != 0) {
        tesk_write_reg(hw, TESK_J23_AUTOC2, autoc2 & ~TESK_J23_AUTOC2_PIPELINE_MASK);
        tesk_write_flush(hw);
    }
    const uint32_t autoc = tesk_read_reg(hw, TESK_J23_AUTOC);
    // The restart is forced by briefly writing a different link mode. Flipping bit 15 changes the
    // top bit of the select, so mode 4 becomes 0 and mode 3 becomes 7 for the duration of the
    // polls.
    tesk_write_reg(hw, TESK_J23_AUTOC, (autoc | TESK_J23_AUTOC_RESTART) ^ TESK_J23_AUTOC_LMS_BIT15);
    bool progressed = false;
    // Waits up to 10 times 4 ms, 40 ms in all, for any of the progress bits to become nonzero.
    for (uint32_t poll = 0; poll < TESK_J23_PIPELINE_POLLS && !progressed; poll++) {
        KepDelayMilliseconds(TESK_J23_PIPELINE_POLL_MS);
        progressed = (tesk_read_reg(hw, TESK_J23_ANLP1) & TESK_J23_ANLP1_PROGRESS) != 0;
    }
    // The original mode goes back whether or not progress was seen, and before the failure return;
    // otherwise the port would stay in the flipped mode.
    tesk_write_reg(hw, TESK_J23_AUTOC, autoc | TESK_J23_AUTOC_RESTART);
    tesk_write_flush(hw);
    if (!progressed) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: auto negotiation not completed\n", __func__);
        return TESK_ERR_RESET_FAILED;
    }
    return TESK_SUCCESS;
}

// Restarts the link in its present mode. The result of the pipeline restart is dropped, so a
// failure shows only as a missing completion, and only when the caller asked to wait in an
// autonegotiated mode.
int32_t tesk_start_mac_link_J23(tesk_hw *hw, bool autoneg_wait_to_complete)
{
    TESK_DEBUG_ENTER();
    const bool shared = FirmwareSharesLinkControl(hw);
    if (shared && tesk_acquire_swfw_semaphore(hw, TESK_J23_LINK_CONTROL_SEMAPHORE) != TESK_SUCCESS) {
        return TESK_ERR_SWFW_SYNC;
    }
    (void)tesk_reset_pipeline_J23(hw);
    // Released before the wait below, which can last 4.5 seconds, so firmware is not kept from the
    // link-control word that long.
    if (shared) {
        tesk_release_swfw_semaphore(hw, TESK_J23_LINK_CONTROL_SEMAPHORE);
    }
    if (autoneg_wait_to_complete && Autonegotiated(Select(tesk_read_reg(hw, TESK_J23_AUTOC))) &&
        !AutonegCompleted(hw)) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Autoneg did not complete.\n", __func__);
        KepDelayMilliseconds(TESK_J23_LINK_SETTLE_MS);
        return TESK_ERR_AUTONEG_NOT_COMPLETE;
    }
    KepDelayMilliseconds(TESK_J23_LINK_SETTLE_MS);
    return TESK_SUCCESS;
}

// Builds the new link-control word from the current one and writes it only if it differs.
// Autonegotiated modes change what is advertised; other modes can only switch the module path
// between 1 and 10 Gb/s.
int32_t tesk_setup_mac_link_J23(tesk_hw *hw, uint32_t speed, bool autoneg_wait_to_complete)
{
    const uint32_t autoc = tesk_read_reg(hw, TESK_J23_AUTOC);
    const uint32_t autoc2 = tesk_read_reg(hw, TESK_J23_AUTOC2);
    TESK_DEBUG_ENTER();
    uint32_t capabilities = 0;
    bool autoneg = false;
    int32_t status = tesk_get_link_capabilities(hw, &capabilities, &autoneg);
    if (status != TESK_SUCCESS) {
        return status;
    }
    // Speeds the port cannot do are dropped silently; it is an error only when none of the
    // requested ones remain.
    speed &= capabilities;
    if (speed == TESK_LINK_SPEED_UNKNOWN) {
        return TESK_ERR_LINK_SETUP;
    }
    // The 10 Gb/s bits are taken from the saved word when there is one. An earlier call for 1 Gb/s
    // alone clears them in the register, so the current word could no longer tell which of them
    // the port supports.
    const uint32_t base = hw->mac.saved_link_control_valid ? hw->mac.saved_link_control : autoc;
    const uint32_t select = Select(autoc);
    uint32_t next = autoc;
    if (Autonegotiated(select)) {
        next = autoc & ~(TESK_J23_AUTOC_10G_ADV | TESK_J23_AUTOC_1G_ADV | TESK_J23_AUTOC_KR_ADV);
        if ((speed & TESK_LINK_SPEED_10GB_FULL) != 0) {
            next |= base & TESK_J23_AUTOC_10G_ADV;
            // With smart speed active KR is left out while KX4 and 1 Gb/s can still be advertised;
            // this is how tesk_setup_mac_link_smartspeed downshifts.
            if (!hw->phy.smart_speed_active) {
                next |= base & TESK_J23_AUTOC_KR_ADV;
            }
        }
        if ((speed & TESK_LINK_SPEED_1GB_FULL) != 0) {
            next |= TESK_J23_AUTOC_1G_ADV;
        }
    } else {
        if ((autoc & TESK_J23_AUTOC_KEEP_MODE) != 0) {
            return TESK_SUCCESS;
        }
        const bool module = (autoc2 & TESK_J23_AUTOC2_SERIAL_MASK) == TESK_J23_AUTOC2_SERIAL_SFI;
        // The comparison is with exactly one speed: a mask with both 1 and 10 Gb/s matches neither
        // branch, so the current mode stays and the call succeeds.
        if ((select == TESK_J23_LMS_1G_NO_AN || select == TESK_J23_LMS_1G_AN) && module &&
            speed == TESK_LINK_SPEED_10GB_FULL) {
            next = WithSelect(autoc, TESK_J23_LMS_10G_SERIAL);
        } else if (select == TESK_J23_LMS_10G_SERIAL && module && speed == TESK_LINK_SPEED_1GB_FULL) {
            // This PHY type gets the autonegotiated 1 Gb/s mode even when the capabilities report
            // no autonegotiation.
            const bool an = autoneg || hw->phy.type == TESK_PHY_TYPE_QSFP_OWN;
            next = WithSelect(autoc, an ? TESK_J23_LMS_1G_AN : TESK_J23_LMS_1G_NO_AN);
        } else {
            return TESK_SUCCESS;
        }
    }
    // An unchanged word is not written, since tesk_prot_autoc_write_J23 would restart the pipeline
    // for nothing. This path also skips the wait for autonegotiation.
    if (next == autoc) {
        return TESK_SUCCESS;
    }
    status = hw->mac.ops.write_link_control != nullptr ? hw->mac.ops.write_link_control(hw, next, false)
                                                      : TESK_NOT_IMPLEMENTED;
    if (status != TESK_SUCCESS) {
        return status;
    }
    // The select from the old word is still right here: the autonegotiated branch changes only
    // advertisement bits, never bits 15-13.
    if (Autonegotiated(select) && autoneg_wait_to_complete) {
        if (AutonegCompleted(hw)) {
            KepDelayMilliseconds(TESK_J23_LINK_SETTLE_MS);
            return TESK_SUCCESS;
        }
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Autoneg did not complete.\n", __func__);
        status = TESK_ERR_AUTONEG_NOT_COMPLETE;
    }
    KepDelayMilliseconds(TESK_J23_LINK_SETTLE_MS);
    return status;
}

// Tries the full advertisement first, then once without KR if the link stays down.
// smart_speed_active carries that choice into tesk_setup_mac_link_J23, so it must be set before
// the call.
int32_t tesk_setup_mac_link_smartspeed(tesk_hw *hw, uint32_t speed, bool autoneg_wait_to_complete)
{
    TESK_DEBUG_ENTER();
    const uint32_t autoc = tesk_read_reg(hw, TESK_J23_AUTOC);
    hw->phy.autoneg_advertised =
        speed & (TESK_LINK_SPEED_10GB_FULL | TESK_LINK_SPEED_1GB_FULL | TESK_LINK_SPEED_100_FULL);
    hw->phy.smart_speed_active = false;
    int32_t status = TESK_SUCCESS;
    bool up = false;
    uint32_t link_speed = 0;
    // Each of the three attempts polls for about 500 ms. A link up or a failed check ends them
    // early.
    for (uint32_t attempt = 0; attempt < TESK_J23_SMARTSPEED_ATTEMPTS; attempt++) {
        status = tesk_setup_mac_link_J23(hw, speed, autoneg_wait_to_complete);
        if (status != TESK_SUCCESS) {
            return status;
        }
        status = PollLink(hw, TESK_J23_SMARTSPEED_POLLS, &up, &link_speed);
        if (status != TESK_SUCCESS || up) {
            break;
        }
    }
    if (status != TESK_SUCCESS) {
        return status;
    }
    if (!up) {
        // Downshift only helps a port that advertises KR and another speed.
        const bool kr_and_other = (autoc & TESK_J23_AUTOC_KR_ADV) != 0 &&
                                  (autoc & (TESK_J23_AUTOC_10G_ADV | TESK_J23_AUTOC_1G_ADV)) != 0;
        if (!kr_and_other) {
            return status;
        }
        // The link gets 6 polls this time, about 600 ms. If it comes up the flag stays set, so
        // later set-ups through tesk_setup_mac_link_J23 also leave KR out.
        hw->phy.smart_speed_active = true;
        status = tesk_setup_mac_link_J23(hw, speed, autoneg_wait_to_complete);
        if (status != TESK_SUCCESS) {
            return status;
        }
        status = PollLink(hw, TESK_J23_SMARTSPEED_DOWNSHIFT_POLLS, &up, &link_speed);
        if (!up) {
            // The downshift did not help, so KR is put back and the port is not left with a
            // reduced advertisement. The status returned is then that of this last set-up.
            hw->phy.smart_speed_active = false;
            status = tesk_setup_mac_link_J23(hw, speed, autoneg_wait_to_complete);
        }
    }
    if (up && link_speed == TESK_LINK_SPEED_1GB_FULL) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Smartspeed has downgraded the link speed from the maximum advertised\n",
                      __func__);
    }
    return status;
}

// The MAC side is restarted even when the PHY set-up failed, and its own result is dropped; the
// caller sees only the PHY's status.
int32_t tesk_setup_copper_link_J23(tesk_hw *hw, uint32_t speed, bool autoneg_wait_to_complete)
{
    const int32_t status = tesk_setup_phy_link_speed(hw, speed, autoneg_wait_to_complete);
    (void)tesk_start_mac_link_J23(hw, autoneg_wait_to_complete);
    return status;
}

int32_t tesk_setup_sfp_modules_J23(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    // Without an identified module there is no sequence to look up, so the link operations and the
    // hardware are left alone.
    if (hw->phy.sfp_type == TESK_SFP_TYPE_UNKNOWN) {
        return TESK_SUCCESS;
    }
    // The link operations are chosen again now that the module type is known, before anything
    // below uses them.
    tesk_init_mac_link_ops_J23(hw);
    hw->phy.ops.reset = nullptr;
    uint16_t list_offset = 0;
    uint16_t data_offset = 0;
    int32_t status = tesk_get_sfp_init_sequence_offsets(hw, &list_offset, &data_offset);
    // A module without a sequence is not an error. The return comes before the semaphore is taken
    // and before the link-control write, so the link mode is unchanged.
    if (status == TESK_ERR_SFP_NO_INIT_SEQ_PRESENT) {
        return TESK_SUCCESS;
    }
    if (status != TESK_SUCCESS) {
        return status;
    }
    // Held across the whole sequence, so that its words go out without another semaphore holder in
    // between.
    if (tesk_acquire_swfw_semaphore(hw, TESK_J23_LINK_CONTROL_SEMAPHORE) != TESK_SUCCESS) {
        return TESK_ERR_SWFW_SYNC;
    }
    // The sequence: one analog word a read, up to the 0xFFFF that ends it.
    uint16_t offset = static_cast<uint16_t>(data_offset + 1u);
    for (;; offset++) {
        uint16_t word = 0;
        if (hw->eeprom.ops.read == nullptr || hw->eeprom.ops.read(hw, offset, &word) != TESK_SUCCESS) {
            // Every exit from the loop must release the semaphore. Words already written to the
            // analog core before a failed read are not undone.
            tesk_release_swfw_semaphore(hw, TESK_J23_LINK_CONTROL_SEMAPHORE);
            KepDelayMilliseconds(hw->eeprom.semaphore_delay);
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: eeprom read at offset %d failed\n", __func__, offset);
            return TESK_ERR_PHY;
        }
        if (word == 0xFFFF) {
            break;
        }
        tesk_write_reg(hw, TESK_J23_CORECTL, word);
        // The flush pushes each word out to the device before the next one is read from the
        // EEPROM.
        tesk_write_flush(hw);
    }
    tesk_release_swfw_semaphore(hw, TESK_J23_LINK_CONTROL_SEMAPHORE);
    KepDelayMilliseconds(hw->eeprom.semaphore_delay);
    // Starts from the saved word rather than the register, so changes made by earlier link set-ups
    // are discarded and only the mode becomes 10 Gb/s serial. The semaphore is free again by now,
    // which lets the write take it itself.
    const uint32_t autoc = WithSelect(hw->mac.saved_link_control, TESK_J23_LMS_10G_SERIAL);
    status = hw->mac.ops.write_link_control != nullptr ? hw->mac.ops.write_link_control(hw, autoc, false)
                                                      : TESK_NOT_IMPLEMENTED;
    // Every failure of the write, a busy semaphore included, is reported as the same set-up error;
    // the original status is not passed on.
    if (status != TESK_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: sfp module setup not complete\n", __func__);
        return TESK_ERR_SFP_SETUP_NOT_COMPLETE;
    }
    return TESK_SUCCESS;
}
