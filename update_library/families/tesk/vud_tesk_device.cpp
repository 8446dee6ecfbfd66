// The 10-gigabit filler and interface decider.
//
// Every device gets the family's ETrack reader of an image and no RO
// module. The older generations (MAC types 0x30002 to 0x30006) then get
// the generic NVM inventory and flash update (0x30002 through its EEPROM)
// with the family's small entries, in recovery mode the generic recovery
// operations and the family's secure-area readers. J63 devices (MAC type
// 0x30007) and devices driven through devlink get the rows of
// vud_j63_device.cpp, the J63 the two-bank flows.
#include "vud_tesk_device.h"

#include "kepmactypes.h"
#include "kepmodule.h"
#include "vud_device.h"
#include "vud_device_runflags.h"
#include "vud_eepmap.h"
#include "vud_gen_device.h"
#include "vud_j63_device.h"
#include "vud_orom.h"
#include "vud_recovery.h"

namespace {

// Library option flag that adds the VPD integrity check of slot 33.
constexpr uint32_t kCheckVpdIntegrity = 0x80;
// Access mode of limited flash access (OEM flow 1).
constexpr uint32_t kLimitedFlashAccess = 2;

// Every mode of the older generations.
void FillEveryMode(VUD_TDI_FUNCTIONS &Tdi, uint64_t MacType, uint32_t AccessMode)
{
    Tdi.VudFuncReadETrackId = _VudGenReadETrackId;
    Tdi.VudFuncGetVpdOffset = _VudGenGetVpdOffset;
    Tdi.VudFuncUpdateOrom = _VudGenUpdateOrom;
    Tdi.VudFuncInventoryDeviceOrom = _VudGenInventoryOromCombo;
    Tdi.VudFuncOromPostUpdateActions = _VudGenOromPostUpdateActions;
    if (AccessMode == kLimitedFlashAccess) {
        Tdi.VudFuncInventoryDeviceOrom = _VudGenInventoryOromOnDevice;
        Tdi.VudFuncGetOromImageCombi = _VudGenGetOromImageCombiLimitedFlashAccess;
    }
    if (MacType >= KEP_MAC_TYPE_10G_J46 && MacType <= KEP_MAC_TYPE_10G_J47EM_A) {
        Tdi.VudFuncGetOromOffset = _VudGenGetOromOffset;
    }
}

void FillRecovery(VUD_DEVICE *Device, uint32_t InitFlags)
{
    _VudGenInstallRecoveryOperations(Device, InitFlags);
    VUD_TDI_FUNCTIONS &Tdi = Device->Tdi;
    Tdi.VudFuncUpdateNvmImage = _VudGenUpdateNvmImage;
    Tdi.VudFuncUpdateFlash = _VudGenUpdateFlash;
    Tdi.VudFuncGetNvmVersion = _VudClearNvmVersion;
    Tdi.VudFuncReadMacAddressFromSecureArea = _VudTeskReadMacAddressFromSecureArea;
    Tdi.VudFuncReadETrackIdFromSecureArea = _VudTeskReadETrackIdFromSecureArea;
}

void FillNormal(VUD_TDI_FUNCTIONS &Tdi, uint64_t MacType, uint32_t InitFlags, uint32_t AccessMode)
{
    Tdi.VudFuncInventoryOrom = _VudGenInventoryOrom;
    Tdi.VudFuncInventoryPhyNvm = _VudGenInventoryPhyNvm;
    Tdi.VudFuncUpdatePhyNvm = _VudGenUpdatePhyNvm;
    Tdi.VudFuncRestoreDevice = _VudGenRestoreDevice;
    Tdi.VudFuncReadMacAddress = _VudGenReadMacAddress;
    Tdi.VudFuncValidateImageSignature = _VudGenValidateImageSignature;
    Tdi.VudFuncIsPhyNvmSupported = _VudGenIsPhyNvmSupported;
    Tdi.VudFuncFormatPhyNvmVersion = _VudGenFormatPhyNvmVersion;
    Tdi.VudFuncReadPhyNvmVersion = _VudGenReadPhyNvmVersion;
    Tdi.VudFuncIsBackupSupported = _VudGenTrue;
    Tdi.VudFuncGetCssHeaderSize = _VudGenGetCssHeaderSize;
    Tdi.VudFuncReadPbaFromDevice = _VudTeskReadPbaFromDevice;
    Tdi.VudFuncGetRollbackRequiredReset = _VudTeskGetRollbackRequiredReset;
    Tdi.VudFuncIsResetSupported = _VudTeskIsResetSupported;

    // The oldest generation keeps its NVM in an EEPROM.
    if (MacType == KEP_MAC_TYPE_10G_J23) {
        Tdi.VudFuncInventoryEeprom = _VudGenInventoryEeprom;
        Tdi.VudFuncGetNvmVersion = _VudTeskGetNvmVersion;
    } else {
        Tdi.VudFuncCreateNvmImage = _VudGenCreateNvmImage;
        Tdi.VudFuncInventoryNvm = _VudGenInventoryNvm;
        Tdi.VudFuncUpdateNvmImage = _VudGenUpdateNvmImage;
        Tdi.VudFuncGetNvmVersion = _VudGenGetNvmVersion;
        Tdi.VudFuncVerifyNvm = _VudGenVerifyNvm;
        Tdi.VudFuncUpdateFlash = _VudGenUpdateFlash;
        Tdi.VudFuncValidateImageForUpdate = _VudTeskValidateImageForUpdate;
        Tdi.VudFuncGetNvmVersionFromImage = _VudTeskGetNvmVersionFromImage;
    }
    if (AccessMode == kLimitedFlashAccess) {
        Tdi.VudFuncVerifyNvm = _VudGenLimitedVerifyNvm;
    }

    if (MacType == KEP_MAC_TYPE_10G_J47EM_X) {
        Tdi.VudFuncCheckNumberOfPhys = _VudGenCheckNumberOfPhys;
        Tdi.VudFuncIsSamePhy = _VudTeskIsSamePhy;
        Tdi.VudFuncIsDebugModeEnabled = _VudTeskIsDebugModeEnabled;
    } else {
        Tdi.VudFuncCheckNumberOfPhys = _VudGenCheckNumberOfPhysOne;
        if (MacType == KEP_MAC_TYPE_10G_J47 || MacType == KEP_MAC_TYPE_10G_J47EM_A) {
            Tdi.VudFuncIsDebugModeEnabled = _VudTeskIsDebugModeEnabled;
        }
    }

    if (MacType != KEP_MAC_TYPE_10G_J23 && MacType != KEP_MAC_TYPE_10G_J46 && VudIsFlagSet(kCheckVpdIntegrity)) {
        Tdi.VudFuncCheckVpdIntegrity = _VudGenCheckVpdIntegrity;
    }
    // With debug_allow_update a device in debug mode is updated like any other.
    if (Tdi.VudFuncIsDebugModeEnabled != nullptr && (InitFlags & VUD_INIT_ALLOW_UPDATE) == 0) {
        Tdi.VudFuncIsSecureModeRequired = _VudTeskIsSecureModeRequired;
    }

    if (MacType == KEP_MAC_TYPE_10G_J47EM_X || MacType == KEP_MAC_TYPE_10G_J47EM_A) {
        Tdi.VudFuncReadPhyRegister = _VudGenReadPhyRegister;
    } else if (MacType == KEP_MAC_TYPE_10G_J47) {
        Tdi.VudFuncReadMinSrev = _VudTeskReadMinSrev;
        Tdi.VudFuncReadModuleSecRev = _VudGenReadModuleSecRev;
        Tdi.VudFuncGetMaskForExtendedSecurityModule = _VudGenGetMaskForExtendedSecurityModule;
    }
}

}  // namespace

