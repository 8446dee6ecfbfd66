// A 1-gigabit virtual function's transmit and receive units, queue states,
// descriptor types and MAC address, and its operation table: the VF's own
// operations, the parent's link answers, and the physical function's queue,
// descriptor and packet operations over the VF's two queues.
#include <cstring>

#include "devicegen_ops_i.h"
#include "device_priv_i.h"
#include "kepdebugcategories.h"
#include "kepfunctiontable.h"
#include "keplink.h"
#include "kepmemoryaccess.h"
#include "kepoffload.h"
#include "kepos_debug.h"
#include "kepregister.h"
#include "olvi_led_stats.h"
#include "olvi_link.h"
#include "olvi_reg_rw.h"
#include "olvi_rxfilter.h"
#include "olvi_table.h"
#include "olvi_txrx.h"
#include "olvi_vf_adapter.h"
#include "olvi_vf_ops.h"

namespace {

KEP_ADAPTER_HANDLE ParentOf(KEP_ADAPTER_HANDLE Handle)
{
    KEP_OLVI_VF_ADAPTER_INTERFACE *vf = _KepOlviVirtInterface(Handle);
    return vf != nullptr ? vf->ParentHandle : nullptr;
}

KEP_STATUS ParentLinkState(KEP_ADAPTER_HANDLE Handle, void *State) { return KepGetLinkState(ParentOf(Handle), State); }
KEP_STATUS ParentLinkCapabilities(KEP_ADAPTER_HANDLE Handle, void *Capabilities)
{
    return KepGetLinkCapabilities(ParentOf(Handle), Capabilities);
}
uint32_t ParentMediaType(KEP_ADAPTER_HANDLE Handle) { return KepGetMediaType(ParentOf(Handle)); }
// A VF does not reset its link: it reports the link state.
KEP_STATUS ReportLink(KEP_ADAPTER_HANDLE Handle, void *, void *State) { return KepGetLinkState(ParentOf(Handle), State); }
bool LinkChanged(KEP_ADAPTER_HANDLE Handle) { return _KepOlviVirtHasLinkChanged(Handle); }
KEP_STATUS NoInterrupts(KEP_ADAPTER_HANDLE, bool) { return KEP_SUCCESS; }
uint32_t MsixWindow(KEP_ADAPTER_HANDLE) { return OLVI_VF_MSIX_WINDOW; }
uint32_t CapabilityMask(KEP_ADAPTER_HANDLE) { return OLVI_VF_CAPABILITY_MASK; }
uint32_t ModuleId(KEP_ADAPTER_HANDLE) { return KEP_MODULE_ID_1G; }

KEP_STATUS MaxPacketSize(KEP_ADAPTER_HANDLE Handle, uint32_t *Size)
{
    if (_KepOlviVirtInterface(Handle) == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Size == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    const uint32_t largest = KepGetMaximumDmaBufferSize();
    *Size = largest < OLVI_VF_MAX_PACKET ? largest : OLVI_VF_MAX_PACKET;
    _KepOlviAdapter(Handle)->ApiState.MaxPacketSize = *Size;
    return KEP_SUCCESS;
}

KEP_STATUS OffloadCapabilities(KEP_ADAPTER_HANDLE Handle)
{
    if (_KepOlviVirtInterface(Handle) == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    _KepOlviAdapter(Handle)->ApiState.SupportedOffloads = OLVI_VF_OFFLOAD_CAPABILITIES;
    return KEP_SUCCESS;
}

void SetBit(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Bit) { OlviModify32(Handle, Offset, 0, Bit); }
void ClearBit(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Bit) { OlviModify32(Handle, Offset, Bit, 0); }

// Every queue not of the advanced type gets it; true when one changed.
template <typename Queue>
bool ForceAdvanced(Queue *Queues, uint32_t Count, const char *Message, KEP_ADAPTER_STRUCTURE *Adapter, bool Receive)
{
    bool changed = false;
    for (uint32_t q = 0; Queues != nullptr && q < Count; q++) {
        if (Queues[q].DescriptorType == OLVI_DESCRIPTOR_ADVANCED) {
            continue;
        }
        Queues[q].DescriptorType = OLVI_DESCRIPTOR_ADVANCED;
        changed = true;
        if (Message != nullptr) {
            KepDebugPrint(KEP_DEBUG_SHARED_CODE, Message, static_cast<int>(OLVI_DESCRIPTOR_ADVANCED));
        }
        if (Receive && Queues[q].Ring != nullptr) {
            _KepOlviSetupReceiveControl(Adapter, q);
        }
    }
    return changed;
}
} // namespace

KEP_STATUS _KepOlviVirtSetTransmitUnit(KEP_ADAPTER_HANDLE Handle, bool Enable)
{
    KEP_OLVI_VF_ADAPTER_INTERFACE *vf = _KepOlviVirtInterface(Handle);
    if (vf == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (!Enable) {
        for (uint32_t q = 0; q < vf->Base.TxQueueCount; q++) {
            ClearBit(Handle, OLVI_VF_TXDCTL(q), OLVI_VF_QUEUE_ENABLE);
        }
        return KEP_SUCCESS;
    }
    SetBit(vf->ParentHandle, OLVI_PF_VF_TX_ENABLE, 1u << vf->VfIndex);
    if ((OlviRead32(vf->ParentHandle, OLVI_PF_TCTL) & OLVI_PF_TCTL_ENABLE) == 0) {
        SetBit(vf->ParentHandle, OLVI_PF_TCTL, OLVI_PF_TCTL_ENABLE);
    }
    SetBit(Handle, OLVI_VF_TXDCTL(0), OLVI_VF_QUEUE_ENABLE);
    return KEP_SUCCESS;
}

KEP_STATUS _KepOlviVirtSetReceiveUnit(KEP_ADAPTER_HANDLE Handle, bool Enable)
{
    KEP_OLVI_VF_ADAPTER_INTERFACE *vf = _KepOlviVirtInterface(Handle);
    if (vf == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (!Enable) {
        for (uint32_t q = 0; q < vf->Base.RxQueueCount; q++) {
            ClearBit(Handle, OLVI_VF_RXDCTL(q), OLVI_VF_QUEUE_ENABLE);
        }
        return KEP_SUCCESS;
    }
    ClearBit(Handle, OLVI_VF_RXDCTL(0), OLVI_VF_QUEUE_ENABLE);
    SetBit(Handle, OLVI_VF_RXDCTL(0), OLVI_VF_QUEUE_ENABLE);
    (void)OlviWrite32(Handle, OLVI_VF_RX_HEAD0, 0);
    const uint32_t count = vf->Base.RxQueues != nullptr ? vf->Base.RxQueues[0].Count : 0;
    (void)OlviWrite32(Handle, OLVI_VF_RX_TAIL0, count != 0 ? count - 1 : 0);
    SetBit(vf->ParentHandle, OLVI_PF_VF_RX_ENABLE, 1u << vf->VfIndex);
    if ((OlviRead32(vf->ParentHandle, OLVI_PF_RCTL) & OLVI_PF_RCTL_VF_BITS) != OLVI_PF_RCTL_VF_BITS) {
        SetBit(vf->ParentHandle, OLVI_PF_RCTL, OLVI_PF_RCTL_VF_BITS);
    }
    return KEP_SUCCESS;
}

bool _KepOlviVirtIsQueueEnabled(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, bool Transmit)
{
    KEP_OLVI_VF_ADAPTER_INTERFACE *vf = _KepOlviVirtInterface(Handle);
    if (vf == nullptr || Queue >= (Transmit ? vf->Base.TxQueueCount : vf->Base.RxQueueCount)) {
        return false;
    }
    const uint32_t control = OlviRead32(Handle, Transmit ? OLVI_VF_TXDCTL(Queue) : OLVI_VF_RXDCTL(Queue));
    return (control & OLVI_VF_QUEUE_ENABLE) != 0;
}

KEP_STATUS _KepOlviVirtSetTxDescriptorType(KEP_ADAPTER_HANDLE Handle, uint32_t Type)
{
    KEP_OLVI_VF_ADAPTER_INTERFACE *vf = _KepOlviVirtInterface(Handle);
    if (vf == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Type != OLVI_DESCRIPTOR_ADVANCED) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "_KepOlviVirtSetTxDescriptorType forcing advanced descriptor type. %d was requested.\n",
                      static_cast<int>(Type));
    }
    (void)ForceAdvanced(vf->Base.TxQueues, vf->Base.TxQueueCount, "Setting TX descriptor type %d\n",
                        _KepOlviAdapter(Handle), false);
    return KEP_SUCCESS;
}

KEP_STATUS _KepOlviVirtSetRxDescriptorType(KEP_ADAPTER_HANDLE Handle, uint32_t Type)
{
    KEP_OLVI_VF_ADAPTER_INTERFACE *vf = _KepOlviVirtInterface(Handle);
    if (vf == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Type != OLVI_DESCRIPTOR_ADVANCED) {
        KepDebugPrint(KEP_DEBUG_SHARED_CODE, "_KepOlviVirtSetRxDescriptorType forcing advanced descriptor type. %d was requested.\n",
                      static_cast<int>(Type));
    }
    const uint32_t current = vf->Base.CurrentRxQueue;
    (void)ForceAdvanced(vf->Base.RxQueues, vf->Base.RxQueueCount, nullptr, _KepOlviAdapter(Handle), true);
    if (vf->Base.CurrentRxQueue != current) {
        (void)_KepOlviSetCurrentRxQueue(Handle, current);
    }
    return KEP_SUCCESS;
}

KEP_STATUS _KepOlviVirtReadAdapterMacAddress(KEP_ADAPTER_HANDLE Handle, uint8_t *MacAddress)
{
    KEP_OLVI_VF_ADAPTER_INTERFACE *vf = _KepOlviVirtInterface(Handle);
    if (vf == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (MacAddress != nullptr) {
        uint32_t pool = 0;
        bool valid = false;
        (void)KepGetReceiveAddress(vf->ParentHandle, vf->VfIndex, MacAddress, &pool, &valid);
    }
    return KEP_SUCCESS;
}

void _KepOlviFillVirtualFunctionTable(KEP_ADAPTER_STRUCTURE *Adapter)
{
    _KepClearAdapterFunctionTable(Adapter);
    KEP_ADAPTER_FUNCTION_TABLE &t = Adapter->FunctionTable;
    t.InitializeAdapter = _KepOlviInitializeAdapterSlot;
    t.ReleaseAdapter = _KepOlviVirtReleaseAdapter;
    t.StartAdapter = _KepOlviVirtStartAdapter;
    t.StopAdapter = _KepOlviVirtStopAdapter;
    t.ResetAdapter = _KepOlviVirtResetAdapter;
    t.ReadMacRegister32 = _KepOlviVirtReadRegister32;
    t.WriteMacRegister32 = _KepOlviVirtWriteRegister32;
    t.GetLinkCapabilities = ParentLinkCapabilities;
    t.GetLinkState = ParentLinkState;
    t.GetMediaType = ParentMediaType;
    t.ResetLink = ReportLink;
    t.HasLinkChanged = LinkChanged;
    t.ReadAdapterMacAddress = _KepOlviVirtReadAdapterMacAddress;
    t.SetTransmitUnit = _KepOlviVirtSetTransmitUnit;
    t.SetReceiveUnit = _KepOlviVirtSetReceiveUnit;
    t.IsQueueEnabled = _KepOlviVirtIsQueueEnabled;
    t.SetTxDescriptorType = _KepOlviVirtSetTxDescriptorType;
    t.SetRxDescriptorType = _KepOlviVirtSetRxDescriptorType;
    t.GetAdapterStatistics = _KepOlviVirtGetAdapterStatistics;
    t.UpdatePacketCounters = _KepOlviVirtUpdatePacketCounters;
    t.SendMailboxMessage = _KepOlviVirtSendMailboxMessage;
    t.ReceiveMailboxMessage = _KepOlviVirtReceiveMailboxMessage;
    t.GetMaxPacketSize = MaxPacketSize;
    t.InitOffloadCapabilities = OffloadCapabilities;
    t.EnableInterrupts = NoInterrupts;
    t.GetMsixTableSize = MsixWindow;
    t.GetOffloadCapabilityMask = CapabilityMask;
    t.GetAdapterModuleId = ModuleId;
    // The physical function's implementations.
    t.ReadMsixTable32 = _KepGenericReadMsixTable32;
    t.WriteMsixTable32 = _KepGenericWriteMsixTable32;
    t.GetLinkSettings = _KepOlviGetLinkSettings;
    t.GetRegisterSetAddress = _KepOlviGetRegisterSetAddress;
    t.ClearAdapterStatistics = _KepOlviClearAdapterStatistics;
    t.SetOffloadMode = _KepOlviSetOffloadMode;
    t.AllocateTransmitResources = _KepOlviAllocateTransmitResourcesAllQueues;
    t.AllocateReceiveResources = _KepOlviAllocateDefaultReceiveQueue;
    t.FreeTransmitResources = _KepOlviFreeTransmitResources;
    t.FreeReceiveResources = _KepOlviFreeReceiveResources;
    t.FreeReceiveResourcesPerQueue = _KepOlviFreeReceiveResourcesPerQueue;
    t.GetRxDescriptorType = _KepOlviGetRxDescriptorType;
    t.GetTxDescriptorType = _KepOlviGetTxDescriptorType;
    t.SetResourceCalculationMethod = _KepOlviSetResourceCalculationMethod;
    t.GetSupportedResourceCalculationMethods = _KepOlviGetResourceCalculationMethods;
    t.GetReceiveErrorCount = _KepOlviGetReceiveErrorCount;
    t.GetTransmitQueueRecord = _KepOlviGetCurrentRxQueueRecord;
    t.GetTransmitQueueRecordByIndex = _KepOlviGetRxQueueRecord;
    t.GetReceiveQueueRecord = _KepOlviGetCurrentTxQueueRecord;
    t.GetReceiveQueueRecordByIndex = _KepOlviGetTxQueueRecord;
    t.GetTransmitQueueDescriptor = _KepOlviGetNextTransmitBuffer;
    t.GetReceiveQueueDescriptor = _KepOlviGetNextReceiveBuffer;
    t.ResetReceiveQueueRing = _KepOlviRearmNextReceiveDescriptor;
    t.SetCurrentTxQueue = _KepOlviSetCurrentTxQueue;
    t.SetCurrentRxQueue = _KepOlviSetCurrentRxQueue;
    t.GetCurrentTxQueue = _KepOlviGetCurrentTxQueue;
    t.GetCurrentRxQueue = _KepOlviGetCurrentRxQueue;
    t.GetTxQueueCount = _KepOlviGetTxQueueCount;
    t.GetRxQueueCount = _KepOlviGetRxQueueCount;
    t.GetTxResourceAllocationAmount = _KepOlviGetTxResourceAllocationAmount;
    t.GetRxResourceAllocationAmount = _KepOlviGetRxResourceAllocationAmount;
    t.TransmitDataOnQueue = _KepOlviTransmitDataOnQueue;
    t.TransmitDataAndConfirmOnQueue = _KepOlviTransmitDataAndConfirmOnQueue;
    t.TransmitDataAndDescriptorAndConfirmOnQueue = _KepOlviTransmitDataAndDescriptorAndConfirmOnQueue;
    t.TransmitContextDescriptorOnQueue = _KepOlviTransmitContextDescriptorOnQueue;
    t.ReceiveDataOnQueue = _KepOlviReceiveData;
    t.ReceiveDataAndDescriptorOnQueue = KepOlviReceiveDataAndDescriptor;
    t.GetReceiveResourceCountOnQueue = _KepOlviGetReceiveResourceCountOnQueue;
    t.TransmitDataAndDescriptorOnQueue = _KepOlviTransmitDataAndDescriptorOnQueue;
    t.LoadPackets = _KepOlviLoadPackets;
    t.TransmitPackets = _KepOlviTransmitPackets;
    t.GetTransmitDescriptorCountOnQueue = _KepOlviGetTransmitDescriptorCountOnQueue;
}
