// The PF side of the mailbox: VF n's buffer, control register, interrupt
// cause bits and reset events in the PF's register space.
#include "kepdebugcategories.h"
#include "tesk_common.h"
#include "tesk_mbx.h"

namespace {
// The MAC types with a PF mailbox. On other types the two initializers leave the records
// untouched.
bool HasPfMailbox(tesk_mac_type type)
{
    switch (type) {
    case tesk_mac_J23:
    case tesk_mac_J46:
    case tesk_mac_J47:
    case tesk_mac_J47EM_x:
    case tesk_mac_J47EM_a:
    case tesk_mac_J63:
        return true;
    default:
        return false;
    }
}

// Also resets the statistics, so setting up a record again loses its counts. The nonzero timeout
// is what lets the polling and the lock run at all.
void SetParameters(tesk_mbx_info *mbx)
{
    mbx->size = TESK_MBX_SIZE_WORDS;
    mbx->stats = {};
    mbx->timeout = TESK_MBX_POLL_COUNT;
    mbx->udelay = TESK_MBX_POLL_DELAY_US;
}

// The checks and the clear are the same for the legacy and the current operations; only read,
// write and release differ.
void InstallChecks(tesk_mbx_operations *ops)
{
    ops->check_for_msg = tesk_check_for_msg_pf;
    ops->check_for_ack = tesk_check_for_ack_pf;
    ops->check_for_rst = tesk_check_for_rst_pf;
    ops->clear = tesk_zero_mbx_mem_pf;
}

// Whether a bit of VF n's interrupt cause register is set.
bool CauseBit(tesk_hw *hw, uint16_t n, uint32_t bit) { return (tesk_read_reg(hw, TESK_MBVFICR(n)) & bit) != 0; }

// Clears (write 1) a pending request of VF n, counting it.
void ClearRequest(tesk_hw *hw, uint16_t n)
{
    if (CauseBit(hw, n, TESK_MBVFICR_VFREQ_BIT(n))) {
        // One cause register serves 16 VFs, so only this VF's bit is written; writing back the
        // value read would clear the events of the others. VF 17 uses the register at 0x714, with
        // request bit 1 and acknowledge bit 17.
        tesk_write_reg(hw, TESK_MBVFICR(n), TESK_MBVFICR_VFREQ_BIT(n));
        hw->mbx[n].stats.reqs++;
    }
}

// Clears a pending acknowledgement of VF n, counting it.
void ClearAck(tesk_hw *hw, uint16_t n)
{
    if (CauseBit(hw, n, TESK_MBVFICR_VFACK_BIT(n))) {
        tesk_write_reg(hw, TESK_MBVFICR(n), TESK_MBVFICR_VFACK_BIT(n));
        hw->mbx[n].stats.acks++;
    }
}

void WriteWords(tesk_hw *hw, const uint32_t *msg, uint16_t size, uint16_t n)
{
    for (uint16_t i = 0; i < size; i++) {
        // Each VF has 64 bytes, 16 words: word 2 of VF 3 is at 0x13000 + 192 + 8 = 0x130C8. A size
        // above 16 would run into the next VF's buffer, so callers must have limited it.
        tesk_write_reg(hw, TESK_PFMBMEM(n) + 4u * i, msg[i]);
    }
}

void ReadWords(tesk_hw *hw, uint32_t *msg, uint16_t size, uint16_t n)
{
    for (uint16_t i = 0; i < size; i++) {
        msg[i] = tesk_read_reg(hw, TESK_PFMBMEM(n) + 4u * i);
    }
}

// The reset-event register of VF n on the MAC type, or 0 when it has none.
uint32_t ResetEventRegister(tesk_mac_type type, uint16_t n)
{
    if (type == tesk_mac_J23) {
        // These two registers are only for reading the event on J23. The clearing write goes to
        // TESK_VFLREC on every type.
        return n < 32 ? TESK_VFLRE_J23_LOW : TESK_VFLRE_J23_HIGH;
    }
    return HasPfMailbox(type) ? TESK_VFLREC(n) : 0u;
}
} // namespace

void tesk_init_mbx_params_pf(tesk_hw *hw)
{
    if (!HasPfMailbox(hw->mac.type)) {
        return;
    }
    for (uint16_t i = 0; i < TESK_MAX_VF_MAILBOXES; i++) {
        tesk_mbx_info *mbx = &hw->mbx[i];
        SetParameters(mbx);
        // The legacy read and write give the buffer back with their last control write, so there
        // is nothing left to release.
        mbx->ops.release = tesk_release_mbx_lock_dummy;
        mbx->ops.read = tesk_read_mbx_pf_legacy;
        mbx->ops.write = tesk_write_mbx_pf_legacy;
        InstallChecks(&mbx->ops);
    }
}

