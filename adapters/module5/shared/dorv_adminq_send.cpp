// Sending on the admin queue's send ring: placing a descriptor and its
// buffer, bumping the tail, polling for the write-back, and retiring
// completed descriptors.
#include "dorv_adminq.h"
#include "dorv_aq_cmds.h"
#include "dorv_osdep.h"

namespace {
constexpr uint32_t kPollStepMicroseconds = 50;
constexpr uint32_t kSlowPlatformTailDelayMilliseconds = 10;
constexpr uint16_t kMaxCleanIndex = 1023;

KEP_ADMINQ_DESCRIPTOR *SendSlot(struct dorv_hw *hw, uint16_t index)
{
    return static_cast<KEP_ADMINQ_DESCRIPTOR *>(hw->aq.asq.desc_buf.va) + index;
}

struct dorv_asq_cmd_details *DetailsSlot(struct dorv_hw *hw, uint16_t index)
{
    return static_cast<struct dorv_asq_cmd_details *>(hw->aq.asq.cmd_buf.va) + index;
}

uint16_t NextIndex(uint16_t index, uint16_t count) { return static_cast<uint16_t>(index + 1 == count ? 0 : index + 1); }
} // namespace

void dorv_fill_default_cmd_desc(KEP_ADMINQ_DESCRIPTOR *desc, uint16_t opcode)
{
    dorv_memset(desc, 0, sizeof *desc, DORV_NONDMA_MEM);
    KepAdminQSetOpcode(desc, opcode);
    KepAdminQSetFlags(desc, DORV_AQ_FLAG_SI);
}

bool dorv_aq_send_done(struct dorv_hw *hw) { return dorv_rd32(hw, hw->aq.asq.head) == hw->aq.asq.next_to_use; }

bool dorv_aq_send_queue_alive(struct dorv_hw *hw)
{
    if (hw->aq.asq.len == 0) {
        return false;
    }
    return (dorv_rd32(hw, hw->aq.asq.len) & DORV_AQ_LEN_ENABLE) != 0;
}

uint16_t dorv_aq_clean_send_queue(struct dorv_hw *hw)
{
    struct dorv_adminq_ring &ring = hw->aq.asq;
    uint16_t ntc = ring.next_to_clean;
    if (ntc <= kMaxCleanIndex) {
        for (;;) {
            uint32_t head = dorv_rd32(hw, ring.head);
            if (head >= ring.count) {
                dorv_debug_print(hw, DORV_DEBUG_AQ_MESSAGE, "Read head value is improper\n");
                return 0;
            }
            if (ntc == head) {
                break;
            }
            dorv_debug_print(hw, DORV_DEBUG_AQ_MESSAGE, "ntc %d head %d.\n", ntc, static_cast<int>(head));
            struct dorv_asq_cmd_details *details = DetailsSlot(hw, ntc);
            KEP_ADMINQ_DESCRIPTOR *slot = SendSlot(hw, ntc);
            if (details->callback != nullptr) {
                KEP_ADMINQ_DESCRIPTOR copy = {};
                dorv_memcpy(&copy, slot, sizeof copy, DORV_DMA_TO_NONDMA);
                details->callback(details, &copy);
            }
            dorv_memset(slot, 0, sizeof *slot, DORV_DMA_MEM);
            dorv_memset(details, 0, sizeof *details, DORV_NONDMA_MEM);
            ntc = NextIndex(ntc, ring.count);
        }
    }
    ring.next_to_clean = ntc;
    int32_t free = (ring.next_to_clean > ring.next_to_use ? 0 : ring.count) + ring.next_to_clean - ring.next_to_use - 1;
    return static_cast<uint16_t>(free);
}

