// The image handle record: one for every image the update library reads,
// builds, compares or writes, and the kinds of image it holds. Device and
// module records carry one, and its release is here; the routines that fill
// and read it are the image model's (vud_image.h, vud_image_access.h).
#pragma once

#include <cstdint>

typedef struct {
    uint32_t Kind;
    uint8_t *Buffer;       // the whole buffer, owned by the handle
    uint32_t BufferSize;   // bytes
    uint8_t *Data;         // the image proper, after any package or SPI header
    uint32_t DataSize;     // bytes (words for an EEPROM image)
    uint8_t *PldmHeader;
    uint32_t PldmHeaderSize;
    uint32_t PldmPackageSize;
    uint8_t *SpiHeader;
    uint32_t SpiHeaderSize;
    uint32_t ActiveBankOffset;
} VUD_IMAGE_HANDLE;

static_assert(sizeof(VUD_IMAGE_HANDLE) == 72, "the handle is copied as one 72-byte value");

// Image kinds: what the handle holds and how its words are read.
#define VUD_IMAGE_UNSET 0u        // bytes moved only by backup and copy helpers
#define VUD_IMAGE_EEPROM 1u       // EEPROM words in host order; sizes count words
#define VUD_IMAGE_SHADOW_RAM 2u   // shadow RAM read from a device
#define VUD_IMAGE_FLASH 3u        // binary flash image (NVM without banks, PHY NVM, RO module)
#define VUD_IMAGE_BANKED_NVM 4u   // NVM image whose shadow RAM lies in two banks
#define VUD_IMAGE_OROM 5u         // option-ROM image (not addressed by word)
#define VUD_IMAGE_IDEEPROM 6u     // ID EEPROM image
#define VUD_IMAGE_PFA 10u         // PFA image of a two-bank VPD update

// Frees the buffer (or, for a handle over the run's shared copy of a file's
// bytes, gives its reference back) and clears every field; null is ignored.
void _VudFreeImageHandle(VUD_IMAGE_HANDLE *Handle);
