// The one-line wrappers of the device's operation table: each calls its
// slot when set and otherwise gives the slot's fixed empty answer. Wrappers
// of a function use the table of the function's owning device.
#include "vud_tdi.h"

#include "vud_device.h"
#include "vud_device_log.h"

namespace {

VUD_DEVICE *Owner(VUD_FUNCTION *Function) { return Function == nullptr ? nullptr : Function->Device; }

}  // namespace

// The slot of the device when both are there, else the empty answer.
#define VUD_TDI_CALL(Device, Slot, Empty, ...) \
    (((Device) != nullptr && (Device)->Tdi.Slot != nullptr) ? (Device)->Tdi.Slot(__VA_ARGS__) : (Empty))

uint32_t _VudInitializeAdapterDeviceSpecific(VUD_DEVICE *Device) { return VUD_TDI_CALL(Device, VudFuncInitializeAdapterDeviceSpecific, VUD_NOT_SUPPORTED, Device); }
uint32_t _VudCreateNvmImage(VUD_DEVICE *Device, VUD_LIST *MapList, VUD_IMAGE_HANDLE *Image) { return VUD_TDI_CALL(Device, VudFuncCreateNvmImage, VUD_NOT_SUPPORTED, Device, MapList, Image); }
uint32_t _VudInventoryEepromPostUpdate(VUD_DEVICE *Device) { return VUD_TDI_CALL(Device, VudFuncInventoryEepromPostUpdate, VUD_NOT_SUPPORTED, Device); }
uint32_t _VudInventoryOromPostUpdate(VUD_DEVICE *Device) { return VUD_TDI_CALL(Device, VudFuncInventoryOromPostUpdate, VUD_NOT_SUPPORTED, Device); }
uint32_t _VudInventoryVpdPostUpdate(VUD_DEVICE *Device) { return VUD_TDI_CALL(Device, VudFuncInventoryVpdPostUpdate, VUD_NOT_SUPPORTED, Device); }
uint32_t _VudUpdateSequence(VUD_DEVICE *Device, VUD_FUNCTION *Function, uint32_t *ModuleMask, bool *Failed) { return VUD_TDI_CALL(Device, VudFuncUpdateSequence, VUD_NOT_SUPPORTED, Device, Function, ModuleMask, Failed); }
uint32_t _VudGetNvmVersion(VUD_DEVICE *Device) { return VUD_TDI_CALL(Device, VudFuncGetNvmVersion, VUD_NOT_SUPPORTED, Device); }
uint32_t _VudGetNvmVersionFromImage(VUD_DEVICE *Device, uint32_t Word, uint32_t *Version) { return VUD_TDI_CALL(Device, VudFuncGetNvmVersionFromImage, VUD_NOT_SUPPORTED, Device, Word, Version); }
uint32_t _VudVerifyNvm(VUD_DEVICE *Device, VUD_LIST *MapList) { return VUD_TDI_CALL(Device, VudFuncVerifyNvm, VUD_NOT_SUPPORTED, Device, MapList); }
uint32_t _VudGetVpdOffset(VUD_DEVICE *Device, void *Ignored, uint32_t *WordOffset) { return VUD_TDI_CALL(Device, VudFuncGetVpdOffset, VUD_NOT_SUPPORTED, Device, Ignored, WordOffset); }
uint32_t _VudGetVpdOffsetFromBuffer(VUD_DEVICE *Device, VUD_IMAGE_HANDLE *Image, uint32_t *WordOffset) { return VUD_TDI_CALL(Device, VudFuncGetVpdOffsetFromBuffer, VUD_NOT_SUPPORTED, Device, Image, WordOffset); }
uint32_t _VudCheckNumberOfPhys(VUD_FUNCTION *Function) { return VUD_TDI_CALL(Owner(Function), VudFuncCheckNumberOfPhys, 0u, Function); }
bool _VudIsRoModuleSupported(VUD_DEVICE *Device) { return VUD_TDI_CALL(Device, VudFuncIsRoModuleSupported, false, Device); }
uint32_t _VudReadPhyRegister(VUD_FUNCTION *Function, uint32_t DeviceAddress, uint32_t Register, uint16_t *Value) { return VUD_TDI_CALL(Owner(Function), VudFuncReadPhyRegister, VUD_NOT_SUPPORTED, Function, DeviceAddress, Register, Value); }
bool _VudIsDebugModeEnabled(VUD_DEVICE *Device) { return VUD_TDI_CALL(Device, VudFuncIsDebugModeEnabled, false, Device); }
uint32_t _VudUpdateFlash(VUD_DEVICE *Device) { return VUD_TDI_CALL(Device, VudFuncUpdateFlash, VUD_NOT_SUPPORTED, Device); }
uint32_t _VudUpdateOrom(VUD_DEVICE *Device) { return VUD_TDI_CALL(Device, VudFuncUpdateOrom, VUD_NOT_SUPPORTED, Device); }
uint32_t _VudUpdateNetlist(VUD_DEVICE *Device) { return VUD_TDI_CALL(Device, VudFuncUpdateNetlist, VUD_NOT_SUPPORTED, Device); }
uint32_t _VudUpdatePhyNvm(VUD_FUNCTION *Function) { return VUD_TDI_CALL(Owner(Function), VudFuncUpdatePhyNvm, VUD_NOT_SUPPORTED, Function); }
uint32_t _VudActivateDevice(VUD_DEVICE *Device) { return VUD_TDI_CALL(Device, VudFuncActivateDevice, VUD_NOT_SUPPORTED, Device); }
uint32_t _VudOromPostUpdateActions(VUD_DEVICE *Device, void *FlashVersions, const uint8_t *Image, uint32_t Size, void *OromInformation) { return VUD_TDI_CALL(Device, VudFuncOromPostUpdateActions, VUD_NOT_SUPPORTED, Device, FlashVersions, Image, Size, OromInformation); }
bool _VudIsDebugModeUpdateBlocked(VUD_DEVICE *Device) { return VUD_TDI_CALL(Device, VudFuncIsSecureModeRequired, false, Device); }
uint32_t _VudRestoreDevice(VUD_DEVICE *Device, VUD_FUNCTION *Function, const char *BackupDirectory) { return VUD_TDI_CALL(Device, VudFuncRestoreDevice, VUD_NOT_SUPPORTED, Device, Function, BackupDirectory); }
uint32_t _VudCheckVpdIntegrity(VUD_DEVICE *Device, VUD_IMAGE_HANDLE *Image) { return VUD_TDI_CALL(Device, VudFuncCheckVpdIntegrity, VUD_NOT_SUPPORTED, Device, Image); }
uint32_t _VudGetPfaParameter(VUD_DEVICE *Device, uint32_t *Value) { return VUD_TDI_CALL(Device, VudFuncGetPfaParameter, VUD_NOT_SUPPORTED, Device, Value); }
uint32_t _VudValidateDeviceUpdateReadiness(VUD_DEVICE *Device) { return Device == nullptr ? VUD_INVALID_PARAMETER : VUD_TDI_CALL(Device, VudFuncValidateDeviceUpdateReadiness, VUD_SUCCESS, Device); }
uint32_t VudFuncReadPbaFromDevice(VUD_DEVICE *Device) { return VUD_TDI_CALL(Device, VudFuncReadPbaFromDevice, VUD_NOT_SUPPORTED, Device); }
uint32_t _VudReadMacAddress(VUD_FUNCTION *Function, uint32_t Kind, uint8_t *Address) { return VUD_TDI_CALL(Owner(Function), VudFuncReadMacAddress, VUD_NOT_SUPPORTED, Function, Kind, Address); }
uint32_t _VudReadMacAddressFromSecureArea(VUD_FUNCTION *Function) { return VUD_TDI_CALL(Owner(Function), VudFuncReadMacAddressFromSecureArea, VUD_NOT_SUPPORTED, Function); }
uint32_t _VudReadETrackId(VUD_DEVICE *Device, uint32_t Bank) { return VUD_TDI_CALL(Device, VudFuncReadETrackId, VUD_NOT_SUPPORTED, Device, Bank); }
uint32_t _VudGetETrackIdFromBuffer(VUD_DEVICE *Device, VUD_IMAGE_HANDLE *Image, uint32_t *ETrackId) { return VUD_TDI_CALL(Device, VudFuncGetETrackIdFromBuffer, VUD_NOT_SUPPORTED, Image, ETrackId); }
uint32_t _VudReadETrackIdFromSecureArea(VUD_DEVICE *Device) { return VUD_TDI_CALL(Device, VudFuncReadETrackIdFromSecureArea, VUD_NOT_SUPPORTED, Device); }
uint32_t _VudValidateManufacturingData(VUD_DEVICE *Device, VUD_LIST *MapList, VUD_IMAGE_HANDLE *Image) { return VUD_TDI_CALL(Device, VudFuncValidateManufacturingData, VUD_NOT_SUPPORTED, Device, MapList, Image); }
uint32_t _VudGetRollbackRequiredReset(VUD_DEVICE *Device, uint32_t *ResetMask) { return VUD_TDI_CALL(Device, VudFuncGetRollbackRequiredReset, VUD_NOT_SUPPORTED, Device, ResetMask); }
bool _VudIsResetSupported(VUD_FUNCTION *Function, uint32_t ResetType) { return VUD_TDI_CALL(Owner(Function), VudFuncIsResetSupported, false, Function, ResetType); }
uint32_t _VudValidateImageForUpdate(VUD_DEVICE *Device, VUD_IMAGE_HANDLE *Image, uint32_t Mask) { return VUD_TDI_CALL(Device, VudFuncValidateImageForUpdate, VUD_NOT_SUPPORTED, Device, Image, Mask); }
uint32_t _VudValidateImageSignature(VUD_DEVICE *Device) { return VUD_TDI_CALL(Device, VudFuncValidateImageSignature, VUD_NOT_SUPPORTED, Device); }
uint32_t _VudValidateOromSignature(VUD_DEVICE *Device) { return VUD_TDI_CALL(Device, VudFuncValidateOromSignature, VUD_NOT_SUPPORTED, Device); }
uint32_t _VudValidateNetlistSignature(VUD_DEVICE *Device) { return VUD_TDI_CALL(Device, VudFuncValidateNetlistSignature, VUD_NOT_SUPPORTED, Device); }
bool _VudIsPhyNvmSupported(VUD_FUNCTION *Function) { return VUD_TDI_CALL(Owner(Function), VudFuncIsPhyNvmSupported, false, Owner(Function)); }
bool _VudIsPhyUtilityFwRequired(VUD_FUNCTION *Function) { return VUD_TDI_CALL(Owner(Function), VudFuncIsPhyUtilityFwRequired, false, Owner(Function)); }
bool _VudIsNetlistSupported(VUD_DEVICE *Device) { return VUD_TDI_CALL(Device, VudFuncIsNetlistSupported, false, Device); }
bool _VudIsIdeepromSupported(VUD_DEVICE *Device) { return VUD_TDI_CALL(Device, VudFuncIsIdeepromSupported, false, Device); }
uint32_t _VudReadNetlistVersion(VUD_DEVICE *Device, VUD_NETLIST_VERSION *Version) { return VUD_TDI_CALL(Device, VudFuncReadNetlistVersion, VUD_NO_OPERATION_TABLE, Device, Version); }
uint32_t _VudReadGfidModule(VUD_DEVICE *Device, VUD_IMAGE_HANDLE *Image, VUD_GFID *Gfid) { return VUD_TDI_CALL(Device, VudFuncReadGfid, VUD_SUCCESS, Device, Image, Gfid); }
bool _VudDoesGfidMatch(VUD_DEVICE *Device, const void *ConfigEntry) { return VUD_TDI_CALL(Device, VudFuncDoesGfidMatch, true, Device, ConfigEntry); }
uint32_t _VudReadMinSrev(VUD_DEVICE *Device, uint32_t Module, uint8_t *HasMinSrev, uint32_t *Revision) { return VUD_TDI_CALL(Device, VudFuncReadMinSrev, VUD_NOT_SUPPORTED, Device, Module, HasMinSrev, Revision); }
uint32_t _VudReadModuleSecRev(VUD_DEVICE *Device, uint32_t Module, uint32_t *Revision) { return VUD_TDI_CALL(Device, VudFuncReadModuleSecRev, VUD_NOT_SUPPORTED, Device, Module, Revision); }
bool _VudIsBackupSupported(VUD_DEVICE *Device) { return VUD_TDI_CALL(Device, VudFuncIsBackupSupported, false, Device); }
uint32_t VudFuncBackupNetlist(VUD_DEVICE *Device, const char *Directory) { return VUD_TDI_CALL(Device, VudFuncBackupNetlist, VUD_NOT_SUPPORTED, Device, Directory); }
uint32_t _VudCheckImageFwApiVersion(VUD_DEVICE *Device, VUD_IMAGE_HANDLE *Image) { return VUD_TDI_CALL(Device, VudFuncCheckImageFwApiVersion, VUD_NOT_SUPPORTED, Device, Image); }
uint32_t _VudPrepareModuleUpdate(VUD_DEVICE *Device) { return VUD_TDI_CALL(Device, VudFuncPrepareModuleUpdate, VUD_NOT_SUPPORTED, Device); }
uint32_t _VudCompleteModuleUpdate(VUD_DEVICE *Device) { return VUD_TDI_CALL(Device, VudFuncCompleteModuleUpdate, VUD_NOT_SUPPORTED, Device); }
bool _VudIsOptInSupported(VUD_DEVICE *Device, uint64_t *Modules) { return VUD_TDI_CALL(Device, VudFuncIsOptInSupported, false, Device, Modules); }
uint32_t _VudSetUpdateActionForLimitedPhy(VUD_FUNCTION *Function) { return VUD_TDI_CALL(Owner(Function), VudFuncSetUpdateActionForLimitedPhy, VUD_SUCCESS, Function); }
uint32_t _VudGetNParStatus(VUD_FUNCTION *Function, uint8_t *Mode) { return VUD_TDI_CALL(Owner(Function), VudFuncGetNParStatus, VUD_SUCCESS, Function, Mode); }
uint32_t _VudReadEeprom16(VUD_DEVICE *Device, uint32_t WordOffset, uint16_t *Value) { return VUD_TDI_CALL(Device, VudFuncReadEeprom16, VUD_NOT_SUPPORTED, Device, WordOffset, Value); }
uint32_t _VudReadEepromBuffer16(VUD_DEVICE *Device, uint32_t WordOffset, uint32_t WordCount, uint16_t *Buffer, uint32_t Extra1, uint32_t Extra2) { return VUD_TDI_CALL(Device, VudFuncReadEepromBuffer16, VUD_NOT_SUPPORTED, Device, WordOffset, WordCount, Buffer, Extra1, Extra2); }
uint32_t _VudReadFlash16(VUD_DEVICE *Device, uint32_t Offset, uint16_t *Value) { return VUD_TDI_CALL(Device, VudFuncReadFlash16, VUD_NOT_SUPPORTED, Device, Offset, Value); }
uint32_t _VudWriteEeprom16(VUD_DEVICE *Device, uint32_t WordOffset, uint32_t Value) { return VUD_TDI_CALL(Device, VudFuncWriteEeprom16, VUD_NOT_SUPPORTED, Device, WordOffset, static_cast<uint16_t>(Value)); }
bool _VudCanDetermineModuleUpdate(VUD_DEVICE *Device, uint32_t ModuleBit) { return VUD_TDI_CALL(Device, VudFuncIsModuleUpdateAllowed, true, Device, ModuleBit); }
uint32_t _VudGetNvmModuleDescriptor(VUD_DEVICE *Device, uint32_t ModuleId, void *Descriptor) { return VUD_TDI_CALL(Device, VudFuncGetNvmModuleDescriptor, VUD_NOT_SUPPORTED, Device, ModuleId, Descriptor); }
uint32_t _VudGetNvmControlWord1Offset(VUD_DEVICE *Device, uint32_t *WordOffset) { return VUD_TDI_CALL(Device, VudFuncGetNvmControlWord1Offset, VUD_NOT_SUPPORTED, Device, WordOffset); }
uint32_t _VudReadNvmVersionFromNvmBank(VUD_DEVICE *Device, uint32_t BankOffset, uint32_t *Version) { return VUD_TDI_CALL(Device, VudFuncReadNvmVersionFromNvmBank, VUD_NOT_SUPPORTED, Device, BankOffset, Version); }
uint32_t _VudPfaGetVpdModuleDescriptor(VUD_DEVICE *Device, void *Descriptor) { return VUD_TDI_CALL(Device, VudFuncPfaGetVpdModuleDescriptor, VUD_NOT_SUPPORTED, Device, Descriptor); }
uint32_t _VudGetPfIndex(VUD_DEVICE *Device, uint32_t *Index) { return VUD_TDI_CALL(Device, VudFuncGetPfIndex, VUD_NOT_SUPPORTED, Device, Index); }
uint32_t _VudReadPhyNvmVersion(VUD_FUNCTION *Function, uint32_t *Version) { return VUD_TDI_CALL(Owner(Function), VudFuncReadPhyNvmVersion, VUD_NOT_SUPPORTED, Function, Version); }
uint32_t _VudGetCssHeaderSize(VUD_DEVICE *Device, uint32_t *Size) { return VUD_TDI_CALL(Device, VudFuncGetCssHeaderSize, VUD_NOT_SUPPORTED, Device, Size); }
uint32_t _VudGetPendingUpdateCapabilities(VUD_DEVICE *Device, uint32_t *Capabilities) { return VUD_TDI_CALL(Device, VudFuncGetPendingUpdateCapabilities, VUD_NO_OPERATION_TABLE, Device, Capabilities); }

