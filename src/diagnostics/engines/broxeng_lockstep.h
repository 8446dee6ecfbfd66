// The lock-step transmit/receive engines: one packet (or one burst) sent,
// waited for, received, checked to be ours and compared with what was sent,
// cycle after cycle until the packet counts are reached or the caller
// stops the test. The main engine hands over to its burst and transmit
// offload forms; the manageability-tolerant form is called directly by the
// families whose firmware puts its own traffic on the test's queue.
#pragma once

#include <cstdint>

#include "broxdiag_engine.h"

// What every engine answers a missing node, parameter record or destination.
#define BROX_ENGINE_BAD_ARGUMENTS 1u

// Whether the test runs with transmit offloads: data verified while the
// adapter's active offload mode has a checksum or segmentation bit.
bool _BroxIsTxOffloadTest(BROX_ADAPTER_NODE *Node, const BROX_TXRX_PARAMETERS *Parameters);

[[nodiscard]] KEP_STATUS _BroxGenericTestTransmitAndReceiveLockStep(BROX_ADAPTER_NODE *Node,
                                                                    BROX_TXRX_PARAMETERS *Parameters,
                                                                    const uint8_t *Destination, uint32_t PacketSize,
                                                                    const uint8_t *Payload, int32_t *StopFlag);
[[nodiscard]] KEP_STATUS _BroxGenericTestTransmitAndReceiveLockStepEx(BROX_ADAPTER_NODE *Node,
                                                                      BROX_TXRX_PARAMETERS *Parameters,
                                                                      const uint8_t *Destination, uint32_t PacketSize,
                                                                      const uint8_t *Payload, int32_t *StopFlag);
[[nodiscard]] KEP_STATUS _BroxGenericTestTransmitAndReceiveLockStepWithTxOffload(
    BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, const uint8_t *Destination, uint32_t PacketSize,
    const uint8_t *Payload, int32_t *StopFlag);
[[nodiscard]] KEP_STATUS _BroxGenericTestTransmitAndReceiveLockStepWithMngTolerance(
    BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, const uint8_t *Destination, uint32_t PacketSize,
    const uint8_t *Payload, int32_t *StopFlag);
