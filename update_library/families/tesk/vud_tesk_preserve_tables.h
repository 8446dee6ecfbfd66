// The preservation tables of the 10-gigabit family: the configuration
// records its image rules hand out, and the preserve and exclude arrays
// they name, each declared with its record count.
#pragma once

#include "vud_anvm.h"
#include "vud_gen_preserve.h"
#include "vud_preserve_tables.h"

// One record per MAC type, in search order.
#define VUD_TESK_CONFIG_RECORD_COUNT 6u
extern const VUD_DEVICE_CONFIG_RECORD VudTeskConfigRecords[VUD_TESK_CONFIG_RECORD_COUNT];

extern VUD_PRESERVE_RECORD VudPreserveP16[31];
extern VUD_PRESERVE_RECORD VudPreserveP18[14];
extern VUD_PRESERVE_RECORD VudPreserveP19[18];

extern VUD_PRESERVE_RECORD VudExcludeX3[35];
extern VUD_PRESERVE_RECORD VudExcludeX4[34];
extern VUD_PRESERVE_RECORD VudExcludeX5[40];
extern VUD_PRESERVE_RECORD VudExcludeX6[8];
extern VUD_PRESERVE_RECORD VudExcludeX7[2];
