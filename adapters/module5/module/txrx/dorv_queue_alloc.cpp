// Resources of the 40-gigabit diagnostic queues: a transmit queue's ring,
// shadow ring, buffer-index table and head write-back word; a receive
// queue's ring, shadow ring and zeroed receive buffers; their release, per
// queue and for all queues, and the hand-over of one receive queue's
// buffers to another.
#include <cstring>

#include "devicegen_ops_i.h"
#include "dorv_device_memory.h"
#include "dorv_i.h"
#include "dorv_lan_hmc.h"
#include "dorv_queue.h"
#include "dorv_queue_state.h"
#include "kepmemoryaccess.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepos_memory.h"
#include "kepprivatetable.h"

namespace {
uint32_t RoundUp(uint32_t Value) { return (Value + DORV_DESCRIPTOR_STEP - 1) / DORV_DESCRIPTOR_STEP * DORV_DESCRIPTOR_STEP; }

bool IsDefault(uint32_t Amount) { return Amount == 0 || Amount == DORV_DEFAULT_AMOUNT; }

uint32_t High(uint64_t Value) { return static_cast<uint32_t>(Value >> 32); }
uint32_t Low(uint64_t Value) { return static_cast<uint32_t>(Value); }

void *AllocateHost(uint32_t Bytes)
{
    void *memory = KEP_ALLOCATE(Bytes);
    if (memory != nullptr) {
        std::memset(memory, 0, Bytes);
    }
    return memory;
}

// Ring and shadow ring of Count descriptors.
bool AllocateRing(KEP_ADAPTER_HANDLE Handle, DORV_QUEUE *Queue, uint32_t Count)
{
    const uint32_t bytes = Count * DORV_DESCRIPTOR_BYTES;
    Queue->Ring = KepAllocateDeviceDmaMemory(Handle, bytes, DORV_RING_ALIGNMENT, &Queue->RingPhysical);
    if (Queue->Ring == nullptr) {
        return false;
    }
    DorvZeroDevice(Queue->Ring, bytes);
    Queue->ShadowRing = AllocateHost(bytes);
    Queue->DescriptorCount = Count;
    return Queue->ShadowRing != nullptr;
}

void FreeRing(KEP_ADAPTER_HANDLE Handle, DORV_QUEUE *Queue)
{
    if (Queue->Ring != nullptr) {
        KepFreeDeviceDmaMemory(Handle, Queue->Ring);
        Queue->Ring = nullptr;
    }
    if (Queue->ShadowRing != nullptr) {
        KEP_FREE(Queue->ShadowRing);
        Queue->ShadowRing = nullptr;
    }
    Queue->RingPhysical = 0;
}

void FreeTransmitQueue(KEP_ADAPTER_HANDLE Handle, DORV_QUEUE *Queue)
{
    FreeRing(Handle, Queue);
    if (Queue->HeadWriteBack != nullptr) {
        KepFreeDeviceDmaMemory(Handle, Queue->HeadWriteBack);
    }
    if (Queue->BufferIndexes != nullptr) {
        KEP_FREE(Queue->BufferIndexes);
    }
    std::memset(Queue, 0, sizeof(*Queue));
}

void FreeReceiveBuffers(KEP_ADAPTER_HANDLE Handle, DORV_QUEUE *Queue, uint32_t Entries)
{
    if (Queue->Buffers != nullptr) {
        for (uint32_t i = 0; i < Entries; i++) {
            if (Queue->Buffers[i] != nullptr) {
                KepFreeDeviceDmaMemory(Handle, Queue->Buffers[i]);
            }
        }
        KEP_FREE(Queue->Buffers);
        Queue->Buffers = nullptr;
    }
    if (Queue->BufferPhysical != nullptr) {
        KEP_FREE(Queue->BufferPhysical);
        Queue->BufferPhysical = nullptr;
    }
    Queue->BufferCount = 0;
}

// Frees a receive queue whose buffer arrays hold Entries entries.
void FreeReceiveQueue(KEP_ADAPTER_HANDLE Handle, DORV_QUEUE *Queue, uint32_t Entries)
{
    const uint32_t type = Queue->Rx.DescriptorType;
    FreeRing(Handle, Queue);
    FreeReceiveBuffers(Handle, Queue, Entries);
    std::memset(Queue, 0, sizeof(*Queue));
    Queue->Rx.DescriptorType = type;
}

// A queue still enabled is not freed; one that is off has its context
// cleared in the host-memory cache first.
bool StillEnabled(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, bool Transmit)
{
    if (_KepDorvIsQueueEnabled(Handle, Queue, Transmit)) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN,
                      "Error in _KepDorvFree%sResourcesPerQueue: %s queue no %d is still enabled. Disable queue prior "
                      "to freeing its resources. \n",
                      Transmit ? "Transmit" : "Receive", Transmit ? "Tx" : "Rx", static_cast<int>(Queue));
        return true;
    }
    struct dorv_hw *hw = _KepDorvHw(Handle);
    if (hw->hmc.signature == DORV_HMC_SIGNATURE) {
        (void)(Transmit ? dorv_clear_lan_tx_queue_context(hw, static_cast<uint16_t>(Queue))
                        : dorv_clear_lan_rx_queue_context(hw, static_cast<uint16_t>(Queue)));
    }
    return false;
}

