// The J63 rows of the 10-gigabit filler (normal, recovery and devlink
// variants), the generation's constant entries (module descriptors, control
// word 1, PFA VPD descriptor, CSS header size), its family initialization
// and its device-interface decider.
#include "vud_j63_device.h"

#include "device_i.h"
#include "keposspec.h"
#include "kepstatus.h"
#include "vud_dbd.h"
#include "vud_dbd_gfid.h"
#include "vud_dbd_netlist.h"
#include "vud_dbd_orom.h"
#include "vud_device_runflags.h"
#include "vud_gen_device.h"
#include "vud_log.h"
#include "vud_netlist.h"
#include "vud_nvm_layout.h"
#include "vud_platform.h"
#include "vud_tesk_device.h"
#include "vud_vpd.h"

namespace {

// What the access layer answers when this platform cannot tell whether
// another process holds the memory BAR exclusively.
constexpr KEP_STATUS kBarQueryNotSupported = KEP_STATUS_NOT_SUPPORTED_IN_MODE;

// The devlink variant's operations that answer "not supported", one per
// slot signature.
uint32_t NotSupported(VUD_DEVICE *) { return VUD_NOT_SUPPORTED; }
uint32_t NotSupportedMac(VUD_FUNCTION *, uint32_t, uint8_t *) { return VUD_NOT_SUPPORTED; }
uint32_t NotSupportedETrack(VUD_DEVICE *, uint32_t) { return VUD_NOT_SUPPORTED; }
uint32_t NotSupportedOrom(VUD_DEVICE *, bool *) { return VUD_NOT_SUPPORTED; }
uint32_t NotSupportedSecRev(VUD_DEVICE *, uint32_t, uint32_t *) { return VUD_NOT_SUPPORTED; }

}  // namespace

void _VudJ63FillDevlinkTdiFunctions(VUD_DEVICE *Device)
{
    VUD_TDI_FUNCTIONS &tdi = Device->Tdi;
    tdi.VudFuncInitializeAdapterDeviceSpecific = _VudTeskInitializationAdapterFamilySpecific;
    tdi.VudFuncUpdateSequence = _VudJ63UpdateSequence;
    tdi.VudFuncIsNetlistSupported = _VudDoubleBankDeviceIsNetlistSupported;
    tdi.VudFuncReadGfid = _VudDoubleBankDeviceReadGfid;
    tdi.VudFuncDoesGfidMatch = _VudDoubleBankDeviceDoesGfidMatch;
    tdi.VudFuncGetNvmModuleDescriptor = _VudJ63GetNvmModuleDescriptor;
    tdi.VudFuncGetNvmControlWord1Offset = _VudJ63GetNvmControlWord1Offset;

    tdi.VudFuncGetNvmVersion = NotSupported;
    tdi.VudFuncUpdateFlash = NotSupported;
    tdi.VudFuncUpdateOrom = NotSupported;
    tdi.VudFuncUpdateNetlist = NotSupported;
    tdi.VudFuncReadMacAddress = NotSupportedMac;
    tdi.VudFuncReadETrackId = NotSupportedETrack;
    tdi.VudFuncIsOromSupported = NotSupportedOrom;
    tdi.VudFuncReadModuleSecRev = NotSupportedSecRev;

    // The devlink interface's own operations: this platform has none.
    tdi.VudFuncInventoryNvm = nullptr;
    tdi.VudFuncInventoryEepromPostUpdate = nullptr;
    tdi.VudFuncInventoryOrom = nullptr;
    tdi.VudFuncInventoryOromPostUpdate = nullptr;
    tdi.VudFuncInventoryNetlist = nullptr;
    tdi.VudFuncInventoryNetlistPostUpdate = nullptr;
    tdi.VudFuncInventoryVpdPostUpdate = nullptr;
    tdi.VudFuncGetVpdOffset = nullptr;
    tdi.VudFuncActivateDevice = nullptr;
    tdi.VudFuncGetOromImageCombi = nullptr;
    tdi.VudFuncValidateImageForUpdate = nullptr;
    tdi.VudFuncIsFlashSupported = nullptr;
    tdi.VudFuncReadNetlistVersion = nullptr;
    tdi.VudFuncReadMinSrev = nullptr;
    tdi.VudFuncGetMaskForExtendedSecurityModule = nullptr;
    tdi.VudFuncPrepareModuleUpdate = nullptr;
    tdi.VudFuncIsOptInSupported = nullptr;
    tdi.VudFuncReadEeprom16 = nullptr;
    tdi.VudFuncReadEepromBuffer16 = nullptr;
    tdi.VudFuncReadFlash16 = nullptr;
    tdi.VudFuncGetPendingUpdateCapabilities = nullptr;
}

