// Zeroed device DMA memory of the protocol-engine entry points.
#pragma once

#include <cstdint>

#include "kepadapter.h"

void *_KepDorvPeDma(KEP_ADAPTER_HANDLE Handle, uint32_t Bytes, uint32_t Alignment, uint64_t *Physical);
// Frees a block (none: nothing).
void _KepDorvPeFreeDma(KEP_ADAPTER_HANDLE Handle, void *Va);
