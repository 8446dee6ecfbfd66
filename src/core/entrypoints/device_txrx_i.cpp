// Transmit and receive entry points on an explicit queue (with the queue
// index checked against the queue count) and on the adapter's current
// queue, and the receive-queue flush.
#include "device_entry_i.h"
#include "keptxrx.h"

namespace {
// Used only by the two receive resource counts, which answer a bad handle with this code instead
// of the invalid-handle code of the other entry points.
constexpr KEP_STATUS kRefused = KEP_INVALID_PARAMETER;

// A queue index is valid below its direction's count, the count taken as a
// signed value.
bool IsBelow(uint32_t Queue, uint32_t Count)
{
    // Both sides are widened to 64 bits so that the signed count and the unsigned index compare
    // correctly. A count of 0xFFFFFFFF becomes -1 and admits no queue, not even 0; with a count of
    // 4, queue 3 passes and queue 0xFFFFFFFF does not.
    return static_cast<int64_t>(Queue) < static_cast<int64_t>(static_cast<int32_t>(Count));
}

// The count is asked for again on each check, so a changed queue count takes effect with the next
// call. The handle must have been validated first.
bool IsTransmitQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue) { return IsBelow(Queue, KepGetTxQueueCount(Handle)); }
bool IsReceiveQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue) { return IsBelow(Queue, KepGetRxQueueCount(Handle)); }

// A wait of 0 selects the default and therefore cannot be used to ask for no waiting. Other values
// pass through unchanged.
uint32_t WaitOrDefault(uint32_t Wait) { return Wait == 0 ? KEP_DEFAULT_CONFIRM_WAIT : Wait; }

// An explicit-queue form: invalid handle and out-of-range queue both give
// the invalid-handle code.
template <auto Slot, typename... Arguments>
KEP_STATUS OnQueue(bool (*InRange)(KEP_ADAPTER_HANDLE, uint32_t), KEP_ADAPTER_HANDLE Handle, uint32_t Queue,
                   Arguments... Args)
{
    // This must come before the call below, because InRange is evaluated as one of its arguments
    // and queries the adapter through the handle.
    if (!KepIsAdapterHandleValid(Handle)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    // The range result travels as the condition of the checked call. The invalid-handle code is
    // passed along with it, which is why a bad queue on a good adapter looks to the caller like a
    // bad handle.
    return _KepCallSlotChecked<Slot, KEP_STATUS>(KEP_STATUS_ADAPTER_HANDLE_INVALID, InRange(Handle, Queue),
                                                 KEP_STATUS_ADAPTER_HANDLE_INVALID, KEP_STATUS_NOT_IMPLEMENTED, Handle,
                                                 Queue, Args...);
}

// A current-queue form: the same slot on the family's current queue, no range check.
template <auto Slot, typename... Arguments>
KEP_STATUS OnCurrentQueue(uint32_t (*Current)(KEP_ADAPTER_HANDLE), KEP_ADAPTER_HANDLE Handle, Arguments... Args)
{
    // The handle is tested first because both the slot lookup and Current work from it.
    if (!KepIsAdapterHandleValid(Handle)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    // The slot is looked up before the current queue is read, so an adapter without the function
    // answers not-implemented and Current is never called.
    auto function = _KepSlotFunction<Slot>(Handle);
    if (function == nullptr) {
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
    // The queue is read at the moment of the call and passed on as it stands. A change of the
    // current queue affects later calls only.
    return function(Handle, Current(Handle), Args...);
}
} // namespace

// The five-argument transmit call: Packet, Length and Context are handed to the family without
// being looked at here, so a null packet or a zero length is the family's to judge.
KEP_STATUS KepTransmitDataOnQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, void *Packet, uint32_t Length,
                                  void *Context)
{
    return OnQueue<KEP_SLOT_OF(TransmitDataOnQueue)>(IsTransmitQueue, Handle, Queue, Packet, Length, Context);
}

KEP_STATUS KepTransmitData(KEP_ADAPTER_HANDLE Handle, void *Packet, uint32_t Length, void *Context)
{
    // Uses the same slot as KepTransmitDataOnQueue, so a family fills in one function to serve
    // both forms.
    return OnCurrentQueue<KEP_SLOT_OF(TransmitDataOnQueue)>(KepGetCurrentTxQueue, Handle, Packet, Length, Context);
}

KEP_STATUS KepTransmitDataAndConfirmOnQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, void *Packet, uint32_t Length,
                                            uint32_t Wait, void *Context)
{
    // The wait is resolved before forwarding, so the slot gets the default in place of 0.
    return OnQueue<KEP_SLOT_OF(TransmitDataAndConfirmOnQueue)>(IsTransmitQueue, Handle, Queue, Packet, Length,
                                                               WaitOrDefault(Wait), Context);
}

