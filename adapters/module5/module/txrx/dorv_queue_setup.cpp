// Set-up of the 40-gigabit diagnostic queues: a transmit queue's registers
// and host-memory cache context, a receive queue's read-format ring and
// context, the start-time set-up of all queues, the current queues, the
// record copies, the allocation amounts, the receive descriptor type and
// the maximum packet size.
#include <cstring>
#include <vector>

#include "devicegen_ops_i.h"
#include "dorv_device_memory.h"
#include "dorv_i.h"
#include "dorv_lan_hmc.h"
#include "dorv_queue.h"
#include "dorv_queue_state.h"
#include "dorv_switch_ops.h"
#include "kepbytes.h"
#include "kepdebugcategories.h"
#include "kepoffload.h"
#include "kepos_debug.h"
#include "kepregister.h"

namespace {
constexpr uint32_t kContextUnit = 128;  // ring addresses and buffer sizes in 128-byte units
constexpr uint32_t kRxMaxFrameBuffers = 5;
constexpr uint32_t kFrameSizeShift = 16;
constexpr uint32_t kCrcBytes = 4;

KEP_STATUS CopyRecord(const DORV_QUEUE *Queue, void *Record)
{
    if (Queue == nullptr || Record == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    std::memcpy(Record, Queue, sizeof(*Queue));
    return KEP_SUCCESS;
}

// The descriptor count of the current queue; 0xC86A2014 without queues.
KEP_STATUS AllocationAmount(const DORV_QUEUE *Queue, uint32_t *Amount)
{
    if (Queue == nullptr) {
        return KEP_STATUS_RESOURCE_UNAVAILABLE;
    }
    if (Amount == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    *Amount = Queue->DescriptorCount;
    return KEP_SUCCESS;
}

// The descriptors a receive ring of the queue's slots holds.
uint32_t ReceiveDescriptors(const DORV_QUEUE *Queue)
{
    return Queue->Rx.DescriptorType == DORV_RX_DESCRIPTOR_32 ? Queue->DescriptorCount / 2 : Queue->DescriptorCount;
}
} // namespace

KEP_STATUS _KepDorvSetupTransmitQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, DORV_QUEUE *Record)
{
    struct dorv_hw *hw = _KepDorvHw(Handle);
    if (Record == nullptr || Record->Ring == nullptr) {
        return KEP_STATUS_RESOURCE_UNAVAILABLE;
    }
    DorvZeroDevice(Record->Ring, Record->DescriptorCount * DORV_DESCRIPTOR_BYTES);
    (void)KepWriteMacRegister32(Handle, DORV_QTX_CTL(Queue),
                                static_cast<uint32_t>(hw->pf_id) << DORV_QTX_CTL_PF_SHIFT | DORV_QTX_CTL_PF_QUEUE);
    Record->NextToUse = 0;
    Record->FreeCount = Record->DescriptorCount;
    for (uint32_t i = 0; i < Record->DescriptorCount; i++) {
        Record->BufferIndexes[i] = KEP_TRANSMIT_BUFFER_NONE;
    }
    Record->NextToClean = 0;
    (void)KepWriteMacRegister32(Handle, DORV_QTX_TAIL(Queue), 0);
    (void)KepWriteMacRegister32(Handle, DORV_QTX_HEAD(Queue), 0);
    const bool headWriteBack = KepGetResourceCalculationMethod(Handle, true) == DORV_RESOURCE_HEAD_WRITEBACK;
    if (headWriteBack) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Turning on head write-back feature.\n");
        if (Record->HeadWriteBack != nullptr) {
            DorvZeroDevice(Record->HeadWriteBack, DORV_HEAD_WB_BYTES);
        }
    }
    struct dorv_hmc_obj_txq context = {};
    context.head = 0;
    context.new_context = 1;
    context.base = Record->RingPhysical / kContextUnit;
    context.timesync_ena = (KepGetOffloadMode(Handle) & DORV_OFFLOAD_TIMESYNC) != 0 ? 1 : 0;
    context.elem_16 = 0;
    context.elem_18 = 0;
    context.elem_19 = 0;
    context.head_wb_ena = headWriteBack ? 1 : 0;
    context.qlen = static_cast<uint16_t>(Record->DescriptorCount);
    context.head_wb_addr = headWriteBack ? Record->HeadWriteBackPhysical : 0;
    context.rdylist = hw->vsi_info.qs_handle;
    context.rdylist_act = 0;
    context.elem_52 = 1;
    context.elem_53 = 1;
    if (dorv_clear_lan_tx_queue_context(hw, static_cast<uint16_t>(Queue)) != DORV_SUCCESS ||
        dorv_set_lan_tx_queue_context(hw, static_cast<uint16_t>(Queue), &context) != DORV_SUCCESS) {
        return KEP_STATUS_CONFIGURATION_FAILED;
    }
    return _KepDorvEnableQueue(Handle, Queue, 1);
}

