// Small utilities of the access layer: the 48-bit linear congruential
// pseudo-random generator, a bit reverser, the banner year and the system
// time.
#include <cstring>

#include "esxinlibrary_i.h"
#include "kep_platform.h"
#include "kepos_time.h"
#include "kepos_util.h"

namespace {
constexpr uint64_t kInitialState = 0x5555555555ull;
constexpr uint64_t kStateMask = (1ull << 48) - 1;

uint64_t g_state = kInitialState;
bool g_seeded = false;
char g_bannerYear[5];

uint32_t Step(void)
{
    g_state = (g_state * 0x5DEECE66Dull + 0xBull) & kStateMask;
    return static_cast<uint32_t>(g_state >> 15) & 0x7FFFFFFFu;
}
} // namespace

void KepInitializeRandomGenerator(void)
{
    if (g_seeded) {
        return;
    }
    g_state = static_cast<uint64_t>(KepPlatGetWallTime()) & kStateMask;
    Step();
    g_seeded = true;
}

uint32_t KepGetRandomNumber(void)
{
    KepInitializeRandomGenerator();
    return Step();
}

uint32_t KepReverseBits(uint32_t Value, uint32_t Count)
{
    if (Count > 32) {
        Count = 32;
    }
    uint32_t result = 0;
    for (uint32_t i = 0; i < Count; i++) {
        if ((Value >> i) & 1u) {
            result |= 1u << (Count - 1 - i);
        }
    }
    return result;
}

const char *KepGetBannerYear(void)
{
    std::memcpy(g_bannerYear, "2025", sizeof(g_bannerYear));
    return g_bannerYear;
}

uint64_t KepGetSystemTime(void) { return static_cast<uint64_t>(KepPlatGetWallTime()); }

void _KepResetDebugUtilitiesStateForTest(void)
{
    g_state = kInitialState;
    g_seeded = false;
}
