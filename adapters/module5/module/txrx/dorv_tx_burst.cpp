// Bursts on the 40-gigabit diagnostic transmit queues: packets of a caller's
// area loaded into pool buffers and prepared in the shadow ring (a buffer
// used again for each round of the area), then the prepared descriptors
// copied into the device ring from the tail on and handed over at once.
#include <cstring>
#include <vector>

#include "devicegen_ops_i.h"
#include "dorv_device_memory.h"
#include "dorv_i.h"
#include "dorv_txrx.h"
#include "kepbytes.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepregister.h"

namespace {
constexpr uint32_t kKeptBack = 2;
constexpr uint32_t kAllDescriptors = 0xFFFFFFFFu;

uint8_t *Slot(void *Ring, uint32_t Index) { return static_cast<uint8_t *>(Ring) + Index * DORV_DESCRIPTOR_BYTES; }

// Takes one pool buffer per packet of the area and copies the packet in;
// false when not even one buffer was left.
bool LoadBuffers(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, const uint8_t *Area, uint32_t Packets,
                 uint32_t PacketSize, std::vector<uint32_t> *Buffers)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepDorvAdapter(Handle);
    const auto *pool = static_cast<const KEP_TRANSMIT_BUFFER *>(adapter->TransmitPoolList);
    for (uint32_t i = 0; i < Packets; i++) {
        const uint32_t buffer = KepAcquireTransmitBuffer(Handle, Queue);
        if (buffer == KEP_TRANSMIT_BUFFER_NONE || buffer >= adapter->TransmitPoolCount) {
            if (i == 0) {
                KepDebugPrint(KEP_DEBUG_BUS_SCAN,
                              "Not enough buffers (%d) to transmit any of the requested packets (%d)\n",
                              static_cast<int>(i), static_cast<int>(Packets));
                return false;
            }
            KepDebugPrint(KEP_DEBUG_BUS_SCAN,
                          "Not enough buffers (%d) to transmit all packets (%d).Only pakets that have assigned buffer "
                          "will be transmitted\n",
                          static_cast<int>(i), static_cast<int>(Packets));
            return true;
        }
        DorvToDevice(reinterpret_cast<void *>(static_cast<uintptr_t>(pool[buffer].VirtualAddress)),
                     Area + static_cast<size_t>(i) * PacketSize, PacketSize);
        Buffers->push_back(buffer);
    }
    return true;
}
} // namespace

