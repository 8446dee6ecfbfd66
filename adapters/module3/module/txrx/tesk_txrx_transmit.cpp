// Packet transmit on the 10-gigabit queues: the free-descriptor count by
// the configured resource calculation method, a send with a caller-built or
// a template descriptor, and the wait for its completion.
#include <cstring>

#include "devicegen_ops_i.h"
#include "kepdebugcategories.h"
#include "kepmactypes.h"
#include "kepmemoryaccess.h"
#include "kepoffload.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "keppacketcontext.h"
#include "kepregister.h"
#include "keptxrx.h"
#include "tesk_i.h"
#include "tesk_txrx.h"
#include "tesk_diag.h"

namespace {
constexpr uint32_t kMinimumFree = 3;
constexpr uint32_t kPollDelayUs = 1;
constexpr uint32_t kContextKindMask = 0x00F00000u; // w2 bits 23-20
constexpr uint32_t kContextKind = 0x00200000u;
constexpr uint32_t kFlagEndOfPacket = 0x1u;
constexpr uint32_t kFlagInsertVlan = 0x4u;
constexpr uint32_t kPayloadShift = 14;
constexpr uint32_t kPayloadKeep = 0x3FF0u; // w3 bits 13-4
constexpr uint32_t kStatusBits = 0xFu;     // w3 bits 3-0, cleared on every send
constexpr uint32_t kLengthMask = 0xFFFFu;

uint32_t Read(KEP_ADAPTER_HANDLE Handle, uint32_t Offset)
{
    uint32_t value = 0;
    (void)KepReadMacRegister32(Handle, Offset, &value);
    return value;
}

bool IsZero(const uint32_t *Words) { return (Words[0] | Words[1] | Words[2] | Words[3]) == 0; }

uint32_t HeadWriteBack(const TESK_TX_QUEUE *Queue) { return KepReadHeadWriteBack(Queue->HeadWriteBack); }

void Release(KEP_ADAPTER_HANDLE Handle, TESK_TX_QUEUE *Queue, uint32_t Index, uint32_t QueueIndex)
{
    KepReleaseDescriptorBuffer(Handle, Queue->BufferIndexes, Index, QueueIndex);
}

// Methods 0 and 1: the descriptors' done bits.
uint32_t CountByWriteBack(KEP_ADAPTER_HANDLE Handle, TESK_TX_QUEUE *Queue, uint32_t QueueIndex)
{
    KepDebugPrint(KEP_DEBUG_FLASH, "Using Writeback for TX resource count\n");
    uint32_t free = 0;
    for (uint32_t step = 0; step < Queue->Count; step++) {
        const uint32_t index = (Queue->Next + step) % Queue->Count;
        uint32_t w[4] = {};
        if (_KepTeskReadRingDescriptor(Queue->Ring, index, w) != KEP_SUCCESS) {
            break;
        }
        if (IsZero(w) || (w[2] & kContextKindMask) == kContextKind) {
            free++;
        } else if ((w[3] & TESK_DESCRIPTOR_DONE) != 0) {
            free++;
            Release(Handle, Queue, index, QueueIndex);
        } else {
            KepDebugPrint(KEP_DEBUG_FLASH, "Desc index %d not clean, TX resources available: %d, 0x%08x'0x%08x 0x%08x'0x%08x\n",
                          static_cast<int>(index), static_cast<int>(free), w[3], w[2], w[1], w[0]);
            break;
        }
    }
    return free != 0 ? free - 1 : 0;
}

// Methods 2 and 4: head and tail.
KEP_STATUS CountByHead(KEP_ADAPTER_HANDLE Handle, TESK_TX_QUEUE *Queue, uint32_t QueueIndex, uint32_t Method,
                       uint32_t *Free)
{
    uint32_t head = 0;
    if (Method == TESK_METHOD_HEAD_WRITEBACK) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Using Head-Writeback to calculate TX resource count\n");
        head = HeadWriteBack(Queue);
        if (head >= Queue->Count) {
            KepDebugPrint(KEP_DEBUG_FLASH, "Invalid value read from head writeback: Head = 0x%X, Descriptor count = 0x%X\n",
                          head, Queue->Count);
            return KEP_STATUS_HEAD_WRITEBACK_FAILED;
        }
    } else {
        KepDebugPrint(KEP_DEBUG_FLASH, "Using Head/Tail position for TX resource count\n");
        head = Read(Handle, Queue->HeadRegister);
    }
    const uint32_t tail = Read(Handle, Queue->TailRegister);
    if (tail >= Queue->Count) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Invalid value read from Tx descriptor tail register: 0x%X\n", tail);
        return KEP_STATUS_REGISTER_TEST_FAILED;
    }
    const uint32_t free = KepFreeDescriptorsBetween(head, tail, Queue->Count, KEP_DEBUG_FLASH);
    if (free == 0 || free > Queue->Count) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Invalid number of transmit descriptors available\n");
        return KEP_INVALID_PARAMETER;
    }
    KepReleaseDescriptorsBefore(Handle, Queue->BufferIndexes, Queue->Count, head, free, QueueIndex);
    *Free = free;
    return KEP_SUCCESS;
}

