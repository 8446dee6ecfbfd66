// The 10-gigabit family's receive-feature tests: the DCE arbiters.
#pragma once

#include <cstdint>

#include "broxapi.h"

// Slot 55 (after J21): each traffic class's tagged packet, sent on the
// class's transmit queue, must arrive on its receive queue.
KEP_STATUS _BroxTeskTestDceArbiters(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                    KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag);
