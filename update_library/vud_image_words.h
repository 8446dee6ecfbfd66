// Bounds-checked reads of an image handle by the rules of its kind: 16-bit
// words of kinds 1, 6 and 10 in host order (the sizes of a kind-1 handle
// count words), of kinds 2, 3 and 4 low byte first (an index of a kind-4
// image below its active bank is taken relative to the bank), and bytes of
// kinds 3 and 6. 0; 101 for a kind without that access or a null argument;
// 109 for an index outside the data.
#pragma once

#include <cstdint>

#include "vud_image.h"

[[nodiscard]] uint32_t _VudReadImageWord16(const VUD_IMAGE_HANDLE *Image, uint32_t Index, uint16_t *Value);
[[nodiscard]] uint32_t _VudReadImageByte(const VUD_IMAGE_HANDLE *Image, uint32_t Offset, uint8_t *Value);