// Switches a single VF to the current operations and leaves the other records alone. An index out
// of range is ignored without an error.
void tesk_setup_mbx_pf_vf(tesk_hw *hw, uint16_t index)
{
    if (!HasPfMailbox(hw->mac.type) || index >= TESK_MAX_VF_MAILBOXES) {
        return;
    }
    tesk_mbx_info *mbx = &hw->mbx[index];
    SetParameters(mbx);
    mbx->ops.release = tesk_release_mbx_lock_pf;
    mbx->ops.read = tesk_read_mbx_pf;
    mbx->ops.write = tesk_write_mbx_pf;
    InstallChecks(&mbx->ops);
}

int32_t tesk_check_for_msg_pf(tesk_hw *hw, uint16_t vf_number)
{
    // The request bit is left set: tesk_read_mbx_pf tests it again and would report no message if
    // it were cleared here.
    return CauseBit(hw, vf_number, TESK_MBVFICR_VFREQ_BIT(vf_number)) ? TESK_SUCCESS : TESK_ERR_MBX;
}

int32_t tesk_check_for_ack_pf(tesk_hw *hw, uint16_t vf_number)
{
    if (!CauseBit(hw, vf_number, TESK_MBVFICR_VFACK_BIT(vf_number))) {
        return TESK_ERR_MBX;
    }
    // Unlike the message check, this one consumes the event, so asking twice for one
    // acknowledgement succeeds only once.
    ClearAck(hw, vf_number);
    return TESK_SUCCESS;
}

// A successful check consumes the reset event and counts it. For VF 40 on J23 it reads bit 8 of
// 0x1C0 and clears it by writing that bit to 0x704.
int32_t tesk_check_for_rst_pf(tesk_hw *hw, uint16_t vf_number)
{
    const uint32_t reg = ResetEventRegister(hw->mac.type, vf_number);
    const uint32_t bit = 1u << (vf_number % 32u);
    if (reg == 0 || (tesk_read_reg(hw, reg) & bit) == 0) {
        return TESK_ERR_MBX;
    }
    tesk_write_reg(hw, TESK_VFLREC(vf_number), bit);
    hw->mbx[vf_number].stats.rsts++;
    return TESK_SUCCESS;
}

// Takes the buffer for the PF by setting PFU, retrying up to the record's timeout. The VF number
// is not checked here, so it must already be in range.
int32_t tesk_obtain_mbx_lock_pf(tesk_hw *hw, uint16_t vf_number)
{
    const tesk_mbx_info *mbx = &hw->mbx[vf_number];
    if (mbx->timeout == 0) {
        return TESK_ERR_MBX_NOT_SET_UP;
    }
    for (uint32_t i = 0; i < mbx->timeout; i++) {
        if ((tesk_read_reg(hw, TESK_PFMAILBOX(vf_number)) & TESK_PFMAILBOX_PFU) == 0) {
            tesk_write_reg(hw, TESK_PFMAILBOX(vf_number), TESK_PFMAILBOX_PFU);
            // The write is only a request for ownership; reading the bit back shows whether the
            // device granted it.
            if ((tesk_read_reg(hw, TESK_PFMAILBOX(vf_number)) & TESK_PFMAILBOX_PFU) != 0) {
                return TESK_SUCCESS;
            }
        }
        KepDelayMicroseconds(mbx->udelay);
    }
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Failed to obtain mailbox lock\n", __func__);
    return TESK_ERR_MBX_TIMEOUT;
}

int32_t tesk_write_mbx_pf_legacy(tesk_hw *hw, uint32_t *msg, uint16_t size, uint16_t vf_number)
{
    int32_t status = tesk_obtain_mbx_lock_pf(hw, vf_number);
    if (status != TESK_SUCCESS) {
        return status;
    }
    // Old request and acknowledge events are cleared before the new message goes out, so that a
    // leftover acknowledgement is not taken for the answer to it.
    ClearRequest(hw, vf_number);
    ClearAck(hw, vf_number);
    WriteWords(hw, msg, size, vf_number);
    // The message bit alone also gives the buffer back.
    tesk_write_reg(hw, TESK_PFMAILBOX(vf_number), TESK_PFMAILBOX_STS);
    hw->mbx[vf_number].stats.msgs_tx++;
    return TESK_SUCCESS;
}

