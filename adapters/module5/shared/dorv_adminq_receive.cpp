// Taking events off the admin queue's receive ring.
#include <algorithm>

#include "dorv_adminq.h"
#include "dorv_adminq_i.h"
#include "dorv_osdep.h"

dorv_status dorv_receive_arq_event(struct dorv_hw *hw, struct dorv_arq_event_info *event, uint16_t *pending)
{
    struct dorv_adminq_ring &ring = hw->aq.arq;
    dorv_memset(&event->desc, 0, sizeof event->desc, DORV_NONDMA_MEM);
    dorv_acquire_lock(&hw->aq.arq_spinlock);
    if (ring.count == 0) {
        dorv_debug_print(hw, DORV_DEBUG_AQ_MESSAGE, "AQRX: Admin queue not initialized.\n");
        dorv_release_lock(&hw->aq.arq_spinlock);
        return DORV_ERR_QUEUE_EMPTY;
    }
    uint16_t ntc = ring.next_to_clean;
    uint16_t ntu = static_cast<uint16_t>(dorv_rd32(hw, ring.head) & DORV_ARQ_HEAD_MASK);
    if (ntc == ntu) {
        if (pending != nullptr) {
            *pending = 0;
        }
        dorv_release_lock(&hw->aq.arq_spinlock);
        return DORV_ERR_ADMIN_QUEUE_NO_WORK;
    }
    dorv_status status = DORV_SUCCESS;
    KEP_ADMINQ_DESCRIPTOR working = {};
    const auto *slot = static_cast<const KEP_ADMINQ_DESCRIPTOR *>(ring.desc_buf.va) + ntc;
    dorv_memcpy(&working, slot, sizeof working, DORV_DMA_TO_NONDMA);
    uint16_t retval = KepAdminQGetReturnValue(&working);
    hw->aq.arq_last_status = retval;
    if ((KepAdminQGetFlags(&working) & DORV_AQ_FLAG_ERR) != 0) {
        dorv_debug_print(hw, DORV_DEBUG_AQ_MESSAGE, "AQRX: Event received with error 0x%X.\n", retval);
        status = DORV_ERR_ADMIN_QUEUE_ERROR;
    }
    event->desc = working;
    event->msg_len = std::min(KepAdminQGetDataLength(&working), event->buf_len);
    if (event->msg_buf != nullptr && event->msg_len != 0) {
        dorv_memcpy(event->msg_buf, ring.r[ntc].va, event->msg_len, DORV_DMA_TO_NONDMA);
    }
    dorv_debug_print(hw, DORV_DEBUG_AQ_MESSAGE, "AQRX: desc and buffer:\n");
    dorv_aq_debug_print_desc(hw, DORV_DEBUG_AQ_COMMAND, &working, event->msg_buf, hw->aq.arq_buf_size);
    dorv_aq_rearm_receive_slot(hw, ntc);
    dorv_wr32(hw, ring.tail, ntc);
    ntc = static_cast<uint16_t>(ntc + 1 == hw->aq.num_arq_entries ? 0 : ntc + 1);
    ring.next_to_clean = ntc;
    ring.next_to_use = ntu;
    if (pending != nullptr) {
        int32_t waiting = static_cast<int32_t>(ntu) - static_cast<int32_t>(ntc);
        if (waiting < 0) {
            waiting += hw->aq.num_arq_entries;
        }
        *pending = static_cast<uint16_t>(waiting);
    }
    dorv_release_lock(&hw->aq.arq_spinlock);
    return status;
}
