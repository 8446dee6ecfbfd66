// Adapter initialization and release, start, stop and resets.
#include "devicegen_i.h"

#include <cstring>

#include "kepbringup.h"
#include "kepdebugcategories.h"
#include "kepmodule.h"
#include "kepos_debug.h"
#include "kepos_thread.h"
#include "kepos_time.h"
#include "keposspec.h"

namespace {
constexpr uint32_t kDebugInitEnter = KEP_DEBUG_INIT | KEP_DEBUG_ENTRY;
constexpr uint32_t kDebugReset = KEP_DEBUG_RESET | KEP_DEBUG_ENTRY;

KEP_STATUS Returning(KEP_STATUS Status)
{
    KepDebugPrint(KEP_DEBUG_INIT, "KepInitializeAdapter returning %x\n", Status);
    return Status;
}

void InitializeLinkSettings(KEP_LINK_SETTINGS *Settings)
{
    std::memset(Settings, 0, sizeof(*Settings));
    Settings->Size = sizeof(KEP_LINK_SETTINGS);
    Settings->AutoNegEnabled = 0;
    Settings->AutoNegAdvertisedSpeedDuplex = 0xFFFFFFFFu;
    Settings->AutoNegAdvertisedFlowControl = 0;
    Settings->ForcedSpeedDuplex = 0xFFFFFFFFu;
    Settings->LoopbackMode = 0xFFFF;
}

// Step 8: the record's identity and defaults.
void PrepareRecord(KEP_ADAPTER_STRUCTURE *Adapter, const KEP_DEVICE *Device, uint32_t InitFlags)
{
    Adapter->InitFlags = InitFlags;
    Adapter->PostResetWait = 0;
    KepDebugPrint(KEP_DEBUG_INIT, "InitFlags: 0x%08x\n", InitFlags);
    Adapter->MacType = 0;
    Adapter->MappedRegisterBase = nullptr;
    Adapter->IoBase = 0;
    Adapter->OsContext = nullptr;
    Adapter->FamilyState0 = 0;
    Adapter->FamilyState1 = 0;
    Adapter->Marker = _KepGetAdapterMarker(Adapter);
    Adapter->VendorId = Device->VendorId;
    Adapter->DeviceId = Device->DeviceId;
    Adapter->SubsystemVendorId = Device->SubsystemVendorId;
    Adapter->SubsystemId = Device->SubsystemId;
    Adapter->RevisionId = Device->RevisionId;
    InitializeLinkSettings(&Adapter->LinkSettings);
    _KepClearAdapterFunctionTable(Adapter);
}

void LogDriverMode(void)
{
    KepDebugPrint(KEP_DEBUG_INIT, "Driver mode: %s\n", KepIsDriverlessMode() ? "Mox driverless" : "Mox driver");
}

// A failed initialization gives everything back: the OS context, the
// mutex, the record and its handle-table entry; the caller's handle is
// cleared so it cannot name a later record.
KEP_STATUS Abandon(KEP_ADAPTER_STRUCTURE *Adapter, KEP_ADAPTER_HANDLE *Handle, bool ReleaseOs, KEP_STATUS Status)
{
    if (ReleaseOs && Adapter->OsContext != nullptr) {
        (void)_KepReleaseAdapterOs(Adapter);
    }
    if ((Adapter->InitFlags & KEP_INIT_FLAG_FORCE_BASE_DRIVER) != 0) {
        _KepOsSpecRestoreDriverModeFlag();
    }
    KepUninitializeMutex(&Adapter->AdapterMutex);
    _KepDestroyAdapterHandle(Adapter);
    *Handle = nullptr;
    return Returning(Status);
}

// Reads the record of the completed location (steps 4 and 5).
KEP_STATUS ReadDeviceRecord(const KEP_DEVICE_LOCATION *Location, void *DeviceInfo, KEP_DEVICE *Device)
{
    if (DeviceInfo == nullptr) {
        KepDebugPrint(KEP_DEBUG_INIT, "DeviceInfo was NULL - read device from location.\n");
        return KepGetDeviceInformation(*Location, Device);
    }
    if (KepIsKepDevice(DeviceInfo)) {
        KepDebugPrint(KEP_DEBUG_INIT, "KEP_DEVICE detected\n");
        std::memcpy(Device, DeviceInfo, sizeof(KEP_DEVICE));
        return KEP_SUCCESS;
    }
    KepDebugPrint(KEP_DEBUG_INIT, "PCI_DEVICE detected\n");
    return KepGetDeviceInformation(*Location, Device);
}

typedef KEP_STATUS (*RESET_SLOT)(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t ResetType);

KEP_STATUS RunReset(KEP_ADAPTER_HANDLE Handle, const char *Name, RESET_SLOT Slot, uint32_t ResetType)
{
    KepDebugPrint(kDebugReset, "Entering %s\n", Name);
    if (!KepIsAdapterHandleValid(Handle)) {
        KepDebugPrint(KEP_DEBUG_RESET, "%s completed\n", Name);
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KEP_ADAPTER_STRUCTURE *adapter = _KepGetAdapterStructure(Handle);
    KEP_STATUS status = Slot(adapter, ResetType);
    if (status == KEP_SUCCESS && adapter->ResetCallback != nullptr) {
        KepDebugPrint(KEP_DEBUG_RESET, "Calling user-registered reset event callback.\n");
        adapter->ResetCallback(adapter->ResetContext);
    }
    KepDelayMilliseconds(adapter->PostResetWait);
    KepDebugPrint(KEP_DEBUG_RESET, "%s completed\n", Name);
    return status;
}

KEP_STATUS ResetSlot(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t ResetType)
{
    (void)ResetType;
    KEP_ADAPTER_OPERATION slot = Adapter->FunctionTable.ResetAdapter;
    return slot != nullptr ? slot(Adapter) : KEP_STATUS_NOT_IMPLEMENTED;
}

KEP_STATUS ResetExSlot(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t ResetType)
{
    auto slot = Adapter->FunctionTable.ResetAdapterEx;
    return slot != nullptr ? slot(Adapter, ResetType) : KEP_STATUS_NOT_IMPLEMENTED;
}

KEP_STATUS RunSlot(KEP_ADAPTER_HANDLE Handle, KEP_ADAPTER_OPERATION KEP_ADAPTER_FUNCTION_TABLE::*Slot)
{
    if (!KepIsAdapterHandleValid(Handle)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KEP_ADAPTER_OPERATION operation = _KepGetAdapterStructure(Handle)->FunctionTable.*Slot;
    return operation != nullptr ? operation(Handle) : KEP_STATUS_NOT_IMPLEMENTED;
}
} // namespace

KEP_STATUS KepInitializeAdapter(KEP_DEVICE_LOCATION Location, void *DeviceInfo, KEP_ADAPTER_HANDLE *Handle,
                                uint32_t InitFlags)
{
    KepDebugPrint(kDebugInitEnter, "Entering KepInitializeAdapter\n");
    if (Handle == nullptr) {
        KepDebugPrint(KEP_DEBUG_INIT, "Returning early, parameter invalid\n");
        return Returning(KEP_INVALID_PARAMETER);
    }
    if ((InitFlags & KEP_INIT_FLAG_TXRX) != 0 && KepIsDriverlessMode()) {
        KepDebugPrint(KEP_DEBUG_INIT, "Adapter cannot be initialized in Driverless Mode and with TX/RX enabled.\n");
        return Returning(KEP_STATUS_CONNECTION_FAILED);
    }
    KEP_DEVICE_LOCATION location = {};
    KEP_STATUS status = _KepCompleteDeviceLocation(&Location, &location);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_INIT, "Returning early, device location is not among the enumerated devices\n");
        return Returning(status);
    }
    KEP_DEVICE device = {};
    status = ReadDeviceRecord(&location, DeviceInfo, &device);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_INIT, "Returning early, device record cannot be read\n");
        return Returning(status);
    }
    if (!KepIsDeviceSupported(&location)) {
        KepDebugPrint(KEP_DEBUG_INIT,
                      "Returning Early. Device is not supported; returns KEP_WRONG_MODULE_FOR_DEVICE\n");
        return Returning(KEP_STATUS_WRONG_MODULE_FOR_DEVICE);
    }
    KEP_ADAPTER_STRUCTURE *adapter = nullptr;
    if (_KepCreateAdapterHandle(&location, &adapter) != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_INIT,
                      "Internal memory structures full, returning early code KEP_NO_SLOT_AVAILABLE\n");
        return Returning(KEP_NO_SLOT_AVAILABLE);
    }
    *Handle = adapter;
    PrepareRecord(adapter, &device, InitFlags);
    uint32_t flags = InitFlags;
    if (location.VirtualFunction != 0) {
        flags &= ~KEP_INIT_FLAG_STOP_BASE_DRIVER;
    }
    if ((InitFlags & KEP_INIT_FLAG_FORCE_BASE_DRIVER) != 0) {
        KepDebugPrint(KEP_DEBUG_INIT, "Forced base driver mode\n");
        KepSetMoxDriverMode(false);
    }
    adapter->TransmitPoolList = nullptr;
    adapter->TransmitPoolCount = 0;
    adapter->TransmitPoolNext = 0;
    adapter->TransmitPoolMemory = nullptr;
    KepInitializeMutex(&adapter->AdapterMutex);

    status = _KepInitializeAdapterOs(&location, &device, adapter, flags);
    if (status != KEP_SUCCESS) {
        return Abandon(adapter, Handle, false, status);
    }
    uint8_t exclusive = 0;
    status = _KepIsMemoryBarExclusive(&device, &exclusive);
    if (status != KEP_STATUS_NOT_SUPPORTED_IN_MODE) {
        if (status != KEP_SUCCESS) {
            LogDriverMode();
            return Abandon(adapter, Handle, true, status);
        }
        if (exclusive != 0) {
            adapter->MemoryBarExclusive = 1;
            if (!_KepIsMoxDriverConnected() &&
                (flags & (KEP_INIT_FLAG_REFUSE_EXCLUSIVE_BAR | KEP_INIT_FLAG_FORCE_BASE_DRIVER)) ==
                    KEP_INIT_FLAG_REFUSE_EXCLUSIVE_BAR) {
                LogDriverMode();
                return Abandon(adapter, Handle, true, KEP_STATUS_PCI_MEMORY_EXCLUSIVE);
            }
        }
    }
    LogDriverMode();
    KEP_MODULE_ID module = 0;
    if (!KepFindModuleForDevice(&location, &module)) {
        return Abandon(adapter, Handle, true, KEP_STATUS_WRONG_MODULE_FOR_DEVICE);
    }
    status = KepInitializeAdapterByModule(location, &device, Handle, flags, module);
    if (status != KEP_SUCCESS) {
        return Abandon(adapter, Handle, true, status);
    }
    if (!KepIsDriverlessMode()) {
        status = _KepCompleteAdapterInitializationOs(adapter);
        if (status != KEP_SUCCESS) {
            return Abandon(adapter, Handle, true, status);
        }
    }
    return Returning(KEP_SUCCESS);
}

