// The generic filler, the interface decider and the constant defaults.
#include "vud_gen_device.h"

#include "vud_orom.h"

uint32_t _VudGenInitializeTdiFunctions(VUD_DEVICE *Device)
{
    if (Device == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    VUD_TDI_FUNCTIONS &tdi = Device->Tdi;
    tdi.VudFuncUpdateSequence = _VudGenUpdateSequence;
    tdi.VudFuncReadEeprom16 = _VudGenReadEeprom16;
    tdi.VudFuncReadEepromBuffer16 = _VudGenReadEepromBuffer16;
    tdi.VudFuncReadFlash16 = _VudGenReadFlash16;
    tdi.VudFuncWriteEeprom16 = _VudGenWriteEeprom16;
    tdi.VudFuncInventoryEepromPostUpdate = _VudGenInventoryEepromPostUpdate;
    tdi.VudFuncInventoryOromPostUpdate = _VudGenInventoryOromPostUpdate;
    tdi.VudFuncInventoryVpdPostUpdate = _VudGenInventoryVpdPostUpdate;
    tdi.VudFuncIsFlashSupported = _VudGenIsFlashSupported;
    tdi.VudFuncIsSamePhy = _VudGenIsSamePhy;
    tdi.VudFuncGetOromImageCombi = _VudGenGetOromImageCombi;
    return VUD_SUCCESS;
}

uint32_t _VudGenDetermineDeviceInterface(uint32_t *Kind)
{
    if (Kind == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    *Kind = VUD_INTERFACE_SDK;
    return VUD_SUCCESS;
}

bool _VudGenFalse(VUD_DEVICE *) { return false; }

bool _VudGenTrue(VUD_DEVICE *) { return true; }

uint32_t _VudGenCheckNumberOfPhysOne(VUD_FUNCTION *) { return 1; }

uint32_t _VudGenGetCssHeaderSize(VUD_DEVICE *Device, uint32_t *Size)
{
    // The CSS header of a signed module: 330 16-bit words.
    constexpr uint32_t kCssHeaderWords = 330;
    if (Device == nullptr || Size == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    *Size = kCssHeaderWords;
    return VUD_SUCCESS;
}
