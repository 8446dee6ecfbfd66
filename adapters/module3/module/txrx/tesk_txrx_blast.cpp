// Blast transmission on the 10-gigabit queues: every transmit queue gets a
// ring of one size and the pool large buffers packed with 64-byte aligned
// packet slots; packets are loaded one after another across the queues'
// rings (done bit preset), and a queue is re-armed by moving its tail to
// just behind the head the hardware reported.
#include <cstring>

#include "devicegen_ops_i.h"
#include "kepdebugcategories.h"
#include "kepmactypes.h"
#include "kepmemoryaccess.h"
#include "kepos_debug.h"
#include "kepos_memory.h"
#include "kepregister.h"
#include "keptxrx.h"
#include "tesk_i.h"
#include "tesk_txrx.h"

namespace {
constexpr uint32_t kSlotAlignment = 64;
constexpr uint32_t kBufferAlignment = 4096;
constexpr uint32_t kMaxDescriptorsJ21 = 0x10000, kMaxDescriptors = 0x2000;
constexpr uint32_t kLengthMask = 0xFFFFu;

uint32_t RoundUp(uint32_t Value, uint32_t Unit) { return (Value + Unit - 1) / Unit * Unit; }

// Everything given back, and the default transmit resources again.
KEP_STATUS Fail(KEP_ADAPTER_HANDLE Handle, KEP_STATUS Status)
{
    (void)_KepTeskFreeTransmitResources(Handle);
    (void)_KepTeskAllocateTransmitResources(Handle, TESK_DEFAULT_COUNT, 0);
    (void)_KepTeskResetAllTransmitRings(Handle);
    return Status;
}
} // namespace

void _KepTeskFreeTxBlastState(TESK_ADAPTER_INTERFACE *Interface)
{
    KEP_FREE(Interface->TxBlast);
    Interface->TxBlast = nullptr;
    Interface->TxBlastBuffer = 0;
}

