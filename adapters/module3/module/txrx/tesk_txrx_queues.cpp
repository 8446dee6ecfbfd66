// Queue resources of the 10-gigabit module: descriptor rings, receive
// buffers, the head write-back word and the transmit buffer pool, their
// allocation with the default counts, the move of a receive queue's
// resources to another queue, and their release. A queue whose allocation
// fails is freed again, so no half-built queue remains.
#include <algorithm>
#include <cstring>

#include "devicegen_ops_i.h"
#include "kepdebugcategories.h"
#include "kepmemoryaccess.h"
#include "kepos_debug.h"
#include "kepos_memory.h"
#include "keptxrx.h"
#include "tesk_api.h"
#include "tesk_i.h"
#include "tesk_txrx.h"

namespace {
constexpr uint32_t kRingAlignment = 4096;
constexpr uint32_t kHeadWordAlignment = 16;
constexpr uint32_t kDirectDefault = 64;       // a queue allocated on its own
constexpr uint32_t kTransmitQueue0Default = 32; // through the transmit-resources operation
constexpr uint32_t kOtherQueueDefault = 8;
constexpr uint32_t kReceiveQueue0Default = 64;
constexpr uint32_t kMinimumPool = 64;

bool IsDefault(uint32_t Count) { return Count == 0 || Count == TESK_DEFAULT_COUNT; }

// Rounded up to a multiple of 8 (0 when that overflows).
uint32_t RoundToEight(uint32_t Count) { return Count > 0xFFFFFFF8u ? 0 : (Count + 7u) & ~7u; }

void LogPhysical(const char *Format, uint64_t Physical)
{
    KepDebugPrint(KEP_DEBUG_FLASH, Format, static_cast<uint32_t>(Physical >> 32), static_cast<uint32_t>(Physical));
}

KEP_STATUS AllocateHeadWord(KEP_ADAPTER_HANDLE Handle, TESK_TX_QUEUE *Queue)
{
    if (Queue->HeadWriteBack != nullptr) {
        return KEP_SUCCESS;
    }
    Queue->HeadWriteBack = KepAllocateDeviceDmaMemory(Handle, 4, kHeadWordAlignment, &Queue->HeadWriteBackPhysical);
    if (Queue->HeadWriteBack == nullptr) {
        return KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
    }
    LogPhysical("TX head writeback at physical addr: 0x%08X'%08X\n", Queue->HeadWriteBackPhysical);
    return KEP_SUCCESS;
}

void FreeBuffers(KEP_ADAPTER_HANDLE Handle, TESK_RX_QUEUE *Queue)
{
    if (Queue->Buffers != nullptr) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Freeing RX buffers.\n");
        for (uint32_t i = 0; i < Queue->BufferCount; i++) {
            if (Queue->Buffers[i] != nullptr) {
                KepFreeDeviceDmaMemory(Handle, Queue->Buffers[i]);
            }
        }
        KEP_FREE(Queue->Buffers);
    }
    if (Queue->BufferPhysical != nullptr) {
        KEP_FREE(Queue->BufferPhysical);
    }
    Queue->Buffers = nullptr;
    Queue->BufferPhysical = nullptr;
    Queue->BufferCount = 0;
}

// Frees everything of a receive queue and clears its record.
void FreeReceiveQueue(KEP_ADAPTER_HANDLE Handle, TESK_RX_QUEUE *Queue)
{
    if (Queue->Ring != nullptr) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Freeing RX descriptors.\n");
        KepFreeDeviceDmaMemory(Handle, Queue->Ring);
    }
    FreeBuffers(Handle, Queue);
    if (Queue->Shadow != nullptr) {
        KEP_FREE(Queue->Shadow);
    }
    *Queue = TESK_RX_QUEUE{};
}

KEP_STATUS FailReceiveQueue(KEP_ADAPTER_HANDLE Handle, TESK_RX_QUEUE *Queue, const char *Message)
{
    KepDebugPrint(KEP_DEBUG_FLASH, "%s", Message);
    FreeReceiveQueue(Handle, Queue);
    return KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
}

