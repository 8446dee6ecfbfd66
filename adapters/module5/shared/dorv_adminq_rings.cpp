// The admin queue's two rings: their register sets, memory, register
// programming, bring-up and shut-down of each ring, and the restart and
// disable of both after a reset.
#include "dorv_adminq.h"
#include "dorv_osdep.h"

namespace {
constexpr uint32_t kRingAlignment = 4096;
constexpr uint32_t kDisableWaitMilliseconds = 2;

struct RingRegisters {
    uint32_t head, tail, len, bah, bal;
};

// Send and receive registers of one register set.
struct RegisterSet {
    RingRegisters send, receive;
};

constexpr RegisterSet kPfSet = {{DORV_PF_ATQH, DORV_PF_ATQT, DORV_PF_ATQLEN, DORV_PF_ATQBAH, DORV_PF_ATQBAL},
                                {DORV_PF_ARQH, DORV_PF_ARQT, DORV_PF_ARQLEN, DORV_PF_ARQBAH, DORV_PF_ARQBAL}};
constexpr RegisterSet kToolsSet = {{DORV_GL_ATQH, DORV_GL_ATQT, DORV_GL_ATQLEN, DORV_GL_ATQBAH, DORV_GL_ATQBAL},
                                   {DORV_GL_ARQH, DORV_GL_ARQT, DORV_GL_ARQLEN, DORV_GL_ARQBAH, DORV_GL_ARQBAL}};
constexpr RegisterSet kVfSet = {{DORV_VF_ATQH, DORV_VF_ATQT, DORV_VF_ATQLEN, DORV_VF_ATQBAH, DORV_VF_ATQBAL},
                                {DORV_VF_ARQH, DORV_VF_ARQT, DORV_VF_ARQLEN, DORV_VF_ARQBAH, DORV_VF_ARQBAL}};

void UseRegisters(struct dorv_adminq_ring *ring, const RingRegisters &registers)
{
    ring->head = registers.head;
    ring->tail = registers.tail;
    ring->len = registers.len;
    ring->bah = registers.bah;
    ring->bal = registers.bal;
}

uint32_t Low(uint64_t value) { return static_cast<uint32_t>(value); }
uint32_t High(uint64_t value) { return static_cast<uint32_t>(value >> 32); }

// A receive slot armed with its buffer.
void WriteBufferDescriptor(struct dorv_hw *hw, uint16_t index)
{
    const struct dorv_dma_mem &buffer = hw->aq.arq.r[index];
    KEP_ADMINQ_DESCRIPTOR desc = {};
    uint16_t flags = DORV_AQ_FLAG_BUF;
    if (hw->aq.arq_buf_size > DORV_AQ_LARGE_BUF) {
        flags |= DORV_AQ_FLAG_LB;
    }
    KepAdminQSetFlags(&desc, flags);
    KepAdminQSetDataLength(&desc, hw->aq.arq_buf_size);
    KepAdminQSetBufferAddress(&desc, buffer.pa);
    auto *slot = static_cast<KEP_ADMINQ_DESCRIPTOR *>(hw->aq.arq.desc_buf.va) + index;
    dorv_memcpy(slot, &desc, sizeof desc, DORV_NONDMA_TO_DMA);
}

// The checks of a ring's bring-up.
dorv_status CheckRing(const struct dorv_adminq_ring *ring, uint16_t entries, uint16_t bufferSize)
{
    if (ring->count != 0) {
        return DORV_ERR_NOT_READY;
    }
    if (entries == 0 || bufferSize == 0) {
        return DORV_ERR_CONFIG;
    }
    return DORV_SUCCESS;
}

// The descriptor ring of entries slots, used and cleaned from its first
// (a ring set up again, with fewer entries too, keeps no index of the last).
dorv_status AllocateDescriptors(struct dorv_hw *hw, struct dorv_adminq_ring *ring, uint16_t entries)
{
    ring->next_to_use = 0;
    ring->next_to_clean = 0;
    return dorv_alloc_dma_mem(hw, &ring->desc_buf, 0, static_cast<uint64_t>(entries) * KEP_ADMINQ_DESCRIPTOR_SIZE,
                              kRingAlignment);
}

// The buffer records of a ring: the array and one DMA buffer per entry.
dorv_status AllocateBuffers(struct dorv_hw *hw, struct dorv_adminq_ring *ring, uint16_t entries, uint16_t size)
{
    dorv_status status =
        dorv_alloc_virt_mem(hw, &ring->dma_head, static_cast<uint32_t>(entries * sizeof(struct dorv_dma_mem)));
    if (status != DORV_SUCCESS) {
        return status;
    }
    ring->r = static_cast<struct dorv_dma_mem *>(ring->dma_head.va);
    for (uint16_t i = 0; i < entries; i++) {
        status = dorv_alloc_dma_mem(hw, &ring->r[i], 0, size, kRingAlignment);
        if (status != DORV_SUCCESS) {
            for (uint16_t j = 0; j < i; j++) {
                (void)dorv_free_dma_mem(hw, &ring->r[j]);
            }
            (void)dorv_free_virt_mem(hw, &ring->dma_head);
            ring->r = nullptr;
            return status;
        }
    }
    return DORV_SUCCESS;
}

void FreeBuffers(struct dorv_hw *hw, struct dorv_adminq_ring *ring, uint16_t entries, bool onlyMapped)
{
    if (ring->r != nullptr) {
        for (uint16_t i = 0; i < entries; i++) {
            if (!onlyMapped || ring->r[i].pa != 0) {
                (void)dorv_free_dma_mem(hw, &ring->r[i]);
            }
        }
    }
    (void)dorv_free_virt_mem(hw, &ring->dma_head);
    ring->r = nullptr;
}

void FreeSendRing(struct dorv_hw *hw, uint16_t entries, bool onlyMapped)
{
    FreeBuffers(hw, &hw->aq.asq, entries, onlyMapped);
    (void)dorv_free_virt_mem(hw, &hw->aq.asq.cmd_buf);
    (void)dorv_free_dma_mem(hw, &hw->aq.asq.desc_buf);
}

void FreeReceiveRing(struct dorv_hw *hw, uint16_t entries)
{
    FreeBuffers(hw, &hw->aq.arq, entries, false);
    (void)dorv_free_dma_mem(hw, &hw->aq.arq.desc_buf);
}

// Clears a ring's registers on shut-down.
void ClearRingRegisters(struct dorv_hw *hw, const struct dorv_adminq_ring &ring)
{
    dorv_wr32(hw, ring.head, 0);
    dorv_wr32(hw, ring.tail, 0);
    dorv_wr32(hw, ring.len, 0);
    dorv_wr32(hw, ring.bal, 0);
    dorv_wr32(hw, ring.bah, 0);
}

// Takes one ring down: its registers cleared (unless the Tools AQ's owner
// keeps them), marked down, its memory freed.
dorv_status ShutdownRing(struct dorv_hw *hw, struct dorv_adminq_ring *ring, struct dorv_spinlock *lock, bool send)
{
    dorv_acquire_lock(lock);
    if (ring->count == 0) {
        dorv_release_lock(lock);
        return DORV_ERR_NOT_READY;
    }
    if (!hw->use_tools_aq) {
        ClearRingRegisters(hw, *ring);
    }
    uint16_t entries = ring->count;
    ring->count = 0;
    if (send) {
        FreeSendRing(hw, entries, true);
    } else {
        FreeReceiveRing(hw, entries);
    }
    dorv_release_lock(lock);
    return DORV_SUCCESS;
}
} // namespace

