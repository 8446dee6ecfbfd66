// The access-layer handle the generic operations work on: that of the
// device's default function, or of the function given. Without one the
// "VudGetKepAdapterHandle error" line is written (value 0).
#pragma once

#include "vud_device.h"

KEP_ADAPTER_HANDLE _VudGenDeviceHandle(VUD_DEVICE *Device, const char *Routine);
KEP_ADAPTER_HANDLE _VudGenFunctionHandle(VUD_FUNCTION *Function, const char *Routine);
// The preamble of a generic operation: 101 when the device is null or its
// other arguments are not Given, 8 without an adapter handle, else 0 with
// the handle.
[[nodiscard]] uint32_t _VudGenTakeDeviceHandle(VUD_DEVICE *Device, bool Given, const char *Routine,
                                               KEP_ADAPTER_HANDLE *Handle);
