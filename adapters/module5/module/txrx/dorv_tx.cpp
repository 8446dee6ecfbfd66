// Transmit on the 40-gigabit diagnostic queues: one descriptor (a data
// descriptor with its packet copied into a pool buffer, or a context
// descriptor), a packet with a template descriptor (its offload fields and
// the context descriptor ahead of it filled for the active offloads), the wait for its
// completion, and the free-descriptor count by head write-back or by the
// descriptors the device wrote back.
#include <cstring>

#include "devicegen_ops_i.h"
#include "dorv_device_memory.h"
#include "dorv_i.h"
#include "dorv_tx_offload.h"
#include "dorv_txrx.h"
#include "kepbytes.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "kepregister.h"

namespace {
constexpr uint32_t kMinimumFree = 4;
constexpr uint32_t kLastFree = 3;
constexpr uint32_t kKeptBack = 2;
constexpr uint32_t kExtendedFactor = 10;
constexpr uint32_t kVlanShift = 16;
// Supported resource calculation methods: default and head write-back for
// transmit, default for receive.
constexpr uint32_t kTransmitMethods = 0x5u;
constexpr uint32_t kReceiveMethods = 0x1u;

uint64_t Word(const void *Descriptor, uint32_t Index)
{
    return KepGetLe64(static_cast<const uint8_t *>(Descriptor) + 8 * Index);
}

uint64_t RingWord(const DORV_QUEUE *Queue, uint32_t Slot, uint32_t Index)
{
    return DorvDeviceLe64(Queue->Ring, Slot * DORV_DESCRIPTOR_BYTES + 8 * Index);
}

void PutDescriptor(void *Ring, uint32_t Slot, uint64_t W0, uint64_t W1)
{
    uint8_t bytes[DORV_DESCRIPTOR_BYTES];
    KepPutLe64(bytes, W0);
    KepPutLe64(bytes + 8, W1);
    DorvToDevice(static_cast<uint8_t *>(Ring) + Slot * DORV_DESCRIPTOR_BYTES, bytes, sizeof(bytes));
}

uint32_t Next(const DORV_QUEUE *Queue, uint32_t Index) { return Index + 1 == Queue->DescriptorCount ? 0 : Index + 1; }

bool Enough(uint32_t Free, uint64_t W1)
{
    return Free >= kMinimumFree || (Free == kLastFree && (W1 & DORV_TXD_CMD_EOP) != 0);
}

bool HeadWriteBack(KEP_ADAPTER_HANDLE Handle)
{
    return KepGetResourceCalculationMethod(Handle, true) == DORV_RESOURCE_HEAD_WRITEBACK;
}

KEP_STATUS CountByHeadWriteBack(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, DORV_QUEUE *Record, uint32_t *Free)
{
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Using Head-Writeback to calculate TX resource count\n");
    const uint32_t count = Record->DescriptorCount;
    const uint32_t head = KepReadHeadWriteBack(Record->HeadWriteBack);
    if (head >= count) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Invalid value read from head writeback: Head = 0x%X, Descriptor count = 0x%X\n",
                      head, count);
        return KEP_STATUS_HEAD_WRITEBACK_FAILED;
    }
    const uint32_t tail = KepReadMacRegister32Value(Handle, DORV_QTX_TAIL(Queue));
    if (tail >= count) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Invalid value read from Tx descriptor tail register: 0x%X\n", tail);
        return KEP_STATUS_REGISTER_TEST_FAILED;
    }
    if (tail < head) {
        *Free = head - tail;
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Head > Tail. Tail = %d, Head = %d, Count = %d, returning %d resources\n",
                      static_cast<int>(tail), static_cast<int>(head), static_cast<int>(count), static_cast<int>(*Free));
    } else {
        *Free = head - tail + count;
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Tail >= Head. Tail = %d, Head = %d, Count = %d, returning %d resources\n",
                      static_cast<int>(tail), static_cast<int>(head), static_cast<int>(count), static_cast<int>(*Free));
    }
    KepReleaseDescriptorsBefore(Handle, Record->BufferIndexes, count, head, *Free, Queue);
    return KEP_SUCCESS;
}

