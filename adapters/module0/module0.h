// The 1-gigabit family module's services to the access core: the device's
// module MAC id and identity check, the physical- and virtual-function
// initializers, the virtual-function device record, and the module's
// branding table.
#pragma once

#include <cstdint>

#include "kepbranding.h"
#include "kepmodule.h"

// The module MAC id of a shared-code MAC type (1..40), 0 for any other.
uint8_t _KepOlviMacIdFromSharedMacType(uint32_t SharedMacType);
// Hardware: the family's hardware record, or null.
uint8_t _KepOlviGetMacIdFromPci(const PCI_DEVICE *Image, void *Hardware);
bool _KepOlviIsDeviceIdSupported(const PCI_DEVICE *Image);
uint8_t _KepOlviIsVirtualDevice(const KEP_DEVICE_LOCATION *Location);
[[nodiscard]] KEP_STATUS _KepOlviInitializeAdapter(const KEP_DEVICE_LOCATION *Location, KEP_DEVICE *Device,
                                     KEP_ADAPTER_HANDLE *Handle, uint32_t InitFlags);
[[nodiscard]] KEP_STATUS _KepOlviVirtInitializeAdapter(const KEP_DEVICE_LOCATION *Location, KEP_DEVICE *Device,
                                         KEP_ADAPTER_HANDLE *Handle, uint32_t InitFlags);
[[nodiscard]] KEP_STATUS _KepOlviGetVirtualDeviceInformation(const KEP_DEVICE_LOCATION *Location, KEP_DEVICE *Device);

extern const KEP_BRANDING_ROW _KepOlviBrandingTable[];
extern const uint32_t _KepOlviBrandingTableRowCount;
