// Copies of the 100-gigabit module's queue records for the access layer's
// queue-record entry points. A caller's copy holds KEP_QUEUE_RECORD_SIZE
// (72) bytes, less than a transmit queue record: only what fits is copied.
#include <algorithm>
#include <cstring>

#include "keptxrx.h"
#include "sivo_txrx.h"
#include "sivo_txrx_state.h"

namespace {
template <typename Record>
KEP_STATUS CopyRecord(const Record *Queues, uint32_t Count, uint32_t Index, void *Out)
{
    if (Out == nullptr || Queues == nullptr || Index >= Count) {
        return KEP_INVALID_PARAMETER;
    }
    std::memcpy(Out, &Queues[Index], std::min<size_t>(sizeof(Record), KEP_QUEUE_RECORD_SIZE));
    return KEP_SUCCESS;
}
} // namespace

KEP_STATUS _KepSivoGetCurrentRxQueueRecord(KEP_ADAPTER_HANDLE Handle, void *Record)
{
    const SIVO_TXRX_STATE *state = _KepSivoTxRxOf(Handle);
    return state == nullptr ? KEP_INVALID_PARAMETER : CopyRecord(state->Rx, state->RxCount, state->CurrentRx, Record);
}

KEP_STATUS _KepSivoGetRxQueueRecord(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, void *Record)
{
    const SIVO_TXRX_STATE *state = _KepSivoTxRxOf(Handle);
    return state == nullptr ? KEP_INVALID_PARAMETER : CopyRecord(state->Rx, state->RxCount, Queue, Record);
}

KEP_STATUS _KepSivoGetCurrentTxQueueRecord(KEP_ADAPTER_HANDLE Handle, void *Record)
{
    const SIVO_TXRX_STATE *state = _KepSivoTxRxOf(Handle);
    return state == nullptr ? KEP_INVALID_PARAMETER : CopyRecord(state->Tx, state->TxCount, state->CurrentTx, Record);
}

KEP_STATUS _KepSivoGetTxQueueRecord(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, void *Record)
{
    const SIVO_TXRX_STATE *state = _KepSivoTxRxOf(Handle);
    return state == nullptr ? KEP_INVALID_PARAMETER : CopyRecord(state->Tx, state->TxCount, Queue, Record);
}
