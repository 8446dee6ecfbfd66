// The OS context of an adapter record along the access route in force, and
// the access-mode switch between the own kernel access driver and
// driverless operation.
#include "esxinadapteros_i.h"

#include <cstring>

#include "esxinbasedriver_i.h"
#include "esxindrivernames_i.h"
#include "esxinmoxdriver_i.h"
#include "esxinosstate_i.h"
#include "kepbytes.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepos_memory.h"
#include "pci_i.h"

namespace {
constexpr uint32_t kDebugOsInit = KEP_DEBUG_INIT | KEP_DEBUG_OS;
constexpr uint32_t kDebugOsEnter = KEP_DEBUG_OS | KEP_DEBUG_ENTRY;
constexpr uint32_t kDriverNameSize = 20;
constexpr uint32_t kDriverVersionSize = 50;
constexpr uint32_t kKernelContextAlignment = 8;

bool ExclusiveUse(uint32_t InitFlags) { return (InitFlags & (KEP_INIT_FLAG_STOP_BASE_DRIVER | KEP_INIT_FLAG_TXRX)) != 0; }

// Frees the kernel-mode context in driver memory, when there is one.
void FreeKernelModeContext(KEP_OS_CONTEXT *Context)
{
    if (Context->KernelModeContextAddress != 0) {
        _KepMoxFreeNonPaged(Context->KernelModeContextAddress);
        Context->KernelModeContextAddress = 0;
    }
}

// Requests the function's memory regions and the kernel-mode context.
KEP_STATUS RequestMoxResources(const KEP_DEVICE_LOCATION *Location, KEP_OS_CONTEXT *Context)
{
    KEP_DEVICE_RESOURCE regions[KEP_DEVICE_MAX_RESOURCES] = {};
    KEP_STATUS status = _KepMoxRequestMemoryRegions(Location, regions, &Context->OwnDriverDevicePointer);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_OS, "Failed for request resource.\n");
        return status;
    }
    uint64_t physical = 0;
    Context->KernelModeContextAddress =
        _KepMoxAllocateNonPaged(KEP_KERNEL_MODE_CONTEXT_SIZE, kKernelContextAlignment, &physical);
    if (Context->KernelModeContextAddress == 0) {
        KepDebugPrint(KEP_DEBUG_OS, "_KepOsSpecInitializeAdapterWithMoxDriver: ERROR: Memory allocation for "
                                "KernelModeContext failed.\n");
        return KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
    }
    return KEP_SUCCESS;
}
} // namespace

void KepSetMoxDriverMode(bool On)
{
    if (On) {
        _KepOsSpecSetMoxDriverModeFlag();
    } else {
        _KepOsSpecClearMoxDriverModeFlag();
    }
}

bool KepIsDriverlessMode(void) { return _KepOsSpecIsDriverlessMode(); }

KEP_STATUS _KepIsMemoryBarExclusive(const KEP_DEVICE *Device, uint8_t *Exclusive)
{
    (void)Device;
    (void)Exclusive;
    return KEP_STATUS_NOT_SUPPORTED_IN_MODE;
}

KEP_STATUS _KepOsSpecSetRuntimeD3State(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t State)
{
    (void)Adapter;
    (void)State;
    return KEP_STATUS_NOT_SUPPORTED_IN_MODE;
}

KEP_OS_CONTEXT *_KepOsSpecGetAdapterOsContext(KEP_ADAPTER_STRUCTURE *Adapter, const char *Caller, int Line)
{
    if (!KepIsAdapterStructureValid(Adapter, __FILE__, __LINE__)) {
        KepDebugPrint(KEP_DEBUG_OS, "_KepOsSpecGetAdapterOsContext: KepAdapter is not correct! Assertion failed in: %s:%d\n",
                      Caller, Line);
        return nullptr;
    }
    if (Adapter->OsContext == nullptr) {
        KepDebugPrint(KEP_DEBUG_OS,
                      "_KepOsSpecGetAdapterOsContext: DeviceContext is NULL! Assertion failed in: %s:%d\n", Caller,
                      Line);
    }
    return Adapter->OsContext;
}

