// Little-endian field access at explicit offsets of byte buffers: every
// record that crosses a boundary (driver callback records, ioctl records,
// image and file formats) is read and written through these helpers.
#pragma once

#include <cstdint>

inline void KepPutLe16(uint8_t *Bytes, uint16_t Value)
{
    Bytes[0] = static_cast<uint8_t>(Value);
    Bytes[1] = static_cast<uint8_t>(Value >> 8);
}

inline void KepPutLe32(uint8_t *Bytes, uint32_t Value)
{
    for (int i = 0; i < 4; i++) {
        Bytes[i] = static_cast<uint8_t>(Value >> (8 * i));
    }
}

inline void KepPutLe64(uint8_t *Bytes, uint64_t Value)
{
    for (int i = 0; i < 8; i++) {
        Bytes[i] = static_cast<uint8_t>(Value >> (8 * i));
    }
}

inline uint16_t KepGetLe16(const uint8_t *Bytes)
{
    return static_cast<uint16_t>(Bytes[0] | (Bytes[1] << 8));
}

inline uint32_t KepGetLe32(const uint8_t *Bytes)
{
    uint32_t value = 0;
    for (int i = 3; i >= 0; i--) {
        value = (value << 8) | Bytes[i];
    }
    return value;
}

inline uint64_t KepGetLe64(const uint8_t *Bytes)
{
    uint64_t value = 0;
    for (int i = 7; i >= 0; i--) {
        value = (value << 8) | Bytes[i];
    }
    return value;
}
