// The update library's option-ROM module: the names of the option-ROM image
// types, the configured component version of each type, the device's
// combination of option-ROM components (through operation slot 40, or read
// from flash) and the option-ROM area of the device's flash.
//
// Image types are those of wyxflb.h (WYX_IMAGE_TYPE_*); a combination is a
// zero-terminated WYX_IMAGE_TYPE_LIST.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kepfunctiontable.h"
#include "kephandle.h"
#include "vud_config_file.h"
#include "vud_device.h"
#include "vud_image.h"
#include "wyxcivd.h"
#include "wyxflb.h"

// ---- Image types and configured versions ----------------------------------------

// "NONE", "PXE", ... for types 0-17 and 19; "Unknown image type" otherwise.
const char *_VudGetImageTypeName(uint32_t Type);

// The configured version of an image type (4 bytes of the entry: major,
// minor, build low byte first) and the FLB component index of that type.
// 0, or 101 for a type without a configured version (or a null argument).
[[nodiscard]] uint32_t _VudGetOromConfigVersion(VUD_CONFIG_DEVICE *Entry, uint32_t Type, uint8_t **Version,
                                  uint32_t *FlbIndex);

// Packs an FLB component version (major, minor, build) into the configured
// layout: major's low byte, minor's low byte, the 16-bit build low byte first.
void _VudPackFlbComponentVersion(uint16_t Major, uint16_t Minor, uint16_t Build, uint8_t *Version);

// ---- The device's combination ------------------------------------------------------

// Slot 40: the device's option-ROM combination. 100 when the slot is empty
// or an argument is null.
[[nodiscard]] uint32_t _VudGetOromImageCombi(VUD_DEVICE *Device, WYX_IMAGE_TYPE_LIST *Combo);
// The generic slot 40: the option-ROM area read whole and parsed.
[[nodiscard]] uint32_t _VudGenGetOromImageCombi(VUD_DEVICE *Device, WYX_IMAGE_TYPE_LIST *Combo);
// The slot 40 of devices with limited flash access: the flash walk below.
[[nodiscard]] uint32_t _VudGenGetOromImageCombiLimitedFlashAccess(VUD_DEVICE *Device, WYX_IMAGE_TYPE_LIST *Combo);

// ---- The option-ROM area in flash ---------------------------------------------------

// The maximum option-ROM size. 0, or 8 after logging the failure (and
// printing "No Option ROM." when the device's flash has no option-ROM area).
[[nodiscard]] uint32_t _VudGetMaximumOromSize(KEP_ADAPTER_HANDLE Adapter, uint32_t *Size);

// Whether the component at the flash offset is a PXE image ("UNDI"). 0, 8
// when a flash read fails, 101 for a null argument.
[[nodiscard]] uint32_t _VudCheckIfOromComponentIsPxe(KEP_ADAPTER_HANDLE Adapter, uint32_t ComponentOffset, bool *IsPxe);
// Reads the whole option-ROM area into a new buffer of the maximum
// option-ROM size, which the caller frees (also after a failure). 0; 8 when
// the area's size or the flash size is unknown or the serial read fails;
// 101; 103; 113 when the area's start is unknown or a byte read fails.
[[nodiscard]] uint32_t _VudReadOromImage(KEP_ADAPTER_HANDLE Adapter, uint8_t **Buffer, uint32_t *Size);
// Adds the type of every component of the option-ROM area to the list,
// reading only the header fields it needs. 0, 8 or the PXE test's failure.
[[nodiscard]] uint32_t VudGetImageTypeFromDevice(KEP_ADAPTER_HANDLE Adapter, WYX_IMAGE_TYPE_LIST *Combo);

// ---- Component records of the device ------------------------------------------------

// One option-ROM component kind of the device record's component list (a
// list of 28-byte copies). Type 13 (CLP loader) is stored as 2 (SMCLP).
typedef struct {
    uint32_t Type;
    uint8_t DeviceVersion[4];     // as found on the device
    uint8_t PreUpdateVersion[4];  // the device version before an update
    uint8_t ImageVersion[4];      // in the new image
    uint8_t PendingVersion[4];    // in an option ROM that waits for activation
    uint32_t Flags;               // VUD_OROM_COMPONENT_*
    uint32_t ChecksumState;       // VUD_OROM_CHECKSUM_*
} VUD_OROM_COMPONENT;

static_assert(sizeof(VUD_OROM_COMPONENT) == 28, "component records are 28-byte copies");
static_assert(offsetof(VUD_OROM_COMPONENT, Flags) == 20, "the flags word sits at byte 20");

#define VUD_OROM_COMPONENT_ON_DEVICE 0x1u
#define VUD_OROM_COMPONENT_IN_IMAGE 0x2u

#define VUD_OROM_CHECKSUM_UNTESTED 0u
#define VUD_OROM_CHECKSUM_VALID 1u
#define VUD_OROM_CHECKSUM_INVALID 2u

// Which version _VudInventoryOromImage and _VudReadOromVersions record.
#define VUD_OROM_VERSION_DEVICE 0u
#define VUD_OROM_VERSION_PENDING 1u

