// Internal helpers of the FLB container routines.
#pragma once

#include <cstdint>

#include "kepbytes.h"
#include "kepstatus.h"
#include "wyxdeviceid.h"


// What lies at an offset of an FLB buffer.
typedef enum {
    WYX_FLB_AT_COMPONENT,  // a whole component inside the buffer
    WYX_FLB_AT_OTHER,      // no FLB magic (or too few bytes for it)
    WYX_FLB_AT_BROKEN,     // FLB magic, but a header or data that does not fit
} WYX_FLB_POSITION;

// Classifies the bytes at Offset; for a whole component, Size is its length.
WYX_FLB_POSITION _WyxFlbExamine(const uint8_t *Flb, uint32_t Length, uint32_t Offset, uint32_t *Size);

// The device match of WyxIsFlbDeviceSupported; FirstEntryAnySubsystem makes
// the first device entry match every subsystem (the Signed NVM Head rule)
// without changing the header.
bool _WyxFlbMatchDevice(const WYX_4PART_DEVICE_ID *DeviceId, uint16_t Variant, const void *Header,
                        bool FirstEntryAnySubsystem);