KEP_STATUS _KepTeskAllocateTxBlastResources(KEP_ADAPTER_HANDLE Handle, uint32_t PacketSize, void *Total)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepTeskGetAdapter(Handle);
    TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(Handle);
    uint32_t *total = static_cast<uint32_t *>(Total);
    if (adapter == nullptr || interface == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    const uint32_t bufferSize = _KepTeskBufferSize();
    // A slot must hold the packet and a buffer at least one slot.
    if (total == nullptr || interface->TxQueues == nullptr || interface->TxQueueCount == 0 || PacketSize == 0 ||
        RoundUp(PacketSize, kSlotAlignment) > bufferSize) {
        return KEP_INVALID_PARAMETER;
    }
    _KepTeskFreeTxBlastState(interface);
    (void)_KepTeskFreeTransmitResources(Handle);
    const uint32_t slot = RoundUp(PacketSize, kSlotAlignment);
    const uint32_t perBuffer = bufferSize / slot;
    const uint32_t queues = interface->TxQueueCount;
    const uint32_t perQueue = RoundUp((*total + queues - 1) / queues, 8);
    const uint32_t buffers = queues * ((perQueue + perBuffer - 1) / perBuffer);
    KepDebugPrint(KEP_DEBUG_FLASH,
                  "In _KepTeskAllocateTxBlastResources: Going to allocate (%d) Buffers for (%d) Descriptor Per (%d)"
                  "for custom Blasting Q\n",
                  static_cast<int>(buffers), static_cast<int>(perQueue), static_cast<int>(queues));
    const uint32_t limit = adapter->MacType == KEP_MAC_TYPE_10G_J21 ? kMaxDescriptorsJ21 : kMaxDescriptors;
    if (perQueue == 0 || perQueue > limit ||
        static_cast<uint64_t>(perQueue) * TESK_DESCRIPTOR_BYTES > KepGetMaximumDmaBufferSize()) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Error in _KepTeskAllocateTxBlastResources: Cannot allocate so many desriptors (%d) in a Q\n",
                      static_cast<int>(perQueue));
        return Fail(Handle, KEP_STATUS_NOT_ENOUGH_SPACE);
    }
    for (uint32_t queue = 0; queue < queues; queue++) {
        const KEP_STATUS status = _KepTeskAllocateTransmitQueue(Handle, &interface->TxQueues[queue], perQueue);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_FLASH, "Error in _KepTeskAllocateTxBlastResources: Cannot allocate so many queus stopped at Q %i\n",
                          static_cast<int>(queue));
            return Fail(Handle, status);
        }
    }
    const KEP_STATUS pool = _KepAllocateTransmitBuffers(Handle, buffers, bufferSize, kBufferAlignment);
    if (pool != KEP_SUCCESS) {
        return Fail(Handle, pool);
    }
    interface->TxBlast = static_cast<TESK_TX_BLAST_STATE *>(KEP_ALLOCATE(sizeof(TESK_TX_BLAST_STATE)));
    if (interface->TxBlast == nullptr) {
        return Fail(Handle, KEP_STATUS_RESOURCE_ALLOCATION_FAILED);
    }
    *interface->TxBlast = {0, perBuffer, slot};
    // The rings are new: the registers are pointed at them.
    const KEP_STATUS rings = _KepTeskResetAllTransmitRings(Handle);
    if (rings != KEP_SUCCESS) {
        _KepTeskFreeTxBlastState(interface);
        return Fail(Handle, rings);
    }
    interface->CurrentTxQueue = 0;
    *total = queues * perQueue;
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskLoadTxBlastPacket(KEP_ADAPTER_HANDLE Handle, void *Packet, uint32_t Length)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepTeskGetAdapter(Handle);
    TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(Handle);
    if (adapter == nullptr || interface == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    TESK_TX_BLAST_STATE *blast = interface->TxBlast;
    if (blast == nullptr || interface->TxQueues == nullptr || adapter->TransmitPoolCount == 0) {
        return KEP_STATUS_RESOURCE_UNAVAILABLE;
    }
    // A packet longer than its slot would run into the next one.
    if (Packet == nullptr || Length == 0 || Length > blast->SlotSize || Length > kLengthMask) {
        return KEP_INVALID_PARAMETER;
    }
    const uint32_t queueIndex = interface->CurrentTxQueue;
    TESK_TX_QUEUE *queue = &interface->TxQueues[queueIndex];
    if (queue->Ring == nullptr || queue->Count == 0) {
        return KEP_STATUS_RESOURCE_UNAVAILABLE;
    }
    const uint32_t index = queue->Next;
    const uint32_t offset = blast->NextSlot * blast->SlotSize;
    const KEP_TRANSMIT_BUFFER &buffer =
        static_cast<const KEP_TRANSMIT_BUFFER *>(adapter->TransmitPoolList)[interface->TxBlastBuffer];
    queue->BufferIndexes[index] = index;
    KepDebugPrint(KEP_DEBUG_FLASH, "Reading Packet #%d to Buffer #%d offset #%d packets in the Buffer\n", static_cast<int>(index),
                  static_cast<int>(interface->TxBlastBuffer), static_cast<int>(blast->NextSlot));
    (void)KepUtoKMemcpy(reinterpret_cast<uint8_t *>(static_cast<uintptr_t>(buffer.VirtualAddress)) + offset, Packet,
                        Length);
    const uint64_t physical = buffer.PhysicalAddress + offset;
    const uint32_t w[4] = {static_cast<uint32_t>(physical), static_cast<uint32_t>(physical >> 32),
                           _KepTeskLoadedCommand(queue->DescriptorType) | Length, TESK_DESCRIPTOR_DONE};
    (void)_KepTeskWriteRingDescriptor(queue->Ring, index, w);
    KepDebugPrint(KEP_DEBUG_FLASH, "Updating desc #%d Phyaddr  0x%016llX to Buffer #%d in offset #%d Phyadd 0x%016llX\n",
                  static_cast<int>(index), static_cast<unsigned long long>(buffer.PhysicalAddress),
                  static_cast<int>(interface->TxBlastBuffer), static_cast<int>(offset),
                  static_cast<unsigned long long>(physical));
    KepDebugPrint(KEP_DEBUG_FLASH, "Assign descriptor #%d from Q #%d Phy addr: 0x%016llX Virt addr: %p\n",
                  static_cast<int>(index), static_cast<int>(queueIndex),
                  static_cast<unsigned long long>(queue->RingPhysical), queue->Ring);
    if (++blast->NextSlot == blast->PacketsPerBuffer) {
        blast->NextSlot = 0;
        interface->TxBlastBuffer = (interface->TxBlastBuffer + 1) % adapter->TransmitPoolCount;
    }
    if (++queue->Next == queue->Count) {
        queue->Next = 0;
        interface->CurrentTxQueue = (queueIndex + 1) % interface->TxQueueCount;
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskRearmTxBlastQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, uint32_t *Count)
{
    TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(Handle);
    if (interface == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Count == nullptr || interface->TxQueues == nullptr || Queue >= interface->TxQueueCount) {
        return KEP_INVALID_PARAMETER;
    }
    TESK_TX_QUEUE *queue = &interface->TxQueues[Queue];
    if (queue->HeadWriteBack == nullptr || queue->Count == 0) {
        return KEP_STATUS_RESOURCE_UNAVAILABLE;
    }
    const uint32_t head = KepReadHeadWriteBack(queue->HeadWriteBack);
    if (head >= queue->Count) {
        return KEP_STATUS_HEAD_WRITEBACK_FAILED;
    }
    const uint32_t tail = (head + queue->Count - 1) % queue->Count;
    const KEP_STATUS status = KepWriteMacRegister32(Handle, queue->TailRegister, tail);
    queue->Next = tail;
    *Count = (queue->Count - head + tail) % queue->Count;
    return status;
}
