// Loading a 1-gigabit transmit ring with packets ahead of the hardware
// tail (packets reused in turn, one buffer reference per descriptor), and
// handing loaded descriptors to the hardware in one tail move.

#include "devicegen_ops_i.h"
#include "kepdebugcategories.h"
#include "kepmemoryaccess.h"
#include "kepos_debug.h"
#include "kepos_memory.h"
#include "keptxrx.h"
#include "olvi_i.h"
#include "olvi_txrx.h"

namespace {
constexpr uint32_t kAllDescriptors = 0xFFFFFFFFu;

const KEP_TRANSMIT_BUFFER *Pool(const KEP_ADAPTER_STRUCTURE *Adapter)
{
    return static_cast<const KEP_TRANSMIT_BUFFER *>(Adapter->TransmitPoolList);
}

// Takes a pool buffer for each packet that fits and copies the packet in;
// returns how many got one.
uint32_t TakeBuffers(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, const uint8_t *Packets, uint32_t PacketSize,
                     uint32_t *Indexes, uint32_t PacketCount)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviTxRxAdapter(Handle);
    uint32_t taken = 0;
    for (; taken < PacketCount; taken++) {
        const uint32_t buffer = KepAcquireTransmitBuffer(Handle, Queue);
        if (buffer == KEP_TRANSMIT_BUFFER_NONE || buffer >= adapter->TransmitPoolCount) {
            break;
        }
        Indexes[taken] = buffer;
        (void)KepUtoKMemcpy(reinterpret_cast<void *>(static_cast<uintptr_t>(Pool(adapter)[buffer].VirtualAddress)),
                            Packets + static_cast<size_t>(taken) * PacketSize, PacketSize);
    }
    return taken;
}
} // namespace

KEP_STATUS _KepOlviLoadPackets(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, void *Packets, uint32_t BufferSize,
                               uint32_t PacketSize, uint32_t *Count)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviTxRxAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KEP_OLVI_TX_QUEUE *queue = Queue == OLVI_CURRENT_QUEUE ? nullptr : _KepOlviTxQueueOf(Handle, Queue);
    if (queue == nullptr || PacketSize == 0 || PacketSize > BufferSize || Packets == nullptr || Count == nullptr ||
        PacketSize > adapter->TransmitPoolBufferSize || PacketSize > OLVI_LENGTH_MASK) {
        return KEP_INVALID_PARAMETER;
    }
    if (queue->Ring == nullptr || queue->BufferIndexes == nullptr || queue->Count == 0) {
        return KEP_STATUS_RESOURCE_UNAVAILABLE;
    }
    uint32_t free = 0;
    if (KepGetTransmitResourceCountOnQueue(Handle, Queue, &free) != KEP_SUCCESS || free == 0) {
        return KEP_STATUS_RESOURCE_UNAVAILABLE;
    }
    const uint32_t packets = BufferSize / PacketSize;
    auto *indexes = static_cast<uint32_t *>(KEP_ALLOCATE(sizeof(uint32_t) * packets));
    if (indexes == nullptr) {
        return KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
    }
    uint32_t count = *Count == kAllDescriptors ? queue->Count : (*Count < free ? *Count : free);
    count = count < queue->Count ? count : queue->Count;
    *Count = count;
    const uint32_t taken = TakeBuffers(Handle, Queue, static_cast<const uint8_t *>(Packets), PacketSize, indexes, packets);
    if (taken == 0) {
        KepDebugPrint(KEP_DEBUG_TXRX_LOOP, "Not enough buffers (%d) to transmit any of the requested packets (%d)\n", 0,
                      static_cast<int>(packets));
        KEP_FREE(indexes);
        return KEP_STATUS_RESOURCE_UNAVAILABLE;
    }
    if (taken < packets) {
        KepDebugPrint(KEP_DEBUG_TXRX_LOOP,
                      "Not enough buffers (%d) to transmit all packets (%d).Only pakets that have assigned buffer "
                      "will be transmitted\n",
                      static_cast<int>(taken), static_cast<int>(packets));
    }
    const uint32_t kind = queue->DescriptorType == OLVI_DESCRIPTOR_ADVANCED ? OLVI_TX_LOAD_ADVANCED : OLVI_TX_LOAD_LEGACY;
    const uint32_t tail = _KepOlviRegister(Handle, queue->TailRegister);
    if (tail >= queue->Count) {
        KepDebugPrint(KEP_DEBUG_TXRX_LOOP, "Too big DescIndex v TxDescCount (%d >= %d)\n", static_cast<int>(tail),
                      static_cast<int>(queue->Count));
        for (uint32_t i = 0; i < taken; i++) {
            (void)KepReleaseTransmitBuffer(Handle, &indexes[i], Queue);
        }
        KEP_FREE(indexes);
        return KEP_STATUS_HARDWARE_FAILURE;
    }
    uint32_t index = tail;
    for (uint32_t d = 0; d < count; d++) {
        const uint32_t packet = d % taken;
        KepDebugPrint(KEP_DEBUG_TXRX_LOOP, "Copying buffer offset %d to descriptor index %d for packetsize %d\n",
                      static_cast<int>(packet * PacketSize), static_cast<int>(index), static_cast<int>(PacketSize));
        if (d >= taken) {
            (void)KepAddTransmitBufferReference(Handle, indexes[packet], Queue);
        }
        const KEP_TRANSMIT_BUFFER &entry = Pool(adapter)[indexes[packet]];
        queue->BufferIndexes[index] = indexes[packet];
        const uint32_t w[4] = {static_cast<uint32_t>(entry.PhysicalAddress),
                               static_cast<uint32_t>(entry.PhysicalAddress >> 32), kind | PacketSize,
                               OLVI_DESCRIPTOR_DONE};
        (void)_KepOlviWriteRingDescriptor(queue->Ring, index, w);
        index = index + 1 == queue->Count ? 0 : index + 1;
    }
    // Packets that got a buffer but no descriptor give it back.
    for (uint32_t i = count; i < taken; i++) {
        (void)KepReleaseTransmitBuffer(Handle, &indexes[i], Queue);
    }
    KEP_FREE(indexes);
    return KEP_SUCCESS;
}

