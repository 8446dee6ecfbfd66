// The image identifier (GFID) of two-bank devices: the record read from a
// device's or an image's GFID section, its text form, the comparison of a
// device's GFID with an image's, and the check of a configuration entry's
// CURRENT GFID and ORIGINAL GFID against the NVM image it names.
#pragma once

#include <cstdint>

#include "vud_config_file.h"
#include "vud_image.h"

struct VUD_DEVICE;

#define VUD_GFID_WORDS 18u
// A section holds the size word, the current GFID and, at this size, the
// original GFID.
#define VUD_GFID_SECTION_MAX_SIZE 36u
// Four hexadecimal digits per word and the terminator.
#define VUD_GFID_TEXT_SIZE (VUD_GFID_WORDS * 4u + 1u)

typedef struct VUD_GFID {
    uint16_t Size;  // of the section, in words
    uint16_t Current[VUD_GFID_WORDS];
    uint16_t Original[VUD_GFID_WORDS];  // a copy of Current when the section has none
} VUD_GFID;

// Reads the GFID section at word index WordIndex of the image, or without
// an image of the device (its EEPROM reads, slots 74 and 75). 0; 8 for a
// section size of 0 or above 36; 101; a read's own status.
[[nodiscard]] uint32_t _VudReadGfid(VUD_DEVICE *Device, VUD_IMAGE_HANDLE *Image, uint32_t WordIndex, VUD_GFID *Gfid);

// True when the size is 1 to 36 and the current GFID is not all zero.
bool _VudIsGfidValid(const VUD_GFID *Gfid);

// The words as "%04X" each, up to the last non-zero word ("" for an all-zero
// GFID), into Buffer of VUD_GFID_TEXT_SIZE bytes; returns Buffer.
char *_VudFormatGfid(const uint16_t *Words, char *Buffer);

// 1 when the image fits the device, 0 when not: the originals must agree;
// equal currents fit; with Exact nothing else does; a device still holding
// its original image fits; an image that is not its own original does not;
// otherwise AcceptUnchangedImage decides. Null records give 0.
[[nodiscard]] uint32_t _VudCompareGfidRecords(const VUD_GFID *DeviceGfid, const VUD_GFID *ImageGfid, bool AcceptUnchangedImage,
                                bool Exact);

// Checks the entry's CURRENT GFID and ORIGINAL GFID against the GFID of the
// NVM image (read through the device's operation table). 0 when they agree;
// 2 after the error message when they do not; 101 for a null argument; the
// read's own status when the image's GFID cannot be read.
[[nodiscard]] uint32_t _VudCompareGfid(VUD_DEVICE *Device, const VUD_CONFIG_DEVICE *Entry, VUD_IMAGE_HANDLE *Image);
