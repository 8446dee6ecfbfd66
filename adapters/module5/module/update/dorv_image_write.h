// Shadow RAM image writes of a 40-gigabit NVM and the device fields they
// carry into a new image: MAC addresses, pointer words, the PF allocation and
// OEM words, and the feature configuration.
#pragma once

#include <cstdint>

#include "kephandle.h"
#include "kepstatus.h"

// A feature configuration entry: feature id (bytes 0-1) and value (bytes 2-3), high byte first.
typedef struct {
    uint8_t bytes[4];
} DORV_FEATURE_ENTRY;

#define DORV_SR_WRITE_PIECE_WORDS 2048u
#define DORV_PCI_SUBSYSTEM_VENDOR_KEEPS_OEM 0x1137u

// Slot 111: the shared writer with the pointer words carried.
[[nodiscard]] KEP_STATUS _KepDorvWriteShadowRamImage(KEP_ADAPTER_HANDLE Handle, uint16_t *ImageWords,
                                                     uint32_t WordCount, uint8_t DoNotCarryMacs, void *DeviceCopy);
// Slot 113.
[[nodiscard]] KEP_STATUS _KepDorvWriteSharedShadowRamImage(KEP_ADAPTER_HANDLE Handle, uint16_t *ImageWords,
                                                           uint32_t WordCount, uint8_t DoNotCarryMacs,
                                                           uint8_t DoNotCarryPointers, uint16_t *DeviceCopy);
// Slot 114.
[[nodiscard]] KEP_STATUS _KepDorvWriteShadowRamImageToBuffer(KEP_ADAPTER_HANDLE Handle, uint16_t *ImageWords,
                                                             uint32_t WordCount, uint8_t DoNotCarryMacs,
                                                             uint16_t *Destination, uint32_t DestinationCount);
// Slot 112: the device's protected blocks (all of them, or the caller's
// list) carried into the new image, which is written afterwards when asked
// and no NVM structure transition is under way; Flags as the whole-image
// update's (bit 6: keep the PXE version and WOZ capabilities in a flat image).
[[nodiscard]] KEP_STATUS _KepDorvWriteShadowRamImageKeepConfig(KEP_ADAPTER_HANDLE Handle, uint16_t *ImageWords,
                                                               uint32_t WordCount, uint8_t WriteAfterwards,
                                                               uint16_t *DeviceCopy, uint32_t Flags, void *Blocks,
                                                               uint16_t BlockCount);
// With flag 0x40, the device's PXE version and WOZ capability words go into
// the immediate fields of the flat image's PFA.
[[nodiscard]] KEP_STATUS _KepDorvKeepConfigInTransitionToFlat(KEP_ADAPTER_HANDLE Handle, uint32_t Flags,
                                                              uint16_t *ImageWords, uint32_t WordCount,
                                                              const uint16_t *DeviceCopy);
// The device's OEM technology word (word 4 of the EMP settings that Shadow
// RAM word 0x48 locates) into immediate field 0x2C00 of a PFA (Pfa from its
// length word, Words long).
[[nodiscard]] KEP_STATUS _KepDorvCopyMfpConfigFromDeviceToPfaBuffer(KEP_ADAPTER_HANDLE Handle, uint16_t *Pfa,
                                                                    uint32_t Words);
void _KepDorvWritePointersToImage(KEP_ADAPTER_HANDLE Handle, uint16_t *ImageWords, uint32_t WordCount);
[[nodiscard]] KEP_STATUS _KepDorvWriteMacAddressToImage(KEP_ADAPTER_HANDLE Handle, uint16_t *ImageWords,
                                                        uint32_t WordCount);
[[nodiscard]] KEP_STATUS _KepDorvPreserve40GbMacAddresses(KEP_ADAPTER_HANDLE Handle, uint16_t *ImageWords,
                                                          uint32_t WordCount);
// One 40Gb MAC area (Offset in the auto-generated pointers section) from the
// device into the image; the blank-mode twin reads the device from the flash.
[[nodiscard]] KEP_STATUS _KepDorvCopyLanMacArea(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t *ImageWords,
                                                uint32_t WordCount);
[[nodiscard]] KEP_STATUS _KepDorvBlankFlashCopyLanMacArea(KEP_ADAPTER_HANDLE Handle, uint32_t Offset,
                                                          uint16_t *ImageWords, uint32_t WordCount);
[[nodiscard]] KEP_STATUS _KepDorvPreservePfAllocation(KEP_ADAPTER_HANDLE Handle, uint16_t *ImageWords,
                                                      uint32_t WordCount, void *WholeImage, uint32_t Enable);
// Private slot 27.
[[nodiscard]] KEP_STATUS _KepDorvPreserveFeatureConfig(KEP_ADAPTER_HANDLE Handle, uint16_t *ImageWords,
                                                       uint32_t WordCount, void *Unused);
[[nodiscard]] KEP_STATUS _KepDorvPreserveFieldsInTransitionToStructured(KEP_ADAPTER_HANDLE Handle, uint32_t Flags,
                                                                        uint16_t *ImageWords, uint32_t WordCount);

// Feature configuration entries (Entries null: only the count). Count in:
// room in Entries; out: the entries there are.
[[nodiscard]] KEP_STATUS _KepDorvReadFeatureConfigFromDevice(KEP_ADAPTER_HANDLE Handle, DORV_FEATURE_ENTRY *Entries,
                                                             uint32_t *Count);
[[nodiscard]] KEP_STATUS _KepDorvReadFeatureConfigFromImage(KEP_ADAPTER_HANDLE Handle, const uint16_t *ImageWords,
                                                            uint32_t WordCount, DORV_FEATURE_ENTRY *Entries,
                                                            uint32_t *Count);
[[nodiscard]] KEP_STATUS _KepDorvWriteFeatureConfigToImage(KEP_ADAPTER_HANDLE Handle, uint16_t *ImageWords,
                                                           uint32_t WordCount, const DORV_FEATURE_ENTRY *Entries,
                                                           uint32_t Count);
