// The 40-gigabit filler.
//
// First version: the family operations are not built yet, so the filler
// stores nothing and every slot keeps the generic filler's value.
#include "vud_dorv_device.h"

uint32_t _VudDorvInitializeTdiFunctions(VUD_DEVICE *Device, uint32_t)
{
    return Device == nullptr ? VUD_INVALID_PARAMETER : VUD_SUCCESS;
}
