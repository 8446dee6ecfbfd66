// The device an NVM image is made for, and the check that refuses, before
// anything is written, an image made for another device. What names the
// device differs by format: the device ID record of a firmware update
// package is read here for every family; a flat flash image is read by its
// family's reader (the family table's ReadImageIdentity).
#pragma once

#include <cstdint>

#include "vud_device.h"

// An identifier the image does not name (a blank word, a field the format
// does not carry).
#define VUD_IMAGE_ID_NONE 0xFFFFu

typedef struct VUD_IMAGE_IDENTITY {
    uint16_t DeviceId; // VUD_IMAGE_ID_NONE: the image names no device
    uint16_t VendorId; // VUD_IMAGE_ID_NONE: the image names no vendor
} VUD_IMAGE_IDENTITY;

// An identity that names nothing.
inline VUD_IMAGE_IDENTITY _VudNoImageIdentity(void) { return {VUD_IMAGE_ID_NONE, VUD_IMAGE_ID_NONE}; }

// VUD_SUCCESS when the image names no device or the device's own PCI device
// and vendor IDs; VUD_NVM_IMAGE_NOT_COMPATIBLE, with the error line that
// names both, when it names another.
[[nodiscard]] uint32_t _VudCheckImageIdentity(VUD_DEVICE *Device, const VUD_IMAGE_HANDLE *Image);

// The PCI vendor and device IDs of an option ROM's first image (its PCI
// data structure) at Offset of Data; no identity without a valid one there.
VUD_IMAGE_IDENTITY _VudReadOromImageIdentity(const uint8_t *Data, uint32_t Size, uint32_t Offset);
