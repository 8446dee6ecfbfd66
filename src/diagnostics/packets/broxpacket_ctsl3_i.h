// The CTS L3 header of the packet library.
#pragma once

#include <cstdint>

#include "broxpacket.h"

void _BroxBuildDefaultCtsL3Header(BROX_ADAPTER_NODE *Node, BROX_PACKET_HEADER *Record, uint32_t Index);
// Its words, and as many tag words as the header holds.
void _BroxConvertCtsL3Header(const BROX_PACKET_HEADER *Record, uint8_t *At);
