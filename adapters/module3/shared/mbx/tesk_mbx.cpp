// The mailbox's generic entry points: size checks, the record's operations
// and the polling for messages and acknowledgements.
#include "tesk_mbx.h"

#include "kepdebugcategories.h"
#include "tesk_common.h"

namespace {
// The bounds check for the entry points below: an id past the last record gives null, which they
// report as TESK_ERR_MBX_NOT_SET_UP.
tesk_mbx_info *Record(tesk_hw *hw, uint16_t mbx_id)
{
    return mbx_id < TESK_MAX_VF_MAILBOXES ? &hw->mbx[mbx_id] : nullptr;
}

// A size above the mailbox's is logged and clipped.
uint16_t ClipSize(const tesk_mbx_info *mbx, uint16_t size)
{
    if (size > mbx->size) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Invalid mailbox message size %u, changing to %u\n", "tesk_read_mbx",
                      static_cast<unsigned>(size), static_cast<unsigned>(mbx->size));
        return mbx->size;
    }
    return size;
}

// The signature shared by the message, acknowledge, reset and clear operations, which lets Poll
// and CallCheck take any of them.
typedef int32_t (*TESK_MBX_CHECK)(tesk_hw *hw, uint16_t mbx_id);

// Calls the check until it answers 0, the poll delay between calls; after
// the poll count of failed checks, the timeout.
int32_t Poll(tesk_hw *hw, uint16_t mbx_id, TESK_MBX_CHECK Check, const char *What)
{
    // Any answer other than success counts as not yet. With a count of 2000 and a delay of 500
    // microseconds, the delays add up to 1999 * 500, just under a second.
    tesk_mbx_info *mbx = Record(hw, mbx_id);
    if (mbx == nullptr || mbx->timeout == 0 || Check == nullptr) {
        return TESK_ERR_MBX_NOT_SET_UP;
    }
    for (uint32_t i = 0; i < mbx->timeout; i++) {
        if (Check(hw, mbx_id) == TESK_SUCCESS) {
            return TESK_SUCCESS;
        }
        // No delay after the last check, since nothing would follow it.
        if (i + 1 < mbx->timeout) {
            KepDelayMicroseconds(mbx->udelay);
        }
    }
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Polling for VF%u mailbox %s timedout\n", __func__,
                  static_cast<unsigned>(mbx_id), What);
    return TESK_ERR_MBX_TIMEOUT;
}

// Slot is a pointer to a member of the operations table, so one function does the record and null
// checks for every operation with this signature.
int32_t CallCheck(tesk_hw *hw, uint16_t mbx_id, TESK_MBX_CHECK tesk_mbx_operations::*Slot)
{
    tesk_mbx_info *mbx = Record(hw, mbx_id);
    if (mbx == nullptr || mbx->ops.*Slot == nullptr) {
        return TESK_ERR_MBX_NOT_SET_UP;
    }
    return (mbx->ops.*Slot)(hw, mbx_id);
}
} // namespace

// An oversized read is clipped to the mailbox, so msg may be filled with fewer words than asked
// for, and the caller is not told.
int32_t tesk_read_mbx(tesk_hw *hw, uint32_t *msg, uint16_t size, uint16_t mbx_id)
{
    tesk_mbx_info *mbx = Record(hw, mbx_id);
    if (mbx == nullptr || mbx->ops.read == nullptr) {
        return TESK_ERR_MBX_NOT_SET_UP;
    }
    return mbx->ops.read(hw, msg, ClipSize(mbx, size), mbx_id);
}

int32_t tesk_write_mbx(tesk_hw *hw, uint32_t *msg, uint16_t size, uint16_t mbx_id)
{
    tesk_mbx_info *mbx = Record(hw, mbx_id);
    // Acknowledge check, release and timeout are required as well, because a write operation may
    // take the lock, wait for an acknowledgement and release the buffer.
    if (mbx == nullptr || mbx->ops.write == nullptr || mbx->ops.check_for_ack == nullptr ||
        mbx->ops.release == nullptr || mbx->timeout == 0) {
        return TESK_ERR_MBX_NOT_SET_UP;
    }
    // Unlike a read, an oversized write is refused: clipping it would send a cut-off message.
    if (size > mbx->size) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Invalid mailbox message size %u\n", __func__,
                      static_cast<unsigned>(size));
        return TESK_ERR_PARAM;
    }
    return mbx->ops.write(hw, msg, size, mbx_id);
}

int32_t tesk_check_for_msg(tesk_hw *hw, uint16_t mbx_id)
{
    return CallCheck(hw, mbx_id, &tesk_mbx_operations::check_for_msg);
}

int32_t tesk_check_for_ack(tesk_hw *hw, uint16_t mbx_id)
{
    return CallCheck(hw, mbx_id, &tesk_mbx_operations::check_for_ack);
}

int32_t tesk_check_for_rst(tesk_hw *hw, uint16_t mbx_id)
{
    return CallCheck(hw, mbx_id, &tesk_mbx_operations::check_for_rst);
}

// What clearing means is up to the installed operation; the PF one zeroes the message buffer.
int32_t tesk_clear_mbx(tesk_hw *hw, uint16_t mbx_id) { return CallCheck(hw, mbx_id, &tesk_mbx_operations::clear); }

int32_t tesk_poll_for_msg(tesk_hw *hw, uint16_t mbx_id)
{
    tesk_mbx_info *mbx = Record(hw, mbx_id);
    // A missing record passes a null check, which Poll turns into TESK_ERR_MBX_NOT_SET_UP.
    return Poll(hw, mbx_id, mbx != nullptr ? mbx->ops.check_for_msg : nullptr, "message");
}

int32_t tesk_poll_for_ack(tesk_hw *hw, uint16_t mbx_id)
{
    tesk_mbx_info *mbx = Record(hw, mbx_id);
    // The PF check clears the acknowledgement it finds, so a successful wait consumes it.
    return Poll(hw, mbx_id, mbx != nullptr ? mbx->ops.check_for_ack : nullptr, "ack");
}

// Waits for a message and then reads it. The operations are checked up front so that a record
// without a read fails at once instead of after the wait.
int32_t tesk_poll_mbx(tesk_hw *hw, uint32_t *msg, uint16_t size, uint16_t mbx_id)
{
    tesk_mbx_info *mbx = Record(hw, mbx_id);
    if (mbx == nullptr || mbx->ops.read == nullptr || mbx->ops.check_for_msg == nullptr || mbx->timeout == 0) {
        return TESK_ERR_MBX_NOT_SET_UP;
    }
    size = ClipSize(mbx, size);
    int32_t status = tesk_poll_for_msg(hw, mbx_id);
    if (status != TESK_SUCCESS) {
        return status;
    }
    return mbx->ops.read(hw, msg, size, mbx_id);
}