// The list-search callback: 0 when the record (Data) has the type (Key,
// a uint32_t).
uint32_t _VudCompareOromComponentType(const void *Type, const void *Component);

// Reads one component's version from flash into its slot of the version
// array. 0; 3 for a type without a version or a failing read; 101.
[[nodiscard]] uint32_t _VudGetOromVersionsFromDevice(VUD_DEVICE *Device, WYX_COMBO_VERSIONS *Versions, uint32_t Type,
                                                     uint32_t ComponentOffset);
// Records a component found on the device (types 4 and 14-16 are ignored).
// 0; 3 when the list cannot take the record; 101.
[[nodiscard]] uint32_t _VudInventoryOromComponentOnDevice(VUD_DEVICE *Device, uint32_t Type,
                                                          const WYX_COMBO_VERSIONS *Versions);
// Records a component of an option-ROM image: Which 0 its device version
// and checksum state, 1 its pending version. 0; 3; 101.
[[nodiscard]] uint32_t _VudInventoryOromImage(VUD_DEVICE *Device, uint32_t Which, VUD_IMAGE_HANDLE *Image,
                                              uint32_t Type, const uint8_t *Version);
// Records every component of an option-ROM image. 0; 103 when its versions
// cannot be read; the first component's failure.
[[nodiscard]] uint32_t _VudReadOromVersions(VUD_DEVICE *Device, uint32_t Which, uint8_t *Buffer, uint32_t Size);
// Every component whose version entry is set is present in the new image
// with that version. 0; 3; 101.
[[nodiscard]] uint32_t _VudSetOromVersions(VUD_DEVICE *Device, const WYX_COMBO_VERSIONS *Versions);

// Empties the component list and, when the device names an option-ROM
// file, records every component the entry gives a version for as present
// in the new image (the option-ROM action becomes 2). 0; 101; the list's
// failure.
[[nodiscard]] uint32_t _VudRebuildOromComponents(VUD_DEVICE *Device, const VUD_CONFIG_DEVICE *Entry);

// ---- The new option ROM -------------------------------------------------------------

// Reads the option-ROM (FLB) file into a new buffer that the caller frees
// (also after a failure). 0; 103; the read's failure.
[[nodiscard]] uint32_t _VudReadOromFile(VUD_DEVICE *Device, const char *Path, uint8_t **Flb, uint32_t *Size);

// Builds the device's option ROM from the FLB file's components of the
// combination (completed with the components present in the new image)
// into Image (ImageSize: in = capacity, out = length). 0; 101; 107 after
// "Unsupported OROM Combo Image." or when the build fails.
[[nodiscard]] uint32_t _VudCreateOromImage(VUD_DEVICE *Device, const uint8_t *Flb, uint32_t FlbSize, uint8_t *Image,
                                           uint32_t *ImageSize, WYX_IMAGE_TYPE_LIST *Combo);
// Copies the device's option-ROM area into the new NVM image at the image's
// option-ROM offset (as far as both reach).
[[nodiscard]] uint32_t _VudPreserveOrom(VUD_DEVICE *Device, VUD_IMAGE_HANDLE *Image);
// The option ROM inside the configured NVM image (Length: in = capacity,
// out = bytes copied). 0; 101; the image's or the size query's failure.
[[nodiscard]] uint32_t _VudGetOromFromNvmImage(VUD_DEVICE *Device, uint8_t *Buffer, uint32_t *Length);
// Whether the image's word at WordIndex allows an option ROM (not 0xFFFF,
// bit 11 clear); false on any failure. 0 or the failure.
[[nodiscard]] uint32_t _VudValidateImageOromSupport(VUD_DEVICE *Device, VUD_IMAGE_HANDLE *Image, uint32_t WordIndex,
                                                    bool *Supported);
// Compares the option-ROM area with the image. 0; 8; 101; 103; 115 at the
// first difference or for an image larger than the area.
[[nodiscard]] uint32_t _VudVerifyOrom(VUD_DEVICE *Device, const uint8_t *Image, uint32_t ImageSize,
                                      KEP_PROGRESS_CALLBACK Progress);

// ---- Module operations --------------------------------------------------------------

// Slot 5 between the module lines; action 0 and 100 when the slot is empty
// or the option ROM is not supported.
[[nodiscard]] uint32_t _VudInventoryOrom(VUD_DEVICE *Device);
// The option-ROM step of the update sequences: slot 25 with its messages;
// on failure *Mask becomes the modules left to skip.
[[nodiscard]] uint32_t _VudUpdateOromModule(VUD_DEVICE *Device, uint32_t *Mask);
// Whether an option-ROM update is available (the decision without the
// command-line options).
[[nodiscard]] uint32_t _VudCheckOromUpdateAvailability(VUD_DEVICE *Device, bool *Available);
// The CIVD pre-check of the option-ROM decision: action in the low 32 bits,
// comment above (0 when it does not decide).
uint64_t _VudCheckOromCivdAction(VUD_DEVICE *Device);
