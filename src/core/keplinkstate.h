// KEP_LINK_STATE: the access layer's 36-byte link-state record (link-up flag,
// speed, loopback mode in use) that the link entry points fill and each
// adapter node keeps a copy of.
#pragma once

#include <cstdint>

typedef struct {
    uint8_t Bytes[36];
} KEP_LINK_STATE;
static_assert(sizeof(KEP_LINK_STATE) == 36);

// Byte offsets of the record's 32-bit fields, little-endian: the size (36),
// the link-up flag, the speed-duplex code, the flow control, the link
// indicator (a second link flag), the media type and the loopback mode.
#define KEP_LINK_STATE_SIZE 36u
#define KEP_LINK_STATE_OFFSET_SIZE 0u
#define KEP_LINK_STATE_OFFSET_LINK_UP 4u
#define KEP_LINK_STATE_OFFSET_SPEED 8u
#define KEP_LINK_STATE_OFFSET_FLOW_CONTROL 12u
#define KEP_LINK_STATE_OFFSET_LINK_INDICATOR 16u
#define KEP_LINK_STATE_OFFSET_MEDIA_TYPE 20u
#define KEP_LINK_STATE_OFFSET_LOOPBACK 24u
