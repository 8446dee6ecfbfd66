// A VF adapter's initialization over its parent, its release, its operation
// table and its register access through the parent.
#include <cstring>

#include "devicegen_i.h"
#include "device_priv_i.h"
#include "kepdebugcategories.h"
#include "kepeeprom.h"
#include "kepfunctiontable.h"
#include "kepmemoryaccess.h"
#include "kepregister.h"
#include "kepos_debug.h"
#include "kepos_memory.h"
#include "kepos_time.h"
#include "device_priv_i.h"
#include "tesk_i_basic.h"
#include "tesk_i_functable.h"
#include "tesk_api.h"
#include "devicegen_ops_i.h"
#include "tesk_txrx.h"
#include "tesk_vf.h"
#include "tesk_virt.h"

namespace {
constexpr uint32_t kReleaseSettleMs = 10;

uint32_t ModuleId(KEP_ADAPTER_HANDLE) { return KEP_MODULE_ID_10G; }

uint32_t VfCodeOf(const KEP_DEVICE_LOCATION *Location)
{
    return ((static_cast<uint32_t>(Location->DeviceFunction) >> 1) & 0x3Fu) - TESK_VF_CODE_BIAS;
}

// The hardware record of the VF: the parent's register set, the VF's own
// identity and a stopped adapter.
void InitializeHw(KEP_ADAPTER_STRUCTURE *Adapter, TESK_VF_ADAPTER_INTERFACE *Interface)
{
    tesk_hw *hw = &Interface->Base.Hw;
    hw->csr_base = static_cast<uint8_t *>(Interface->Vf.ParentRegisterSet);
    hw->back = Adapter;
    hw->device_id = Adapter->DeviceId;
    hw->vendor_id = Adapter->VendorId;
    hw->subsystem_device_id = Adapter->SubsystemId;
    hw->subsystem_vendor_id = Adapter->SubsystemVendorId;
    hw->revision_id = Adapter->RevisionId;
    hw->adapter_stopped = true;
}

// Gives back what a failed or finished initialization holds; the parent is
// released last.
void Discard(KEP_ADAPTER_STRUCTURE *Adapter)
{
    auto *interface = static_cast<TESK_VF_ADAPTER_INTERFACE *>(Adapter->AdapterInterface);
    if (interface == nullptr) {
        return;
    }
    _KepTeskFreeQueueRecords(&interface->Base);
    KEP_ADAPTER_HANDLE parent = interface->Vf.ParentHandle;
    KEP_FREE(interface);
    Adapter->AdapterInterface = nullptr;
    if (parent != nullptr) {
        (void)KepReleaseAdapter(parent);
    }
}

KEP_STATUS Initialize(const KEP_DEVICE_LOCATION *Location, KEP_ADAPTER_STRUCTURE *Adapter, uint32_t InitFlags)
{
    auto *interface = static_cast<TESK_VF_ADAPTER_INTERFACE *>(KEP_ALLOCATE(sizeof(TESK_VF_ADAPTER_INTERFACE)));
    if (interface == nullptr) {
        return KEP_STATUS_RESOURCE_ALLOCATION_FAILED;
    }
    std::memset(static_cast<void *>(interface), 0, sizeof(*interface));
    Adapter->AdapterInterface = interface;
    TESK_VF_STATE *vf = &interface->Vf;
    KEP_STATUS status = KepGetDeviceLocationFromPciExpressSlot(Location->AccessRoute, &vf->ParentLocation);
    if (status != KEP_SUCCESS) {
        return status;
    }
    status = KepInitializeAdapter(vf->ParentLocation, nullptr, &vf->ParentHandle, InitFlags & TESK_INIT_VF_KEPT_BITS);
    if (status != KEP_SUCCESS) {
        vf->ParentHandle = nullptr;
        return status;
    }
    vf->VfCode = VfCodeOf(Location);
    vf->IsVf = true;
    vf->Stopped = true;
    if (!_KepTeskSetMacTypeFromIds(Adapter)) {
        return KEP_STATUS_ADAPTER_INITIALIZATION_FAILED;
    }
    vf->ParentRegisterSet = KepGetRegisterSetAddress(vf->ParentHandle, nullptr);
    if (vf->ParentRegisterSet == nullptr) {
        KepDebugPrint(KEP_DEBUG_INIT, "Register set address for parent is NULL. Cannot continue init\n");
        return KEP_STATUS_ADAPTER_INITIALIZATION_FAILED;
    }
    _KepTeskVirtFillFunctionTable(Adapter);
    InitializeHw(Adapter, interface);
    tesk_hw *hw = &interface->Base.Hw;
    (void)tesk_init_shared_code(hw);
    if (hw->mbx[0].ops.init_params != nullptr) {
        hw->mbx[0].ops.init_params(hw);
    }
    status = _KepTeskAllocateQueueRecords(&interface->Base);
    if (status != KEP_SUCCESS) {
        return status;
    }
    const uint32_t largest = KepGetMaximumDmaBufferSize();
    vf->ReceiveBufferSize = largest < TESK_VF_MAX_RECEIVE_BUFFER ? largest : TESK_VF_MAX_RECEIVE_BUFFER;
    return KEP_SUCCESS;
}
} // namespace