KEP_STATUS AllocateReceiveBuffers(KEP_ADAPTER_HANDLE Handle, TESK_RX_QUEUE *Queue)
{
    Queue->BufferPhysical = static_cast<uint64_t *>(KEP_ALLOCATE(sizeof(uint64_t) * Queue->Count));
    Queue->Buffers = static_cast<void **>(KEP_ALLOCATE(sizeof(void *) * Queue->Count));
    if (Queue->BufferPhysical == nullptr || Queue->Buffers == nullptr || Queue->Count == 0) {
        return FailReceiveQueue(Handle, Queue, "RX buffers count is zero - skipping allocation.\n");
    }
    std::memset(Queue->BufferPhysical, 0, sizeof(uint64_t) * Queue->Count);
    std::memset(Queue->Buffers, 0, sizeof(void *) * Queue->Count);
    Queue->BufferCount = Queue->Count;
    const uint32_t size = _KepTeskBufferSize();
    for (uint32_t i = 0; i < Queue->BufferCount; i++) {
        Queue->Buffers[i] = KepAllocateDeviceDmaMemory(Handle, size, kRingAlignment, &Queue->BufferPhysical[i]);
        if (Queue->Buffers[i] == nullptr) {
            return FailReceiveQueue(Handle, Queue, "KepTeskAllocateReceiveResources: Rx Buffer Alloc Failed\n");
        }
        (void)KepKMemset(Queue->Buffers[i], 0, size);
    }
    return KEP_SUCCESS;
}
} // namespace

uint32_t _KepTeskBufferSize(void) { return std::min(KepGetMaximumDmaBufferSize(), TESK_LARGEST_RECEIVE_BUFFER); }

void _KepTeskFreeQueueRecords(TESK_ADAPTER_INTERFACE *Interface)
{
    if (Interface->TxQueues != nullptr) {
        KEP_FREE(Interface->TxQueues);
        Interface->TxQueues = nullptr;
    }
    if (Interface->RxQueues != nullptr) {
        KEP_FREE(Interface->RxQueues);
        Interface->RxQueues = nullptr;
    }
}

KEP_STATUS _KepTeskAllocateQueueRecords(TESK_ADAPTER_INTERFACE *Interface)
{
    tesk_hw *hw = &Interface->Hw;
    Interface->TxQueueCount = tesk_get_num_of_tx_queues(hw);
    Interface->RxQueueCount = tesk_get_num_of_rx_queues(hw);
    KepDebugPrint(KEP_DEBUG_INIT, "Queue Counts: Tx = %d, Rx = %d\n", static_cast<int>(Interface->TxQueueCount),
                  static_cast<int>(Interface->RxQueueCount));
    _KepTeskFreeQueueRecords(Interface);
    KEP_STATUS status = KEP_SUCCESS;
    if (Interface->TxQueueCount != 0) {
        Interface->TxQueues =
            static_cast<TESK_TX_QUEUE *>(KEP_ALLOCATE(sizeof(TESK_TX_QUEUE) * Interface->TxQueueCount));
        if (Interface->TxQueues == nullptr) {
            status = KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
        } else {
            std::memset(static_cast<void *>(Interface->TxQueues), 0, sizeof(TESK_TX_QUEUE) * Interface->TxQueueCount);
        }
    }
    if (Interface->RxQueueCount != 0) {
        Interface->RxQueues =
            static_cast<TESK_RX_QUEUE *>(KEP_ALLOCATE(sizeof(TESK_RX_QUEUE) * Interface->RxQueueCount));
        if (Interface->RxQueues == nullptr) {
            status = KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
        } else {
            std::memset(static_cast<void *>(Interface->RxQueues), 0, sizeof(TESK_RX_QUEUE) * Interface->RxQueueCount);
        }
    }
    return status;
}

