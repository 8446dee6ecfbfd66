// ANVM feature configuration: the configuration metadata module (flash
// module 12; pointer word 0x4D on the device) describes which NVM words and
// bits hold each user-settable feature. When such an image replaces such an
// NVM, the device's feature bits are carried into the new image, guided by
// the metadata of both sides.
#pragma once

#include <cstdint>

#include "kephandle.h"
#include "vud_image.h"
#include "vud_preserve.h"

// One word descriptor of a feature header.
typedef struct {
    uint16_t Fcid;
    uint16_t Flags;       // the header's flags; bit 3: 32-bit values
    uint32_t WordOffset;  // an NVM word offset
    uint32_t Mask;        // 16-bit features: the low half only
} VUD_ANVM_FEATURE_WORD;

#define VUD_ANVM_FLAG_32BIT 0x8u
#define VUD_ANVM_METADATA_MODULE 12u

bool _VudCheckAnvmPreserveConditions(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image);
// Counts (Fcids null) or collects the FCIDs of every super-feature; *Count
// holds the array's capacity on entry and the count on return. 109 with the
// count reached for a module that does not hold what it announces.
[[nodiscard]] uint32_t _VudGetValidMetadataFcids(const uint8_t *Metadata, uint32_t Length, uint16_t *Fcids,
                                                 uint32_t *Count);
// Counts (Records null) or fills the word descriptors of every feature
// header, in header order; *Count as above.
[[nodiscard]] uint32_t _VudParseNvmMetadataFeatures(const uint8_t *Metadata, uint32_t Length,
                                                    VUD_ANVM_FEATURE_WORD *Records, uint32_t *Count);
// Copies the device's bits of one FCID from its shadow RAM into the target.
[[nodiscard]] uint32_t _VudAlignFcidConfig(uint16_t Fcid, const VUD_ANVM_FEATURE_WORD *ImageRecords,
                                           uint32_t ImageCount, const VUD_ANVM_FEATURE_WORD *DeviceRecords,
                                           uint32_t DeviceCount, const VUD_IMAGE_HANDLE *DeviceShadowRam,
                                           VUD_IMAGE_HANDLE *Target);
uint32_t _VudPreserveAnvmConfig(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image, VUD_PRESERVE_RECORD *ImageRecord,
                                VUD_PRESERVE_RECORD *DeviceRecord);