// ---- Wrappers with more than a call --------------------------------------------------

uint32_t _VudGetOromOffset(VUD_DEVICE *Device, VUD_IMAGE_HANDLE *Image, uint32_t *Offset)
{
    if (Device != nullptr && Device->Tdi.VudFuncGetOromOffset != nullptr) {
        return Device->Tdi.VudFuncGetOromOffset(Device, Image, Offset);
    }
    if (Offset != nullptr) {
        *Offset = 0;
    }
    return VUD_SUCCESS;
}

uint32_t _VudGetMaskForExtendedSecurityModule(VUD_DEVICE *Device, uint32_t Module, uint64_t *Mask)
{
    if (Device == nullptr || Device->Tdi.VudFuncGetMaskForExtendedSecurityModule == nullptr) {
        return VUD_NOT_SUPPORTED;
    }
    uint64_t value = Device->Tdi.VudFuncGetMaskForExtendedSecurityModule(Device, Module);
    if (Mask != nullptr) {
        *Mask = value;
    }
    return VUD_SUCCESS;
}

// The flag the slot left (false when empty); a failing slot is logged.
namespace {
bool SupportQuery(VUD_DEVICE *Device, uint32_t (*Slot)(VUD_DEVICE *, bool *), const char *Caller, const char *Callee)
{
    bool supported = false;
    if (Device == nullptr || Slot == nullptr) {
        return false;
    }
    uint32_t status = Slot(Device, &supported);
    if (status != VUD_SUCCESS) {
        VudDebugPrint("%s:%s:%d: %s error [0x%lX]\n", "vud_device", Caller, __LINE__, Callee,
                      static_cast<unsigned long>(status));
    }
    return supported;
}
}  // namespace

