// A VF's admin queue, run by the PF at its per-VF admin queue registers:
// the family's ring records and ring memory, started at the VF's base and
// length registers and shut down by clearing its length registers.
#include "dorv_adminq.h"
#include "dorv_i.h"
#include "dorv_osdep.h"
#include "dorv_vf.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"

namespace {
uint32_t Low(uint64_t Value) { return static_cast<uint32_t>(Value); }
uint32_t High(uint64_t Value) { return static_cast<uint32_t>(Value >> 32); }

// The VF's registers in the two ring records.
void UseVfRegisters(struct dorv_hw *Vf)
{
    const uint32_t v = Vf->vf_index;
    Vf->aq.asq.head = DORV_VF_PF_ATQH(v);
    Vf->aq.asq.tail = DORV_VF_PF_ATQT(v);
    Vf->aq.asq.len = DORV_VF_PF_ATQLEN(v);
    Vf->aq.asq.bah = DORV_VF_PF_ATQBAH(v);
    Vf->aq.asq.bal = DORV_VF_PF_ATQBAL(v);
    Vf->aq.arq.head = DORV_VF_PF_ARQH(v);
    Vf->aq.arq.tail = DORV_VF_PF_ARQT(v);
    Vf->aq.arq.len = DORV_VF_PF_ARQLEN(v);
    Vf->aq.arq.bah = DORV_VF_PF_ARQBAH(v);
    Vf->aq.arq.bal = DORV_VF_PF_ARQBAL(v);
}

// Base and length of a started ring.
void WriteRing(struct dorv_hw *Vf, const struct dorv_adminq_ring &Ring, uint16_t Entries)
{
    dorv_wr32(Vf, Ring.bal, Low(Ring.desc_buf.pa));
    dorv_wr32(Vf, Ring.bah, High(Ring.desc_buf.pa));
    dorv_wr32(Vf, Ring.len, Entries | DORV_AQ_LEN_ENABLE);
}

// Takes one ring down when it is up.
void StopRing(struct dorv_hw *Vf, struct dorv_adminq_ring *Ring, bool Send)
{
    if (Ring->count == 0) {
        return;
    }
    dorv_wr32(Vf, Ring->len, 0);
    const uint16_t entries = Ring->count;
    Ring->count = 0;
    if (Send) {
        dorv_aq_free_send_memory(Vf, entries);
    } else {
        dorv_aq_free_receive_memory(Vf, entries);
    }
}

// The family's allocation steps of one ring.
struct RingMemory {
    dorv_status (*allocateRing)(struct dorv_hw *);
    dorv_status (*allocateBuffers)(struct dorv_hw *);
    void (*freeRing)(struct dorv_hw *);
};

// Starts one ring of entries buffers of bufferSize bytes: refused when up
// already or configured empty; the ring counts as up only once its memory
// is there.
KEP_STATUS StartRing(struct dorv_hw *Vf, struct dorv_adminq_ring *Ring, uint16_t Entries, uint16_t BufferSize,
                     const RingMemory &Memory)
{
    if (Ring->count != 0 || Entries == 0 || BufferSize == 0) {
        return KEP_STATUS_INITIALIZATION_FAILED;
    }
    Ring->next_to_use = 0;
    Ring->next_to_clean = 0;
    if (Memory.allocateRing(Vf) != DORV_SUCCESS) {
        return KEP_STATUS_INITIALIZATION_FAILED;
    }
    if (Memory.allocateBuffers(Vf) != DORV_SUCCESS) {
        Memory.freeRing(Vf);
        return KEP_STATUS_INITIALIZATION_FAILED;
    }
    Ring->count = Entries;
    WriteRing(Vf, *Ring, Entries);
    return KEP_SUCCESS;
}

KEP_STATUS InitializeQueues(struct dorv_hw *Vf, uint16_t Length)
{
    if (Length == 0 || Vf->aq.asq_buf_size == 0 || Vf->aq.arq_buf_size == 0) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "_KepDorvVfInitializeAdminQ: Invalid configuration\n");
        return KEP_STATUS_ADMINQ_INIT_FAILED;
    }
    Vf->aq.num_asq_entries = Length;
    Vf->aq.num_arq_entries = Length;
    UseVfRegisters(Vf);
    KEP_STATUS status = _KepDorvVfInitAdminSendQueue(Vf);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "_KepDorvVfInitializeAdminQ: Failed to initialize Admin Send Queue\n");
        return status;
    }
    status = _KepDorvVfInitAdminReceiveQueue(Vf);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "_KepDorvVfInitializeAdminQ: Failed to initialize Admin Receive Queue\n");
        StopRing(Vf, &Vf->aq.asq, true);
        return status;
    }
    Vf->vf_admin_queue_up = true;
    return KEP_SUCCESS;
}
} // namespace

KEP_STATUS _KepDorvVfInitAdminSendQueue(struct dorv_hw *Vf)
{
    static const RingMemory kSend = {dorv_aq_alloc_send_ring, dorv_aq_alloc_send_buffers, dorv_aq_free_send_ring};
    return StartRing(Vf, &Vf->aq.asq, Vf->aq.num_asq_entries, Vf->aq.asq_buf_size, kSend);
}

KEP_STATUS _KepDorvVfInitAdminReceiveQueue(struct dorv_hw *Vf)
{
    static const RingMemory kReceive = {dorv_aq_alloc_receive_ring, dorv_aq_alloc_receive_buffers,
                                        dorv_aq_free_receive_ring};
    struct dorv_adminq_ring &ring = Vf->aq.arq;
    KEP_STATUS status = StartRing(Vf, &ring, Vf->aq.num_arq_entries, Vf->aq.arq_buf_size, kReceive);
    if (status == KEP_SUCCESS) {
        // The armed slots go to the firmware, as on the PF's own receive
        // ring; without them no message could arrive.
        dorv_wr32(Vf, ring.tail, static_cast<uint32_t>(ring.count - 1));
    }
    return status;
}

KEP_STATUS _KepDorvVfInitializeAdminQ(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter, uint16_t Length)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    struct dorv_hw *vf = _KepDorvVfRecord(VirtualAdapter);
    if (vf == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    const bool restart = vf->vf_admin_queue_up;
    if (restart && vf->aq.asq.count == Length && vf->aq.arq.count == Length) {
        return KEP_SUCCESS; // already up with that length
    }
    if (restart) {
        (void)_KepDorvVfShutdownAdminQ(VirtualAdapter);
    }
    KEP_STATUS status = InitializeQueues(vf, Length);
    if (status != KEP_SUCCESS && restart) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "_KepDorvVfInitializeAdminQ: Failed to reinit Admin Queue\n");
        return KEP_STATUS_ADMINQ_INIT_FAILED;
    }
    return status;
}

KEP_STATUS _KepDorvVfShutdownAdminQ(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    struct dorv_hw *vf = _KepDorvVfRecord(VirtualAdapter);
    if (vf == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    StopRing(vf, &vf->aq.asq, true);
    StopRing(vf, &vf->aq.arq, false);
    vf->vf_admin_queue_up = false;
    return KEP_SUCCESS;
}
