// Line parsers of the EEPROM map file, shared by its keyword tables.
#pragma once

#include "vud_eepmap_file.h"

// Each fills the body of Item from one trimmed data line; 131 (or 103) with
// the line's message on failure.
[[nodiscard]] uint32_t _VudParseNvmMapLocation(const char *Text, uint32_t Kind, VUD_NVMMAP_ITEM *Item);
[[nodiscard]] uint32_t _VudParseNvmMapLocationValue(const char *Text, uint32_t Kind, VUD_NVMMAP_ITEM *Item);
[[nodiscard]] uint32_t _VudParseNvmMapVpd(const char *Text, VUD_NVMMAP_ITEM *Item);
[[nodiscard]] uint32_t _VudParseNvmMapVpdValue(const char *Text, VUD_NVMMAP_ITEM *Item);
[[nodiscard]] uint32_t _VudParseNvmMapTlvPreserve(const char *Text, VUD_NVMMAP_ITEM *Item);
[[nodiscard]] uint32_t _VudParseNvmMapTlvOverwrite(const char *Text, VUD_NVMMAP_ITEM *Item);
