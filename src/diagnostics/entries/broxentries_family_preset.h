// The preconfigured loopback parameter set the 10- and 40-gigabit families
// run their preconfigured loopback tests on.
#pragma once

#include "broxapi.h"

// The library's preconfigured loopback set with random packets of 64 to
// 4,096 bytes and a missed packet left to the family's engine to retry.
BROX_TXRX_PARAMETERS BroxFamilyPreconfiguredLoopbackPreset(void);
