// The configuration applied to the device list: which functions are not to
// be initialized, and the copy of the matching entries into the records.
#pragma once

#include <cstdint>

#include "vud_list.h"

[[nodiscard]] uint32_t VudMarkFunctionsShouldNotBeInitialized(VUD_LIST *DeviceList, VUD_LIST *ConfigList);
[[nodiscard]] uint32_t VudUpdateDevicesList(VUD_LIST *DeviceList, VUD_LIST *ConfigList, uint32_t KeepFlags);
