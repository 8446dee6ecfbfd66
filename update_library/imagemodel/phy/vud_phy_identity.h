// The PHY identifier of a function, as the PHY NVM file names and the PHY
// sections of a configuration name a PHY.
#pragma once

#include <cstdint>

struct VUD_FUNCTION;

// The identifier is not available now (the PHY record's update is pending,
// or PHYs cannot be reached): callers then treat every PHY of the family
// as a match.
#define VUD_PHY_IDENTIFIER_UNAVAILABLE 26u

// The identifier of the PHY behind the function: 0; 101 for a null argument;
// 26 when it is not available; 123 when the PHY does not answer (device
// 0x15AC); 8 when it cannot be read.
[[nodiscard]] uint32_t _VudGetPhyIdentifier(VUD_FUNCTION *Function, uint32_t *Identifier);
