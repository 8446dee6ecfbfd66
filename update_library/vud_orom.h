// The update library's option-ROM module: the names of the option-ROM image
// types, the configured component version of each type, the device's
// combination of option-ROM components (through operation slot 40, or read
// from flash) and the option-ROM area of the device's flash.
//
// Image types are those of wyxflb.h (WYX_IMAGE_TYPE_*); a combination is a
// zero-terminated WYX_IMAGE_TYPE_LIST.
#pragma once

#include <cstdint>

#include "kephandle.h"
#include "vud_config_file.h"
#include "vud_device.h"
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
// The generic option-ROM flows the family fillers install (slots 5, 6, 25
// and 29; slot 6 on the device itself under limited flash access).
[[nodiscard]] uint32_t _VudGenInventoryOrom(VUD_DEVICE *Device);
[[nodiscard]] uint32_t _VudGenInventoryOromCombo(VUD_DEVICE *Device);
[[nodiscard]] uint32_t _VudGenInventoryOromOnDevice(VUD_DEVICE *Device);
[[nodiscard]] uint32_t _VudGenUpdateOrom(VUD_DEVICE *Device);
[[nodiscard]] uint32_t _VudGenOromPostUpdateActions(VUD_DEVICE *Device, void *Image, const uint8_t *Data,
                                                    uint32_t Size, void *Context);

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
