// The 40-gigabit family's hooks into the diagnostics library: the filler of
// an opened node's hook table, the two hooks every open runs, the
// supported-test list and the link, counter and statistics hooks.
#pragma once

#include "broxapi.h"
#include "ieee_family.h"

// The filler the family table names; fills the hook slots of an opened
// 40-gigabit adapter node and returns 0.
[[nodiscard]] KEP_STATUS _BroxDorvFillFunctionTable(BROX_ADAPTER_NODE *Node);
[[nodiscard]] KEP_STATUS _BroxDorvInitializeFunctionTable(BROX_ADAPTER_NODE *Node);
// The module's roads the IEEE test modes take (the family table's row).
extern const IEEE_FAMILY_ROUTINES _BroxDorvIeeeRoutines;

// Slot 8: the node's 856-byte statistics buffer.
KEP_STATUS _BroxDorvPostInitialize(BROX_ADAPTER_NODE *Node);
// Slot 13: the preferred loopback mode (switch or MAC).
KEP_STATUS _BroxDorvInitHook(BROX_ADAPTER_NODE *Node, uint32_t InitFlags);
// Slot 80.
KEP_STATUS _BroxDorvGetSupportedTests(BROX_ADAPTER_NODE *Node, uint32_t *Count, uint32_t *Ids);
// Slots 7, 9, 78, 79 and 108.
KEP_STATUS _BroxDorvUpdateTxPacketCount(BROX_ADAPTER_NODE *Node, const BROX_TXRX_PARAMETERS *Parameters);
KEP_STATUS _BroxDorvGetDefaultLinkSettings(BROX_ADAPTER_NODE *Node, KEP_LINK_SETTINGS *Settings);
KEP_STATUS _BroxDorvGetTxByteCount(BROX_ADAPTER_NODE *Node, uint64_t *Bytes);
KEP_STATUS _BroxDorvGetRxByteCount(BROX_ADAPTER_NODE *Node, uint64_t *Bytes);
KEP_STATUS _BroxDorvGetHwStatistics(BROX_ADAPTER_NODE *Node, uint64_t *Counters);

// The 40-gigabit statistics record the post-initialization hook makes room for.
#define BROX_DORV_HW_STATISTICS_BYTES 856u