KEP_STATUS KepTransmitDataAndConfirm(KEP_ADAPTER_HANDLE Handle, void *Packet, uint32_t Length, uint32_t Wait,
                                     void *Context)
{
    // Applies the same default for a zero wait as the explicit-queue form, keeping the two forms
    // alike for one queue.
    return OnCurrentQueue<KEP_SLOT_OF(TransmitDataAndConfirmOnQueue)>(KepGetCurrentTxQueue, Handle, Packet, Length,
                                                                      WaitOrDefault(Wait), Context);
}

KEP_STATUS KepTransmitDataAndDescriptorAndConfirmOnQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, void *Packet,
                                                         uint32_t Length, uint32_t Wait, void *Descriptor,
                                                         void *Context)
{
    // In the slot's argument order the wait stands before the descriptor. Both Descriptor and
    // Context are untyped pointers, so swapping them would still compile.
    return OnQueue<KEP_SLOT_OF(TransmitDataAndDescriptorAndConfirmOnQueue)>(
        IsTransmitQueue, Handle, Queue, Packet, Length, WaitOrDefault(Wait), Descriptor, Context);
}

KEP_STATUS KepTransmitContextDescriptorOnQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, void *Descriptor)
{
    // Only a descriptor is passed, with no packet, length or context. The queue is checked against
    // the transmit count like that of a data packet.
    return OnQueue<KEP_SLOT_OF(TransmitContextDescriptorOnQueue)>(IsTransmitQueue, Handle, Queue, Descriptor);
}

KEP_STATUS KepTransmitContextDescriptor(KEP_ADAPTER_HANDLE Handle, void *Descriptor)
{
    return OnCurrentQueue<KEP_SLOT_OF(TransmitContextDescriptorOnQueue)>(KepGetCurrentTxQueue, Handle, Descriptor);
}

KEP_STATUS KepReceiveDataOnQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, void *Packet, uint32_t *Length,
                                 uint64_t Argument)
{
    // Checked against the receive count, which may differ from the transmit count. The last
    // argument is a plain 64-bit value and not a pointer as in the transmit calls.
    return OnQueue<KEP_SLOT_OF(ReceiveDataOnQueue)>(IsReceiveQueue, Handle, Queue, Packet, Length, Argument);
}

KEP_STATUS KepReceiveData(KEP_ADAPTER_HANDLE Handle, void *Packet, uint32_t *Length, void *Context)
{
    // The slot takes its last argument as a 64-bit integer, so the pointer goes through uintptr_t
    // first, which keeps its bits on 32-bit and 64-bit builds alike.
    return OnCurrentQueue<KEP_SLOT_OF(ReceiveDataOnQueue)>(KepGetCurrentRxQueue, Handle, Packet, Length,
                                                           static_cast<uint64_t>(reinterpret_cast<uintptr_t>(Context)));
}

KEP_STATUS KepReceiveDataAndDescriptorOnQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, void *Packet,
                                              uint32_t *Length, void *Descriptor, void *Context)
{
    // Here the context stays a pointer, unlike in KepReceiveDataOnQueue, because this slot is a
    // different function with its own argument list.
    return OnQueue<KEP_SLOT_OF(ReceiveDataAndDescriptorOnQueue)>(IsReceiveQueue, Handle, Queue, Packet, Length,
                                                                 Descriptor, Context);
}

