// The image handle of the update library: one record for every image the
// library reads, builds, compares or writes. Handles are plain values; the
// buffer belongs to the handle and is freed with _VudFreeImageHandle.
#pragma once

#include <cstdint>

struct VUD_DEVICE;

typedef struct {
    uint32_t Kind;
    uint8_t *Buffer;       // the whole buffer, owned by the handle
    uint32_t BufferSize;   // bytes
    uint8_t *Data;         // the image proper, after any package or SPI header
    uint32_t DataSize;     // bytes
    uint8_t *PldmHeader;
    uint32_t PldmHeaderSize;
    uint32_t PldmPackageSize;
    uint8_t *SpiHeader;
    uint32_t SpiHeaderSize;
    uint32_t ActiveBankOffset;
} VUD_IMAGE_HANDLE;

static_assert(sizeof(VUD_IMAGE_HANDLE) == 72, "the handle is copied as one 72-byte value");

// Fills the handle from a buffer the caller hands over; a null buffer gives
// an empty handle of that kind. 0; 101 for a null handle.
[[nodiscard]] uint32_t _VudInitializeImageHandle(VUD_DEVICE *Device, uint32_t Kind, uint8_t *Buffer, uint32_t Size,
                                   VUD_IMAGE_HANDLE *Handle);
// Frees the buffer and clears every field; null is ignored.
void _VudFreeImageHandle(VUD_IMAGE_HANDLE *Handle);

// Builds the EEPROM image a device is to receive from its EEPROM image file
// and the parsed EEPROM map.
struct VUD_LIST;
[[nodiscard]] uint32_t _VudCreateEepromImage(VUD_DEVICE *Device, VUD_LIST *MapList, VUD_IMAGE_HANDLE *Image);
