// Repeated transmission from a pre-loaded 10-gigabit transmit ring: the
// packets of an area copied once into pool buffers and spread round-robin
// over the ring's descriptors (done bit preset, tail kept), then handed to
// the hardware by clearing their done bits and moving the tail once.
#include <algorithm>
#include <vector>

#include "devicegen_i.h"
#include "devicegen_ops_i.h"
#include "kepdebugcategories.h"
#include "kepmactypes.h"
#include "kepmemoryaccess.h"
#include "kepos_debug.h"
#include "kepregister.h"
#include "keptxrx.h"
#include "tesk_i.h"
#include "tesk_txrx.h"

namespace {
constexpr uint32_t kWholeRing = 0xFFFFFFFFu;
constexpr uint32_t kTailRereads = 20;
constexpr uint32_t kLengthMask = 0xFFFFu;

uint32_t Read(KEP_ADAPTER_HANDLE Handle, uint32_t Offset)
{
    uint32_t value = 0;
    (void)KepReadMacRegister32(Handle, Offset, &value);
    return value;
}

const KEP_TRANSMIT_BUFFER &PoolEntry(const KEP_ADAPTER_STRUCTURE *Adapter, uint32_t Buffer)
{
    return static_cast<const KEP_TRANSMIT_BUFFER *>(Adapter->TransmitPoolList)[Buffer];
}

void GiveBack(KEP_ADAPTER_HANDLE Handle, std::vector<uint32_t> *Buffers, uint32_t From, uint32_t Queue)
{
    for (uint32_t i = From; i < Buffers->size(); i++) {
        (void)KepReleaseTransmitBuffer(Handle, &(*Buffers)[i], Queue);
    }
}
} // namespace

uint32_t _KepTeskLoadedCommand(uint32_t DescriptorType)
{
    return DescriptorType == TESK_DESCRIPTOR_ADVANCED ? TESK_TX_ADVANCED_COMMAND : TESK_TX_LEGACY_COMMAND;
}

