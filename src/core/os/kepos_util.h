// Random numbers, bit reversal and the banner's copyright year.
#pragma once

#include <cstdint>

void KepInitializeRandomGenerator(void);
uint32_t KepGetRandomNumber(void);
uint32_t KepReverseBits(uint32_t Value, uint32_t Count);
const char *KepGetBannerYear(void);
