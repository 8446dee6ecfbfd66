// The two register words of a receive-address entry: the address's first
// four bytes in the low word, the last two in the high word with the valid
// bit, which an all-zero address leaves clear so that the entry is cleared.
#pragma once

#include <cstdint>

inline void fumo_rar_entry_words(const uint8_t *addr, uint32_t *low, uint32_t *high)
{
    constexpr uint32_t kRahAddressValid = 0x80000000;
    *low = static_cast<uint32_t>(addr[0]) | (static_cast<uint32_t>(addr[1]) << 8) |
           (static_cast<uint32_t>(addr[2]) << 16) | (static_cast<uint32_t>(addr[3]) << 24);
    *high = static_cast<uint32_t>(addr[4]) | (static_cast<uint32_t>(addr[5]) << 8);
    if (*low != 0 || *high != 0) {
        *high |= kRahAddressValid;
    }
}
