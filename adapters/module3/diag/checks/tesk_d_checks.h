// The 10-gigabit checks the library's generic offload tests call on what
// they received.
#pragma once

#include "broxapi.h"

// Slot 12: the IPv4 checksum report of a legacy receive descriptor
// (IPCS, and the error byte's IPE in word 3 bit 15).
KEP_STATUS _BroxTeskReceiveAndCheckIpv4Checksum(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                                int32_t *StopFlag, uint8_t *ChecksumGood);
// Slot 15: the descriptor's SCTP bits, and with the transmit CRC offload on
// the CRC in the packet; 0 or 0x486B701A.
KEP_STATUS _BroxTeskCheckSctpCrc(BROX_ADAPTER_NODE *Node, uint64_t FirstDescriptorWord, uint64_t SecondDescriptorWord,
                                 uint32_t ExpectedCrc, const uint8_t *Packet, uint32_t Pass);