bool IsContext(const uint32_t *Words) { return (Words[2] & TESK_TX_KIND_MASK) == TESK_TX_KIND_CONTEXT; }
bool IsAdvancedData(const uint32_t *Words) { return (Words[2] & TESK_TX_KIND_MASK) == TESK_TX_KIND_ADVANCED_DATA; }

// Segmentation of a TCP frame, or the FCoE CRC offload without an FCoE
// frame length, has its offload set-up write the payload length the MAC
// cuts by (w3 bits 31-14); the frame length must not replace it.
bool OffloadKeepsPayload(const KEP_ADAPTER_STRUCTURE *Adapter)
{
    const uint32_t mode = Adapter->ApiState.OffloadMode;
    const KEP_PACKET_CONTEXT context = KepPacketContextOf(Adapter);
    const bool segmenting = (mode & KEP_OFFLOAD_SEGMENTATION) != 0 && (context.Flags & KEP_PACKET_CONTEXT_TCP) != 0;
    const bool fcoe = (mode & KEP_OFFLOAD_FCOE_CRC) != 0 && context.FcoeFrameLength == 0;
    return segmenting || fcoe;
}

// Copies the packet into a pool buffer for the next descriptor and puts its
// address and length into the descriptor.
KEP_STATUS AttachPacket(KEP_ADAPTER_HANDLE Handle, TESK_TX_QUEUE *Queue, uint32_t QueueIndex, void *Packet,
                        uint32_t Length, uint32_t *Words)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepTeskGetAdapter(Handle);
    if (Length > adapter->TransmitPoolBufferSize || Length > kLengthMask) {
        return KEP_INVALID_PARAMETER; // the packet does not fit one pool buffer
    }
    const uint32_t buffer = KepAcquireTransmitBuffer(Handle, QueueIndex);
    if (buffer == KEP_TRANSMIT_BUFFER_NONE || buffer >= adapter->TransmitPoolCount) {
        return KEP_STATUS_RESOURCE_UNAVAILABLE;
    }
    Queue->BufferIndexes[Queue->Next] = buffer;
    const KEP_TRANSMIT_BUFFER &entry = static_cast<KEP_TRANSMIT_BUFFER *>(adapter->TransmitPoolList)[buffer];
    (void)KepUtoKMemcpy(reinterpret_cast<void *>(static_cast<uintptr_t>(entry.VirtualAddress)), Packet, Length);
    Words[0] = static_cast<uint32_t>(entry.PhysicalAddress);
    Words[1] = static_cast<uint32_t>(entry.PhysicalAddress >> 32);
    if (IsAdvancedData(Words)) {
        Words[2] = (Words[2] & ~kLengthMask) | Length;
        if (OffloadKeepsPayload(adapter)) {
            Words[3] &= ~kStatusBits;
        } else {
            // The first J21 parts take no payload length.
            const uint32_t payload = _KepTeskJ21Rev0DescriptorsActive() ? 0 : Length << kPayloadShift;
            Words[3] = ((Words[3] & kPayloadKeep) | payload) & ~kStatusBits;
        }
    } else {
        Words[2] |= Length & kLengthMask;
        Words[3] &= ~0xFFu;
    }
    return KEP_SUCCESS;
}

bool QueueUsable(TESK_ADAPTER_INTERFACE *Interface, uint32_t Queue)
{
    return Interface != nullptr && Interface->TxQueues != nullptr && Queue < Interface->TxQueueCount &&
           Interface->TxQueues[Queue].Ring != nullptr;
}
} // namespace

