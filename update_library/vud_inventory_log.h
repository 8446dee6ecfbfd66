// Debug lines of the inventory: a failed call is written where it is
// detected as "vud_inventory:<routine>:<line>: <callee> error [0x<status>]".
#pragma once

#include "vud_log.h"

#define VUD_INVENTORY_LOG_ERROR(callee, status)                                                      \
    VudDebugPrint("%s:%s:%d: %s [0x%lX]\n", "vud_inventory", __func__, __LINE__, callee " error",  \
                  (unsigned long)(status))
