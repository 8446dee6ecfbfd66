// The 10-gigabit checks the library's generic offload tests call on what
// they received.
#pragma once

#include "broxapi.h"

// Slot 15: the descriptor's SCTP bits, and with the transmit CRC offload on
// the CRC in the packet; 0 or 0x486B701A.
KEP_STATUS _BroxTeskCheckSctpCrc(BROX_ADAPTER_NODE *Node, uint32_t DescriptorStatus, uint32_t DescriptorErrors,
                                 uint32_t ExpectedCrc, const uint8_t *Packet, uint32_t Pass);
