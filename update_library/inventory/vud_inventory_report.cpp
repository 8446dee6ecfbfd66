// The reports written from the device list: the text inventory into the
// log, the inventory and update XML file, and the two OEM flows' XML files.
#include "vud_device.h"
#include "vud_device_inventory.h"
#include "vud_inventory_text.h"
#include "vud_inventory_xml.h"

uint32_t VudLogInventory(VUD_LIST *DeviceList, const char *FileName, uint32_t Kind)
{
    if (Kind > VUD_REPORT_OEM_FLOW3) {
        return VUD_GENERIC_ERROR;
    }
    if (DeviceList == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    const char *path = FileName != nullptr ? FileName : "";
    switch (Kind) {
    case VUD_REPORT_TEXT: return _VudLogInventoryText(DeviceList);
    case VUD_REPORT_XML: return _VudLogInventoryXml(DeviceList, path);
    case VUD_REPORT_OEM_FLOW1: return _VudLogInventoryXmlCustom1(DeviceList, path);
    default: return _VudLogInventoryXmlCustom3(DeviceList, path);
    }
}
