// The netlist's identity read from a netlist image file, and the check of a
// configuration entry's NETLIST IMAGE, NETLIST TYPE and NETLIST VERSION
// against that image.
//
// Netlist layout (byte offsets from the netlist's start, little-endian):
//   2   word; bits 9-0 count the 32-bit entries before the ID block
//   5   map version byte (2 and above: the netlist carries an ID block)
//   8 + 4 * count   the ID block, 48 words
// An image file may begin with a 4-byte TLV header whose first word is
// 0x011B; the netlist then starts after it.
#pragma once

#include <cstdint>

#include "vud_config_file.h"
#include "vud_image.h"
#include "vud_module.h"

struct VUD_DEVICE;

// Fields of VUD_NETLIST_VERSION::Words.
#define VUD_NETLIST_MAJOR 0u
#define VUD_NETLIST_MINOR 1u
#define VUD_NETLIST_BUILD 2u
#define VUD_NETLIST_REVISION 3u     // 16 bits
#define VUD_NETLIST_TYPE 4u
#define VUD_NETLIST_ID_EXTRA 5u     // ID block bytes 90-93, carried along
#define VUD_NETLIST_MAP_VERSION 6u  // 8 bits

#define VUD_NETLIST_TLV_HEADER 0x011Bu
#define VUD_NETLIST_TLV_HEADER_SIZE 4u
#define VUD_NETLIST_ID_BLOCK_WORDS 48u

// -1, 0 or 1 as A is older than, equal to or newer than B: major, minor and
// revision in that order, then build.
int _VudCompareNetlistVersions(const VUD_NETLIST_VERSION &A, const VUD_NETLIST_VERSION &B);
// True when the record exists and its map version is above 1.
bool _VudIsNetlistIdBlockSupported(const VUD_NETLIST_VERSION *Version);
// Fills major, minor, type, build, the carried word and the revision from
// the 48 ID-block words; the map version is left as it is. 0 or 101.
[[nodiscard]] uint32_t _VudParseNetlistIdBlock(const uint16_t *IdBlock, VUD_NETLIST_VERSION *Version);
// Sets *Contained when the image's first word, or without an image the
// first two bytes of the device's netlist image file, is the TLV header;
// leaves it as it is otherwise. 0; 101; 109 for an image shorter than a
// word; the file read's status.
[[nodiscard]] uint32_t _VudIsTlvContainedInNetlistImage(VUD_DEVICE *Device, VUD_IMAGE_HANDLE *Image, bool *Contained);
// The WordCount words of the ID block of a netlist image. 0, 101 or 109.
[[nodiscard]] uint32_t _VudGetNetlistIdBlockFromImage(VUD_IMAGE_HANDLE *Image, uint16_t *Words, uint32_t WordCount);
// The version record of a netlist image (handle of kind 3 or 6). 0, 101 or
// 109.
[[nodiscard]] uint32_t _VudGetNetlistIdentifierFromImage(VUD_IMAGE_HANDLE *Image, VUD_NETLIST_VERSION *Version);
// Reads the version of the netlist image into the device record's image
// version and marks it present; a leading TLV header is stepped over in the
// handle. 0, 101 or 109.
[[nodiscard]] uint32_t _VudReadNetlistVersionFromBuffer(VUD_DEVICE *Device, VUD_IMAGE_HANDLE *Image);

// Checks the entry's netlist image file and its NETLIST TYPE and NETLIST
// VERSION. 0 (also without NETLIST IMAGE); 2 after the error message; 103;
// the file or version read's status.
[[nodiscard]] uint32_t _VudValidateNetlistConfigDevice(VUD_DEVICE *Device, VUD_CONFIG_DEVICE *Entry);
