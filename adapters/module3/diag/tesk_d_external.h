// The 10-gigabit external loopback test (slot 81) and one speed of it.
#pragma once

#include <cstdint>

#include "broxapi.h"

// Runs the speeds the port has (a copper port with 10 Gb/s only that one)
// whose counts the settings record (BROX_EXTERNAL_LOOPBACK_SETTINGS) gives.
KEP_STATUS _BroxTeskExternalLoopbackTest(BROX_ADAPTER_NODE *Node, void *Settings, char *ResultText,
                                         int32_t *StopFlag);
// One speed in Mb/s (100, 1,000 or 10,000; any other advertises the top speed).
KEP_STATUS _BroxTeskExternalLoopbackAtSpeed(BROX_ADAPTER_NODE *Node, uint32_t Mbps, uint32_t PacketCount,
                                            char *ResultText, int32_t *StopFlag);
