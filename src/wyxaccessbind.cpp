// The image helpers' access table bound to the access layer. Where the access
// layer has no public entry point for an operation yet, the binding reads the
// adapter record or calls the family's slot with the entry points' plain
// pattern (0xC86A2001 for an unregistered handle, 0xC86A0003 for an empty
// slot); each such binding is to be replaced by the entry point once it exists.
#include "device_priv_i.h"
#include "kepeeprom.h"
#include "kepmodule.h"
#include "kepos.h"
#include "wyxaccess_i.h"

namespace {

using T = KEP_ADAPTER_FUNCTION_TABLE;

uint64_t BindGetMacType(KEP_ADAPTER_HANDLE Handle)
{
    return KepIsAdapterHandleValid(Handle) ? _KepGetAdapterStructure(Handle)->MacType : 0;
}

KEP_STATUS BindGetAdapterLocation(KEP_ADAPTER_HANDLE Handle, KEP_DEVICE_LOCATION *Location)
{
    if (!KepIsAdapterHandleValid(Handle)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Location == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    *Location = _KepGetAdapterStructure(Handle)->DeviceLocation;
    return KEP_SUCCESS;
}

KEP_STATUS BindGetVendorInformation(KEP_ADAPTER_HANDLE Handle, KEP_VENDOR_INFORMATION *Information)
{
    if (!KepIsAdapterHandleValid(Handle)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Information == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    const KEP_ADAPTER_STRUCTURE *record = _KepGetAdapterStructure(Handle);
    *Information = {};
    Information->VendorId = record->VendorId;
    Information->DeviceId = record->DeviceId;
    Information->SubsystemVendorId = record->SubsystemVendorId;
    Information->SubsystemId = record->SubsystemId;
    Information->RevisionId = record->RevisionId;
    return KEP_SUCCESS;
}

uint32_t BindGetModuleId(const KEP_DEVICE_LOCATION *Location) { return KepGetModuleIdFromDeviceLocation(Location); }

KEP_STATUS BindGetFamilyPortNumber(KEP_ADAPTER_HANDLE Handle, uint32_t *Port)
{
    KEP_ADAPTER_FUNCTION_TABLE *table = _KepGetFunctionTable(Handle);
    if (table == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (table->GetPortNumber == nullptr) {
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
    *Port = table->GetPortNumber(Handle);
    return KEP_SUCCESS;
}

// The families' hardware records do not publish their API version yet.
KEP_STATUS BindGetFirmwareApiVersion(KEP_ADAPTER_HANDLE, uint32_t, uint32_t *, uint32_t *, uint32_t *)
{
    return KEP_STATUS_NOT_IMPLEMENTED;
}

uint32_t BindGetEepromKind(KEP_ADAPTER_HANDLE Handle)
{
    const KEP_EEPROM_INFO *info = KepGetEepromInfoStructure(Handle);
    return info == nullptr ? 0xFFFFFFFFu : info->Kind;
}

KEP_STATUS BindReadMacRegister32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t *Value)
{
    return _KepCallStatusSlot<&T::ReadMacRegister32>(Handle, Value != nullptr, Offset, Value);
}

KEP_STATUS BindWriteMacRegister32(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Value)
{
    return _KepCallStatusSlot<&T::WriteMacRegister32>(Handle, true, Offset, Value);
}

KEP_STATUS BindGetFlashSize(KEP_ADAPTER_HANDLE Handle, uint32_t *Bytes)
{
    return _KepCallStatusSlot<&T::GetFlashSize>(Handle, Bytes != nullptr, Bytes);
}

// The flash description does not record an identified part yet.
KEP_STATUS BindGetIdentifiedFlashPart(KEP_ADAPTER_HANDLE Handle, bool *Identified, uint32_t *Bytes)
{
    if (!KepIsAdapterHandleValid(Handle)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    *Identified = false;
    *Bytes = 0;
    return KEP_SUCCESS;
}

KEP_STATUS BindGetFlashModuleSize(KEP_ADAPTER_HANDLE Handle, uint32_t ModuleId, uint32_t *Bytes)
{
    return _KepCallStatusSlot<&T::GetFlashModuleSize>(Handle, Bytes != nullptr, ModuleId, Bytes);
}

KEP_STATUS BindGetFlashId(KEP_ADAPTER_HANDLE Handle, uint16_t *FlashId)
{
    return _KepCallStatusSlot<&T::GetFlashId>(Handle, FlashId != nullptr, FlashId);
}

KEP_STATUS BindReadFlash8(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint8_t *Value)
{
    return _KepCallStatusSlot<&T::ReadFlash8>(Handle, Value != nullptr, Offset, Value);
}

KEP_STATUS BindEraseFlashRegion(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Size)
{
    return _KepCallStatusSlot<&T::EraseFlashRegion>(Handle, true, Offset, Size);
}

KEP_STATUS BindWriteFlashImage(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Size, KEP_PROGRESS_CALLBACK Progress)
{
    return _KepCallStatusSlot<&T::WriteFlashImage>(Handle, Image != nullptr, Image, Size, Progress);
}

KEP_STATUS BindWriteFlashRegion(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Size, uint32_t Offset,
                                KEP_PROGRESS_CALLBACK Progress)
{
    return _KepCallStatusSlot<&T::WriteFlashRegion>(Handle, Image != nullptr, Image, Size, Offset, Progress);
}

KEP_STATUS BindUpdateFlashModule(KEP_ADAPTER_HANDLE Handle, uint32_t ModuleId, void *Image, uint32_t Size)
{
    return _KepCallStatusSlot<&T::UpdateFlashModule>(Handle, Image != nullptr, ModuleId, Image, Size);
}

KEP_STATUS BindUpdateFlashModuleEx(KEP_ADAPTER_HANDLE Handle, uint32_t ModuleId, void *Image, uint32_t Size,
                                   uint32_t Flags)
{
    return _KepCallStatusSlot<&T::UpdateFlashModuleEx>(Handle, Image != nullptr, ModuleId, Image, Size, Flags);
}

const WYX_ACCESS WyxAccessLayer = {
    BindGetMacType,
    BindGetAdapterLocation,
    BindGetVendorInformation,
    BindGetModuleId,
    BindGetFamilyPortNumber,
    BindGetFirmwareApiVersion,
    KepReadEeprom16,
    KepWriteEeprom16,
    KepReadEepromBuffer16,
    KepGetEepromSize,
    KepUpdateEepromChecksum,
    KepIsEepromPresent,
    BindGetEepromKind,
    KepReadAdapterMacAddress,
    KepReadPartNumberString,
    KepReadPbaNumber,
    KepReadNvmFeatureConfig,
    KepWriteNvmFeatureConfig,
    BindReadMacRegister32,
    BindWriteMacRegister32,
    BindGetFlashSize,
    BindGetIdentifiedFlashPart,
    BindGetFlashModuleSize,
    BindGetFlashId,
    BindReadFlash8,
    KepEraseFlashImage,
    BindEraseFlashRegion,
    BindWriteFlashImage,
    BindWriteFlashRegion,
    BindUpdateFlashModule,
    BindUpdateFlashModuleEx,
    KepRunOemPostUpdate,
    KepDelayMilliseconds,
};

const WYX_ACCESS *WyxAccessInUse = &WyxAccessLayer;

}  // namespace

const WYX_ACCESS *_WyxAccess(void) { return WyxAccessInUse; }

void _WyxSetAccessForTest(const WYX_ACCESS *Access) { WyxAccessInUse = Access == nullptr ? &WyxAccessLayer : Access; }
