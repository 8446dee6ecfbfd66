// Queue set-up entry points: transmit and receive units with their event
// callbacks, queue records with their queue-0 fallback, current-queue
// selection, packet loading and blast transmission, statistics.
#include "device_entry_i.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepoffload.h"
#include "kepregister.h"
#include "keptxrx.h"

namespace {
constexpr uint32_t kDebugEventCallback = KEP_DEBUG_RESET | KEP_DEBUG_ENTRY;
constexpr KEP_STATUS kRefused = KEP_INVALID_PARAMETER;

template <auto Slot>
KEP_STATUS SetUnit(KEP_ADAPTER_HANDLE Handle, bool Enable, uint32_t Event)
{
    KEP_STATUS status = _KepForwardChecked<Slot>(KEP_STATUS_ADAPTER_HANDLE_INVALID, true, Handle, Enable);
    if (status != KEP_SUCCESS) {
        return status;
    }
    const KEP_EVENT_CALLBACK_ENTRY *callback = _KepGetEventCallback(Handle, Event);
    if (callback != nullptr) {
        KepDebugPrint(kDebugEventCallback, "Calling user-registered start event callback.\n");
        callback->Function(callback->Context);
    }
    return KEP_SUCCESS;
}

// Queue 0 falls back to the current-queue record when the family has no
// record by index.
template <auto Slot>
KEP_STATUS QueueRecordByIndex(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, void *Record,
                              KEP_STATUS (*CurrentRecord)(KEP_ADAPTER_HANDLE, void *))
{
    if (!KepIsAdapterHandleValid(Handle)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Record == nullptr) {
        return kRefused;
    }
    KEP_STATUS status = _KepCallStatusSlot<Slot>(Handle, Queue, Record);
    if (Queue == 0 && status == KEP_STATUS_NOT_IMPLEMENTED) {
        return CurrentRecord(Handle, Record);
    }
    return status;
}

// Queue 0 is always selectable: it is the queue of a family without queues.
template <auto Slot>
KEP_STATUS SelectQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue)
{
    if (!KepIsAdapterHandleValid(Handle)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KEP_STATUS status = _KepCallStatusSlot<Slot>(Handle, Queue);
    return Queue == 0 && status == KEP_STATUS_NOT_IMPLEMENTED ? KEP_SUCCESS : status;
}

bool IsTransmitQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue)
{
    return static_cast<int64_t>(Queue) < static_cast<int64_t>(static_cast<int32_t>(KepGetTxQueueCount(Handle)));
}
} // namespace

KEP_STATUS KepAllocateTxBlastResources(KEP_ADAPTER_HANDLE Handle, uint32_t Count, void *Resources)
{
    return _KepCallSlotChecked<KEP_SLOT_OF(AllocateTxBlastResources), KEP_STATUS>(
        KEP_STATUS_ADAPTER_HANDLE_INVALID, Resources != nullptr, KEP_STATUS_ADAPTER_HANDLE_INVALID,
        KEP_STATUS_NOT_IMPLEMENTED, Handle, Count, Resources);
}

KEP_STATUS KepSetTransmitUnit(KEP_ADAPTER_HANDLE Handle, bool Enable)
{
    return SetUnit<KEP_SLOT_OF(SetTransmitUnit)>(Handle, Enable, KEP_EVENT_TRANSMIT_UNIT);
}

KEP_STATUS KepSetReceiveUnit(KEP_ADAPTER_HANDLE Handle, bool Enable)
{
    return SetUnit<KEP_SLOT_OF(SetReceiveUnit)>(Handle, Enable, KEP_EVENT_RECEIVE_UNIT);
}

uint32_t KepGetResourceCalculationMethod(KEP_ADAPTER_HANDLE Handle, bool Transmit)
{
    KEP_ADAPTER_STRUCTURE *record = _KepRegisteredRecord(Handle);
    if (record == nullptr) {
        return 0;
    }
    return Transmit ? record->ApiState.TxResourceCalculationMethod : record->ApiState.RxResourceCalculationMethod;
}

KEP_STATUS KepGetAdapterStatistics(KEP_ADAPTER_HANDLE Handle, void *Statistics, uint32_t Size)
{
    return _KepForwardChecked<KEP_SLOT_OF(GetAdapterStatistics)>(KEP_STATUS_ADAPTER_HANDLE_INVALID,
                                                                 Statistics != nullptr, Handle, Statistics, Size);
}