TESK_VF_STATE *_KepTeskVirtGetState(KEP_ADAPTER_HANDLE Handle)
{
    if (!KepIsAdapterHandleValid(Handle)) {
        return nullptr;
    }
    KEP_ADAPTER_STRUCTURE *adapter = _KepTeskGetAdapter(Handle);
    if (adapter->MacType != KEP_MAC_TYPE_10G_VF || adapter->AdapterInterface == nullptr) {
        return nullptr;
    }
    auto *interface = static_cast<TESK_VF_ADAPTER_INTERFACE *>(adapter->AdapterInterface);
    return interface->Vf.IsVf ? &interface->Vf : nullptr;
}

uint32_t _KepTeskVirtNumber(const TESK_VF_STATE *State) { return State->VfCode - TESK_VF_NUMBER_BIAS; }

KEP_STATUS _KepTeskVirtInitializeAdapter(const KEP_DEVICE_LOCATION *Location, KEP_DEVICE *Device,
                                         KEP_ADAPTER_HANDLE *Handle, uint32_t InitFlags)
{
    KepDebugPrint(KEP_DEBUG_INIT, "Entering _KepTeskInitializeAdapter\n");
    if (Location == nullptr || Device == nullptr || Handle == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (!KepIsAdapterHandleValid(*Handle)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KEP_ADAPTER_STRUCTURE *adapter = _KepTeskGetAdapter(*Handle);
    const KEP_STATUS status = Initialize(Location, adapter, InitFlags);
    if (status != KEP_SUCCESS) {
        _KepClearAdapterFunctionTable(adapter);
        Discard(adapter);
    }
    return status;
}

KEP_STATUS _KepTeskVirtReleaseAdapter(KEP_ADAPTER_HANDLE Handle)
{
    KepDebugPrint(KEP_DEBUG_INIT, "_KepTeskVirtReleaseAdapter: Begin ");
    TESK_VF_STATE *vf = _KepTeskVirtGetState(Handle);
    if (vf == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (vf->Started) {
        KepDebugPrint(KEP_DEBUG_INIT, "Stopping the adapter\n");
        (void)KepStopAdapter(Handle);
        KepDelayMilliseconds(kReleaseSettleMs);
        vf->Started = false;
    }
    KepDebugPrint(KEP_DEBUG_INIT, "Freeing tx/rx resources\n");
    _KepTeskFreeTxRxResources(_KepTeskGetAdapter(Handle));
    KepDebugPrint(KEP_DEBUG_INIT, "Unmapping registerset and flash\n");
    Discard(_KepTeskGetAdapter(Handle));
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskVirtReadMacRegister32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t *Value)
{
    TESK_VF_STATE *vf = _KepTeskVirtGetState(Handle);
    if (vf == nullptr || Value == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    return KepReadMacRegister32(vf->ParentHandle, tesk_translate_vf_register(Offset, _KepTeskVirtNumber(vf)), Value);
}

KEP_STATUS _KepTeskVirtWriteMacRegister32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Value)
{
    TESK_VF_STATE *vf = _KepTeskVirtGetState(Handle);
    if (vf == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    return KepWriteMacRegister32(vf->ParentHandle, tesk_translate_vf_register(Offset, _KepTeskVirtNumber(vf)), Value);
}

void _KepTeskVirtFillFunctionTable(KEP_ADAPTER_STRUCTURE *Adapter)
{
    KEP_ADAPTER_FUNCTION_TABLE &t = Adapter->FunctionTable;
    t.InitializeAdapter = _KepTeskInitializeAdapterSlot;
    t.ReleaseAdapter = _KepTeskVirtReleaseAdapter;
    t.StartAdapter = _KepTeskVirtStartAdapter;
    t.StopAdapter = _KepTeskVirtStopAdapter;
    t.ResetAdapter = _KepTeskVirtResetAdapter;
    t.ReadMacRegister32 = _KepTeskVirtReadMacRegister32;
    t.WriteMacRegister32 = _KepTeskVirtWriteMacRegister32;
    t.SetTransmitUnit = _KepTeskVirtSetTransmitUnit;
    t.SetReceiveUnit = _KepTeskVirtSetReceiveUnit;
    t.EnableInterrupts = _KepTeskVirtEnableInterrupts;
    t.ResetLink = _KepTeskVirtResetLink;
    t.GetLinkState = _KepTeskVirtGetLinkState;
    t.GetLinkCapabilities = _KepTeskVirtGetLinkCapabilities;
    t.HasLinkChanged = _KepTeskVirtHasLinkChanged;
    t.ReadAdapterMacAddress = _KepTeskVirtReadAdapterMacAddress;
    t.GetMediaType = _KepTeskVirtGetMediaType;
    t.IsQueueEnabled = _KepTeskVirtIsQueueEnabled;
    t.SetTxDescriptorType = _KepTeskVirtSetTxDescriptorType;
    t.SetRxDescriptorType = _KepTeskVirtSetRxDescriptorType;
    t.InitOffloadCapabilities = _KepTeskVirtInitOffloadCapabilities;
    t.SendMailboxMessage = _KepTeskVirtSendMailboxMessage;
    t.ReceiveMailboxMessage = _KepTeskVirtReceiveMailboxMessage;
    t.GetAdapterModuleId = ModuleId;
    t.GetRegisterSetAddress = _KepTeskGetRegisterSetAddress;
    t.GetLinkSettings = _KepTeskGetLinkSettings;
    t.GetMaxPacketSize = _KepTeskGetMaxPacketSize;
    t.UpdatePacketCounters = _KepTeskVirtUpdatePacketCounters;
    t.SetCurrentTxQueue = _KepTeskVirtSetCurrentTxQueue;
    t.SetCurrentRxQueue = _KepTeskVirtSetCurrentRxQueue;
    // The family's queue operations, which take the VF's ring paths.
    t.AllocateTransmitResources = _KepTeskAllocateTransmitResources;
    t.AllocateReceiveResources = _KepTeskAllocateReceiveResources;
    t.FreeTransmitResources = _KepTeskFreeTransmitResources;
    t.FreeReceiveResources = _KepTeskFreeReceiveResources;
    t.TransmitDataOnQueue = _KepTeskTransmitDataOnQueue;
    t.TransmitDataAndConfirmOnQueue = _KepTeskTransmitDataAndConfirmOnQueue;
    t.TransmitDataAndDescriptorAndConfirmOnQueue = _KepTeskTransmitDataAndDescriptorAndConfirmOnQueue;
    t.TransmitContextDescriptorOnQueue = _KepTeskTransmitContextDescriptorOnQueue;
    t.ReceiveDataOnQueue = _KepTeskReceiveData;
    t.ReceiveDataAndDescriptorOnQueue = _KepTeskReceiveDataAndDescriptorOnQueue;
    t.GetTransmitResourceCountOnQueue = KepGetAvailableTransmitResourcesOnQueue;
    t.GetReceiveResourceCountOnQueue = _KepTeskGetReceiveResourceCountOnQueue;
    t.TransmitDataAndDescriptorOnQueue = _KepTeskTransmitDataAndDescriptorOnQueue;
    t.GetRxDescriptorType = _KepTeskGetRxDescriptorType;
    t.GetTxDescriptorType = _KepTeskGetTxDescriptorType;
    t.SetResourceCalculationMethod = _KepTeskSetResourceCalculationMethod;
    t.GetTransmitQueueRecord = _KepTeskGetCurrentTxQueueRecord;
    t.GetTransmitQueueRecordByIndex = _KepTeskGetTxQueueRecord;
    t.GetReceiveQueueRecord = _KepTeskGetCurrentRxQueueRecord;
    t.GetReceiveQueueRecordByIndex = _KepTeskGetRxQueueRecord;
    t.GetCurrentTxQueue = _KepTeskGetCurrentTxQueue;
    t.GetCurrentRxQueue = _KepTeskGetCurrentRxQueue;
    t.GetTxQueueCount = _KepTeskGetTxQueueCount;
    t.GetRxQueueCount = _KepTeskGetRxQueueCount;
    t.GetTxResourceAllocationAmount = _KepTeskGetTxResourceAllocationAmount;
    t.GetRxResourceAllocationAmount = _KepTeskGetRxResourceAllocationAmount;
    t.LoadPackets = _KepTeskLoadPackets;
    t.TransmitPackets = _KepTeskTransmitPackets;
    t.GetTransmitDescriptorCountOnQueue = _KepTeskGetTransmitDescriptorCountOnQueue;
}
