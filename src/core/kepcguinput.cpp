// The CGU input configuration answer as the module's record.
#include "kepcguinput.h"

#include "kepbytes.h"

namespace {
bool Bit(uint32_t Value, uint32_t N) { return ((Value >> N) & 1u) != 0; }
} // namespace

void KepDecodeCguInputConfig(const uint8_t *Answer, KEP_CGU_INPUT_CONFIG *Config)
{
    Config->Status = Answer[1];
    Config->Type = Answer[2];
    Config->Flag0 = Bit(Answer[3], 0);
    Config->Flag2 = Bit(Answer[3], 2);
    Config->Flag3 = Bit(Answer[3], 3);
    Config->Flag7 = Bit(Answer[3], 7);
    Config->Frequency = KepGetLe32(Answer + 4);
    Config->PhaseDelay = KepGetLe32(Answer + 8);
    Config->Sync5 = Bit(Answer[12], 5);
}
