// The records of NVM preservation that device records carry: an NVM
// location, one preserve record (with the handler of an item that needs
// more than a masked copy) and a preserve array. The engine and the arrays'
// choice are the image model's (vud_preserve.h).
#pragma once

#include <cstdint>

#include "kephandle.h"
#include "vud_image_handle.h"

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
