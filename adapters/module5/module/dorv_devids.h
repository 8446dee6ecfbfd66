// Device IDs of the 40-gigabit family and the shared-code MAC type each one
// selects. Plain data with no dependency on the access layer, so the
// simulated host builds its adapters from the same table.
#pragma once

#include <cstdint>

#include "kepfamilydevids.h"


// Shared-code MAC types.
#define DORV_MAC_GENERATION_1 1u
#define DORV_MAC_GENERATION_1_VF 2u
#define DORV_MAC_GENERATION_2 3u
#define DORV_MAC_GENERATION_2_VF 4u
#define DORV_MAC_GENERIC 5u

extern const KEP_FAMILY_DEVICE_ID_ROW dorv_device_id_table[];
extern const uint32_t dorv_device_id_count;

// Shared-code MAC type of an identity: 0 for another vendor, DORV_MAC_GENERIC
// for a device ID of the maker that the table does not list.
uint32_t dorv_mac_type_for_device_id(uint16_t VendorId, uint16_t DeviceId);
// The row of a device ID of the maker's vendor ID, or null (KEP_FAMILY_FIND_DEVICE_ID).
const KEP_FAMILY_DEVICE_ID_ROW *dorv_find_device_id(uint16_t VendorId, uint16_t DeviceId);
