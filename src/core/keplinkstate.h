// KEP_LINK_STATE: the access layer's 36-byte link-state record (link-up flag,
// speed, loopback mode in use) that the link entry points fill and each
// adapter node keeps a copy of.
#pragma once

#include <cstdint>

typedef struct {
    uint8_t Bytes[36];
} KEP_LINK_STATE;
static_assert(sizeof(KEP_LINK_STATE) == 36);
