// The 100-gigabit filler, the interface decider and the family's
// initialization of a device record.
#include "vud_sivo_device.h"

#include <cstdio>

#include "kepmactypes.h"
#include "kepmodule.h"
#include "kepphynvm.h"
#include "kepoffload.h"
#include "sivo_common.h"
#include "sivo_type.h"
#include "vud_device_image.h"
#include "vud_dbd.h"
#include "vud_dbd_gfid.h"
#include "vud_dbd_netlist.h"
#include "vud_dbd_orom.h"
#include "vud_gen_device.h"
#include "vud_gen_device_handle.h"
#include "vud_inventory.h"
#include "vud_log.h"
#include "vud_netlist.h"
#include "vud_nvm_layout.h"
#include "vud_platform.h"
#include "vud_sivo_log.h"
#include "vud_vpd.h"

namespace {

// PHY part code of a PHY that needs a utility firmware, and the PHY count
// of _VudCheckNumberOfPhys that makes two functions share one PHY.
constexpr uint8_t kPhyPartUtilityFw = 0x2F;
constexpr uint32_t kSharedPhyCount = 3;

// CSS header sizes (words) by the shared-code MAC type.
constexpr uint32_t kCssWordsMac3 = 842;
constexpr uint32_t kCssWordsMac6 = 458;
constexpr uint32_t kCssWordsOther = 330;

// Modules of slot 78 and 80.
constexpr uint32_t kModuleOrom = 4;

uint32_t GetPfaParameter(VUD_DEVICE *Device, uint32_t *Value)
{
    if (Device == nullptr || Value == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    *Value = VUD_SIVO_PFA_PARAMETER;
    return VUD_SUCCESS;
}

bool IsNetlistSupported(VUD_DEVICE *) { return true; }

bool IsIdeepromSupported(VUD_DEVICE *Device)
{
    KEP_ADAPTER_HANDLE handle = _VudGetDeviceAdapterHandle(Device);
    return handle != nullptr && KepIsPhyIdNvmSupported(handle);
}

bool IsModuleUpdateAllowed(VUD_DEVICE *Device, uint32_t Module)
{
    return Module == kModuleOrom ? _VudDoubleBankDeviceIsOromUpdateSupported(Device) : true;
}

char *FormatPhyNvmVersion(VUD_FUNCTION *Function, const uint32_t *Version, char *Buffer, uint32_t Size)
{
    if (Function != nullptr && Version != nullptr && Buffer != nullptr && Size != 0) {
        std::snprintf(Buffer, Size, "%04X.%04X.%04X.%04X", Version[0], Version[1], Version[2], Version[3]);
    }
    return Buffer;
}

uint32_t GetNvmControlWord1Offset(VUD_DEVICE *, uint32_t *Offset)
{
    if (Offset == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    *Offset = 0;
    return VUD_SUCCESS;
}

uint32_t PfaGetVpdModuleDescriptor(VUD_DEVICE *Device, void *Descriptor)
{
    if (Device == nullptr || Descriptor == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    *static_cast<uint32_t *>(Descriptor) = VUD_SIVO_VPD_MODULE_DESCRIPTOR;
    return VUD_SUCCESS;
}

uint32_t GetCssHeaderSize(VUD_DEVICE *Device, uint32_t *Size)
{
    if (Device == nullptr || Size == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = _VudGetDeviceAdapterHandle(Device);
    const auto *hw = handle != nullptr ? static_cast<const sivo_hw *>(KepGetAdapterInterface(handle)) : nullptr;
    const uint32_t macType = hw != nullptr ? hw->mac_type : SIVO_MAC_UNKNOWN;
    *Size = macType == SIVO_MAC_TYPE_3 ? kCssWordsMac3 : macType == SIVO_MAC_TYPE_6 ? kCssWordsMac6 : kCssWordsOther;
    return VUD_SUCCESS;
}

// Slot 86 of a PHY that needs a utility firmware: one PHY behind both
// functions when _VudCheckNumberOfPhys counts three.
uint32_t IsSamePhyUtilityFw(VUD_FUNCTION *Function, VUD_FUNCTION *Other, bool *Differs)
{
    if (Function == nullptr || Other == nullptr || Differs == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    *Differs = _VudCheckNumberOfPhys(Function) != kSharedPhyCount;
    return VUD_SUCCESS;
}

void FillCommon(VUD_TDI_FUNCTIONS &Tdi, uint64_t MacType)
{
    Tdi.VudFuncInitializeAdapterDeviceSpecific = _VudSivoInitializationAdapterFamilySpecific;
    Tdi.VudFuncCreateNvmImage = MacType == KEP_MAC_TYPE_100G_W26 || MacType == KEP_MAC_TYPE_100G_W26_2
                                    ? _VudDoubleBankDeviceCreateNvmImage
                                    : _VudDoubleBankDeviceCreateNvmImageWithoutModification;
    Tdi.VudFuncUpdateSequence = _VudSivoUpdateSequence;
    Tdi.VudFuncCheckNumberOfPhys = _VudSivoCheckNumberOfPhys;
    Tdi.VudFuncGetETrackIdFromBuffer = _VudSivoGetETrackIdFromBuffer;
    Tdi.VudFuncIsNetlistSupported = IsNetlistSupported;
    Tdi.VudFuncReadGfid = _VudDoubleBankDeviceReadGfid;
    Tdi.VudFuncDoesGfidMatch = _VudDoubleBankDeviceDoesGfidMatch;
    Tdi.VudFuncGetNvmModuleDescriptor = _VudSivoGetNvmModuleDescriptor;
    Tdi.VudFuncGetNvmControlWord1Offset = GetNvmControlWord1Offset;
}

void FillNormal(VUD_TDI_FUNCTIONS &Tdi)
{
    Tdi.VudFuncInventoryNvm = _VudDoubleBankDeviceInventoryNvm;
    Tdi.VudFuncInventoryOrom = _VudDoubleBankDeviceInventoryOrom;
    Tdi.VudFuncInventoryDeviceOrom = _VudDoubleBankDeviceInventoryOromCombo;
    Tdi.VudFuncInventoryNetlist = _VudDoubleBankDeviceInventoryNetlist;
    Tdi.VudFuncInventoryNetlistPostUpdate = _VudInventoryDeviceNetlistPostUpdate;
    Tdi.VudFuncInventoryPhyNvm = _VudSivoInventoryPhyNvm;
    Tdi.VudFuncInventoryIdeeprom = _VudSivoInventoryIdeeprom;
    Tdi.VudFuncInventoryVpdPostUpdate = _VudInventoryVpdFromPfa;
    Tdi.VudFuncUpdateNvmImage = _VudDoubleBankDeviceUpdateNvmImage;
    Tdi.VudFuncGetNvmVersion = _VudDoubleBankDeviceGetNvmVersion;
    Tdi.VudFuncGetVpdOffset = _VudSivoGetVpdOffset;
    Tdi.VudFuncGetVpdOffsetFromBuffer = _VudSivoGetVpdOffsetFromBuffer;
    Tdi.VudFuncIsRoModuleSupported = _VudGenFalse;
    Tdi.VudFuncReadPhyRegister = _VudGenReadPhyRegister;
    Tdi.VudFuncUpdateFlash = _VudDoubleBankDeviceUpdateFlash;
    Tdi.VudFuncUpdateOrom = _VudDoubleBankDeviceUpdateOrom;
    Tdi.VudFuncUpdateNetlist = _VudDoubleBankDeviceUpdateNetlist;
    Tdi.VudFuncUpdatePhyNvm = _VudSivoUpdatePhyNvm;
    Tdi.VudFuncActivateDevice = _VudDoubleBankDeviceActivateDevice;
    Tdi.VudFuncOromPostUpdateActions = _VudDoubleBankDeviceOromPostUpdateActions;
    Tdi.VudFuncGetPfaParameter = GetPfaParameter;
    Tdi.VudFuncReadPbaFromDevice = _VudDoubleBankDeviceReadPbaFromDevice;
    Tdi.VudFuncReadMacAddress = _VudSivoReadMacAddress;
    Tdi.VudFuncGetOromOffset = _VudDoubleBankDeviceGetOromOffset;
    Tdi.VudFuncReadETrackId = _VudSivoReadETrackId;
    Tdi.VudFuncValidateImageForUpdate = _VudDoubleBankDeviceValidateImageForUpdate;
    Tdi.VudFuncValidateImageSignature = _VudDoubleBankDeviceValidateImageSignature;
    Tdi.VudFuncValidateOromSignature = _VudGenValidateOromSignature;
    Tdi.VudFuncValidateNetlistSignature = _VudDoubleBankDeviceValidateNetlistSignature;
    Tdi.VudFuncIsOromSupported = _VudSivoIsOromSupported;
    Tdi.VudFuncIsOromEnabled = _VudSivoIsOromEnabled;
    Tdi.VudFuncIsPhyNvmSupported = _VudSivoIsPhyNvmSupported;
    Tdi.VudFuncIsPhyUtilityFwRequired = _VudSivoIsPhyUtilityFwRequired;
    Tdi.VudFuncIsIdeepromSupported = IsIdeepromSupported;
    Tdi.VudFuncReadNetlistVersion = _VudDoubleBankDeviceReadNetlistVersion;
    Tdi.VudFuncReadMinSrev = _VudDoubleBankDeviceReadMinSrev;
    Tdi.VudFuncReadModuleSecRev = _VudGenReadModuleSecRev;
    Tdi.VudFuncGetMaskForExtendedSecurityModule = _VudGenGetMaskForExtendedSecurityModule;
    Tdi.VudFuncBackupNetlist = _VudBackupDeviceNetlist;
    Tdi.VudFuncPrepareModuleUpdate = _VudSivoPrepareUpdateSequence;
    Tdi.VudFuncIsOptInSupported = _VudGenIsOptInSupported;
    Tdi.VudFuncFormatPhyNvmVersion = FormatPhyNvmVersion;
    Tdi.VudFuncReadNvmVersionFromNvmBank = _VudSivoReadNvmVersionFromNvmBank;
    Tdi.VudFuncPfaGetVpdModuleDescriptor = PfaGetVpdModuleDescriptor;
    Tdi.VudFuncGetPfIndex = _VudSivoGetPfIndex;
    Tdi.VudFuncReadPhyNvmVersion = _VudSivoReadPhyNvmVersion;
    Tdi.VudFuncGetCssHeaderSize = GetCssHeaderSize;
    Tdi.VudFuncGetPendingUpdateCapabilities = _VudDoubleBankDeviceGetPendingUpdateCapabilities;
}

void FillRecovery(VUD_TDI_FUNCTIONS &Tdi)
{
    Tdi.VudFuncInventoryNvm = _VudDoubleBankDeviceRecoveryInventoryNvm;
    Tdi.VudFuncReadMacAddressFromSecureArea = _VudSivoMacAddressFromSecureArea;
    Tdi.VudFuncInventoryOrom = _VudSivoRecoveryInventoryOrom;
    Tdi.VudFuncIsModuleUpdateAllowed = IsModuleUpdateAllowed;
}

}  // namespace

uint32_t _VudSivoGetNvmModuleDescriptor(VUD_DEVICE *Device, uint32_t Module, void *Descriptor)
{
    if (Device == nullptr || Descriptor == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    return _VudDoubleBankDeviceGetModuleWords(Module, static_cast<VUD_NVM_MODULE_DESCRIPTOR *>(Descriptor));
}

bool _VudSivoIsPhyUtilityFwRequired(VUD_DEVICE *Device)
{
    KEP_ADAPTER_HANDLE handle = _VudGetDeviceAdapterHandle(Device);
    return handle != nullptr && _VudSivoGetPhyPartCode(handle) == kPhyPartUtilityFw;
}

uint32_t _VudSivoInitializeTdiFunctions(VUD_DEVICE *Device, uint32_t InitFlags)
{
    if (Device == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    const KEP_DEVICE_LOCATION *location = _VudGetDeviceLocation(Device);
    const uint64_t macType = location != nullptr ? KepGetMacTypeFromDeviceLocation(location) : 0;
    VUD_TDI_FUNCTIONS &tdi = Device->Tdi;
    FillCommon(tdi, macType);
    if (Device->DefaultFunction != nullptr && Device->DefaultFunction->DevlinkHandle != nullptr) {
        // This platform has no devlink operations: the devlink slots stay empty.
        return VUD_SUCCESS;
    }
    FillNormal(tdi);
    if ((InitFlags & VUD_INIT_RECOVERY_MODE) != 0) {
        FillRecovery(tdi);
    }
    if (_VudIsPhyUtilityFwRequired(Device->DefaultFunction)) {
        tdi.VudFuncUpdatePhyNvm = _VudGenUpdatePhyNvm;
        tdi.VudFuncInventoryPhyNvm = _VudGenInventoryPhyNvm;
        tdi.VudFuncIsSamePhy = IsSamePhyUtilityFw;
    }
    return VUD_SUCCESS;
}

uint32_t _VudSivoDarudaIsNvmUpdateSupported(VUD_DEVICE *Device)
{
    uint32_t value = 0;
    uint32_t status = _VudSivoReadIoctlRegister32(Device, VUD_SIVO_CRS_REGISTER, &value);
    if (status == VUD_NOT_SUPPORTED) {
        return VUD_SUCCESS;
    }
    if (status != VUD_SUCCESS) {
        VudDebugPrint("_VudSivoReadIoctlRegister32 fault.\n");
        return status;
    }
    if (value == 0xFFFFFFFFu) {
        VudDebugPrint("Registers cannot be accessed.\n");
        return VUD_BASE_DRIVER_FEATURE_UNSUPPORTED;
    }
    if ((value & 0x1u) == 0) {
        VudDebugPrint("CRS mechanism is not enabled.\n");
        return VUD_BASE_DRIVER_FEATURE_UNSUPPORTED;
    }
    return VUD_SUCCESS;
}

uint32_t _VudSivoDetermineDeviceInterface(VUD_DEVICE *Device, uint32_t *Kind)
{
    if (Device == nullptr || Kind == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    uint32_t status = _VudSivoDarudaIsNvmUpdateSupported(Device);
    if (status == VUD_SUCCESS) {
        *Kind = VUD_INTERFACE_SDK;
        return VUD_SUCCESS;
    }
    if (status == VUD_BASE_DRIVER_FEATURE_UNSUPPORTED) {
        VudDebugPrint("IOCTL is not supported.\n");
    } else {
        VUD_SIVO_LOG_ERROR("_VudSivoDarudaIsNvmUpdateSupported", status);
    }
    status = _VudSysCheckNvmUpdateSupport(Device);
    if (status == VUD_SUCCESS) {
        *Kind = VUD_INTERFACE_SYSTEM;
        return VUD_SUCCESS;
    }
    if (status == VUD_BASE_DRIVER_FEATURE_UNSUPPORTED) {
        VudDebugPrint("Devlink is not supported.\n");
    }
    return status;
}

uint32_t _VudSivoSetDeviceSettigs(VUD_DEVICE *Device)
{
    if (Device == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    VUD_PFA_INFO &pfa = Device->Pfa;
    pfa.VpdTlvType = VUD_SIVO_VPD_TLV_TYPE;
    pfa.FeatureTlvTypes[0] = 0x49;
    pfa.FeatureTlvTypes[1] = 0x4E;
    pfa.PointerWord = VUD_SIVO_PFA_POINTER_WORD;
    uint16_t word = 0;
    uint32_t status = _VudReadEeprom16(Device, VUD_SIVO_PFA_POINTER_WORD, &word);
    if (status != VUD_SUCCESS) {
        VUD_SIVO_LOG_ERROR("_VudReadEeprom16", status);
        return status;
    }
    pfa.Offset = word;
    pfa.Present = 1;
    if ((status = _VudReadEeprom16(Device, pfa.Offset, &word)) != VUD_SUCCESS) {
        VUD_SIVO_LOG_ERROR("_VudReadEeprom16", status);
        return status;
    }
    pfa.Length = word;
    return VUD_SUCCESS;
}

uint32_t _VudSivoInitializationAdapterFamilySpecific(VUD_DEVICE *Device)
{
    if (Device == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    uint32_t status = _VudSivoSetDeviceSettigs(Device);
    if (status != VUD_SUCCESS) {
        VUD_SIVO_LOG_ERROR("_VudSivoSetDeviceSettigs", status);
        return status;
    }
    uint32_t unused = 0;
    if ((status = _VudGetPendingUpdateCapabilities(Device, &unused)) != VUD_SUCCESS) {
        VUD_SIVO_LOG_ERROR("_VudGetPendingUpdateCapabilities", status);
        return status;
    }
    return VUD_SUCCESS;
}