KEP_STATUS _KepDorvSetupReceiveQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue)
{
    struct dorv_hw *hw = _KepDorvHw(Handle);
    DORV_QUEUE *queue = _KepDorvRxQueue(Handle, Queue);
    if (queue == nullptr || queue->Ring == nullptr) {
        return KEP_SUCCESS;
    }
    const uint32_t bytes = queue->DescriptorCount * DORV_DESCRIPTOR_BYTES;
    std::vector<uint8_t> ring(bytes, 0);
    std::memset(queue->ShadowRing, 0, bytes);
    const uint32_t descriptors = ReceiveDescriptors(queue);
    const uint32_t step = queue->Rx.DescriptorType == DORV_RX_DESCRIPTOR_32 ? 2 : 1;
    for (uint32_t d = 0; d < descriptors; d++) {
        const uint32_t slot = d * step;
        const bool buffer = queue->BufferPhysical != nullptr && slot < queue->BufferCount;
        KepPutLe64(ring.data() + slot * DORV_DESCRIPTOR_BYTES, buffer ? queue->BufferPhysical[slot] : 0);
    }
    DorvToDevice(queue->Ring, ring.data(), bytes);
    const uint32_t size = _KepDorvBufferSize();
    struct dorv_hmc_obj_rxq context = {};
    context.head = 0;
    context.base = queue->RingPhysical / kContextUnit;
    context.qlen = static_cast<uint16_t>(descriptors);
    context.dbuff = static_cast<uint16_t>(size / kContextUnit);
    context.hbuff = 0;
    context.dtype = 0;
    context.dsize = static_cast<uint8_t>(queue->Rx.DescriptorType);
    context.crcstrip = 1;
    context.rxmax = kRxMaxFrameBuffers * size;
    if (dorv_clear_lan_rx_queue_context(hw, static_cast<uint16_t>(Queue)) != DORV_SUCCESS ||
        dorv_set_lan_rx_queue_context(hw, static_cast<uint16_t>(Queue), &context) != DORV_SUCCESS) {
        return KEP_STATUS_CONFIGURATION_FAILED;
    }
    (void)KepWriteMacRegister32(Handle, DORV_QRX_TAIL(Queue), 0);
    queue->Rx.TailValue = descriptors - 1;
    (void)KepWriteMacRegister32(Handle, DORV_QRX_TAIL(Queue), queue->Rx.TailValue);
    const KEP_STATUS status = _KepDorvEnableQueue(Handle, Queue, 0);
    queue->NextToClean = 0;
    return status;
}

KEP_STATUS _KepDorvSetupQueues(KEP_ADAPTER_HANDLE Handle)
{
    const uint32_t count = _KepDorvHw(Handle)->tx_queue_count;
    for (uint32_t q = 0; q < count; q++) {
        DORV_QUEUE *queue = _KepDorvTxQueue(Handle, q);
        if (queue != nullptr && queue->Ring != nullptr) {
            (void)_KepDorvSetupTransmitQueue(Handle, q, queue);
        }
    }
    (void)_KepDorvSetupReceiveQueue(Handle, 0);
    return KEP_SUCCESS;
}

