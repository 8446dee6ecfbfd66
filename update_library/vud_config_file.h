// The configuration file of the update tool: its BEGIN DEVICE sections read
// into a list of configuration entries, and the release of that list.
#pragma once

#include "vud_list.h"

// Frees the entries of the list (and what each entry holds), then the list.
void VudFreeConfigList(VUD_LIST *ConfigList);
