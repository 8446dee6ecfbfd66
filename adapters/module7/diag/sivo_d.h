// The 100-gigabit family's hooks into the diagnostics library: the filler of
// an opened node's hook table, the two hooks every open runs, the
// supported-test list and the link, counter and statistics hooks.
#pragma once

#include "broxapi.h"

// The filler the family table names; fills the hook slots of an opened
// 100-gigabit adapter node and returns 0.
[[nodiscard]] KEP_STATUS _BroxSivoFillFunctionTable(BROX_ADAPTER_NODE *Node);
[[nodiscard]] KEP_STATUS _BroxSivoInitializeFunctionTable(BROX_ADAPTER_NODE *Node);

// Slot 8: the node's 808-byte statistics buffer.
KEP_STATUS _BroxSivoPostInitialize(BROX_ADAPTER_NODE *Node);
// Slot 13: the preferred loopback mode (MAC).
KEP_STATUS _BroxSivoInitHook(BROX_ADAPTER_NODE *Node, uint32_t InitFlags);
// Slot 80.
KEP_STATUS _BroxSivoGetSupportedTests(BROX_ADAPTER_NODE *Node, uint32_t *Count, uint32_t *Ids);
// Slots 7, 9, 78, 79 and 108.
KEP_STATUS _BroxSivoUpdateTxPacketCount(BROX_ADAPTER_NODE *Node, const BROX_TXRX_PARAMETERS *Parameters);
KEP_STATUS _BroxSivoGetDefaultLinkSettings(BROX_ADAPTER_NODE *Node, KEP_LINK_SETTINGS *Settings);
KEP_STATUS _BroxSivoGetTxByteCount(BROX_ADAPTER_NODE *Node, uint64_t *Bytes);
KEP_STATUS _BroxSivoGetRxByteCount(BROX_ADAPTER_NODE *Node, uint64_t *Bytes);
KEP_STATUS _BroxSivoGetHwStatistics(BROX_ADAPTER_NODE *Node, uint64_t *Counters);
// Slot 12: one packet's IPv4 header checksum report (1 good, 0 bad).
KEP_STATUS _BroxSivoReceiveAndCheckIpv4Checksum(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                                int32_t *StopFlag, uint8_t *ChecksumGood);

// The 100-gigabit statistics record the post-initialization hook makes room for.
#define BROX_SIVO_HW_STATISTICS_BYTES 808u
