// The 1-gigabit checks the library's generic offload tests call on what
// they received: the IPv4 header checksum report of a legacy receive
// descriptor and the SCTP CRC report of an advanced one.
#pragma once

#include "broxapi.h"

// Slot 12: receives one packet on the current receive queue and writes 1
// to ChecksumGood when its descriptor reports the IPv4 header checksum
// good, 0 when bad; 0x486B701A when the descriptor does not report the
// check, 0xC86B7014 when no packet arrives, 0xC86A0002 without a buffer.
KEP_STATUS _BroxOlviReceiveAndCheckIpv4Checksum(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                                int32_t *StopFlag, uint8_t *ChecksumGood);
// Slot 15 (MAC ids above 65): the descriptor's SCTP bits, and with the
// transmit CRC offload on the CRC in the packet; 0 or 0x486B701A.
KEP_STATUS _BroxOlviCheckSctpCrc(BROX_ADAPTER_NODE *Node, uint64_t FirstDescriptorWord, uint64_t SecondDescriptorWord,
                                 uint32_t ExpectedCrc, const uint8_t *Packet, uint32_t Pass);
