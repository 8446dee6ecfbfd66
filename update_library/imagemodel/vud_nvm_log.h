// Debug lines of the image model and the generic device operations: a
// failed call is written where it is detected with the module's own tag
// (image handles and NVM layout, NVM locations, the generic device
// operations).
#pragma once

#include "vud_log.h"

#define VUD_NVM_LOG_TAG "vud_nvm.c"
#define VUD_PRESERVE_LOG_TAG "vud_preserve.c"
#define VUD_GEN_LOG_TAG "adapters/vud_gen_device.c"

#define VUD_NVM_LOG_ERROR(callee, status) KEP_LOG_FAILURE(VUD_NVM_LOG_TAG, callee, status, VudDebugPrint)
#define VUD_PRESERVE_LOG_ERROR(callee, status) KEP_LOG_FAILURE(VUD_PRESERVE_LOG_TAG, callee, status, VudDebugPrint)
#define VUD_GEN_LOG_ERROR(callee, status) KEP_LOG_FAILURE(VUD_GEN_LOG_TAG, callee, status, VudDebugPrint)
// A line with a ready text in place of "<callee> error".
#define VUD_GEN_LOG_TEXT(routine, text, status) \
    KEP_LOG_FAILURE_TEXT(VUD_GEN_LOG_TAG, routine, text, status, VudDebugPrint)
