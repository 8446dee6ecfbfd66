// The 10-gigabit family's receive-feature tests: the DCE arbiters and the
// multiple receive queues.
#pragma once

#include <cstdint>

#include "broxapi.h"

// Slot 55 (after J21): each traffic class's tagged packet, sent on the
// class's transmit queue, must arrive on its receive queue.
KEP_STATUS _BroxTeskTestDceArbiters(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                    KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag);

// Slot 56 on J21: with eight DCE classes and eight receive pools, the
// packet of class k to pool p's address must arrive on queue p + 8 k.
KEP_STATUS _BroxTeskTestMultipleRxQueuesDce(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                            KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag);
// Slot 56 after J21: with the receive pools on and RSS within each pool,
// each test flow to pool m's address must arrive on the pool's queue plus
// the redirection table's queue of the flow's hash; 0xC86B7010 when the
// adapter has no receive addresses.
KEP_STATUS _BroxTeskTestMultipleRxQueues(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                         KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag);
