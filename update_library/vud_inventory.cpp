// Inventory of the device list, the update-availability check and the
// reports written from the list.
//
// First version: no module of a device can be read yet. An empty list has
// nothing to inventory or report in text; the files of the reports are not
// written yet ("not supported").
#include "vud_device.h"

namespace {
bool IsEmpty(const VUD_LIST *List) { return VudListGetSize(List) == 0; }
}  // namespace

uint32_t VudInventoryDevices(VUD_LIST *DeviceList, uint32_t Mode)
{
    if (Mode != VUD_INVENTORY_PRE_UPDATE && Mode != VUD_INVENTORY_POST_UPDATE) {
        return VUD_GENERIC_ERROR;
    }
    if (DeviceList == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    return IsEmpty(DeviceList) ? VUD_SUCCESS : VUD_NOT_SUPPORTED;
}

uint32_t VudCheckUpdateAvailability(VUD_LIST *DeviceList, VUD_LIST *ConfigList)
{
    if (DeviceList == nullptr || ConfigList == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    return IsEmpty(DeviceList) ? VUD_SUCCESS : VudStatusToErrorCode(VUD_NOT_SUPPORTED, VUD_INVENTORY_ERROR);
}

uint32_t VudLogInventory(VUD_LIST *DeviceList, const char *, uint32_t Kind)
{
    if (Kind > VUD_REPORT_OEM_FLOW3) {
        return VUD_GENERIC_ERROR;
    }
    if (DeviceList == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    if (Kind == VUD_REPORT_TEXT && IsEmpty(DeviceList)) {
        return VUD_SUCCESS;
    }
    return VUD_NOT_SUPPORTED;
}
