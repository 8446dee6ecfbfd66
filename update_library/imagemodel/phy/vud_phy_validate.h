// External PHY NVM records filled from a configuration entry's PHY
// sections, the PHY image-file helpers that filling needs (PHY type, PHY
// image handle, Marvell image version, PHY family from the NVM image), and
// the check of an entry's PHY sections against the device.
#pragma once

#include <cstdint>

#include "vud_config_file.h"
#include "vud_image.h"

struct VUD_DEVICE;
struct VUD_FUNCTION;

// PHY types of _VudGetPhyType: they choose the version text and whether the
// version can be read from the image file.
#define VUD_PHY_TYPE_FAMILY 0u   // the family formats the version
#define VUD_PHY_TYPE_DOTTED3 1u  // "%u.%u.%u"
#define VUD_PHY_TYPE_HEX4 2u     // "%04X.%04X.%04X.%04X"
#define VUD_PHY_TYPE_MARVELL 3u  // "%d.%d.%d.%d"; version in the image
#define VUD_PHY_TYPE_UNKNOWN 4u

// The family id of an entry's PHY NVM when the device has no NVM image.
#define VUD_PHY_FAMILY_NONE 0xFFFFu
// An image of at most this many bytes is not a PHY image.
#define VUD_PHY_IMAGE_MIN_SIZE 256u

[[nodiscard]] uint32_t _VudGetPhyType(VUD_FUNCTION *Function);

// A PHY image handle (kind 1 PHY EEPROM, 3 PHY flash, 0 neither) over the
// PHY record's image file, or its utility image file. 0; 8 without adapter
// handle; 23 for a file that cannot be read or holds at most 256 bytes;
// 101; 103.
[[nodiscard]] uint32_t _VudCreatePhyImage(VUD_FUNCTION *Function, VUD_IMAGE_HANDLE *Image, bool Utility);

// The version bytes (major, minor, build, patch) of a Marvell PHY image:
// the header chain from offset 0 (each header's bytes 12-15 the next
// header's offset, 0 in the last one), the last header's bytes 288-291.
// 0; 101; 106 for an image shorter than 288 bytes; 109 for a header or
// version beyond the image; 110 for a next offset that does not move on.
[[nodiscard]] uint32_t _VudMrvlReadImageVersion(const VUD_IMAGE_HANDLE *Image, uint32_t *Version);
// Reads the image version of a Marvell PHY's image file into the PHY record.
// 0; 102 when the PHY is not a Marvell PHY; else as above or as
// _VudCreatePhyImage.
[[nodiscard]] uint32_t _VudMrvlUpdatePhyNvmVersionFromImage(VUD_FUNCTION *Function);

// Word 0x1A of the device's configured NVM image, 0xFFFF without one. 0;
// 101; the image read's status.
[[nodiscard]] uint32_t _VudGetPhyFamilyIdFromNvmImage(VUD_FUNCTION *Function, uint16_t *FamilyId);

// Fills the function's PHY record from the entry's PHY sections; with keep
// flag 0x80 (VUD_KEEP_IMAGE_DOWNGRADE) the record's downgrade switch stays
// as it is. 0 (also
// when the PHY NVM is not supported or the PHY is not available); 2 after
// the error message when no section names an image for the PHY; 8 without
// adapter handle; 23 for an image or utility file that is too small or
// cannot be read; 101; the failure of the family, identifier or version
// reads.
[[nodiscard]] uint32_t _VudUpdatePhyStruct(VUD_FUNCTION *Function, const VUD_CONFIG_DEVICE *Entry, uint32_t Flags);
// The part of _VudUpdatePhyStruct after the PHY's family and identifier are
// known: AnyIdentifier makes every section of the family match.
[[nodiscard]] uint32_t _VudFillPhyStructFromSections(VUD_FUNCTION *Function, const VUD_CONFIG_DEVICE *Entry, uint32_t Flags,
                                       uint16_t FamilyId, uint32_t Identifier, bool AnyIdentifier);

// Checks the entry's PHY sections: the device must support PHY NVM updates
// and every image and utility file must open and have a valid name. 0; 2
// after the error message; 101.
[[nodiscard]] uint32_t _VudValidatePhynvmConfigDevice(VUD_DEVICE *Device, VUD_CONFIG_DEVICE *Entry);
