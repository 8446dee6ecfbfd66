// The small queue operations of the 1-gigabit module: descriptor types,
// resource calculation methods, the packet and receive-error counters, the
// queue record copies, counts and current indexes, the buffers behind a
// queue's next descriptor, the re-arm of a receive descriptor and the reset
// of the transmit buffer ownership.
#include <cstring>

#include "devicegen_ops_i.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "keptxrx.h"
#include "olvi_i.h"
#include "olvi_txrx.h"

namespace {
constexpr uint32_t kDebugMethod = KEP_DEBUG_TX_SETUP | KEP_DEBUG_RX_SETUP;
constexpr uint32_t kTransmitMethodsOld = 0x3u;
constexpr uint32_t kTransmitMethodsNew = 0x7u;
constexpr uint32_t kReceiveMethods = 0x3u;

KEP_OLVI_ADAPTER_INTERFACE *InterfaceOf(KEP_ADAPTER_HANDLE Handle)
{
    return _KepOlviInterface(_KepOlviTxRxAdapter(Handle));
}

KEP_STATUS CheckDescriptorType(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t Type)
{
    if (Adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Adapter->MacType < KEP_MAC_TYPE_1G_20) {
        return KEP_STATUS_FEATURE_NOT_SUPPORTED;
    }
    return Type > OLVI_DESCRIPTOR_ADVANCED ? KEP_INVALID_PARAMETER : KEP_SUCCESS;
}

KEP_STATUS CopyRecord(const void *Source, void *Record)
{
    if (Source == nullptr || Record == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    std::memcpy(Record, Source, KEP_QUEUE_RECORD_SIZE);
    return KEP_SUCCESS;
}
} // namespace

KEP_STATUS _KepOlviSetRxDescriptorType(KEP_ADAPTER_HANDLE Handle, uint32_t Type)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviTxRxAdapter(Handle);
    const KEP_STATUS status = CheckDescriptorType(adapter, Type);
    if (status != KEP_SUCCESS) {
        return status;
    }
    KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviInterface(adapter);
    const uint32_t saved = interface->CurrentRxQueue;
    const bool lom = adapter->MacType <= KEP_MAC_TYPE_1G_62;
    for (uint32_t q = 0; interface->RxQueues != nullptr && q < interface->RxQueueCount; q++) {
        KEP_OLVI_RX_QUEUE *queue = &interface->RxQueues[q];
        if (queue->DescriptorType == Type) {
            continue;
        }
        queue->DescriptorType = Type;
        if (lom) {
            const uint32_t filter = _KepOlviRegister(Handle, OLVI_REG_RX_FILTER_CONTROL);
            _KepOlviSetRegister(Handle, OLVI_REG_RX_FILTER_CONTROL,
                                Type == OLVI_DESCRIPTOR_ADVANCED ? filter | OLVI_RX_EXTENDED_STATUS
                                                                 : filter & ~OLVI_RX_EXTENDED_STATUS);
        }
        if (queue->Ring != nullptr) {
            _KepOlviSetupReceiveControl(adapter, q);
        }
    }
    if (interface->CurrentRxQueue != saved) {
        return KepSetCurrentRxQueue(Handle, saved);
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepOlviSetTxDescriptorType(KEP_ADAPTER_HANDLE Handle, uint32_t Type)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviTxRxAdapter(Handle);
    const KEP_STATUS status = CheckDescriptorType(adapter, Type);
    if (status != KEP_SUCCESS) {
        return status;
    }
    KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviInterface(adapter);
    for (uint32_t q = 0; interface->TxQueues != nullptr && q < interface->TxQueueCount; q++) {
        if (interface->TxQueues[q].DescriptorType != Type) {
            KepDebugPrint(KEP_DEBUG_RESET, "Setting TX descriptor type %d\n", static_cast<int>(Type));
            interface->TxQueues[q].DescriptorType = Type;
        }
    }
    return KEP_SUCCESS;
}

uint32_t _KepOlviGetRxDescriptorType(KEP_ADAPTER_HANDLE Handle)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviTxRxAdapter(Handle);
    const KEP_OLVI_RX_QUEUE *queue = _KepOlviRxQueueOf(Handle, OLVI_CURRENT_QUEUE);
    return adapter != nullptr && adapter->MacType >= KEP_MAC_TYPE_1G_20 && queue != nullptr ? queue->DescriptorType : 0;
}

