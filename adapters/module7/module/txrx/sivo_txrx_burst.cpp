// Bursts of the 100-gigabit module: packets loaded into transmit buffers
// with their data descriptors prepared in the host shadow from the tail
// on, and the prepared descriptors handed to the device at once.
#include <cstring>
#include <vector>

#include "devicegen_ops_i.h"
#include "kepbytes.h"
#include "kepmemoryaccess.h"
#include "kepos_debug.h"
#include "keptxrx.h"
#include "sivo_i.h"
#include "sivo_svc_i.h"
#include "sivo_txrx.h"
#include "sivo_txrx_state.h"

namespace {
// Held back so that a full burst never makes the tail meet the head.
constexpr uint32_t kFullRingMargin = 2;

} // namespace

KEP_STATUS _KepSivoLoadPackets(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, void *Buffer, uint32_t TotalSize,
                               uint32_t PacketSize, uint32_t *Count)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepSivoGetAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Buffer == nullptr || Count == nullptr || PacketSize == 0 || TotalSize < PacketSize ||
        PacketSize > SIVO_MAX_PACKET_SIZE) {
        return KEP_INVALID_PARAMETER;
    }
    SIVO_TX_QUEUE *queue = _KepSivoTxQueueOf(Handle, Queue);
    uint32_t available = 0;
    if (queue == nullptr || KepGetAvailableTransmitResourcesOnQueue(Handle, Queue, &available) != KEP_SUCCESS ||
        available == 0) {
        return KEP_STATUS_RESOURCE_UNAVAILABLE;
    }
    uint32_t packets = TotalSize / PacketSize;
    std::vector<uint32_t> buffers;
    for (uint32_t i = 0; i < packets; i++) {
        const uint32_t buffer = KepAcquireTransmitBuffer(Handle, Queue);
        if (buffer == KEP_TRANSMIT_BUFFER_NONE) {
            break;
        }
        buffers.push_back(buffer);
    }
    if (buffers.empty()) {
        return KEP_STATUS_RESOURCE_UNAVAILABLE;
    }
    if (buffers.size() < packets) {
        SIVO_MODULE_LOG("Not enough buffers (%d) to transmit all packets (%d).Only pakets that have assigned buf will be "
            "transmitted\n",
            static_cast<int>(buffers.size()), static_cast<int>(packets));
        packets = static_cast<uint32_t>(buffers.size());
    }
    const auto *pool = static_cast<const KEP_TRANSMIT_BUFFER *>(adapter->TransmitPoolList);
    for (uint32_t i = 0; i < packets; i++) {
        (void)KepUtoKMemcpy(reinterpret_cast<void *>(static_cast<uintptr_t>(pool[buffers[i]].VirtualAddress)),
                            static_cast<const uint8_t *>(Buffer) + static_cast<size_t>(i) * PacketSize, PacketSize);
    }
    // One descriptor a packet, or as many as asked, the buffers in turn.
    uint32_t wanted = *Count == 0 ? packets : *Count;
    if (wanted > queue->Count - 1) {
        wanted = queue->Count - 1;
    }
    for (uint32_t k = 0; k < wanted; k++) {
        const uint32_t buffer = buffers[k % packets];
        if (k >= packets) {
            (void)KepAddTransmitBufferReference(Handle, buffer, Queue);
        }
        const uint32_t index = (queue->NextToUse + k) % queue->Count;
        KepReleaseDescriptorBuffer(Handle, queue->BufferIndexes, index, Queue);
        queue->BufferIndexes[index] = buffer;
        uint8_t *shadow = queue->Shadow + static_cast<size_t>(index) * SIVO_TX_DESC_BYTES;
        KepPutLe64(shadow, pool[buffer].PhysicalAddress);
        KepPutLe64(shadow + 8, SIVO_TX_DTYPE_DATA | SIVO_TX_CMD_EOP | SIVO_TX_CMD_RS |
                                   (static_cast<uint64_t>(PacketSize) << SIVO_TX_BUFFER_SIZE_SHIFT));
    }
    *Count = wanted;
    return KEP_SUCCESS;
}

KEP_STATUS _KepSivoTransmitPackets(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, void *Packets, uint32_t TotalSize,
                                   uint32_t PacketSize, uint32_t *Count)
{
    SIVO_TX_QUEUE *queue = _KepSivoTxQueueOf(Handle, Queue);
    if (_KepSivoGetAdapter(Handle) == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (queue == nullptr) {
        return KEP_STATUS_RESOURCE_UNAVAILABLE;
    }
    if (Count == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (Packets != nullptr) {
        if (*Count >= queue->Count) {
            *Count = queue->Count - kFullRingMargin;
        }
        const KEP_STATUS status = KepLoadPackets(Handle, Queue, Packets, TotalSize, PacketSize, Count);
        if (status != KEP_SUCCESS) {
            return status;
        }
    } else {
        uint32_t free = 0;
        const KEP_STATUS status = _KepSivoGetTransmitDescriptorCountOnQueue(Handle, Queue, &free);
        if (status != KEP_SUCCESS) {
            return status;
        }
        if (*Count > free) {
            *Count = free;
        }
    }
    for (uint32_t k = 0; k < *Count; k++) {
        const uint32_t index = (queue->NextToUse + k) % queue->Count;
        const size_t at = static_cast<size_t>(index) * SIVO_TX_DESC_BYTES;
        (void)KepUtoKMemcpy(static_cast<uint8_t *>(queue->Ring) + at, queue->Shadow + at, SIVO_TX_DESC_BYTES);
    }
    uint32_t head = 0;
    (void)_KepSivoUpdateHead(Handle, Queue, &head);
    queue->NextToUse = (queue->NextToUse + *Count) % queue->Count;
    SIVO_MODULE_LOG("Head = %u, Tail = %u\n", head, queue->NextToUse);
    return _KepSivoWriteMacRegister32(Handle, SIVO_REG_TX_TAIL(Queue), queue->NextToUse);
}
