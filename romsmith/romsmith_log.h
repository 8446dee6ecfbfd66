// Debug output of the update tool's front end.
#pragma once

#include "vud_log.h"

// Logs a failed call where it is detected, in the front end's form
// "<file>:<function>:<line>: <callee> error [0x<status>]".
#define ROMSMITH_LOG_CALL_ERROR(callee, status) \
    VudDebugPrint("%s:%s:%d: %s [0x%X]\n", __FILE__, __func__, __LINE__, callee " error", (unsigned)(status))
