// Software/firmware arbitration of the 10-gigabit controllers. Every wait
// is a bounded poll through the access layer's delay services; a taken
// SMBI/SWESMBI or register semaphore is given back before the routine
// returns, resource bits stay held until the caller releases them.
#include "tesk_semaphore.h"

#include "kepdebugcategories.h"
#include "tesk_common.h"
#include "tesk_host_if.h"

// ---- The inter-driver EEPROM semaphore -------------------------------------------------

int32_t tesk_get_eeprom_semaphore(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    if (hw->mac.semaphore_register_writable) {
        // With semaphore_register_writable set, no register is touched and the semaphore counts as
        // granted. The release routine tests the same flag, so the two must stay matched.
        return TESK_SUCCESS;
    }
    const uint32_t swsm_reg = hw->reg_values->swsm;
    bool smbi = false;
    for (uint32_t i = 0; i < TESK_SWSM_ATTEMPTS; i++) {
        // SMBI is set by the hardware on the read that finds it clear, so this read is itself the
        // acquisition. An extra read before the test would take the bit and then see it as busy.
        // The loop waits for about 2000 x 50 µs = 100 ms.
        if ((tesk_read_reg(hw, swsm_reg) & TESK_SWSM_SMBI) == 0) {
            smbi = true;
            break;
        }
        KepDelayMicroseconds(TESK_SWSM_DELAY_US);
    }
    if (!smbi) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Driver can't access the Eeprom - SMBI Semaphore not granted.\n",
                      __func__);
        // A holder that went away leaves the bit set: clear it and look once more.
        tesk_release_eeprom_semaphore(hw);
        KepDelayMicroseconds(TESK_SWSM_DELAY_US);
        // As above, a clear SMBI on this read means that it is now ours.
        if ((tesk_read_reg(hw, swsm_reg) & TESK_SWSM_SMBI) != 0) {
            KepDebugPrint(KEP_DEBUG_SHARED_CODE,
                          "%s: Software semaphore SMBI between device drivers not granted.\n\n", __func__);
            return TESK_ERR_EEPROM;
        }
    }
    for (uint32_t i = 0; i < TESK_SWSM_ATTEMPTS; i++) {
        uint32_t swsm = tesk_read_reg(hw, swsm_reg);
        // Second stage, entered with SMBI held: SWESMBI belongs to software only if it reads back
        // as set, so the write alone proves nothing and is repeated on every attempt.
        tesk_write_reg(hw, swsm_reg, swsm | TESK_SWSM_SWESMBI);
        if ((tesk_read_reg(hw, swsm_reg) & TESK_SWSM_SWESMBI) != 0) {
            return TESK_SUCCESS;
        }
        KepDelayMicroseconds(TESK_SWSM_DELAY_US);
    }
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: SWESMBI Software EEPROM semaphore not granted.\n\n", __func__);
    // SMBI is still held here. The release clears both bits, so a failed call leaves neither
    // behind.
    tesk_release_eeprom_semaphore(hw);
    return TESK_ERR_EEPROM;
}

void tesk_release_eeprom_semaphore(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    if (hw->mac.semaphore_register_writable) {
        return;
    }
    const uint32_t swsm_reg = hw->reg_values->swsm;
    // The read can itself set SMBI if it was clear, but the write clears it again along with
    // SWESMBI.
    tesk_write_reg(hw, swsm_reg, tesk_read_reg(hw, swsm_reg) & ~(TESK_SWSM_SMBI | TESK_SWSM_SWESMBI));
    tesk_write_flush(hw);
}

// ---- Generic SW_FW_SYNC (J21, J23) ----------------------------------------------------

int32_t tesk_acquire_swfw_sync(tesk_hw *hw, uint32_t mask)
{
    TESK_DEBUG_ENTER();
    // A resource is free only when neither side holds it: a request for 0x0002 also waits for the
    // firmware's bit 0x0040 (0x0002 << 5).
    const uint32_t busy = mask | (mask << TESK_GSSR_FW_SHIFT);
    uint32_t gssr = 0;
    for (uint32_t i = 0; i < TESK_SWFW_ATTEMPTS; i++) {
        if (tesk_get_eeprom_semaphore(hw) != TESK_SUCCESS) {
            // A refused EEPROM semaphore ends the call at once. Only busy resource bits are
            // retried.
            return TESK_ERR_SWFW_SYNC;
        }
        // The test and the set both happen under the EEPROM semaphore, so another driver that
        // follows the same protocol cannot claim the bits in between.
        gssr = tesk_read_reg(hw, TESK_GSSR);
        if ((gssr & busy) == 0) {
            tesk_write_reg(hw, TESK_GSSR, gssr | mask);
            tesk_release_eeprom_semaphore(hw);
            return TESK_SUCCESS;
        }
        // Given back before the sleep, because the current owner needs this same semaphore to
        // clear its resource bits.
        tesk_release_eeprom_semaphore(hw);
        KepDelayMilliseconds(TESK_SWFW_DELAY_MS);
    }
    // Whoever holds the bits has held them for a second: free them so that
    // the next attempt can succeed, and still report this one as busy.
    if ((gssr & busy) != 0) {
        tesk_release_swfw_sync(hw, gssr & busy);
    }
    KepDelayMilliseconds(TESK_SWFW_DELAY_MS);
    return TESK_ERR_SWFW_SYNC;
}

