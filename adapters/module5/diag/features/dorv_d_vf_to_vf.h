// The 40-gigabit traffic test between two virtual functions, which no
// slot of the hook table runs: callers reach it directly.
#pragma once

#include "broxapi.h"

// Virtual adapters 1 and 2 in MAC loopback: eight packets from the first
// one's transmit queue to the second one's receive queue. 0; 0xC86B8031
// (a virtual adapter not created or not released, or both on one queue);
// 0xC86B7014 (no or not all packets arrived); 0x486B701A (a packet of
// another length or other data); or the failed transmit's status.
KEP_STATUS _BroxDorvTestVfToVfCommunication(BROX_ADAPTER_NODE *Node);
