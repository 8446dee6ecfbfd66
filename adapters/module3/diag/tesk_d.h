// The 10-gigabit family's hooks into the diagnostics library: the filler of
// an opened node's hook table, the two hooks every open runs, the
// supported-test list and the link, counter and statistics hooks.
#pragma once

#include "broxapi.h"

// The filler the family table names; fills the hook slots of an opened
// 10-gigabit adapter node and returns 0.
[[nodiscard]] KEP_STATUS _BroxTeskFillFunctionTable(BROX_ADAPTER_NODE *Node);
[[nodiscard]] KEP_STATUS _BroxTeskInitializeFunctionTable(BROX_ADAPTER_NODE *Node);

// Slot 8: the node's 1,600-byte statistics buffer.
KEP_STATUS _BroxTeskPostInitialize(BROX_ADAPTER_NODE *Node);
// Slot 13: the preferred loopback mode (transceiver, PHY or MAC).
KEP_STATUS _BroxTeskInitHook(BROX_ADAPTER_NODE *Node, uint32_t InitFlags);
// Slot 80.
KEP_STATUS _BroxTeskGetSupportedTests(BROX_ADAPTER_NODE *Node, uint32_t *Count, uint32_t *Ids);
// Slots 7, 9, 10, 78, 79 and 108.
KEP_STATUS _BroxTeskUpdateTxPacketCount(BROX_ADAPTER_NODE *Node, const BROX_TXRX_PARAMETERS *Parameters);
KEP_STATUS _BroxTeskGetDefaultLinkSettings(BROX_ADAPTER_NODE *Node, KEP_LINK_SETTINGS *Settings);
KEP_STATUS _BroxTeskGetIeeeStatistics(BROX_ADAPTER_NODE *Node, uint64_t *Counters);
KEP_STATUS _BroxTeskGetTxByteCount(BROX_ADAPTER_NODE *Node, uint64_t *Bytes);
KEP_STATUS _BroxTeskGetRxByteCount(BROX_ADAPTER_NODE *Node, uint64_t *Bytes);
KEP_STATUS _BroxTeskGetHwStatistics(BROX_ADAPTER_NODE *Node, uint64_t *Counters);

// Slot 14: the PF-to-VF mailbox test of the IOV test.
KEP_STATUS _BroxTeskTestIovMailbox(BROX_ADAPTER_NODE *Node, BROX_ADAPTER_NODE *VirtualNode, int32_t *StopFlag,
                                   uint32_t PeerPresent);

// The 10-gigabit statistics record the post-initialization hook makes room for.
#define BROX_TESK_HW_STATISTICS_BYTES 1600u
