// The 100-gigabit family module's services to the access core: the
// device's MAC type and identity check, the adapter initializer, and the
// module's branding table.
#pragma once

#include <cstdint>

#include "kepbranding.h"
#include "kepmodule.h"

// The access layer's MAC type of a shared-code MAC type (1..6), 0 for any other.
uint64_t _KepSivoMacTypeFromSharedMacType(uint32_t SharedMacType);
uint64_t _KepSivoGetMacTypeFromPci(const PCI_DEVICE *Image);
bool _KepSivoIsDeviceIdSupported(const PCI_DEVICE *Image);
[[nodiscard]] KEP_STATUS _KepSivoInitializeAdapter(const KEP_DEVICE_LOCATION *Location, KEP_DEVICE *Device,
                                     KEP_ADAPTER_HANDLE *Handle, uint32_t InitFlags);

extern const KEP_BRANDING_ROW _KepSivoBrandingTable[];
extern const uint32_t _KepSivoBrandingTableRowCount;
