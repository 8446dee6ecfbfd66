// The 40-gigabit family's RDMA tests: the protocol engine's bring-up with
// one ARP entry, and an iWARP loopback between two queue pairs.
#pragma once

#include "broxapi.h"

// Slot 99: brings the engine up, adds and removes an ARP entry for the
// port's MAC address and releases the engine.
KEP_STATUS _BroxDorvPreconfiguredPeBasicTest(BROX_ADAPTER_NODE *Node);
// Slot 100: five 1,024-byte sends from queue 1 land in five receives of
// queue 2, through the adapter's own MAC address; the bytes are compared.
KEP_STATUS _BroxDorvPreconfiguredIwarpLoopbackTest(BROX_ADAPTER_NODE *Node);
