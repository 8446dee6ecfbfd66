// The 10-gigabit family module's services to the access core: the
// device's MAC type and identity check, the physical- and virtual-function
// initializers, the virtual-function device record, and the module's
// branding table and class list.
#pragma once

#include <cstdint>

#include "kepbranding.h"
#include "kepmodule.h"

// The access layer's MAC type of a shared-code MAC type (tesk_mac_type).
uint64_t _KepTeskMacTypeFromSharedMacType(uint32_t SharedMacType);
uint64_t _KepTeskGetMacTypeFromPci(const PCI_DEVICE *Image);
bool _KepTeskIsDeviceIdSupported(const PCI_DEVICE *Image);
uint8_t _KepTeskIsVirtualDevice(const KEP_DEVICE_LOCATION *Location);
[[nodiscard]] KEP_STATUS _KepTeskInitializeAdapter(const KEP_DEVICE_LOCATION *Location, KEP_DEVICE *Device,
                                     KEP_ADAPTER_HANDLE *Handle, uint32_t InitFlags);
[[nodiscard]] KEP_STATUS _KepTeskVirtInitializeAdapter(const KEP_DEVICE_LOCATION *Location, KEP_DEVICE *Device,
                                         KEP_ADAPTER_HANDLE *Handle, uint32_t InitFlags);
[[nodiscard]] KEP_STATUS _KepTeskGetVirtualDeviceInformation(const KEP_DEVICE_LOCATION *Location, KEP_DEVICE *Device);

extern const KEP_BRANDING_ROW _KepTeskBrandingTable[];
extern const uint32_t _KepTeskBrandingTableRowCount;
extern const uint16_t _KepTeskClassDeviceIds[];
extern const uint32_t _KepTeskClassDeviceIdCount;
