// OEM flow 1: its inventory file read into configuration entries.
#pragma once

#include <cstdint>

#include "vud_list.h"

uint32_t _VudReadConfigFileCustom1(const char *Path, VUD_LIST *ConfigList);
