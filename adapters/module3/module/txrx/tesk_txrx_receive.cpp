// Packet receive on the 10-gigabit queues: the count of received
// descriptors by the receive resource calculation method, the take of one
// packet with its status flags and descriptor, and the re-arming of the
// descriptor it came in.
#include <algorithm>
#include <cstring>

#include "devicegen_ops_i.h"
#include "kepdebugcategories.h"
#include "kepmactypes.h"
#include "kepmemoryaccess.h"
#include "kepos_debug.h"
#include "kepregister.h"
#include "keptxrx.h"
#include "tesk_i.h"
#include "tesk_txrx.h"
#include "tesk_diag.h"

namespace {
constexpr uint32_t kLengthMask = 0xFFFFu;
constexpr uint32_t kFlagComplete = 0x1u;
constexpr uint32_t kQueueTagBit = 0x8000u;     // advanced w0 bit 15
constexpr uint32_t kQueueTagMask = 0x70u;      // advanced w0 bits 6-4
constexpr uint32_t kQueueTagShift = 16;        // to flag bits 22-20

// Error bits of the error byte and the flags they set.
struct ErrorFlag {
    uint32_t Bit;
    uint32_t Flag;
};
constexpr ErrorFlag kErrorFlags[] = {{0x01, 0x2}, {0x02, 0x100}, {0x08, 0x200}, {0x10, 0x400},
                                     {0x20, 0x800}, {0x40, 0x20}, {0x80, 0x40}};

uint32_t Read(KEP_ADAPTER_HANDLE Handle, uint32_t Offset)
{
    uint32_t value = 0;
    (void)KepReadMacRegister32(Handle, Offset, &value);
    return value;
}

bool Done(const TESK_RX_QUEUE *Queue, const uint32_t *Words)
{
    const uint32_t status = Queue->DescriptorType == TESK_DESCRIPTOR_ADVANCED ? Words[2] : Words[3];
    return (status & TESK_DESCRIPTOR_DONE) != 0;
}

uint32_t StatusFlags(KEP_ADAPTER_HANDLE Handle, const TESK_RX_QUEUE *Queue, const uint32_t *Words)
{
    const bool advanced = Queue->DescriptorType == TESK_DESCRIPTOR_ADVANCED;
    const uint32_t status = advanced ? Words[2] : Words[3];
    if ((status & TESK_RX_END_OF_PACKET) == 0) {
        return 0;
    }
    const uint32_t errors = advanced ? Words[2] >> 24 : (Words[3] >> 8) & 0xFFu;
    uint32_t flags = kFlagComplete;
    for (const ErrorFlag &row : kErrorFlags) {
        if ((errors & row.Bit) != 0) {
            flags |= row.Flag;
        }
    }
    if (!advanced && (status & TESK_RX_VLAN_PRESENT) != 0) {
        flags |= Words[3] & 0xFFFF0000u;
        KepDebugPrint(KEP_DEBUG_FLASH, "Vlan packet is identified.  VLAN Tag = 0x%04X\n", Words[3] >> 16);
    }
    if (advanced && !_KepTeskJ21Rev0DescriptorsActive()) {
        _KepTeskDecodeReceiveOffloads(Handle, Words, &flags);
    }
    if (advanced && _KepTeskGetAdapter(Handle)->MacType >= KEP_MAC_TYPE_10G_J23 && (Words[0] & kQueueTagBit) != 0) {
        flags |= (Words[0] & kQueueTagMask) << kQueueTagShift;
    }
    return flags;
}
} // namespace

