// Shared helper of the firmware-table files.
#pragma once

#include <cstdint>

// Maps Length bytes at a physical address, copies them out of kernel memory
// and unmaps them; false when the mapping or the copy fails.
bool _KepReadPhysicalMemory(uint64_t PhysicalAddress, void *Buffer, uint32_t Length);
