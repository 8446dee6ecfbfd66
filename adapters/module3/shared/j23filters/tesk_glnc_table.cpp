// The Gorlance table itself: command completion, re-initialization, the
// enable step with its hash keys, the two modes and the drop queue.
#include "kepdebugcategories.h"
#include "tesk_common.h"
#include "tesk_glnc.h"

namespace {
// Clears the table: bit 8 of the command register set, then cleared.
void PulseTableClear(tesk_hw *hw)
{
    tesk_write_reg(hw, TESK_GLNCCMD, tesk_read_reg(hw, TESK_GLNCCMD) | TESK_GLNCCMD_CLEARHT);
    tesk_write_flush(hw);
    tesk_write_reg(hw, TESK_GLNCCMD, tesk_read_reg(hw, TESK_GLNCCMD) & ~TESK_GLNCCMD_CLEARHT);
    tesk_write_flush(hw);
}

// The receive packet buffers of either mode: the table takes 32 KB << the
// allocation code of headroom.
void SetUpPacketBuffers(tesk_hw *hw, uint32_t glncctrl)
{
    if (hw->mac.ops.setup_rx_packet_buffers != nullptr) {
        const uint32_t headroom = TESK_GLNC_HEADROOM_UNIT << (glncctrl & TESK_GLNCCTRL_PBALLOC_MASK);
        hw->mac.ops.setup_rx_packet_buffers(hw, 0, headroom, 0);
    }
}
} // namespace

bool tesk_glnc_j47_or_later(const tesk_hw *hw)
{
    return hw->mac.type == tesk_mac_J47 || hw->mac.type == tesk_mac_J47EM_x || hw->mac.type == tesk_mac_J47EM_a ||
           hw->mac.type == tesk_mac_J63;
}

int32_t tesk_glnc_cmd_complete(tesk_hw *hw, uint32_t *glnccmd)
{
    for (uint32_t i = 0; i < TESK_GLNC_CMD_POLLS; i++) {
        *glnccmd = tesk_read_reg(hw, TESK_GLNCCMD);
        if ((*glnccmd & TESK_GLNCCMD_CMD_MASK) == 0) {
            return TESK_SUCCESS;
        }
        KepDelayMicroseconds(TESK_GLNC_CMD_POLL_US);
    }
    return TESK_ERR_GLNC_CMD_INCOMPLETE;
}

int32_t tesk_reinit_glnc_tables_J23(tesk_hw *hw)
{
    const uint32_t glncctrl = tesk_read_reg(hw, TESK_GLNCCTRL);
    TESK_DEBUG_ENTER();
    uint32_t glnccmd = 0;
    if (tesk_glnc_cmd_complete(hw, &glnccmd) != TESK_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE,
                      "%s: Gorlance previous command did not complete, aborting table re-initialization.\n",
                      __func__);
        return TESK_ERR_GLNC_CMD_INCOMPLETE;
    }
    tesk_write_reg(hw, TESK_GLNCFREE, 0);
    tesk_write_flush(hw);
    PulseTableClear(hw);
    tesk_write_reg(hw, TESK_GLNCHASH, 0);
    tesk_write_flush(hw);
    tesk_write_reg(hw, TESK_GLNCCTRL, glncctrl & ~TESK_GLNCCTRL_INIT_DONE);
    tesk_write_flush(hw);
    for (uint32_t i = 0; i < TESK_GLNC_INIT_POLLS; i++) {
        if ((tesk_read_reg(hw, TESK_GLNCCTRL) & TESK_GLNCCTRL_INIT_DONE) != 0) {
            // The statistics clear on read.
            (void)tesk_read_reg(hw, TESK_GLNCUSTAT);
            (void)tesk_read_reg(hw, TESK_GLNCFSTAT);
            (void)tesk_read_reg(hw, TESK_GLNCMATCH);
            (void)tesk_read_reg(hw, TESK_GLNCMISS);
            (void)tesk_read_reg(hw, TESK_GLNCLEN);
            return TESK_SUCCESS;
        }
        KepDelayMilliseconds(TESK_GLNC_INIT_POLL_MS);
    }
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Gorlance Signature poll time exceeded!\n", __func__);
    return TESK_ERR_GLNC_REINIT_FAILED;
}

void tesk_glnc_enable_J23(tesk_hw *hw, uint32_t glncctrl)
{
    tesk_write_reg(hw, TESK_GLNCHKEY, TESK_GLNC_BUCKET_HASH_KEY);
    tesk_write_reg(hw, TESK_GLNCSKEY, TESK_GLNC_SIGNATURE_HASH_KEY);
    tesk_write_reg(hw, TESK_GLNCCTRL, glncctrl);
    tesk_write_flush(hw);
    for (uint32_t i = 0; i < TESK_GLNC_INIT_POLLS; i++) {
        if ((tesk_read_reg(hw, TESK_GLNCCTRL) & TESK_GLNCCTRL_INIT_DONE) != 0) {
            return;
        }
        KepDelayMilliseconds(TESK_GLNC_INIT_POLL_MS);
    }
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "%s: Gorlance poll time exceeded!\n", __func__);
}

int32_t tesk_init_glnc_signature_J23(tesk_hw *hw, uint32_t glncctrl)
{
    SetUpPacketBuffers(hw, glncctrl);
    tesk_write_reg(hw, TESK_GLNCM, TESK_GLNCM_SIGNATURE);
    tesk_glnc_enable_J23(hw, glncctrl | TESK_GLNCCTRL_SIGNATURE_MODE);
    return TESK_SUCCESS;
}

int32_t tesk_init_glnc_perfect_J23(tesk_hw *hw, uint32_t glncctrl, bool tunnel_filters)
{
    // No mask is written here: it comes with the first filter.
    SetUpPacketBuffers(hw, glncctrl);
    tesk_glnc_enable_J23(hw, glncctrl |
                                 (tunnel_filters ? TESK_GLNCCTRL_PERFECT_MODE_TUNNEL : TESK_GLNCCTRL_PERFECT_MODE));
    return TESK_SUCCESS;
}

void tesk_set_glnc_drop_queue_J23(tesk_hw *hw, uint8_t dropqueue)
{
    uint32_t glncctrl = tesk_read_reg(hw, TESK_GLNCCTRL);
    glncctrl &= ~(TESK_GLNCCTRL_DROP_Q_MASK | TESK_GLNCCTRL_INIT_DONE);
    glncctrl |= static_cast<uint32_t>(dropqueue) << TESK_GLNCCTRL_DROP_Q_SHIFT;
    if (tesk_glnc_j47_or_later(hw)) {
        glncctrl |= TESK_GLNCCTRL_DROP_NO_MATCH;
    }
    PulseTableClear(hw);
    tesk_glnc_enable_J23(hw, glncctrl);
}
