// Little-endian field access at explicit offsets of wire records.
#pragma once

#include <cstdint>

// Assembles and splits integers byte by byte, so neither the host's byte order nor the pointer's
// alignment matters; the 64-bit pair works through the 32-bit one, low half first.
inline uint16_t SimGet16(const uint8_t *p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t SimGet32(const uint8_t *p)
{
    // Widened before shifting: a promoted int could not hold 0x80 << 24.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
inline uint64_t SimGet64(const uint8_t *p)
{
    return static_cast<uint64_t>(SimGet32(p)) | (static_cast<uint64_t>(SimGet32(p + 4)) << 32);
}
inline void SimPut16(uint8_t *p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void SimPut32(uint8_t *p, uint32_t v)
{
    for (int i = 0; i < 4; i++) {
        p[i] = static_cast<uint8_t>(v >> (8 * i));
    }
}
inline void SimPut64(uint8_t *p, uint64_t v)
{
    SimPut32(p, static_cast<uint32_t>(v));
    SimPut32(p + 4, static_cast<uint32_t>(v >> 32));
}
