// Preservation of device NVM across an update: NVM locations, preserve
// records and the arrays the library chooses for a device and an image
// (default preserve, minimal preserve, exclude and CRC-area arrays).
#pragma once

#include <cstdint>

#include "kephandle.h"
#include "vud_image.h"

// A place in a device's NVM: a location type and up to four offsets.
typedef struct {
    uint32_t Type;
    uint32_t Offset1;
    uint32_t Offset2;
    uint32_t Offset3;
    uint32_t Offset4;
} VUD_NVM_LOCATION;

struct VUD_PRESERVE_RECORD;
typedef uint32_t (*VUD_PRESERVE_HANDLER)(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image,
                                         struct VUD_PRESERVE_RECORD *ImageRecord,
                                         struct VUD_PRESERVE_RECORD *DeviceRecord);

// One item of device NVM that survives an update.
typedef struct VUD_PRESERVE_RECORD {
    VUD_NVM_LOCATION Location;
    uint32_t Size;
    uint8_t HasValue;
    uint16_t Value;
    uint16_t Mask;
    uint32_t Id;
    uint32_t Attribute;
    VUD_PRESERVE_HANDLER Function;
} VUD_PRESERVE_RECORD;

// A preserve array as handed to callers; Allocated is 1 when the records
// were built at run time and must be freed with _VudFreeNvmPreserveArrays.
typedef struct {
    VUD_PRESERVE_RECORD *Records;
    uint8_t Allocated;
} VUD_PRESERVE_ARRAY;

[[nodiscard]] uint32_t _VudValidateNvmStructureVersion(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image);
// Either output pair may be null.
[[nodiscard]] uint32_t _VudGetNvmPreserveArray(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image, VUD_PRESERVE_ARRAY *ImageArray,
                                 uint32_t *ImageCount, VUD_PRESERVE_ARRAY *DeviceArray, uint32_t *DeviceCount);
// Newly allocated copies of the minimal records; the caller frees them.
[[nodiscard]] uint32_t _VudGetMinNvmPreserveArray(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image,
                                    VUD_PRESERVE_RECORD **ImageRecords, uint32_t *ImageCount,
                                    VUD_PRESERVE_RECORD **DeviceRecords, uint32_t *DeviceCount);
// Frees each array only when its Allocated flag is set; null is ignored.
void _VudFreeNvmPreserveArrays(VUD_PRESERVE_ARRAY *PreserveArray, VUD_PRESERVE_ARRAY *ExcludeArray);
// The CRC-covered areas of the image's configuration record (not allocated).
[[nodiscard]] uint32_t _VudGetDefaultCrcCalculationArray(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image,
                                           VUD_NVM_LOCATION **Array, uint32_t *Count);

// The size in bytes of the device's VPD area (its preserve record of the
// VPD).
[[nodiscard]] uint32_t _VudGetMaxVpdSize(KEP_ADAPTER_HANDLE Adapter, uint32_t *Size);