KEP_STATUS _KepTeskReadRingDescriptor(void *Ring, uint32_t Index, uint32_t *Words)
{
    void *entry = static_cast<uint8_t *>(Ring) + static_cast<size_t>(Index) * TESK_DESCRIPTOR_BYTES;
    if (KepReadDescriptor(entry, Words, 0, false) == nullptr) {
        return KEP_STATUS_RESOURCE_UNAVAILABLE;
    }
    if (_KepTeskJ21Rev0DescriptorsActive() && _KepTeskIsInvertedDescriptor(Words)) {
        _KepTeskInvertDescriptor(Words);
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskWriteRingDescriptor(void *Ring, uint32_t Index, const uint32_t *Words)
{
    uint32_t copy[4] = {Words[0], Words[1], Words[2], Words[3]};
    if (_KepTeskJ21Rev0DescriptorsActive()) {
        _KepTeskInvertDescriptor(copy);
    }
    return KepWriteDescriptor(static_cast<uint8_t *>(Ring) + static_cast<size_t>(Index) * TESK_DESCRIPTOR_BYTES, copy,
                              0, false);
}

KEP_STATUS _KepTeskGetTransmitDescriptorCountOnQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, uint32_t *Count)
{
    TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(Handle);
    if (interface == nullptr) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Error: Invalid handle.\n");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Count == nullptr || !QueueUsable(interface, Queue)) {
        KepDebugPrint(KEP_DEBUG_FLASH, "Error: Invalid parameter.\n");
        return KEP_INVALID_PARAMETER;
    }
    KepDebugPrint(KEP_DEBUG_FLASH, "In _KepTeskGetTransmitDescriptorCountOnQueue function (TX Queue = %X)\n", Queue);
    TESK_TX_QUEUE *queue = &interface->TxQueues[Queue];
    const uint32_t method = KepGetResourceCalculationMethod(Handle, true);
    uint32_t free = 0;
    if (method == TESK_METHOD_HEAD_TAIL || method == TESK_METHOD_HEAD_WRITEBACK) {
        const KEP_STATUS status = CountByHead(Handle, queue, Queue, method, &free);
        if (status != KEP_SUCCESS) {
            return status;
        }
    } else {
        free = CountByWriteBack(Handle, queue, Queue);
    }
    KepDebugPrint(KEP_DEBUG_FLASH, "%d TX resources available\n", static_cast<int>(free));
    *Count = free;
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskTransmitDataAndDescriptorOnQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, void *Packet,
                                                    uint32_t Length, void *Descriptor, void *)
{
    TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(Handle);
    if (Descriptor == nullptr || !QueueUsable(interface, Queue)) {
        return KEP_INVALID_PARAMETER;
    }
    TESK_TX_QUEUE *queue = &interface->TxQueues[Queue];
    uint32_t w[4];
    std::memcpy(w, Descriptor, sizeof(w));
    const bool withData = Packet != nullptr && Length != 0;
    uint32_t free = 0;
    const KEP_STATUS counted = withData ? KepGetAvailableTransmitResourcesOnQueue(Handle, Queue, &free)
                                        : _KepTeskGetTransmitDescriptorCountOnQueue(Handle, Queue, &free);
    if (counted != KEP_SUCCESS) {
        return counted;
    }
    queue->Free = free;
    const bool reportStatus = (w[2] & TESK_TX_REPORT_STATUS_BIT) != 0;
    if (free < kMinimumFree || (free == kMinimumFree && !reportStatus)) {
        return KEP_STATUS_RESOURCE_UNAVAILABLE;
    }
    if (withData && !IsContext(w)) {
        const KEP_STATUS status = AttachPacket(Handle, queue, Queue, Packet, Length, w);
        if (status != KEP_SUCCESS) {
            return status;
        }
    }
    const KEP_STATUS written = _KepTeskWriteRingDescriptor(queue->Ring, queue->Next, w);
    if (written != KEP_SUCCESS) {
        return written;
    }
    queue->Next = (queue->Next + 1) % queue->Count;
    // A virtual function counts what it sends (the revision-0 J21 form is a PF's).
    if (withData && _KepTeskGetAdapter(Handle)->MacType == KEP_MAC_TYPE_10G_VF) {
        interface->TxPacketCount++;
        interface->TxByteCount += Length;
    }
    return KepWriteMacRegister32(Handle, queue->TailRegister, queue->Next);
}

namespace {
// With an offload mode and a packet context, the data descriptor gets the
// offload words, and a context descriptor goes first when they need one. A
// mode of receive-side features alone (RSS, filters) asks nothing of the
// transmit descriptors: the frame goes out plain rather than failing for
// want of a transmit offload.
KEP_STATUS SetupOffloads(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, uint32_t *Data)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepTeskGetAdapter(Handle);
    const bool contextSet = KepPacketContextOf(adapter).Flags != 0;
    if ((adapter->ApiState.OffloadMode & TESK_DIAG_DESCRIPTOR_OFFLOADS) == 0 || !contextSet) {
        return KEP_SUCCESS;
    }
    adapter->PacketContext[KEP_PACKET_CONTEXT_CHANGED_AT] = 0;
    uint32_t context[4] = {};
    uint8_t sendContext = 0;
    const KEP_STATUS status = _KepTeskSetupOffloadsInDescriptor(Handle, Queue, Data, context, &sendContext);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Failed to setup offloads in descriptor.\n");
        return status;
    }
    if (sendContext != 0) {
        const KEP_STATUS sent = KepTransmitDataAndDescriptorOnQueue(Handle, Queue, nullptr, 0, context, nullptr);
        if (sent != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Failed to transmit context descriptor.\n");
            return sent;
        }
    }
    return KEP_SUCCESS;
}
} // namespace