KEP_STATUS KepGetTransmitQueueRecord(KEP_ADAPTER_HANDLE Handle, void *Record)
{
    return _KepForwardChecked<KEP_SLOT_OF(GetTransmitQueueRecord)>(KEP_STATUS_ADAPTER_HANDLE_INVALID, Record != nullptr,
                                                                   Handle, Record);
}

KEP_STATUS KepGetReceiveQueueRecord(KEP_ADAPTER_HANDLE Handle, void *Record)
{
    return _KepForwardChecked<KEP_SLOT_OF(GetReceiveQueueRecord)>(KEP_STATUS_ADAPTER_HANDLE_INVALID, Record != nullptr,
                                                                  Handle, Record);
}

KEP_STATUS KepGetTransmitQueueRecordByIndex(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, void *Record)
{
    return QueueRecordByIndex<KEP_SLOT_OF(GetTransmitQueueRecordByIndex)>(Handle, Queue, Record,
                                                                          KepGetTransmitQueueRecord);
}

KEP_STATUS KepGetReceiveQueueRecordByIndex(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, void *Record)
{
    return QueueRecordByIndex<KEP_SLOT_OF(GetReceiveQueueRecordByIndex)>(Handle, Queue, Record,
                                                                         KepGetReceiveQueueRecord);
}

KEP_STATUS KepSetCurrentTxQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue)
{
    return SelectQueue<KEP_SLOT_OF(SetCurrentTxQueue)>(Handle, Queue);
}

KEP_STATUS KepSetCurrentRxQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue)
{
    return SelectQueue<KEP_SLOT_OF(SetCurrentRxQueue)>(Handle, Queue);
}

KEP_STATUS KepGetTxResourceAllocationAmount(KEP_ADAPTER_HANDLE Handle, uint32_t *Amount)
{
    return _KepCallSlotChecked<KEP_SLOT_OF(GetTxResourceAllocationAmount), KEP_STATUS>(
        KEP_STATUS_ADAPTER_HANDLE_INVALID, Amount != nullptr, KEP_STATUS_ADAPTER_HANDLE_INVALID,
        KEP_STATUS_NOT_IMPLEMENTED, Handle, Amount);
}

KEP_STATUS KepGetRxResourceAllocationAmount(KEP_ADAPTER_HANDLE Handle, uint32_t *Amount)
{
    return _KepCallSlotChecked<KEP_SLOT_OF(GetRxResourceAllocationAmount), KEP_STATUS>(
        KEP_STATUS_ADAPTER_HANDLE_INVALID, Amount != nullptr, KEP_STATUS_ADAPTER_HANDLE_INVALID,
        KEP_STATUS_NOT_IMPLEMENTED, Handle, Amount);
}

KEP_STATUS KepLoadPackets(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, void *Packets, uint32_t BufferSize,
                          uint32_t PacketSize, uint32_t *PacketsLoaded)
{
    if (!KepIsAdapterHandleValid(Handle) || !IsTransmitQueue(Handle, Queue) || Packets == nullptr ||
        PacketsLoaded == nullptr || BufferSize == 0 || PacketSize == 0 || PacketSize > BufferSize) {
        return kRefused;
    }
    uint32_t maximum = 0;
    // A failure leaves the maximum 0, which refuses every size.
    (void)KepGetMaxPacketSize(Handle, &maximum);
    if (PacketSize > maximum || BufferSize % PacketSize != 0) {
        return kRefused;
    }
    return _KepCallStatusSlot<KEP_SLOT_OF(LoadPackets)>(Handle, Queue, Packets, BufferSize, PacketSize,
                                                        PacketsLoaded);
}

KEP_STATUS KepTransmitPackets(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, void *Source, uint32_t A1, uint32_t A2,
                              uint32_t *Count)
{
    bool valid = KepIsAdapterHandleValid(Handle) && IsTransmitQueue(Handle, Queue) && Count != nullptr;
    return _KepForwardChecked<KEP_SLOT_OF(TransmitPackets)>(kRefused, valid, Handle, Queue, Source, A1, A2, Count);
}

KEP_STATUS KepReserved242(KEP_ADAPTER_HANDLE Handle, void *Pointer)
{
    return _KepForwardChecked<KEP_SLOT_OF(Reserved242)>(kRefused, Pointer != nullptr, Handle, Pointer);
}

KEP_STATUS KepReserved243(KEP_ADAPTER_HANDLE Handle, void *Pointer)
{
    return _KepForwardChecked<KEP_SLOT_OF(Reserved243)>(kRefused, Pointer != nullptr, Handle, Pointer);
}
