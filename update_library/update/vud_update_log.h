// Debug lines of the update loop and its steps: a failed call is written
// where it is detected as "vud_update:<routine>:<line>: <callee> error
// [0x<status>]".
#pragma once

#include "vud_log.h"

#define VUD_UPDATE_LOG_TAG "vud_update"

#define VUD_UPDATE_LOG_ERROR(callee, status) KEP_LOG_FAILURE(VUD_UPDATE_LOG_TAG, callee, status, VudDebugPrint)

