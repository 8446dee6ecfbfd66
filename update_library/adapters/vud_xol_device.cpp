// The 1-gigabit filler.
//
// The family operations are not built yet; the filler stores the generic
// VPD-area readers, and every other slot keeps the generic filler's value.
#include "vud_xol_device.h"

#include "vud_gen_device.h"

uint32_t _VudXolInitializeTdiFunctions(VUD_DEVICE *Device)
{
    if (Device == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    Device->Tdi.VudFuncGetVpdOffset = _VudGenGetVpdOffset;
    Device->Tdi.VudFuncGetVpdOffsetFromBuffer = _VudGenGetVpdOffsetFromBuffer;
    return VUD_SUCCESS;
}
