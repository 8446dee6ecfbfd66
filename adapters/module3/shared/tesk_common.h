// What every routine of the 10-gigabit shared code uses: its debug
// categories and its register access through the owning adapter record.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "tesk_api.h"

// Routine entries ("Entering %s\n") and the shared code's messages.

#define TESK_DEBUG_ENTER() KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__)

// Whether a device ID is one of a table's.
template <size_t N> bool tesk_device_listed(const uint16_t (&ids)[N], uint16_t device_id)
{
    for (uint16_t listed : ids) {
        if (listed == device_id) {
            return true;
        }
    }
    return false;
}
