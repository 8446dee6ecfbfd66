// Device IDs of the 100-gigabit family and the shared-code MAC type each one
// selects. Plain data with no dependency on the access layer, so the
// simulated host builds its adapters from the same table.
#pragma once

#include <cstdint>

#include "kepfamilydevids.h"

// Extra modes a device ID switches on in the shared code.
#define SIVO_DEVID_SWITCH_MODE 0x1u
#define SIVO_DEVID_BMSM_MODE 0x2u
#define SIVO_DEVID_DEFAULT_DEV_ID 0x4u


extern const KEP_FAMILY_DEVICE_ID_ROW sivo_device_id_table[];
extern const uint32_t sivo_device_id_count;

// The row of a device ID of the maker's vendor ID, or null.
const KEP_FAMILY_DEVICE_ID_ROW *sivo_find_device_id(uint16_t VendorId, uint16_t DeviceId);
