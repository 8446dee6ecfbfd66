// Internal helpers of the option-ROM routines: bounded field access on an
// image that lies inside a caller's buffer.
#pragma once

#include <cstdint>

#include "kepbytes.h"

// The pointer-only routines treat the buffer as this long.
#define WYX_OROM_UNBOUNDED 0xFFFFFFFFu
// Bytes of the PCI data structure the routines read (through +0x17).
#define WYX_PCIR_STRUCTURE_SIZE 0x18u
// Bytes of an image header up to the last directory slot's size byte.
#define WYX_OROM_DIRECTORY_END 61u
// PnP expansion header fields.
#define WYX_PNP_LENGTH 5u
#define WYX_PNP_CHECKSUM 9u

// Whether Width bytes at Offset lie within Available bytes.
inline bool _WyxFits(uint32_t Available, uint64_t Offset, uint64_t Width) { return Offset + Width <= Available; }

// Whether the image starts with 0xAA55 (two bytes available).
bool _WyxIsOromAt(const uint8_t *Image, uint32_t Available);
// The PCI data structure of an image (0xAA55, a non-zero offset at 0x18 and
// the whole structure inside Available); null otherwise. The "PCIR"
// signature is not tested.
uint8_t *_WyxPcirWithin(const uint8_t *Image, uint32_t Available);
// As _WyxPcirWithin, and the structure carries the "PCIR" signature.
uint8_t *_WyxSignedPcirWithin(const uint8_t *Image, uint32_t Available);
// Whether the Count characters of Text stand at Offset of the image.
bool _WyxHasText(const uint8_t *Image, uint32_t Available, uint32_t Offset, const char *Text, uint32_t Count);
// Whether the bytes of the image's checksum span (byte 2 x 512, checksum at
// offset 7) and of its PnP header lie inside Available.
bool _WyxChecksumSpansFit(const uint8_t *Image, uint32_t Available);
// Fixes the PnP and image checksums of an image whose spans fit.
void _WyxFixImageChecksums(uint8_t *Image, uint32_t Available);
