// The transmit offloads of a 40-gigabit data descriptor: the header
// lengths and checksum kinds of its second word and, for segmentation, the
// context descriptor sent ahead of it.
#pragma once

#include <cstdint>

#include "kephandle.h"

// Whether the offload mode asks for a checksum or for segmentation.
bool _KepDorvTransmitOffloadsActive(KEP_ADAPTER_HANDLE Handle);
// Fills the offload fields of the data descriptor (16 bytes) and, when a
// context descriptor must go first, the context descriptor (16 bytes):
// true then.
bool _KepDorvSetupOffloadsInDescriptor(KEP_ADAPTER_HANDLE Handle, uint8_t *Data, uint8_t *Context);
