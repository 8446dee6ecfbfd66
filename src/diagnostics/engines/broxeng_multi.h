// The engines over the library's multi-adapter table: every row's node
// driven in turn by its role (1 receive then send, 2 send only, 3 receive
// only, 0 skipped), or in lock-step, each row's packet sent and received
// back on the same node; and the external loopback over the table, each
// row's family setting up its loop before the lock-step.
#pragma once

#include <cstdint>

#include "broxdiag_engine.h"

// The largest packet the multiple-adapter transmit/receive engine sends,
// and the pieces a packet is handed over and received in.
#define BROX_MULTI_MAX_PACKET_SIZE 12272u
#define BROX_MULTI_PIECE_SIZE 2048u

[[nodiscard]] KEP_STATUS _BroxGenericTestMultipleAdapterTxRx(BROX_TXRX_PARAMETERS *Parameters,
                                                             KEP_LINK_SETTINGS *LinkSettings, uint32_t PacketSize,
                                                             const uint8_t *Payload, int32_t *StopFlag);
[[nodiscard]] KEP_STATUS _BroxGenericMultipleAdapterTxRx(BROX_TXRX_PARAMETERS *Parameters, uint32_t PacketSize,
                                                         const uint8_t *Payload, int32_t *StopFlag);
[[nodiscard]] KEP_STATUS _BroxGenericMultiTransmitAndReceiveLockStep(BROX_TXRX_PARAMETERS *Parameters,
                                                                     int32_t *StopFlag);
// Every row's family sets up its external loopback with the argument (the
// 1-gigabit family: the speed in Mb/s), then the table runs in lock-step;
// the first set-up that fails ends the run with its status.
[[nodiscard]] KEP_STATUS _BroxLaunchMultipleAdapterExternalLoopback(BROX_TXRX_PARAMETERS *Parameters,
                                                                    uint32_t Argument, int32_t *StopFlag);
