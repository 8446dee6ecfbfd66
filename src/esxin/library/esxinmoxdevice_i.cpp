// The Mox driver's device methods for an adapter: marking a device in use
// and requesting or releasing its memory regions (its BARs as the kernel
// sees them, and the kernel's device pointer).
#include <cstring>

#include "esxinmemoryaccess_i.h"
#include "esxinmoxdriver_i.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"


bool _KepMoxDriverMarkDeviceInUse(KEP_ADAPTER_STRUCTURE *Adapter, const KEP_DEVICE_LOCATION *Location, uint8_t InUse)
{
    if (Adapter == nullptr || Location == nullptr) {
        return false;
    }
    if (Adapter->OsContext != nullptr) {
        Adapter->OsContext->InUse = InUse;
    }
    return _KepMoxMarkDevice(Location, InUse);
}

KEP_STATUS _KepDeviceResourceIoctl(uint32_t Method, KEP_OS_CONTEXT *Context, const KEP_DEVICE_LOCATION *Location,
                                   KEP_DEVICE *Device)
{
    if (Device == nullptr) {
        KepDebugPrint(KEP_DEBUG_OS, "ERROR: Device is NULL\n");
        return KEP_INVALID_PARAMETER;
    }
    if (Context == nullptr) {
        KepDebugPrint(KEP_DEBUG_OS, "ERROR: DeviceContext is NULL\n");
        return KEP_INVALID_PARAMETER;
    }
    if (Location == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_DEVICE_RESOURCE regions[KEP_DEVICE_MAX_RESOURCES] = {};
    uint64_t devicePointer = 0;
    KEP_STATUS status = Method == 3 ? _KepMoxRequestMemoryRegions(Location, regions, &devicePointer)
                                    : _KepMoxReleaseMemoryRegions(Location, Context->OwnDriverDevicePointer);
    for (const auto &region : regions) {
        KepDebugPrint(KEP_DEBUG_OS, "The Ioresource returned %08x'%08x, of type %d\n",
                      static_cast<unsigned>(region.Address >> 32), static_cast<unsigned>(region.Address),
                      static_cast<int>(region.Type));
    }
    KepDebugPrint(KEP_DEBUG_OS, "The Status from the ioctl returned  %d\n", static_cast<int>(status));
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_OS, "_KepDeviceResourceIoctl: PDev = %p\n",
                      reinterpret_cast<void *>(static_cast<uintptr_t>(Context->OwnDriverDevicePointer)));
        return status;
    }
    uint32_t copied = 0;
    for (const auto &region : regions) {
        if (region.Address != 0 && copied < KEP_DEVICE_MAX_RESOURCES) {
            // The record is packed: fields are written one by one.
            std::memcpy(&Device->Resources[copied], &region, sizeof(region));
            copied++;
        }
    }
    uint32_t count = Device->ResourceCount;
    if (copied != count) {
        KepDebugPrint(KEP_DEBUG_OS, "The PCi BAR resource count and the system resource count do not match\n");
        Device->ResourceCount = copied;
    }
    if (Method == 3 && devicePointer == 0) {
        KepDebugPrint(KEP_DEBUG_OS, "Did not received pDev pointer to device in kernel.\n");
        return KEP_STATUS_PCI_CONFIG_NOT_AVAILABLE;
    }
    if (Method == 3) {
        Context->OwnDriverDevicePointer = devicePointer;
    }
    KepDebugPrint(KEP_DEBUG_OS, "_KepDeviceResourceIoctl: PDev = %p\n",
                  reinterpret_cast<void *>(static_cast<uintptr_t>(Context->OwnDriverDevicePointer)));
    return KEP_SUCCESS;
}

KEP_STATUS _KepMoxDriverRequestMemoryRegions(KEP_OS_CONTEXT *Context, const KEP_DEVICE_LOCATION *Location,
                                             KEP_DEVICE *Device)
{
    KepDebugPrint(KEP_DEBUG_OS, "Request pci memory regions.\n");
    return _KepDeviceResourceIoctl(3, Context, Location, Device);
}

KEP_STATUS _KepMoxDriverReleaseMemoryRegions(KEP_OS_CONTEXT *Context, const KEP_DEVICE_LOCATION *Location)
{
    if (Context == nullptr || Location == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    return _KepMoxReleaseMemoryRegions(Location, Context->OwnDriverDevicePointer);
}
