// OEM flow 1: its inventory file read into configuration entries.
#pragma once

#include <cstdint>

#include "vud_list.h"

[[nodiscard]] uint32_t _VudReadConfigFileCustom1(const char *Path, VUD_LIST *ConfigList);

struct VUD_DEVICE;
// The opening of an adapter under OEM flow 1: the normal opening, and when
// the device memory is held by another process a customized attempt.
[[nodiscard]] uint32_t _VudInitializeAdapterCustomer1(VUD_DEVICE *Device);