uint32_t CountByWriteBack(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, DORV_QUEUE *Record)
{
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Using Writeback for TX resource count\n");
    uint32_t free = 0;
    uint32_t index = Record->NextToUse;
    for (uint32_t walked = 0; walked < Record->DescriptorCount; walked++, index = Next(Record, index)) {
        const uint64_t w0 = RingWord(Record, index, 0);
        const uint64_t w1 = RingWord(Record, index, 1);
        const uint64_t type = w1 & DORV_TXD_TYPE_MASK;
        if ((w0 == 0 && w1 == 0) || type == DORV_TXD_TYPE_CONTEXT) {
            free++;
        } else if (type == DORV_TXD_TYPE_DONE) {
            free++;
            KepReleaseDescriptorBuffer(Handle, Record->BufferIndexes, index, Queue);
        } else {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN,
                          "Desc index %d not clean, TX resources available: %d, 0x%08x'0x%08x 0x%08x'0x%08x\n",
                          static_cast<int>(index), static_cast<int>(free), static_cast<uint32_t>(w0 >> 32),
                          static_cast<uint32_t>(w0), static_cast<uint32_t>(w1 >> 32), static_cast<uint32_t>(w1));
            break;
        }
    }
    return free;
}
// The buffers of the descriptors found done go back to the pool: with head
// write-back every descriptor before the head, else those written back done
// from the confirmed one backwards.
void ReleaseDone(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, DORV_QUEUE *Record, uint32_t Last, bool HeadWriteBack)
{
    const uint32_t count = Record->DescriptorCount;
    if (HeadWriteBack) {
        KepReleaseDescriptorsBefore(Handle, Record->BufferIndexes, count, Last + 1 == count ? 0 : Last + 1, count, Queue);
        return;
    }
    uint32_t index = Last;
    for (uint32_t walked = 0; walked < count && Record->BufferIndexes[index] != KEP_TRANSMIT_BUFFER_NONE &&
                              (RingWord(Record, index, 1) & DORV_TXD_TYPE_MASK) == DORV_TXD_TYPE_DONE;
         walked++) {
        KepReleaseDescriptorBuffer(Handle, Record->BufferIndexes, index, Queue);
        index = index == 0 ? count - 1 : index - 1;
    }
}
} // namespace

KEP_STATUS _KepDorvGetTransmitDescriptorCountOnQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, uint32_t *Count)
{
    if (Count == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    DORV_QUEUE *record = _KepDorvTxQueue(Handle, Queue);
    if (record == nullptr || record->Ring == nullptr || record->BufferIndexes == nullptr) {
        return KEP_STATUS_RESOURCE_UNAVAILABLE;
    }
    uint32_t free = 0;
    if (HeadWriteBack(Handle) && record->HeadWriteBack != nullptr) {
        const KEP_STATUS status = CountByHeadWriteBack(Handle, Queue, record, &free);
        if (status != KEP_SUCCESS) {
            return status;
        }
    } else {
        free = CountByWriteBack(Handle, Queue, record);
    }
    *Count = free < kLastFree ? 0 : free - kKeptBack;
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "%d TX resources available (lowered by 2 from total available)\n",
                  static_cast<int>(*Count));
    return KEP_SUCCESS;
}