KEP_STATUS _KepDorvSetCurrentTxQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue)
{
    DORV_QUEUE *queue = _KepDorvTxQueue(Handle, Queue);
    if (queue == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    _KepDorvHw(Handle)->current_tx_queue = Queue;
    if (queue->Ring == nullptr) {
        KEP_STATUS status = _KepDorvAllocateTransmitResourcesPerQueue(Handle, Queue, DORV_DEFAULT_AMOUNT);
        if (status == KEP_SUCCESS) {
            status = _KepDorvSetupTransmitQueue(Handle, Queue, queue);
        }
        if (status != KEP_SUCCESS) {
            return status;
        }
    }
    return KepIsQueueEnabled(Handle, Queue, true) ? KEP_SUCCESS : _KepDorvEnableQueue(Handle, Queue, 1);
}

KEP_STATUS _KepDorvSetCurrentRxQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue)
{
    DORV_QUEUE *queue = _KepDorvRxQueue(Handle, Queue);
    if (queue == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    _KepDorvHw(Handle)->current_rx_queue = Queue;
    if (queue->Ring == nullptr) {
        KEP_STATUS status = _KepDorvAllocateReceiveResourcesPerQueue(Handle, Queue, DORV_DEFAULT_AMOUNT);
        if (status == KEP_SUCCESS) {
            status = _KepDorvSetupReceiveQueue(Handle, Queue);
        }
        if (status != KEP_SUCCESS) {
            return status;
        }
    }
    return KepIsQueueEnabled(Handle, Queue, false) ? KEP_SUCCESS : _KepDorvEnableQueue(Handle, Queue, 0);
}

KEP_STATUS _KepDorvGetCurrentRxQueueRecord(KEP_ADAPTER_HANDLE Handle, void *Record)
{
    return CopyRecord(_KepDorvRxQueue(Handle, _KepDorvHw(Handle)->current_rx_queue), Record);
}

KEP_STATUS _KepDorvGetRxQueueRecord(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, void *Record)
{
    return CopyRecord(_KepDorvRxQueue(Handle, Queue), Record);
}

KEP_STATUS _KepDorvGetCurrentTxQueueRecord(KEP_ADAPTER_HANDLE Handle, void *Record)
{
    return CopyRecord(_KepDorvTxQueue(Handle, _KepDorvHw(Handle)->current_tx_queue), Record);
}

KEP_STATUS _KepDorvGetTxQueueRecord(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, void *Record)
{
    return CopyRecord(_KepDorvTxQueue(Handle, Queue), Record);
}

KEP_STATUS _KepDorvGetTxResourceAllocationAmount(KEP_ADAPTER_HANDLE Handle, uint32_t *Amount)
{
    return AllocationAmount(_KepDorvTxQueue(Handle, _KepDorvHw(Handle)->current_tx_queue), Amount);
}

KEP_STATUS _KepDorvGetRxResourceAllocationAmount(KEP_ADAPTER_HANDLE Handle, uint32_t *Amount)
{
    return AllocationAmount(_KepDorvRxQueue(Handle, _KepDorvHw(Handle)->current_rx_queue), Amount);
}

KEP_STATUS _KepDorvSetRxDescriptorType(KEP_ADAPTER_HANDLE Handle, uint32_t Type)
{
    if (Type != DORV_RX_DESCRIPTOR_16 && Type != DORV_RX_DESCRIPTOR_32) {
        return KEP_INVALID_PARAMETER;
    }
    const uint32_t count = _KepDorvHw(Handle)->rx_queue_count;
    KEP_STATUS result = KEP_SUCCESS;
    for (uint32_t q = 0; q < count; q++) {
        DORV_QUEUE *queue = _KepDorvRxQueue(Handle, q);
        if (queue == nullptr || queue->Rx.DescriptorType == Type) {
            continue;
        }
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Setting descriptor type %d in queue %d\n", static_cast<int>(Type),
                      static_cast<int>(q));
        queue->Rx.DescriptorType = Type;
        if (queue->Ring != nullptr) {
            // The device takes a new context only while the queue is off.
            KEP_STATUS status = _KepDorvDisableQueue(Handle, q, 0);
            if (status == KEP_SUCCESS) {
                status = _KepDorvSetupReceiveQueue(Handle, q);
            }
            if (status != KEP_SUCCESS) {
                result = status;
            }
        }
    }
    return result;
}

uint32_t _KepDorvGetRxDescriptorType(KEP_ADAPTER_HANDLE Handle)
{
    const uint32_t current = _KepDorvHw(Handle)->current_rx_queue;
    const DORV_QUEUE *queue = _KepDorvRxQueue(Handle, current);
    const uint32_t type = queue != nullptr ? queue->Rx.DescriptorType : DORV_RX_DESCRIPTOR_16;
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "Getting RX descriptor type %d for queue %d\n", static_cast<int>(type),
                  static_cast<int>(current));
    return type;
}

KEP_STATUS _KepDorvGetMaxPacketSize(KEP_ADAPTER_HANDLE Handle, uint32_t *Size)
{
    const uint32_t buffer = _KepDorvBufferSize();
    const uint32_t frame = KepReadMacRegister32Value(Handle, DORV_PRTGL_SAH) >> kFrameSizeShift;
    const uint32_t limit = frame > kCrcBytes ? frame - kCrcBytes : 0;
    const uint32_t size = buffer < limit ? buffer : limit;
    _KepDorvAdapter(Handle)->ApiState.MaxPacketSize = size;
    if (Size != nullptr) {
        *Size = size;
    }
    return KEP_SUCCESS;
}