KEP_STATUS _KepInitializeAdapterOs(const KEP_DEVICE_LOCATION *Location, KEP_DEVICE *Device,
                                   KEP_ADAPTER_STRUCTURE *Adapter, uint32_t InitFlags)
{
    KepDebugPrint(kDebugOsEnter,
                  "ENTER _KepInitializeAdapterOs: DeviceLocation: %d/%d/%d, DeviceInfo: %p, KepAdapter: %p, "
                  "InitFlags: %#x\n",
                  Location != nullptr ? Location->Bus : 0, Location != nullptr ? KepLocationDevice(Location) : 0,
                  Location != nullptr ? KepLocationFunction(Location) : 0, static_cast<void *>(Device),
                  static_cast<void *>(Adapter), InitFlags);
    if (Location == nullptr || Device == nullptr || !KepIsAdapterStructureValid(Adapter, __FILE__, __LINE__)) {
        KepDebugPrint(KEP_DEBUG_OS, "_KepInitializeAdapterOs: DeviceInfo = %p , KepAdapter = %p\n",
                      static_cast<void *>(Device), static_cast<void *>(Adapter));
        return KEP_INVALID_PARAMETER;
    }
    auto *context = static_cast<KEP_OS_CONTEXT *>(KEP_ALLOCATE(sizeof(KEP_OS_CONTEXT)));
    if (context == nullptr) {
        KepDebugPrint(kDebugOsInit, "ERROR: Memory allocation for DeviceContext failed.\n");
        return KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
    }
    Adapter->OsContext = context;
    KEP_STATUS status = KepIsDriverlessMode()
                            ? _KepOsSpecInitializeAdapterInDriverlessMode(Location, Device, Adapter)
                            : _KepOsSpecInitializeAdapterWithMoxDriver(Location, Device, Adapter, InitFlags);
    if (status != KEP_SUCCESS) {
        KEP_FREE(context);
        Adapter->OsContext = nullptr;
    }
    KepDebugPrint(KEP_DEBUG_ENTRY, "EXIT _KepInitializeAdapterOs with status %#x\n", status);
    return status;
}

KEP_STATUS _KepOsSpecInitializeAdapterInDriverlessMode(const KEP_DEVICE_LOCATION *Location, KEP_DEVICE *Device,
                                                       KEP_ADAPTER_STRUCTURE *Adapter)
{
    static const char *const name = "_KepOsSpecInitializeAdapterInDriverlessMode";
    KEP_STATUS status = _KepConnectToBaseDriver(Adapter);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_OS, "%s: Cannot connect to base driver\n", name);
        return status;
    }
    Adapter->BaseDriverConnected = 1;
    status = KepGetDeviceInformation(*Location, Device);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_OS, "%s: Cannot fill device structure\n", name);
        // A legacy connection holds an open descriptor: give it back.
        (void)_KepDisconnectFromBaseDriver(Adapter);
        return status;
    }
    Adapter->DriverlessConnection = 1;
    char driverName[kDriverNameSize] = {};
    char driverVersion[kDriverVersionSize] = {};
    // Name and version only feed the debug line below; an unknown one prints empty.
    (void)_KepOsSpecFindBaseDriverName(Location, driverName, sizeof(driverName));
    (void)KepGetBaseDriverVersionByLocation(Location, driverVersion, sizeof(driverVersion));
    KepDebugPrintWithLocation(kDebugOsInit, __FILE__, __LINE__,
                              "%d/%d/%d initialized with base driver '%s' in version '%s'\n", Location->Bus,
                              KepLocationDevice(Location), KepLocationFunction(Location), driverName, driverVersion);
    return KEP_SUCCESS;
}

