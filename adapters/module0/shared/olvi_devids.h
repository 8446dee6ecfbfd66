// Device IDs of the 1-gigabit family: the shared-code MAC type (1..40) each
// one selects, and the two device IDs that are identified as another part.
// Plain data with no dependency on the access layer, so the simulated host
// builds its adapters from the same table.
#pragma once

#include <cstdint>

#include "fumo_mac_type.h"
#include "kepfamilydevids.h"


// The Q60 part whose manageability always carries the circuit breaker (and
// whose breaker needs a second to settle after it is configured and after
// traffic); the other Q60 parts report it in bit 3 of 0x5B84.
#define OLVI_DEVICE_ID_Q60_CIRCUIT_BREAKER 0x1EE6u

typedef struct {
    uint16_t DeviceId;    // as the device reports it
    uint16_t IdentifyAs;  // the part whose MAC type it shares
} OLVI_DEVICE_ID_REMAP_ROW;

extern const KEP_FAMILY_DEVICE_ID_ROW olvi_device_id_table[];
extern const uint32_t olvi_device_id_count;
extern const OLVI_DEVICE_ID_REMAP_ROW olvi_device_id_remap_table[];
extern const uint32_t olvi_device_id_remap_count;

// The device ID after the remap table (unchanged when not listed).
uint16_t olvi_identify_device_id(uint16_t DeviceId);
// Shared-code MAC type of a device ID (the vendor is not checked), 0 when the
// table does not list it. The caller applies olvi_identify_device_id first.
uint32_t olvi_mac_type_for_device_id(uint16_t DeviceId);
// The row of a device ID of the maker's vendor ID, or null (KEP_FAMILY_FIND_DEVICE_ID).
const KEP_FAMILY_DEVICE_ID_ROW *olvi_find_device_id(uint16_t VendorId, uint16_t DeviceId);
