// The 100-gigabit module's transmit/receive preparation, start, stop and
// release, and its queue selection and facts: the maximum packet size,
// PXE mode switched off, the queue records made at preparation, the rings
// set up at start and given back at stop and release.
#include <algorithm>
#include <cstring>

#include "kepmemoryaccess.h"
#include "kepos_debug.h"
#include "kepos_memory.h"
#include "keptxrx.h"
#include "sivo_i.h"
#include "sivo_svc_i.h"
#include "sivo_txrx.h"
#include "sivo_txrx_state.h"
#include "sivo_type.h"

namespace {

// The queue counts the function's capabilities give, at least one each.
uint32_t AtLeastOne(uint32_t Count) { return Count == 0 ? 1u : Count; }

KEP_STATUS MakeQueueRecords(KEP_ADAPTER_HANDLE Handle, sivo_hw *hw)
{
    if (hw->txrx != nullptr) {
        return KEP_SUCCESS;
    }
    auto *state = static_cast<SIVO_TXRX_STATE *>(KEP_ALLOCATE(sizeof(SIVO_TXRX_STATE)));
    if (state == nullptr) {
        return KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
    }
    *state = SIVO_TXRX_STATE{};
    state->TxCount = AtLeastOne(hw->func_caps.common_cap.num_txq);
    state->RxCount = AtLeastOne(hw->func_caps.common_cap.num_rxq);
    state->Tx = static_cast<SIVO_TX_QUEUE *>(KEP_ALLOCATE(sizeof(SIVO_TX_QUEUE) * state->TxCount));
    state->Rx = static_cast<SIVO_RX_QUEUE *>(KEP_ALLOCATE(sizeof(SIVO_RX_QUEUE) * state->RxCount));
    if (state->Tx == nullptr || state->Rx == nullptr) {
        if (state->Tx != nullptr) {
            KEP_FREE(state->Tx);
        }
        if (state->Rx != nullptr) {
            KEP_FREE(state->Rx);
        }
        KEP_FREE(state);
        return KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
    }
    for (uint32_t i = 0; i < state->TxCount; i++) {
        state->Tx[i] = SIVO_TX_QUEUE{};
    }
    for (uint32_t i = 0; i < state->RxCount; i++) {
        state->Rx[i] = SIVO_RX_QUEUE{};
    }
    hw->txrx = state;
    (void)Handle;
    return KEP_SUCCESS;
}
} // namespace

