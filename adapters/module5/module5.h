// The 40-gigabit family module's services to the access core: the
// device's MAC type and identity check, the adapter initializer, and the
// module's branding table and class list.
#pragma once

#include <cstdint>

#include "kepbranding.h"
#include "kepmodule.h"

// The access layer's MAC type of a shared-code MAC type (1..4), 0 for any other.
uint64_t _KepDorvMacTypeFromSharedMacType(uint32_t SharedMacType);
uint64_t _KepDorvGetMacTypeFromPci(const PCI_DEVICE *Image);
bool _KepDorvIsDeviceIdSupported(const PCI_DEVICE *Image);
[[nodiscard]] KEP_STATUS _KepDorvInitializeAdapter(const KEP_DEVICE_LOCATION *Location, KEP_DEVICE *Device,
                                     KEP_ADAPTER_HANDLE *Handle, uint32_t InitFlags);

extern const KEP_BRANDING_ROW _KepDorvBrandingTable[];
extern const uint32_t _KepDorvBrandingTableRowCount;
// Device IDs of the module's device class.
extern const uint16_t _KepDorvClassDeviceIds[];
extern const uint32_t _KepDorvClassDeviceIdCount;
