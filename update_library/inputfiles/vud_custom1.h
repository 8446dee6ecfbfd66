// OEM flow 1: its inventory file read into configuration entries.
#pragma once

#include <cstdint>

#include "vud_list.h"

#include <cstdio>

// Reads the OEM flow 1 input file into the caller's list of configuration
// entries. 0; 101 for null arguments; 4 when the file cannot be opened,
// read or closed. A refused file gives no entry.
[[nodiscard]] uint32_t _VudReadConfigFileCustom1(const char *Path, VUD_LIST *ConfigList);
// The same from an open stream (the fuzz target's entry).
[[nodiscard]] uint32_t _VudReadCustom1Stream(FILE *File, VUD_LIST *ConfigList);

struct VUD_DEVICE;
// The opening of an adapter under OEM flow 1: the normal opening, and when
// the device memory is held by another process a customized attempt.
[[nodiscard]] uint32_t _VudInitializeAdapterCustomer1(VUD_DEVICE *Device);
