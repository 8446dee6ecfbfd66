// Debug lines of the update loop and its steps: a failed call is written
// where it is detected as "vud_update:<routine>:<line>: <callee> error
// [0x<status>]".
#pragma once

#include "vud_log.h"

#define VUD_UPDATE_LOG_ERROR(callee, status)                                                        \
    VudDebugPrint("%s:%s:%d: %s [0x%lX]\n", "vud_update", __func__, __LINE__, callee " error",    \
                  (unsigned long)(status))
