// The 10-gigabit filler and interface decider.
//
// The family operations are not built yet; the filler stores the generic
// VPD-area readers, and every other slot keeps the generic filler's value.
#include "vud_tesk_device.h"

#include "vud_device.h"
#include "vud_device_runflags.h"
#include "vud_gen_device.h"

uint32_t _VudTeskInitializeTdiFunctions(VUD_DEVICE *Device, uint32_t)
{
    if (Device == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    Device->Tdi.VudFuncGetVpdOffset = _VudGenGetVpdOffset;
    Device->Tdi.VudFuncGetVpdOffsetFromBuffer = _VudGenGetVpdOffsetFromBuffer;
    return VUD_SUCCESS;
}

uint32_t _VudTeskDetermineDeviceInterface(VUD_DEVICE *Device, uint32_t *Kind)
{
    if (Device == nullptr || Kind == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    if (VudIsFlagSet(VUD_RUN_IF_DEVLINK)) {
        *Kind = 0;
        return VUD_BASE_DRIVER_FEATURE_UNSUPPORTED;
    }
    *Kind = VUD_INTERFACE_SDK;
    return VUD_SUCCESS;
}