KEP_STATUS KepReleaseAdapter(KEP_ADAPTER_HANDLE Handle)
{
    if (!KepIsAdapterHandleValid(Handle)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KEP_ADAPTER_STRUCTURE *adapter = _KepGetAdapterStructure(Handle);
    if (adapter->FunctionTable.ReleaseAdapter != nullptr) {
        adapter->FunctionTable.ReleaseAdapter(Handle);
    }
    if ((adapter->InitFlags & KEP_INIT_FLAG_FORCE_BASE_DRIVER) != 0) {
        _KepOsSpecRestoreDriverModeFlag();
    }
    KepDebugPrint(KEP_DEBUG_RELEASE, "Starting _KepReleaseAdapterOs\n");
    (void)_KepReleaseAdapterOs(adapter);
    KepUninitializeMutex(&adapter->AdapterMutex);
    _KepDestroyAdapterHandle(adapter);
    return KEP_SUCCESS;
}

KEP_STATUS KepStartAdapter(KEP_ADAPTER_HANDLE Handle) { return RunSlot(Handle, &KEP_ADAPTER_FUNCTION_TABLE::StartAdapter); }

KEP_STATUS KepStopAdapter(KEP_ADAPTER_HANDLE Handle) { return RunSlot(Handle, &KEP_ADAPTER_FUNCTION_TABLE::StopAdapter); }

KEP_STATUS KepResetAdapter(KEP_ADAPTER_HANDLE Handle) { return RunReset(Handle, "KepResetAdapter", ResetSlot, 0); }

KEP_STATUS KepResetAdapterEx(KEP_ADAPTER_HANDLE Handle, uint32_t ResetType)
{
    return RunReset(Handle, "KepResetAdapterEx", ResetExSlot, ResetType);
}

KEP_STATUS KepResetPhy(KEP_ADAPTER_HANDLE Handle)
{
    KepDebugPrint(kDebugReset, "Entering KepResetPhy\n");
    if (!KepIsAdapterHandleValid(Handle)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KEP_ADAPTER_STRUCTURE *adapter = _KepGetAdapterStructure(Handle);
    if (adapter->FunctionTable.ResetPhy == nullptr) {
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
    KEP_STATUS status = adapter->FunctionTable.ResetPhy(Handle);
    if (status != KEP_SUCCESS) {
        return status;
    }
    KepDelayMilliseconds(adapter->PostResetWait);
    KepDebugPrint(KEP_DEBUG_RESET, "KepResetPhy completed\n");
    return KEP_SUCCESS;
}

KEP_STATUS KepMarkAdapterNotInUse(KEP_ADAPTER_HANDLE Handle, uint32_t Ignored)
{
    (void)Ignored;
    if (!KepIsAdapterHandleValid(Handle)) {
        KepDebugPrintRaw("Invalid Adapter Handle - Couldnt mark adapter\n");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    return _KepMoxMarkDevice(&_KepGetAdapterStructure(Handle)->DeviceLocation, 0) ? KEP_SUCCESS
                                                                                   : KEP_STATUS_ADAPTER_IN_USE;
}
