// PCI enumeration and configuration space of the ESXi OS layer: the
// /proc/bus/pci walk, the native drivers' device lists and the Mox driver's
// PCI methods, chosen by the access route in force.
#pragma once

#include <cstdint>
#include <vector>

#include "device_i.h"
#include "keposspec.h"
#include "kepstatus.h"

// The /proc/bus/pci walk, counted like _KepOsSpecReadDeviceLocations.
[[nodiscard]] KEP_STATUS _KepOsSpecReadDeviceLocationsFromProcFs(KEP_DEVICE_LOCATION *Locations, uint16_t *Count);
// Adds the native drivers' functions to a /proc/bus/pci list: a function
// both report is listed once, in its /proc place, on the native route.
void _KepMergeNativeDeviceLocations(std::vector<KEP_DEVICE_LOCATION> *Found, const KEP_DEVICE_LOCATION *Native,
                                    uint32_t Count);

// The first dwords of the configuration space, along the route or from sysfs.
[[nodiscard]] KEP_STATUS _KepOsSpecReadPciDevice(const KEP_DEVICE_LOCATION *Location, uint32_t *Dwords, uint32_t DwordCount);
[[nodiscard]] KEP_STATUS _KepOsSpecReadPciDeviceFromSysFs(const KEP_DEVICE_LOCATION *Location, uint32_t *Dwords,
                                            uint32_t DwordCount);