uint32_t _KepOlviGetTxDescriptorType(KEP_ADAPTER_HANDLE Handle)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviTxRxAdapter(Handle);
    const KEP_OLVI_TX_QUEUE *queue = _KepOlviTxQueueOf(Handle, OLVI_CURRENT_QUEUE);
    return adapter != nullptr && adapter->MacType >= KEP_MAC_TYPE_1G_20 && queue != nullptr ? queue->DescriptorType : 0;
}

KEP_STATUS _KepOlviSetResourceCalculationMethod(KEP_ADAPTER_HANDLE Handle, uint32_t Method, uint8_t Transmit)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviTxRxAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    const char *direction = Transmit != 0 ? "transmit" : "receive";
    switch (Method) {
    case OLVI_METHOD_DEFAULT:
        KepDebugPrint(kDebugMethod, "Setting %s resource calculation method to default\n", direction);
        break;
    case OLVI_METHOD_WRITEBACK:
        KepDebugPrint(kDebugMethod, "Setting %s resource calculation method to writeback\n", direction);
        break;
    case OLVI_METHOD_HEAD_TAIL:
        KepDebugPrint(kDebugMethod, "Setting %s resource calculation method to head/tail math\n", direction);
        break;
    case OLVI_METHOD_HEAD_WRITEBACK:
        if (Transmit == 0 || adapter->MacType < KEP_MAC_TYPE_1G_63) {
            return KEP_INVALID_PARAMETER;
        }
        KepDebugPrint(kDebugMethod, "Setting transmit resource calculation method to head writeback\n");
        break;
    default:
        return KEP_INVALID_PARAMETER;
    }
    (Transmit != 0 ? adapter->ApiState.TxResourceCalculationMethod : adapter->ApiState.RxResourceCalculationMethod) =
        Method;
    return KEP_SUCCESS;
}

uint32_t _KepOlviGetResourceCalculationMethods(KEP_ADAPTER_HANDLE Handle, bool Transmit)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviTxRxAdapter(Handle);
    if (adapter == nullptr) {
        return 0;
    }
    if (!Transmit) {
        return kReceiveMethods;
    }
    return adapter->MacType < KEP_MAC_TYPE_1G_63 ? kTransmitMethodsOld : kTransmitMethodsNew;
}

KEP_STATUS _KepOlviUpdatePacketCounters(KEP_ADAPTER_HANDLE Handle, bool Transmitted, bool Received)
{
    KEP_OLVI_ADAPTER_INTERFACE *interface = InterfaceOf(Handle);
    if (interface == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Transmitted) {
        interface->TransmittedPacketTotal += _KepOlviRegister(Handle, OLVI_REG_PACKETS_TRANSMITTED);
    }
    if (Received) {
        interface->ReceivedPacketTotal += _KepOlviRegister(Handle, OLVI_REG_PACKETS_RECEIVED);
    }
    return KEP_SUCCESS;
}

uint64_t _KepOlviGetReceiveErrorCount(KEP_ADAPTER_HANDLE Handle)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviTxRxAdapter(Handle);
    KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviInterface(adapter);
    if (interface == nullptr) {
        return 0;
    }
    interface->CrcErrorTotal += _KepOlviRegister(Handle, OLVI_REG_CRC_ERRORS);
    if (adapter->MacType <= KEP_MAC_TYPE_1G_3) {
        return static_cast<uint32_t>(interface->CrcErrorTotal);
    }
    interface->AlignmentErrorTotal += _KepOlviRegister(Handle, OLVI_REG_ALIGNMENT_ERRORS);
    return static_cast<uint32_t>(interface->CrcErrorTotal + interface->AlignmentErrorTotal);
}