KEP_STATUS _KepOlviTransmitPackets(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, void *Packets, uint32_t BufferSize,
                                   uint32_t PacketSize, uint32_t *Count)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviTxRxAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KEP_OLVI_TX_QUEUE *queue = Queue == OLVI_CURRENT_QUEUE ? nullptr : _KepOlviTxQueueOf(Handle, Queue);
    if (queue == nullptr || Count == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (queue->Ring == nullptr || queue->Count == 0) {
        return KEP_STATUS_RESOURCE_UNAVAILABLE;
    }
    if (Packets != nullptr) {
        const KEP_STATUS status = KepLoadPackets(Handle, Queue, Packets, BufferSize, PacketSize, Count);
        KepDebugPrint(KEP_DEBUG_TXRX_LOOP, "Packet Count from KepLoadPackets = %d\n", static_cast<int>(*Count));
        if (status != KEP_SUCCESS) {
            return status;
        }
    } else {
        uint32_t free = 0;
        const KEP_STATUS status = KepGetTransmitResourceCountOnQueue(Handle, Queue, &free);
        if (status != KEP_SUCCESS) {
            return status;
        }
        *Count = *Count < free ? *Count : free;
        KepDebugPrint(KEP_DEBUG_TXRX_LOOP, "Packet Count = %d\n", static_cast<int>(*Count));
    }
    if (*Count == queue->Count) {
        (*Count)--;
    }
    const uint32_t tail = _KepOlviRegister(Handle, queue->TailRegister);
    if (tail >= queue->Count) {
        KepDebugPrint(KEP_DEBUG_TXRX_LOOP, "Tail value is incorrect (out of the Tx descriptor count range), Index = %d\n",
                      static_cast<int>(tail));
        return KEP_STATUS_HARDWARE_FAILURE;
    }
    uint32_t index = tail;
    for (uint32_t d = 0; d < *Count && d < queue->Count; d++) {
        uint32_t w[4] = {};
        if (_KepOlviReadRingDescriptor(queue->Ring, index, w) == KEP_SUCCESS) {
            w[3] &= ~OLVI_DESCRIPTOR_DONE;
            (void)_KepOlviWriteRingDescriptor(queue->Ring, index, w);
        }
        index = index + 1 == queue->Count ? 0 : index + 1;
    }
    _KepOlviSetRegister(Handle, queue->TailRegister, index);
    queue->Next = index;
    return KEP_SUCCESS;
}