// Clears exactly the bits passed in, without shifting or checking who set them; the timeout path
// above relies on this to pass firmware bits as well. It takes the EEPROM semaphore itself, so the
// caller must not be holding it.
void tesk_release_swfw_sync(tesk_hw *hw, uint32_t mask)
{
    TESK_DEBUG_ENTER();
    (void)tesk_get_eeprom_semaphore(hw);
    tesk_write_reg(hw, TESK_GSSR, tesk_read_reg(hw, TESK_GSSR) & ~mask);
    tesk_release_eeprom_semaphore(hw);
}

// ---- J46 SW_FW_SYNC (J46, J47 and later) ------------------------------------------------

namespace {
// Software bits of a request: the NVM, PHY and MAC bits (0-3) and the
// management and I2C bits (10-12).
constexpr uint32_t kSwBitsAll = 0x1C0Fu;
// The same set without the two I2C bits: 0x1C0F & ~0x1800 = 0x040F.
constexpr uint32_t kSwBitsNoI2c = 0x40Fu;

// Drops whatever is not a software bit of the register, such as the PHY token flag: 0x40000002
// gives 0x0002.
uint32_t SoftwareBitsJ46(uint32_t mask) { return mask & kSwBitsAll; }

// Maps a request to the firmware bits that conflict with it. Bits 0-3 move up by 5 and the I2C
// bits by 2, so 0x1806 gives 0x00C0 | 0x6000 = 0x60C0. The management bit 0x0400 has no firmware
// counterpart here and adds nothing.
uint32_t FirmwareBitsJ46(uint32_t mask)
{
    uint32_t bits = ((mask & 0xFu) << TESK_GSSR_FW_SHIFT) | ((mask & TESK_GSSR_I2C_MASK) << 2);
    // The NVM resource has two firmware bits: 0x0001 gives 0x20 from the shift plus this 0x10,
    // together 0x30.
    if ((mask & TESK_GSSR_EEP_SM) != 0) {
        bits |= 0x10u;
    }
    return bits;
}

// The software bits a release clears: all of them with an I2C request.
uint32_t ReleaseBitsJ46(uint32_t mask) { return (mask & TESK_GSSR_I2C_MASK) != 0 ? kSwBitsAll : kSwBitsNoI2c; }
} // namespace

// Takes SMBI first, unless the MAC has no such handshake, and then REGSMP, which guards changes to
// SW_FW_SYNC. Success leaves both held until tesk_release_swfw_sync_semaphore. Unlike
// tesk_get_eeprom_semaphore, an SMBI timeout here does not clear the bit and try again.
int32_t tesk_get_swfw_sync_semaphore(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    const uint32_t swsm_reg = hw->reg_values->swsm;
    const uint32_t sync_reg = hw->reg_values->sw_fw_sync;
    if (!hw->mac.semaphore_register_writable) {
        bool smbi = false;
        for (uint32_t i = 0; i < TESK_SWSM_ATTEMPTS; i++) {
            if ((tesk_read_reg(hw, swsm_reg) & TESK_SWSM_SMBI) == 0) {
                smbi = true;
                break;
            }
            KepDelayMicroseconds(TESK_SWSM_DELAY_US);
        }
        if (!smbi) {
            KepDebugPrint(KEP_DEBUG_SHARED_CODE,
                          "%s: Software semaphore SMBI between device drivers not granted.\n\n", __func__);
            return TESK_ERR_EEPROM;
        }
    }
    for (uint32_t i = 0; i < TESK_SWSM_ATTEMPTS; i++) {
        // Nothing is written to claim REGSMP: the read that finds it clear is taken as the grant.
        if ((tesk_read_reg(hw, sync_reg) & TESK_SWFW_REGSMP) == 0) {
            return TESK_SUCCESS;
        }
        KepDelayMicroseconds(TESK_SWSM_DELAY_US);
    }
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: REGSMP Software NVM semaphore not granted.\n\n", __func__);
    // Gives back the SMBI taken above and also clears the REGSMP that never came free, so a later
    // attempt can find it clear.
    tesk_release_swfw_sync_semaphore(hw);
    return TESK_ERR_EEPROM;
}