bool AllocateBufferArrays(DORV_QUEUE *Queue, uint32_t Entries)
{
    Queue->BufferPhysical = static_cast<uint64_t *>(AllocateHost(Entries * sizeof(uint64_t)));
    Queue->Buffers = static_cast<void **>(AllocateHost(Entries * sizeof(void *)));
    return Queue->BufferPhysical != nullptr && Queue->Buffers != nullptr;
}
} // namespace

uint32_t _KepDorvBufferSize(void)
{
    const uint32_t maximum = KepGetMaximumDmaBufferSize();
    return maximum < DORV_RX_BUFFER_LIMIT ? maximum : DORV_RX_BUFFER_LIMIT;
}

DORV_QUEUE *_KepDorvTxQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue)
{
    struct dorv_hw *hw = _KepDorvHw(Handle);
    if (hw == nullptr || hw->tx_queues == nullptr || Queue >= hw->tx_queue_count) {
        return nullptr;
    }
    return static_cast<DORV_QUEUE *>(hw->tx_queues) + Queue;
}

DORV_QUEUE *_KepDorvRxQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue)
{
    struct dorv_hw *hw = _KepDorvHw(Handle);
    if (hw == nullptr || hw->rx_queues == nullptr || Queue >= hw->rx_queue_count) {
        return nullptr;
    }
    return static_cast<DORV_QUEUE *>(hw->rx_queues) + Queue;
}