KEP_STATUS _KepOsSpecInitializeAdapterWithMoxDriver(const KEP_DEVICE_LOCATION *Location, KEP_DEVICE *Device,
                                                    KEP_ADAPTER_STRUCTURE *Adapter, uint32_t InitFlags)
{
    (void)Device;
    static const char *const name = "_KepOsSpecInitializeAdapterWithMoxDriver";
    KEP_OS_CONTEXT *context = Adapter->OsContext;
    const bool physical = Location->VirtualFunction == 0;
    KEP_STATUS status = KEP_SUCCESS;
    if (!ExclusiveUse(InitFlags)) {
        if (physical) {
            status = RequestMoxResources(Location, context);
        }
    } else if (_KepMoxDriverIsDeviceInUse(Location)) {
        KepDebugPrint(KEP_DEBUG_OS, "%s: Adapter is already in use\n", name);
        status = KEP_STATUS_ADAPTER_IN_USE;
    } else {
        if ((InitFlags & KEP_INIT_FLAG_STOP_BASE_DRIVER) != 0 && physical) {
            if (_KepIsBaseDriverAvailable(Location)) {
                status = _KepStopBaseDriver(Adapter);
            } else {
                KepDebugPrint(KEP_DEBUG_OS, "%s: Base driver not found, skipping stopping\n", name);
            }
        }
        if (status == KEP_SUCCESS && physical) {
            status = RequestMoxResources(Location, context);
        }
        if (status == KEP_SUCCESS) {
            const bool accepted = _KepMoxMarkDevice(Location, 1);
            KepDebugPrint(KEP_DEBUG_OS, "%s: Adapter Can be used: %s\n", name, accepted ? "YES" : "NO");
            status = accepted ? KEP_SUCCESS : KEP_STATUS_ADAPTER_IN_USE;
        }
    }
    if (status != KEP_SUCCESS) {
        FreeKernelModeContext(context);
        return status;
    }
    Adapter->DriverlessConnection = 0;
    Adapter->BaseDriverDescriptor = -1;
    return KEP_SUCCESS;
}

void _KepBuildKernelModeContext(const KEP_ADAPTER_STRUCTURE *Adapter, uint32_t InterruptLine,
                                uint8_t Context[KEP_KERNEL_MODE_CONTEXT_SIZE])
{
    std::memset(Context, 0, KEP_KERNEL_MODE_CONTEXT_SIZE);
    KepPutLe64(Context + 8, static_cast<uint64_t>(reinterpret_cast<uintptr_t>(Adapter->MappedRegisterBase)));
    KepPutLe32(Context + 16, InterruptLine);
    KepPutLe32(Context + 20, static_cast<uint32_t>(Adapter->MacType));
}

KEP_STATUS _KepCompleteAdapterInitializationOs(KEP_ADAPTER_STRUCTURE *Adapter)
{
    KEP_OS_CONTEXT *context = _KepOsSpecGetAdapterOsContext(Adapter, __func__, __LINE__);
    if (context == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (context->KernelModeContextAddress == 0) {
        return KEP_SUCCESS;  // a virtual function keeps no kernel-mode context
    }
    uint32_t dword = 0;
    KEP_STATUS status = KepReadPciConfigDword(Adapter->DeviceLocation, 15, &dword);
    if (status != KEP_SUCCESS) {
        return status;
    }
    uint8_t bytes[KEP_KERNEL_MODE_CONTEXT_SIZE];
    _KepBuildKernelModeContext(Adapter, dword & 0xFF, bytes);
    if (_KepMoxUserToKernelCopy(context->KernelModeContextAddress, bytes, sizeof(bytes)) == 0) {
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepOsSpecReleaseAdapterInDriverlessMode(KEP_ADAPTER_STRUCTURE *Adapter)
{
    if (Adapter->BaseDriverDescriptor <= 0) {
        return KEP_SUCCESS;
    }
    KEP_STATUS status = _KepDisconnectFromBaseDriver(Adapter);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_OS, "_KepOsSpecReleaseAdapterInDriverlessMode: Cannot disconnect from base driver\n");
    }
    return status;
}

KEP_STATUS _KepOsSpecReleaseAdapterInMoxMode(KEP_ADAPTER_STRUCTURE *Adapter)
{
    KEP_OS_CONTEXT *context = Adapter->OsContext;
    KEP_STATUS status = KEP_SUCCESS;
    if (Adapter->DeviceLocation.VirtualFunction == 0) {
        status = _KepMoxReleaseMemoryRegions(&Adapter->DeviceLocation, context->OwnDriverDevicePointer);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_OS, "_KepOsSpecReleaseAdapterInMoxMode: Cannot release memory regions, Status = %#x\n",
                          status);
        }
    }
    if (context->OwnDriverDevicePointer != 0 && !_KepMoxMarkDevice(&Adapter->DeviceLocation, 0)) {
        KepDebugPrint(KEP_DEBUG_OS, "_KepOsSpecReleaseAdapterInMoxMode: Cannot mark device as not used\n");
    }
    if ((Adapter->InitFlags & KEP_INIT_FLAG_STOP_BASE_DRIVER) != 0) {
        status = _KepStartBaseDriver(Adapter);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_OS, "_KepOsSpecReleaseAdapterInMoxMode: Starting base driver failed! Status = %#x\n",
                          status);
        }
    }
    FreeKernelModeContext(context);
    return status;
}

