// Debug lines of the 100-gigabit operations, under their own source tag.
#pragma once

#include "vud_log.h"

#define VUD_SIVO_LOG_TAG "adapters/vud_sivo_device.c"
#define VUD_SIVO_LOG_ERROR(callee, status) KEP_LOG_FAILURE(VUD_SIVO_LOG_TAG, callee, status, VudDebugPrint)