// Undoes the acquisition in reverse order, REGSMP before SMBI. The bits are cleared without
// checking that they were granted, which tesk_init_swfw_sync_J46 uses to remove leftovers.
void tesk_release_swfw_sync_semaphore(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    const uint32_t sync_reg = hw->reg_values->sw_fw_sync;
    tesk_write_reg(hw, sync_reg, tesk_read_reg(hw, sync_reg) & ~TESK_SWFW_REGSMP);
    if (!hw->mac.semaphore_register_writable) {
        const uint32_t swsm_reg = hw->reg_values->swsm;
        tesk_write_reg(hw, swsm_reg, tesk_read_reg(hw, swsm_reg) & ~TESK_SWSM_SMBI);
    }
    tesk_write_flush(hw);
}

// Polls until neither software nor firmware holds the requested resources, taking the register
// semaphore anew for each look. After the last poll, the outcome depends on who still holds the
// bits: firmware is overridden and the call succeeds, while leftover software bits are cleared and
// the call fails.
int32_t tesk_acquire_swfw_sync_J46(tesk_hw *hw, uint32_t mask)
{
    TESK_DEBUG_ENTER();
    const uint32_t sync_reg = hw->reg_values->sw_fw_sync;
    const uint32_t swmask = SoftwareBitsJ46(mask);
    const uint32_t fwmask = FirmwareBitsJ46(mask);
    // The sleeps alone add up to 200 x 5 ms = 1 s before J47 and 1000 x 5 ms = 5 s from J47 on.
    // The comparison relies on the order of the MAC type enumerators.
    const uint32_t attempts = hw->mac.type < tesk_mac_J47 ? TESK_SWFW_ATTEMPTS : TESK_SWFW_ATTEMPTS_J47;
    for (uint32_t i = 0; i < attempts; i++) {
        if (tesk_get_swfw_sync_semaphore(hw) != TESK_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_SHARED_CODE,
                          "%s: Failed to get NVM access and register semaphore, returning TESK_ERR_SWFW_SYNC\n",
                          __func__);
            return TESK_ERR_SWFW_SYNC;
        }
        uint32_t swfw = tesk_read_reg(hw, sync_reg);
        if ((swfw & (swmask | fwmask)) == 0) {
            // Only the software bits are set; the firmware bits are tested but never claimed.
            tesk_write_reg(hw, sync_reg, swfw | swmask);
            tesk_release_swfw_sync_semaphore(hw);
            return TESK_SUCCESS;
        }
        // Released before sleeping, since the owner must take this semaphore to give its resource
        // bits back.
        tesk_release_swfw_sync_semaphore(hw);
        KepDelayMilliseconds(TESK_SWFW_DELAY_MS);
    }
    // The state is read once more under the semaphore, because it may have changed during the last
    // sleep.
    if (tesk_get_swfw_sync_semaphore(hw) != TESK_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE,
                      "%s: Failed to get NVM sempahore and register semaphore while forcefully ignoring FW "
                      "sempahore bit(s) and setting SW semaphore bit(s), returning TESK_ERR_SWFW_SYNC\n",
                      __func__);
        return TESK_ERR_SWFW_SYNC;
    }
    uint32_t swfw = tesk_read_reg(hw, sync_reg);
    if ((swfw & fwmask) != 0) {
        // Firmware that holds its bits this long is taken to have stopped.
        tesk_write_reg(hw, sync_reg, swfw | swmask);
        tesk_release_swfw_sync_semaphore(hw);
        KepDelayMilliseconds(TESK_SWFW_DELAY_MS);
        return TESK_SUCCESS;
    }
    if ((swfw & swmask) != 0) {
        // Another software owner left its bits set: clear them for the next
        // attempt. The release takes the register semaphore itself, so it is
        // given back first.
        tesk_release_swfw_sync_semaphore(hw);
        // This clears more than was asked for: a request for 0x0002 clears 0x040F, and one with an
        // I2C bit clears 0x1C0F.
        tesk_release_swfw_sync_J46(hw, ReleaseBitsJ46(mask));
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Resource not released by other SW, returning TESK_ERR_SWFW_SYNC\n",
                      __func__);
        return TESK_ERR_SWFW_SYNC;
    }
    // Reached when the bits came free after the last poll. The call still reports busy and claims
    // nothing, so the caller has to ask again.
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Returning error TESK_ERR_SWFW_SYNC\n", __func__);
    tesk_release_swfw_sync_semaphore(hw);
    return TESK_ERR_SWFW_SYNC;
}

