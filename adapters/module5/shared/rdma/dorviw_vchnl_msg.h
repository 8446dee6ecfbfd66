// Little-endian field access of the virtual channel's messages and the
// hooks a device uses (its own table or the empty one).
#pragma once

#include <cstdint>

#include "dorviw_vchnl.h"

inline void dorviw_vchnl_put(uint8_t *at, uint64_t value, uint32_t width)
{
    for (uint32_t i = 0; i < width; ++i) {
        at[i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

inline uint64_t dorviw_vchnl_get(const uint8_t *at, uint32_t width)
{
    uint64_t value = 0;
    for (uint32_t i = 0; i < width; ++i) {
        value |= static_cast<uint64_t>(at[i]) << (8 * i);
    }
    return value;
}

const dorviw_vchnl_hooks *dorviw_vchnl_hooks_of(const dorviw_sc_dev *dev);