void _VudJ63FillTdiFunctions(VUD_DEVICE *Device, uint32_t InitFlags)
{
    const bool recovery = (InitFlags & VUD_INIT_RECOVERY_MODE) != 0;
    VUD_TDI_FUNCTIONS &tdi = Device->Tdi;
    tdi.VudFuncInitializeAdapterDeviceSpecific = _VudTeskInitializationAdapterFamilySpecific;
    tdi.VudFuncCreateNvmImage = _VudDoubleBankDeviceCreateNvmImageWithoutModification;
    tdi.VudFuncInventoryNvm = recovery ? _VudDoubleBankDeviceRecoveryInventoryNvm : _VudDoubleBankDeviceInventoryNvm;
    tdi.VudFuncInventoryOrom = _VudDoubleBankDeviceInventoryOrom;
    tdi.VudFuncInventoryDeviceOrom = _VudDoubleBankDeviceInventoryOromCombo;
    tdi.VudFuncInventoryNetlist = _VudDoubleBankDeviceInventoryNetlist;
    tdi.VudFuncInventoryNetlistPostUpdate = _VudInventoryDeviceNetlistPostUpdate;
    tdi.VudFuncInventoryVpdPostUpdate = _VudInventoryVpdFromPfa;
    tdi.VudFuncUpdateSequence = _VudJ63UpdateSequence;
    tdi.VudFuncUpdateNvmImage = _VudDoubleBankDeviceUpdateNvmImage;
    tdi.VudFuncGetNvmVersion = _VudDoubleBankDeviceGetNvmVersion;
    tdi.VudFuncGetNvmVersionFromImage = _VudTeskGetNvmVersionFromImage;
    tdi.VudFuncGetVpdOffset = _VudJ63GetVpdOffset;
    tdi.VudFuncUpdateFlash = _VudDoubleBankDeviceUpdateFlash;
    tdi.VudFuncUpdateOrom = _VudDoubleBankDeviceUpdateOrom;
    tdi.VudFuncUpdateNetlist = _VudDoubleBankDeviceUpdateNetlist;
    tdi.VudFuncActivateDevice = _VudDoubleBankDeviceActivateDevice;
    tdi.VudFuncOromPostUpdateActions = _VudDoubleBankDeviceOromPostUpdateActions;
    tdi.VudFuncReadPbaFromDevice = _VudDoubleBankDeviceReadPbaFromDevice;
    tdi.VudFuncReadMacAddress = _VudJ63ReadMacAddress;
    if (recovery) {
        tdi.VudFuncReadMacAddressFromSecureArea = _VudJ63MacAddressFromSecureArea;
    }
    tdi.VudFuncGetOromOffset = _VudDoubleBankDeviceGetOromOffset;
    tdi.VudFuncReadETrackId = _VudJ63ReadETrackId;
    tdi.VudFuncValidateImageForUpdate = _VudDoubleBankDeviceValidateImageForUpdate;
    tdi.VudFuncValidateImageSignature = _VudDoubleBankDeviceValidateImageSignature;
    tdi.VudFuncValidateOromSignature = _VudGenValidateOromSignature;
    tdi.VudFuncValidateNetlistSignature = _VudDoubleBankDeviceValidateNetlistSignature;
    tdi.VudFuncIsPhyNvmSupported = _VudGenIsPhyNvmSupported;
    tdi.VudFuncIsNetlistSupported = _VudDoubleBankDeviceIsNetlistSupported;
    tdi.VudFuncReadNetlistVersion = _VudDoubleBankDeviceReadNetlistVersion;
    tdi.VudFuncReadGfid = _VudDoubleBankDeviceReadGfid;
    tdi.VudFuncDoesGfidMatch = _VudDoubleBankDeviceDoesGfidMatch;
    tdi.VudFuncReadMinSrev = _VudDoubleBankDeviceReadMinSrev;
    tdi.VudFuncReadModuleSecRev = _VudGenReadModuleSecRev;
    tdi.VudFuncGetMaskForExtendedSecurityModule = _VudGenGetMaskForExtendedSecurityModule;
    tdi.VudFuncBackupNetlist = _VudBackupDeviceNetlist;
    tdi.VudFuncGetNvmModuleDescriptor = _VudJ63GetNvmModuleDescriptor;
    tdi.VudFuncGetNvmControlWord1Offset = _VudJ63GetNvmControlWord1Offset;
    tdi.VudFuncReadNvmVersionFromNvmBank = _VudJ63ReadNvmVersionFromNvmBank;
    tdi.VudFuncPfaGetVpdModuleDescriptor = _VudJ63PfaGetVpdModuleDescriptor;
    tdi.VudFuncGetPfIndex = _VudJ63GetPfIndex;
    tdi.VudFuncGetCssHeaderSize = _VudJ63GetCssHeaderSize;
    tdi.VudFuncGetPendingUpdateCapabilities = _VudDoubleBankDeviceGetPendingUpdateCapabilities;
}

