// The small queue operations of the 10-gigabit module: descriptor types,
// resource calculation methods, queue records, counts and selection
// answers, and the packet and receive-error counters.
#include <cstring>

#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepregister.h"
#include "tesk_i.h"
#include "tesk_txrx.h"

namespace {
constexpr uint32_t kTransmitMethods = 7; // methods 1, 2 and 4
constexpr uint32_t kReceiveMethods = 3;  // methods 1 and 2

uint32_t Read(KEP_ADAPTER_HANDLE Handle, uint32_t Offset)
{
    uint32_t value = 0;
    (void)KepReadMacRegister32(Handle, Offset, &value);
    return value;
}

bool KnownType(uint32_t Type) { return Type == TESK_DESCRIPTOR_LEGACY || Type == TESK_DESCRIPTOR_ADVANCED; }

// Copies a queue record of a table (1 when the index is out of range,
// 0xC86A2014 when the table is missing).
template <typename Queue>
KEP_STATUS CopyRecord(const Queue *Table, uint32_t Count, uint32_t Index, void *Record)
{
    if (Table == nullptr) {
        return KEP_STATUS_RESOURCE_UNAVAILABLE;
    }
    if (Record == nullptr || Index >= Count) {
        return KEP_INVALID_PARAMETER;
    }
    std::memcpy(Record, &Table[Index], sizeof(Queue));
    return KEP_SUCCESS;
}
// The descriptor type of the current queue of a table (0 without a table).
template <typename Queue>
uint32_t CurrentType(const Queue *Table, uint32_t Current, const char *Message)
{
    if (Table == nullptr) {
        return 0;
    }
    const uint32_t type = Table[Current].DescriptorType;
    KepDebugPrint(KEP_DEBUG_FLASH, Message, static_cast<int>(type), static_cast<int>(Current));
    return type;
}
} // namespace

