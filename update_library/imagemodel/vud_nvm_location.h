// NVM locations: a place in a device's NVM named by a location type (0 to
// 8) and up to four offsets that say how to walk the NVM's pointer words to
// it, resolved against the device or against an image; the pointer readers
// and the copy of a stretch of device NVM into a temporary image handle.
//
// Pointer words: bits 14-0 give a module's start in words; on adapters of
// the 10-, 40- and 100-gigabit families bit 15 makes the value count 4 KB
// sectors. 0 and 0x7FFF mean that the module is absent: the pointer is not
// set (110), and every caller takes 110 as "skip this place".
#pragma once

#include <cstdint>

#include "kephandle.h"
#include "vud_image.h"
#include "vud_preserve.h"

// Location types.
#define VUD_LOCATION_WORD 0u                 // word Offset1
#define VUD_LOCATION_POINTER 1u              // word Offset2 of the module at pointer Offset1
#define VUD_LOCATION_SUBMODULE 2u            // and Offset3 past the sub-module pointer at that word
#define VUD_LOCATION_SUBSUBMODULE 3u         // and Offset4 past a third pointer
#define VUD_LOCATION_PAIR_SUM 4u             // the sum of the word pair at the type-1 word
#define VUD_LOCATION_PAIR_SUM_HEADER 5u      // three words before that sum
#define VUD_LOCATION_PAIR_SUM_DISTANCE 6u    // Offset3 words from that sum
#define VUD_LOCATION_FLASH_BYTE 7u           // flash byte Offset1
#define VUD_LOCATION_FLASH_POINTER24 8u      // Offset2 bytes past the 24-bit pointer at byte Offset1
#define VUD_LOCATION_LAST_TYPE VUD_LOCATION_FLASH_POINTER24

// A resolved location.
#define VUD_OFFSET_BYTE 0u
#define VUD_OFFSET_WORD 1u

typedef struct {
    uint32_t Type;    // VUD_OFFSET_WORD or VUD_OFFSET_BYTE
    uint32_t Offset;
} VUD_NVM_OFFSET;

// Masks the value to bits 14-0 (written back even when refused), refuses 0
// and 0x7FFF with 110 and converts sector units to words.
[[nodiscard]] uint32_t _VudValidateNvmPointer(KEP_ADAPTER_HANDLE Adapter, uint32_t *Value);
// One NVM word of the device (the EEPROM below its size, else two flash
// bytes), validated as a pointer when Validate is set. 108 when it cannot
// be read.
[[nodiscard]] uint32_t _VudReadNvmPointer(KEP_ADAPTER_HANDLE Adapter, uint32_t WordOffset, bool Validate, uint32_t *Value);
// The same for a word of an image; the adapter gives the MAC type.
[[nodiscard]] uint32_t _VudReadNvmPointerFromBuffer(KEP_ADAPTER_HANDLE Adapter, const VUD_IMAGE_HANDLE *Image, uint32_t WordIndex,
                                      bool Validate, uint32_t *Value);
// Resolves a location against the device or an image. The result is stored
// before the bound check: 109 for an offset beyond the NVM (or image) size,
// one exactly at it passes. 101 for an unknown type; 107 for an image kind
// that is not addressed by location.
[[nodiscard]] uint32_t _VudGetNvmLocation(KEP_ADAPTER_HANDLE Adapter, VUD_NVM_OFFSET *Offset, VUD_NVM_LOCATION Location);
[[nodiscard]] uint32_t _VudGetNvmLocationFromBuffer(KEP_ADAPTER_HANDLE Adapter, const VUD_IMAGE_HANDLE *Image,
                                      VUD_NVM_OFFSET *Offset, VUD_NVM_LOCATION Location);
// Copies Count NVM words (or bytes, for a byte offset on a device without a
// separate EEPROM) of the device into a new buffer described as a handle of
// kind 1 (EEPROM words) or 3 (flash bytes). Free with _VudFreeNvmBuffer.
[[nodiscard]] uint32_t _VudReadNvmBuffer(KEP_ADAPTER_HANDLE Adapter, VUD_NVM_OFFSET Offset, uint32_t Count,
                           VUD_IMAGE_HANDLE *Image);
// Frees the handle's buffer and clears the buffer pointer; safe without one.
void _VudFreeNvmBuffer(VUD_IMAGE_HANDLE *Image);
