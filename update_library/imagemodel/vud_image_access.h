// Bounds-checked word and byte access to an image handle by the rules of
// its kind:
//   16-bit: kinds 1, 6 and 10 in host order (a kind-1 handle's sizes count
//           words), kinds 2, 3 and 4 as little-endian byte pairs; an index of
//           a kind-4 image below its active bank is taken relative to the bank.
//   8-bit:  kinds 3 and 6 read, kind 3 written; 24-bit big-endian reads of
//           kind 3.
// 0; 101 for a null argument or a kind without that access; 109 for an
// index or a byte position outside the data, or a position whose location
// type is not 0 (a plain offset).
#pragma once

#include <cstdint>

#include "vud_image.h"

// A byte position: a location type (0, a plain offset) and the byte offset.
typedef struct {
    uint32_t Type;
    uint32_t Offset;
} VUD_IMAGE_POSITION;

#define VUD_IMAGE_POSITION_PLAIN 0u

// The data size in words (a kind-1 handle's size already counts words).
uint32_t _VudGetImageWordCount(const VUD_IMAGE_HANDLE *Handle);
[[nodiscard]] uint32_t _VudGetImageValue16(const VUD_IMAGE_HANDLE *Handle, uint32_t WordIndex, uint16_t *Value);
[[nodiscard]] uint32_t _VudSetImageValue16(VUD_IMAGE_HANDLE *Handle, uint32_t WordIndex, uint16_t Value);
[[nodiscard]] uint32_t _VudGetImageValue8(const VUD_IMAGE_HANDLE *Handle, VUD_IMAGE_POSITION Position, uint8_t *Value);
[[nodiscard]] uint32_t _VudSetImageValue8(VUD_IMAGE_HANDLE *Handle, VUD_IMAGE_POSITION Position, uint8_t Value);
[[nodiscard]] uint32_t _VudGetImageValue24(const VUD_IMAGE_HANDLE *Handle, VUD_IMAGE_POSITION Position, uint32_t *Value);
// Count bytes from the byte offset, or words from the word index, one by
// one; the first failure is written with its position in the run and
// returned. 101 for a null handle or buffer, and for a count of 0 bytes (a
// count of 0 words reads nothing).
[[nodiscard]] uint32_t _VudGetImageBuffer8(const VUD_IMAGE_HANDLE *Handle, uint32_t Offset, uint32_t Count, uint8_t *Buffer);
[[nodiscard]] uint32_t _VudGetImageBuffer16(const VUD_IMAGE_HANDLE *Handle, uint32_t WordIndex, uint32_t Count, uint16_t *Buffer);

// Byte order of 16-bit word buffers, in place: little-endian words to host
// order (length in bytes, or a word count), and host order back to
// little-endian. Nothing changes on a little-endian host.
void _VudConvertWordsToCpuOrder(uint16_t *Buffer, uint32_t LengthInBytes);
uint16_t *_VudConvertWordsToCpuOrderInPlace(uint16_t *Buffer, uint32_t LengthInBytes);
void _VudConvertWordsFromLittleEndian(uint16_t *Buffer, uint32_t WordCount);
void _VudConvertWordsToLittleEndian(uint16_t *Buffer, uint32_t WordCount);
