// The completion queue of the 100-gigabit completion-queue transmit method:
// a free queue number found by its zero base registers, associated with the
// port, 32 entries of 64 bytes in DMA memory and their registers; its
// release; and the confirmation of a transmission from its sixteen cached
// completions, with the free-descriptor count kept from the last completion.
#include "devicegen_ops_i.h"
#include "kepmemoryaccess.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "keptxrx.h"
#include "sivo_i.h"
#include "sivo_port.h"
#include "sivo_svc_i.h"
#include "sivo_txrx.h"
#include "sivo_txrx_state.h"
#include "sivo_type.h"

namespace {
constexpr uint32_t kCqQueues = 512;
constexpr uint32_t kCqEntries = 32;
constexpr uint32_t kCqEntryBytes = 64;
constexpr uint32_t kCqAlignment = 4096;
constexpr uint32_t kCqPortValid = 1u << 14;
constexpr uint32_t kCqCachedCompletions = 16;


void ClearRegisters(KEP_ADAPTER_HANDLE Handle, uint32_t Number)
{
    (void)_KepSivoWriteMacRegister32(Handle, SIVO_REG_CQ_BASE_LOW(Number), 0);
    (void)_KepSivoWriteMacRegister32(Handle, SIVO_REG_CQ_BASE_HIGH(Number), 0);
    (void)_KepSivoWriteMacRegister32(Handle, SIVO_REG_CQ_LENGTH(Number), 0);
    (void)_KepSivoWriteMacRegister32(Handle, SIVO_REG_CQ_PORT(Number), 0);
}
} // namespace

KEP_STATUS _KepSivoInitializeCompletionQueue(KEP_ADAPTER_HANDLE Handle)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepSivoGetAdapter(Handle);
    sivo_hw *hw = _KepSivoGetHw(Handle);
    SIVO_TXRX_STATE *state = _KepSivoTxRxOf(Handle);
    if (adapter == nullptr || hw == nullptr || state == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (adapter->ApiState.TxResourceCalculationMethod != SIVO_RESOURCE_METHOD_COMPLETION_QUEUE) {
        SIVO_MODULE_LOG("Resource method is not set to completion queue\n");
        return KEP_STATUS_RESOURCE_UNAVAILABLE;
    }
    if (state->Cq.Initialized != 0) {
        SIVO_MODULE_LOG("Completion queue already initialized, skipping...\n");
        return KEP_SUCCESS;
    }
    uint32_t number = 0;
    while (number < kCqQueues &&
           (_KepSivoTxRxRead(Handle, SIVO_REG_CQ_BASE_LOW(number)) != 0 || _KepSivoTxRxRead(Handle, SIVO_REG_CQ_BASE_HIGH(number)) != 0)) {
        number++;
    }
    if (number == kCqQueues) {
        return KEP_STATUS_RESOURCE_UNAVAILABLE;
    }
    const uint32_t port = hw->port_info != nullptr ? hw->port_info->lport : 0;
    KEP_STATUS status = _KepSivoWriteMacRegister32(Handle, SIVO_REG_CQ_PORT(number), (port & 0xFFu) | kCqPortValid);
    if (status != KEP_SUCCESS) {
        return status;
    }
    uint64_t physical = 0;
    void *memory = KepAllocateDeviceDmaMemory(Handle, kCqEntries * kCqEntryBytes, kCqAlignment, &physical);
    if (memory == nullptr) {
        ClearRegisters(Handle, number);
        return KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
    }
    (void)KepKMemset(memory, 0, kCqEntries * kCqEntryBytes);
    status = _KepSivoWriteMacRegister32(Handle, SIVO_REG_CQ_BASE_LOW(number), static_cast<uint32_t>(physical));
    if (status == KEP_SUCCESS) {
        status = _KepSivoWriteMacRegister32(Handle, SIVO_REG_CQ_BASE_HIGH(number), static_cast<uint32_t>(physical >> 32));
    }
    if (status == KEP_SUCCESS) {
        status = _KepSivoWriteMacRegister32(Handle, SIVO_REG_CQ_LENGTH(number), kCqEntries);
    }
    if (status != KEP_SUCCESS) {
        KepFreeDeviceDmaMemory(Handle, memory);
        ClearRegisters(Handle, number);
        return status;
    }
    state->Cq.Initialized = 1;
    state->Cq.Physical = physical;
    state->Cq.Virtual = memory;
    state->Cq.Entries = kCqEntries;
    state->Cq.Number = number;
    state->Cq.LastGeneration = _KepSivoTxRxRead(Handle, SIVO_REG_CQ_GENERATION(number)) & 1u;
    return KEP_SUCCESS;
}

