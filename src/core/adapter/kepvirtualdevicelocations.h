// The locations of an adapter's virtual functions.
#pragma once

#include <cstdint>

#include "kepdevicelocation.h"
#include "kephandle.h"
#include "kepstatus.h"

// With a null array the family answers the number of locations in *Count (and
// KEP_STATUS_NOT_ENOUGH_SPACE); otherwise it fills at most *Count locations.
// 1 for an unregistered handle or a null count pointer,
// KEP_STATUS_NOT_IMPLEMENTED when the family offers no virtual functions.
[[nodiscard]] KEP_STATUS KepGetVirtualDeviceLocations(KEP_ADAPTER_HANDLE Handle, KEP_DEVICE_LOCATION *Locations, uint32_t *Count);
