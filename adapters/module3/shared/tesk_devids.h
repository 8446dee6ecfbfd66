// Device IDs of the 10-gigabit family and the shared-code MAC type
// (tesk_mac_type) each one selects. Plain data with no dependency on the
// access layer, so the simulated host builds its adapters from the same table.
#pragma once

#include <cstdint>

#include "kepfamilydevids.h"
#include "tesk_mac_type.h"


extern const KEP_FAMILY_DEVICE_ID_ROW tesk_device_id_table[];
extern const uint32_t tesk_device_id_count;

// Shared-code MAC type of an identity; tesk_mac_unknown for another vendor
// or an unlisted device ID.
uint32_t tesk_mac_type_for_device_id(uint16_t VendorId, uint16_t DeviceId);
// The row of a device ID of the maker's vendor ID, or null (KEP_FAMILY_FIND_DEVICE_ID).
const KEP_FAMILY_DEVICE_ID_ROW *tesk_find_device_id(uint16_t VendorId, uint16_t DeviceId);
