// The free transmit descriptors of a 1-gigabit queue by the three counting
// methods (the descriptors' done bits, the head write-back word, the head
// and tail registers), releasing the pool buffers of the descriptors the
// device is done with; and the wait for a transmit's completion.
#include "devicegen_ops_i.h"
#include "kepdebugcategories.h"
#include "kepmemoryaccess.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "keptxrx.h"
#include "olvi_i.h"
#include "olvi_txrx.h"

namespace {
constexpr uint32_t kContextMask = 0x20F00000u;
constexpr uint32_t kExtendedContext = 0x20000000u; // MAC ids 21-62
constexpr uint32_t kAdvancedContext = 0x20200000u; // from MAC id 63
constexpr uint32_t kPollDelayUs = 1;

bool IsZero(const uint32_t *Words) { return (Words[0] | Words[1] | Words[2] | Words[3]) == 0; }

bool IsContextFor(uint64_t MacId, const uint32_t *Words)
{
    if (MacId <= KEP_MAC_TYPE_1G_20) {
        return false; // below MAC id 21 every non-zero descriptor is looked at
    }
    return (Words[2] & kContextMask) == (MacId >= KEP_MAC_TYPE_1G_63 ? kAdvancedContext : kExtendedContext);
}

void Release(KEP_ADAPTER_HANDLE Handle, KEP_OLVI_TX_QUEUE *Queue, uint32_t Index, uint32_t QueueIndex)
{
    KepReleaseDescriptorBuffer(Handle, Queue->BufferIndexes, Index, QueueIndex);
}

uint32_t HeadWriteBack(const KEP_OLVI_TX_QUEUE *Queue) { return KepReadHeadWriteBack(Queue->HeadWriteBack); }

uint32_t CountByWriteBack(KEP_ADAPTER_HANDLE Handle, uint64_t MacId, KEP_OLVI_TX_QUEUE *Queue, uint32_t QueueIndex)
{
    uint32_t steps = 0;
    for (uint32_t step = 0; step < Queue->Count; step++) {
        const uint32_t index = (Queue->Next + step) % Queue->Count;
        uint32_t w[4] = {};
        if (_KepOlviReadRingDescriptor(Queue->Ring, index, w) != KEP_SUCCESS) {
            break;
        }
        if (!IsZero(w) && !IsContextFor(MacId, w)) {
            if ((w[3] & OLVI_DESCRIPTOR_DONE) == 0) {
                KepDebugPrint(KEP_DEBUG_TXRX_LOOP, "Desc index %d not clean, TX resources available: %d\n", static_cast<int>(index),
                              static_cast<int>(steps));
                break;
            }
            Release(Handle, Queue, index, QueueIndex);
        }
        steps++;
    }
    return steps != 0 ? steps - 1 : 0;
}

uint32_t CountByHead(KEP_ADAPTER_HANDLE Handle, KEP_OLVI_TX_QUEUE *Queue, uint32_t QueueIndex, uint32_t Method)
{
    uint32_t head = 0;
    if (Method == OLVI_METHOD_HEAD_WRITEBACK) {
        KepDebugPrint(KEP_DEBUG_TXRX_LOOP, "Using Head-Writeback to calculate TX resource count\n");
        head = Queue->HeadWriteBack != nullptr ? HeadWriteBack(Queue) : Queue->Count;
        if (head >= Queue->Count) {
            KepDebugPrint(KEP_DEBUG_TXRX_LOOP, "Invalid value read from head writeback: Head = 0x%x, Descriptors 0x%x\n", head,
                          Queue->Count);
            return 0;
        }
    } else {
        KepDebugPrint(KEP_DEBUG_TXRX_LOOP, "Using Head/Tail position for TX resource count\n");
        head = _KepOlviRegister(Handle, Queue->HeadRegister);
    }
    const uint32_t tail = _KepOlviRegister(Handle, Queue->TailRegister);
    if (head >= Queue->Count || tail >= Queue->Count) {
        return 0; // a register outside the ring tells nothing of it
    }
    const uint32_t free = KepFreeDescriptorsBetween(head, tail, Queue->Count, KEP_DEBUG_TXRX_LOOP);
    KepReleaseDescriptorsBefore(Handle, Queue->BufferIndexes, Queue->Count, head, free, QueueIndex);
    return free;
}
} // namespace

KEP_STATUS _KepOlviGetTransmitDescriptorCountOnQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, uint32_t *Count)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviTxRxAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Count == nullptr || Queue == OLVI_CURRENT_QUEUE) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_OLVI_TX_QUEUE *queue = _KepOlviTxQueueOf(Handle, Queue);
    if (queue == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    const uint64_t macId = adapter->MacType;
    if ((macId == KEP_MAC_TYPE_1G_30 || macId == KEP_MAC_TYPE_1G_31) &&
        adapter->ApiState.TxResourceCalculationMethod == OLVI_METHOD_DEFAULT) {
        adapter->ApiState.TxResourceCalculationMethod = OLVI_METHOD_WRITEBACK;
    }
    if (queue->Ring == nullptr || queue->BufferIndexes == nullptr || queue->Count == 0) {
        *Count = 0;
        return KEP_SUCCESS;
    }
    const uint32_t method = adapter->ApiState.TxResourceCalculationMethod;
    *Count = method == OLVI_METHOD_WRITEBACK ? CountByWriteBack(Handle, macId, queue, Queue)
                                             : CountByHead(Handle, queue, Queue, method);
    return KEP_SUCCESS;
}

KEP_STATUS _KepOlviWaitForTransmitCompletion(KEP_ADAPTER_HANDLE Handle, KEP_OLVI_TX_QUEUE *Queue, uint32_t Wait,
                                             uint32_t Index)
{
    if (Queue == nullptr || Queue->Ring == nullptr || Queue->Count == 0) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    const uint32_t last = Queue->Next == 0 ? Queue->Count - 1 : Queue->Next - 1;
    const uint32_t tail = _KepOlviRegister(Handle, Queue->TailRegister);
    if (Wait == 0) {
        return KEP_STATUS_TRANSMIT_TIMED_OUT;
    }
    const bool byHead = KepGetResourceCalculationMethod(Handle, true) == OLVI_METHOD_HEAD_WRITEBACK &&
                        Queue->HeadWriteBack != nullptr;
    for (uint32_t poll = 0; poll < Wait; poll++) {
        bool done = false;
        if (byHead) {
            done = HeadWriteBack(Queue) == tail;
        } else {
            uint32_t w[4] = {};
            done = _KepOlviReadRingDescriptor(Queue->Ring, last, w) == KEP_SUCCESS && (w[3] & OLVI_DESCRIPTOR_DONE) != 0;
        }
        if (done) {
            Release(Handle, Queue, last, Index);
            return KEP_SUCCESS;
        }
        KepDelayMicroseconds(kPollDelayUs);
    }
    return KEP_STATUS_TRANSMIT_TIMED_OUT;
}
