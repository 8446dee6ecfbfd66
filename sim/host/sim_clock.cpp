// Monotonic and wall clocks of the simulated host, real or virtual.
#include <ctime>

#include "kep_platform.h"
#include "kep_platform_wait.h"
#include "sim_control.h"
#include "sim_host.h"

namespace {
bool g_virtual = false;
uint64_t g_virtualNow = 0;
uint64_t g_waits = 0;
uint64_t g_realWaitNanoseconds = 0;
} // namespace

void SimClockUseVirtual(bool on)
{
    g_virtual = on;
    g_virtualNow = 1000000000ull;
    g_waits = 0;
}

void SimClockStartVirtualAtRealTime(void)
{
    uint64_t now = 0;
    if (KepPlatGetClock(KEP_PLAT_CLOCK_MONOTONIC, &now) != 0) {
        now = 1000000000ull;
    }
    SimClockUseVirtual(true);
    g_virtualNow = now;
}

bool SimClockIsVirtual(void) { return g_virtual; }

uint64_t SimClockNow(void) { return g_virtualNow; }

uint64_t SimClockSeamNow(void)
{
    uint64_t now = 0;
    (void)KepPlatGetClock(KEP_PLAT_CLOCK_MONOTONIC, &now);
    return now;
}

uint64_t SimClockWaitCount(void) { return g_waits; }

uint64_t SimClockRealWaitNanoseconds(void) { return g_realWaitNanoseconds; }

int KepPlatGetClock(int clock, uint64_t *nanoseconds)
{
    if (nanoseconds == nullptr) {
        return -1;
    }
    if (g_virtual) {
        *nanoseconds = g_virtualNow;
        return 0;
    }
    struct timespec now = {};
    if (clock_gettime(clock == KEP_PLAT_CLOCK_MONOTONIC ? CLOCK_MONOTONIC : CLOCK_REALTIME, &now) != 0) {
        return -1;
    }
    *nanoseconds = static_cast<uint64_t>(now.tv_sec) * 1000000000ull + static_cast<uint64_t>(now.tv_nsec);
    return 0;
}

void KepPlatWaitUntil(uint64_t targetNanoseconds)
{
    if (g_virtual) {
        g_waits++;
        if (g_virtualNow <= targetNanoseconds) {
            g_virtualNow = targetNanoseconds + 1;
        }
        return;
    }
    uint64_t now = 0;
    if (KepPlatGetClock(KEP_PLAT_CLOCK_MONOTONIC, &now) == 0 && now < targetNanoseconds) {
        g_realWaitNanoseconds += targetNanoseconds - now;
    }
    KepPlatWaitOnMonotonicClock(targetNanoseconds);
}

int64_t KepPlatGetWallTime(void) { return static_cast<int64_t>(time(nullptr)); }
