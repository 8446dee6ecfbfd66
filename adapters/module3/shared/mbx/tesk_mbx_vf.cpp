// The VF side of the mailbox: its own control register and buffer (record
// 0). Bits 4, 5 and 7 of the control register clear on read, so every read
// keeps them in the record until a check takes them.
#include "kepdebugcategories.h"
#include "tesk_common.h"
#include "tesk_mbx.h"

namespace {
// The control register combined with the read-to-clear bits seen before.
uint32_t ReadControl(tesk_hw *hw, uint16_t mbx_id)
{
    // The index picks the record but not the register: TESK_VFMAILBOX is the same address for any
    // mbx_id.
    tesk_mbx_info *mbx = &hw->mbx[mbx_id];
    const uint32_t value = tesk_read_reg(hw, TESK_VFMAILBOX);
    // Once the hardware has cleared these bits, the record is the last place that knows of them.
    // If one read sees bit 4 set and the next register read gives 0, the second call still returns
    // bit 4, until CheckBits takes it.
    mbx->vf_mailbox |= value & TESK_VFMAILBOX_R2C_BITS;
    return value | mbx->vf_mailbox;
}

// 0 when a bit of the mask is set, taking the mask's bits from the record.
int32_t CheckBits(tesk_hw *hw, uint16_t mbx_id, uint32_t mask)
{
    // Any one bit of the mask is enough, which matters for the two-bit reset mask.
    if ((ReadControl(hw, mbx_id) & mask) == 0) {
        return TESK_ERR_MBX;
    }
    // All bits of the mask leave the record together, so a second check fails until the hardware
    // raises an indication again.
    hw->mbx[mbx_id].vf_mailbox &= ~mask;
    return TESK_SUCCESS;
}

// The non-zero poll count is what lets tesk_obtain_mbx_lock_vf run at all. Running set-up again
// also restarts the statistics from zero.
void SetParameters(tesk_mbx_info *mbx)
{
    mbx->size = TESK_MBX_SIZE_WORDS;
    mbx->stats = {};
    mbx->timeout = TESK_MBX_POLL_COUNT;
    mbx->udelay = TESK_MBX_POLL_DELAY_US;
}

// Both variants share the checks and differ in how the lock is given back: the legacy read and
// write do it with their closing register write, the others through a separate release that clears
// VFU. The read, write and release slots therefore have to be chosen as one set.
void Setup(tesk_hw *hw, bool legacy)
{
    tesk_mbx_info *mbx = &hw->mbx[0];
    mbx->ops.release = legacy ? tesk_release_mbx_lock_dummy : tesk_release_mbx_lock_vf;
    mbx->ops.read = legacy ? tesk_read_mbx_vf_legacy : tesk_read_mbx_vf;
    mbx->ops.write = legacy ? tesk_write_mbx_vf_legacy : tesk_write_mbx_vf;
    mbx->ops.check_for_msg = tesk_check_for_msg_vf;
    mbx->ops.check_for_ack = tesk_check_for_ack_vf;
    mbx->ops.check_for_rst = tesk_check_for_rst_vf;
    mbx->ops.clear = nullptr;
    SetParameters(mbx);
}

void WriteWords(tesk_hw *hw, const uint32_t *msg, uint16_t size)
{
    // The size counts 32-bit words, not bytes: word 3 lands at byte offset 12.
    for (uint16_t i = 0; i < size; i++) {
        tesk_write_reg(hw, TESK_VFMBMEM + 4u * i, msg[i]);
    }
}

void ReadWords(tesk_hw *hw, uint32_t *msg, uint16_t size)
{
    for (uint16_t i = 0; i < size; i++) {
        msg[i] = tesk_read_reg(hw, TESK_VFMBMEM + 4u * i);
    }
}

// Clears the message and acknowledge indications before a write.
void ClearIndications(tesk_hw *hw, uint16_t mbx_id)
{
    (void)tesk_check_for_msg_vf(hw, mbx_id);
    (void)tesk_check_for_ack_vf(hw, mbx_id);
}
} // namespace

void tesk_setup_mbx_vf_legacy(tesk_hw *hw) { Setup(hw, true); }

void tesk_setup_mbx_vf(tesk_hw *hw) { Setup(hw, false); }

int32_t tesk_check_for_msg_vf(tesk_hw *hw, uint16_t mbx_id)
{
    const int32_t status = CheckBits(hw, mbx_id, TESK_VFMAILBOX_PFSTS);
    if (status == TESK_SUCCESS) {
        // ClearIndications comes through here too, so the counter also rises for indications that
        // a write discards.
        hw->mbx[mbx_id].stats.reqs++;
    }
    return status;
}

int32_t tesk_check_for_ack_vf(tesk_hw *hw, uint16_t mbx_id)
{
    const int32_t status = CheckBits(hw, mbx_id, TESK_VFMAILBOX_PFACK);
    if (status == TESK_SUCCESS) {
        hw->mbx[mbx_id].stats.acks++;
    }
    return status;
}

