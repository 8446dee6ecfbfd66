// Dispatchers of the private operation table: each checks its object, calls
// its slot and returns the slot's status; KEP_STATUS_ADAPTER_HANDLE_INVALID
// for an invalid object, KEP_STATUS_NOT_IMPLEMENTED for an empty slot.
#include "kepprivatetable.h"
#include "kepphyflash.h"

#include "device_priv_i.h"
#include "kepadapter.h"
#include "kepos_memory.h"

namespace {

// The private table of a registered handle, or null.
KEP_PRIVATE_FUNCTION_TABLE *TableOfHandle(KEP_ADAPTER_HANDLE Handle)
{
    if (!KepIsAdapterHandleValid(Handle)) {
        return nullptr;
    }
    return _KepGetAdapterStructure(Handle)->PrivateFunctionTable;
}

// The private table of a handle the caller has already validated; only a
// null handle or a record without table gives null.
KEP_PRIVATE_FUNCTION_TABLE *TableOfValidatedHandle(KEP_ADAPTER_HANDLE Handle)
{
    if (Handle == nullptr) {
        return nullptr;
    }
    return _KepGetAdapterStructure(Handle)->PrivateFunctionTable;
}

// The private table of a virtual adapter's parent, or null.
KEP_PRIVATE_FUNCTION_TABLE *TableOfVirtual(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter)
{
    if (VirtualAdapter == nullptr) {
        return nullptr;
    }
    return TableOfHandle(VirtualAdapter->ParentHandle);
}

// Calls the slot of a handle-based dispatcher.
template <auto Slot, typename... Arguments>
KEP_STATUS CallOnHandle(KEP_ADAPTER_HANDLE Handle, Arguments... Args)
{
    KEP_PRIVATE_FUNCTION_TABLE *table = TableOfHandle(Handle);
    if (table == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (table->*Slot == nullptr) {
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
    return (table->*Slot)(Handle, Args...);
}

// Calls the slot of a virtual-adapter dispatcher.
template <auto Slot, typename... Arguments>
KEP_STATUS CallOnVirtual(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter, Arguments... Args)
{
    KEP_PRIVATE_FUNCTION_TABLE *table = TableOfVirtual(VirtualAdapter);
    if (table == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (table->*Slot == nullptr) {
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
    return (table->*Slot)(VirtualAdapter, Args...);
}

using T = KEP_PRIVATE_FUNCTION_TABLE;

} // namespace

KEP_STATUS KepEnableQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, uint32_t Transmit)
{
    return CallOnHandle<&T::EnableQueue>(Handle, Queue, Transmit);
}

KEP_STATUS KepDisableQueue(KEP_ADAPTER_HANDLE Handle, uint32_t Queue, uint32_t Transmit)
{
    return CallOnHandle<&T::DisableQueue>(Handle, Queue, Transmit);
}

KEP_STATUS KepInitializeVirtualAdapter(KEP_ADAPTER_HANDLE Handle, uint32_t VfNumber,
                                       KEP_VIRTUAL_ADAPTER_HANDLE *VirtualAdapter, uint8_t Flag)
{
    if (VirtualAdapter == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    // The placeholder goes to the caller even when the parent is invalid.
    auto *record = static_cast<KEP_VIRTUAL_ADAPTER *>(KEP_ALLOCATE(sizeof(KEP_VIRTUAL_ADAPTER)));
    *VirtualAdapter = record;
    if (record == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    record->ParentHandle = Handle;
    return CallOnHandle<&T::InitializeVirtualAdapter>(Handle, VfNumber, VirtualAdapter, Flag);
}

KEP_STATUS KepReleaseVirtualAdapter(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter)
{
    return CallOnVirtual<&T::ReleaseVirtualAdapter>(VirtualAdapter);
}

KEP_STATUS KepVfInitializeAdminQ(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter, uint16_t Length)
{
    return CallOnVirtual<&T::VfInitializeAdminQ>(VirtualAdapter, Length);
}

KEP_STATUS KepVfShutdownAdminQ(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter)
{
    return CallOnVirtual<&T::VfShutdownAdminQ>(VirtualAdapter);
}

KEP_STATUS KepVfPrivateOperation6(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter, uint32_t A1, uint32_t A2, uint32_t A3,
                                  uint32_t A4, uint32_t A5)
{
    return CallOnVirtual<&T::VfPrivateOperation6>(VirtualAdapter, A1, A2, A3, A4, A5);
}

KEP_STATUS KepVfPrivateOperation7(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter, uint32_t A1, uint32_t A2, uint32_t A3,
                                  uint32_t A4, uint32_t A5)
{
    return CallOnVirtual<&T::VfPrivateOperation7>(VirtualAdapter, A1, A2, A3, A4, A5);
}

KEP_STATUS KepVfSendMessageToPf(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter, void *Message, uint16_t Length)
{
    if (Message == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    return CallOnVirtual<&T::VfSendMessageToPf>(VirtualAdapter, Message, Length);
}

KEP_STATUS KepPfReceiveMessageFromVf(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter, void *Buffer, uint16_t *Length)
{
    if (Buffer == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    return CallOnVirtual<&T::PfReceiveMessageFromVf>(VirtualAdapter, Buffer, Length);
}

KEP_STATUS KepPfSendMessageToVf(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter, uint32_t VfNumber, void *Message,
                                uint16_t Length)
{
    if (Message == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    return CallOnVirtual<&T::PfSendMessageToVf>(VirtualAdapter, VfNumber, Message, Length);
}

KEP_STATUS KepVfReceiveMessageFromPf(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter, void *Buffer, uint16_t *Length)
{
    if (Buffer == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    return CallOnVirtual<&T::VfReceiveMessageFromPf>(VirtualAdapter, Buffer, Length);
}

KEP_STATUS KepVfGetCurrentTxQueue(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter, uint32_t *Queue)
{
    if (Queue == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    return CallOnVirtual<&T::VfGetCurrentTxQueue>(VirtualAdapter, Queue);
}

KEP_STATUS KepVfGetCurrentRxQueue(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter, uint32_t *Queue, uint32_t Argument)
{
    if (Queue == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    return CallOnVirtual<&T::VfGetCurrentRxQueue>(VirtualAdapter, Queue, Argument);
}

KEP_STATUS KepVfPrivateOperation14(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter, uint32_t A1, uint32_t A2, uint32_t A3,
                                   uint32_t A4, uint32_t A5)
{
    return CallOnVirtual<&T::VfPrivateOperation14>(VirtualAdapter, A1, A2, A3, A4, A5);
}

KEP_STATUS KepVfPrivateOperation15(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter, uint32_t A1, uint32_t A2, uint32_t A3,
                                   uint32_t A4, uint32_t A5)
{
    return CallOnVirtual<&T::VfPrivateOperation15>(VirtualAdapter, A1, A2, A3, A4, A5);
}

KEP_STATUS KepVfEnableQueue(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter, uint32_t Queue, uint32_t Transmit)
{
    return CallOnVirtual<&T::VfEnableQueue>(VirtualAdapter, Queue, Transmit);
}

KEP_STATUS KepVfDisableQueue(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter, uint32_t Queue, uint32_t Transmit)
{
    return CallOnVirtual<&T::VfDisableQueue>(VirtualAdapter, Queue, Transmit);
}

KEP_STATUS KepVfAllocateTransmitResources(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter, uint32_t QueueCount,
                                          uint32_t Size)
{
    return CallOnVirtual<&T::VfAllocateTransmitResources>(VirtualAdapter, QueueCount, Size);
}

KEP_STATUS KepVfAllocateTransmitResourcesPerQueue(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter, uint32_t Queue,
                                                  uint32_t Size, uint8_t Flag)
{
    return CallOnVirtual<&T::VfAllocateTransmitResourcesPerQueue>(VirtualAdapter, Queue, Size, Flag);
}

KEP_STATUS KepVfAllocateReceiveResources(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter, uint32_t QueueCount,
                                         uint32_t Size)
{
    return CallOnVirtual<&T::VfAllocateReceiveResources>(VirtualAdapter, QueueCount, Size);
}

KEP_STATUS KepVfAllocateReceiveResourcesPerQueue(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter, uint32_t Queue,
                                                 uint32_t Size, uint8_t Flag)
{
    return CallOnVirtual<&T::VfAllocateReceiveResourcesPerQueue>(VirtualAdapter, Queue, Size, Flag);
}

KEP_STATUS KepVfFreeTransmitResources(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter)
{
    return CallOnVirtual<&T::VfFreeTransmitResources>(VirtualAdapter);
}

KEP_STATUS KepVfFreeTransmitResourcesPerQueue(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter, uint32_t Queue,
                                              uint32_t State)
{
    return CallOnVirtual<&T::VfFreeTransmitResourcesPerQueue>(VirtualAdapter, Queue, State);
}

KEP_STATUS KepVfFreeReceiveResources(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter)
{
    return CallOnVirtual<&T::VfFreeReceiveResources>(VirtualAdapter);
}

KEP_STATUS KepVfFreeReceiveResourcesPerQueue(KEP_VIRTUAL_ADAPTER_HANDLE VirtualAdapter, uint32_t Queue)
{
    return CallOnVirtual<&T::VfFreeReceiveResourcesPerQueue>(VirtualAdapter, Queue);
}

KEP_STATUS KepGetPrivateFamilyConstant(KEP_ADAPTER_HANDLE Handle, uint32_t *Constant)
{
    KEP_PRIVATE_FUNCTION_TABLE *table = TableOfValidatedHandle(Handle);
    if (table == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (table->GetPrivateFamilyConstant == nullptr) {
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
    // The handle only selects the table.
    return table->GetPrivateFamilyConstant(Constant);
}

KEP_STATUS KepPreserveFeatureConfiguration(KEP_ADAPTER_HANDLE Handle, uint16_t *ImageWords, uint32_t Length,
                                           void *Object)
{
    KEP_PRIVATE_FUNCTION_TABLE *table = TableOfValidatedHandle(Handle);
    if (table == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (table->PreserveFeatureConfiguration == nullptr) {
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
    return table->PreserveFeatureConfiguration(Handle, ImageWords, Length, Object);
}

KEP_STATUS _KepPreserveFeatureConfig(KEP_ADAPTER_HANDLE Adapter, uint16_t *Words, uint32_t WordCount,
                                     void *DeviceRecord)
{
    return KepPreserveFeatureConfiguration(Adapter, Words, WordCount, DeviceRecord);
}

KEP_STATUS KepWritePhyFlashPage(KEP_ADAPTER_HANDLE Handle, uint8_t *Data, uint32_t Page, uint32_t Length)
{
    KEP_PRIVATE_FUNCTION_TABLE *table = TableOfValidatedHandle(Handle);
    if (table == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (table->WritePhyFlashPage != nullptr) {
        KEP_STATUS status = table->WritePhyFlashPage(Handle, Data, Page, Length);
        if (status != KEP_STATUS_NOT_IMPLEMENTED) {
            return status;
        }
    }
    // The generic page write through the PHY's NVR interface; Page is the
    // page's byte offset in the image of Length bytes.
    return _KepAquantiaWritePhyFlashPage(Handle, Data, Length, Page);
}
