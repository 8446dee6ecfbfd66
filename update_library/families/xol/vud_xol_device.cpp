// The 1-gigabit filler: the family's entries by MAC type (EEPROM road below
// MAC type 70, flash road from 70), by access mode, and those of every MAC
// type. The family has no recovery-mode variant.
#include "vud_xol_device.h"

#include "kepmactypes.h"
#include "kepoffload.h"
#include "vud_device_runflags.h"
#include "vud_gen_device.h"
#include "vud_log.h"
#include "vud_orom.h"

namespace {

// Library option flag that adds the VPD integrity check of slot 33.
constexpr uint32_t kCheckVpdIntegrity = 0x80;
// Access mode of a device opened by OEM flow 1's customized initialization.
constexpr uint32_t kLimitedFlashAccess = 2;

void FillFlashRoad(VUD_TDI_FUNCTIONS &Tdi)
{
    Tdi.VudFuncCreateNvmImage = _VudGenCreateNvmImage;
    Tdi.VudFuncInventoryNvm = _VudGenInventoryNvm;
    Tdi.VudFuncUpdateNvmImage = _VudGenUpdateNvmImage;
    Tdi.VudFuncGetNvmVersion = _VudGenGetNvmVersion;
    Tdi.VudFuncGetNvmVersionFromImage = _VudXolGetNvmVersionFromImage;
    Tdi.VudFuncVerifyNvm = _VudGenVerifyNvm;
    Tdi.VudFuncUpdateFlash = _VudGenUpdateFlash;
    Tdi.VudFuncValidateImageForUpdate = _VudXolValidateImageForUpdate;
}

void FillEepromRoad(VUD_TDI_FUNCTIONS &Tdi, uint64_t MacType)
{
    Tdi.VudFuncInventoryEeprom = _VudGenInventoryEeprom;
    const bool textVersion = MacType == KEP_MAC_TYPE_1G_64 || MacType == KEP_MAC_TYPE_1G_66;
    Tdi.VudFuncGetNvmVersion = textVersion ? _VudXolGetNvmVersion : _VudGenGetNvmVersion;
    if (MacType >= KEP_MAC_TYPE_1G_66) {
        Tdi.VudFuncGetNvmVersionFromImage = _VudXolGetNvmVersionFromImage;
    }
}

}  // namespace

uint32_t _VudXolInitializeTdiFunctions(VUD_DEVICE *Device)
{
    if (Device == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = _VudGetDeviceAdapterHandle(Device);
    if (handle == nullptr) {
        KEP_LOG_FAILURE(VUD_XOL_LOG_TAG, "VudGetKepAdapterHandle", VUD_DEVICE_ERROR, VudDebugPrint);
        return VUD_DEVICE_ERROR;
    }
    const uint64_t macType = KepGetMacType(handle);
    VUD_TDI_FUNCTIONS &tdi = Device->Tdi;
    if (macType >= KEP_MAC_TYPE_1G_70) {
        FillFlashRoad(tdi);
    } else {
        FillEepromRoad(tdi, macType);
    }
    if (macType == KEP_MAC_TYPE_1G_31 || macType == KEP_MAC_TYPE_1G_70 || macType == KEP_MAC_TYPE_1G_72) {
        tdi.VudFuncGetOromOffset = _VudXolGetOromOffset;
    }
    tdi.VudFuncInventoryOrom = _VudGenInventoryOrom;
    tdi.VudFuncInventoryDeviceOrom = _VudGenInventoryOromCombo;
    tdi.VudFuncCheckNumberOfPhys = _VudGenCheckNumberOfPhysOne;
    tdi.VudFuncIsRoModuleSupported = _VudGenFalse;
    tdi.VudFuncUpdateOrom = _VudGenUpdateOrom;
    tdi.VudFuncOromPostUpdateActions = _VudGenOromPostUpdateActions;
    tdi.VudFuncRestoreDevice = _VudGenRestoreDevice;
    tdi.VudFuncReadPbaFromDevice = _VudXolReadPbaFromDevice;
    tdi.VudFuncReadMacAddress = _VudGenReadMacAddress;
    tdi.VudFuncReadETrackId = _VudGenReadETrackId;
    tdi.VudFuncGetETrackIdFromBuffer = _VudXolGetETrackIdFromBuffer;
    tdi.VudFuncGetRollbackRequiredReset = _VudXolGetRollbackRequiredReset;
    tdi.VudFuncIsResetSupported = _VudXolIsResetSupported;
    tdi.VudFuncIsOromSupported = _VudXolIsOromSupported;
    tdi.VudFuncIsBackupSupported = _VudGenTrue;
    tdi.VudFuncGetCssHeaderSize = _VudGenGetCssHeaderSize;
    tdi.VudFuncGetVpdOffset = _VudGenGetVpdOffset;
    tdi.VudFuncGetVpdOffsetFromBuffer = _VudGenGetVpdOffsetFromBuffer;
    if (VudIsFlagSet(kCheckVpdIntegrity)) {
        tdi.VudFuncCheckVpdIntegrity = _VudGenCheckVpdIntegrity;
    }
    if (Device->BaseDriverModeUsed == kLimitedFlashAccess) {
        tdi.VudFuncVerifyNvm = _VudGenLimitedVerifyNvm;
        tdi.VudFuncInventoryDeviceOrom = _VudGenInventoryOromOnDevice;
        tdi.VudFuncGetOromImageCombi = _VudGenGetOromImageCombiLimitedFlashAccess;
    }
    return VUD_SUCCESS;
}
