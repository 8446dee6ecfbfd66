// The 40-gigabit feature tests of the hook table: the receive-side checks
// of the generic offload tests, the IOV mailbox test, the overheating
// alarm test, the wake-up filter test, the cloud filters of the tunnel
// filtering tests, the BASE-T boards' cable quality and the slot this
// family answers not implemented.
#pragma once

#include <cstdint>

#include "broxapi.h"

// Slot 67: the mailbox between the adapter and its first virtual function,
// a message each way; 0 or 0xC86B8031.
KEP_STATUS _BroxDorvTestIov(BROX_ADAPTER_NODE *Node, int32_t *StopFlag);
KEP_STATUS _BroxDorvTestIovMailbox(BROX_ADAPTER_NODE *Node);

// Slot 12: receives one packet on the current receive queue and stores in ChecksumGood
// whether its descriptor shows no checksum error; 0, 0xC86B7014 (no packet
// for this node) or 0x486B701A (no write-back).
KEP_STATUS _BroxDorvReceiveAndCheckIpv4Checksum(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                                int32_t *StopFlag, uint8_t *ChecksumGood);
// Slot 15: the receive descriptor's first two 64-bit words, the second of
// which is the status quadword the check reads; the packet type must
// be an IP one, and the checksum error bits must match the pass (1: set, 0:
// clear), or with the SCTP transmit CRC offload on be clear with the CRC at
// byte 42 of the packet the expected one. 0 or 0x486B701A.
KEP_STATUS _BroxDorvCheckSctpCrc(BROX_ADAPTER_NODE *Node, uint64_t FirstDescriptorWord, uint64_t StatusQuadword,
                                 uint32_t ExpectedCrc, const uint8_t *Packet, uint32_t Pass);

// Slot 97 (25-gigabit boards): the on-board PHY's over-temperature alarm
// comes on under a lowered threshold and goes with its read and with the
// threshold given back; 0 or 0xC86B8021 (0 when the PHY cannot be taken).
KEP_STATUS _BroxDorvTestOverheatingAlarms(BROX_ADAPTER_NODE *Node);

// The Qorvix set-up of the library's pool test (ten pools of one queue).
KEP_STATUS _BroxDorvSetupQorvixForTest(BROX_ADAPTER_NODE *Node, uint32_t *PoolCount, uint32_t *QueueCount,
                                       uint32_t *Flag, bool *Enabled, uint8_t Enable);

// Slot 56: the multiple receive queue test, which this family does not
// implement (0xC86A0003).
KEP_STATUS _BroxDorvNotImplemented(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                   KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag);

// Slot 69: a magic packet looped back in the preferred loopback must raise
// the magic packet bit of the wake-up status; 0, 0xC86B8020, 0xC86B7014,
// 0x486B701A, 0xC86A2013 or 0xC86A2008.
KEP_STATUS _BroxDorvTestWakeUpFilters(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                      KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag);

// Slot 53: one packet per VLAN identifier 1..4095 and 0 through the switch
// loopback, each with that identifier as the main VSI's port VLAN, received
// with its tag; every 50th identifier the port VLAN moves one on and the
// packet must stay out. 0, 0xC86B7024, 0xC86B7012, 0xC86B7014 (a packet
// lost), 0x486B7020 (a wrong tag), 0xC86B7022 (a packet let through) or the
// failing VLAN set-up's status.
KEP_STATUS _BroxDorvTestPortVlan(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                 KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag);

// Slots 106 and 107: the cloud filter of the tunnel filtering tests (one
// entry on the main VSI steering tunnelled frames to a broadcast inner
// address to queue 1) added, and removed (the removal sent twice, the
// second answer ignored); 0 or 0xC86B7024.
KEP_STATUS _BroxDorvConfigureFiltersForTunneledPackets(BROX_ADAPTER_NODE *Node, uint8_t Mode, void *Data);
KEP_STATUS _BroxDorvRemoveFiltersForTunneledPackets(BROX_ADAPTER_NODE *Node, uint8_t Mode, void *Data);

// Slot 44 (BASE-T pair): the cable quality from the external PHY's cable
// test with the PHY interface held; 0 or 0xC86B6010.
KEP_STATUS _BroxDorvGetCableQualityAq(BROX_ADAPTER_NODE *Node, uint32_t *Quality, BROX_CABLE_QUALITY *Details);
