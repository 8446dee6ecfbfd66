// The OS side of an adapter record: its OS context along the access route
// (a base-driver connection in driverless mode, the own kernel access
// driver's resources in own-driver mode). The entry points the access core
// calls are in keposspec.h; these are the steps along each route.
#pragma once

#include <cstdint>

#include "device_i.h"
#include "kepadapter.h"
#include "kepbringup.h"
#include "keposspec.h"
#include "kepstatus.h"

#define KEP_KERNEL_MODE_CONTEXT_SIZE 24u

KEP_OS_CONTEXT *_KepOsSpecGetAdapterOsContext(KEP_ADAPTER_STRUCTURE *Adapter, const char *Caller, int Line);
[[nodiscard]] KEP_STATUS _KepOsSpecInitializeAdapterInDriverlessMode(const KEP_DEVICE_LOCATION *Location, KEP_DEVICE *Device,
                                                       KEP_ADAPTER_STRUCTURE *Adapter);
[[nodiscard]] KEP_STATUS _KepOsSpecInitializeAdapterWithMoxDriver(const KEP_DEVICE_LOCATION *Location, KEP_DEVICE *Device,
                                                    KEP_ADAPTER_STRUCTURE *Adapter, uint32_t InitFlags);
[[nodiscard]] KEP_STATUS _KepOsSpecReleaseAdapterInDriverlessMode(KEP_ADAPTER_STRUCTURE *Adapter);
[[nodiscard]] KEP_STATUS _KepOsSpecReleaseAdapterInMoxMode(KEP_ADAPTER_STRUCTURE *Adapter);
// The kernel-mode context's bytes (little-endian, as the driver reads them).
void _KepBuildKernelModeContext(const KEP_ADAPTER_STRUCTURE *Adapter, uint32_t InterruptLine,
                                uint8_t Context[KEP_KERNEL_MODE_CONTEXT_SIZE]);

