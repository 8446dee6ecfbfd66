// Queue selection and the transmit and receive units of the 1-gigabit
// module: a queue becomes the current one (allocated and programmed when an
// adapter with several queues first selects it, then enabled), the units
// are switched in their control registers, and a queue's enable is read
// back.
#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "keptxrx.h"
#include "olvi_i.h"
#include "olvi_txrx.h"

namespace {
constexpr uint32_t kFpgaTailWaitMs = 500;
constexpr uint32_t kReceiveAddressEntries = 15;
constexpr uint32_t kArbitrationLowBits = 0x3u;
constexpr uint32_t kArbitrationMac51 = 0x1u;

uint32_t ArbitrationRegister(uint32_t Queue) { return 0x3800u + 0x100u * Queue + OLVI_TX_ARBITRATION; }

void EnableTransmitQueue(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t Queue)
{
    const uint64_t macId = Adapter->MacType;
    if (macId > KEP_MAC_TYPE_1G_62) {
        const uint32_t control = OLVI_REG_TX_QUEUE(Queue) + OLVI_RING_CONTROL;
        _KepOlviSetRegister(Adapter, control, _KepOlviRegister(Adapter, control) | OLVI_QUEUE_ENABLE);
    } else if (macId >= KEP_MAC_TYPE_1G_20) {
        uint32_t value = _KepOlviRegister(Adapter, ArbitrationRegister(Queue)) | OLVI_TX_ARBITRATION_ENABLE;
        if (macId == KEP_MAC_TYPE_1G_51) {
            value = (value & ~kArbitrationLowBits) | kArbitrationMac51;
        }
        _KepOlviSetRegister(Adapter, ArbitrationRegister(Queue), value);
    }
}
} // namespace

KEP_STATUS _KepOlviSetCurrentTxQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviTxRxAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviInterface(adapter);
    KEP_OLVI_TX_QUEUE *queue = _KepOlviTxQueueOf(Handle, Queue);
    if (Queue == OLVI_CURRENT_QUEUE || queue == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    interface->CurrentTxQueue = Queue;
    KEP_STATUS status = KEP_SUCCESS;
    if (interface->TxQueueCount > 1 && queue->Ring == nullptr) {
        status = _KepOlviAllocateTransmitResourcesAllQueues(Handle, OLVI_DEFAULT_COUNT, 0);
        if (status == KEP_SUCCESS) {
            _KepOlviSetupTransmitStructuresPerQueue(adapter, queue, Queue);
        }
    }
    EnableTransmitQueue(adapter, Queue);
    return status;
}

KEP_STATUS _KepOlviSetCurrentRxQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviTxRxAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviInterface(adapter);
    KEP_OLVI_RX_QUEUE *queue = _KepOlviRxQueueOf(Handle, Queue);
    if (Queue == OLVI_CURRENT_QUEUE || queue == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    interface->CurrentRxQueue = Queue;
    KEP_STATUS status = KEP_SUCCESS;
    if (interface->RxQueueCount > 1 && queue->Ring == nullptr) {
        status = _KepOlviAllocateReceiveResources(Handle, OLVI_DEFAULT_COUNT, Queue);
        if (status == KEP_SUCCESS) {
            _KepOlviSetupReceiveStructuresPerQueue(adapter, queue, Queue);
            // From MAC id 66 on the structure set-up leaves the queue's
            // receive control alone: program it here, or the queue keeps
            // the legacy format while its record says otherwise.
            if (adapter->MacType > KEP_MAC_TYPE_1G_65) {
                _KepOlviSetupReceiveControl(adapter, Queue);
            }
        }
    }
    return status;
}

KEP_STATUS _KepOlviSetTransmitUnit(KEP_ADAPTER_HANDLE Handle, bool Enable)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviTxRxAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    const uint32_t tctl = _KepOlviRegister(Handle, OLVI_REG_TCTL);
    if (!Enable) {
        _KepOlviSetRegister(Handle, OLVI_REG_TCTL, tctl & ~OLVI_TCTL_ENABLE);
        return KEP_SUCCESS;
    }
    _KepOlviSetRegister(Handle, OLVI_REG_TCTL, tctl | OLVI_TCTL_ENABLE);
    return KepSetCurrentTxQueue(Handle, _KepOlviInterface(adapter)->CurrentTxQueue);
}

