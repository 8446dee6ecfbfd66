// Initialization and release of a 1-gigabit virtual-function adapter: the
// VF's family record, its 16 KB register and MSI-X windows, the shared code
// of the VF MAC, two queues each way, and the parent physical function,
// which the VF opens alongside and releases with it.
#include <cstring>

#include "device_i.h"
#include "device_priv_i.h"
#include "devicegen_i.h"
#include "fumo_api.h"
#include "kepdebugcategories.h"
#include "kepmemoryaccess.h"
#include "kepos_debug.h"
#include "kepos_memory.h"
#include "kepos_time.h"
#include "module0.h"
#include "olvi_link.h"
#include "olvi_reset.h"
#include "olvi_txrx.h"
#include "olvi_vf_adapter.h"
#include "olvi_vf_ops.h"
#include "olvi_vf_pf.h"

namespace {
constexpr uint32_t kRegisterBar = 0;
constexpr uint32_t kMsixBar = 1;
constexpr uint32_t kMemoryBar = 2;
constexpr uint32_t kReleaseSettleMs = 10;

bool IsVfMacId(uint64_t MacId) { return MacId == KEP_MAC_TYPE_1G_65 || MacId == KEP_MAC_TYPE_1G_68; }

void *MapWindow(const KEP_DEVICE *Device, uint32_t Index, uint64_t *Address)
{
    *Address = KepGetDeviceBarAddress(Device, Index, kMemoryBar);
    if (*Address == 0) {
        return nullptr;
    }
    void *window = nullptr;
    uint32_t length = OLVI_VF_REGISTER_WINDOW;
    return KepMmapAddress(&window, *Address, &length) == KEP_SUCCESS ? window : nullptr;
}

void FreeQueueRecords(KEP_OLVI_ADAPTER_INTERFACE *Interface)
{
    if (Interface->TxQueues != nullptr) {
        KEP_FREE(Interface->TxQueues);
        Interface->TxQueues = nullptr;
    }
    if (Interface->RxQueues != nullptr) {
        KEP_FREE(Interface->RxQueues);
        Interface->RxQueues = nullptr;
    }
}

// Everything the VF holds: the parent, the queues, the windows and the
// record. A failed initialization ends here too (the access layer frees
// the adapter record without calling the release slot).
void Discard(KEP_ADAPTER_STRUCTURE *Adapter)
{
    auto *interface = static_cast<KEP_OLVI_VF_ADAPTER_INTERFACE *>(Adapter->AdapterInterface);
    if (Adapter->MsixTableMapping != nullptr) {
        (void)KepUnmapAddress(Adapter->MsixTableMapping, 0, OLVI_VF_MSIX_WINDOW);
        Adapter->MsixTableMapping = nullptr;
    }
    if (Adapter->MappedRegisterBase != nullptr) {
        (void)KepUnmapAddress(Adapter->MappedRegisterBase, Adapter->RegisterPhysicalAddress, OLVI_VF_REGISTER_WINDOW);
        Adapter->MappedRegisterBase = nullptr;
    }
    if (interface == nullptr) {
        return;
    }
    FreeQueueRecords(&interface->Base);
    KEP_ADAPTER_HANDLE parent = interface->ParentHandle;
    KEP_FREE(interface);
    Adapter->AdapterInterface = nullptr;
    if (parent != nullptr) {
        (void)KepReleaseAdapter(parent);
    }
}

KEP_STATUS AllocateQueueRecords(KEP_OLVI_ADAPTER_INTERFACE *Interface)
{
    Interface->TxQueueCount = OLVI_VF_QUEUES;
    Interface->RxQueueCount = OLVI_VF_QUEUES;
    Interface->TxQueues = static_cast<KEP_OLVI_TX_QUEUE *>(KEP_ALLOCATE(sizeof(KEP_OLVI_TX_QUEUE) * OLVI_VF_QUEUES));
    Interface->RxQueues = static_cast<KEP_OLVI_RX_QUEUE *>(KEP_ALLOCATE(sizeof(KEP_OLVI_RX_QUEUE) * OLVI_VF_QUEUES));
    if (Interface->TxQueues == nullptr || Interface->RxQueues == nullptr) {
        return KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
    }
    std::memset(Interface->TxQueues, 0, sizeof(KEP_OLVI_TX_QUEUE) * OLVI_VF_QUEUES);
    std::memset(Interface->RxQueues, 0, sizeof(KEP_OLVI_RX_QUEUE) * OLVI_VF_QUEUES);
    return KEP_SUCCESS;
}

KEP_STATUS Initialize(const KEP_DEVICE_LOCATION *Location, KEP_DEVICE *Device, KEP_ADAPTER_STRUCTURE *Adapter,
                      uint32_t InitFlags)
{
    auto *interface =
        static_cast<KEP_OLVI_VF_ADAPTER_INTERFACE *>(KEP_ALLOCATE(sizeof(KEP_OLVI_VF_ADAPTER_INTERFACE)));
    if (interface == nullptr) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "Failed to allocate memory for adapter interface\n");
        return KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
    }
    std::memset(static_cast<void *>(interface), 0, sizeof(*interface));
    Adapter->AdapterInterface = interface;
    Adapter->InitFlags = InitFlags;
    if (!_KepOlviSetMacId(Adapter) || !IsVfMacId(Adapter->MacType)) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "Device appears to not be a supported 1gb device\n");
        return KEP_STATUS_ADAPTER_INITIALIZATION_FAILED;
    }
    if (Adapter->MappedRegisterBase == nullptr) {
        Adapter->MappedRegisterBase =
            static_cast<uint8_t *>(MapWindow(Device, kRegisterBar, &Adapter->RegisterPhysicalAddress));
    }
    uint64_t msix = 0;
    Adapter->MsixTableMapping = MapWindow(Device, kMsixBar, &msix);
    interface->Base.MsixBarAddress = msix;
    if (Adapter->MappedRegisterBase == nullptr) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "Device could not get mapped memory address\n");
        return KEP_STATUS_ADAPTER_INITIALIZATION_FAILED;
    }
    _KepOlviFillVirtualFunctionTable(Adapter);
    fumo_hw *hw = &interface->Base.Hw;
    hw->back = Adapter;
    hw->hw_addr = Adapter->MappedRegisterBase;
    interface->IsVirtualFunction = 1;
    interface->VfIndex = _KepOlviVirtualFunctionIndex(Location);
    interface->Base.AdapterStopped = 1;
    (void)fumo_setup_init_funcs(hw, true);
    (void)_KepOlviReadBusInfo(Adapter, 0);
    _KepOlviResetLinkSettings(Adapter);
    std::memset(&Adapter->FlashInfo, 0, sizeof Adapter->FlashInfo);
    KEP_STATUS status = AllocateQueueRecords(&interface->Base);
    if (status != KEP_SUCCESS) {
        return status;
    }
    const uint32_t largest = KepGetMaximumDmaBufferSize();
    interface->Base.LargestBuffer = largest < OLVI_VF_MAX_PACKET ? largest : OLVI_VF_MAX_PACKET;
    status = KepGetDeviceLocationFromPciExpressSlot(Location->Bus, &interface->ParentLocation);
    if (status != KEP_SUCCESS) {
        return status;
    }
    status = KepInitializeAdapter(interface->ParentLocation, nullptr, &interface->ParentHandle, 0);
    if (status != KEP_SUCCESS) {
        interface->ParentHandle = nullptr;
    }
    return status;
}
} // namespace

