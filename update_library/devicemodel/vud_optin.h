// Minimum security revision opt-in: what a device offers of extended
// security revisions.
#pragma once

#include <cstdint>

#include "vud_device.h"

// 0 with the OR of the extended-security masks of all NVM modules in Mask
// (and the device marked as supporting extended security); 102 when the
// device does not support opt-in; 101 for a null argument; otherwise the
// failure of a mask query (100 when the device has no mask operation).
[[nodiscard]] uint32_t _VudCheckExtendedSecuritySupport(VUD_DEVICE *Device, uint64_t *Mask);
// Raises the device's minimum security revisions to its current ones and
// records the opt-in's final state (action 5, its error code as result); a
// device without opt-in support is done with result 0.
[[nodiscard]] uint32_t _VudUpdateMinSrev(VUD_DEVICE *Device);
// The access to the device for the modules of the mask: 0, 8 without an
// adapter handle, 30 when the adapter refuses.
[[nodiscard]] uint32_t _VudUpdateModuleMinSrev(VUD_DEVICE *Device, uint64_t Mask);
