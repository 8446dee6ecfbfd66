// The CGU input configuration answer (16 bytes) as the module's record,
// read alike on both time-sync families.
#pragma once

#include <cstdint>

#include "kepfirmwarerecords.h"

constexpr uint32_t KEP_CGU_INPUT_ANSWER_BYTES = 16;

// Status, type, the flag byte, frequency, phase delay and bit 5 of the sync
// byte from Answer; Sync6 is left to the family, which reads it from a bit of
// its own.
void KepDecodeCguInputConfig(const uint8_t *Answer, KEP_CGU_INPUT_CONFIG *Config);