KEP_STATUS _KepOlviSetReceiveUnit(KEP_ADAPTER_HANDLE Handle, bool Enable)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviTxRxAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    const uint64_t macId = adapter->MacType;
    uint32_t rctl = _KepOlviRegister(Handle, OLVI_REG_RCTL);
    if (Enable) {
        rctl |= OLVI_RCTL_UNIT_BITS;
        if (macId > KEP_MAC_TYPE_1G_63 && (_KepOlviRegister(Handle, OLVI_REG_POOL_CONTROL) & 0x3u) == 0x3u) {
            KepDebugPrint(KEP_DEBUG_INIT, "Qorvix is set. Disabling promiscuious modes unicast, multicast, and broadcast "
                                      "in RCTL register\n");
            rctl &= ~OLVI_RCTL_PROMISCUOUS_BITS;
        }
        _KepOlviSetRegister(Handle, OLVI_REG_RCTL, rctl);
        const KEP_OLVI_RX_QUEUE *queue0 = _KepOlviRxQueueOf(Handle, 0);
        if (macId == KEP_MAC_TYPE_1G_66 && _KepOlviInterface(adapter)->Hw.mac.pre_silicon != 0 && queue0 != nullptr) {
            KepDelayMilliseconds(kFpgaTailWaitMs);
            _KepOlviSetRegister(Handle, OLVI_REG_RX_QUEUE(0) + OLVI_RING_TAIL, queue0->Count - 1);
        }
        _KepOlviSetRegister(Handle, OLVI_REG_RAR_HIGH0, _KepOlviRegister(Handle, OLVI_REG_RAR_HIGH0) | OLVI_RAR_VALID);
        if (macId > KEP_MAC_TYPE_1G_62) {
            const uint32_t tail = OLVI_REG_RX_QUEUE(0) + OLVI_RING_TAIL;
            _KepOlviSetRegister(Handle, tail, _KepOlviRegister(Handle, tail));
        }
    } else {
        _KepOlviSetRegister(Handle, OLVI_REG_RCTL, rctl & ~OLVI_RCTL_UNIT_BITS);
        for (uint32_t entry = 0; entry < kReceiveAddressEntries; entry++) {
            const uint32_t high = OLVI_REG_RAR_HIGH0 + 8u * entry;
            _KepOlviSetRegister(Handle, high, _KepOlviRegister(Handle, high) & ~OLVI_RAR_VALID);
        }
        _KepOlviSetRegister(Handle, OLVI_REG_WAKE_CONTROL, 0);
    }
    if (adapter->DeviceId == OLVI_FPGA_DEVICE_ID) {
        _KepOlviSetRegister(Handle, OLVI_REG_FPGA_RX_CONTROL,
                            _KepOlviRegister(Handle, OLVI_REG_FPGA_RX_CONTROL) & ~OLVI_FPGA_RX_BIT);
    }
    return KEP_SUCCESS;
}

bool _KepOlviIsQueueEnabled(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, bool Transmit)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviTxRxAdapter(Handle);
    if (adapter == nullptr) {
        return false;
    }
    const uint64_t macId = adapter->MacType;
    if (Transmit) {
        if (macId > KEP_MAC_TYPE_1G_62) {
            return (_KepOlviRegister(Handle, OLVI_REG_TX_QUEUE(Queue) + OLVI_RING_CONTROL) & OLVI_QUEUE_ENABLE) != 0;
        }
        if (macId >= KEP_MAC_TYPE_1G_50) {
            return (_KepOlviRegister(Handle, ArbitrationRegister(Queue)) & OLVI_TX_ARBITRATION_ENABLE) != 0;
        }
        return Queue == 0;
    }
    if (macId > KEP_MAC_TYPE_1G_62) {
        return (_KepOlviRegister(Handle, OLVI_REG_RX_QUEUE(Queue) + OLVI_RING_CONTROL) & OLVI_QUEUE_ENABLE) != 0;
    }
    if (macId == KEP_MAC_TYPE_1G_52) {
        return Queue == 0 || (_KepOlviRegister(Handle, OLVI_REG_POOL_CONTROL) & 0x3u) != 0;
    }
    return Queue == 0;
}