uint32_t _VudTeskInitializeTdiFunctions(VUD_DEVICE *Device, uint32_t InitFlags)
{
    if (Device == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    VUD_TDI_FUNCTIONS &tdi = Device->Tdi;
    tdi.VudFuncGetETrackIdFromBuffer = _VudTeskGetETrackIdFromBuffer;
    tdi.VudFuncIsRoModuleSupported = _VudGenFalse;
    if (_VudIsDevlinkDevice(Device)) {
        _VudJ63FillDevlinkTdiFunctions(Device);
        return VUD_SUCCESS;
    }
    const KEP_DEVICE_LOCATION *location = _VudGetDeviceLocation(Device);
    const uint64_t macType = location != nullptr ? KepGetMacTypeFromDeviceLocation(location) : 0;
    tdi.VudFuncGetVpdOffsetFromBuffer = _VudGenGetVpdOffsetFromBuffer;
    tdi.VudFuncIsOptInSupported = _VudGenIsOptInSupported;
    tdi.VudFuncIsOromSupported = _VudTeskIsOromSupported;
    if (macType == KEP_MAC_TYPE_10G_J63) {
        _VudJ63FillTdiFunctions(Device, InitFlags);
        return VUD_SUCCESS;
    }
    FillEveryMode(tdi, macType, Device->BaseDriverModeUsed);
    if ((InitFlags & VUD_INIT_RECOVERY_MODE) != 0) {
        FillRecovery(Device, InitFlags);
    } else {
        FillNormal(tdi, macType, InitFlags, Device->BaseDriverModeUsed);
    }
    return VUD_SUCCESS;
}

uint32_t _VudTeskDetermineDeviceInterface(VUD_DEVICE *Device, uint32_t *Kind)
{
    if (Device == nullptr || Kind == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    const KEP_DEVICE_LOCATION *location = _VudGetDeviceLocation(Device);
    if (location != nullptr && KepGetMacTypeFromDeviceLocation(location) == KEP_MAC_TYPE_10G_J63) {
        return _VudJ63DetermineDeviceInterface(Device, Kind);
    }
    if (VudIsFlagSet(VUD_RUN_IF_DEVLINK)) {
        *Kind = 0;
        return VUD_BASE_DRIVER_FEATURE_UNSUPPORTED;
    }
    *Kind = VUD_INTERFACE_SDK;
    return VUD_SUCCESS;
}
