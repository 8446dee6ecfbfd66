// The device id under which the 1-gigabit module knows a shared-code MAC
// type: the first id of the table that maps to the type and that the
// module's identification keeps as it is (0 when there is none).
#pragma once

#include <cstdint>

#include "olvi_devids.h"

inline uint16_t DeviceIdOf(uint32_t MacType)
{
    for (uint32_t i = 0; i < olvi_device_id_count; i++) {
        const uint16_t id = olvi_device_id_table[i].DeviceId;
        if (olvi_device_id_table[i].MacType == MacType && olvi_identify_device_id(id) == id) {
            return id;
        }
    }
    return 0;
}
