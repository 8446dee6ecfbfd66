// The library's packet builder for callers that name a packet by its kind
// and data pattern (the IEEE transmit tests).
#pragma once

#include <cstdint>

#include "broxapi.h"

// One test packet of Size bytes from a one-header description whose kind
// word is (Kind << 16) | Pattern | 0xFF000000, with the pattern data as its
// payload, sent to the broadcast address; its length, 0 for a null node or
// buffer. The name is for the caller's logs and may be null.
uint32_t BroxMakeTestPacket(BROX_ADAPTER_NODE *Node, const char *Name, uint32_t Kind, uint32_t Pattern, uint32_t Size,
                            const uint8_t *PatternData, uint16_t PatternLength, uint8_t *Buffer);