KEP_STATUS _KepDorvTransmitDataWithDescriptorOnQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, void *Packet,
                                                     uint32_t Size, void *Descriptor, void *)
{
    if (Descriptor == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    DORV_QUEUE *record = _KepDorvTxQueue(Handle, Queue);
    if (record == nullptr || record->Ring == nullptr || record->BufferIndexes == nullptr) {
        return KEP_STATUS_RESOURCE_UNAVAILABLE;
    }
    uint64_t w0 = Word(Descriptor, 0);
    uint64_t w1 = Word(Descriptor, 1);
    const bool context = (w1 & DORV_TXD_TYPE_MASK) == DORV_TXD_TYPE_CONTEXT;
    const bool withPacket = Packet != nullptr && !context;
    KEP_STATUS status = withPacket ? KepGetAvailableTransmitResourcesOnQueue(Handle, Queue, &record->FreeCount)
                                   : _KepDorvGetTransmitDescriptorCountOnQueue(Handle, Queue, &record->FreeCount);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (!Enough(record->FreeCount, w1)) {
        return KEP_STATUS_RESOURCE_UNAVAILABLE;
    }
    const uint32_t slot = record->NextToUse;
    if (withPacket) {
        KEP_ADAPTER_STRUCTURE *adapter = _KepDorvAdapter(Handle);
        if (Size > adapter->TransmitPoolBufferSize || Size > DORV_TXD_BUFFER_SIZE_MASK) {
            return KEP_INVALID_PARAMETER; // the packet does not fit one pool buffer
        }
        const uint32_t buffer = KepAcquireTransmitBuffer(Handle, Queue);
        if (buffer == KEP_TRANSMIT_BUFFER_NONE || buffer >= adapter->TransmitPoolCount) {
            return KEP_STATUS_RESOURCE_UNAVAILABLE;
        }
        KepReleaseDescriptorBuffer(Handle, record->BufferIndexes, slot, Queue);
        record->BufferIndexes[slot] = buffer;
        const KEP_TRANSMIT_BUFFER &entry = static_cast<const KEP_TRANSMIT_BUFFER *>(adapter->TransmitPoolList)[buffer];
        DorvToDevice(reinterpret_cast<void *>(static_cast<uintptr_t>(entry.VirtualAddress)), Packet, Size);
        w0 = entry.PhysicalAddress;
        w1 = (w1 & ~(DORV_TXD_BUFFER_SIZE_MASK << DORV_TXD_BUFFER_SIZE_SHIFT)) |
             static_cast<uint64_t>(Size) << DORV_TXD_BUFFER_SIZE_SHIFT;
    }
    PutDescriptor(record->Ring, slot, w0, w1);
    record->NextToUse = Next(record, slot);
    if (!context) {
        (void)KepWriteMacRegister32(Handle, DORV_QTX_TAIL(Queue), record->NextToUse);
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepDorvTransmitContextDescriptorOnQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, void *Descriptor)
{
    return _KepDorvTransmitDataWithDescriptorOnQueue(Handle, Queue, nullptr, 0, Descriptor, nullptr);
}

KEP_STATUS _KepDorvTransmitDataOnQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, void *Packet, uint32_t Size,
                                       void *Options)
{
    const uint32_t *options = static_cast<const uint32_t *>(Options);
    uint64_t w1 = DORV_TXD_TYPE_DATA | DORV_TXD_CMD_ICRC;
    if (KepGetResourceCalculationMethod(Handle, true) < 2) {
        w1 |= DORV_TXD_CMD_RS;
    }
    if (options == nullptr || (*options & DORV_TX_OPTION_EOP) != 0) {
        w1 |= DORV_TXD_CMD_EOP;
    }
    if (options != nullptr && (*options & DORV_TX_OPTION_VLAN) != 0) {
        w1 |= DORV_TXD_CMD_IL2TAG1 | static_cast<uint64_t>(*options >> kVlanShift) << DORV_TXD_L2TAG1_SHIFT;
    }
    uint8_t descriptor[DORV_DESCRIPTOR_BYTES] = {};
    KepPutLe64(descriptor + 8, w1);
    uint8_t context[DORV_DESCRIPTOR_BYTES] = {};
    if (_KepDorvTransmitOffloadsActive(Handle) && _KepDorvSetupOffloadsInDescriptor(Handle, descriptor, context) &&
        KepTransmitContextDescriptorOnQueue(Handle, Queue, context) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Failed to trensmit context descriptor.\n");
    }
    return KepTransmitDataAndDescriptorOnQueue(Handle, Queue, Packet, Size, descriptor, Options);
}

KEP_STATUS _KepDorvWaitForTransmitDone(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, uint32_t Budget)
{
    DORV_QUEUE *record = _KepDorvTxQueue(Handle, Queue);
    if (record == nullptr || record->Ring == nullptr) {
        return KEP_STATUS_RESOURCE_UNAVAILABLE;
    }
    const uint32_t last = record->NextToUse == 0 ? record->DescriptorCount - 1 : record->NextToUse - 1;
    const uint32_t tail = KepReadMacRegister32Value(Handle, DORV_QTX_TAIL(Queue));
    const bool headWriteBack = HeadWriteBack(Handle) && record->HeadWriteBack != nullptr;
    const uint64_t limit = static_cast<uint64_t>(Budget) * kExtendedFactor;
    for (uint64_t poll = 0;; poll++) {
        const bool done = headWriteBack ? KepReadHeadWriteBack(record->HeadWriteBack) == tail
                                        : (RingWord(record, last, 1) & DORV_TXD_TYPE_MASK) == DORV_TXD_TYPE_DONE;
        if (done) {
            ReleaseDone(Handle, Queue, record, last, headWriteBack);
            return KEP_SUCCESS;
        }
        if (poll == Budget) {
            KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Basic time for waiting for packet has ended, switch to extended timeout.\n");
        }
        if (poll >= limit) {
            return KEP_STATUS_TRANSMIT_TIMED_OUT;
        }
        KepDelayMicroseconds(1);
    }
}

KEP_STATUS _KepDorvTransmitDataAndConfirmOnQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, void *Packet,
                                                 uint32_t Size, uint32_t Budget, void *Options)
{
    const KEP_STATUS status = _KepDorvTransmitDataOnQueue(Handle, Queue, Packet, Size, Options);
    return status != KEP_SUCCESS ? status : _KepDorvWaitForTransmitDone(Handle, Queue, Budget);
}

