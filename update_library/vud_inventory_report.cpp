// The reports written from the device list: the text inventory into the
// log; the XML and OEM reports are written by their own writers.
#include "vud_device.h"
#include "vud_device_inventory.h"
#include "vud_inventory_text.h"

uint32_t VudLogInventory(VUD_LIST *DeviceList, const char *, uint32_t Kind)
{
    if (Kind > VUD_REPORT_OEM_FLOW3) {
        return VUD_GENERIC_ERROR;
    }
    if (DeviceList == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    if (Kind == VUD_REPORT_TEXT) {
        return _VudLogInventoryText(DeviceList);
    }
    return VUD_NOT_SUPPORTED;
}
