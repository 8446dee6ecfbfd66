// Opt-in of the minimum security revision and the VPD template update over
// the selected devices.
//
// First version: an empty list has nothing to change; a list with devices
// answers "not supported".
#include "vud_device_optin.h"
#include "vud_status.h"

namespace {
uint32_t FirstVersionAnswer(const VUD_LIST *DeviceList)
{
    if (DeviceList == nullptr) {
        return VUD_INVENTORY_ERROR;
    }
    return VudListGetSize(DeviceList) == 0 ? VUD_SUCCESS : VUD_NOT_SUPPORTED;
}
}  // namespace

uint32_t VudOptIn(VUD_LIST *DeviceList) { return FirstVersionAnswer(DeviceList); }

uint32_t VudUpdateVpd(VUD_LIST *DeviceList) { return FirstVersionAnswer(DeviceList); }