void _KepSivoReleaseCompletionQueue(KEP_ADAPTER_HANDLE Handle)
{
    SIVO_TXRX_STATE *state = _KepSivoTxRxOf(Handle);
    if (state == nullptr || state->Cq.Initialized == 0) {
        return;
    }
    const uint32_t number = state->Cq.Number;
    if (_KepSivoWriteMacRegister32(Handle, SIVO_REG_CQ_BASE_LOW(number), 0) != KEP_SUCCESS ||
        _KepSivoWriteMacRegister32(Handle, SIVO_REG_CQ_BASE_HIGH(number), 0) != KEP_SUCCESS ||
        _KepSivoWriteMacRegister32(Handle, SIVO_REG_CQ_LENGTH(number), 0) != KEP_SUCCESS) {
        SIVO_MODULE_LOG("Cannot clear physical address of CQ\n");
    }
    if (state->Cq.Virtual != nullptr) {
        KepFreeDeviceDmaMemory(Handle, state->Cq.Virtual);
    } else {
        SIVO_MODULE_LOG("Cannot release memory\n");
    }
    state->Cq = SIVO_TXRX_CQ{};
}

KEP_STATUS _KepSivoGetTransmitDescriptorCountOnQueueCq(KEP_ADAPTER_HANDLE, uint32_t, uint32_t *)
{
    return KEP_STATUS_NOT_SET; // counted through the completion queue
}

uint32_t _KepSivoCompletionQueueFree(KEP_ADAPTER_HANDLE Handle, uint32_t Queue)
{
    SIVO_TX_QUEUE *queue = _KepSivoTxQueueOf(Handle, Queue);
    if (queue == nullptr) {
        return 0;
    }
    // The descriptors from the tail up to the one before the last completed head.
    return (queue->LastHead + queue->Count - queue->NextToUse - 1) % queue->Count;
}

void _KepSivoRememberCompletionGeneration(KEP_ADAPTER_HANDLE Handle)
{
    SIVO_TXRX_STATE *state = _KepSivoTxRxOf(Handle);
    if (state != nullptr && state->Cq.Initialized != 0) {
        state->Cq.LastGeneration = _KepSivoTxRxRead(Handle, SIVO_REG_CQ_GENERATION(state->Cq.Number)) & 1u;
    }
}

KEP_STATUS _KepSivoConfirmTransmitCq(KEP_ADAPTER_HANDLE Handle, uint32_t Queue)
{
    SIVO_TXRX_STATE *state = _KepSivoTxRxOf(Handle);
    SIVO_TX_QUEUE *queue = _KepSivoTxQueueOf(Handle, Queue);
    if (queue == nullptr || state == nullptr || state->Cq.Initialized == 0) {
        return KEP_STATUS_RESOURCE_UNAVAILABLE;
    }
    const uint32_t number = state->Cq.Number;
    for (uint32_t attempt = 0; attempt <= queue->Count; attempt++) {
        const uint32_t generation = _KepSivoTxRxRead(Handle, SIVO_REG_CQ_GENERATION(number)) & 1u;
        if (generation != state->Cq.LastGeneration) {
            for (uint32_t k = 0; k < kCqCachedCompletions; k++) {
                const uint32_t entry = _KepSivoTxRxRead(Handle, SIVO_REG_CQ_CACHE(k, number));
                if ((entry & SIVO_CQ_ENTRY_QUEUE_MASK) != Queue) {
                    continue;
                }
                const uint32_t seen = (entry >> SIVO_CQ_ENTRY_GENERATION_SHIFT) & 1u;
                if (seen != generation) {
                    SIVO_MODULE_LOG("Found TxQueueID (%d) in the cache, but it has different generation: %d != %d\n",
                        static_cast<int>(Queue), static_cast<int>(seen), static_cast<int>(generation));
                    return KEP_STATUS_RESOURCE_UNAVAILABLE;
                }
                const uint32_t type = entry >> SIVO_CQ_ENTRY_TYPE_SHIFT;
                if (type >= 1 && type <= 3) {
                    // Everything up to the completed descriptor is done:
                    // its buffers go back and the head moves past it.
                    const uint32_t done = ((entry >> SIVO_CQ_ENTRY_INDEX_SHIFT) & SIVO_CQ_ENTRY_INDEX_MASK) %
                                          queue->Count;
                    for (uint32_t i = queue->LastHead; ; i = (i + 1) % queue->Count) {
                        KepReleaseDescriptorBuffer(Handle, queue->BufferIndexes, i, Queue);
                        if (i == done) {
                            break;
                        }
                    }
                    queue->LastHead = (done + 1) % queue->Count;
                    state->Cq.LastGeneration = generation;
                    return KEP_SUCCESS;
                }
            }
        }
        KepDelayMicroseconds(1);
    }
    return KEP_STATUS_TRANSMIT_TIMED_OUT;
}
