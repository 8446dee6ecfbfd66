// The VF side of the 1-gigabit mailbox: the VF-to-PF control register
// (ownership, message and acknowledgement bits) whose PF-side bits clear
// when read, so the VF keeps them as sticky bits until a check takes them.
#include "fumo_api.h"
#include "fumo_mbx.h"
#include "fumo_mbx_regs.h"
#include "fumo_vf.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepos_time.h"

namespace {

void Trace(const char *Function) { KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", Function); }

// Success if at least one bit of Mask is set. The bits are dropped from the sticky copy after the
// read, because the read itself stores them there; the other way round, one event would be
// reported twice.
int32_t CheckForBit(fumo_hw *hw, uint32_t Mask)
{
    const uint32_t status = fumo_read_v2p_mailbox(hw);
    hw->dev_spec.vf.v2p_mailbox &= ~Mask;
    return (status & Mask) != 0 ? FUMO_SUCCESS : FUMO_ERR_MBX;
}

} // namespace

// Reads of the control register have to go through here: a plain register read would clear the
// PF's bits in the hardware without keeping them.
uint32_t fumo_read_v2p_mailbox(fumo_hw *hw)
{
    uint32_t value = fumo_read_reg(hw, FUMO_V2PMAILBOX);
    value |= hw->dev_spec.vf.v2p_mailbox;
    // 0xB0 covers PFSTS, PFACK and RSTD. If the lock loop reads 0x24 (PFACK and VFU), 0x20 is kept
    // and the next acknowledgement check still finds it, while VFU is not remembered.
    hw->dev_spec.vf.v2p_mailbox |= value & FUMO_V2PMAILBOX_R2C_BITS;
    return value;
}

int32_t fumo_check_for_msg_vf(fumo_hw *hw, uint16_t)
{
    Trace(__func__);
    const int32_t status = CheckForBit(hw, FUMO_V2PMAILBOX_PFSTS);
    if (status == FUMO_SUCCESS) {
        hw->mbx.stats.reqs++;
    }
    return status;
}

int32_t fumo_check_for_ack_vf(fumo_hw *hw, uint16_t)
{
    Trace(__func__);
    const int32_t status = CheckForBit(hw, FUMO_V2PMAILBOX_PFACK);
    if (status == FUMO_SUCCESS) {
        hw->mbx.stats.acks++;
    }
    return status;
}

// RSTI is not among the sticky bits, so this succeeds for as long as the register shows a reset in
// progress. RSTD is sticky and is taken by the check that reports it.
int32_t fumo_check_for_rst_vf(fumo_hw *hw, uint16_t)
{
    Trace(__func__);
    const int32_t status = CheckForBit(hw, FUMO_V2PMAILBOX_RSTI | FUMO_V2PMAILBOX_RSTD);
    if (status == FUMO_SUCCESS) {
        hw->mbx.stats.rsts++;
    }
    return status;
}

// The polling may pick up message, acknowledgement or reset bits; they stay in the sticky copy for
// the later checks.
int32_t fumo_obtain_mbx_lock_vf(fumo_hw *hw)
{
    Trace(__func__);
    for (uint32_t i = 0; i < FUMO_MBX_LOCK_TRIES; i++) {
        fumo_write_reg(hw, FUMO_V2PMAILBOX, FUMO_V2PMAILBOX_VFU);
        if ((fumo_read_v2p_mailbox(hw) & FUMO_V2PMAILBOX_VFU) != 0) {
            return FUMO_SUCCESS;
        }
        KepDelayMilliseconds(1);
    }
    return FUMO_ERR_MBX;
}

// The steps mirror the PF side: lock, drop stale events, copy, signal. The two checks in the
// middle are called for their side effect of taking the sticky bits, so that a following poll sees
// the reply to this message and not an old one.
int32_t fumo_write_mbx_vf(fumo_hw *hw, uint32_t *msg, uint16_t size, uint16_t mbx_id)
{
    Trace(__func__);
    const int32_t status = fumo_obtain_mbx_lock_vf(hw);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    (void)fumo_check_for_msg_vf(hw, mbx_id);
    (void)fumo_check_for_ack_vf(hw, mbx_id);
    for (uint16_t i = 0; i < size; i++) {
        fumo_write_reg(hw, FUMO_VF_VMBMEM + 4u * i, msg[i]);
    }
    hw->mbx.stats.msgs_tx++;
    // REQ goes last, when the whole message is in the buffer.
    fumo_write_reg(hw, FUMO_V2PMAILBOX, FUMO_V2PMAILBOX_REQ);
    return FUMO_SUCCESS;
}

int32_t fumo_read_mbx_vf(fumo_hw *hw, uint32_t *msg, uint16_t size, uint16_t)
{
    Trace(__func__);
    const int32_t status = fumo_obtain_mbx_lock_vf(hw);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    for (uint16_t i = 0; i < size; i++) {
        msg[i] = fumo_read_reg(hw, FUMO_VF_VMBMEM + 4u * i);
    }
    // The acknowledgement tells the PF that its message has been taken, so it must not precede the
    // copy.
    fumo_write_reg(hw, FUMO_V2PMAILBOX, FUMO_V2PMAILBOX_ACK);
    hw->mbx.stats.msgs_rx++;
    return FUMO_SUCCESS;
}

// Posted transfers start disabled, and fumo_reset_hw_vf enables them by setting the limit to 2000.
// With the 500 us interval set here, a poll then gives up after about 1 s.
int32_t fumo_init_mbx_params_vf(fumo_hw *hw)
{
    Trace(__func__);
    fumo_mbx_part &mbx = hw->mbx;
    mbx.timeout = 0;
    mbx.usec_delay = FUMO_VF_MBX_INIT_DELAY;
    mbx.size = FUMO_VFMAILBOX_SIZE;
    mbx.stats = {};
    mbx.ops.read = fumo_read_mbx_vf;
    mbx.ops.write = fumo_write_mbx_vf;
    mbx.ops.read_posted = fumo_read_posted_mbx;
    mbx.ops.write_posted = fumo_write_posted_mbx;
    mbx.ops.check_for_msg = fumo_check_for_msg_vf;
    mbx.ops.check_for_ack = fumo_check_for_ack_vf;
    mbx.ops.check_for_rst = fumo_check_for_rst_vf;
    return FUMO_SUCCESS;
}
