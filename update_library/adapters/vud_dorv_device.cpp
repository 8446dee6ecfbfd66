// The 40-gigabit filler.
//
// First version: the family operations are not built yet, so the filler
// stores the generic VPD-area readers (the device's own only outside
// recovery mode) and the recovery operations of a device in recovery mode;
// every other slot keeps the generic filler's value.
#include "vud_dorv_device.h"

#include "vud_gen_device.h"
#include "vud_recovery.h"

uint32_t _VudDorvInitializeTdiFunctions(VUD_DEVICE *Device, uint32_t InitFlags)
{
    if (Device == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    // A device whose firmware runs in recovery mode is inventoried and
    // written by the generic recovery operations.
    _VudGenInstallRecoveryOperations(Device, InitFlags);
    if ((InitFlags & VUD_INIT_RECOVERY_MODE) == 0) {
        Device->Tdi.VudFuncGetVpdOffset = _VudGenGetVpdOffset;
    }
    Device->Tdi.VudFuncGetVpdOffsetFromBuffer = _VudGenGetVpdOffsetFromBuffer;
    return VUD_SUCCESS;
}