KEP_STATUS _KepDorvLoadPackets(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, void *Area, uint32_t AreaSize,
                               uint32_t PacketSize, uint32_t *Count)
{
    DORV_QUEUE *record = _KepDorvTxQueue(Handle, Queue);
    if (Area == nullptr || Count == nullptr || PacketSize == 0) {
        return KEP_INVALID_PARAMETER;
    }
    if (record == nullptr || record->Ring == nullptr || record->BufferIndexes == nullptr) {
        return KEP_STATUS_RESOURCE_UNAVAILABLE;
    }
    KEP_ADAPTER_STRUCTURE *adapter = _KepDorvAdapter(Handle);
    if (AreaSize < PacketSize || PacketSize > adapter->TransmitPoolBufferSize || PacketSize > DORV_TXD_BUFFER_SIZE_MASK) {
        return KEP_INVALID_PARAMETER;
    }
    uint32_t free = 0;
    KEP_STATUS status = KepGetTransmitResourceCountOnQueue(Handle, Queue, &free);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (free == 0) {
        return KEP_STATUS_RESOURCE_UNAVAILABLE;
    }
    const uint32_t packets = AreaSize / PacketSize;
    const uint32_t count = *Count == kAllDescriptors ? record->DescriptorCount : (*Count < free ? *Count : free);
    *Count = count;
    std::vector<uint32_t> buffers;
    if (!LoadBuffers(Handle, Queue, static_cast<const uint8_t *>(Area), packets < count ? packets : count,
                     PacketSize, &buffers)) {
        return KEP_STATUS_RESOURCE_UNAVAILABLE;
    }
    const uint64_t w1 = DORV_TXD_TYPE_DATA | DORV_TXD_CMD_EOP | DORV_TXD_CMD_RS | DORV_TXD_CMD_ICRC |
                        static_cast<uint64_t>(PacketSize) << DORV_TXD_BUFFER_SIZE_SHIFT;
    uint32_t index = KepReadMacRegister32Value(Handle, DORV_QTX_TAIL(Queue));
    if (index >= record->DescriptorCount) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN,
                      "Invalid value read from Tx descriptor tail register: 0x%X (Length of descriptor ring: 0x%X)\n",
                      index, record->DescriptorCount);
        for (uint32_t buffer : buffers) {
            (void)KepReleaseTransmitBuffer(Handle, &buffer, Queue);
        }
        return KEP_STATUS_REGISTER_TEST_FAILED;
    }
    const auto *pool = static_cast<const KEP_TRANSMIT_BUFFER *>(adapter->TransmitPoolList);
    for (uint32_t j = 0; j < count; j++) {
        const uint32_t packet = j % static_cast<uint32_t>(buffers.size());
        const uint32_t buffer = buffers[packet];
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Copying buffer offset %d to descriptor index %d for packetsize %d\n",
                      static_cast<int>(packet), static_cast<int>(index), static_cast<int>(PacketSize));
        if (j >= buffers.size()) {
            (void)KepAddTransmitBufferReference(Handle, buffer, Queue);
        }
        KepReleaseDescriptorBuffer(Handle, record->BufferIndexes, index, Queue);
        record->BufferIndexes[index] = buffer;
        uint8_t *shadow = Slot(record->ShadowRing, index);
        KepPutLe64(shadow, pool[buffer].PhysicalAddress);
        KepPutLe64(shadow + 8, w1);
        index = index + 1 == record->DescriptorCount ? 0 : index + 1;
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepDorvTransmitPackets(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, void *Area, uint32_t AreaSize,
                                   uint32_t PacketSize, uint32_t *Count)
{
    DORV_QUEUE *record = _KepDorvTxQueue(Handle, Queue);
    if (Count == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (record == nullptr || record->Ring == nullptr || record->ShadowRing == nullptr) {
        return KEP_STATUS_RESOURCE_UNAVAILABLE;
    }
    uint32_t count = *Count;
    if (Area != nullptr) {
        const KEP_STATUS status = KepLoadPackets(Handle, Queue, Area, AreaSize, PacketSize, &count);
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Packet Count from KepLoadPackets = %d\n", static_cast<int>(count));
        if (status != KEP_SUCCESS) {
            return status;
        }
        if (count == record->DescriptorCount) {
            count -= kKeptBack;
        }
    } else {
        uint32_t free = 0;
        const KEP_STATUS status = _KepDorvGetTransmitDescriptorCountOnQueue(Handle, Queue, &free);
        if (status != KEP_SUCCESS) {
            return status;
        }
        count = count < free ? count : free;
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Packet Count = %d\n", static_cast<int>(count));
    }
    uint32_t tail = KepReadMacRegister32Value(Handle, DORV_QTX_TAIL(Queue));
    if (tail >= record->DescriptorCount) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Index was invalid at %d re-reading Tail Offset\n", static_cast<int>(tail));
        tail = KepReadMacRegister32Value(Handle, DORV_QTX_TAIL(Queue));
        if (tail >= record->DescriptorCount) {
            return KEP_STATUS_REGISTER_TEST_FAILED;
        }
    }
    uint32_t index = tail;
    for (uint32_t j = 0; j < count; j++) {
        DorvToDevice(Slot(record->Ring, index), Slot(record->ShadowRing, index), DORV_DESCRIPTOR_BYTES);
        index = index + 1 == record->DescriptorCount ? 0 : index + 1;
    }
    (void)KepWriteMacRegister32(Handle, DORV_QTX_TAIL(Queue), index);
    record->NextToUse = index;
    *Count = count;
    return KEP_SUCCESS;
}
