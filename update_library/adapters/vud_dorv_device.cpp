// The 40-gigabit filler.
//
// The family operations are not built yet; the filler stores the generic
// VPD-area readers (the device's own only outside recovery mode), and every
// other slot keeps the generic filler's value.
#include "vud_dorv_device.h"

#include "vud_gen_device.h"

uint32_t _VudDorvInitializeTdiFunctions(VUD_DEVICE *Device, uint32_t InitFlags)
{
    if (Device == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    if ((InitFlags & VUD_INIT_RECOVERY_MODE) == 0) {
        Device->Tdi.VudFuncGetVpdOffset = _VudGenGetVpdOffset;
    }
    Device->Tdi.VudFuncGetVpdOffsetFromBuffer = _VudGenGetVpdOffsetFromBuffer;
    return VUD_SUCCESS;
}
