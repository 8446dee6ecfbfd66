// The generic posted mailbox transfers of the 1-gigabit shared code: a
// transfer followed by polling for the other side's message or
// acknowledgement. A poll that runs out disables posted transfers (poll
// limit 0) until a reset sets the limit again.
#include "fumo_mbx.h"

#include "fumo_api.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepos_time.h"

namespace {

// Polls one check operation until it says "yes" (0): -15 when posted
// transfers are disabled or the poll limit runs out, 0 without a check.
int32_t PollFor(fumo_hw *hw, int32_t (*Check)(fumo_hw *, uint16_t), uint16_t mbx_id)
{
    uint32_t countdown = hw->mbx.timeout;
    if (countdown == 0) {
        return FUMO_ERR_MBX;
    }
    if (Check == nullptr) {
        return FUMO_SUCCESS;
    }
    while (Check(hw, mbx_id) != FUMO_SUCCESS) {
        countdown--;
        if (countdown == 0) {
            hw->mbx.timeout = 0;
            return FUMO_ERR_MBX;
        }
        KepDelayMicroseconds(hw->mbx.usec_delay);
    }
    return FUMO_SUCCESS;
}

} // namespace

int32_t fumo_poll_for_msg(fumo_hw *hw, uint16_t mbx_id)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    return PollFor(hw, hw->mbx.ops.check_for_msg, mbx_id);
}

int32_t fumo_poll_for_ack(fumo_hw *hw, uint16_t mbx_id)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    return PollFor(hw, hw->mbx.ops.check_for_ack, mbx_id);
}

int32_t fumo_read_posted_mbx(fumo_hw *hw, uint32_t *msg, uint16_t size, uint16_t mbx_id)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    if (hw->mbx.ops.read == nullptr) {
        return FUMO_ERR_MBX;
    }
    const int32_t status = fumo_poll_for_msg(hw, mbx_id);
    return status != FUMO_SUCCESS ? status : hw->mbx.ops.read(hw, msg, size, mbx_id);
}

int32_t fumo_write_posted_mbx(fumo_hw *hw, uint32_t *msg, uint16_t size, uint16_t mbx_id)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    if (hw->mbx.ops.write == nullptr || hw->mbx.timeout == 0) {
        return FUMO_ERR_MBX;
    }
    const int32_t status = hw->mbx.ops.write(hw, msg, size, mbx_id);
    return status != FUMO_SUCCESS ? status : fumo_poll_for_ack(hw, mbx_id);
}