// Does not test for a pending message, so the caller checks first; otherwise it copies whatever
// the buffer holds.
int32_t tesk_read_mbx_pf_legacy(tesk_hw *hw, uint32_t *msg, uint16_t size, uint16_t vf_number)
{
    int32_t status = tesk_obtain_mbx_lock_pf(hw, vf_number);
    if (status != TESK_SUCCESS) {
        return status;
    }
    ReadWords(hw, msg, size, vf_number);
    // Writing the acknowledge bit alone leaves PFU out, which ends the PF's ownership along with
    // the read.
    tesk_write_reg(hw, TESK_PFMAILBOX(vf_number), TESK_PFMAILBOX_ACK);
    hw->mbx[vf_number].stats.msgs_rx++;
    return TESK_SUCCESS;
}

int32_t tesk_write_mbx_pf(tesk_hw *hw, uint32_t *msg, uint16_t size, uint16_t vf_number)
{
    int32_t status = tesk_obtain_mbx_lock_pf(hw, vf_number);
    if (status == TESK_SUCCESS) {
        ClearRequest(hw, vf_number);
        ClearAck(hw, vf_number);
        WriteWords(hw, msg, size, vf_number);
        // The message bit is added to the current value, so PFU stays set and the PF keeps the
        // buffer until the release.
        tesk_write_reg(hw, TESK_PFMAILBOX(vf_number),
                       tesk_read_reg(hw, TESK_PFMAILBOX(vf_number)) | TESK_PFMAILBOX_STS);
        // The size is tested first because an empty message has no word 0. A missing
        // acknowledgement does not change the status, and the message still counts as sent.
        if (size != 0 && (msg[0] & TESK_VT_MSGTYPE_CTS) != 0) {
            (void)tesk_poll_for_ack(hw, vf_number);
        }
        hw->mbx[vf_number].stats.msgs_tx++;
    }
    hw->mbx[vf_number].ops.release(hw, vf_number);
    return status;
}

// Reads without taking the lock, on the strength of the VF's pending request; without one it
// returns TESK_ERR_MBX_NO_MSG and leaves msg untouched.
int32_t tesk_read_mbx_pf(tesk_hw *hw, uint32_t *msg, uint16_t size, uint16_t vf_number)
{
    if (!CauseBit(hw, vf_number, TESK_MBVFICR_VFREQ_BIT(vf_number))) {
        return TESK_ERR_MBX_NO_MSG;
    }
    // Cleared before the copy, so a request that arrives during the copy stays pending. The
    // acknowledgement follows the copy, because it tells the VF that the PF has finished reading.
    ClearRequest(hw, vf_number);
    ReadWords(hw, msg, size, vf_number);
    tesk_write_reg(hw, TESK_PFMAILBOX(vf_number), tesk_read_reg(hw, TESK_PFMAILBOX(vf_number)) | TESK_PFMAILBOX_ACK);
    hw->mbx[vf_number].stats.msgs_rx++;
    return TESK_SUCCESS;
}

void tesk_release_mbx_lock_pf(tesk_hw *hw, uint16_t vf_number)
{
    // Clears only PFU and writes the other bits back as read.
    tesk_write_reg(hw, TESK_PFMAILBOX(vf_number), tesk_read_reg(hw, TESK_PFMAILBOX(vf_number)) & ~TESK_PFMAILBOX_PFU);
}

int32_t tesk_zero_mbx_mem_pf(tesk_hw *hw, uint16_t vf_number)
{
    if (vf_number >= TESK_MAX_VF_MAILBOXES) {
        return TESK_ERR_PARAM;
    }
    // The length comes from the record, so one that was never given its parameters and has size 0
    // clears nothing and still returns success.
    for (uint16_t i = 0; i < hw->mbx[vf_number].size; i++) {
        tesk_write_reg(hw, TESK_PFMBMEM(vf_number) + 4u * i, 0);
    }
    return TESK_SUCCESS;
}

// Fills the release slot of the legacy records, since tesk_write_mbx refuses a record whose
// release is null.
void tesk_release_mbx_lock_dummy(tesk_hw *hw, uint16_t mbx_id)
{
    (void)hw;
    (void)mbx_id;
    TESK_DEBUG_ENTER();
}
