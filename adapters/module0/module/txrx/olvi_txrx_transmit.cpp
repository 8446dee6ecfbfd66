// Packet transmit on the 1-gigabit queues: one descriptor (a caller-built
// one, with its data copied into a pool buffer, or a context descriptor
// without data), a buffer sent with a template descriptor and the offload
// contexts it needs, and the confirming forms that wait for completion.
#include "devicegen_ops_i.h"
#include "kepdebugcategories.h"
#include "kepmemoryaccess.h"
#include "kepoffload.h"
#include "kepos_debug.h"
#include "keppacketcontext.h"
#include "keptxrx.h"
#include "olvi_i.h"
#include "olvi_txrx.h"

namespace {
constexpr uint32_t kMinimumResources = 4;
constexpr uint32_t kLastResources = 3;
constexpr uint32_t kPayloadShift = 14;
constexpr uint32_t kPayloadKeep = 0x3FFFu;
constexpr uint32_t kProtocolTcp = 0x10u;

enum class Kind { Legacy, Data, Context };

Kind ClassOf(const uint32_t *Words)
{
    const uint32_t bits = Words[2] & OLVI_TX_CLASS_MASK;
    return bits == OLVI_TX_CLASS_CONTEXT ? Kind::Context : (bits == OLVI_TX_CLASS_DATA ? Kind::Data : Kind::Legacy);
}

// Clears the status bits of w3 before the device gets the descriptor.
uint32_t ClearStatus(uint64_t MacId, uint32_t Word)
{
    const bool narrow = MacId == KEP_MAC_TYPE_1G_31 || MacId >= KEP_MAC_TYPE_1G_52;
    return Word & (narrow ? ~0xFu : ~0xFFu);
}

bool Enough(uint32_t Available, const uint32_t *Words)
{
    return Available >= kMinimumResources || (Available == kLastResources && (Words[2] & OLVI_TX_COMMAND_LAST) != 0);
}

uint16_t ProtocolFlags(const KEP_ADAPTER_STRUCTURE *Adapter) { return KepPacketContextOf(Adapter).Flags; }

// The pool buffer of the queue's next descriptor filled with the data.
KEP_STATUS AttachData(KEP_ADAPTER_HANDLE Handle, KEP_OLVI_TX_QUEUE *Queue, uint32_t QueueIndex, const void *Data,
                      uint32_t Length, uint32_t *Words)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviTxRxAdapter(Handle);
    if (Length > adapter->TransmitPoolBufferSize || Length > OLVI_LENGTH_MASK) {
        return KEP_INVALID_PARAMETER; // the data does not fit one pool buffer
    }
    const uint32_t buffer = KepAcquireTransmitBuffer(Handle, QueueIndex);
    if (buffer == KEP_TRANSMIT_BUFFER_NONE || buffer >= adapter->TransmitPoolCount) {
        return KEP_STATUS_RESOURCE_UNAVAILABLE;
    }
    const KEP_TRANSMIT_BUFFER &entry = static_cast<const KEP_TRANSMIT_BUFFER *>(adapter->TransmitPoolList)[buffer];
    Queue->BufferIndexes[Queue->Next] = buffer;
    KepDebugPrint(KEP_DEBUG_TXRX_LOOP, "Copying buffer - transmit flags = NULL\n");
    (void)KepUtoKMemcpy(reinterpret_cast<void *>(static_cast<uintptr_t>(entry.VirtualAddress)), Data, Length);
    Words[0] = static_cast<uint32_t>(entry.PhysicalAddress);
    Words[1] = static_cast<uint32_t>(entry.PhysicalAddress >> 32);
    Words[2] |= Length & OLVI_LENGTH_MASK;
    return KEP_SUCCESS;
}
} // namespace

