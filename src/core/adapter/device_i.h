// Device location, device record, configuration image and identity record of
// a PCI function, with the conversions between them, the location look-ups
// among the enumerated functions and the device-ID override registry.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kepdevicelocation.h"
#include "kepstatus.h"

// The kind tag of a device record is the location's (KEP_DEVICE_KIND_TAG).
#define KEP_DEVICE_TAG KEP_DEVICE_KIND_TAG

// Resource types of a device record.
#define KEP_RESOURCE_TYPE_IO 1u
#define KEP_RESOURCE_TYPE_MEMORY 2u
#define KEP_DEVICE_MAX_RESOURCES 6u

inline uint8_t KepMakeDeviceFunction(uint32_t Device, uint32_t Function)
{
    return static_cast<uint8_t>((Device & 0x1F) | ((Function & 0x7) << 5));
}

#pragma pack(push, 1)
typedef struct {
    uint32_t Type; // KEP_RESOURCE_TYPE_IO or KEP_RESOURCE_TYPE_MEMORY
    uint64_t Address;
} KEP_DEVICE_RESOURCE;

// Identity and resources of one PCI function (140 bytes, packed).
typedef struct {
    uint32_t KindTag; // KEP_DEVICE_TAG
    uint16_t VendorId;
    uint16_t DeviceId;
    uint16_t SubsystemId;
    uint16_t SubsystemVendorId;
    uint8_t RevisionId;
    uint32_t ClassCode; // base class
    uint8_t SubClass;
    uint32_t ResourceCount;
    KEP_DEVICE_RESOURCE Resources[KEP_DEVICE_MAX_RESOURCES];
    uint8_t FromConfigSpace; // 1 when read from configuration space
    uint32_t InterruptLine;
    uint8_t Reserved[24];
    KEP_DEVICE_LOCATION Location;
    uint8_t Reserved2;
} KEP_DEVICE;
#pragma pack(pop)
static_assert(sizeof(KEP_DEVICE) == 140);
static_assert(offsetof(KEP_DEVICE, Resources) == 22);
static_assert(offsetof(KEP_DEVICE, Location) == 123);

// Raw configuration space of a function: the standard header, then the
// device-specific rest of the 256-byte space.
typedef struct {
    uint16_t VendorId;
    uint16_t DeviceId;
    uint16_t Command;
    uint16_t Status;
    uint8_t RevisionId;
    uint8_t ProgIf;
    uint8_t SubClass;
    uint8_t BaseClass;
    uint8_t CacheLineSize;
    uint8_t LatencyTimer;
    uint8_t HeaderType;
    uint8_t Bist;
    uint32_t BaseAddresses[6];
    uint32_t CardbusCis;
    uint16_t SubsystemVendorId;
    uint16_t SubsystemId;
    uint32_t ExpansionRom;
    uint8_t CapabilitiesPointer;
    uint8_t Reserved[7];
    uint8_t InterruptLine;
    uint8_t InterruptPin;
    uint8_t MinGrant;
    uint8_t MaxLatency;
    uint8_t DeviceSpecific[192];
} PCI_DEVICE;
static_assert(sizeof(PCI_DEVICE) == 256);
static_assert(offsetof(PCI_DEVICE, SubsystemVendorId) == 0x2C);
static_assert(offsetof(PCI_DEVICE, InterruptLine) == 0x3C);

// Identity of a function (10 bytes). In identity tables 0xFFFF (0xFF for the
// revision) means "any".
typedef struct {
    uint16_t VendorId;
    uint16_t DeviceId;
    uint16_t SubsystemVendorId;
    uint16_t SubsystemId;
    uint8_t RevisionId;
    uint8_t Reserved;
} KEP_VENDOR_INFORMATION;
static_assert(sizeof(KEP_VENDOR_INFORMATION) == 10);

// Fills a PCI_DEVICE image from configuration dwords (little-endian).
void KepPciDeviceFromDwords(const uint32_t *Dwords, uint32_t DwordCount, PCI_DEVICE *Image);

// ---- Device records ---------------------------------------------------------

