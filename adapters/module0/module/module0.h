// The 1-gigabit family module's services to the access core: the device's
// module MAC id and identity check, the physical- and virtual-function
// initializers, the virtual-function device record, and the module's
// branding table.
#pragma once

#include <cstdint>

#include "kepbranding.h"
#include "kepmoduleglue.h"

// The module MAC id of a shared-code MAC type (1..40), 0 for any other.
uint8_t _KepOlviMacIdFromSharedMacType(uint32_t SharedMacType);
// Hardware: the family's hardware record, or null.
uint8_t _KepOlviGetMacIdFromPci(const PCI_DEVICE *Image, void *Hardware);
KEP_FAMILY_IDENTITY_CHECK _KepOlviIsDeviceIdSupported;
KEP_FAMILY_VIRTUAL_FUNCTION_OF _KepOlviIsVirtualDevice;
[[nodiscard]] KEP_FAMILY_INITIALIZE _KepOlviInitializeAdapter;
[[nodiscard]] KEP_FAMILY_INITIALIZE _KepOlviVirtInitializeAdapter;
[[nodiscard]] KEP_FAMILY_VIRTUAL_DEVICE_INFORMATION _KepOlviGetVirtualDeviceInformation;

extern const KEP_BRANDING_ROW _KepOlviBrandingTable[];
extern const uint32_t _KepOlviBrandingTableRowCount;
