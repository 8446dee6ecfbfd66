// What the 1-gigabit queue operations share: the adapter and queue records
// of a handle, register access and descriptor access in device memory.
#include "devicegen_ops_i.h"
#include "kepregister.h"
#include "olvi_i.h"
#include "olvi_txrx.h"

KEP_ADAPTER_STRUCTURE *_KepOlviTxRxAdapter(KEP_ADAPTER_HANDLE Handle)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(Handle);
    return _KepOlviInterface(adapter) != nullptr ? adapter : nullptr;
}

KEP_OLVI_TX_QUEUE *_KepOlviTxQueueOf(KEP_ADAPTER_HANDLE Handle, uint32_t Queue)
{
    KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviInterface(_KepOlviTxRxAdapter(Handle));
    if (interface == nullptr || interface->TxQueues == nullptr) {
        return nullptr;
    }
    const uint32_t index = Queue == OLVI_CURRENT_QUEUE ? interface->CurrentTxQueue : Queue;
    return index < interface->TxQueueCount ? &interface->TxQueues[index] : nullptr;
}

KEP_OLVI_RX_QUEUE *_KepOlviRxQueueOf(KEP_ADAPTER_HANDLE Handle, uint32_t Queue)
{
    KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviInterface(_KepOlviTxRxAdapter(Handle));
    if (interface == nullptr || interface->RxQueues == nullptr) {
        return nullptr;
    }
    const uint32_t index = Queue == OLVI_CURRENT_QUEUE ? interface->CurrentRxQueue : Queue;
    return index < interface->RxQueueCount ? &interface->RxQueues[index] : nullptr;
}

uint32_t _KepOlviRegister(KEP_ADAPTER_HANDLE Handle, uint32_t Offset)
{
    uint32_t value = 0;
    (void)KepReadMacRegister32(Handle, Offset, &value);
    return value;
}

void _KepOlviSetRegister(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Value)
{
    (void)KepWriteMacRegister32(Handle, Offset, Value);
}

KEP_STATUS _KepOlviReadRingDescriptor(void *Ring, uint32_t Index, uint32_t *Words)
{
    void *entry = static_cast<uint8_t *>(Ring) + static_cast<size_t>(Index) * OLVI_DESCRIPTOR_BYTES;
    return KepReadDescriptor(entry, Words, 0, false) != nullptr ? KEP_SUCCESS : KEP_STATUS_RESOURCE_UNAVAILABLE;
}

KEP_STATUS _KepOlviWriteRingDescriptor(void *Ring, uint32_t Index, const uint32_t *Words)
{
    uint32_t copy[4] = {Words[0], Words[1], Words[2], Words[3]};
    return KepWriteDescriptor(static_cast<uint8_t *>(Ring) + static_cast<size_t>(Index) * OLVI_DESCRIPTOR_BYTES, copy,
                              0, false);
}
