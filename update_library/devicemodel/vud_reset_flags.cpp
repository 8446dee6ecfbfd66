// The reset-flag words of devices and functions.
#include "vud_reset_flags.h"

#include "vud_log.h"

void VudSetResetFlag(uint32_t *Word, uint32_t Bits)
{
    if (Word == nullptr) {
        VudDebugPrint("VudSetResetFlag error\n");
        return;
    }
    *Word |= Bits;
}

void VudUnsetResetFlag(uint32_t *Word, uint32_t Bits)
{
    if (Word == nullptr) {
        VudDebugPrint("VudUnsetResetFlag error\n");
        return;
    }
    *Word &= ~Bits;
}

bool VudIsResetFlagSet(uint32_t Word, uint32_t Bits) { return (Word & Bits) != 0; }
