// The update library's input files: the choice of reader by file kind.
#pragma once

#include <cstdint>

#include "vud_list.h"

// Kinds of VudReadConfigFile.
#define VUD_CONFIG_KIND_TEXT 0u     // the configuration file
#define VUD_CONFIG_KIND_CUSTOM1 1u  // the OEM flow 1 inventory file

// Reads a configuration file of the kind into the list of entries. 0; 1 for
// another kind; the reader's status otherwise.
uint32_t VudReadConfigFile(const char *FileName, VUD_LIST *ConfigList, uint32_t Kind);
