// Configuration matching: marks the functions no configuration entry lists
// and hands each device the settings of the entry that matches it.
//
// First version: devices carry no PCI identity yet, so nothing can be
// matched; an empty device list has nothing to match.
#include "vud_device.h"

uint32_t VudMarkFunctionsShouldNotBeInitialized(VUD_LIST *DeviceList, VUD_LIST *ConfigList)
{
    if (DeviceList == nullptr || ConfigList == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    return VUD_SUCCESS;
}

uint32_t VudUpdateDevicesList(VUD_LIST *DeviceList, VUD_LIST *ConfigList, uint32_t)
{
    if (DeviceList == nullptr || ConfigList == nullptr) {
        return VUD_GENERIC_ERROR;
    }
    return VudListGetSize(DeviceList) == 0 ? VUD_SUCCESS : VudStatusToErrorCode(VUD_NOT_SUPPORTED, 1);
}
