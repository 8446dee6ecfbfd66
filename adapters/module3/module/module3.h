// The 10-gigabit family module's services to the access core: the
// device's MAC type and identity check, the physical- and virtual-function
// initializers, the virtual-function device record, and the module's
// branding table.
#pragma once

#include <cstdint>

#include "kepbranding.h"
#include "kepmoduleglue.h"

// The access layer's MAC type of a shared-code MAC type (tesk_mac_type).
KEP_FAMILY_MAC_TYPE_OF_SHARED _KepTeskMacTypeFromSharedMacType;
KEP_FAMILY_MAC_TYPE_OF_IMAGE _KepTeskGetMacTypeFromPci;
KEP_FAMILY_IDENTITY_CHECK _KepTeskIsDeviceIdSupported;
KEP_FAMILY_VIRTUAL_FUNCTION_OF _KepTeskIsVirtualDevice;
[[nodiscard]] KEP_FAMILY_INITIALIZE _KepTeskInitializeAdapter;
[[nodiscard]] KEP_FAMILY_INITIALIZE _KepTeskVirtInitializeAdapter;
[[nodiscard]] KEP_FAMILY_VIRTUAL_DEVICE_INFORMATION _KepTeskGetVirtualDeviceInformation;

extern const KEP_BRANDING_ROW _KepTeskBrandingTable[];
extern const uint32_t _KepTeskBrandingTableRowCount;
