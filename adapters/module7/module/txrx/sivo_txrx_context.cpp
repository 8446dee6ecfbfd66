// The 100-gigabit module's queues in the firmware: a transmit queue is
// added to the module's VSI with its LAN queue context (ring base, port,
// PF, source VSI, length, completion queue) and taken out again when it is
// freed; a receive queue's context registers are cleared and written with
// its ring, buffer size and descriptor size. From these the device knows
// where the rings are.
#include <cstring>

#include "kepadapter.h"
#include "kepbytes.h"
#include "kepos_debug.h"
#include "sivo_i.h"
#include "sivo_lan_txq.h"
#include "sivo_status.h"
#include "sivo_svc_i.h"
#include "sivo_txrx.h"
#include "sivo_txrx_state.h"
#include "sivo_type.h"
#include "sivo_vsi.h"

namespace {
constexpr uint32_t kRingUnit = 128; // context bases and buffer sizes count 128-byte units


// The hardware VSI number of the module's VSI, 0 without one.
uint16_t SourceVsi(sivo_hw *hw)
{
    const sivo_vsi_ctx *ctx = sivo_get_vsi_ctx(hw, SIVO_TXRX_VSI_HANDLE);
    return ctx != nullptr ? ctx->vsi_num : 0;
}
} // namespace

KEP_STATUS _KepSivoAddTransmitQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepSivoGetAdapter(Handle);
    sivo_hw *hw = _KepSivoGetHw(Handle);
    SIVO_TXRX_STATE *state = _KepSivoTxRxOf(Handle);
    if (adapter == nullptr || hw == nullptr || state == nullptr || Queue >= state->TxCount) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    SIVO_TX_QUEUE *queue = &state->Tx[Queue];
    if (queue->NodeId != 0) {
        return KEP_SUCCESS; // in the firmware already, with this ring: freeing a ring takes the queue out first
    }
    const bool completionQueue =
        adapter->ApiState.TxResourceCalculationMethod == SIVO_RESOURCE_METHOD_COMPLETION_QUEUE;
    sivo_tlan_ctx ctx = {};
    ctx.base = queue->RingPhysical / kRingUnit;
    ctx.port_num = hw->port_info != nullptr ? hw->port_info->lport : 0;
    ctx.pf_num = hw->pf_id;
    ctx.vmvf_type = SIVO_TLAN_CTX_VMVF_TYPE_PF;
    ctx.src_vsi = SourceVsi(hw);
    ctx.qlen = static_cast<uint16_t>(queue->Count);
    if (completionQueue) {
        ctx.cmpq_ena = 1;
        ctx.cmpq_id = static_cast<uint16_t>(state->Cq.Number);
    }
    uint8_t group[SIVO_TXQ_GRP_HDR_SIZE + SIVO_TXQ_ENTRY_SIZE] = {};
    group[SIVO_TXQ_GRP_NUM_TXQS] = 1;
    uint8_t *entry = group + SIVO_TXQ_GRP_HDR_SIZE;
    KepPutLe16(entry + SIVO_TXQ_ENTRY_TXQ_ID, static_cast<uint16_t>(Queue));
    sivo_status status =
        sivo_set_ctx(hw, reinterpret_cast<const uint8_t *>(&ctx), entry + SIVO_TXQ_ENTRY_CTX, sivo_tlan_ctx_info);
    if (status != SIVO_SUCCESS) {
        SIVO_MODULE_LOG("Cannot set CTX: %s (%s)\n", _KepSivoGetSharedCodeStatusText(status), _KepSivoGetLastAqErrorText(adapter));
        return KEP_STATUS_CONFIGURATION_FAILED;
    }
    status = sivo_enable_vsi_txq(hw->port_info, SIVO_TXRX_VSI_HANDLE, 0, static_cast<uint16_t>(Queue), 1, group,
                                 sizeof group, nullptr);
    if (status == SIVO_ERR_AQ_ERROR && hw->adminq.sq_last_status == SIVO_AQ_RC_EEXIST) {
        return KEP_SUCCESS; // the queue is in the firmware already
    }
    if (status != SIVO_SUCCESS) {
        SIVO_MODULE_LOG("Cannot add LAN txq: %s (%s)\n", _KepSivoGetSharedCodeStatusText(status),
            _KepSivoGetLastAqErrorText(adapter));
        return KEP_STATUS_CONFIGURATION_FAILED;
    }
    queue->QueueId = Queue;
    queue->NodeId = KepGetLe32(entry + SIVO_TXQ_ENTRY_Q_TEID);
    return KEP_SUCCESS;
}

void _KepSivoRemoveTransmitQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue)
{
    sivo_hw *hw = _KepSivoGetHw(Handle);
    SIVO_TXRX_STATE *state = _KepSivoTxRxOf(Handle);
    if (hw == nullptr || state == nullptr || Queue >= state->TxCount || state->Tx[Queue].NodeId == 0) {
        return;
    }
    SIVO_TX_QUEUE *queue = &state->Tx[Queue];
    const uint16_t handle = static_cast<uint16_t>(Queue);
    const uint16_t id = static_cast<uint16_t>(queue->QueueId);
    const uint32_t teid = queue->NodeId;
    if (sivo_disable_vsi_txq(hw->port_info, SIVO_TXRX_VSI_HANDLE, 0, 1, &handle, &id, &teid, SIVO_NO_RESET, 0,
                             nullptr) != SIVO_SUCCESS) {
        SIVO_MODULE_LOG("Failed to disable Queue # %d in FW.\n", static_cast<int>(Queue));
    }
    queue->NodeId = 0;
    queue->QueueId = 0;
}

KEP_STATUS _KepSivoWriteReceiveContext(KEP_ADAPTER_HANDLE Handle, uint32_t Queue)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepSivoGetAdapter(Handle);
    sivo_hw *hw = _KepSivoGetHw(Handle);
    SIVO_TXRX_STATE *state = _KepSivoTxRxOf(Handle);
    if (adapter == nullptr || hw == nullptr || state == nullptr || Queue >= state->RxCount) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    const SIVO_RX_QUEUE *queue = &state->Rx[Queue];
    sivo_status status = sivo_clear_rxq_context(hw, Queue);
    if (status != SIVO_SUCCESS) {
        SIVO_MODULE_LOG("%s ERROR: Failed to clear RxQ %u context: %s\n", "_KepSivoSetupReceiveStructuresPerQueue", Queue,
            _KepSivoGetSharedCodeStatusText(status));
    }
    sivo_rlan_ctx ctx = {};
    ctx.head = 0;
    ctx.base = queue->RingPhysical / kRingUnit;
    ctx.qlen = static_cast<uint16_t>(queue->DescriptorType != 0 ? queue->Count / 2 : queue->Count);
    ctx.dbuf = static_cast<uint16_t>(adapter->ApiState.MaxPacketSize / kRingUnit);
    ctx.hbuf = 0;
    ctx.dtype = 0; // no header split
    ctx.dsize = static_cast<uint8_t>(queue->DescriptorType != 0 ? 1 : 0);
    ctx.crcstrip = 1;
    ctx.l2tsel = 1;
    ctx.rxmax = adapter->ApiState.MaxPacketSize;
    status = sivo_write_rxq_context(hw, &ctx, Queue);
    if (status != SIVO_SUCCESS) {
        SIVO_MODULE_LOG("%s ERROR: Failed to clear RxQ %u context: %s\n", "_KepSivoSetupReceiveStructuresPerQueue", Queue,
            _KepSivoGetSharedCodeStatusText(status));
        return KEP_STATUS_CONFIGURATION_FAILED;
    }
    return KEP_SUCCESS;
}
