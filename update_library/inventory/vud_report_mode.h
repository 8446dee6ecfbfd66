// What the XML report reads of the run: the report mode (whether it reports
// an inventory or an update; the inventory and the update loop set it) and
// the queries of the update loop's outcome, which the update loop answers
// (update/vud_update.cpp, vud_update_outcome.cpp).
#pragma once

#include <cstdint>

#include "vud_list.h"

// The report mode of the XML report: 0 after an inventory, 1 after an update.
#define VUD_REPORT_MODE_INVENTORY 0u
#define VUD_REPORT_MODE_UPDATE 1u
void _VudSetReportMode(uint32_t Mode);
uint32_t _VudGetReportMode(void);
// Test support: the report mode as at start.
void _VudResetUpdateStateForTest(void);

// The number of devices with any of the flags of the mask, added to Count.
[[nodiscard]] uint32_t VudCountDeviceNumberByState(VUD_LIST *DeviceList, uint32_t Mask, uint32_t *Count);
// Whether an updated device needs a further run after its reset.
[[nodiscard]] uint32_t VudIsNextUpdateAvailable(VUD_LIST *DeviceList, bool *Next);
