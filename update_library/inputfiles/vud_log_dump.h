// Debug dumps of the parsed input files: the configuration entries, the NVM
// settings commands and the EEPROM map records, one debug line per field
// through VudDebugPrint. The readers call them after their real pass.
#pragma once

#include "vud_list.h"

// List of VUD_CONFIG_DEVICE; stops at the first node without data.
void VudDumpConfigList(const VUD_LIST *ConfigList);
// List of VUD_NVM_SETTINGS_ITEM; a node without data is reported and skipped.
void VudDumpNvmSettingsList(const VUD_LIST *SettingsList);
// List of VUD_NVMMAP_ITEM; a node without data is reported and skipped.
void VudDumpNvmMapList(const VUD_LIST *MapList);