KEP_STATUS _KepTeskAllocateTransmitQueue(KEP_ADAPTER_HANDLE Handle, TESK_TX_QUEUE *Queue, uint32_t Count)
{
    if (Queue->Ring != nullptr) {
        return AllocateHeadWord(Handle, Queue);
    }
    uint32_t count = kDirectDefault;
    if (!IsDefault(Count)) {
        KepDebugPrint(KEP_DEBUG_FLASH, "KepTeskAllocateTransmitResources: AllocationAmount is %d", static_cast<int>(Count));
        count = RoundToEight(Count);
    }
    if (count == 0) {
        KepDebugPrint(KEP_DEBUG_FLASH, "TX descriptor count is zero - skipping allocation.\n");
        _KepTeskFreeTransmitQueue(Handle, Queue);
        return KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
    }
    Queue->Ring = KepAllocateDeviceDmaMemory(Handle, count * TESK_DESCRIPTOR_BYTES, kRingAlignment,
                                             &Queue->RingPhysical);
    Queue->BufferIndexes = static_cast<uint32_t *>(KEP_ALLOCATE(sizeof(uint32_t) * count));
    if (Queue->Ring == nullptr || Queue->BufferIndexes == nullptr) {
        _KepTeskFreeTransmitQueue(Handle, Queue);
        return KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
    }
    LogPhysical("TX descriptor ring at physical addr: 0x%08X'%08X\n", Queue->RingPhysical);
    Queue->Count = count;
    for (uint32_t i = 0; i < count; i++) {
        Queue->BufferIndexes[i] = TESK_NO_BUFFER;
    }
    const KEP_STATUS status = AllocateHeadWord(Handle, Queue);
    if (status != KEP_SUCCESS) {
        _KepTeskFreeTransmitQueue(Handle, Queue);
    }
    return status;
}

void _KepTeskFreeTransmitQueue(KEP_ADAPTER_HANDLE Handle, TESK_TX_QUEUE *Queue)
{
    if (Queue->Ring != nullptr) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Freeing TX descriptors.\n");
        KepFreeDeviceDmaMemory(Handle, Queue->Ring);
    }
    Queue->Ring = nullptr;
    Queue->RingPhysical = 0;
    Queue->Count = 0;
    if (Queue->HeadWriteBack != nullptr) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Freeing TX Head write-back memory.\n");
        KepFreeDeviceDmaMemory(Handle, Queue->HeadWriteBack);
    }
    Queue->HeadWriteBack = nullptr;
    Queue->HeadWriteBackPhysical = 0;
    if (Queue->BufferIndexes != nullptr) {
        KEP_FREE(Queue->BufferIndexes);
    }
    Queue->BufferIndexes = nullptr;
}

