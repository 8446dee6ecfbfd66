// Debug lines of the two-bank flows: a failed call is written where it is
// detected, under the flows' own source tag.
#pragma once

#include "vud_log.h"

#define VUD_DBD_LOG_TAG "double_bank_device/vud_dbd_nvm.c"
#define VUD_DBD_LOG_ERROR(callee, status) KEP_LOG_FAILURE(VUD_DBD_LOG_TAG, callee, status, VudDebugPrint)
