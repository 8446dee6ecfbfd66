// The software checksum of a 64 KiB Shadow RAM as the 40-gigabit,
// 100-gigabit and J63 images carry it (word 0x3F), so that an image whose
// own checksum is wrong is known as damaged before it is written.
#pragma once

#include <cstdint>

// Whether word 0x3F of the Words little-endian words at Bytes is 0xBABA less
// the 16-bit sum of every other word, the 512 words at each of the areas that
// words 0x2F (VPD) and 0x3E (alternate area) point to left out.
[[nodiscard]] bool _VudShadowRamChecksumHolds(const uint8_t *Bytes, uint32_t Words);
