// Queue resources of the 1-gigabit module: descriptor rings, receive
// buffers, the head write-back word and the transmit buffer pool, their
// allocation with the default counts, and their release. A queue whose
// allocation fails is freed again, so no half-built queue remains.
#include <algorithm>
#include <cstring>

#include "devicegen_ops_i.h"
#include "kepdebugcategories.h"
#include "kepmemoryaccess.h"
#include "kepos_debug.h"
#include "kepos_memory.h"
#include "keptxrx.h"
#include "olvi_i.h"
#include "olvi_txrx.h"

namespace {
constexpr uint32_t kRingAlignment = 4096;
constexpr uint32_t kHeadWordAlignment = 16;
constexpr uint32_t kReceiveBufferAlignment = 256;
constexpr uint32_t kLargeDefault = 512;          // MAC ids 59 to 62
constexpr uint32_t kQueueDefault = 64;           // one queue allocated on its own; receive queue 0
constexpr uint32_t kReceiveOtherDefault = 16;
constexpr uint32_t kPoolDefault = 64;            // through the all-queues operation
constexpr uint32_t kTransmitQueue0Default = 32;
constexpr uint32_t kTransmitOtherDefault = 8;

bool IsDefault(uint32_t Count) { return Count == 0 || Count == OLVI_DEFAULT_COUNT; }

bool LargeDefaults(const KEP_ADAPTER_STRUCTURE *Adapter)
{
    return Adapter->MacType >= KEP_MAC_TYPE_1G_59 && Adapter->MacType <= KEP_MAC_TYPE_1G_62;
}

// Rounded up to a multiple of 8 (0 when that overflows).
uint32_t RoundToEight(uint32_t Count) { return Count > 0xFFFFFFF8u ? 0 : (Count + 7u) & ~7u; }

void LogPhysical(const char *Format, uint64_t Physical)
{
    KepDebugPrint(KEP_DEBUG_MEMORY, Format, static_cast<uint32_t>(Physical >> 32), static_cast<uint32_t>(Physical));
}

KEP_STATUS FailTransmitQueue(KEP_ADAPTER_HANDLE Handle, KEP_OLVI_TX_QUEUE *Queue)
{
    _KepOlviFreeTransmitQueue(Handle, Queue);
    return KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
}

void FreeReceiveQueue(KEP_ADAPTER_HANDLE Handle, KEP_OLVI_RX_QUEUE *Queue)
{
    if (Queue->Ring != nullptr) {
        KepDebugPrint(KEP_DEBUG_MEMORY, "Freeing RX descriptors.\n");
        KepFreeDeviceDmaMemory(Handle, Queue->Ring);
    }
    Queue->Ring = nullptr;
    Queue->RingPhysical = 0;
    if (Queue->Buffers != nullptr) {
        KepDebugPrint(KEP_DEBUG_MEMORY, "Freeing RX buffers.\n");
        for (uint32_t i = 0; i < Queue->BufferCount; i++) {
            if (Queue->Buffers[i] != nullptr) {
                KepFreeDeviceDmaMemory(Handle, Queue->Buffers[i]);
            }
            Queue->Buffers[i] = nullptr;
            if (Queue->BufferPhysical != nullptr) {
                Queue->BufferPhysical[i] = 0;
            }
        }
        KEP_FREE(Queue->Buffers);
    }
    Queue->Buffers = nullptr;
    if (Queue->BufferPhysical != nullptr) {
        KEP_FREE(Queue->BufferPhysical);
    }
    Queue->BufferPhysical = nullptr;
    if (Queue->RingCopy != nullptr) {
        KEP_FREE(Queue->RingCopy);
    }
    Queue->RingCopy = nullptr;
    Queue->BufferCount = 0;
    Queue->Count = 0;
    Queue->Next = 0;
    Queue->Ready = 0;
}

KEP_STATUS FailReceiveQueue(KEP_ADAPTER_HANDLE Handle, KEP_OLVI_RX_QUEUE *Queue, const char *Message)
{
    if (Message != nullptr) {
        KepDebugPrint(KEP_DEBUG_MEMORY, "%s", Message);
    }
    FreeReceiveQueue(Handle, Queue);
    return KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
}

KEP_STATUS AllocateReceiveBuffers(KEP_ADAPTER_HANDLE Handle, KEP_OLVI_RX_QUEUE *Queue)
{
    Queue->BufferPhysical = static_cast<uint64_t *>(KEP_ALLOCATE(sizeof(uint64_t) * Queue->Count));
    Queue->Buffers = static_cast<void **>(KEP_ALLOCATE(sizeof(void *) * Queue->Count));
    Queue->BufferCount = Queue->Count;
    if (Queue->BufferPhysical == nullptr || Queue->Buffers == nullptr || Queue->BufferCount == 0) {
        return FailReceiveQueue(Handle, Queue, "RX buffers count is zero - skipping allocation.\n");
    }
    std::memset(Queue->BufferPhysical, 0, sizeof(uint64_t) * Queue->Count);
    std::memset(Queue->Buffers, 0, sizeof(void *) * Queue->Count);
    const uint32_t size = _KepOlviBufferSize();
    for (uint32_t i = 0; i < Queue->BufferCount; i++) {
        Queue->Buffers[i] = KepAllocateDeviceDmaMemory(Handle, size, kReceiveBufferAlignment, &Queue->BufferPhysical[i]);
        if (Queue->Buffers[i] == nullptr) {
            return FailReceiveQueue(Handle, Queue, "_KepOlviAllocateReceiveResources: Rx Buffer Alloc Failed\n");
        }
        (void)KepKMemset(Queue->Buffers[i], 0, size);
    }
    return KEP_SUCCESS;
}
} // namespace