KEP_STATUS _KepOlviTransmitDataAndDescriptorOnQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, void *Data,
                                                    uint32_t Length, void *Descriptor, void *)
{
    KepDebugPrint(KEP_DEBUG_TXRX_LOOP, "In KepTransmitDataAndDescriptorOnQueue function\n");
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviTxRxAdapter(Handle);
    if (Descriptor == nullptr || adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KEP_OLVI_TX_QUEUE *queue = Queue == OLVI_CURRENT_QUEUE ? nullptr : _KepOlviTxQueueOf(Handle, Queue);
    if (queue == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (queue->Ring == nullptr || queue->BufferIndexes == nullptr || queue->Count == 0) {
        return KEP_STATUS_RESOURCE_UNAVAILABLE;
    }
    uint32_t w[4] = {};
    for (uint32_t i = 0; i < 4; i++) {
        w[i] = static_cast<const uint32_t *>(Descriptor)[i];
    }
    const Kind kind = ClassOf(w);
    const uint64_t macId = adapter->MacType;
    if (kind != Kind::Context && Data != nullptr) {
        KEP_STATUS status = KepGetAvailableTransmitResourcesOnQueue(Handle, Queue, &queue->Available);
        if (status != KEP_SUCCESS) {
            return status;
        }
        if (!Enough(queue->Available, w)) {
            return KEP_STATUS_RESOURCE_UNAVAILABLE;
        }
        status = AttachData(Handle, queue, Queue, Data, Length, w);
        if (status != KEP_SUCCESS) {
            return status;
        }
        if (kind == Kind::Data && macId > KEP_MAC_TYPE_1G_62 &&
            !((KepGetOffloadMode(Handle) & KEP_OFFLOAD_SEGMENTATION) != 0 && (ProtocolFlags(adapter) & kProtocolTcp) != 0)) {
            w[3] = (w[3] & kPayloadKeep) | (Length << kPayloadShift);
        }
        w[3] = ClearStatus(macId, w[3]);
    } else {
        uint32_t free = 0;
        const KEP_STATUS status = _KepOlviGetTransmitDescriptorCountOnQueue(Handle, Queue, &free);
        if (status != KEP_SUCCESS) {
            return status;
        }
        if (!Enough(free, w)) {
            return KEP_STATUS_RESOURCE_UNAVAILABLE;
        }
    }
    KepDebugPrint(KEP_DEBUG_TXRX_LOOP, "Transmitting with: Tx Desc: Lower: 0x%08x'%08x  Upper: 0x%08x'%08x\n", w[1], w[0], w[3], w[2]);
    const KEP_STATUS status = _KepOlviWriteRingDescriptor(queue->Ring, queue->Next, w);
    if (status != KEP_SUCCESS) {
        return status;
    }
    queue->Next = queue->Next + 1 == queue->Count ? 0 : queue->Next + 1;
    KepDebugPrint(KEP_DEBUG_TXRX_LOOP, "Tailoffset = 0x%08X and NextAvailDesc = %08X\n", queue->TailRegister, queue->Next);
    _KepOlviSetRegister(Handle, queue->TailRegister, queue->Next);
    return KEP_SUCCESS;
}

KEP_STATUS _KepOlviTransmitContextDescriptorOnQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, void *Descriptor)
{
    return _KepOlviTransmitDataAndDescriptorOnQueue(Handle, Queue, nullptr, 0, Descriptor, nullptr);
}

KEP_STATUS _KepOlviTransmitDataOnQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, void *Data, uint32_t Length,
                                       void *Flags)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviTxRxAdapter(Handle);
    const KEP_OLVI_TX_QUEUE *queue = Queue == OLVI_CURRENT_QUEUE ? nullptr : _KepOlviTxQueueOf(Handle, Queue);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (queue == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    const uint32_t *flags = static_cast<const uint32_t *>(Flags);
    const bool last = flags == nullptr || (*flags & OLVI_FLAG_LAST) != 0;
    uint32_t data[4] = {};
    if (queue->DescriptorType != OLVI_DESCRIPTOR_ADVANCED) {
        data[2] = last ? OLVI_TX_LEGACY_COMMAND : OLVI_TX_LEGACY_NOT_LAST;
        if (flags != nullptr && (*flags & OLVI_FLAG_VLAN) != 0) {
            data[2] |= OLVI_TX_INSERT_VLAN;
            data[3] = *flags & 0xFFFF0000u;
        }
        return _KepOlviTransmitDataAndDescriptorOnQueue(Handle, Queue, Data, Length, data, Flags);
    }
    data[2] = (last ? OLVI_TX_ADVANCED_COMMAND : OLVI_TX_ADVANCED_NOT_LAST) |
              (adapter->MacType < KEP_MAC_TYPE_1G_63 ? OLVI_TX_KIND_EXTENDED : OLVI_TX_KIND_ADVANCED);
    uint32_t context[4] = {};
    uint8_t needed = 0;
    const KEP_STATUS status = _KepOlviBuildTransmitOffloads(Handle, Queue, data, context, &needed);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (needed != 0) {
        const KEP_STATUS sent = _KepOlviTransmitContextDescriptorOnQueue(Handle, Queue, context);
        if (sent != KEP_SUCCESS) {
            return sent;
        }
    }
    return _KepOlviTransmitDataAndDescriptorOnQueue(Handle, Queue, Data, Length, data, Flags);
}

KEP_STATUS _KepOlviTransmitDataAndConfirmOnQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, void *Data,
                                                 uint32_t Length, uint32_t Wait, void *Flags)
{
    const KEP_STATUS status = _KepOlviTransmitDataOnQueue(Handle, Queue, Data, Length, Flags);
    if (status != KEP_SUCCESS) {
        return status;
    }
    return _KepOlviWaitForTransmitCompletion(Handle, _KepOlviTxQueueOf(Handle, Queue), Wait, Queue);
}

KEP_STATUS _KepOlviTransmitDataAndDescriptorAndConfirmOnQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, void *Data,
                                                              uint32_t Length, uint32_t Wait, void *Descriptor,
                                                              void *Flags)
{
    const KEP_STATUS status = _KepOlviTransmitDataAndDescriptorOnQueue(Handle, Queue, Data, Length, Descriptor, Flags);
    if (status != KEP_SUCCESS) {
        return status;
    }
    return _KepOlviWaitForTransmitCompletion(Handle, _KepOlviTxQueueOf(Handle, Queue), Wait, Queue);
}
