// PCI configuration operations on the 256-byte header: bounded dword, word
// and masked accesses, capability searches and the highest function number of
// a slot. Reads go through the OS layer's configuration reads; writes need
// the own kernel access driver (driverless mode answers
// KEP_STATUS_PCI_CONFIG_NOT_AVAILABLE).
#pragma once

#include <cstdint>

#include "device_i.h"
#include "kepstatus.h"

#define KEP_PCI_HEADER_DWORDS 64u
#define KEP_PCI_HEADER_BYTES 256u
#define KEP_PCI_CAPABILITY_PCI_X 0x07u
#define KEP_PCI_CAPABILITY_PCI_EXPRESS 0x10u

// First DwordCount dwords (at most 64) of the header.
[[nodiscard]] KEP_STATUS KepReadPciConfigSpace(KEP_DEVICE_LOCATION Location, uint32_t *Buffer, uint32_t DwordCount);
[[nodiscard]] KEP_STATUS KepReadPciConfigDword(KEP_DEVICE_LOCATION Location, uint32_t Index, uint32_t *Value);
[[nodiscard]] KEP_STATUS KepWritePciConfigDword(KEP_DEVICE_LOCATION Location, uint32_t Index, uint32_t Value);
// Byte-enable mask: bit n selects byte n of the dword.
[[nodiscard]] KEP_STATUS KepReadPciConfigDwordMasked(KEP_DEVICE_LOCATION Location, uint32_t Index, uint8_t Mask, uint32_t *Value);
[[nodiscard]] KEP_STATUS KepWritePciConfigDwordMasked(KEP_DEVICE_LOCATION Location, uint32_t Index, uint8_t Mask, uint32_t Value);
// Offsets whose low two bits are 0 address the low half of their dword,
// any other the high half.
[[nodiscard]] KEP_STATUS KepReadPciConfigWord(KEP_DEVICE_LOCATION Location, uint32_t Offset, uint16_t *Value);
[[nodiscard]] KEP_STATUS KepWritePciConfigWord(KEP_DEVICE_LOCATION Location, uint32_t Offset, uint16_t Value);

// Capability searches.
bool KepFindPciCapability(KEP_DEVICE_LOCATION Location, uint8_t CapabilityId, uint32_t *Offset);
bool KepHasPciXCapability(KEP_DEVICE_LOCATION Location);
[[nodiscard]] KEP_STATUS KepCheckPciExpressCapability(KEP_DEVICE_LOCATION Location);
// Image: a 256-byte header or a 4096-byte PCI Express space.
bool _KepFindPciCapabilityInImage(const uint8_t *Image, uint32_t ImageSize, uint8_t CapabilityId, uint32_t *Offset);
[[nodiscard]] KEP_STATUS _KepFindPciCapabilityThroughReads(KEP_DEVICE_LOCATION Location, uint8_t CapabilityId, uint32_t *Offset);
// Extended capabilities of a 4096-byte image (walk from byte 0x100).
[[nodiscard]] KEP_STATUS _KepFindExtendedCapabilityInImage(const uint8_t *Image, uint16_t CapabilityId, uint32_t *Offset);

// Highest function number among the enumerated functions of the location's
// segment, bus and device.
[[nodiscard]] KEP_STATUS KepGetPciMaxFunction(KEP_DEVICE_LOCATION Location, uint32_t *MaxFunction);

// The enumerated locations (empty on failure); the status of the scan.
[[nodiscard]] KEP_STATUS _KepGetEnumeratedLocations(KEP_DEVICE_LOCATION **Locations, uint32_t *Count);