void dorv_aq_select_ring_registers(struct dorv_hw *hw)
{
    const RegisterSet *set = &kPfSet;
    if (hw->mac_type == DORV_MAC_GENERATION_1_VF || hw->mac_type == DORV_MAC_GENERATION_2_VF) {
        set = &kVfSet;
    } else if (hw->use_tools_aq) {
        set = &kToolsSet;
    }
    UseRegisters(&hw->aq.asq, set->send);
    UseRegisters(&hw->aq.arq, set->receive);
}

dorv_status dorv_aq_config_send_regs(struct dorv_hw *hw)
{
    struct dorv_adminq_ring &ring = hw->aq.asq;
    dorv_wr32(hw, ring.len, 0);
    dorv_wr32(hw, ring.bah, 0);
    dorv_wr32(hw, ring.bal, 0);
    dorv_wr32(hw, ring.head, 0);
    dorv_wr32(hw, ring.tail, 0);
    dorv_wr32(hw, ring.bal, Low(ring.desc_buf.pa));
    dorv_wr32(hw, ring.bah, High(ring.desc_buf.pa));
    dorv_wr32(hw, ring.len, hw->aq.num_asq_entries | DORV_AQ_LEN_ENABLE);
    return dorv_rd32(hw, ring.bal) != Low(ring.desc_buf.pa) ? DORV_ERR_ADMIN_QUEUE_ERROR : DORV_SUCCESS;
}

dorv_status dorv_aq_config_receive_regs(struct dorv_hw *hw)
{
    struct dorv_adminq_ring &ring = hw->aq.arq;
    dorv_wr32(hw, ring.len, 0);
    dorv_wr32(hw, ring.bal, 0);
    dorv_wr32(hw, ring.bah, 0);
    dorv_wr32(hw, ring.head, 0);
    dorv_wr32(hw, ring.tail, 0);
    dorv_wr32(hw, ring.bal, Low(ring.desc_buf.pa));
    dorv_wr32(hw, ring.bah, High(ring.desc_buf.pa));
    dorv_wr32(hw, ring.len, hw->aq.num_arq_entries | DORV_AQ_LEN_ENABLE);
    dorv_wr32(hw, ring.tail, static_cast<uint32_t>(hw->aq.num_arq_entries - 1));
    return dorv_rd32(hw, ring.bal) != Low(ring.desc_buf.pa) ? DORV_ERR_ADMIN_QUEUE_ERROR : DORV_SUCCESS;
}