KEP_STATUS _KepTeskGetReceiveResourceCountOnQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, uint32_t *Count)
{
    TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(Handle);
    if (interface == nullptr || interface->RxQueues == nullptr || Queue >= interface->RxQueueCount) {
        return KEP_INVALID_PARAMETER;
    }
    TESK_RX_QUEUE *queue = &interface->RxQueues[Queue];
    uint32_t ready = 0;
    if (queue->Ring != nullptr && KepGetResourceCalculationMethod(Handle, false) == TESK_METHOD_HEAD_TAIL) {
        const uint32_t head = Read(Handle, queue->HeadRegister);
        const uint32_t tail = Read(Handle, queue->TailRegister);
        ready = head - tail + (tail >= head ? queue->Count : 0);
    } else if (queue->Ring != nullptr) {
        for (; ready < queue->Count; ready++) {
            uint32_t w[4] = {};
            if (_KepTeskReadRingDescriptor(queue->Ring, (queue->Next + ready) % queue->Count, w) != KEP_SUCCESS ||
                !Done(queue, w)) {
                break;
            }
        }
    }
    queue->Ready = ready;
    if (Count == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    *Count = ready;
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskRearmReceiveDescriptor(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, uint32_t Index, uint32_t *Words)
{
    TESK_RX_QUEUE *queue = &_KepTeskGetInterface(Handle)->RxQueues[Queue];
    std::memcpy(static_cast<uint8_t *>(queue->Shadow) + static_cast<size_t>(Index) * TESK_DESCRIPTOR_BYTES, Words,
                TESK_DESCRIPTOR_BYTES);
    Words[2] = 0;
    Words[3] = 0;
    if (queue->DescriptorType == TESK_DESCRIPTOR_ADVANCED) {
        const uint64_t address = queue->BufferPhysical[Index];
        Words[0] = Words[2] = static_cast<uint32_t>(address);
        Words[1] = Words[3] = static_cast<uint32_t>(address >> 32);
    }
    const KEP_STATUS status = _KepTeskWriteRingDescriptor(queue->Ring, Index, Words);
    if (status != KEP_SUCCESS) {
        return status;
    }
    (void)KepWriteMacRegister32(Handle, queue->TailRegister, Index);
    queue->Next = (Index + 1) % queue->Count;
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskReceiveDataAndDescriptorOnQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, void *Buffer,
                                                   uint32_t *Length, void *Descriptor, void *Status)
{
    TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(Handle);
    if (interface == nullptr || interface->RxQueues == nullptr || Queue >= interface->RxQueueCount) {
        return KEP_INVALID_PARAMETER;
    }
    KepDebugPrint(KEP_DEBUG_FLASH, "In KepReceiveDataAndDescriptorOnQueue function (RX Queue = %X)\n", Queue);
    TESK_RX_QUEUE *queue = &interface->RxQueues[Queue];
    const uint32_t index = queue->Next;
    uint32_t w[4] = {};
    const bool known = queue->DescriptorType == TESK_DESCRIPTOR_LEGACY || queue->DescriptorType == TESK_DESCRIPTOR_ADVANCED;
    if (queue->Ring == nullptr || !known || _KepTeskReadRingDescriptor(queue->Ring, index, w) != KEP_SUCCESS ||
        !Done(queue, w)) {
        KepDebugPrint(KEP_DEBUG_FLASH, "KepTeskReceiveDataAndDescriptor: Resource not available.  Queue = %X\n", Queue);
        KepDebugPrint(KEP_DEBUG_FLASH, "Descriptor Physical:  %08X'%08X\n", static_cast<uint32_t>(queue->RingPhysical >> 32),
                      static_cast<uint32_t>(queue->RingPhysical));
        return KEP_STATUS_RESOURCE_UNAVAILABLE;
    }
    if (Status != nullptr) {
        *static_cast<uint32_t *>(Status) = StatusFlags(Handle, queue, w);
    }
    if (Buffer != nullptr && Length != nullptr && *Length != 0) {
        const uint32_t received = (queue->DescriptorType == TESK_DESCRIPTOR_ADVANCED ? w[3] : w[2]) & kLengthMask;
        // The first J21 parts clamp to the caller's and the descriptor's length only.
        const uint32_t limit = _KepTeskJ21Rev0DescriptorsActive() ? received : _KepTeskBufferSize();
        const uint32_t copied = std::min({*Length, received, limit});
        (void)KepKtoUMemcpy(Buffer, queue->Buffers[index], copied);
        *Length = copied;
        KepDebugPrint(KEP_DEBUG_FLASH, "%d) Length of packet = %d\n", static_cast<int>(index), static_cast<int>(copied));
        KepDebugPrint(KEP_DEBUG_FLASH, "%d) Buffer Address: %08X'%08X\n", static_cast<int>(index),
                      static_cast<uint32_t>(queue->BufferPhysical[index] >> 32),
                      static_cast<uint32_t>(queue->BufferPhysical[index]));
        KepDebugPrint(KEP_DEBUG_FLASH, "%d) Raw Fields: %08X'%08X\n", static_cast<int>(index), w[3], w[2]);
    }
    if (Descriptor != nullptr) {
        std::memcpy(Descriptor, w, sizeof(w));
    }
    // A virtual function counts what it takes.
    if (_KepTeskGetAdapter(Handle)->MacType == KEP_MAC_TYPE_10G_VF) {
        interface->RxPacketCount++;
        interface->RxByteCount += (queue->DescriptorType == TESK_DESCRIPTOR_ADVANCED ? w[3] : w[2]) & kLengthMask;
    }
    return _KepTeskRearmReceiveDescriptor(Handle, Queue, index, w);
}

KEP_STATUS _KepTeskReceiveData(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, void *Buffer, uint32_t *Length,
                               uint64_t Status)
{
    return KepReceiveDataAndDescriptorOnQueue(Handle, Queue, Buffer, Length, nullptr,
                                              reinterpret_cast<void *>(static_cast<uintptr_t>(Status)));
}