KEP_STATUS _KepReleaseAdapterOs(KEP_ADAPTER_STRUCTURE *Adapter)
{
    if (Adapter == nullptr) {
        KepDebugPrint(KEP_DEBUG_OS, "_KepReleaseAdapterOs: ERROR - KepAdapter is NULL\n");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Adapter->OsContext == nullptr) {
        KepDebugPrint(KEP_DEBUG_OS, "_KepReleaseAdapterOs: ERROR - DeviceContext is NULL\n");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KEP_STATUS status = Adapter->DriverlessConnection != 0 ? _KepOsSpecReleaseAdapterInDriverlessMode(Adapter)
                                                           : _KepOsSpecReleaseAdapterInMoxMode(Adapter);
    KEP_FREE(Adapter->OsContext);
    Adapter->OsContext = nullptr;
    return status;
}

namespace {
constexpr uint32_t kInterruptMethodSize = 16;
constexpr uint64_t kInterruptSetUp = 1;
constexpr uint64_t kInterruptTearDown = 3;

KEP_STATUS InterruptRequest(KEP_ADAPTER_STRUCTURE *Adapter, uint64_t Method)
{
    KEP_OS_CONTEXT *context = _KepOsSpecGetAdapterOsContext(Adapter, __func__, __LINE__);
    if (context == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KEP_MOX_METHOD record;
    _KepMoxMethodInit(&record, Method, kInterruptMethodSize);
    KepPutLe32(record.Bytes + KEP_MOX_PAYLOAD_OFFSET, 1);
    KepPutLe64(record.Bytes + KEP_MOX_PAYLOAD_OFFSET + 8, context->KernelModeContextAddress);
    KEP_STATUS status = _KepInvokeMoxMethod(KEP_MOX_CALLBACK_INTERRUPT, &record);
    return status != KEP_SUCCESS ? status : KepGetLe32(record.Bytes + KEP_MOX_PAYLOAD_OFFSET);
}
} // namespace

KEP_STATUS _KepOsSpecInitializeInterrupts(KEP_ADAPTER_STRUCTURE *Adapter)
{
    return InterruptRequest(Adapter, kInterruptSetUp);
}

KEP_STATUS _KepOsSpecUninitializeInterrupts(KEP_ADAPTER_STRUCTURE *Adapter)
{
    return InterruptRequest(Adapter, kInterruptTearDown);
}

uint8_t _KepOsSpecHasInterruptOccurred(KEP_ADAPTER_STRUCTURE *Adapter)
{
    if (Adapter == nullptr || Adapter->OsContext == nullptr || Adapter->OsContext->KernelModeContextAddress == 0) {
        return 0;
    }
    uint8_t context[KEP_KERNEL_MODE_CONTEXT_SIZE] = {};
    _KepMoxKernelToUserCopy(context, Adapter->OsContext->KernelModeContextAddress, sizeof(context));
    return context[4];
}