KEP_STATUS _KepDorvTransmitDataAndDescriptorAndConfirmOnQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue,
                                                              void *Packet, uint32_t Size, uint32_t Budget,
                                                              void *Descriptor, void *Options)
{
    const KEP_STATUS status = KepTransmitDataAndDescriptorOnQueue(Handle, Queue, Packet, Size, Descriptor, Options);
    return status != KEP_SUCCESS ? status : _KepDorvWaitForTransmitDone(Handle, Queue, Budget);
}

uint32_t _KepDorvGetSupportedResourceCalculationMethods(KEP_ADAPTER_HANDLE, bool Transmit)
{
    return Transmit ? kTransmitMethods : kReceiveMethods;
}

KEP_STATUS _KepDorvSetResourceCalculationMethod(KEP_ADAPTER_HANDLE Handle, uint32_t Method, uint8_t Transmit)
{
    const char *direction = Transmit != 0 ? "transmit" : "receive";
    switch (Method) {
    case DORV_RESOURCE_DEFAULT:
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Setting %s resource calculation method to default\n", direction);
        break;
    case DORV_RESOURCE_DESCRIPTOR_WRITEBACK:
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Setting %s resource calculation method to descriptor writeback\n", direction);
        break;
    case DORV_RESOURCE_HEAD_WRITEBACK:
        if (Transmit == 0) {
            return KEP_INVALID_PARAMETER;
        }
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Setting transmit resource calculation method to head writeback\n");
        break;
    default:
        return KEP_INVALID_PARAMETER;
    }
    KEP_ADAPTER_STRUCTURE *adapter = _KepDorvAdapter(Handle);
    (Transmit != 0 ? adapter->ApiState.TxResourceCalculationMethod : adapter->ApiState.RxResourceCalculationMethod) =
        Method;
    return KEP_SUCCESS;
}
