// The update loop over the device list and the queries of its outcome.
#pragma once

#include <cstdint>

#include "vud_list.h"

[[nodiscard]] uint32_t VudUpdateDevices(VUD_LIST *DeviceList);
[[nodiscard]] uint32_t VudCountDeviceNumberByState(VUD_LIST *DeviceList, uint32_t Mask, uint32_t *Count);
[[nodiscard]] uint32_t VudStatusToErrorCode(uint32_t Status, uint32_t Fallback);
const char *VudGetExitResetAction(VUD_LIST *DeviceList);
[[nodiscard]] uint32_t VudIsNextUpdateAvailable(VUD_LIST *DeviceList, bool *Next);
[[nodiscard]] uint32_t VudNextUpdateAvailable(VUD_LIST *DeviceList, bool *Available);
// The report mode of the XML report: 0 after an inventory, 1 after an update.
#define VUD_REPORT_MODE_INVENTORY 0u
#define VUD_REPORT_MODE_UPDATE 1u
void _VudSetReportMode(uint32_t Mode);
struct VUD_DEVICE;
// Whether the device's two-bank activation finished with a failure, leaving
// the old image running.
bool _VudIsActivationFailed(const VUD_DEVICE *Device);
uint32_t _VudGetReportMode(void);
// Test support: the report mode as at start.
void _VudResetUpdateStateForTest(void);
