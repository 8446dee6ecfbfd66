// Queue resources of the 100-gigabit module: the queue records, the
// descriptor rings, host shadows, buffer tables, receive buffers and the
// head write-back word in device DMA memory, their allocation with the
// default counts, and their release. A queue whose allocation fails is
// freed again, so no half-built queue remains.
#include <algorithm>
#include <cstring>

#include "devicegen_ops_i.h"
#include "kepmemoryaccess.h"
#include "kepos_debug.h"
#include "kepos_memory.h"
#include "keptxrx.h"
#include "sivo_i.h"
#include "sivo_lan_txq.h"
#include "sivo_svc_i.h"
#include "sivo_txrx.h"
#include "sivo_txrx_state.h"
#include "sivo_type.h"

namespace {
constexpr uint32_t kRingAlignment = 4096;
constexpr uint32_t kHeadWordAlignment = 16;
constexpr uint32_t kDefaultRequest = 0xFFFFFFFFu;


bool IsDefault(uint32_t Count) { return Count == 0 || Count == kDefaultRequest; }

// Rounded up to a multiple of 8 (0 when that overflows).
uint32_t RoundToEight(uint32_t Count) { return Count > 0xFFFFFFF8u ? 0 : (Count + 7u) & ~7u; }

void FreeTransmitQueue(KEP_ADAPTER_HANDLE Handle, SIVO_TX_QUEUE *Queue, uint32_t Number)
{
    _KepSivoRemoveTransmitQueue(Handle, Number);
    if (Queue->Ring != nullptr) {
        KepFreeDeviceDmaMemory(Handle, Queue->Ring);
    }
    if (Queue->HeadWriteBack != nullptr) {
        KepFreeDeviceDmaMemory(Handle, Queue->HeadWriteBack);
    }
    if (Queue->BufferIndexes != nullptr) {
        for (uint32_t i = 0; i < Queue->Count; i++) {
            if (Queue->BufferIndexes[i] != SIVO_NO_BUFFER) {
                KepReleaseDescriptorBuffer(Handle, Queue->BufferIndexes, i, Number);
            }
        }
        KEP_FREE(Queue->BufferIndexes);
    }
    if (Queue->Shadow != nullptr) {
        KEP_FREE(Queue->Shadow);
    }
    *Queue = SIVO_TX_QUEUE{};
}

void FreeReceiveQueue(KEP_ADAPTER_HANDLE Handle, SIVO_RX_QUEUE *Queue)
{
    if (Queue->Ring != nullptr) {
        KepFreeDeviceDmaMemory(Handle, Queue->Ring);
    }
    if (Queue->Buffers != nullptr) {
        for (uint32_t i = 0; i < Queue->BufferCount; i++) {
            if (Queue->Buffers[i] != nullptr) {
                KepFreeDeviceDmaMemory(Handle, Queue->Buffers[i]);
            }
        }
        KEP_FREE(Queue->Buffers);
    }
    if (Queue->BufferPhysical != nullptr) {
        KEP_FREE(Queue->BufferPhysical);
    }
    if (Queue->Shadow != nullptr) {
        KEP_FREE(Queue->Shadow);
    }
    const uint32_t type = Queue->DescriptorType;
    *Queue = SIVO_RX_QUEUE{};
    Queue->DescriptorType = type;
}

// The device forgets a receive ring before its memory goes.
void ClearReceiveContext(KEP_ADAPTER_HANDLE Handle, const SIVO_RX_QUEUE *Queue, uint32_t Number)
{
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (hw != nullptr && Queue->Ring != nullptr) {
        (void)sivo_clear_rxq_context(hw, Number);
    }
}

KEP_STATUS FailTransmitQueue(KEP_ADAPTER_HANDLE Handle, SIVO_TX_QUEUE *Queue, uint32_t Number)
{
    SIVO_MODULE_LOG("ERROR: TX Recource allocation failed.\n");
    FreeTransmitQueue(Handle, Queue, Number);
    return KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
}

KEP_STATUS FailReceiveQueue(KEP_ADAPTER_HANDLE Handle, SIVO_RX_QUEUE *Queue)
{
    SIVO_MODULE_LOG("ERROR: RX Recource allocation failed.\n");
    FreeReceiveQueue(Handle, Queue);
    return KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
}
} // namespace

SIVO_TXRX_STATE *_KepSivoTxRxOf(KEP_ADAPTER_HANDLE Handle)
{
    sivo_hw *hw = _KepSivoGetHw(Handle);
    return hw != nullptr ? hw->txrx : nullptr;
}

SIVO_TX_QUEUE *_KepSivoTxQueueOf(KEP_ADAPTER_HANDLE Handle, uint32_t Queue)
{
    SIVO_TXRX_STATE *state = _KepSivoTxRxOf(Handle);
    if (state == nullptr || Queue >= state->TxCount || state->Tx[Queue].Ring == nullptr) {
        return nullptr;
    }
    return &state->Tx[Queue];
}