uint32_t _KepOlviBufferSize(void) { return std::min(KepGetMaximumDmaBufferSize(), OLVI_LARGEST_BUFFER); }

KEP_STATUS KepOlviAllocateTransmitResources(KEP_ADAPTER_HANDLE Handle, uint32_t Count, KEP_OLVI_TX_QUEUE *Queue)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviTxRxAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Queue == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (Queue->Ring == nullptr) {
        const uint32_t requested = IsDefault(Count) ? (LargeDefaults(adapter) ? kLargeDefault : kQueueDefault) : Count;
        KepDebugPrint(KEP_DEBUG_MEMORY, "KepOlviAllocateTransmitResources: AllocationAmount is %d", static_cast<int>(requested));
        const uint32_t count = RoundToEight(requested);
        if (count == 0) {
            KepDebugPrint(KEP_DEBUG_MEMORY, "TX descriptor count is zero - skipping allocation.\n");
            return FailTransmitQueue(Handle, Queue);
        }
        Queue->Ring = KepAllocateDeviceDmaMemory(Handle, count * OLVI_DESCRIPTOR_BYTES, kRingAlignment,
                                                 &Queue->RingPhysical);
        if (Queue->Ring == nullptr) {
            return FailTransmitQueue(Handle, Queue);
        }
        LogPhysical("TX descriptor ring at physical addr: 0x%08X'%08X\n", Queue->RingPhysical);
        Queue->BufferIndexes = static_cast<uint32_t *>(KEP_ALLOCATE(sizeof(uint32_t) * count));
        if (Queue->BufferIndexes == nullptr) {
            return FailTransmitQueue(Handle, Queue);
        }
        // No descriptor points at a pool buffer until a transmit records one.
        for (uint32_t i = 0; i < count; i++) {
            Queue->BufferIndexes[i] = OLVI_NO_BUFFER;
        }
        Queue->Count = count;
    }
    if (adapter->MacType > KEP_MAC_TYPE_1G_62 && Queue->HeadWriteBack == nullptr) {
        Queue->HeadWriteBack = KepAllocateDeviceDmaMemory(Handle, 4, kHeadWordAlignment, &Queue->HeadWriteBackPhysical);
        if (Queue->HeadWriteBack == nullptr) {
            return FailTransmitQueue(Handle, Queue);
        }
        LogPhysical("TX head writeback at physical addr: 0x%08X'%08X\n", Queue->HeadWriteBackPhysical);
    }
    return KEP_SUCCESS;
}

void _KepOlviFreeTransmitQueue(KEP_ADAPTER_HANDLE Handle, KEP_OLVI_TX_QUEUE *Queue)
{
    if (Queue == nullptr) {
        return;
    }
    KepDebugPrint(KEP_DEBUG_MEMORY, "Freeing TX descriptors.\n");
    if (Queue->Ring != nullptr) {
        KepFreeDeviceDmaMemory(Handle, Queue->Ring);
    }
    Queue->Ring = nullptr;
    Queue->RingPhysical = 0;
    KepDebugPrint(KEP_DEBUG_MEMORY, "Freeing TX Head write-back memory.\n");
    if (Queue->HeadWriteBack != nullptr) {
        KepFreeDeviceDmaMemory(Handle, Queue->HeadWriteBack);
    }
    Queue->HeadWriteBack = nullptr;
    Queue->HeadWriteBackPhysical = 0;
    if (Queue->BufferIndexes != nullptr) {
        KEP_FREE(Queue->BufferIndexes);
    }
    Queue->BufferIndexes = nullptr;
    Queue->Count = 0;
    Queue->Next = 0;
}