dorv_status dorv_aq_alloc_send_ring(struct dorv_hw *hw)
{
    struct dorv_adminq_ring &ring = hw->aq.asq;
    uint16_t entries = hw->aq.num_asq_entries;
    dorv_status status = AllocateDescriptors(hw, &ring, entries);
    if (status != DORV_SUCCESS) {
        return status;
    }
    status = dorv_alloc_virt_mem(hw, &ring.cmd_buf, static_cast<uint32_t>(entries * sizeof(struct dorv_asq_cmd_details)));
    if (status != DORV_SUCCESS) {
        (void)dorv_free_dma_mem(hw, &ring.desc_buf);
    }
    return status;
}

dorv_status dorv_aq_alloc_send_buffers(struct dorv_hw *hw)
{
    return AllocateBuffers(hw, &hw->aq.asq, hw->aq.num_asq_entries, hw->aq.asq_buf_size);
}

void dorv_aq_free_send_ring(struct dorv_hw *hw)
{
    (void)dorv_free_virt_mem(hw, &hw->aq.asq.cmd_buf);
    (void)dorv_free_dma_mem(hw, &hw->aq.asq.desc_buf);
}

void dorv_aq_free_send_memory(struct dorv_hw *hw, uint16_t entries) { FreeSendRing(hw, entries, false); }

dorv_status dorv_aq_alloc_receive_ring(struct dorv_hw *hw)
{
    return AllocateDescriptors(hw, &hw->aq.arq, hw->aq.num_arq_entries);
}

dorv_status dorv_aq_alloc_receive_buffers(struct dorv_hw *hw)
{
    uint16_t entries = hw->aq.num_arq_entries;
    dorv_status status = AllocateBuffers(hw, &hw->aq.arq, entries, hw->aq.arq_buf_size);
    if (status != DORV_SUCCESS) {
        return status;
    }
    for (uint16_t i = 0; i < entries; i++) {
        WriteBufferDescriptor(hw, i);
    }
    return DORV_SUCCESS;
}

void dorv_aq_free_receive_ring(struct dorv_hw *hw) { (void)dorv_free_dma_mem(hw, &hw->aq.arq.desc_buf); }

void dorv_aq_free_receive_memory(struct dorv_hw *hw, uint16_t entries) { FreeReceiveRing(hw, entries); }

dorv_status dorv_aq_init_send_queue(struct dorv_hw *hw)
{
    struct dorv_adminq_ring &ring = hw->aq.asq;
    uint16_t entries = hw->aq.num_asq_entries;
    dorv_status status = CheckRing(&ring, entries, hw->aq.asq_buf_size);
    if (status == DORV_SUCCESS) {
        status = dorv_aq_alloc_send_ring(hw);
    }
    if (status != DORV_SUCCESS) {
        return status;
    }
    status = dorv_aq_alloc_send_buffers(hw);
    if (status != DORV_SUCCESS) {
        dorv_aq_free_send_ring(hw);
        return status;
    }
    status = dorv_aq_config_send_regs(hw);
    if (status != DORV_SUCCESS) {
        FreeSendRing(hw, entries, false);
        return status;
    }
    ring.count = entries;
    return DORV_SUCCESS;
}

dorv_status dorv_aq_init_receive_queue(struct dorv_hw *hw)
{
    struct dorv_adminq_ring &ring = hw->aq.arq;
    uint16_t entries = hw->aq.num_arq_entries;
    dorv_status status = CheckRing(&ring, entries, hw->aq.arq_buf_size);
    if (status == DORV_SUCCESS) {
        status = dorv_aq_alloc_receive_ring(hw);
    }
    if (status != DORV_SUCCESS) {
        return status;
    }
    status = dorv_aq_alloc_receive_buffers(hw);
    if (status != DORV_SUCCESS) {
        dorv_aq_free_receive_ring(hw);
        return status;
    }
    status = dorv_aq_config_receive_regs(hw);
    if (status != DORV_SUCCESS) {
        FreeReceiveRing(hw, entries);
        return status;
    }
    ring.count = entries;
    return DORV_SUCCESS;
}

dorv_status dorv_aq_shutdown_send_queue(struct dorv_hw *hw)
{
    return ShutdownRing(hw, &hw->aq.asq, &hw->aq.asq_spinlock, true);
}

dorv_status dorv_aq_shutdown_receive_queue(struct dorv_hw *hw)
{
    return ShutdownRing(hw, &hw->aq.arq, &hw->aq.arq_spinlock, false);
}

dorv_status dorv_aq_restart_queues(struct dorv_hw *hw)
{
    hw->aq.asq.next_to_use = 0;
    hw->aq.asq.next_to_clean = 0;
    hw->aq.arq.next_to_use = 0;
    hw->aq.arq.next_to_clean = 0;
    (void)dorv_aq_config_send_regs(hw);
    return dorv_aq_config_receive_regs(hw);
}

void dorv_aq_disable_queues(struct dorv_hw *hw)
{
    dorv_wr32(hw, hw->aq.asq.len, 0);
    dorv_wr32(hw, hw->aq.arq.len, 0);
    dorv_msec_delay(kDisableWaitMilliseconds);
}

// Re-arms one receive slot (used when an event is taken).
void dorv_aq_rearm_receive_slot(struct dorv_hw *hw, uint16_t index) { WriteBufferDescriptor(hw, index); }