KEP_OLVI_VF_ADAPTER_INTERFACE *_KepOlviVirtInterface(KEP_ADAPTER_HANDLE Handle)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(Handle);
    if (adapter == nullptr || !IsVfMacId(adapter->MacType) || adapter->AdapterInterface == nullptr) {
        return nullptr;
    }
    auto *interface = static_cast<KEP_OLVI_VF_ADAPTER_INTERFACE *>(adapter->AdapterInterface);
    return interface->IsVirtualFunction != 0 ? interface : nullptr;
}

KEP_STATUS _KepOlviVirtInitializeAdapter(const KEP_DEVICE_LOCATION *Location, KEP_DEVICE *Device,
                                         KEP_ADAPTER_HANDLE *Handle, uint32_t InitFlags)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering _KepOlviVirtInitializeAdapter\n");
    if (Location == nullptr || Device == nullptr || Handle == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KepDebugPrint(KEP_DEBUG_SHARED_CODE, "  InitFlags       = 0x%08X\n", InitFlags);
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(*Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    const KEP_STATUS status = Initialize(Location, Device, adapter, InitFlags);
    if (status != KEP_SUCCESS) {
        _KepClearAdapterFunctionTable(adapter);
        Discard(adapter);
    }
    return status;
}

KEP_STATUS _KepOlviVirtReleaseAdapter(KEP_ADAPTER_HANDLE Handle)
{
    KepDebugPrint(KEP_DEBUG_RELEASE, "_KepOlviVirtReleaseAdapter: Begin ");
    KEP_OLVI_VF_ADAPTER_INTERFACE *vf = _KepOlviVirtInterface(Handle);
    if (vf == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviAdapter(Handle);
    if ((adapter->InitFlags & OLVI_VF_INIT_TXRX) != 0) {
        KepDebugPrint(KEP_DEBUG_RELEASE, "Stopping the adapter\n");
        (void)KepStopAdapter(Handle);
        KepDelayMilliseconds(kReleaseSettleMs);
        KepDebugPrint(KEP_DEBUG_RELEASE, "Resetting the hardware\n");
        (void)fumo_reset_hw(&vf->Base.Hw);
        vf->Base.HardwareInitialized = 0;
    }
    KepDebugPrint(KEP_DEBUG_RELEASE, "Freeing tx/rx resources\n");
    (void)_KepOlviFreeQueueResources(Handle);
    KepDebugPrint(KEP_DEBUG_RELEASE, "Unmapping registerset and flash\n");
    // The parent goes last: the VF's own teardown above still reaches it.
    Discard(adapter);
    return KEP_SUCCESS;
}
