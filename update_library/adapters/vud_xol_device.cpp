// The 1-gigabit filler.
//
// First version: the family operations are not built yet, so the filler
// stores nothing and every slot keeps the generic filler's value.
#include "vud_xol_device.h"

uint32_t _VudXolInitializeTdiFunctions(VUD_DEVICE *Device)
{
    return Device == nullptr ? VUD_INVALID_PARAMETER : VUD_SUCCESS;
}
