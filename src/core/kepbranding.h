// Device branding: the marketing name of an adapter looked up from its PCI
// identity in the tables of the family modules and a small generic table,
// and the further name strings of an adapter (network interface name,
// physical-layer type).
#pragma once

#include <cstdint>

#include "device_i.h"
#include "kepadapter.h"
#include "kepstatus.h"
#include "kepvendorid.h"

#define KEP_BRANDING_UNKNOWN_DEVICE "Unknown Device"
#define KEP_BRANDING_ANY_ID 0xFFFFu
#define KEP_BRANDING_ANY_REVISION 0xFFu
// The seven filler bytes of a row.
#define KEP_BRANDING_FILLER {0xFF, 0, 0, 0, 0, 0, 0}

// One row of a branding table (32 bytes). 0xFFFF in a subsystem field and
// 0xFF in the revision match any value.
typedef struct {
    uint16_t VendorId;
    uint16_t DeviceId;
    uint16_t SubsystemVendorId;
    uint16_t SubsystemId;
    uint8_t RevisionId;
    uint8_t Filler[7];
    const char *Name;         // null ends the lookup with "Unknown Device"
    const char *ProductLine;  // not read by any lookup
} KEP_BRANDING_ROW;
static_assert(sizeof(KEP_BRANDING_ROW) == 32, "a branding row is 32 bytes");

// The generic table: devices of the maker that no module supports.
extern const KEP_BRANDING_ROW _KepGenericBrandingTable[];
extern const uint32_t _KepGenericBrandingTableRowCount;

// The first row that matches the identity gives its name and its length
// (without terminator); "Unknown Device" (14) when none does.
const char *_KepFindBrandingName(const KEP_VENDOR_INFORMATION *Identity, uint32_t *Length,
                                 const KEP_BRANDING_ROW *Table, uint32_t RowCount);
// Copies a name into a buffer of *Length bytes (cut and always terminated)
// and sets *Length to the name's length: 0 when the name and its terminator
// fit, else KEP_STATUS_NOT_ENOUGH_SPACE.
[[nodiscard]] KEP_STATUS _KepCopyBrandingName(const char *Name, uint32_t NameLength, char *Buffer, uint32_t *Length);
// The identity of a location: from its device record when it carries the
// kind tag, else from its configuration header; zero when unreadable.
void _KepGetLocationIdentity(const KEP_DEVICE_LOCATION *Location, KEP_VENDOR_INFORMATION *Identity);
[[nodiscard]] KEP_STATUS _KepGetBrandingStringByLocation(const KEP_DEVICE_LOCATION *Location, char *Buffer, uint32_t *Length,
                                           const KEP_BRANDING_ROW *Table, uint32_t RowCount);
// Entry 6 of a module: the lookup by identity over the module's table.
[[nodiscard]] KEP_STATUS _KepGetBrandingStringFromIds(const KEP_VENDOR_INFORMATION *Identity, char *Buffer, uint32_t *Length,
                                        const KEP_BRANDING_ROW *Table, uint32_t RowCount);

[[nodiscard]] KEP_STATUS KepGetDeviceBrandingString(const KEP_DEVICE_LOCATION *Location, char *Buffer, uint32_t *Length);
[[nodiscard]] KEP_STATUS KepGetDeviceBrandingStringFromIds(const KEP_VENDOR_INFORMATION *Identity, char *Buffer, uint32_t *Length);
[[nodiscard]] KEP_STATUS KepGetBrandingStringFromPciDevice(const PCI_DEVICE *Image, char *Buffer, uint32_t *Length);
[[nodiscard]] KEP_STATUS KepGetAdapterBrandingString(KEP_ADAPTER_HANDLE Handle, char *Buffer, uint32_t *Length);
[[nodiscard]] KEP_STATUS KepGetConnectionNameString(const KEP_DEVICE_LOCATION *Location, char *Buffer, uint32_t *Length);

// The OEM identity whose name the adapter branding replaces (InitFlags bit
// 29 set and EEPROM word 3 bit 11 clear; its vendor is KEP_VENDOR_ID), and
// its 45-character name.
#define KEP_BRANDING_OEM_DEVICE_ID 0x1572u
#define KEP_BRANDING_OEM_SUBSYSTEM_VENDOR_ID 0x1590u
#define KEP_BRANDING_OEM_SUBSYSTEM_ID 0x0260u
#define KEP_BRANDING_OEM_NAME_LENGTH 45u
extern const char _KepOemBrandingName[KEP_BRANDING_OEM_NAME_LENGTH + 1];

// Physical-layer names by exact mask value ("None" for any other mask).
typedef struct {
    uint64_t Mask;
    const char *Name;
} KEP_PHYSICAL_LAYER_NAME;
extern const KEP_PHYSICAL_LAYER_NAME _KepPhysicalLayerNames[];
extern const uint32_t _KepPhysicalLayerNameCount;
const char *_KepGetPhysicalLayerName(uint64_t Mask);
// Names the port's physical-layer mask; returns 1 in every case.
[[nodiscard]] KEP_STATUS KepGetPhysicalLayerString(KEP_ADAPTER_HANDLE Handle, char *Buffer, uint32_t *Length);
