// The 40-gigabit filler: the recovery entries when the firmware runs in
// recovery mode, else the entries of MAC type 0x50003 or of the other MAC
// types and those both share; then the entries of every case and those of
// the access modes.
#include "vud_dorv_device.h"

#include "kepmactypes.h"
#include "kepoffload.h"
#include "vud_device_runflags.h"
#include "vud_dorv_recovery.h"
#include "vud_gen_device.h"
#include "vud_log.h"
#include "vud_orom.h"
#include "vud_recovery.h"

namespace {

// Library option flag that adds the VPD integrity check of slot 33.
constexpr uint32_t kCheckVpdIntegrity = 0x80;
// Access modes: through the base driver, and limited flash access (OEM flow 1).
constexpr uint32_t kBaseDriverAccess = 1;
constexpr uint32_t kLimitedFlashAccess = 2;

// The generic recovery operations (NVM image, NVM and option-ROM
// inventories, NVM version, image signature) and the family's.
void FillRecovery(VUD_DEVICE *Device, uint32_t InitFlags)
{
    _VudGenInstallRecoveryOperations(Device, InitFlags);
    VUD_TDI_FUNCTIONS &Tdi = Device->Tdi;
    Tdi.VudFuncUpdateNvmImage = _VudDorvRecoveryNvmImage;
    Tdi.VudFuncUpdateFlash = _VudGenUpdateFlash;
    Tdi.VudFuncReadPbaFromDevice = _VudDorvReadPbaFromSecureArea;
    Tdi.VudFuncReadMacAddressFromSecureArea = _VudDorvReadMacAddressFromSecureArea;
    Tdi.VudFuncReadETrackId = _VudGenReadETrackId;
    Tdi.VudFuncReadETrackIdFromSecureArea = _VudDorvReadETrackIdFromSecureArea;
    Tdi.VudFuncValidateManufacturingData = _VudDorvValidateManufacturingData;
    Tdi.VudFuncGetVpdOffsetFromBuffer = _VudGenGetVpdOffsetFromBuffer;
}

void FillYth(VUD_TDI_FUNCTIONS &Tdi)
{
    Tdi.VudFuncInventoryNvm = _VudYthInventoryNvm;
    Tdi.VudFuncUpdateNvmImage = _VudGenUpdateNvmImage;
    Tdi.VudFuncCheckNumberOfPhys = _VudGenCheckNumberOfPhys;
    Tdi.VudFuncIsRoModuleSupported = _VudGenFalse;
    Tdi.VudFuncUpdateFlash = _VudYthUpdateFlash;
    Tdi.VudFuncValidateImageForUpdate = _VudGenValidateImageForUpdate;
    Tdi.VudFuncGetMaskForExtendedSecurityModule = _VudYthGetMaskForExtendedSecurityModule;
    Tdi.VudFuncIsSamePhy = _VudYthIsSamePhy;
}

void FillOtherMacTypes(VUD_TDI_FUNCTIONS &Tdi)
{
    Tdi.VudFuncInventoryNvm = _VudGenInventoryNvm;
    Tdi.VudFuncUpdateNvmImage = _VudDorvUpdateNvmImage;
    Tdi.VudFuncCheckNumberOfPhys = _VudGenCheckNumberOfPhysOne;
    Tdi.VudFuncIsRoModuleSupported = _VudDorvIsRoModuleSupported;
    Tdi.VudFuncUpdateFlash = _VudGenUpdateFlash;
    Tdi.VudFuncValidateImageForUpdate = _VudGenValidateImageForUpdate;
    Tdi.VudFuncGetMaskForExtendedSecurityModule = _VudDorvGetMaskForExtendedSecurityModule;
    Tdi.VudFuncPrepareModuleUpdate = _VudDorvPrepareUpdateSequence;
    Tdi.VudFuncCompleteModuleUpdate = _VudDorvCompleteUpdateSequence;
}

void FillNormalMode(VUD_TDI_FUNCTIONS &Tdi)
{
    Tdi.VudFuncCreateNvmImage = _VudGenCreateNvmImage;
    Tdi.VudFuncInventoryOrom = _VudGenInventoryOrom;
    Tdi.VudFuncInventoryPhyNvm = _VudGenInventoryPhyNvm;
    Tdi.VudFuncGetNvmVersion = _VudGenGetNvmVersion;
    Tdi.VudFuncGetNvmVersionFromImage = _VudDorvGetNvmVersionFromImage;
    Tdi.VudFuncVerifyNvm = _VudDorvVerifyNvm;
    Tdi.VudFuncGetVpdOffset = _VudGenGetVpdOffset;
    Tdi.VudFuncGetVpdOffsetFromBuffer = _VudGenGetVpdOffsetFromBuffer;
    Tdi.VudFuncReadPhyRegister = _VudDorvReadPhyRegister;
    Tdi.VudFuncUpdatePhyNvm = _VudGenUpdatePhyNvm;
    Tdi.VudFuncRestoreDevice = _VudGenRestoreDevice;
    Tdi.VudFuncValidateBaseDriverVersion = _VudDorvValidateBaseDriverVersion;
    Tdi.VudFuncValidateDeviceUpdateReadiness = _VudDorvValidateDeviceUpdateReadiness;
    Tdi.VudFuncReadPbaFromDevice = _VudDorvReadPbaFromDevice;
    Tdi.VudFuncReadETrackId = _VudGenReadETrackId;
    Tdi.VudFuncValidateImageSignature = _VudGenValidateImageSignature;
    Tdi.VudFuncIsPhyNvmSupported = _VudGenIsPhyNvmSupported;
    Tdi.VudFuncReadMinSrev = _VudDorvReadMinSrev;
    Tdi.VudFuncReadModuleSecRev = _VudGenReadModuleSecRev;
    Tdi.VudFuncIsBackupSupported = _VudGenTrue;
    Tdi.VudFuncSetUpdateActionForLimitedPhy = _VudDorvSetUpdateActionForLimitedPhy;
    if (VudIsFlagSet(kCheckVpdIntegrity)) {
        Tdi.VudFuncCheckVpdIntegrity = _VudGenCheckVpdIntegrity;
    }
}

void FillEveryCase(VUD_TDI_FUNCTIONS &Tdi)
{
    Tdi.VudFuncInventoryDeviceOrom = _VudGenInventoryOromCombo;
    Tdi.VudFuncUpdateOrom = _VudGenUpdateOrom;
    Tdi.VudFuncOromPostUpdateActions = _VudGenOromPostUpdateActions;
    Tdi.VudFuncReadMacAddress = _VudGenReadMacAddress;
    Tdi.VudFuncGetOromOffset = _VudGenGetOromOffset;
    Tdi.VudFuncGetETrackIdFromBuffer = _VudDorvGetETrackIdFromBuffer;
    Tdi.VudFuncGetRollbackRequiredReset = _VudDorvGetRollbackRequiredReset;
    Tdi.VudFuncIsResetSupported = _VudDorvIsResetSupported;
    Tdi.VudFuncIsOromSupported = _VudDorvIsOromSupported;
    Tdi.VudFuncIsOptInSupported = _VudGenIsOptInSupported;
    Tdi.VudFuncGetNParStatus = _VudDorvGetNParStatus;
    Tdi.VudFuncFormatPhyNvmVersion = _VudGenFormatPhyNvmVersion;
    Tdi.VudFuncReadPhyNvmVersion = _VudGenReadPhyNvmVersion;
    Tdi.VudFuncGetCssHeaderSize = _VudGenGetCssHeaderSize;
}

void FillAccessMode(VUD_TDI_FUNCTIONS &Tdi, uint32_t AccessMode)
{
    if (AccessMode == kLimitedFlashAccess) {
        Tdi.VudFuncInventoryDeviceOrom = _VudGenInventoryOromOnDevice;
        Tdi.VudFuncGetOromImageCombi = _VudGenGetOromImageCombiLimitedFlashAccess;
    } else if (AccessMode == kBaseDriverAccess) {
        Tdi.VudFuncCheckPhyAccessPossibility = _VudDorvCheckPhyAccessPossibility;
        Tdi.VudFuncCheckImageFwApiVersion = _VudDorvCheckFwApiVersion;
    }
}

}  // namespace

uint32_t _VudDorvInitializeTdiFunctions(VUD_DEVICE *Device, uint32_t InitFlags)
{
    if (Device == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    VUD_TDI_FUNCTIONS &tdi = Device->Tdi;
    if ((InitFlags & VUD_INIT_RECOVERY_MODE) != 0) {
        FillRecovery(Device, InitFlags);
    } else {
        KEP_ADAPTER_HANDLE handle = _VudGetDeviceAdapterHandle(Device);
        const uint64_t macType = handle != nullptr ? KepGetMacType(handle) : 0;
        if (macType == 0) {
            VUD_DORV_LOG_ERROR("VudGetKepAdapterHandle", VUD_DEVICE_ERROR);
            return VUD_DEVICE_ERROR;
        }
        if (macType == KEP_MAC_TYPE_40G_GENERATION_2) {
            FillYth(tdi);
        } else {
            FillOtherMacTypes(tdi);
        }
        FillNormalMode(tdi);
    }
    FillEveryCase(tdi);
    FillAccessMode(tdi, Device->BaseDriverModeUsed);
    return VUD_SUCCESS;
}
