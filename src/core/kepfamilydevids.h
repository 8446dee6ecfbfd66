// The one shape of a family's device-ID table: a row per device ID with the
// family's shared-code MAC type and the family's flags, and one lookup
// signature (vendor and device ID to the row, or null). Plain data with no
// dependency on the access layer, so the simulated host can build its
// adapters from the same tables.
#pragma once

#include <cstdint>

typedef struct {
    uint16_t DeviceId;
    uint8_t MacType;  // the family's shared-code MAC type
    uint8_t Flags;    // the family's device-ID flags (0 where it has none)
} KEP_FAMILY_DEVICE_ID_ROW;

// The row of a device ID of the family's vendor ID, or null.
typedef const KEP_FAMILY_DEVICE_ID_ROW *(*KEP_FAMILY_FIND_DEVICE_ID)(uint16_t VendorId, uint16_t DeviceId);

// The row of the device ID in a family's table when the vendor ID is the
// family's, else null: the body of every family's KEP_FAMILY_FIND_DEVICE_ID.
inline const KEP_FAMILY_DEVICE_ID_ROW *KepFindFamilyDeviceIdRow(const KEP_FAMILY_DEVICE_ID_ROW *Table,
                                                                uint32_t Count, uint16_t FamilyVendorId,
                                                                uint16_t VendorId, uint16_t DeviceId)
{
    if (VendorId != FamilyVendorId) {
        return nullptr;
    }
    for (uint32_t i = 0; i < Count; i++) {
        if (Table[i].DeviceId == DeviceId) {
            return &Table[i];
        }
    }
    return nullptr;
}

// The shared-code MAC type of a row, Unlisted for none.
inline uint32_t KepFamilyDeviceIdMacType(const KEP_FAMILY_DEVICE_ID_ROW *Row, uint32_t Unlisted)
{
    return Row != nullptr ? Row->MacType : Unlisted;
}
