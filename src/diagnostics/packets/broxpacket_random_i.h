// The random values of the packet library: _BroxRandom, or the source a
// test has put in front of it.
#pragma once

#include <cstdint>

uint32_t _BroxPacketRandom(void);
