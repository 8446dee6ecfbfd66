// The VPD module: the VPD that 100-gigabit devices keep in a TLV of their
// PFA, loaded into the device record, and the check of a new image's VPD
// fields against the device's. The VPD update from FLB templates, the
// option-ROM identifier and presence are in vud_wyx.h.
#pragma once

#include <cstdint>

#include "vud_device.h"
#include "vud_image.h"
#include "vud_list.h"
#include "wyxvpd.h"

// What slot 83 describes, as one 32-bit value: the PFA TLV type of the VPD
// in bits 15-0 and its largest size in words in bits 31-16.
typedef struct {
    uint16_t TlvType;
    uint32_t MaxWords;
} VUD_VPD_MODULE_DESCRIPTOR;
VUD_VPD_MODULE_DESCRIPTOR _VudDecodeVpdModuleDescriptor(uint32_t Value);

// The VPD word offset of an image (slot 19). Families that keep the VPD in
// their PFA answer a location (a kind, then the TLV's word offset), the
// others the word offset alone; this gives the offset either way and has
// room for the longer answer.
[[nodiscard]] uint32_t _VudGetImageVpdWordOffset(VUD_DEVICE *Device, VUD_IMAGE_HANDLE *Image, uint32_t *Offset);

// Load states of the VPD kept in the PFA.
#define VUD_VPD_NOT_FOUND 0u
#define VUD_VPD_LOADED 1u
#define VUD_VPD_INVALID 2u

// A VPD field that is missing gives VUD_VPD_DIFFERENCE; an image whose VPD
// cannot be read gives VUD_NO_IMAGE_FILE.

// Loads the VPD TLV of the device's PFA into Vpd: 0 not found (or blank),
// 1 loaded, 2 invalid.
uint32_t _VudLoadVpdFromPfa(VUD_DEVICE *Device, VPD_IMAGE *Vpd);
// The inventory of the VPD kept in the PFA: the device's parsed VPD, its
// load state and, when loaded, the family version from its "V0" field.
[[nodiscard]] uint32_t _VudInventoryVpdFromPfa(VUD_DEVICE *Device);

// Checks the EEPROM map's selector-3 VPD entries of the new image against
// the device's parsed VPD. 0 (also without VPD in the image); 8; 103; 111;
// 113; 115.
[[nodiscard]] uint32_t _VudVerifyVpd(VUD_DEVICE *Device, VUD_LIST *MapList, VUD_IMAGE_HANDLE *Image);
// One field of the type in both VPDs, compared as text. 0; 8; 111 missing
// on the device or in the image; 113; 115 different.
[[nodiscard]] uint32_t _VudVerifyVpdField(VPD_IMAGE *DeviceVpd, VPD_IMAGE *ImageVpd, uint32_t FieldType, const char *Keyword);
