// The 40-gigabit feature tests of the hook table: the receive-side checks
// of the generic offload tests, the IOV mailbox test and the overheating
// alarm test.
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
// Slot 15: the receive descriptor's status quadword, bits 31-0 in
// DescriptorStatus and bits 63-32 in DescriptorErrors; the packet type must
// be an IP one, and the checksum error bits must match the pass (1: set, 0:
// clear), or with the SCTP transmit CRC offload on be clear with the CRC at
// byte 42 of the packet the expected one. 0 or 0x486B701A.
KEP_STATUS _BroxDorvCheckSctpCrc(BROX_ADAPTER_NODE *Node, uint32_t DescriptorStatus, uint32_t DescriptorErrors,
                                 uint32_t ExpectedCrc, const uint8_t *Packet, uint32_t Pass);

// Slot 97 (25-gigabit boards): the on-board PHY's over-temperature alarm
// comes on under a lowered threshold and goes with its read and with the
// threshold given back; 0 or 0xC86B8021 (0 when the PHY cannot be taken).
KEP_STATUS _BroxDorvTestOverheatingAlarms(BROX_ADAPTER_NODE *Node);

// The Qorvix set-up of the library's pool test (ten pools of one queue).
KEP_STATUS _BroxDorvSetupQorvixForTest(BROX_ADAPTER_NODE *Node, uint32_t *PoolCount, uint32_t *QueueCount,
                                       uint32_t *Flag, bool *Enabled, uint8_t Enable);