KEP_STATUS _KepTeskAllocateTransmitResources(KEP_ADAPTER_HANDLE Handle, uint32_t Count, uint64_t)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepTeskGetAdapter(Handle);
    TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(Handle);
    if (interface == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (interface->TxQueues == nullptr) {
        return KEP_STATUS_RESOURCE_UNAVAILABLE;
    }
    if (adapter->TransmitPoolCount == 0) {
        const uint32_t buffers = IsDefault(Count) ? std::max(kMinimumPool, interface->TxQueueCount) : Count;
        const KEP_STATUS status = _KepAllocateTransmitBuffers(Handle, buffers, _KepTeskBufferSize(), kRingAlignment);
        if (status != KEP_SUCCESS && status != KEP_STATUS_PARTIAL_ALLOCATION) {
            return status;
        }
    }
    for (uint32_t queue = 0; queue < interface->TxQueueCount; queue++) {
        const uint32_t count = !IsDefault(Count) ? Count : (queue == 0 ? kTransmitQueue0Default : kOtherQueueDefault);
        const KEP_STATUS status = _KepTeskAllocateTransmitQueue(Handle, &interface->TxQueues[queue], count);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Cannot allocate resources for all queues (%d), stopped at Q %d\n",
                          static_cast<int>(interface->TxQueueCount), static_cast<int>(queue));
            return status;
        }
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskAllocateReceiveQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, uint32_t Count)
{
    TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(Handle);
    if (interface == nullptr || interface->RxQueues == nullptr || Queue >= interface->RxQueueCount) {
        return KEP_INVALID_PARAMETER;
    }
    TESK_RX_QUEUE *queue = &interface->RxQueues[Queue];
    const uint32_t count = IsDefault(Count) ? (Queue == 0 ? kReceiveQueue0Default : kOtherQueueDefault)
                                            : RoundToEight(Count);
    if (queue->Ring == nullptr) {
        if (count == 0) {
            return FailReceiveQueue(Handle, queue, "RX descriptor count is zero - skipping allocation.\n");
        }
        queue->Ring = KepAllocateDeviceDmaMemory(Handle, count * TESK_DESCRIPTOR_BYTES, kRingAlignment,
                                                 &queue->RingPhysical);
        queue->Shadow = KEP_ALLOCATE(count * TESK_DESCRIPTOR_BYTES);
        if (queue->Ring == nullptr || queue->Shadow == nullptr) {
            return FailReceiveQueue(Handle, queue, "KepTeskAllocateReceiveResources: Rx Buffer Alloc Failed\n");
        }
        LogPhysical("RX descriptor ring at physical addr: 0x%08X'%08X\n", queue->RingPhysical);
        std::memset(queue->Shadow, 0, count * TESK_DESCRIPTOR_BYTES);
        queue->Count = count;
    }
    if (queue->Buffers == nullptr) {
        return AllocateReceiveBuffers(Handle, queue);
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskAllocateReceiveResources(KEP_ADAPTER_HANDLE Handle, uint32_t Count, uint64_t)
{
    TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(Handle);
    if (interface == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (interface->RxQueues == nullptr) {
        return KEP_SUCCESS;
    }
    return _KepTeskAllocateReceiveQueue(Handle, 0, Count);
}

KEP_STATUS _KepTeskFreeTransmitResources(KEP_ADAPTER_HANDLE Handle)
{
    TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(Handle);
    if (interface == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (interface->TxQueues != nullptr) {
        for (uint32_t queue = 0; queue < interface->TxQueueCount; queue++) {
            _KepTeskFreeTransmitQueue(Handle, &interface->TxQueues[queue]);
        }
    }
    (void)_KepFreeTransmitBuffers(Handle);
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskFreeReceiveResourcesOnQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue)
{
    TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(Handle);
    if (interface == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (interface->RxQueues == nullptr) {
        return KEP_STATUS_RESOURCE_UNAVAILABLE;
    }
    if (Queue >= interface->RxQueueCount) {
        return KEP_INVALID_PARAMETER;
    }
    FreeReceiveQueue(Handle, &interface->RxQueues[Queue]);
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskFreeReceiveResources(KEP_ADAPTER_HANDLE Handle)
{
    TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(Handle);
    if (interface == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (interface->RxQueues != nullptr) {
        for (uint32_t queue = 0; queue < interface->RxQueueCount; queue++) {
            FreeReceiveQueue(Handle, &interface->RxQueues[queue]);
        }
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskAllocateReceiveResourcesPerQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Target, uint32_t Donor)
{
    TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(Handle);
    if (interface == nullptr || interface->RxQueues == nullptr || Target >= interface->RxQueueCount ||
        Donor >= interface->RxQueueCount || interface->RxQueues[Target].Ring != nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    TESK_RX_QUEUE *target = &interface->RxQueues[Target];
    TESK_RX_QUEUE *donor = &interface->RxQueues[Donor];
    *target = *donor;
    *donor = TESK_RX_QUEUE{};
    if (target->BufferCount == 0 || target->Buffers == nullptr) {
        return FailReceiveQueue(Handle, target, "RX buffers count is zero - skipping allocation.\n");
    }
    const uint32_t size = _KepTeskBufferSize();
    for (uint32_t i = 0; i < target->BufferCount; i++) {
        if (target->Buffers[i] == nullptr) {
            return FailReceiveQueue(Handle, target, "KepTeskAllocateReceiveResources: Rx Buffer Alloc Failed\n");
        }
        (void)KepKMemset(target->Buffers[i], 0, size);
    }
    const KEP_STATUS status = _KepTeskSetupReceiveRing(Handle, Target);
    interface->CurrentRxQueue = Target;
    return status;
}

void _KepTeskFreeTxRxResources(KEP_ADAPTER_STRUCTURE *Adapter)
{
    if (TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(Adapter); interface != nullptr) {
        _KepTeskFreeTxBlastState(interface);
    }
    (void)_KepTeskFreeTransmitResources(Adapter);
    (void)_KepTeskFreeReceiveResources(Adapter);
}
