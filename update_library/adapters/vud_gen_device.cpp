// The generic filler and interface decider.
//
// First version: the generic operations are not built yet, so the filler
// stores only the option-ROM combination of slot 40; every other slot keeps
// its empty answer until the family filler runs.
#include "vud_gen_device.h"

#include "vud_orom.h"

uint32_t _VudGenInitializeTdiFunctions(VUD_DEVICE *Device)
{
    if (Device == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    Device->Tdi.VudFuncGetOromImageCombi = _VudGenGetOromImageCombi;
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
