// The image handle of the update library (its record: vud_image_handle.h),
// one for every image the library reads, builds, compares or writes. Handles
// are plain values; the buffer belongs to the handle and is freed with
// _VudFreeImageHandle (a handle made by _VudCreateSharedImage only reads the
// run's shared copy of a file's bytes, vud_image_cache.h, and gives it back
// there). The handle takes off a PLDM package header and a 4096-byte SPI
// flash header in front of the image proper and finds the active shadow-RAM
// bank of an NVM image whose flash carries the shadow RAM in two banks. Its
// word and byte accessors are in vud_image_access.h.
#pragma once

#include <cstdint>

#include "vud_image_handle.h"

struct VUD_DEVICE;

#define VUD_SPI_HEADER_SIZE 4096u

// Fills the handle from a buffer the caller hands over: takes off a PLDM
// package header, then an SPI header, then finds the active shadow-RAM bank
// of a kind-4 image. A null buffer gives an empty handle of that kind and 0.
// 101 for a null handle or an image of 19 bytes or less; 23 for a wrapper
// header that is malformed or does not fit; 107 when neither bank is valid.
// A failing step leaves what the earlier steps set (free with
// _VudFreeImageHandle).
[[nodiscard]] uint32_t _VudInitializeImageHandle(VUD_DEVICE *Device, uint32_t Kind, uint8_t *Buffer, uint32_t Size,
                                   VUD_IMAGE_HANDLE *Handle);
// The three steps of the initializer, each on the handle's current data.
[[nodiscard]] uint32_t _VudInitializePldmImageHandle(VUD_IMAGE_HANDLE *Handle, uint32_t Kind, uint8_t *Data);
[[nodiscard]] uint32_t _VudInitializeSpiImageHandle(VUD_IMAGE_HANDLE *Handle);
[[nodiscard]] uint32_t _VudInitializeShadowRamImageHandle(VUD_DEVICE *Device, uint32_t Kind, VUD_IMAGE_HANDLE *Handle);
// True when the handle carries a PLDM package header.
bool _VudIsPldmImage(const VUD_IMAGE_HANDLE *Handle);
// The kind of the device's NVM images: 4 when its flash carries the shadow
// RAM module (or it is driven through devlink), else 3; 0 without adapter.
uint32_t _VudGetImageType(VUD_DEVICE *Device);
// Byte offset of the active shadow-RAM bank in Data (the first bank whose
// signature byte reads 01xxxxxx); a signature byte beyond DataSize is not
// valid. 101 for a MAC type without banks; 107 when neither bank is valid.
[[nodiscard]] uint32_t _VudGetOffsetToActiveEepromBank(VUD_DEVICE *Device, const uint8_t *Data, uint32_t DataSize,
                                         uint32_t *Offset);

// Builds the EEPROM image a device is to receive from its EEPROM image file
// and the parsed EEPROM map.
struct VUD_LIST;
[[nodiscard]] uint32_t _VudCreateEepromImage(VUD_DEVICE *Device, VUD_LIST *MapList, VUD_IMAGE_HANDLE *Image);
