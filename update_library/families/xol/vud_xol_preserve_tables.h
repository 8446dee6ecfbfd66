// The preservation tables of the 1-gigabit family: the configuration
// records its image rules hand out, and the preserve and exclude arrays
// they name, each declared with its record count.
#pragma once

#include "vud_gen_preserve.h"
#include "vud_preserve_tables.h"

// One record per MAC type, in search order.
#define VUD_XOL_CONFIG_RECORD_COUNT 6u
extern const VUD_DEVICE_CONFIG_RECORD VudXolConfigRecords[VUD_XOL_CONFIG_RECORD_COUNT];

extern VUD_PRESERVE_RECORD VudPreserveP20[16];
extern VUD_PRESERVE_RECORD VudPreserveP21[8];
extern VUD_PRESERVE_RECORD VudPreserveP22[8];
extern VUD_PRESERVE_RECORD VudPreserveP23[10];

extern VUD_PRESERVE_RECORD VudExcludeX8[5];
extern VUD_PRESERVE_RECORD VudExcludeX9[7];
extern VUD_PRESERVE_RECORD VudExcludeX10[48];
extern VUD_PRESERVE_RECORD VudExcludeX11[2];
extern VUD_PRESERVE_RECORD VudExcludeX12[6];