[[nodiscard]] KEP_STATUS KepGetDeviceInformation(KEP_DEVICE_LOCATION Location, KEP_DEVICE *Device);
[[nodiscard]] KEP_STATUS _KepReadDeviceRecordFromConfigSpace(const KEP_DEVICE_LOCATION *Location, KEP_DEVICE *Device);
[[nodiscard]] KEP_STATUS KepGetPciDeviceFromKepDevice(const KEP_DEVICE *Device, PCI_DEVICE *Image);
bool KepIsKepDevice(const void *Record);
bool KepIsKepDeviceLocation(const KEP_DEVICE_LOCATION *Location);
[[nodiscard]] KEP_STATUS KepGetLocationFromKepDevice(const KEP_DEVICE *Device, KEP_DEVICE_LOCATION *Location);
[[nodiscard]] KEP_STATUS KepGetVendorInformationFromKepDevice(const KEP_DEVICE *Device, KEP_VENDOR_INFORMATION *Information);
[[nodiscard]] KEP_STATUS KepApplyVendorInformationToPciDevice(PCI_DEVICE *Image, const KEP_VENDOR_INFORMATION *Information);
uint64_t KepGetDeviceBarAddress(const KEP_DEVICE *Device, uint32_t Index, uint32_t Type);
void KepGetDeviceIoPortAddress(void *Ignored, const KEP_DEVICE *Device, uint16_t *IoPort);
[[nodiscard]] KEP_STATUS KepEnablePciCommandRegister(const KEP_DEVICE_LOCATION *Location, bool EnableIo);
[[nodiscard]] KEP_STATUS _KepIsFirstBar64Bit(const KEP_DEVICE_LOCATION *Location, uint8_t *Is64Bit);
bool KepIsListedDeviceId(const void *Record);
bool KepIsSameDeviceLocation(const KEP_DEVICE_LOCATION *First, const KEP_DEVICE_LOCATION *Second);

// ---- Location look-ups --------------------------------------------------------

[[nodiscard]] KEP_STATUS _KepCompleteDeviceLocation(const KEP_DEVICE_LOCATION *Location, KEP_DEVICE_LOCATION *Completed);
[[nodiscard]] KEP_STATUS KepGetDeviceLocationFromPciDevice(const PCI_DEVICE *Image, KEP_DEVICE_LOCATION *Location);
[[nodiscard]] KEP_STATUS KepGetDeviceLocationFromPciExpressSlot(uint32_t Slot, KEP_DEVICE_LOCATION *Location);

// ---- Device-ID override registry (128 entries) --------------------------------

#define KEP_DEVICE_ID_OVERRIDE_ENTRIES 128u
// Record may be null, a KEP_DEVICE or a PCI_DEVICE image.
[[nodiscard]] KEP_STATUS KepSetDeviceIdOverride(const KEP_DEVICE_LOCATION *Location, uint16_t DeviceId, void *Record);
[[nodiscard]] KEP_STATUS _KepGetDeviceIdOverride(const KEP_DEVICE_LOCATION *Location, uint16_t *DeviceId);
// Empties the registry (OS bring-up and tests).
void _KepClearDeviceIdOverrides(void);

// ---- Enumeration ------------------------------------------------------------

// Bus scan with its retries: a null array counts (status
// KEP_STATUS_NOT_ENOUGH_SPACE with the count), else fills at most Count
// locations and sets Count to the number of functions found.
[[nodiscard]] KEP_STATUS KepScanPciBus(KEP_DEVICE_LOCATION *Locations, uint32_t *Count);
[[nodiscard]] KEP_STATUS KepScanForDevices(KEP_DEVICE_LOCATION *Locations, uint32_t *Count);
uint32_t KepGetDeviceCount(void);

// ---- OS hooks of the device records -------------------------------------------

[[nodiscard]] KEP_STATUS _KepOsSpecGetDeviceLocations(KEP_DEVICE_LOCATION *Locations, uint32_t *Count);
[[nodiscard]] KEP_STATUS _KepOsSpecGetPciDeviceFromKepDevice(const KEP_DEVICE *Device, PCI_DEVICE *Image);
[[nodiscard]] KEP_STATUS _KepOsSpecGetDeviceInformation(const KEP_DEVICE_LOCATION *Location, KEP_DEVICE *Device);