KEP_STATUS _KepDorvAllocateTransmitResourcesPerQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, uint32_t Amount)
{
    DORV_QUEUE *queue = _KepDorvTxQueue(Handle, Queue);
    if (queue == nullptr) {
        return KEP_STATUS_RESOURCE_UNAVAILABLE;
    }
    if (queue->Ring != nullptr) {
        return KEP_SUCCESS;
    }
    uint32_t count = DORV_DEFAULT_DESCRIPTORS;
    if (IsDefault(Amount)) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "_KepDorvAllocateTransmitResourcesPerQueue: AllocationAmount is %d\n",
                      static_cast<int>(count));
    } else {
        count = RoundUp(Amount);
    }
    if (count == 0) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "TX descriptor count is zero - skipping allocation.\n");
        FreeTransmitQueue(Handle, queue);
        return KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
    }
    if (!AllocateRing(Handle, queue, count)) {
        FreeTransmitQueue(Handle, queue);
        return KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
    }
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "TX descriptor ring at physical addr: 0x%08X'%08X\n", High(queue->RingPhysical),
                  Low(queue->RingPhysical));
    queue->BufferIndexes = static_cast<uint32_t *>(KEP_ALLOCATE(count * sizeof(uint32_t)));
    if (queue->BufferIndexes == nullptr) {
        FreeTransmitQueue(Handle, queue);
        return KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
    }
    for (uint32_t i = 0; i < count; i++) {
        queue->BufferIndexes[i] = KEP_TRANSMIT_BUFFER_NONE;
    }
    if (queue->HeadWriteBack == nullptr) {
        queue->HeadWriteBack = static_cast<uint32_t *>(KepAllocateDeviceDmaMemory(
            Handle, DORV_HEAD_WB_BYTES, DORV_HEAD_WB_ALIGNMENT, &queue->HeadWriteBackPhysical));
        if (queue->HeadWriteBack == nullptr) {
            FreeTransmitQueue(Handle, queue);
            return KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
        }
        DorvZeroDevice(queue->HeadWriteBack, DORV_HEAD_WB_BYTES);
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "TX head writeback at physical addr: 0x%08X'%08X\n",
                      High(queue->HeadWriteBackPhysical), Low(queue->HeadWriteBackPhysical));
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepDorvAllocateReceiveResourcesPerQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, uint32_t Amount)
{
    DORV_QUEUE *queue = _KepDorvRxQueue(Handle, Queue);
    if (queue == nullptr) {
        return KEP_STATUS_RESOURCE_UNAVAILABLE;
    }
    uint32_t count = DORV_DEFAULT_DESCRIPTORS;
    if (!IsDefault(Amount)) {
        count = Amount > DORV_DESCRIPTOR_STEP ? RoundUp(Amount) : Amount;
    }
    if (queue->Ring == nullptr) {
        if (!AllocateRing(Handle, queue, count)) {
            FreeReceiveQueue(Handle, queue, 0);
            return KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
        }
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "RX descriptor ring at physical addr: 0x%08X'%08X\n",
                      High(queue->RingPhysical), Low(queue->RingPhysical));
    }
    if (queue->Buffers != nullptr) {
        return KEP_SUCCESS;
    }
    const uint32_t entries = queue->DescriptorCount > count ? queue->DescriptorCount : count;
    if (entries == 0 || !AllocateBufferArrays(queue, entries)) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "RX buffers count is zero - skipping allocation.\n");
        FreeReceiveQueue(Handle, queue, entries);
        return KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
    }
    queue->BufferCount = queue->DescriptorCount;
    const uint32_t size = _KepDorvBufferSize();
    for (uint32_t i = 0; i < queue->BufferCount; i++) {
        queue->Buffers[i] = KepAllocateDeviceDmaMemory(Handle, size, DORV_RX_BUFFER_ALIGNMENT, &queue->BufferPhysical[i]);
        if (queue->Buffers[i] == nullptr) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "_KepDorvAllocateReceiveResourcesPerQueue: Rx Buffer Alloc Failed\n");
            FreeReceiveQueue(Handle, queue, entries);
            return KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
        }
        DorvZeroDevice(queue->Buffers[i], size);
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepDorvAllocateTransmitResources(KEP_ADAPTER_HANDLE Handle, uint32_t Amount, uint64_t)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepDorvAdapter(Handle);
    struct dorv_hw *hw = _KepDorvHw(Handle);
    if (adapter->TransmitPoolList == nullptr) {
        uint32_t count = Amount;
        if (IsDefault(Amount)) {
            count = hw->tx_queue_count > DORV_DEFAULT_DESCRIPTORS ? hw->tx_queue_count : DORV_DEFAULT_DESCRIPTORS;
        }
        const KEP_STATUS status = _KepAllocateTransmitBuffers(Handle, count, _KepDorvBufferSize(), DORV_RING_ALIGNMENT);
        if (status != KEP_SUCCESS && status != KEP_STATUS_PARTIAL_ALLOCATION) {
            return status;
        }
    }
    return _KepDorvAllocateTransmitResourcesPerQueue(Handle, 0, Amount);
}

KEP_STATUS _KepDorvAllocateReceiveResources(KEP_ADAPTER_HANDLE Handle, uint32_t Amount, uint64_t)
{
    if (_KepDorvHw(Handle)->rx_queues == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    return _KepDorvAllocateReceiveResourcesPerQueue(Handle, 0, Amount);
}

KEP_STATUS _KepDorvFreeReceiveResourcesPerQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue)
{
    DORV_QUEUE *queue = _KepDorvRxQueue(Handle, Queue);
    if (queue == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (StillEnabled(Handle, Queue, false)) {
        return KEP_STATUS_QUEUE_DISABLE_FAILED;
    }
    if (queue->Ring != nullptr) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Freeing RX descriptors.\n");
    }
    if (queue->Buffers != nullptr) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Freeing RX buffers.\n");
    }
    FreeReceiveQueue(Handle, queue, queue->BufferCount > queue->DescriptorCount ? queue->BufferCount
                                                                                : queue->DescriptorCount);
    return KEP_SUCCESS;
}

