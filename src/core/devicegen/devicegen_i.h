// The adapter life cycle: initialization of an adapter record bound to its
// device, OS context and family module, its release, and start, stop and
// resets with the post-reset wait and the user reset callback.
#pragma once

#include <cstdint>

#include "device_i.h"
#include "device_priv_i.h"
#include "kepadapter.h"
#include "kepstatus.h"

// Device: a KEP_DEVICE (recognised by its tag), any other configuration
// image (PCI_DEVICE), or null.
[[nodiscard]] KEP_STATUS KepInitializeAdapter(KEP_DEVICE_LOCATION Location, void *Device, KEP_ADAPTER_HANDLE *Handle,
                                uint32_t InitFlags);
[[nodiscard]] KEP_STATUS KepReleaseAdapter(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS KepStartAdapter(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS KepStopAdapter(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS KepResetAdapter(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS KepResetAdapterEx(KEP_ADAPTER_HANDLE Handle, uint32_t ResetType);
[[nodiscard]] KEP_STATUS KepResetPhy(KEP_ADAPTER_HANDLE Handle);
// The second argument is ignored.
[[nodiscard]] KEP_STATUS KepMarkAdapterNotInUse(KEP_ADAPTER_HANDLE Handle, uint32_t Ignored);
