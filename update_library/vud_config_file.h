// The configuration file of the update tool: its BEGIN DEVICE sections read
// into a list of configuration entries, and the release of that list.
#pragma once

#include <cstdint>

#include "vud_list.h"

// Reads the configuration file at Path into the caller's empty list. 0, or
// 2 (configuration file error).
uint32_t _VudReadConfigFileText(const char *Path, VUD_LIST *ConfigList);

// Frees the entries of the list (and what each entry holds), then the list.
void VudFreeConfigList(VUD_LIST *ConfigList);