KEP_STATUS _KepTeskSetRxDescriptorType(KEP_ADAPTER_HANDLE Handle, uint32_t Type)
{
    TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(Handle);
    if (interface == nullptr || !KnownType(Type)) {
        return KEP_INVALID_PARAMETER;
    }
    for (uint32_t queue = 0; interface->RxQueues != nullptr && queue < interface->RxQueueCount; queue++) {
        TESK_RX_QUEUE *record = &interface->RxQueues[queue];
        if (record->DescriptorType == Type) {
            continue;
        }
        KepDebugPrint(KEP_DEBUG_FLASH, "Setting descriptor type %d in queue %d\n", static_cast<int>(Type),
                      static_cast<int>(queue));
        record->DescriptorType = Type;
        if (record->Ring != nullptr) {
            (void)_KepTeskSetupReceiveRing(Handle, queue);
        }
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskSetTxDescriptorType(KEP_ADAPTER_HANDLE Handle, uint32_t Type)
{
    TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(Handle);
    if (interface == nullptr || !KnownType(Type)) {
        return KEP_INVALID_PARAMETER;
    }
    for (uint32_t queue = 0; interface->TxQueues != nullptr && queue < interface->TxQueueCount; queue++) {
        if (interface->TxQueues[queue].DescriptorType != Type) {
            KepDebugPrint(KEP_DEBUG_FLASH, "Setting TX descriptor type %d for queue %d\n", static_cast<int>(Type),
                          static_cast<int>(queue));
            interface->TxQueues[queue].DescriptorType = Type;
        }
    }
    return KEP_SUCCESS;
}

uint32_t _KepTeskGetRxDescriptorType(KEP_ADAPTER_HANDLE Handle)
{
    TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(Handle);
    return interface == nullptr ? 0
                                : CurrentType(interface->RxQueues, interface->CurrentRxQueue,
                                              "Getting RX descriptor type %d for queue %d\n");
}

uint32_t _KepTeskGetTxDescriptorType(KEP_ADAPTER_HANDLE Handle)
{
    TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(Handle);
    return interface == nullptr ? 0
                                : CurrentType(interface->TxQueues, interface->CurrentTxQueue,
                                              "Getting TX descriptor type %d for queue %d\n");
}

KEP_STATUS _KepTeskSetResourceCalculationMethod(KEP_ADAPTER_HANDLE Handle, uint32_t Method, uint8_t Transmit)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepTeskGetAdapter(Handle);
    const char *direction = Transmit != 0 ? "transmit" : "receive";
    switch (Method) {
    case TESK_METHOD_DEFAULT:
        KepDebugPrint(KEP_DEBUG_FLASH, "Setting %s resource calculation method to default\n", direction);
        break;
    case TESK_METHOD_WRITEBACK:
        KepDebugPrint(KEP_DEBUG_FLASH, "Setting %s resource calculation method to descriptor writeback\n", direction);
        break;
    case TESK_METHOD_HEAD_TAIL:
        KepDebugPrint(KEP_DEBUG_FLASH, "Setting %s resource calculation method to head/tail math\n", direction);
        break;
    case TESK_METHOD_HEAD_WRITEBACK:
        if (Transmit == 0) {
            return KEP_INVALID_PARAMETER;
        }
        KepDebugPrint(KEP_DEBUG_FLASH, "Setting transmit resource calculation method to head writeback\n");
        break;
    default:
        return KEP_INVALID_PARAMETER;
    }
    (Transmit != 0 ? adapter->ApiState.TxResourceCalculationMethod : adapter->ApiState.RxResourceCalculationMethod) =
        Method;
    return KEP_SUCCESS;
}

uint32_t _KepTeskGetSupportedResourceCalculationMethods(KEP_ADAPTER_HANDLE, bool Transmit)
{
    return Transmit ? kTransmitMethods : kReceiveMethods;
}

KEP_STATUS _KepTeskGetCurrentTxQueueRecord(KEP_ADAPTER_HANDLE Handle, void *Record)
{
    TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(Handle);
    return CopyRecord(interface->TxQueues, interface->TxQueueCount, interface->CurrentTxQueue, Record);
}

KEP_STATUS _KepTeskGetTxQueueRecord(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, void *Record)
{
    TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(Handle);
    return CopyRecord(interface->TxQueues, interface->TxQueueCount, Queue, Record);
}

KEP_STATUS _KepTeskGetCurrentRxQueueRecord(KEP_ADAPTER_HANDLE Handle, void *Record)
{
    TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(Handle);
    return CopyRecord(interface->RxQueues, interface->RxQueueCount, interface->CurrentRxQueue, Record);
}

KEP_STATUS _KepTeskGetRxQueueRecord(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, void *Record)
{
    TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(Handle);
    return CopyRecord(interface->RxQueues, interface->RxQueueCount, Queue, Record);
}

KEP_STATUS _KepTeskGetCurrentTxQueuePointer(KEP_ADAPTER_HANDLE Handle, TESK_TX_QUEUE **Queue)
{
    TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(Handle);
    if (interface == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Queue == nullptr || interface->TxQueues == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    *Queue = &interface->TxQueues[interface->CurrentTxQueue];
    return KEP_SUCCESS;
}

uint32_t _KepTeskGetCurrentTxQueue(KEP_ADAPTER_HANDLE Handle) { return _KepTeskGetInterface(Handle)->CurrentTxQueue; }

uint32_t _KepTeskGetCurrentRxQueue(KEP_ADAPTER_HANDLE Handle) { return _KepTeskGetInterface(Handle)->CurrentRxQueue; }

uint32_t _KepTeskGetTxQueueCount(KEP_ADAPTER_HANDLE Handle) { return _KepTeskGetInterface(Handle)->TxQueueCount; }

uint32_t _KepTeskGetRxQueueCount(KEP_ADAPTER_HANDLE Handle) { return _KepTeskGetInterface(Handle)->RxQueueCount; }

KEP_STATUS _KepTeskGetTxResourceAllocationAmount(KEP_ADAPTER_HANDLE Handle, uint32_t *Amount)
{
    TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(Handle);
    if (interface->TxQueues == nullptr) {
        return KEP_STATUS_RESOURCE_UNAVAILABLE;
    }
    *Amount = interface->TxQueues[interface->CurrentTxQueue].Count;
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskGetRxResourceAllocationAmount(KEP_ADAPTER_HANDLE Handle, uint32_t *Amount)
{
    TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(Handle);
    if (interface->RxQueues == nullptr) {
        return KEP_STATUS_RESOURCE_UNAVAILABLE;
    }
    *Amount = interface->RxQueues[interface->CurrentRxQueue].Count;
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskUpdatePacketCounters(KEP_ADAPTER_HANDLE Handle, bool Transmitted, bool Received)
{
    TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(Handle);
    if (Transmitted) {
        interface->TxPacketCount += Read(Handle, TESK_REG_PACKETS_TRANSMITTED);
    }
    if (Received) {
        interface->RxPacketCount += Read(Handle, TESK_REG_PACKETS_RECEIVED);
    }
    return KEP_SUCCESS;
}

uint64_t _KepTeskGetReceiveErrorCount(KEP_ADAPTER_HANDLE Handle)
{
    TESK_ADAPTER_INTERFACE *interface = _KepTeskGetInterface(Handle);
    interface->RxCrcErrorCount += Read(Handle, TESK_REG_CRC_ERRORS);
    return interface->RxCrcErrorCount;
}
