// The PHY identifier of a function, as the PHY NVM file names and the PHY
// sections of a configuration name a PHY.
#pragma once

#include <cstdint>

struct VUD_FUNCTION;

// The identifier of the PHY behind the function. First version: no PHY
// identifier is read yet; answers 100 (not supported), 101 for a null
// argument, and leaves the identifier 0.
uint32_t _VudGetPhyIdentifier(VUD_FUNCTION *Function, uint32_t *Identifier);
