// Register, memory and DMA access of the ESXi OS layer, routed by the
// adapter's driverless-connection field: 0 through the Mox driver, 1 through
// the adapter's base driver, anything else refused with a log line. The
// access layer's public part is in kepmemoryaccess.h, the device DMA memory
// the access core takes in keposspec.h.
#pragma once

#include <cstdint>

#include "device_i.h"
#include "kepadapter.h"
#include "kepmemoryaccess.h"
#include "keposspec.h"
#include "kepstatus.h"

#define KEP_ROUTE_MOX_DRIVER 0u
#define KEP_ROUTE_BASE_DRIVER 1u

// ---- Non-paged and device memory (Mox driver only) ----------------------------------

void *_KepAllocateMemoryNonPaged(uint32_t Size, uint32_t Alignment, uint64_t *PhysicalAddress);
void _KepFreeMemoryNonPaged(void *Address);
void *_KepAllocateMemoryNonPagedPci(uint64_t DevicePointer, uint32_t Size, uint32_t Alignment,
                                    uint64_t *PhysicalAddress, const char *File, int Line);
void _KepFreeMemoryNonPagedPci(uint64_t DevicePointer, void *Address);

// ---- OS hooks of the families -------------------------------------------------------

bool KepIsKernelMode(void);
void _KepOsSpecPrepareFlashRemap(KEP_ADAPTER_STRUCTURE *Adapter);

// ---- Device methods of the Mox driver for an adapter ----------------------------------

bool _KepMoxDriverMarkDeviceInUse(KEP_ADAPTER_STRUCTURE *Adapter, const KEP_DEVICE_LOCATION *Location,
                                  uint8_t InUse);
[[nodiscard]] KEP_STATUS _KepMoxDriverRequestMemoryRegions(KEP_OS_CONTEXT *Context, const KEP_DEVICE_LOCATION *Location,
                                             KEP_DEVICE *Device);
[[nodiscard]] KEP_STATUS _KepMoxDriverReleaseMemoryRegions(KEP_OS_CONTEXT *Context, const KEP_DEVICE_LOCATION *Location);
// Method 3 (request) or 4 (release) with the device record's BAR list.
[[nodiscard]] KEP_STATUS _KepDeviceResourceIoctl(uint32_t Method, KEP_OS_CONTEXT *Context, const KEP_DEVICE_LOCATION *Location,
                                   KEP_DEVICE *Device);
