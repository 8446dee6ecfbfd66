// Command-line parsing of the NVM settings file, shared with its reader.
#pragma once

#include "vud_settings_file.h"

// The head of a command line: TLV type, offset, optional mask and ":";
// advances *Walk past the ":". 0 or 43.
[[nodiscard]] uint32_t _VudParseCommandString(const char **Walk, VUD_NVM_SETTINGS_ITEM *Item);
// A whole command line into Item (values allocated). 0, 43 or 103.
[[nodiscard]] uint32_t _VudParseNvmSettingsCommand(const char *Line, VUD_NVM_SETTINGS_ITEM *Item);
