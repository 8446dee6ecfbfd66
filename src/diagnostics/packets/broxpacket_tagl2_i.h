// The SIA and CTS L2 headers of the packet library.
#pragma once

#include <cstdint>

#include "broxpacket.h"

void _BroxBuildDefaultSiaHeader(BROX_ADAPTER_NODE *Node, BROX_PACKET_HEADER *Record, uint32_t Index);
void _BroxBuildDefaultCtsL2Header(BROX_ADAPTER_NODE *Node, BROX_PACKET_HEADER *Record, uint32_t Index);
// Write the header's wire layout (at most its Length bytes, the EtherTypes
// in network order) at At; HEADER_TYPE_INVALID when the EtherType it
// carries cannot stand there. The record is left unchanged.
KEP_STATUS _BroxEmitSiaHeader(const BROX_ADAPTER_NODE *Node, const BROX_PACKET_HEADER *Record, uint8_t *At);
KEP_STATUS _BroxEmitCtsL2Header(const BROX_PACKET_HEADER *Record, uint8_t *At);
