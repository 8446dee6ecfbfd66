// Invocation of one native base-driver callback (internal to the channel).
#pragma once

#include <cstdint>

#include "esxinbasedriver_i.h"

// Presets the record's status word (its last four bytes), invokes the
// callback with the device handle and the record, and returns the library's
// result; Status receives the record's status word afterwards.
int _KepOsSpecInvokeBaseDriverCallback(KEP_BASE_DRIVER_INTERFACE *Interface, uint64_t DeviceHandle,
                                       uint32_t CallbackId, uint8_t *Record, uint32_t RecordSize, int32_t *Status);

// Finds the native interface and device handle of a location, logging
// "Base driver handle not found" on failure.
[[nodiscard]] KEP_STATUS _KepOsSpecFindNativeTarget(const KEP_DEVICE_LOCATION *Location, KEP_BASE_DRIVER_INTERFACE **Entry,
                                      uint64_t *Handle);
