// Device IDs of the 10-gigabit family and the shared-code MAC type
// (tesk_mac_type) each one selects. Plain data with no dependency on the
// access layer, so the simulated host builds its adapters from the same table.
#pragma once

#include <cstdint>

#include "kepfamilydevids.h"

#define TESK_VENDOR_ID 0x8086u

// Shared-code MAC types (tesk_mac_type).
#define TESK_MAC_UNKNOWN 0u
#define TESK_MAC_J21 1u
#define TESK_MAC_J23 2u
#define TESK_MAC_J23_VF 3u
#define TESK_MAC_J46 4u
#define TESK_MAC_J46_VF 5u
#define TESK_MAC_J47 6u
#define TESK_MAC_J47EM_X 7u
#define TESK_MAC_J47EM_A 8u
#define TESK_MAC_J47_VF 9u
#define TESK_MAC_J47EM_X_VF 10u
#define TESK_MAC_J47EM_A_VF 11u
#define TESK_MAC_J63 12u
#define TESK_MAC_J63_VF 13u

extern const KEP_FAMILY_DEVICE_ID_ROW tesk_device_id_table[];
extern const uint32_t tesk_device_id_count;

// Shared-code MAC type of an identity; TESK_MAC_UNKNOWN for another vendor
// or an unlisted device ID.
uint32_t tesk_mac_type_for_device_id(uint16_t VendorId, uint16_t DeviceId);
// The row of a device ID of the maker's vendor ID, or null (KEP_FAMILY_FIND_DEVICE_ID).
const KEP_FAMILY_DEVICE_ID_ROW *tesk_find_device_id(uint16_t VendorId, uint16_t DeviceId);