// Takes the register semaphore itself, so it must be called without it, as the acquire routine
// above does.
void tesk_release_swfw_sync_J46(tesk_hw *hw, uint32_t mask)
{
    TESK_DEBUG_ENTER();
    const uint32_t sync_reg = hw->reg_values->sw_fw_sync;
    (void)tesk_get_swfw_sync_semaphore(hw);
    // Either arm yields the software bits of the mask: 0x1806 clears 0x1806, and 0x40000002 clears
    // 0x0002.
    const uint32_t clear = (mask & TESK_GSSR_I2C_MASK) != 0 ? mask & kSwBitsAll : mask & kSwBitsNoI2c;
    tesk_write_reg(hw, sync_reg, tesk_read_reg(hw, sync_reg) & ~clear);
    tesk_release_swfw_sync_semaphore(hw);
}

// Clears what an earlier owner may have left behind. The first take and release frees REGSMP and
// SMBI even if the take timed out. Acquiring every software bit then either succeeds and is
// undone, or times out, in which case the acquire routine clears stale software bits itself. With
// stuck bits this can therefore last the full acquire timeout.
void tesk_init_swfw_sync_J46(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    (void)tesk_get_swfw_sync_semaphore(hw);
    tesk_release_swfw_sync_semaphore(hw);
    if (tesk_acquire_swfw_sync_J46(hw, kSwBitsAll) == TESK_SUCCESS) {
        tesk_release_swfw_sync_J46(hw, kSwBitsAll);
    }
}

// ---- J47EM_x: the I2C multiplexer pin -----------------------------------------------------

void tesk_set_i2c_mux_sdp1(tesk_hw *hw, bool on)
{
    TESK_DEBUG_ENTER();
    if (hw->bus.lan_id == 0) {
        return;
    }
    uint32_t esdp = tesk_read_reg(hw, TESK_ESDP);
    esdp = on ? (esdp | TESK_ESDP_SDP1) : (esdp & ~TESK_ESDP_SDP1);
    tesk_write_reg(hw, TESK_ESDP, esdp);
    tesk_write_flush(hw);
}

// The multiplexer is switched only once the I2C resource is granted, so a failed acquire leaves
// the pin as it was.
int32_t tesk_acquire_swfw_sync_J47em(tesk_hw *hw, uint32_t mask)
{
    TESK_DEBUG_ENTER();
    int32_t status = tesk_acquire_swfw_sync_J46(hw, mask);
    if (status == TESK_SUCCESS && (mask & TESK_GSSR_I2C_MASK) != 0) {
        tesk_set_i2c_mux_sdp1(hw, true);
    }
    return status;
}

// The pin is put back while the I2C bits are still held; in the other order, the next owner could
// find it changing during its own access.
void tesk_release_swfw_sync_J47em(tesk_hw *hw, uint32_t mask)
{
    TESK_DEBUG_ENTER();
    if ((mask & TESK_GSSR_I2C_MASK) != 0) {
        tesk_set_i2c_mux_sdp1(hw, false);
    }
    tesk_release_swfw_sync_J46(hw, mask);
}

// ---- J47EM_a: the PHY token ------------------------------------------------------------

int32_t tesk_acquire_swfw_sync_J47a(tesk_hw *hw, uint32_t mask)
{
    TESK_DEBUG_ENTER();
    // The token is granted by a firmware command and not through SW_FW_SYNC, so its bit is split
    // off: 0x40000002 leaves 0x0002. A request for the token alone leaves 0 and skips the register
    // semaphore.
    const uint32_t hmask = mask & ~TESK_GSSR_TOKEN_SM;
    if (hmask != 0) {
        int32_t status = tesk_acquire_swfw_sync_J46(hw, hmask);
        if (status != TESK_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Could not acquire SWFW semaphore, Status = %d\n", __func__,
                          status);
            return status;
        }
    }
    if ((mask & TESK_GSSR_TOKEN_SM) == 0) {
        return TESK_SUCCESS;
    }
    // The SW_FW_SYNC bits stay held across all token attempts. The loop has no delay of its own,
    // so its pace is that of the host-interface command.
    for (uint32_t i = 0; i < TESK_PHY_TOKEN_ATTEMPTS; i++) {
        int32_t status = tesk_get_phy_token(hw);
        if (status == TESK_SUCCESS) {
            return TESK_SUCCESS;
        }
        // Only a retry answer is worth repeating; another error ends the loop.
        if (status != TESK_ERR_TOKEN_RETRY) {
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Retry acquiring the PHY token failed, Status = %d\n", __func__,
                          status);
            // A failed call must leave nothing held, because the caller will not release after an
            // error.
            if (hmask != 0) {
                tesk_release_swfw_sync_J46(hw, hmask);
            }
            return status;
        }
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Could not acquire PHY token, Status = %d\n", __func__, status);
    }
    if (hmask != 0) {
        tesk_release_swfw_sync_J46(hw, hmask);
    }
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Semaphore acquisition retries failed!: PHY ID = 0x%08X\n", __func__,
                  hw->phy.id);
    return TESK_ERR_TOKEN_RETRY;
}

