// The port tool's word access to a device's shadow RAM: reads and writes of
// single words and of word runs on the device's main adapter, through the
// access layer's EEPROM routines. Offsets are 16-bit word addresses.
// Missing arguments give 2, access-layer failures 3.
#pragma once

#include <cstdint>

#include "kord_devices.h"

// What the word routines answer for a missing device, handle or buffer: the
// status value of an empty operation, which the callers pass on.
constexpr KORD_STATUS KORD_HW_MISSING_ARGUMENT = KORD_NOT_IMPLEMENTED;

KORD_STATUS _KordReadShadowram16(KORD_DEVICE *Device, uint32_t Address, uint16_t *Value);
KORD_STATUS _KordReadShadowramBuffer16(KORD_DEVICE *Device, uint32_t Address, uint16_t *Words, uint32_t Count);
KORD_STATUS _KordWriteShadowram16(KORD_DEVICE *Device, uint32_t Address, uint16_t Value);
// Writes the words one by one at consecutive addresses; the first failure stops.
KORD_STATUS _KordWriteShadowramBuffer16(KORD_DEVICE *Device, uint32_t Address, const uint16_t *Words, uint32_t Count);