KEP_STATUS _KepOlviGetCurrentRxQueueRecord(KEP_ADAPTER_HANDLE Handle, void *Record)
{
    if (InterfaceOf(Handle) == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    return CopyRecord(_KepOlviRxQueueOf(Handle, OLVI_CURRENT_QUEUE), Record);
}

KEP_STATUS _KepOlviGetRxQueueRecord(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, void *Record)
{
    return CopyRecord(Queue == OLVI_CURRENT_QUEUE ? nullptr : _KepOlviRxQueueOf(Handle, Queue), Record);
}

KEP_STATUS _KepOlviGetCurrentTxQueueRecord(KEP_ADAPTER_HANDLE Handle, void *Record)
{
    if (InterfaceOf(Handle) == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    return CopyRecord(_KepOlviTxQueueOf(Handle, OLVI_CURRENT_QUEUE), Record);
}

KEP_STATUS _KepOlviGetTxQueueRecord(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, void *Record)
{
    return CopyRecord(Queue == OLVI_CURRENT_QUEUE ? nullptr : _KepOlviTxQueueOf(Handle, Queue), Record);
}

void *_KepOlviGetNextTransmitBuffer(KEP_ADAPTER_HANDLE Handle, uint32_t Queue)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviTxRxAdapter(Handle);
    const KEP_OLVI_TX_QUEUE *queue = _KepOlviTxQueueOf(Handle, Queue);
    if (queue == nullptr || queue->BufferIndexes == nullptr || queue->Next >= queue->Count) {
        return nullptr;
    }
    const uint32_t index = queue->BufferIndexes[queue->Next];
    const auto *pool = static_cast<const KEP_TRANSMIT_BUFFER *>(adapter->TransmitPoolList);
    if (index == OLVI_NO_BUFFER || pool == nullptr || index >= adapter->TransmitPoolCount) {
        return nullptr;
    }
    return reinterpret_cast<void *>(static_cast<uintptr_t>(pool[index].VirtualAddress));
}

void *_KepOlviGetNextReceiveBuffer(KEP_ADAPTER_HANDLE Handle, uint32_t Queue)
{
    const KEP_OLVI_RX_QUEUE *queue = _KepOlviRxQueueOf(Handle, Queue);
    if (queue == nullptr || queue->Buffers == nullptr || queue->Next >= queue->BufferCount) {
        return nullptr;
    }
    return queue->Buffers[queue->Next];
}

KEP_STATUS _KepOlviRearmNextReceiveDescriptor(KEP_ADAPTER_HANDLE Handle, uint32_t Queue)
{
    const KEP_OLVI_RX_QUEUE *queue = _KepOlviRxQueueOf(Handle, Queue);
    if (queue == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    const uint32_t index = Queue == OLVI_CURRENT_QUEUE ? InterfaceOf(Handle)->CurrentRxQueue : Queue;
    return _KepOlviRearmReceiveDescriptor(Handle, index, queue->Next);
}

uint32_t _KepOlviGetCurrentTxQueue(KEP_ADAPTER_HANDLE Handle)
{
    const KEP_OLVI_ADAPTER_INTERFACE *interface = InterfaceOf(Handle);
    return interface != nullptr ? interface->CurrentTxQueue : 0;
}

uint32_t _KepOlviGetCurrentRxQueue(KEP_ADAPTER_HANDLE Handle)
{
    const KEP_OLVI_ADAPTER_INTERFACE *interface = InterfaceOf(Handle);
    return interface != nullptr ? interface->CurrentRxQueue : 0;
}

uint32_t _KepOlviGetTxQueueCount(KEP_ADAPTER_HANDLE Handle)
{
    const KEP_OLVI_ADAPTER_INTERFACE *interface = InterfaceOf(Handle);
    return interface != nullptr ? interface->TxQueueCount : 0;
}

uint32_t _KepOlviGetRxQueueCount(KEP_ADAPTER_HANDLE Handle)
{
    const KEP_OLVI_ADAPTER_INTERFACE *interface = InterfaceOf(Handle);
    return interface != nullptr ? interface->RxQueueCount : 0;
}

KEP_STATUS _KepOlviGetTxResourceAllocationAmount(KEP_ADAPTER_HANDLE Handle, uint32_t *Amount)
{
    const KEP_OLVI_TX_QUEUE *queue = _KepOlviTxQueueOf(Handle, OLVI_CURRENT_QUEUE);
    if (queue == nullptr) {
        return KEP_STATUS_RESOURCE_UNAVAILABLE;
    }
    if (Amount == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    *Amount = queue->Count;
    return KEP_SUCCESS;
}

KEP_STATUS _KepOlviGetRxResourceAllocationAmount(KEP_ADAPTER_HANDLE Handle, uint32_t *Amount)
{
    const KEP_OLVI_RX_QUEUE *queue = _KepOlviRxQueueOf(Handle, OLVI_CURRENT_QUEUE);
    if (queue == nullptr) {
        return KEP_STATUS_RESOURCE_UNAVAILABLE;
    }
    if (Amount == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    *Amount = queue->Count;
    return KEP_SUCCESS;
}

KEP_STATUS _KepOlviGetCurrentTxQueuePointer(KEP_ADAPTER_HANDLE Handle, KEP_OLVI_TX_QUEUE **Queue)
{
    if (InterfaceOf(Handle) == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Queue == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    *Queue = _KepOlviTxQueueOf(Handle, OLVI_CURRENT_QUEUE);
    return KEP_SUCCESS;
}

KEP_STATUS _KepOlviGetTransmitResourceCount(KEP_ADAPTER_HANDLE Handle, uint32_t *Count)
{
    return KepGetAvailableTransmitResourcesOnQueue(Handle, _KepOlviGetCurrentTxQueue(Handle), Count);
}

KEP_STATUS _KepOlviGetReceiveResourceCount(KEP_ADAPTER_HANDLE Handle, uint32_t *Count)
{
    return _KepOlviGetReceiveResourceCountOnQueue(Handle, _KepOlviGetCurrentRxQueue(Handle), Count);
}

KEP_STATUS _KepOlviRearmReceiveDescriptor(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, uint32_t Index)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviTxRxAdapter(Handle);
    KEP_OLVI_RX_QUEUE *queue = _KepOlviRxQueueOf(Handle, Queue);
    if (queue == nullptr || queue->Ring == nullptr || Index >= queue->Count) {
        return KEP_INVALID_PARAMETER;
    }
    uint32_t w[4] = {};
    KEP_STATUS status = _KepOlviReadRingDescriptor(queue->Ring, Index, w);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (queue->RingCopy != nullptr) {
        std::memcpy(static_cast<uint8_t *>(queue->RingCopy) + static_cast<size_t>(Index) * OLVI_DESCRIPTOR_BYTES, w,
                    OLVI_DESCRIPTOR_BYTES);
    }
    const uint64_t buffer = queue->BufferPhysical != nullptr && Index < queue->BufferCount ? queue->BufferPhysical[Index]
                                                                                            : 0;
    const bool advanced = queue->DescriptorType == OLVI_DESCRIPTOR_ADVANCED;
    if (adapter->MacType > KEP_MAC_TYPE_1G_62 && advanced) {
        w[0] = w[2] = static_cast<uint32_t>(buffer);
        w[1] = w[3] = static_cast<uint32_t>(buffer >> 32);
        KepDebugPrint(KEP_DEBUG_TXRX_LOOP, "Setting desc %d buffer address to 0x%08x'%08x\n", static_cast<int>(Index),
                      w[1], w[0]);
    } else {
        w[2] = w[3] = 0;
        if (advanced) {
            w[0] = static_cast<uint32_t>(buffer);
            w[1] = static_cast<uint32_t>(buffer >> 32);
        }
    }
    status = _KepOlviWriteRingDescriptor(queue->Ring, Index, w);
    if (status != KEP_SUCCESS) {
        return status;
    }
    _KepOlviSetRegister(Handle, queue->TailRegister, Index);
    queue->Next = Index + 1 == queue->Count ? 0 : Index + 1;
    return KEP_SUCCESS;
}

KEP_STATUS _KepOlviResetTransmitBuffers(KEP_ADAPTER_HANDLE Handle)
{
    KEP_OLVI_ADAPTER_INTERFACE *interface = InterfaceOf(Handle);
    if (interface == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (interface->TxQueues == nullptr) {
        return KEP_SUCCESS;
    }
    (void)KepResetTransmitBuffers(Handle);
    for (uint32_t q = 0; q < interface->TxQueueCount; q++) {
        KEP_OLVI_TX_QUEUE *queue = &interface->TxQueues[q];
        for (uint32_t i = 0; queue->Ring != nullptr && queue->BufferIndexes != nullptr && i < queue->Count; i++) {
            queue->BufferIndexes[i] = OLVI_NO_BUFFER;
        }
    }
    return KEP_SUCCESS;
}