SIVO_RX_QUEUE *_KepSivoRxQueueOf(KEP_ADAPTER_HANDLE Handle, uint32_t Queue)
{
    SIVO_TXRX_STATE *state = _KepSivoTxRxOf(Handle);
    if (state == nullptr || Queue >= state->RxCount || state->Rx[Queue].Ring == nullptr) {
        return nullptr;
    }
    return &state->Rx[Queue];
}

uint32_t _KepSivoTxRxRead(KEP_ADAPTER_HANDLE Handle, uint32_t Offset)
{
    uint32_t value = 0;
    (void)_KepSivoReadMacRegister32(Handle, Offset, &value);
    return value;
}

KEP_STATUS _KepSivoAllocateTransmitResourcesPerQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, uint32_t Count)
{
    SIVO_TXRX_STATE *state = _KepSivoTxRxOf(Handle);
    if (state == nullptr || Queue >= state->TxCount) {
        return KEP_INVALID_PARAMETER;
    }
    SIVO_TX_QUEUE *queue = &state->Tx[Queue];
    if (queue->Ring == nullptr) {
        const uint32_t count = IsDefault(Count) ? SIVO_TX_DEFAULT_COUNT : RoundToEight(Count);
        if (count == 0) {
            return FailTransmitQueue(Handle, queue, Queue);
        }
        queue->Ring = KepAllocateDeviceDmaMemory(Handle, count * SIVO_TX_DESC_BYTES, kRingAlignment,
                                                 &queue->RingPhysical);
        queue->Shadow = static_cast<uint8_t *>(KEP_ALLOCATE(count * SIVO_TX_DESC_BYTES));
        queue->BufferIndexes = static_cast<uint32_t *>(KEP_ALLOCATE(count * sizeof(uint32_t)));
        queue->Count = count;
        if (queue->Ring == nullptr || queue->Shadow == nullptr || queue->BufferIndexes == nullptr) {
            return FailTransmitQueue(Handle, queue, Queue);
        }
        (void)KepKMemset(queue->Ring, 0, count * SIVO_TX_DESC_BYTES);
        std::memset(queue->Shadow, 0, count * SIVO_TX_DESC_BYTES);
        for (uint32_t i = 0; i < count; i++) {
            queue->BufferIndexes[i] = SIVO_NO_BUFFER;
        }
        queue->Free = count;
    }
    if (queue->HeadWriteBack == nullptr) {
        queue->HeadWriteBack =
            KepAllocateDeviceDmaMemory(Handle, 4, kHeadWordAlignment, &queue->HeadWriteBackPhysical);
        if (queue->HeadWriteBack == nullptr) {
            return FailTransmitQueue(Handle, queue, Queue);
        }
        (void)KepKMemset(queue->HeadWriteBack, 0, 4);
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepSivoAllocateReceiveResourcesPerQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, uint32_t Count)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepSivoGetAdapter(Handle);
    SIVO_TXRX_STATE *state = _KepSivoTxRxOf(Handle);
    if (state == nullptr || Queue >= state->RxCount) {
        return KEP_INVALID_PARAMETER;
    }
    SIVO_RX_QUEUE *queue = &state->Rx[Queue];
    if (queue->Ring != nullptr) {
        return KEP_SUCCESS;
    }
    const uint32_t count = IsDefault(Count) ? SIVO_RX_DEFAULT_COUNT : RoundToEight(Count);
    if (count == 0) {
        return FailReceiveQueue(Handle, queue);
    }
    queue->Ring = KepAllocateDeviceDmaMemory(Handle, count * SIVO_RX_DESC_BYTES, kRingAlignment, &queue->RingPhysical);
    queue->Shadow = static_cast<uint8_t *>(KEP_ALLOCATE(count * SIVO_RX_DESC_BYTES));
    queue->BufferPhysical = static_cast<uint64_t *>(KEP_ALLOCATE(count * sizeof(uint64_t)));
    queue->Buffers = static_cast<void **>(KEP_ALLOCATE(count * sizeof(void *)));
    queue->Count = count;
    if (queue->Ring == nullptr || queue->Shadow == nullptr || queue->BufferPhysical == nullptr ||
        queue->Buffers == nullptr) {
        return FailReceiveQueue(Handle, queue);
    }
    (void)KepKMemset(queue->Ring, 0, count * SIVO_RX_DESC_BYTES);
    std::memset(queue->Shadow, 0, count * SIVO_RX_DESC_BYTES);
    std::memset(queue->Buffers, 0, count * sizeof(void *));
    std::memset(queue->BufferPhysical, 0, count * sizeof(uint64_t));
    queue->BufferCount = count;
    for (uint32_t i = 0; i < count; i++) {
        queue->Buffers[i] =
            KepAllocateDeviceDmaMemory(Handle, adapter->ApiState.MaxPacketSize, kRingAlignment, &queue->BufferPhysical[i]);
        if (queue->Buffers[i] == nullptr) {
            return FailReceiveQueue(Handle, queue);
        }
        (void)KepKMemset(queue->Buffers[i], 0, adapter->ApiState.MaxPacketSize);
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepSivoAllocateTransmitResources(KEP_ADAPTER_HANDLE Handle, uint32_t Count, uint64_t)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepSivoGetAdapter(Handle);
    SIVO_TXRX_STATE *state = _KepSivoTxRxOf(Handle);
    if (adapter == nullptr || state == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (adapter->TransmitPoolCount == 0) {
        const uint32_t buffers = IsDefault(Count) ? std::max(SIVO_TX_MIN_BUFFERS, state->TxCount) : Count;
        const KEP_STATUS status = _KepAllocateTransmitBuffers(Handle, buffers, SIVO_MAX_PACKET_SIZE, kRingAlignment);
        if (status != KEP_SUCCESS && status != KEP_STATUS_PARTIAL_ALLOCATION) {
            return status;
        }
    }
    for (uint32_t queue = 0; queue < state->TxCount; queue++) {
        const KEP_STATUS status = _KepSivoAllocateTransmitResourcesPerQueue(Handle, queue, Count);
        if (status != KEP_SUCCESS) {
            SIVO_MODULE_LOG("ERROR: Cannot allocate resources for all queues (%d), stopped at Q %d\n",
                static_cast<int>(state->TxCount), static_cast<int>(queue));
            return status;
        }
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepSivoAllocateReceiveResources(KEP_ADAPTER_HANDLE Handle, uint32_t Count, uint64_t)
{
    if (_KepSivoTxRxOf(Handle) == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    return _KepSivoAllocateReceiveResourcesPerQueue(Handle, 0, Count);
}

void _KepSivoFreeTransmitResourcesPerQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue)
{
    SIVO_TXRX_STATE *state = _KepSivoTxRxOf(Handle);
    if (state != nullptr && Queue < state->TxCount) {
        FreeTransmitQueue(Handle, &state->Tx[Queue], Queue);
    }
}

KEP_STATUS _KepSivoFreeReceiveResourcesPerQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue)
{
    SIVO_TXRX_STATE *state = _KepSivoTxRxOf(Handle);
    if (state == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Queue >= state->RxCount) {
        return KEP_INVALID_PARAMETER;
    }
    if (_KepSivoIsQueueEnabled(Handle, Queue, false)) {
        return KEP_STATUS_QUEUE_DISABLE_FAILED;
    }
    ClearReceiveContext(Handle, &state->Rx[Queue], Queue);
    FreeReceiveQueue(Handle, &state->Rx[Queue]);
    return KEP_SUCCESS;
}

KEP_STATUS _KepSivoFreeTransmitResources(KEP_ADAPTER_HANDLE Handle)
{
    SIVO_TXRX_STATE *state = _KepSivoTxRxOf(Handle);
    if (state == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    for (uint32_t queue = 0; queue < state->TxCount; queue++) {
        FreeTransmitQueue(Handle, &state->Tx[queue], queue);
    }
    (void)_KepFreeTransmitBuffers(Handle);
    return KEP_SUCCESS;
}

KEP_STATUS _KepSivoFreeReceiveResources(KEP_ADAPTER_HANDLE Handle)
{
    SIVO_TXRX_STATE *state = _KepSivoTxRxOf(Handle);
    if (state == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    _KepSivoDisableReceiveQueues(Handle);
    for (uint32_t queue = 0; queue < state->RxCount; queue++) {
        ClearReceiveContext(Handle, &state->Rx[queue], queue);
        FreeReceiveQueue(Handle, &state->Rx[queue]);
    }
    return KEP_SUCCESS;
}

void _KepSivoDisableReceiveQueues(KEP_ADAPTER_HANDLE Handle)
{
    SIVO_TXRX_STATE *state = _KepSivoTxRxOf(Handle);
    for (uint32_t queue = 0; state != nullptr && queue < state->RxCount; queue++) {
        if (state->Rx[queue].Ring != nullptr) {
            (void)_KepSivoDisableReceiveQueue(Handle, queue);
        }
    }
}

void _KepSivoReleaseTxRx(KEP_ADAPTER_HANDLE Handle)
{
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (hw == nullptr || hw->txrx == nullptr) {
        return;
    }
    (void)_KepSivoFreeReceiveResources(Handle);
    (void)_KepSivoFreeTransmitResources(Handle);
    _KepSivoReleaseCompletionQueue(Handle);
    KEP_FREE(hw->txrx->Tx);
    KEP_FREE(hw->txrx->Rx);
    KEP_FREE(hw->txrx);
    hw->txrx = nullptr;
}
