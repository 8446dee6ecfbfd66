// The transmit/receive state of a 100-gigabit adapter that the family
// record points to: its queue records, the current queues and whether
// VLAN filtering is on.
#pragma once

#include <cstdint>

#include "kephandle.h"
#include "sivo_txrx.h"

struct SIVO_TXRX_STATE {
    uint32_t TxCount;
    uint32_t RxCount;
    uint32_t CurrentTx;
    uint32_t CurrentRx;
    SIVO_TX_QUEUE *Tx;
    SIVO_RX_QUEUE *Rx;
};

// The state of a registered handle's adapter, or null before the
// transmit/receive preparation ran.
SIVO_TXRX_STATE *_KepSivoTxRxOf(KEP_ADAPTER_HANDLE Handle);
