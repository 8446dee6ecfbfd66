// The 100-gigabit filler and interface decider.
//
// First version: the family operations are not built yet, so the filler
// stores nothing and every slot keeps the generic filler's value.
#include "vud_sivo_device.h"

uint32_t _VudSivoInitializeTdiFunctions(VUD_DEVICE *Device, uint32_t)
{
    return Device == nullptr ? VUD_INVALID_PARAMETER : VUD_SUCCESS;
}

uint32_t _VudSivoDetermineDeviceInterface(VUD_DEVICE *Device, uint32_t *Kind)
{
    if (Device == nullptr || Kind == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    *Kind = VUD_INTERFACE_SDK;
    return VUD_SUCCESS;
}