int32_t tesk_check_for_rst_vf(tesk_hw *hw, uint16_t mbx_id)
{
    const int32_t status = CheckBits(hw, mbx_id, TESK_VFMAILBOX_RSTI | TESK_VFMAILBOX_RSTD);
    if (status == TESK_SUCCESS) {
        hw->mbx[mbx_id].stats.rsts++;
    }
    return status;
}

int32_t tesk_obtain_mbx_lock_vf(tesk_hw *hw, uint16_t mbx_id)
{
    const tesk_mbx_info *mbx = &hw->mbx[mbx_id];
    // With a zero count the loop below would not run and would report a timeout, so a record that
    // was not set up gets its own error.
    if (mbx->timeout == 0) {
        return TESK_ERR_MBX_NOT_SET_UP;
    }
    for (uint32_t i = 0; i < mbx->timeout; i++) {
        tesk_write_reg(hw, TESK_VFMAILBOX, TESK_VFMAILBOX_VFU);
        // The lock counts as obtained when VFU reads back as set, not when it was written. Reading
        // through ReadControl keeps message, acknowledge and reset bits that arrive while this
        // loop polls.
        if ((ReadControl(hw, mbx_id) & TESK_VFMAILBOX_VFU) != 0) {
            return TESK_SUCCESS;
        }
        KepDelayMicroseconds(mbx->udelay);
    }
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Failed to obtain mailbox lock\n", __func__);
    return TESK_ERR_MBX_TIMEOUT;
}

int32_t tesk_write_mbx_vf_legacy(tesk_hw *hw, uint32_t *msg, uint16_t size, uint16_t mbx_id)
{
    int32_t status = tesk_obtain_mbx_lock_vf(hw, mbx_id);
    if (status != TESK_SUCCESS) {
        return status;
    }
    // An acknowledge left over from an earlier message would otherwise look like the answer to
    // this one.
    ClearIndications(hw, mbx_id);
    // The words have to be in the buffer before the request bit announces them.
    WriteWords(hw, msg, size);
    hw->mbx[mbx_id].stats.msgs_tx++;
    // The request bit alone also gives the buffer back.
    tesk_write_reg(hw, TESK_VFMAILBOX, TESK_VFMAILBOX_REQ);
    return TESK_SUCCESS;
}

int32_t tesk_read_mbx_vf_legacy(tesk_hw *hw, uint32_t *msg, uint16_t size, uint16_t mbx_id)
{
    int32_t status = tesk_obtain_mbx_lock_vf(hw, mbx_id);
    if (status != TESK_SUCCESS) {
        return status;
    }
    // No message check comes first here, unlike in tesk_read_mbx_vf: whatever the buffer holds is
    // copied, so the caller has to know that a message is waiting.
    ReadWords(hw, msg, size);
    tesk_write_reg(hw, TESK_VFMAILBOX, TESK_VFMAILBOX_ACK);
    hw->mbx[mbx_id].stats.msgs_rx++;
    return TESK_SUCCESS;
}

int32_t tesk_write_mbx_vf(tesk_hw *hw, uint32_t *msg, uint16_t size, uint16_t mbx_id)
{
    int32_t status = tesk_obtain_mbx_lock_vf(hw, mbx_id);
    if (status == TESK_SUCCESS) {
        ClearIndications(hw, mbx_id);
        WriteWords(hw, msg, size);
        hw->mbx[mbx_id].stats.msgs_tx++;
        // ReadControl returns VFU as still set, so writing its value back keeps the lock while the
        // acknowledge is polled. The poll's result is dropped: the returned status tells whether
        // the lock was obtained, not whether the message was acknowledged.
        tesk_write_reg(hw, TESK_VFMAILBOX, ReadControl(hw, mbx_id) | TESK_VFMAILBOX_REQ);
        (void)tesk_poll_for_ack(hw, mbx_id);
    }
    hw->mbx[mbx_id].ops.release(hw, mbx_id);
    return status;
}

int32_t tesk_read_mbx_vf(tesk_hw *hw, uint32_t *msg, uint16_t size, uint16_t mbx_id)
{
    // This read takes no lock and relies on the message indication instead. A successful check
    // uses the indication up, so one indication allows one read; without it msg stays untouched.
    if (tesk_check_for_msg_vf(hw, mbx_id) != TESK_SUCCESS) {
        return TESK_ERR_MBX_NO_MSG;
    }
    ReadWords(hw, msg, size);
    tesk_write_reg(hw, TESK_VFMAILBOX, ReadControl(hw, mbx_id) | TESK_VFMAILBOX_ACK);
    hw->mbx[mbx_id].stats.msgs_rx++;
    return TESK_SUCCESS;
}

void tesk_release_mbx_lock_vf(tesk_hw *hw, uint16_t mbx_id)
{
    // The other control bits are written back as read. Read-to-clear bits caught by this read stay
    // in the record for a later check.
    tesk_write_reg(hw, TESK_VFMAILBOX, ReadControl(hw, mbx_id) & ~TESK_VFMAILBOX_VFU);
}
