// The device list: one device record per adapter of the host, each with the
// records of its PCI functions.
//
// First version: the adapter list of the diagnostics library is not built
// yet, so the host shows no supported adapter and the list stays empty; the
// release routines and the mode actions already work on whatever the list
// holds.
#include "vud_device.h"

#include "vud_log.h"

uint32_t VudGetDevicesList(VUD_LIST *DeviceList)
{
    if (DeviceList == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    VUD_LOG_CALL_ERROR("BroxGenerateAdapterList", VUD_DEVICE_NOT_FOUND);
    return VUD_DEVICE_NOT_FOUND;
}

uint32_t VudFreeDevicesList(VUD_LIST *DeviceList, bool)
{
    if (DeviceList == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    for (VUD_LIST_NODE *node = VudListGetHead(DeviceList); node != nullptr; node = VudListGetNext(node)) {
        VUD_DEVICE *device = static_cast<VUD_DEVICE *>(VudListGetItemData(node));
        if (device == nullptr) {
            break;
        }
        VudListFree(&device->FunctionList);
        device->DefaultFunction = nullptr;
    }
    return VudListFree(DeviceList);
}

void VudFreeAdapterList(void) {}

void VudSetActionByMode(VUD_LIST *, uint32_t, uint64_t)
{
    // The device records carry no module actions yet: nothing to set.
}
