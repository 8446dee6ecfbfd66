// Debug lines of the image model and the generic device operations: a
// failed call is written where it is detected as
// "<source>:<routine>:<line>: <callee> error [0x<status>]", the source being
// the module's own name (image handles and NVM layout, NVM locations, the
// generic device operations).
#pragma once

#include "vud_log.h"

#define VUD_LOG_ERROR_FROM(source, callee, status)                                                     \
    VudDebugPrint("%s:%s:%d: %s [0x%lX]\n", source, __func__, __LINE__, callee " error",              \
                  (unsigned long)(status))

#define VUD_NVM_LOG_ERROR(callee, status) VUD_LOG_ERROR_FROM("vud_nvm.c", callee, status)
#define VUD_PRESERVE_LOG_ERROR(callee, status) VUD_LOG_ERROR_FROM("vud_preserve.c", callee, status)
#define VUD_GEN_LOG_ERROR(callee, status) VUD_LOG_ERROR_FROM("adapters/vud_gen_device.c", callee, status)
