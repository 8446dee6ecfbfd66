// The inventory of the device list, the availability check of the updates,
// and the inventory reports.
#pragma once

#include <cstdint>

#include "vud_list.h"

#define VUD_INVENTORY_PRE_UPDATE 0u
#define VUD_INVENTORY_POST_UPDATE 1u

[[nodiscard]] uint32_t VudInventoryDevices(VUD_LIST *DeviceList, uint32_t Mode);
[[nodiscard]] uint32_t VudCheckUpdateAvailability(VUD_LIST *DeviceList, VUD_LIST *ConfigList);

// Reports of the device list: kind 0 the text inventory into the log, 1 the
// inventory and update XML file, 2 the OEM flow 1 discovery report, 3 the OEM
// flow 3 XML file.
#define VUD_REPORT_TEXT 0u
#define VUD_REPORT_XML 1u
#define VUD_REPORT_OEM_FLOW1 2u
#define VUD_REPORT_OEM_FLOW3 3u
[[nodiscard]] uint32_t VudLogInventory(VUD_LIST *DeviceList, const char *FileName, uint32_t Kind);
