// CRC-32 of IEEE 802.3 (reflected polynomial 0xEDB88320, initial value
// 0xFFFFFFFF, final complement), the table-driven form that zlib's crc32
// computes. Firmware package headers carry it; the package reader and the
// simulated host's package builder both use this one definition.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace kepcrc32 {

constexpr std::array<uint32_t, 256> MakeTable()
{
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; i++) {
        uint32_t value = i;
        for (int bit = 0; bit < 8; bit++) {
            value = (value & 1u) != 0 ? (value >> 1) ^ 0xEDB88320u : value >> 1;
        }
        table[i] = value;
    }
    return table;
}

inline constexpr std::array<uint32_t, 256> kTable = MakeTable();

}  // namespace kepcrc32

// The CRC-32 of Count bytes.
inline uint32_t KepCrc32(const uint8_t *Bytes, size_t Count)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < Count; i++) {
        crc = kepcrc32::kTable[(crc ^ Bytes[i]) & 0xFFu] ^ (crc >> 8);
    }
    return ~crc;
}

static_assert(kepcrc32::kTable[1] == 0x77073096u && kepcrc32::kTable[255] == 0x2D02EF8Du,
              "CRC-32 table of the reflected IEEE 802.3 polynomial");
