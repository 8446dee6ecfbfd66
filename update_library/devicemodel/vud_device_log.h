// Debug lines of the device model: a failed call is written where it is
// detected as "vud_device:<routine>:<line>: <callee> error [0x<status>]".
#pragma once

#include "vud_log.h"

#define VUD_DEVICE_LOG_TAG "vud_device"

#define VUD_DEVICE_LOG_ERROR(callee, status) KEP_LOG_FAILURE(VUD_DEVICE_LOG_TAG, callee, status, VudDebugPrint)

// A call whose unexpected result is not a status: "<callee> return value".
#define VUD_DEVICE_LOG_RETURN(callee, status) \
    KEP_LOG_FAILURE_TEXT(VUD_DEVICE_LOG_TAG, __func__, callee " return value", status, VudDebugPrint)

// A location in messages: segment, bus, device, function.
#define VUD_LOCATION_FORMAT "%02d:%03d:%02d:%02d"
#define VUD_LOCATION_ARGS(Location)                                                          \
    static_cast<int>((Location)->Segment), static_cast<int>((Location)->Bus),                \
        static_cast<int>(KepLocationDevice(Location)), static_cast<int>(KepLocationFunction(Location))

// The same line for a step that a helper runs on behalf of Routine.
#define VUD_DEVICE_LOG_ERROR_IN(routine, callee, status) \
    KEP_LOG_FAILURE_IN(VUD_DEVICE_LOG_TAG, routine, callee, status, VudDebugPrint)