KEP_STATUS _KepSivoSetMaxPacketSize(KEP_ADAPTER_HANDLE Handle, uint32_t *Size)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepSivoGetAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    adapter->ApiState.MaxPacketSize = std::min(KepGetMaximumDmaBufferSize(), SIVO_MAX_PACKET_SIZE);
    if (Size != nullptr) {
        *Size = adapter->ApiState.MaxPacketSize;
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepSivoGetMaxPacketSize(KEP_ADAPTER_HANDLE Handle, uint32_t *Size)
{
    return _KepSivoSetMaxPacketSize(Handle, Size);
}

KEP_STATUS _KepSivoSetPxeMode(KEP_ADAPTER_HANDLE Handle, bool Enable)
{
    if (_KepSivoGetAdapter(Handle) == nullptr) {
        SIVO_MODULE_LOG("Cannot disable PXE mode - Handle is invalid");
        return KEP_INVALID_PARAMETER;
    }
    if (Enable) {
        SIVO_MODULE_LOG("Cannot enable PXE mode - Feature not supported");
        return KEP_STATUS_NOT_SUPPORTED_IN_MODE;
    }
    const KEP_STATUS status = _KepSivoWriteMacRegister32(Handle, SIVO_REG_PXE_MODE, 1);
    if (status != KEP_SUCCESS) {
        SIVO_MODULE_LOG("Cannot disable PXE mode - Write error %s", KepGetStatusCodeText(status));
    }
    return status;
}

KEP_STATUS _KepSivoInitializeAdapterTxRx(KEP_ADAPTER_STRUCTURE *Adapter)
{
    KEP_ADAPTER_HANDLE handle = Adapter;
    sivo_hw *hw = _KepSivoGetHw(handle);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    (void)_KepSivoSetMaxPacketSize(handle, nullptr);
    KEP_STATUS status = _KepSivoSetPxeMode(handle, false);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (_KepSivoSetDefaultLinkSettings(handle, &Adapter->LinkSettings) != KEP_SUCCESS) {
        SIVO_MODULE_LOG("ERROR: Cannot set default link settings.\n");
    }
    return MakeQueueRecords(handle, hw);
}

KEP_STATUS _KepSivoSetupTxRxResources(KEP_ADAPTER_HANDLE Handle)
{
    SIVO_TXRX_STATE *state = _KepSivoTxRxOf(Handle);
    if (state == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    for (uint32_t queue = 0; queue < state->TxCount; queue++) {
        if (state->Tx[queue].Ring != nullptr && _KepSivoSetupTransmitStructuresPerQueue(Handle, queue) != KEP_SUCCESS) {
            SIVO_MODULE_LOG("ERROR: Could not setup Tx Resources (queue context).\n");
            return KEP_STATUS_CONFIGURATION_FAILED;
        }
    }
    for (uint32_t queue = 0; queue < state->RxCount; queue++) {
        if (state->Rx[queue].Ring == nullptr) {
            continue;
        }
        const KEP_STATUS status = _KepSivoSetupReceiveStructuresPerQueue(Handle, queue);
        if (status != KEP_SUCCESS) {
            SIVO_MODULE_LOG("ERROR: Could not setup Rx Resources (queue context).\n");
            return status;
        }
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepSivoStartAdapterTxRx(KEP_ADAPTER_HANDLE Handle)
{
    sivo_hw *hw = _KepSivoGetHw(Handle);
    if (hw == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    // Every queue gets its rings (the default count) before the VSI and
    // the ring contexts are set up; queues that have them keep them.
    KEP_STATUS status = KepAllocateTransmitResources(Handle, 0, 0);
    if (status != KEP_SUCCESS) {
        SIVO_MODULE_LOG("ERROR: Failed to allocate TX resources 0x%X\n", status);
        return status;
    }
    status = KepAllocateReceiveResources(Handle, 0, 0);
    if (status != KEP_SUCCESS) {
        SIVO_MODULE_LOG("ERROR: Failed to allocate RX resources 0x%X\n", status);
        return status;
    }
    status = _KepSivoInitializeVsi(Handle);
    if (status == KEP_SUCCESS) {
        status = _KepSivoSetupTxRxResources(Handle);
    }
    if (status == KEP_SUCCESS) {
        hw->adapter_started = 1;
    }
    return status;
}

KEP_STATUS _KepSivoStopAdapterTxRx(KEP_ADAPTER_HANDLE Handle)
{
    if (_KepSivoTxRxOf(Handle) == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    _KepSivoDisableReceiveQueues(Handle);
    return _KepSivoReleaseVsi(Handle);
}

// ---- Queue selection and facts --------------------------------------------------------

KEP_STATUS _KepSivoSetCurrentTxQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue)
{
    SIVO_TXRX_STATE *state = _KepSivoTxRxOf(Handle);
    if (state == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Queue >= state->TxCount) {
        return KEP_INVALID_PARAMETER;
    }
    if (state->Tx[Queue].Ring == nullptr) {
        KEP_STATUS status = _KepSivoAllocateTransmitResourcesPerQueue(Handle, Queue, 0);
        if (status == KEP_SUCCESS) {
            status = _KepSivoSetupTransmitStructuresPerQueue(Handle, Queue);
        }
        if (status != KEP_SUCCESS) {
            return status;
        }
    }
    state->CurrentTx = Queue;
    return KEP_SUCCESS;
}

KEP_STATUS _KepSivoSetCurrentRxQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue)
{
    SIVO_TXRX_STATE *state = _KepSivoTxRxOf(Handle);
    if (state == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Queue >= state->RxCount) {
        return KEP_INVALID_PARAMETER;
    }
    if (state->Rx[Queue].Ring == nullptr) {
        KEP_STATUS status = _KepSivoAllocateReceiveResourcesPerQueue(Handle, Queue, 0);
        if (status == KEP_SUCCESS) {
            status = _KepSivoSetupReceiveStructuresPerQueue(Handle, Queue);
        }
        if (status != KEP_SUCCESS) {
            return status;
        }
    }
    state->CurrentRx = Queue;
    return KEP_SUCCESS;
}

uint32_t _KepSivoGetCurrentTxQueue(KEP_ADAPTER_HANDLE Handle)
{
    SIVO_TXRX_STATE *state = _KepSivoTxRxOf(Handle);
    return state != nullptr ? state->CurrentTx : 0;
}

uint32_t _KepSivoGetCurrentRxQueue(KEP_ADAPTER_HANDLE Handle)
{
    SIVO_TXRX_STATE *state = _KepSivoTxRxOf(Handle);
    return state != nullptr ? state->CurrentRx : 0;
}

uint32_t _KepSivoGetTxQueueCount(KEP_ADAPTER_HANDLE Handle)
{
    SIVO_TXRX_STATE *state = _KepSivoTxRxOf(Handle);
    return state != nullptr ? state->TxCount : 0;
}

uint32_t _KepSivoGetRxQueueCount(KEP_ADAPTER_HANDLE Handle)
{
    SIVO_TXRX_STATE *state = _KepSivoTxRxOf(Handle);
    return state != nullptr ? state->RxCount : 0;
}

KEP_STATUS _KepSivoGetTxResourceAllocationAmount(KEP_ADAPTER_HANDLE Handle, uint32_t *Amount)
{
    SIVO_TXRX_STATE *state = _KepSivoTxRxOf(Handle);
    if (state == nullptr || state->Tx == nullptr) {
        return KEP_STATUS_RESOURCE_UNAVAILABLE;
    }
    if (Amount == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    *Amount = state->Tx[state->CurrentTx].Count;
    return KEP_SUCCESS;
}

KEP_STATUS _KepSivoGetRxResourceAllocationAmount(KEP_ADAPTER_HANDLE Handle, uint32_t *Amount)
{
    SIVO_TXRX_STATE *state = _KepSivoTxRxOf(Handle);
    if (state == nullptr || state->Rx == nullptr) {
        return KEP_STATUS_RESOURCE_UNAVAILABLE;
    }
    if (Amount == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    *Amount = state->Rx[state->CurrentRx].Count;
    return KEP_SUCCESS;
}

KEP_STATUS _KepSivoSetResourceCalculationMethod(KEP_ADAPTER_HANDLE Handle, uint32_t Method, uint8_t Transmit)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepSivoGetAdapter(Handle);
    if (adapter == nullptr || _KepSivoTxRxOf(Handle) == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    const char *direction = Transmit != 0 ? "transmit" : "receive";
    if (Transmit != 0 && Method == SIVO_RESOURCE_METHOD_COMPLETION_QUEUE) {
        SIVO_MODULE_LOG("Setting transmit resource calculation method to completion queue\n");
        const uint32_t previous = adapter->ApiState.TxResourceCalculationMethod;
        adapter->ApiState.TxResourceCalculationMethod = Method;
        const KEP_STATUS status = _KepSivoInitializeCompletionQueue(Handle);
        if (status != KEP_SUCCESS) {
            adapter->ApiState.TxResourceCalculationMethod = previous;
            SIVO_MODULE_LOG("Completion Queue initialization failure\n");
            return status;
        }
        adapter->FunctionTable.GetTransmitDescriptorCountOnQueue = _KepSivoGetTransmitDescriptorCountOnQueueCq;
        return KEP_SUCCESS;
    }
    const char *name = Method == SIVO_RESOURCE_METHOD_DEFAULT                 ? "default"
                       : Method == SIVO_RESOURCE_METHOD_DESCRIPTOR_WRITEBACK ? "descriptor writeback"
                       : Method == SIVO_RESOURCE_METHOD_HEAD_REGISTER        ? "head writeback"
                                                                             : nullptr;
    if (name == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    SIVO_MODULE_LOG("Setting %s resource calculation method to %s\n", direction, name);
    if (Transmit != 0) {
        adapter->ApiState.TxResourceCalculationMethod = Method;
        adapter->FunctionTable.GetTransmitDescriptorCountOnQueue = _KepSivoGetTransmitDescriptorCountOnQueue;
    } else {
        adapter->ApiState.RxResourceCalculationMethod = Method;
    }
    return KEP_SUCCESS;
}

uint32_t _KepSivoGetSupportedResourceCalculationMethods(KEP_ADAPTER_HANDLE, bool Transmit)
{
    // Transmit: descriptor write-back, the head register and the completion
    // queue; receive: write-back.
    return Transmit ? (SIVO_RESOURCE_METHOD_DESCRIPTOR_WRITEBACK | SIVO_RESOURCE_METHOD_HEAD_REGISTER |
                       SIVO_RESOURCE_METHOD_COMPLETION_QUEUE)
                    : SIVO_RESOURCE_METHOD_DESCRIPTOR_WRITEBACK;
}
