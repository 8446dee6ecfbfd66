// The update loop over the device list and the queries of its outcome: the
// selected-device count, the status-to-exit-code mapping, the reset action a
// finished update needs and whether an update remains.
//
// First version of the loop: no module can be written yet. An empty list has
// nothing to update; no device has been updated, so no reset is needed and
// no further update waits.
#include "vud_device.h"
#include "vud_device_update.h"

namespace {
bool IsEmpty(const VUD_LIST *List) { return VudListGetSize(List) == 0; }
}  // namespace

uint32_t VudUpdateDevices(VUD_LIST *DeviceList)
{
    if (DeviceList == nullptr) {
        return VudStatusToErrorCode(VUD_INVALID_PARAMETER, VUD_UPDATE_ERROR);
    }
    return IsEmpty(DeviceList) ? VUD_SUCCESS : VudStatusToErrorCode(VUD_NOT_SUPPORTED, VUD_UPDATE_ERROR);
}

uint32_t VudCountDeviceNumberByState(VUD_LIST *DeviceList, uint32_t Mask, uint32_t *Count)
{
    if (DeviceList == nullptr || Count == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    for (VUD_LIST_NODE *node = VudListGetHead(DeviceList); node != nullptr; node = VudListGetNext(node)) {
        const VUD_DEVICE *device = static_cast<const VUD_DEVICE *>(VudListGetItemData(node));
        if (device == nullptr) {
            continue;
        }
        if ((device->Flags & Mask) != 0) {
            (*Count)++;
        }
    }
    return VUD_SUCCESS;
}

uint32_t VudStatusToErrorCode(uint32_t Status, uint32_t Fallback)
{
    return Status < VUD_NOT_SUPPORTED ? Status : Fallback;
}

const char *VudGetExitResetAction(VUD_LIST *) { return ""; }

uint32_t VudIsNextUpdateAvailable(VUD_LIST *DeviceList, bool *Next)
{
    if (DeviceList == nullptr || Next == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    *Next = false;
    return VUD_SUCCESS;
}

uint32_t VudNextUpdateAvailable(VUD_LIST *DeviceList, bool *Available)
{
    if (DeviceList == nullptr || Available == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    *Available = false;
    return VUD_SUCCESS;
}
