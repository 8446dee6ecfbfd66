// The update loop over the device list and the queries of its outcome.
#pragma once

#include <cstdint>

#include "vud_list.h"
#include "vud_report_mode.h"
#include "vud_status.h"

[[nodiscard]] uint32_t VudUpdateDevices(VUD_LIST *DeviceList);
const char *VudGetExitResetAction(VUD_LIST *DeviceList);
[[nodiscard]] uint32_t VudNextUpdateAvailable(VUD_LIST *DeviceList, bool *Available);
