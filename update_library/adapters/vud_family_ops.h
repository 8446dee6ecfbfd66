// Entries that two or more adapter families share but for their words and
// the tag their failure lines carry. Each family keeps its own named entry
// as a thin wrapper that passes its table, its words, its tag and its own
// routine name, so that the debug lines read as before.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vud_device.h"
#include "vud_image.h"

// Shadow-RAM words of one flash module's minimum security revision.
struct VUD_MIN_SREV_WORDS {
    uint32_t Module;
    uint16_t LowWord;
    uint16_t HighWord;
};

// The handle of the device's default function; without one the
// "VudGetKepAdapterHandle error" line is written under Tag and Routine.
KEP_ADAPTER_HANDLE _VudFamilyDeviceHandle(VUD_DEVICE *Device, const char *Tag, const char *Routine);

// The minimum security revision of Module from its two words in Table
// (high word first in the value): VUD_INVALID_PARAMETER for null arguments,
// VUD_NO_OPERATION_TABLE for a module the table lacks, VUD_DEVICE_ERROR
// without a handle or when a word cannot be read.
[[nodiscard]] uint32_t _VudFamilyReadMinSrev(VUD_DEVICE *Device, uint32_t Module, uint8_t *Supported,
                                             uint32_t *Value, const VUD_MIN_SREV_WORDS *Table, size_t Count,
                                             const char *Tag, const char *Routine);

// The image's ETrack ID from its two words: kept high word first when bits
// 15-12 of HighWord hold 8, an unknown layout when bit 15 is set otherwise,
// else kept low word first.
[[nodiscard]] uint32_t _VudFamilyGetETrackIdFromBuffer(VUD_IMAGE_HANDLE *Image, uint32_t LowWord, uint32_t HighWord,
                                                       uint32_t *ETrackId, const char *Tag, const char *Routine);

// Option-ROM support: in recovery mode from the image given (word
// OromSupportWord), else from the device's flash support information.
[[nodiscard]] uint32_t _VudFamilyIsOromSupported(VUD_DEVICE *Device, bool *Supported, uint32_t OromSupportWord,
                                                 const char *Tag, const char *Routine);

// The NVM version of the image from its version word, into Version or, when
// that is null, into the device's image NVM version.
[[nodiscard]] uint32_t _VudFamilyGetNvmVersionFromImage(VUD_DEVICE *Device, uint32_t VersionWord, uint32_t *Version);

// The device's PBA from the shadow-RAM word that points at it.
[[nodiscard]] uint32_t _VudFamilyReadPbaFromWord(VUD_DEVICE *Device, uint32_t PbaWord);