KEP_STATUS KepReceiveDataAndDescriptor(KEP_ADAPTER_HANDLE Handle, void *Packet, uint32_t *Length, void *Descriptor,
                                       void *Context)
{
    return OnCurrentQueue<KEP_SLOT_OF(ReceiveDataAndDescriptorOnQueue)>(KepGetCurrentRxQueue, Handle, Packet, Length,
                                                                        Descriptor, Context);
}

KEP_STATUS KepGetTransmitResourceCountOnQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, uint32_t *Count)
{
    // Count is not tested here, whereas the receive counterpart below refuses a null Count itself.
    return OnQueue<KEP_SLOT_OF(GetTransmitResourceCountOnQueue)>(IsTransmitQueue, Handle, Queue, Count);
}

KEP_STATUS KepGetTransmitResourceCount(KEP_ADAPTER_HANDLE Handle, uint32_t *Count)
{
    return OnCurrentQueue<KEP_SLOT_OF(GetTransmitResourceCountOnQueue)>(KepGetCurrentTxQueue, Handle, Count);
}

KEP_STATUS KepGetReceiveResourceCountOnQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, uint32_t *Count)
{
    // The order matters: the short circuit keeps the queue count from being asked for through an
    // invalid handle. Bad handle, bad queue and null Count all end in the same refusal.
    bool valid = KepIsAdapterHandleValid(Handle) && IsReceiveQueue(Handle, Queue) && Count != nullptr;
    return _KepForwardChecked<KEP_SLOT_OF(GetReceiveResourceCountOnQueue)>(kRefused, valid, Handle, Queue, Count);
}

KEP_STATUS KepGetReceiveResourceCount(KEP_ADAPTER_HANDLE Handle, uint32_t *Count)
{
    // Tests the handle ahead of OnCurrentQueue so that the refusal code matches the explicit-queue
    // form; the invalid-handle code of the helper would otherwise come out.
    if (!KepIsAdapterHandleValid(Handle) || Count == nullptr) {
        return kRefused;
    }
    return OnCurrentQueue<KEP_SLOT_OF(GetReceiveResourceCountOnQueue)>(KepGetCurrentRxQueue, Handle, Count);
}

KEP_STATUS KepTransmitDataAndDescriptorOnQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, void *Packet,
                                               uint32_t Length, void *Descriptor, void *Context)
{
    // Differs from the confirming variant in that no wait is passed, so no default is applied.
    return OnQueue<KEP_SLOT_OF(TransmitDataAndDescriptorOnQueue)>(IsTransmitQueue, Handle, Queue, Packet, Length,
                                                                  Descriptor, Context);
}

KEP_STATUS KepTransmitDataAndDescriptor(KEP_ADAPTER_HANDLE Handle, void *Packet, uint32_t Length, void *Descriptor,
                                        void *Context)
{
    return OnCurrentQueue<KEP_SLOT_OF(TransmitDataAndDescriptorOnQueue)>(KepGetCurrentTxQueue, Handle, Packet, Length,
                                                                         Descriptor, Context);
}

// Drops the packets that are waiting by receiving each one with no packet buffer and no length. It
// returns the first status that is not success, at which point the packets already taken are gone
// and the rest remain.
KEP_STATUS KepFlushReceiveQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue)
{
    uint32_t ready = 0;
    // This first count also validates the handle and the queue for the whole flush.
    KEP_STATUS status = KepGetReceiveResourceCountOnQueue(Handle, Queue, &ready);
    if (status != KEP_SUCCESS) {
        return status;
    }
    // The first count bounds the loop. With 3 packets ready at most 3 are taken, so steady
    // incoming traffic cannot keep the flush running forever.
    for (uint32_t i = 0; i < ready; i++) {
        uint32_t left = 0;
        // Counted again before each receive, since the queue may have been emptied in the
        // meantime; running dry early is a success, not an error.
        status = KepGetReceiveResourceCountOnQueue(Handle, Queue, &left);
        if (status != KEP_SUCCESS) {
            return status;
        }
        if (left == 0) {
            break;
        }
        status = KepReceiveDataOnQueue(Handle, Queue, nullptr, nullptr, 0);
        if (status != KEP_SUCCESS) {
            return status;
        }
    }
    return KEP_SUCCESS;
}