bool _VudIsFlashSupported(VUD_DEVICE *Device)
{
    return SupportQuery(Device, Device == nullptr ? nullptr : Device->Tdi.VudFuncIsFlashSupported, __func__, "VudIsFlashSupported");
}

bool _VudIsOromSupported(VUD_DEVICE *Device)
{
    return SupportQuery(Device, Device == nullptr ? nullptr : Device->Tdi.VudFuncIsOromSupported, __func__, "VudIsOromSupported");
}

uint32_t _VudIsOromEnabled(VUD_DEVICE *Device, bool *Enabled)
{
    if (Device != nullptr && Device->Tdi.VudFuncIsOromEnabled != nullptr) {
        return Device->Tdi.VudFuncIsOromEnabled(Device, Enabled);
    }
    if (Enabled != nullptr) {
        *Enabled = true;
    }
    return VUD_SUCCESS;
}

uint32_t _VudIsSamePhy(VUD_FUNCTION *Function, VUD_FUNCTION *Other, bool *Differs)
{
    VUD_DEVICE *device = Owner(Function);
    if (device != nullptr && device->Tdi.VudFuncIsSamePhy != nullptr) {
        return device->Tdi.VudFuncIsSamePhy(Function, Other, Differs);
    }
    if (Differs != nullptr) {
        *Differs = false;
    }
    return VUD_SUCCESS;
}

