// Device initialization: opens each listed function's adapter, fills the
// device's operation table and reads its NVM facts.
//
// First version: the adapters cannot be opened yet; an empty list has nothing
// to initialize, a list with devices answers "not supported".
#include "vud_device.h"

#include "vud_log.h"

uint32_t VudInitializeDevices(VUD_LIST *DeviceList)
{
    if (DeviceList == nullptr) {
        VUD_LOG_CALL_ERROR("Invalid input params", VUD_INVALID_PARAMETER);
        return VUD_INVALID_PARAMETER;
    }
    return VudListGetSize(DeviceList) == 0 ? VUD_SUCCESS : VUD_NOT_SUPPORTED;
}
