// The 40-gigabit batched lock-step transmit and receive, which no slot of
// the hook table runs: callers reach it directly.
#pragma once

#include <cstdint>

#include "broxapi.h"

// The packets of one cycle.
#define DORV_DIAG_LOCKSTEP_BATCH 8u

// Cycles of up to eight packets built from Template (the destination),
// PacketSize and Data, sent with confirmation on the current transmit
// queue and received back on that queue, until the parameters' packet
// counts are reached or StopFlag says stop. 0; 1 (no node, parameters or
// template); 0xC86A2008 (no link); 0xC86B7014 (a packet missing);
// 0x486B701A (a corrupted packet, or a CRC error the parameters stop on);
// or the failed transmit's or receive's status.
KEP_STATUS _BroxDorvTestTransmitAndReceiveLockStep(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                                   const uint8_t *Template, uint32_t PacketSize, const uint8_t *Data,
                                                   int32_t *StopFlag);