KEP_STATUS _KepOlviAllocateTransmitResourcesAllQueues(KEP_ADAPTER_HANDLE Handle, uint32_t Count, uint64_t)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviTxRxAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviInterface(adapter);
    const bool large = LargeDefaults(adapter);
    const bool byDefault = IsDefault(Count);
    const uint32_t pool = byDefault ? (large ? kLargeDefault : kPoolDefault) : Count;
    if (adapter->TransmitPoolCount == 0) {
        // The pool's buffers are as large as one DMA block allows; the
        // caller's buffer size does not change them.
        const KEP_STATUS status = _KepAllocateTransmitBuffers(Handle, pool, _KepOlviBufferSize(), 0);
        if (status != KEP_SUCCESS && status != KEP_STATUS_PARTIAL_ALLOCATION) {
            return status;
        }
    }
    KEP_STATUS status = KEP_SUCCESS;
    for (uint32_t queue = 0; interface->TxQueues != nullptr && queue < interface->TxQueueCount; queue++) {
        uint32_t count = Count;
        if (byDefault) {
            count = large ? kLargeDefault : (queue == 0 ? kTransmitQueue0Default : kTransmitOtherDefault);
        }
        status = KepOlviAllocateTransmitResources(Handle, count, &interface->TxQueues[queue]);
    }
    return status;
}

KEP_STATUS _KepOlviAllocateReceiveResources(KEP_ADAPTER_HANDLE Handle, uint32_t Count, uint32_t Queue)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviTxRxAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KEP_OLVI_RX_QUEUE *queue = _KepOlviRxQueueOf(Handle, Queue);
    if (queue == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    uint32_t requested = Count;
    if (IsDefault(Count)) {
        requested = LargeDefaults(adapter) ? kLargeDefault : (Queue == 0 ? kQueueDefault : kReceiveOtherDefault);
    }
    if (queue->Ring == nullptr) {
        const uint32_t count = RoundToEight(requested);
        if (count == 0) {
            return FailReceiveQueue(Handle, queue, "RX descriptor count is zero - skipping allocation.\n");
        }
        queue->Ring = KepAllocateDeviceDmaMemory(Handle, count * OLVI_DESCRIPTOR_BYTES, kRingAlignment,
                                                 &queue->RingPhysical);
        if (queue->Ring == nullptr) {
            return FailReceiveQueue(Handle, queue, nullptr);
        }
        LogPhysical("RX descriptor ring at physical addr: 0x%08X'%08X\n", queue->RingPhysical);
        queue->RingCopy = KEP_ALLOCATE(count * OLVI_DESCRIPTOR_BYTES);
        if (queue->RingCopy == nullptr) {
            return FailReceiveQueue(Handle, queue, nullptr);
        }
        std::memset(queue->RingCopy, 0, count * OLVI_DESCRIPTOR_BYTES);
        queue->Count = count;
    }
    if (queue->Buffers == nullptr) {
        return AllocateReceiveBuffers(Handle, queue);
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepOlviAllocateDefaultReceiveQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Count, uint64_t)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviTxRxAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (_KepOlviInterface(adapter)->RxQueues == nullptr) {
        return KEP_SUCCESS;
    }
    return _KepOlviAllocateReceiveResources(Handle, Count, 0);
}

KEP_STATUS _KepOlviFreeTransmitResources(KEP_ADAPTER_HANDLE Handle)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviTxRxAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviInterface(adapter);
    for (uint32_t queue = 0; interface->TxQueues != nullptr && queue < interface->TxQueueCount; queue++) {
        _KepOlviFreeTransmitQueue(Handle, &interface->TxQueues[queue]);
    }
    (void)_KepFreeTransmitBuffers(Handle);
    return KEP_SUCCESS;
}

KEP_STATUS _KepOlviFreeReceiveResourcesPerQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviTxRxAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviInterface(adapter);
    if (interface->RxQueues == nullptr) {
        return KEP_STATUS_RESOURCE_UNAVAILABLE;
    }
    if (Queue >= interface->RxQueueCount) {
        return KEP_INVALID_PARAMETER;
    }
    FreeReceiveQueue(Handle, &interface->RxQueues[Queue]);
    return KEP_SUCCESS;
}

KEP_STATUS _KepOlviFreeReceiveResources(KEP_ADAPTER_HANDLE Handle)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviTxRxAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviInterface(adapter);
    if (interface->RxQueues == nullptr || interface->RxQueueCount == 0) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KEP_STATUS status = KEP_SUCCESS;
    for (uint32_t queue = 0; queue < interface->RxQueueCount; queue++) {
        status = _KepOlviFreeReceiveResourcesPerQueue(Handle, queue);
    }
    return status;
}

KEP_STATUS _KepOlviFreeQueueResources(KEP_ADAPTER_HANDLE Handle)
{
    const KEP_STATUS transmit = _KepOlviFreeTransmitResources(Handle);
    const KEP_STATUS receive = _KepOlviFreeReceiveResources(Handle);
    return transmit != KEP_SUCCESS ? transmit : receive;
}