uint32_t _VudJ63GetNvmModuleDescriptor(VUD_DEVICE *Device, uint32_t Module, void *Descriptor)
{
    if (Device == nullptr || Descriptor == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    // The J63 keeps its two-bank modules where the two-bank layout has them:
    // 7 at words 0x44/0x45 (bank bit 0x08), 13 at 0x46/0x47 (0x10), 14 at
    // 0x42/0x43 (0x20).
    return _VudDoubleBankDeviceGetModuleWords(Module, static_cast<VUD_NVM_MODULE_DESCRIPTOR *>(Descriptor));
}

uint32_t _VudJ63GetNvmControlWord1Offset(VUD_DEVICE *Device, uint32_t *Offset)
{
    if (Device == nullptr || Offset == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    *Offset = 0;
    return VUD_SUCCESS;
}

uint32_t _VudJ63PfaGetVpdModuleDescriptor(VUD_DEVICE *Device, void *Descriptor)
{
    if (Device == nullptr || Descriptor == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    *static_cast<uint32_t *>(Descriptor) = VUD_J63_VPD_MODULE_DESCRIPTOR;
    return VUD_SUCCESS;
}

uint32_t _VudJ63GetCssHeaderSize(VUD_DEVICE *Device, uint32_t *Size)
{
    if (Device == nullptr || Size == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    *Size = VUD_J63_CSS_HEADER_WORDS;
    return VUD_SUCCESS;
}

uint32_t _VudJ63SetDeviceSettigs(VUD_DEVICE *Device)
{
    if (Device == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    VUD_PFA_INFO &pfa = Device->Pfa;
    pfa.VpdTlvType = VUD_J63_VPD_TLV_TYPE;
    pfa.FeatureTlvTypes[0] = VUD_J63_FEATURE_TLV_TYPE_0;
    pfa.FeatureTlvTypes[1] = VUD_J63_FEATURE_TLV_TYPE_1;
    pfa.PointerWord = VUD_J63_PFA_POINTER_WORD;
    uint16_t word = 0;
    uint32_t status = _VudReadEeprom16(Device, VUD_J63_PFA_POINTER_WORD, &word);
    if (status != VUD_SUCCESS) {
        VUD_TESK_LOG_ERROR("_VudReadEeprom16", status);
        return status;
    }
    pfa.Present = 1;
    pfa.Offset = word;
    if ((status = _VudReadEeprom16(Device, pfa.Offset, &word)) != VUD_SUCCESS) {
        VUD_TESK_LOG_ERROR("_VudReadEeprom16", status);
        return status;
    }
    pfa.Length = word;
    return VUD_SUCCESS;
}

uint32_t _VudTeskInitializationAdapterFamilySpecific(VUD_DEVICE *Device)
{
    if (Device == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    uint32_t status = _VudJ63SetDeviceSettigs(Device);
    if (status != VUD_SUCCESS) {
        VUD_TESK_LOG_ERROR("_VudJ63SetDeviceSettigs", status);
        return status;
    }
    uint32_t unused = 0;
    if ((status = _VudGetPendingUpdateCapabilities(Device, &unused)) != VUD_SUCCESS) {
        VUD_TESK_LOG_ERROR("_VudGetPendingUpdateCapabilities", status);
        return status;
    }
    return VUD_SUCCESS;
}

bool _VudJ63IsDarudaNvmUpdateSupported(VUD_DEVICE *Device)
{
    if (Device == nullptr) {
        VudDebugPrint("Device is NULL.\n");
        return false;
    }
    const KEP_DEVICE_LOCATION *location = _VudGetDeviceLocation(Device);
    KEP_DEVICE information = {};
    KEP_STATUS status = location != nullptr ? KepGetDeviceInformation(*location, &information) : KEP_INVALID_PARAMETER;
    if (status != KEP_SUCCESS) {
        VUD_TESK_LOG_ERROR("KepGetDeviceInformation", status);
        return false;
    }
    uint8_t exclusive = 0;
    status = _KepIsMemoryBarExclusive(&information, &exclusive);
    if (status == kBarQueryNotSupported) {
        return true;
    }
    if (status != KEP_SUCCESS) {
        VUD_TESK_LOG_ERROR("_KepIsMemoryBarExclusive", status);
        return false;
    }
    if (exclusive != 0) {
        VudDebugPrint("Access to memory BAR is not supported.\n");
        return false;
    }
    VudDebugPrint("Access to memory BAR is supported.\n");
    return true;
}

uint32_t _VudJ63DetermineDeviceInterface(VUD_DEVICE *Device, uint32_t *Kind)
{
    if (Device == nullptr || Kind == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    *Kind = 0;
    if (VudIsFlagSet(VUD_RUN_IF_VENDOR)) {
        VudDebugPrint("Ioctl not supported.\n");
        return VUD_BASE_DRIVER_FEATURE_UNSUPPORTED;
    }
    const uint32_t status = _VudSysCheckNvmUpdateSupport(Device);
    if (status == VUD_SUCCESS) {
        *Kind = VUD_INTERFACE_SYSTEM;
        return VUD_SUCCESS;
    }
    if (status == VUD_BASE_DRIVER_FEATURE_UNSUPPORTED) {
        VudDebugPrint("Devlink not supported.\n");
    } else {
        VUD_TESK_LOG_ERROR("_VudSysCheckNvmUpdateSupport", status);
    }
    if (VudIsFlagSet(VUD_RUN_IF_DEVLINK)) {
        return status;
    }
    if (_VudJ63IsDarudaNvmUpdateSupported(Device)) {
        *Kind = VUD_INTERFACE_SDK;
        return VUD_SUCCESS;
    }
    VudDebugPrint("No base driver interface is supported.\n");
    return status;
}
