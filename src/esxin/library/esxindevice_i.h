// PCI enumeration and configuration space of the ESXi OS layer: the
// /proc/bus/pci walk, the native drivers' device lists and the Mox driver's
// PCI methods, chosen by the access route in force.
#pragma once

#include <cstdint>
#include <vector>

#include "device_i.h"
#include "kepstatus.h"

#define KEP_PCI_CONFIG_DWORDS 64u
#define KEP_PCI_EX_CONFIG_DWORDS 1024u

// Enumeration. With an array, Count is its capacity on entry and the number
// of functions on return (which may exceed the capacity); with a null array
// only the number is returned.
KEP_STATUS _KepOsSpecReadDeviceLocations(KEP_DEVICE_LOCATION *Locations, uint16_t *Count);
uint16_t _KepOsSpecGetDeviceLocationsCount(void);
KEP_STATUS _KepOsSpecReadDeviceLocationsFromProcFs(KEP_DEVICE_LOCATION *Locations, uint16_t *Count);
// Adds the native drivers' functions to a /proc/bus/pci list: a function
// both report is listed once, in its /proc place, on the native route.
void _KepMergeNativeDeviceLocations(std::vector<KEP_DEVICE_LOCATION> *Found, const KEP_DEVICE_LOCATION *Native,
                                    uint32_t Count);

// Configuration space (dwords, little-endian; index = byte offset / 4).
KEP_STATUS _KepFillPciConfigSpec(const KEP_DEVICE_LOCATION *Location, uint32_t *Dwords, uint32_t DwordCount);
KEP_STATUS _KepOsSpecReadPciDevice(const KEP_DEVICE_LOCATION *Location, uint32_t *Dwords, uint32_t DwordCount);
KEP_STATUS _KepOsSpecReadPciDeviceFromSysFs(const KEP_DEVICE_LOCATION *Location, uint32_t *Dwords,
                                            uint32_t DwordCount);
KEP_STATUS _KepOsSpecReadPciConfigDword(const KEP_DEVICE_LOCATION *Location, uint32_t DwordIndex, uint32_t *Value);
KEP_STATUS _KepOsSpecReadPciExConfigDword(KEP_DEVICE_LOCATION Location, uint32_t DwordIndex, uint32_t *Value);
KEP_STATUS _KepOsSpecWritePciConfigDword(const KEP_DEVICE_LOCATION *Location, uint32_t DwordIndex, uint32_t Value);
KEP_STATUS _KepOsSpecWritePciConfigDwordByValue(KEP_DEVICE_LOCATION Location, uint32_t DwordIndex, uint32_t Value);
KEP_STATUS _KepOsSpecWritePciConfigMasked(const KEP_DEVICE_LOCATION *Location, uint32_t DwordIndex,
                                          uint8_t ByteEnableMask, uint32_t Value);
