// The run flags the front end sets from its options and the base-driver mode
// switch: process-wide words of the library that the device flow tests.
#include "vud_device.h"

namespace {

uint32_t g_runFlags = 0;
uint8_t g_baseDriverModeAllowed = 1;

}  // namespace

void VudSetFlag(uint32_t Mask) { g_runFlags |= Mask; }

void VudClearFlag(uint32_t Mask) { g_runFlags &= ~Mask; }

bool VudIsFlagSet(uint32_t Mask) { return (g_runFlags & Mask) == Mask; }

void VudSetBaseDriverModeAllowed(uint8_t Allowed) { g_baseDriverModeAllowed = Allowed; }

uint8_t VudIsBaseDriverModeAllowed(void) { return g_baseDriverModeAllowed; }

void _VudResetRunFlagsForTest(void)
{
    g_runFlags = 0;
    g_baseDriverModeAllowed = 1;
}
