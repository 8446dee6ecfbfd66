// EEPROM and shadow RAM word entry points of the access layer that the image
// helpers call. Offsets and counts are in 16-bit words.
#pragma once

#include <cstdint>

#include "kephandle.h"
#include "kepstatus.h"

KEP_STATUS KepReadEeprom16(KEP_ADAPTER_HANDLE Handle, uint32_t WordOffset, uint16_t *Value);
KEP_STATUS KepWriteEeprom16(KEP_ADAPTER_HANDLE Handle, uint32_t WordOffset, uint16_t Value);
KEP_STATUS KepUpdateEepromChecksum(KEP_ADAPTER_HANDLE Handle);
