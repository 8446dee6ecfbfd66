// The preservation tables of the 40-gigabit family: the configuration
// records its image rules hand out, and the preserve and exclude arrays
// they name, each declared with its record count.
#pragma once

#include "vud_anvm.h"
#include "vud_dorv_preserve.h"
#include "vud_gen_preserve.h"
#include "vud_preserve_tables.h"

// One record per MAC type and NVM structure version, in search order.
#define VUD_DORV_CONFIG_RECORD_COUNT 17u
extern const VUD_DEVICE_CONFIG_RECORD VudDorvConfigRecords[VUD_DORV_CONFIG_RECORD_COUNT];

// Preserve arrays, one per NVM structure version.
extern VUD_PRESERVE_RECORD VudPreserveP1[79];
extern VUD_PRESERVE_RECORD VudPreserveP2[76];
extern VUD_PRESERVE_RECORD VudPreserveP3[76];
extern VUD_PRESERVE_RECORD VudPreserveP4[75];
extern VUD_PRESERVE_RECORD VudPreserveP5[91];
extern VUD_PRESERVE_RECORD VudPreserveP6[90];
extern VUD_PRESERVE_RECORD VudPreserveP7[88];
extern VUD_PRESERVE_RECORD VudPreserveP8[85];
extern VUD_PRESERVE_RECORD VudPreserveP9[87];
extern VUD_PRESERVE_RECORD VudPreserveP10[82];
extern VUD_PRESERVE_RECORD VudPreserveP11[80];
extern VUD_PRESERVE_RECORD VudPreserveP12[74];
extern VUD_PRESERVE_RECORD VudPreserveP13[70];
extern VUD_PRESERVE_RECORD VudPreserveP14[57];
extern VUD_PRESERVE_RECORD VudPreserveP15[63];

// Exclude arrays of the second and the first generation.
extern VUD_PRESERVE_RECORD VudExcludeX1[55];
extern VUD_PRESERVE_RECORD VudExcludeX2[55];