KEP_STATUS _KepDorvFreeTransmitResourcesPerQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue)
{
    DORV_QUEUE *queue = _KepDorvTxQueue(Handle, Queue);
    if (queue == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (StillEnabled(Handle, Queue, true)) {
        return KEP_STATUS_QUEUE_DISABLE_FAILED;
    }
    if (queue->Ring != nullptr) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Freeing TX descriptors.\n");
    }
    if (queue->HeadWriteBack != nullptr) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Freeing TX Head write-back memory.\n");
    }
    FreeTransmitQueue(Handle, queue);
    return KEP_SUCCESS;
}

KEP_STATUS _KepDorvFreeReceiveResources(KEP_ADAPTER_HANDLE Handle)
{
    const uint32_t count = _KepDorvHw(Handle)->rx_queue_count;
    KEP_STATUS result = KEP_SUCCESS;
    for (uint32_t q = 0; q < count && _KepDorvRxQueue(Handle, q) != nullptr; q++) {
        if (_KepDorvDisableQueue(Handle, q, 0) != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error in _KepDorvFreeReceiveResources: Could not disable Rx queue no %d\n",
                          static_cast<int>(q));
            result = KEP_STATUS_QUEUE_DISABLE_FAILED;
            continue;
        }
        const KEP_STATUS status = _KepDorvFreeReceiveResourcesPerQueue(Handle, q);
        if (status != KEP_SUCCESS) {
            result = status;
        }
    }
    return result;
}

KEP_STATUS _KepDorvFreeTransmitResources(KEP_ADAPTER_HANDLE Handle)
{
    const uint32_t count = _KepDorvHw(Handle)->tx_queue_count;
    for (uint32_t q = 0; q < count && _KepDorvTxQueue(Handle, q) != nullptr; q++) {
        if (_KepDorvDisableQueue(Handle, q, 1) != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Error in _KepDorvFreeTransmitResources: Could not disable Tx queue no %d\n",
                          static_cast<int>(q));
        }
        (void)_KepDorvFreeTransmitResourcesPerQueue(Handle, q);
    }
    return _KepFreeTransmitBuffers(Handle);
}

KEP_STATUS _KepDorvDisableReceiveQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue)
{
    return _KepDorvDisableQueue(Handle, Queue, 0);
}

KEP_STATUS _KepDorvMoveReceiveResources(KEP_ADAPTER_HANDLE Handle, uint32_t Target, uint32_t Source)
{
    DORV_QUEUE *target = _KepDorvRxQueue(Handle, Target);
    DORV_QUEUE *source = _KepDorvRxQueue(Handle, Source);
    if (target == nullptr || source == nullptr) {
        return KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
    }
    if (target == source) {
        return KEP_SUCCESS;
    }
    if (target->Ring == nullptr) {
        *target = *source;
        // The target now owns the source's ring; the source keeps its buffers until handed over.
        source->Ring = nullptr;
        source->ShadowRing = nullptr;
        target->Buffers = nullptr;
        target->BufferPhysical = nullptr;
    }
    bool ok = source->Buffers != nullptr && source->BufferPhysical != nullptr;
    if (ok && source->BufferCount == 0) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "RX buffers count is zero - skipping allocation.\n");
        ok = false;
    }
    if (ok && target->Buffers == nullptr) {
        ok = AllocateBufferArrays(target, source->BufferCount);
    }
    const uint32_t size = _KepDorvBufferSize();
    for (uint32_t i = 0; ok && i < source->BufferCount; i++) {
        if (source->Buffers[i] == nullptr) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "KepDorvAllocateReceiveResources: Rx Buffer Alloc Failed\n");
            ok = false;
            break;
        }
        if (target->Buffers[i] != nullptr) {
            KepFreeDeviceDmaMemory(Handle, target->Buffers[i]);
        }
        target->Buffers[i] = source->Buffers[i];
        target->BufferPhysical[i] = source->BufferPhysical[i];
        source->Buffers[i] = nullptr;
        source->BufferPhysical[i] = 0;
        DorvZeroDevice(target->Buffers[i], size);
    }
    if (!ok) {
        FreeReceiveQueue(Handle, target, target->BufferCount > target->DescriptorCount ? target->BufferCount
                                                                                       : target->DescriptorCount);
        return KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
    }
    target->BufferCount = source->BufferCount;
    FreeReceiveQueue(Handle, source, source->BufferCount);
    (void)_KepDorvSetupReceiveQueue(Handle, Target);
    _KepDorvHw(Handle)->current_rx_queue = Target;
    return KEP_SUCCESS;
}
