// The test-packet header list of an adapter node: eight header records,
// innermost first, with the counters the packet builder advances.
#pragma once

#include <cstdint>

#include "broxapi.h"

#define BROX_PACKET_HEADER_IMAGE_SIZE 852u
#define BROX_PACKET_HEADERS_PER_LIST 8u
// The type-specific tail is as large as its largest area, the SCTP one:
// pad flag, 65,536 bytes of chunks, chunk count and total chunk length.
#define BROX_PACKET_HEADER_TAIL_SIZE (1u + 65536u + 1u + 2u)

typedef struct {
    uint32_t Length;  // bytes on the wire
    uint32_t Type;    // BROX_PACKET_TYPE code; 0 marks an empty record
    uint8_t Image[BROX_PACKET_HEADER_IMAGE_SIZE];
    uint8_t TypeSpecific[BROX_PACKET_HEADER_TAIL_SIZE];
} BROX_PACKET_HEADER;

struct _BROX_PACKET_HEADER_LIST {
    BROX_PACKET_HEADER Headers[BROX_PACKET_HEADERS_PER_LIST];
    uint32_t FabricTag[2];
    uint32_t TcpSequenceNumber;
    uint32_t PacketCounter;
    uint8_t RawHeaders;
};

// Allocates the node's list (sequence number 0, packet counter 1, no
// headers); 0 without effect for a null node, KEP_STATUS_NOT_ENOUGH_SPACE
// when it cannot be allocated (PacketHeaders stays null).
[[nodiscard]] KEP_STATUS _BroxAllocatePacketHeaderList(BROX_ADAPTER_NODE *Node);
// Frees the node's list and clears PacketHeaders.
void _BroxFreePacketHeaderList(BROX_ADAPTER_NODE *Node);
