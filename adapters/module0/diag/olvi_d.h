// The 1-gigabit family's hooks into the diagnostics library: the filler of
// an opened node's hook table, the two hooks every open runs, the
// supported-test list and the link, counter and statistics hooks.
#pragma once

#include "broxapi.h"

// The filler the family table names; fills the hook slots of an opened
// 1-gigabit adapter node and returns 0.
[[nodiscard]] KEP_STATUS _BroxOlviFillFunctionTable(BROX_ADAPTER_NODE *Node);
[[nodiscard]] KEP_STATUS _BroxOlviInitializeFunctionTable(BROX_ADAPTER_NODE *Node);

// Slot 8: the node's 688-byte statistics buffer.
KEP_STATUS _BroxOlviPostInitialize(BROX_ADAPTER_NODE *Node);
// Slot 13: the preferred loopback mode (PHY, MAC or transceiver).
KEP_STATUS _BroxOlviInitHook(BROX_ADAPTER_NODE *Node, uint32_t InitFlags);
// Slot 80.
KEP_STATUS _BroxOlviGetSupportedTests(BROX_ADAPTER_NODE *Node, uint32_t *Count, uint32_t *Ids);
// Slots 7, 9, 10, 78, 79 and 108.
KEP_STATUS _BroxOlviCountTransmittedPacket(BROX_ADAPTER_NODE *Node, const BROX_TXRX_PARAMETERS *Parameters);
KEP_STATUS _BroxOlviGetDefaultLinkSettings(BROX_ADAPTER_NODE *Node, KEP_LINK_SETTINGS *Settings);
KEP_STATUS _BroxOlviGetIeeeStatistics(BROX_ADAPTER_NODE *Node, uint64_t *Counters);
KEP_STATUS _BroxOlviGetTxByteCount(BROX_ADAPTER_NODE *Node, uint64_t *Bytes);
KEP_STATUS _BroxOlviGetRxByteCount(BROX_ADAPTER_NODE *Node, uint64_t *Bytes);
KEP_STATUS _BroxOlviGetHwStatistics(BROX_ADAPTER_NODE *Node, uint64_t *Counters);

// Slot 26: the library's FIFO test; slot 45: the firmware's host interface.
KEP_STATUS _BroxOlviTestFifo(BROX_ADAPTER_NODE *Node, int32_t *StopFlag);
KEP_STATUS _BroxOlviTestFirmwareInterface(BROX_ADAPTER_NODE *Node);

// Slot 6: forces the link to 10, 100 or 1000 Mb/s for a test (the
// parameters are not used); 0xC86A0003 for other speeds.
KEP_STATUS _BroxOlviForceSpeed(BROX_ADAPTER_NODE *Node, uint32_t Speed, BROX_TXRX_PARAMETERS *Parameters);
// Slot 14: one word from the physical function into the first virtual
// function's mailbox, read back; 0 or 0xC86B7014.
KEP_STATUS _BroxOlviTestIovMailbox(BROX_ADAPTER_NODE *Node, BROX_ADAPTER_NODE *VirtualNode, int32_t *StopFlag,
                                   uint32_t PeerPresent);

// Slot 16 on MAC ids 66 and 67: the five-tuple filters of the tuple
// offload test, installed with the access layer; its status.
KEP_STATUS _BroxOlviSetupTupleFilters(BROX_ADAPTER_NODE *Node, KEP_TUPLE_FILTER_CONFIGURATION *Configuration);

// The 1-gigabit statistics record the post-initialization hook makes room for.
#define BROX_OLVI_HW_STATISTICS_BYTES 688u