KEP_STATUS _KepTeskLoadPackets(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, void *Packets, uint32_t AreaLength,
                               uint32_t PacketSize, uint32_t *Count)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepTeskGetAdapter(Handle);
    TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(Handle);
    if (adapter == nullptr) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Error: Invalid handle.\n");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Packets == nullptr || Count == nullptr || AreaLength == 0 || PacketSize == 0) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Error: Invalid parameter.\n");
        return KEP_INVALID_PARAMETER;
    }
    if (interface == nullptr || interface->TxQueues == nullptr) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Error: Invalid interface.\n");
        return KEP_INVALID_PARAMETER;
    }
    if (Queue >= interface->TxQueueCount) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Error: Invalid queue number\n");
        return KEP_INVALID_PARAMETER;
    }
    // A packet must fit one pool buffer and the descriptor's length field.
    if (AreaLength < PacketSize || PacketSize > adapter->TransmitPoolBufferSize || PacketSize > kLengthMask) {
        return KEP_INVALID_PARAMETER;
    }
    TESK_TX_QUEUE *queue = &interface->TxQueues[Queue];
    uint32_t free = 0;
    if (queue->Ring == nullptr || KepGetTransmitResourceCountOnQueue(Handle, Queue, &free) != KEP_SUCCESS || free == 0) {
        return KEP_STATUS_RESOURCE_UNAVAILABLE;
    }
    const uint32_t packets = AreaLength / PacketSize;
    const uint32_t count = *Count == kWholeRing ? queue->Count : std::min(*Count, free);
    std::vector<uint32_t> buffers;
    const uint8_t *area = static_cast<const uint8_t *>(Packets);
    while (buffers.size() < packets) {
        const uint32_t buffer = KepAcquireTransmitBuffer(Handle, Queue);
        if (buffer == KEP_TRANSMIT_BUFFER_NONE || buffer >= adapter->TransmitPoolCount) {
            break;
        }
        (void)KepUtoKMemcpy(reinterpret_cast<void *>(static_cast<uintptr_t>(PoolEntry(adapter, buffer).VirtualAddress)),
                            area + buffers.size() * PacketSize, PacketSize);
        buffers.push_back(buffer);
    }
    const uint32_t taken = static_cast<uint32_t>(buffers.size());
    if (taken == 0) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Not enough buffers (%d) to transmit any of the requested packets (%d)\n", 0,
                      static_cast<int>(packets));
        return KEP_STATUS_RESOURCE_UNAVAILABLE;
    }
    if (taken < packets) {
        KepDebugPrint(KEP_DEBUG_FLASH,
                      _KepTeskJ21Rev0DescriptorsActive()
                          ? "Not enough buffers (%d) to transmit all packets (%d).Only pakets that have assigned "
                            "buffer will be transmitted\n"
                          : "Not enough buffers (%d) to transmit all packets (%d).Only pakets that have assigned "
                            "buffer will be transmited\n",
                      static_cast<int>(taken), static_cast<int>(packets));
    }
    const uint32_t tail = Read(Handle, queue->TailRegister);
    if (tail >= queue->Count) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Invalid value read from Tx descriptor tail register: 0x%X (Length of descriptor ring: 0x%X)\n",
                      tail, queue->Count);
        GiveBack(Handle, &buffers, 0, Queue);
        return KEP_STATUS_REGISTER_TEST_FAILED;
    }
    const uint32_t command = _KepTeskLoadedCommand(queue->DescriptorType);
    uint32_t index = tail;
    for (uint32_t d = 0; d < count; d++) {
        const uint32_t packet = d % taken;
        KepDebugPrint(KEP_DEBUG_FLASH, "Copying buffer offset %d to descriptor index %d for packetsize %d\n",
                      static_cast<int>(packet * PacketSize), static_cast<int>(index), static_cast<int>(PacketSize));
        if (d >= taken) {
            (void)KepAddTransmitBufferReference(Handle, buffers[packet], Queue);
        }
        queue->BufferIndexes[index] = buffers[packet];
        const uint64_t physical = PoolEntry(adapter, buffers[packet]).PhysicalAddress;
        const uint32_t w[4] = {static_cast<uint32_t>(physical), static_cast<uint32_t>(physical >> 32),
                               command | PacketSize, TESK_DESCRIPTOR_DONE};
        (void)_KepTeskWriteRingDescriptor(queue->Ring, index, w);
        index = (index + 1) % queue->Count;
    }
    // Packets that found a buffer but no descriptor give it back.
    GiveBack(Handle, &buffers, count, Queue);
    *Count = count;
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskTransmitPackets(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, void *Packets, uint32_t AreaLength,
                                   uint32_t PacketSize, uint32_t *Count)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepTeskGetAdapter(Handle);
    TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(Handle);
    if (adapter == nullptr) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Error: Invalid handle\n");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (interface == nullptr || interface->TxQueues == nullptr) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Error: Invalid interface.\n");
        return KEP_INVALID_PARAMETER;
    }
    if (Count == nullptr || Queue >= interface->TxQueueCount || interface->TxQueues[Queue].Ring == nullptr) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Error: Invalid parameter.\n");
        return KEP_INVALID_PARAMETER;
    }
    TESK_TX_QUEUE *queue = &interface->TxQueues[Queue];
    KEP_STATUS status = KEP_SUCCESS;
    if (Packets != nullptr) {
        status = KepLoadPackets(Handle, Queue, Packets, AreaLength, PacketSize, Count);
        KepDebugPrint(KEP_DEBUG_FLASH, "Packet Count from KepLoadPackets = %d\n", static_cast<int>(*Count));
    } else {
        uint32_t free = 0;
        status = KepGetTransmitDescriptorCountOnQueue(Handle, Queue, &free);
        *Count = std::min(*Count, free);
        KepDebugPrint(KEP_DEBUG_FLASH, "Packet Count = %d\n", static_cast<int>(*Count));
    }
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Error: Failed to get number of packets status: %X\n", status);
        return status;
    }
    if (*Count == queue->Count) {
        (*Count)--;
    }
    uint32_t tail = Read(Handle, queue->TailRegister);
    // The first J21 parts take the tail as read.
    const uint32_t rereads = _KepTeskJ21Rev0DescriptorsActive() ? 0 : kTailRereads;
    for (uint32_t reread = 0; tail >= queue->Count; reread++) {
        if (reread == rereads) {
            KepDebugPrint(KEP_DEBUG_FLASH, "Error: Invalid index after re-reading Tail Offset\n");
            return KEP_STATUS_REGISTER_TEST_FAILED;
        }
        KepDebugPrint(KEP_DEBUG_FLASH, "Index was invalid at %d re-reading Tail Offset\n", static_cast<int>(tail));
        tail = Read(Handle, queue->TailRegister);
    }
    const bool virtualFunction = adapter->MacType == KEP_MAC_TYPE_10G_VF;
    uint32_t index = tail;
    for (uint32_t d = 0; d < *Count && d < queue->Count; d++) {
        uint32_t w[4] = {};
        if (_KepTeskReadRingDescriptor(queue->Ring, index, w) == KEP_SUCCESS) {
            w[3] &= ~TESK_DESCRIPTOR_DONE;
            (void)_KepTeskWriteRingDescriptor(queue->Ring, index, w);
            if (virtualFunction) {
                interface->TxPacketCount++;
                interface->TxByteCount += w[2] & kLengthMask;
            }
        }
        index = (index + 1) % queue->Count;
    }
    queue->Next = index;
    return KepWriteMacRegister32(Handle, queue->TailRegister, index);
}
