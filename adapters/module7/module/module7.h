// The 100-gigabit family module's services to the access core: the
// device's MAC type and identity check, the adapter initializer, and the
// module's branding table.
#pragma once

#include <cstdint>

#include "kepbranding.h"
#include "kepmoduleglue.h"

// The access layer's MAC type of a shared-code MAC type (1..6), 0 for any other.
KEP_FAMILY_MAC_TYPE_OF_SHARED _KepSivoMacTypeFromSharedMacType;
KEP_FAMILY_MAC_TYPE_OF_IMAGE _KepSivoGetMacTypeFromPci;
KEP_FAMILY_IDENTITY_CHECK _KepSivoIsDeviceIdSupported;
[[nodiscard]] KEP_FAMILY_INITIALIZE _KepSivoInitializeAdapter;

extern const KEP_BRANDING_ROW _KepSivoBrandingTable[];
extern const uint32_t _KepSivoBrandingTableRowCount;
