// Register, memory and DMA access of the ESXi OS layer, routed by the
// adapter's driverless-connection field: 0 through the Mox driver, 1 through
// the adapter's base driver, anything else refused with a log line.
#pragma once

#include <cstdint>

#include "device_i.h"
#include "kepadapter.h"
#include "kepstatus.h"

#define KEP_ROUTE_MOX_DRIVER 0u
#define KEP_ROUTE_BASE_DRIVER 1u

// ---- Mapping --------------------------------------------------------------------

// In driverless mode the mapped address is the physical address itself; the
// caller's length is not updated.
[[nodiscard]] KEP_STATUS KepMmapAddress(void **Address, uint64_t PhysicalAddress, uint32_t *Length);
[[nodiscard]] KEP_STATUS KepUnmapAddress(void *Address, uint64_t PhysicalAddress, uint32_t Length);
uint64_t KepGetPhysicalMemoryAddress(void *Address);

// ---- Registers (the address is the register's mapped address) -------------------

uint8_t KepReadRegister8Ex(KEP_ADAPTER_STRUCTURE *Adapter, uint8_t *Address);
uint16_t KepReadRegister16Ex(KEP_ADAPTER_STRUCTURE *Adapter, uint8_t *Address);
uint32_t KepReadRegister32Ex(KEP_ADAPTER_STRUCTURE *Adapter, uint8_t *Address);
bool KepWriteRegister8Ex(KEP_ADAPTER_STRUCTURE *Adapter, uint8_t *Address, uint8_t Value);
bool KepWriteRegister16Ex(KEP_ADAPTER_STRUCTURE *Adapter, uint8_t *Address, uint16_t Value);
bool KepWriteRegister32Ex(KEP_ADAPTER_STRUCTURE *Adapter, uint8_t *Address, uint32_t Value);
// Address-only forms: never usable on this OS; they log and return 0.
uint8_t KepReadRegister8(uint8_t *Address);
uint16_t KepReadRegister16(uint8_t *Address);
uint32_t KepReadRegister32(uint8_t *Address);
uint8_t KepWriteRegister8(uint8_t *Address, uint8_t Value);
uint8_t KepWriteRegister16(uint8_t *Address, uint16_t Value);
uint8_t KepWriteRegister32(uint8_t *Address, uint32_t Value);

// The Mox driver's register methods with the adapter's device pointer.
uint8_t KepReadRegister8IoctlEx(KEP_ADAPTER_STRUCTURE *Adapter, uint8_t *Address);
uint16_t KepReadRegister16IoctlEx(KEP_ADAPTER_STRUCTURE *Adapter, uint8_t *Address);
uint32_t KepReadRegister32IoctlEx(KEP_ADAPTER_STRUCTURE *Adapter, uint8_t *Address);
uint8_t KepWriteRegister8IoctlEx(KEP_ADAPTER_STRUCTURE *Adapter, uint8_t *Address, uint8_t Value);
uint8_t KepWriteRegister16IoctlEx(KEP_ADAPTER_STRUCTURE *Adapter, uint8_t *Address, uint16_t Value);
uint8_t KepWriteRegister32IoctlEx(KEP_ADAPTER_STRUCTURE *Adapter, uint8_t *Address, uint32_t Value);

// ---- Kernel memory (Mox driver only; the destination, or null) --------------------

void *KepKMemset(void *KernelDestination, uint32_t Value, uint32_t Length);
void *KepKtoUMemcpy(void *Destination, const void *KernelSource, uint32_t Length);
void *KepKtoKMemcpy(void *KernelDestination, const void *KernelSource, uint32_t Length);
void *KepUtoKMemcpy(void *KernelDestination, const void *Source, uint32_t Length);

// ---- Non-paged and device memory (Mox driver only) ----------------------------------

uint32_t KepGetMaximumDmaBufferSize(void);
void *_KepAllocateMemoryNonPaged(uint32_t Size, uint32_t Alignment, uint64_t *PhysicalAddress);
void _KepFreeMemoryNonPaged(void *Address);
void *_KepAllocateMemoryNonPagedPci(uint64_t DevicePointer, uint32_t Size, uint32_t Alignment,
                                    uint64_t *PhysicalAddress, const char *File, int Line);
void _KepFreeMemoryNonPagedPci(uint64_t DevicePointer, void *Address);
void *_KepOsSpecAllocateDeviceDmaMemory(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t Size, uint32_t Alignment,
                                        uint64_t *PhysicalAddress);
void _KepOsSpecFreeDeviceDmaMemory(KEP_ADAPTER_STRUCTURE *Adapter, void *Address);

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
