// The PF side of the 1-gigabit mailbox: one 16-dword buffer per VF in the
// PF's register space, owned in turn through the PF-to-VF control register,
// with the VF's messages, acknowledgements and resets signalled in the
// interrupt cause and reset event registers (write 1 to clear).
#include "fumo_api.h"
#include "fumo_mbx.h"
#include "fumo_mbx_regs.h"
#include "fumo_vf.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepos_time.h"

namespace {

void Trace(const char *Function) { KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", Function); }

// Tests and consumes an event: 0 means it was pending and is now cleared, so a second call fails
// until the event occurs again. Writing back Mask, not the value read, leaves the other VFs' bits
// in the shared register pending.
int32_t CheckBit(fumo_hw *hw, uint32_t Register, uint32_t Mask)
{
    const uint32_t value = fumo_read_reg(hw, Register);
    if ((value & Mask) == 0) {
        return FUMO_ERR_MBX;
    }
    fumo_write_reg(hw, Register, Mask);
    return FUMO_SUCCESS;
}

} // namespace

int32_t fumo_check_for_msg_pf(fumo_hw *hw, uint16_t vf_number)
{
    Trace(__func__);
    const int32_t status = CheckBit(hw, FUMO_MBVFICR, 1u << vf_number);
    if (status == FUMO_SUCCESS) {
        hw->mbx.stats.reqs++;
    }
    return status;
}

int32_t fumo_check_for_ack_pf(fumo_hw *hw, uint16_t vf_number)
{
    Trace(__func__);
    // Messages and acknowledgements share this register. For VF 3 the message is bit 3 and the
    // acknowledgement bit 16 + 3 = 19.
    const int32_t status = CheckBit(hw, FUMO_MBVFICR, 1u << (FUMO_MBVFICR_ACK_SHIFT + vf_number));
    if (status == FUMO_SUCCESS) {
        hw->mbx.stats.acks++;
    }
    return status;
}

int32_t fumo_check_for_rst_pf(fumo_hw *hw, uint16_t vf_number)
{
    Trace(__func__);
    const int32_t status = CheckBit(hw, FUMO_VFLRE, 1u << vf_number);
    if (status == FUMO_SUCCESS) {
        hw->mbx.stats.rsts++;
    }
    return status;
}

// Asks for the buffer by writing PFU and owns it once the bit reads back as set. Eleven tries 1 ms
// apart bound the wait to about 11 ms.
int32_t fumo_obtain_mbx_lock_pf(fumo_hw *hw, uint16_t vf_number)
{
    Trace(__func__);
    for (uint32_t i = 0; i < FUMO_MBX_LOCK_TRIES; i++) {
        fumo_write_reg(hw, FUMO_P2VMAILBOX(vf_number), FUMO_P2VMAILBOX_PFU);
        if ((fumo_read_reg(hw, FUMO_P2VMAILBOX(vf_number)) & FUMO_P2VMAILBOX_PFU) != 0) {
            return FUMO_SUCCESS;
        }
        KepDelayMilliseconds(1);
    }
    return FUMO_ERR_MBX;
}

// Sends without waiting for the acknowledgement; fumo_write_posted_mbx adds that wait. Old events
// are dropped while the buffer is held, so a later poll cannot take an earlier acknowledgement for
// the answer to this message. The caller keeps size within 16: the buffers lie 0x40 bytes apart,
// so dword 16 would be the next VF's first.
int32_t fumo_write_mbx_pf(fumo_hw *hw, uint32_t *msg, uint16_t size, uint16_t vf_number)
{
    Trace(__func__);
    const int32_t status = fumo_obtain_mbx_lock_pf(hw, vf_number);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    // Messages and acknowledgements pending from before are dropped.
    (void)fumo_check_for_msg_pf(hw, vf_number);
    (void)fumo_check_for_ack_pf(hw, vf_number);
    for (uint16_t i = 0; i < size; i++) {
        fumo_write_reg(hw, FUMO_VMBMEM(vf_number) + 4u * i, msg[i]);
    }
    // The signal follows the data, so that the VF does not read a half-filled buffer. The value
    // written has PFU clear, so it no longer claims the buffer.
    fumo_write_reg(hw, FUMO_P2VMAILBOX(vf_number), FUMO_P2VMAILBOX_STS);
    hw->mbx.stats.msgs_tx++;
    return FUMO_SUCCESS;
}

// Copies whatever the buffer holds and does not check that a message is pending;
// fumo_read_posted_mbx polls for one first. If the lock fails, msg is left as it was.
int32_t fumo_read_mbx_pf(fumo_hw *hw, uint32_t *msg, uint16_t size, uint16_t vf_number)
{
    Trace(__func__);
    const int32_t status = fumo_obtain_mbx_lock_pf(hw, vf_number);
    if (status != FUMO_SUCCESS) {
        return status;
    }
    for (uint16_t i = 0; i < size; i++) {
        msg[i] = fumo_read_reg(hw, FUMO_VMBMEM(vf_number) + 4u * i);
    }
    // Acknowledged after the copy, because the VF may reuse the buffer from then on.
    fumo_write_reg(hw, FUMO_P2VMAILBOX(vf_number), FUMO_P2VMAILBOX_ACK);
    hw->mbx.stats.msgs_rx++;
    return FUMO_SUCCESS;
}

// Other MAC types also get 0, but their mailbox table stays untouched.
int32_t fumo_init_mbx_params_pf(fumo_hw *hw)
{
    Trace(__func__);
    if (hw->mac.type != fumo_Q61 && hw->mac.type != fumo_Q73 && hw->mac.type != fumo_Q74) {
        return FUMO_SUCCESS;
    }
    fumo_mbx_part &mbx = hw->mbx;
    // A limit of 0 makes the posted transfers fail with -15 until a limit is set elsewhere; the
    // plain read and write slots work without it.
    mbx.timeout = 0;
    mbx.usec_delay = 0;
    mbx.size = FUMO_VFMAILBOX_SIZE;
    mbx.stats = {};
    mbx.ops.read = fumo_read_mbx_pf;
    mbx.ops.write = fumo_write_mbx_pf;
    mbx.ops.read_posted = fumo_read_posted_mbx;
    mbx.ops.write_posted = fumo_write_posted_mbx;
    mbx.ops.check_for_msg = fumo_check_for_msg_pf;
    mbx.ops.check_for_ack = fumo_check_for_ack_pf;
    mbx.ops.check_for_rst = fumo_check_for_rst_pf;
    return FUMO_SUCCESS;
}