dorv_status dorv_aq_send_command(struct dorv_hw *hw, KEP_ADMINQ_DESCRIPTOR *desc, void *buff, uint16_t buff_size,
                                 struct dorv_asq_cmd_details *details)
{
    struct dorv_adminq_ring &ring = hw->aq.asq;
    hw->aq.asq_last_status = DORV_AQ_RC_OK;
    if (ring.count == 0) {
        dorv_debug_print(hw, DORV_DEBUG_AQ_MESSAGE, "AQTX: Admin queue not initialized.\n");
        return DORV_ERR_QUEUE_EMPTY;
    }
    uint32_t head = dorv_rd32(hw, ring.head);
    if (head >= hw->aq.num_asq_entries) {
        dorv_debug_print(hw, DORV_DEBUG_AQ_MESSAGE, "AQTX: head overrun at %d\n", static_cast<int>(head));
        return DORV_ERR_ADMIN_QUEUE_FULL;
    }
    struct dorv_asq_cmd_details *slotDetails = DetailsSlot(hw, ring.next_to_use);
    if (details != nullptr) {
        *slotDetails = *details;
        if (slotDetails->cookie != 0) {
            KepAdminQSetCookieHigh(desc, static_cast<uint32_t>(slotDetails->cookie >> 32));
            KepAdminQSetCookieLow(desc, static_cast<uint32_t>(slotDetails->cookie));
        }
    } else {
        *slotDetails = {};
    }
    uint16_t flags = KepAdminQGetFlags(desc);
    flags = static_cast<uint16_t>((flags & ~slotDetails->flags_dis) | slotDetails->flags_ena);
    KepAdminQSetFlags(desc, flags);
    if (buff_size > hw->aq.asq_buf_size) {
        dorv_debug_print(hw, DORV_DEBUG_AQ_MESSAGE, "AQTX: Invalid buffer size: %d.\n", buff_size);
        return DORV_ERR_INVALID_SIZE;
    }
    if (slotDetails->postpone != 0 && slotDetails->async == 0) {
        dorv_debug_print(hw, DORV_DEBUG_AQ_MESSAGE, "AQTX: Async flag not set along with postpone flag");
        return DORV_ERR_PARAM;
    }
    if (dorv_aq_clean_send_queue(hw) == 0) {
        dorv_debug_print(hw, DORV_DEBUG_AQ_MESSAGE, "AQTX: Error queue is full.\n");
        return DORV_ERR_ADMIN_QUEUE_FULL;
    }
    uint16_t index = ring.next_to_use;
    KEP_ADMINQ_DESCRIPTOR *slot = SendSlot(hw, index);
    dorv_memcpy(slot, desc, sizeof *desc, DORV_NONDMA_TO_DMA);
    KEP_ADMINQ_DESCRIPTOR working = {};
    dorv_memcpy(&working, slot, sizeof working, DORV_DMA_TO_NONDMA);
    const struct dorv_dma_mem &buffer = ring.r[index];
    if (buff != nullptr) {
        dorv_memcpy(buffer.va, buff, buff_size, DORV_NONDMA_TO_DMA);
        KepAdminQSetDataLength(&working, buff_size);
        KepAdminQSetBufferAddress(&working, buffer.pa);
        dorv_memcpy(slot, &working, sizeof working, DORV_NONDMA_TO_DMA);
    }
    dorv_debug_print(hw, DORV_DEBUG_AQ_MESSAGE, "AQTX: desc and buffer:\n");
    dorv_aq_debug_print_desc(hw, DORV_DEBUG_AQ_COMMAND, &working, buff, buff_size);
    if (hw->fpga_platform) {
        dorv_msec_delay(kSlowPlatformTailDelayMilliseconds);
    }
    ring.next_to_use = NextIndex(ring.next_to_use, ring.count);
    bool postponed = slotDetails->postpone != 0;
    bool asynchronous = slotDetails->async != 0;
    if (!postponed) {
        dorv_wr32(hw, ring.tail, ring.next_to_use);
    }
    bool completed = false;
    if (!asynchronous && !postponed) {
        uint32_t waited = 0;
        for (;;) {
            dorv_memcpy(&working, slot, sizeof working, DORV_DMA_TO_NONDMA);
            if (dorv_aq_send_done(hw)) {
                completed = true;
                break;
            }
            if (waited >= hw->aq.asq_cmd_timeout) {
                break;
            }
            dorv_usec_delay(kPollStepMicroseconds);
            waited += kPollStepMicroseconds;
        }
    }
    if (completed) {
        dorv_memcpy(desc, slot, sizeof *desc, DORV_DMA_TO_NONDMA);
        if (buff != nullptr) {
            dorv_memcpy(buff, buffer.va, buff_size, DORV_DMA_TO_NONDMA);
        }
        uint16_t retval = KepAdminQGetReturnValue(desc);
        if (retval != 0) {
            dorv_debug_print(hw, DORV_DEBUG_AQ_MESSAGE, "AQTX: Command completed with error 0x%X.\n", retval);
        }
        hw->aq.asq_last_status = retval & 0xFFu;
        dorv_status status = DORV_SUCCESS;
        if (hw->aq.asq_last_status == DORV_AQ_RC_EBUSY) {
            status = DORV_ERR_NOT_READY;
        } else if (hw->aq.asq_last_status != DORV_AQ_RC_OK) {
            status = DORV_ERR_ADMIN_QUEUE_ERROR;
        }
        dorv_debug_print(hw, DORV_DEBUG_AQ_MESSAGE, "AQTX: desc and buffer writeback:\n");
        dorv_aq_debug_print_desc(hw, DORV_DEBUG_AQ_COMMAND, desc, buff, buff_size);
        if (slotDetails->wb_desc != nullptr) {
            dorv_memcpy(slotDetails->wb_desc, slot, sizeof *slot, DORV_DMA_TO_NONDMA);
        }
        return status;
    }
    dorv_debug_print(hw, DORV_DEBUG_AQ_MESSAGE, "AQTX: desc and buffer writeback:\n");
    dorv_aq_debug_print_desc(hw, DORV_DEBUG_AQ_COMMAND, &working, buff, buff_size);
    if (slotDetails->wb_desc != nullptr) {
        *slotDetails->wb_desc = working;
    }
    if (asynchronous || postponed) {
        return DORV_SUCCESS;
    }
    if ((dorv_rd32(hw, ring.len) & DORV_AQ_LEN_CRITICAL) != 0) {
        dorv_debug_print(hw, DORV_DEBUG_AQ_MESSAGE, "AQTX: AQ Critical error.\n");
        return DORV_ERR_ADMIN_QUEUE_CRITICAL_ERROR;
    }
    dorv_debug_print(hw, DORV_DEBUG_AQ_MESSAGE, "AQTX: Writeback timeout.\n");
    return DORV_ERR_ADMIN_QUEUE_TIMEOUT;
}