// ---- Location comparators ----------------------------------------------------------

namespace {
uint32_t CompareKeys(uint32_t A, uint32_t B) { return A == B ? 0u : (A < B ? 1u : 2u); }
}  // namespace

uint32_t _VudCompareDeviceLocation(VUD_DEVICE *A, VUD_DEVICE *B)
{
    const KEP_DEVICE_LOCATION *a = _VudGetDeviceLocation(A);
    const KEP_DEVICE_LOCATION *b = _VudGetDeviceLocation(B);
    if (a == nullptr || b == nullptr) {
        return a == b ? 0u : (a == nullptr ? 2u : 1u);
    }
    const uint32_t keys[][2] = {{a->Segment, b->Segment},
                                {a->Bus, b->Bus},
                                {KepLocationDevice(a), KepLocationDevice(b)},
                                {KepLocationFunction(a), KepLocationFunction(b)}};
    for (const auto &key : keys) {
        uint32_t order = CompareKeys(key[0], key[1]);
        if (order != 0) {
            return order;
        }
    }
    return 0;
}

uint32_t _VudIsOtherSegmentBus(const void *A, const void *B)
{
    const auto *a = static_cast<const KEP_DEVICE_LOCATION *>(A);
    const auto *b = static_cast<const KEP_DEVICE_LOCATION *>(B);
    if (a == nullptr || b == nullptr) {
        return 1;
    }
    return (a->Segment == b->Segment && a->Bus == b->Bus) ? 0u : 1u;
}