KEP_STATUS _KepTeskTransmitDataOnQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, void *Packet, uint32_t Length,
                                       void *Flags)
{
    TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(Handle);
    if (_KepTeskGetAdapter(Handle) == nullptr) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Invalid handle\n");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (interface == nullptr) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Invalid interface\n");
        return KEP_INVALID_PARAMETER;
    }
    if (Packet == nullptr || Length == 0 || Queue >= interface->TxQueueCount || interface->TxQueues == nullptr) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Invalid parameter\n");
        return KEP_INVALID_PARAMETER;
    }
    const uint32_t flags = Flags != nullptr ? *static_cast<const uint32_t *>(Flags) : kFlagEndOfPacket;
    const bool last = (flags & kFlagEndOfPacket) != 0;
    uint32_t w[4] = {};
    if (interface->TxQueues[Queue].DescriptorType == TESK_DESCRIPTOR_ADVANCED) {
        w[2] = last ? TESK_TX_ADVANCED_COMMAND : TESK_TX_ADVANCED_NOT_LAST;
        const KEP_STATUS offloads = SetupOffloads(Handle, Queue, w);
        if (offloads != KEP_SUCCESS) {
            return offloads;
        }
    } else {
        w[2] = last ? TESK_TX_LEGACY_COMMAND : TESK_TX_LEGACY_NOT_LAST;
        if (Flags != nullptr && (flags & kFlagInsertVlan) != 0) {
            w[2] |= TESK_TX_INSERT_VLAN;
            w[3] = flags & 0xFFFF0000u;
        }
    }
    const KEP_STATUS status = KepTransmitDataAndDescriptorOnQueue(Handle, Queue, Packet, Length, w, Flags);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "ERROR: Failed to transmit data and descriptor on queue.\n");
    }
    return status;
}

KEP_STATUS _KepTeskWaitForTransmitCompletion(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, uint32_t Polls)
{
    TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(Handle);
    TESK_TX_QUEUE *queue = &interface->TxQueues[Queue];
    const uint32_t tail = Read(Handle, queue->TailRegister);
    const uint32_t confirmed = queue->Next == 0 ? queue->Count - 1 : queue->Next - 1;
    const bool headWriteBack = KepGetResourceCalculationMethod(Handle, true) == TESK_METHOD_HEAD_WRITEBACK;
    for (uint32_t poll = 0; poll < Polls; poll++) {
        bool done = false;
        if (headWriteBack) {
            done = HeadWriteBack(queue) == tail;
        } else {
            uint32_t w[4] = {};
            done = _KepTeskReadRingDescriptor(queue->Ring, confirmed, w) == KEP_SUCCESS &&
                   (w[3] & TESK_DESCRIPTOR_DONE) != 0;
        }
        if (done) {
            Release(Handle, queue, confirmed, Queue);
            return KEP_SUCCESS;
        }
        KepDelayMicroseconds(kPollDelayUs);
    }
    return KEP_STATUS_TRANSMIT_TIMED_OUT;
}

KEP_STATUS _KepTeskTransmitDataAndConfirmOnQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, void *Packet,
                                                 uint32_t Length, uint32_t Polls, void *Flags)
{
    const KEP_STATUS status = _KepTeskTransmitDataOnQueue(Handle, Queue, Packet, Length, Flags);
    return status != KEP_SUCCESS ? status : _KepTeskWaitForTransmitCompletion(Handle, Queue, Polls);
}

KEP_STATUS _KepTeskTransmitDataAndDescriptorAndConfirmOnQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue,
                                                              void *Packet, uint32_t Length, uint32_t Polls,
                                                              void *Descriptor, void *Flags)
{
    const KEP_STATUS status =
        KepTransmitDataAndDescriptorOnQueue(Handle, Queue, Packet, Length, Descriptor, Flags);
    return status != KEP_SUCCESS ? status : _KepTeskWaitForTransmitCompletion(Handle, Queue, Polls);
}

KEP_STATUS _KepTeskTransmitContextDescriptorOnQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, void *Descriptor)
{
    return KepTransmitDataAndDescriptorOnQueue(Handle, Queue, nullptr, 0, Descriptor, nullptr);
}
