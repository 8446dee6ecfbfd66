// Debug lines of the inventory: a failed call is written where it is
// detected as "vud_inventory:<routine>:<line>: <callee> error [0x<status>]".
#pragma once

#include "vud_log.h"

#define VUD_INVENTORY_LOG_TAG "vud_inventory"

#define VUD_INVENTORY_LOG_ERROR(callee, status) KEP_LOG_FAILURE(VUD_INVENTORY_LOG_TAG, callee, status, VudDebugPrint)
