// The 10-gigabit filler and interface decider.
//
// First version: the family operations are not built yet, so the filler
// stores the generic VPD-area readers and the recovery operations of a
// device in recovery mode; every other slot keeps the generic filler's
// value.
#include "vud_tesk_device.h"

#include "vud_recovery.h"

#include "vud_device.h"
#include "vud_device_runflags.h"
#include "vud_gen_device.h"

uint32_t _VudTeskInitializeTdiFunctions(VUD_DEVICE *Device, uint32_t InitFlags)
{
    if (Device == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    // A device whose firmware runs in recovery mode is inventoried and
    // written by the generic recovery operations.
    _VudGenInstallRecoveryOperations(Device, InitFlags);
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
