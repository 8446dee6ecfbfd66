// NVM layout helpers that work on a device or on an image alike: NVM
// pointer words, the two banks of a module of a two-bank device, the CSS
// header length of a signed module, the shadow-RAM copy inside the NVM
// module and the inventory of the inactive copy.
#pragma once

#include <cstdint>

#include "vud_device.h"
#include "vud_image.h"

// A module of a two-bank device, as slot 80 describes it: the shadow-RAM
// word that holds the module's pointer, the word that holds its bank size
// in 4 KB units, and the bit of NVM control word 1 that marks the second
// bank as the active one.
typedef struct {
    uint16_t PointerWord;
    uint16_t SizeWord;
    uint16_t SecondBankMask;
} VUD_NVM_MODULE_DESCRIPTOR;

// The NVM module in the flash module numbering.
#define VUD_FLASH_MODULE_NVM 14u

// Bits 14-0 of a pointer word as a word offset; with bit 15 set they count
// 4 KB sectors.
[[nodiscard]] uint32_t _VudNvmPointerToWordOffset(uint16_t Pointer);
// The pointer word at the index of an image, or of the device's shadow RAM
// (slot 74; a failed read gives 108), as a word offset.
[[nodiscard]] uint32_t _VudReadNvmPointerFromImage(const VUD_IMAGE_HANDLE *Handle, uint32_t WordIndex, uint32_t *Offset);
[[nodiscard]] uint32_t _VudReadShadowRamPointer(VUD_DEVICE *Device, uint32_t WordIndex, uint32_t *Offset);
// Byte offsets of the module's active and inactive banks, read from the
// image when one is given, else from the device. Either output may be null,
// not both.
[[nodiscard]] uint32_t _VudGetNvmModuleOffset(VUD_DEVICE *Device, const VUD_IMAGE_HANDLE *Handle, uint32_t Module,
                                uint32_t *Active, uint32_t *Inactive);
// Length in bytes of the CSS header of the module at the byte offset.
[[nodiscard]] uint32_t _VudGetNvmCssHeaderLength(VUD_DEVICE *Device, const VUD_IMAGE_HANDLE *Handle, uint32_t ModuleOffset,
                                   uint32_t *Length);
// Byte offset of the shadow-RAM copy inside the NVM module's active or
// inactive bank; exactly one output must be given.
[[nodiscard]] uint32_t _VudGetOffsetToNvmShadowramCopy(VUD_DEVICE *Device, const VUD_IMAGE_HANDLE *Handle, uint32_t *Active,
                                         uint32_t *Inactive);
// The ETrack ID and NVM version of the inactive shadow-RAM copy in flash;
// the version goes to the device's pending-image NVM version.
[[nodiscard]] uint32_t _VudInventoryInactiveShadowramCopyInFlash(VUD_DEVICE *Device);
// The shadow-RAM inventory of a two-bank device: ETrack ID, the inactive
// copy when an update is pending, the NVM action, the checksum state, the
// VPD kept in the PFA, the serial number and the NVM version. 0; 101; the
// first failure that decides the result.
[[nodiscard]] uint32_t _VudGetInfoFromShadowram(VUD_DEVICE *Device);
