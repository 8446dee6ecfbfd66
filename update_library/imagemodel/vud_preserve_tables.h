// The static preservation tables: the preserve arrays of every family and
// NVM structure version, the exclude arrays, the CRC-covered areas and the
// minimal preservation ids, one record per line in their given order. Each
// array is declared with its record count, so that a dropped or added row
// fails to compile; the configuration table that ties them to MAC types is
// VudDeviceConfigTable.
#pragma once

#include "vud_anvm.h"
#include "vud_dorv_preserve.h"
#include "vud_gen_preserve.h"
#include "vud_preserve.h"

// One record: id, location type, Offset1 to Offset3 (Offset4 is 0 in every
// static record), size, mask, attribute and handler; HasValue and Value 0.
#define REC(id, type, o1, o2, o3, size, mask, attr, fn) \
    {{type, o1, o2, o3, 0}, size, 0, 0, mask, id, attr, fn}

// Preserve arrays of the 40-gigabit family (vud_preserve_tables_dorv.cpp).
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

// Preserve arrays of the 1-gigabit and 10-gigabit families
// (vud_preserve_tables.cpp).
extern VUD_PRESERVE_RECORD VudPreserveP16[31];
extern VUD_PRESERVE_RECORD VudPreserveP18[14];
extern VUD_PRESERVE_RECORD VudPreserveP19[18];
extern VUD_PRESERVE_RECORD VudPreserveP20[16];
extern VUD_PRESERVE_RECORD VudPreserveP21[8];
extern VUD_PRESERVE_RECORD VudPreserveP22[8];
extern VUD_PRESERVE_RECORD VudPreserveP23[10];

// Exclude arrays (vud_preserve_tables_exclude.cpp).
extern VUD_PRESERVE_RECORD VudExcludeX1[55];
extern VUD_PRESERVE_RECORD VudExcludeX2[55];
extern VUD_PRESERVE_RECORD VudExcludeX3[35];
extern VUD_PRESERVE_RECORD VudExcludeX4[34];
extern VUD_PRESERVE_RECORD VudExcludeX5[40];
extern VUD_PRESERVE_RECORD VudExcludeX6[8];
extern VUD_PRESERVE_RECORD VudExcludeX7[2];
extern VUD_PRESERVE_RECORD VudExcludeX8[5];
extern VUD_PRESERVE_RECORD VudExcludeX9[7];
extern VUD_PRESERVE_RECORD VudExcludeX10[48];
extern VUD_PRESERVE_RECORD VudExcludeX11[2];
extern VUD_PRESERVE_RECORD VudExcludeX12[6];
