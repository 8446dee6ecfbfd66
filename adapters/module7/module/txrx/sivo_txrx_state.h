// The transmit/receive state of a 100-gigabit adapter that the family
// record points to: its queue records, the current queues, the completion
// queue, the statistics block and whether VLAN filtering is on.
#pragma once

#include <cstdint>

#include "kephandle.h"
#include "sivo_txrx.h"

// The completion queue of the completion-queue transmit method.
struct SIVO_TXRX_CQ {
    uint8_t Initialized;
    uint64_t Physical;
    void *Virtual;
    uint32_t Entries;
    uint32_t Number;
    uint32_t LastGeneration; // the generation bit seen when the last descriptor was sent
};

struct SIVO_TXRX_STATE {
    uint32_t TxCount;
    uint32_t RxCount;
    uint32_t CurrentTx;
    uint32_t CurrentRx;
    SIVO_TX_QUEUE *Tx;
    SIVO_RX_QUEUE *Rx;
    SIVO_TXRX_CQ Cq;
    uint64_t Statistics[SIVO_STATISTICS_COUNTERS]; // 64-bit totals
    uint64_t Previous[SIVO_STATISTICS_COUNTERS];   // raw readings of the last update
    uint8_t VlanFiltering;
};

// The state of a registered handle's adapter, or null before the
// transmit/receive preparation ran.
SIVO_TXRX_STATE *_KepSivoTxRxOf(KEP_ADAPTER_HANDLE Handle);
// A queue record that has its ring, or null.
SIVO_TX_QUEUE *_KepSivoTxQueueOf(KEP_ADAPTER_HANDLE Handle, uint32_t Queue);
SIVO_RX_QUEUE *_KepSivoRxQueueOf(KEP_ADAPTER_HANDLE Handle, uint32_t Queue);
// A register's value, 0 when it cannot be read.
uint32_t _KepSivoTxRxRead(KEP_ADAPTER_HANDLE Handle, uint32_t Offset);

// The module's queues in the firmware: a transmit queue added to (and
// removed from) the VSI's LAN queues with its context, a receive queue's
// context cleared and written. The VSI is the module's own (handle 0).
#define SIVO_TXRX_VSI_HANDLE 0u
[[nodiscard]] KEP_STATUS _KepSivoAddTransmitQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue);
void _KepSivoRemoveTransmitQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue);
[[nodiscard]] KEP_STATUS _KepSivoWriteReceiveContext(KEP_ADAPTER_HANDLE Handle, uint32_t Queue);