// Reverse of the acquire: the token goes back first, while the SW_FW_SYNC bits are still held.
void tesk_release_swfw_sync_J47a(tesk_hw *hw, uint32_t mask)
{
    TESK_DEBUG_ENTER();
    const uint32_t hmask = mask & ~TESK_GSSR_TOKEN_SM;
    if ((mask & TESK_GSSR_TOKEN_SM) != 0) {
        (void)tesk_put_phy_token(hw);
    }
    if (hmask != 0) {
        tesk_release_swfw_sync_J46(hw, hmask);
    }
}

namespace {
// The 8-byte token request: code, buffer length 2, status 0, no checksum;
// then the port and the request.
int32_t SendPhyTokenRequest(tesk_hw *hw, uint8_t request, uint8_t *reply_status)
{
    constexpr uint32_t kLanIdByte = 4;
    constexpr uint32_t kRequestByte = 5;
    uint32_t buffer[2] = {};
    tesk_hi_set_byte(buffer, TESK_HI_HDR_CMD, TESK_HI_CMD_PHY_TOKEN);
    // The length counts just the two bytes after the header, port and request; the last two bytes
    // of the buffer stay zero.
    tesk_hi_set_byte(buffer, TESK_HI_HDR_BUF_LEN, 2);
    tesk_hi_set_byte(buffer, TESK_HI_HDR_STATUS, 0);
    tesk_hi_set_byte(buffer, TESK_HI_HDR_CHECKSUM, TESK_HI_CHECKSUM_NONE);
    tesk_hi_set_byte(buffer, kLanIdByte, hw->bus.lan_id);
    tesk_hi_set_byte(buffer, kRequestByte, request);
    int32_t status = tesk_host_interface_command(hw, buffer, sizeof(buffer), TESK_HI_COMMAND_TIMEOUT_MS, true);
    *reply_status = tesk_hi_get_byte(buffer, TESK_HI_HDR_STATUS);
    // The reply shares the request's buffer, whose status byte was preset to 0, so the reply
    // status means something only when this return value is success. Both callers check in that
    // order.
    return status;
}
} // namespace

// Makes a single request and separates three outcomes: granted, refused for now
// (TESK_ERR_TOKEN_RETRY, which keeps the loop in tesk_acquire_swfw_sync_J47a going) and errors,
// which end that loop.
int32_t tesk_get_phy_token(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    uint8_t reply = 0;
    int32_t status = SendPhyTokenRequest(hw, TESK_PHY_TOKEN_GET, &reply);
    if (status != TESK_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Issuing host interface command failed with Status = %d\n", __func__,
                      status);
        return status;
    }
    if (reply == TESK_HI_STATUS_SUCCESS) {
        return TESK_SUCCESS;
    }
    if (reply == TESK_HI_STATUS_TOKEN_RETRY) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Returning  TESK_ERR_TOKEN_RETRY\n", __func__);
        return TESK_ERR_TOKEN_RETRY;
    }
    KepDebugPrint(KEP_DEBUG_SHARED_CODE,
                  "%s: Host interface command returned 0x%08x , returning TESK_ERR_FW_RESP_INVALID\n", __func__,
                  reply);
    return TESK_ERR_FW_RESP_INVALID;
}

// There is no retry case here: an answer other than success becomes TESK_ERR_FW_RESP_INVALID.
// tesk_release_swfw_sync_J47a ignores the result and goes on to free the remaining bits.
int32_t tesk_put_phy_token(tesk_hw *hw)
{
    TESK_DEBUG_ENTER();
    uint8_t reply = 0;
    int32_t status = SendPhyTokenRequest(hw, TESK_PHY_TOKEN_PUT, &reply);
    if (status != TESK_SUCCESS) {
        return status;
    }
    if (reply != TESK_HI_STATUS_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Put PHY Token host interface command failed", __func__);
        return TESK_ERR_FW_RESP_INVALID;
    }
    return TESK_SUCCESS;
}