dorv_status dorv_aq_send_locked(struct dorv_hw *hw, KEP_ADMINQ_DESCRIPTOR *desc, void *buff, uint16_t buff_size,
                                struct dorv_asq_cmd_details *details)
{
    dorv_acquire_lock(&hw->aq.asq_spinlock);
    dorv_status status = dorv_aq_send_command(hw, desc, buff, buff_size, details);
    dorv_release_lock(&hw->aq.asq_spinlock);
    return status;
}

dorv_status dorv_aq_send_locked_status(struct dorv_hw *hw, KEP_ADMINQ_DESCRIPTOR *desc, void *buff,
                                       uint16_t buff_size, struct dorv_asq_cmd_details *details,
                                       uint32_t *last_status)
{
    dorv_acquire_lock(&hw->aq.asq_spinlock);
    dorv_status status = dorv_aq_send_command(hw, desc, buff, buff_size, details);
    if (last_status != nullptr) {
        *last_status = hw->aq.asq_last_status;
    }
    dorv_release_lock(&hw->aq.asq_spinlock);
    return status;
}

dorv_status dorv_aq_queue_shutdown(struct dorv_hw *hw, bool unloading)
{
    KEP_ADMINQ_DESCRIPTOR desc;
    dorv_fill_default_cmd_desc(&desc, DORV_AQC_OPC_QUEUE_SHUTDOWN);
    if (unloading) {
        KepAdminQSetParameter32(&desc, 0, 1);
    }
    return dorv_aq_send_cmd(hw, &desc, nullptr, 0, nullptr);
}
