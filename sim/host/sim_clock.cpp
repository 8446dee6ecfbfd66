// Monotonic and wall clocks of the simulated host, real or virtual.
#include <sys/prctl.h>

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
KEP_PLAT_WAIT_SPENT g_realWaitSpent = {};
bool g_slackSet = false;

// The kernel lets a sleep of a normal process end up to 50 µs late, to
// gather wake-ups; the process asks for its sleeps to end on time, so that
// a wait of some tens of microseconds can sleep instead of spinning.
void TakeOffTimerSlack(void)
{
    if (!g_slackSet) {
        g_slackSet = true;
        (void)prctl(PR_SET_TIMERSLACK, 1ul, 0ul, 0ul, 0ul);
    }
}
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

void SimClockRealWaitSpent(uint64_t *sleptNanoseconds, uint64_t *spunNanoseconds, uint64_t *sleeps)
{
    *sleptNanoseconds = g_realWaitSpent.SleptNanoseconds;
    *spunNanoseconds = g_realWaitSpent.SpunNanoseconds;
    *sleeps = g_realWaitSpent.Sleeps;
}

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

namespace {
// What runs while the process waits on the virtual clock (SimClockOnWait),
// and whether it is running now (its own waits do not call it again).
void (*g_onWait)(void *) = nullptr;
void *g_onWaitArgument = nullptr;
bool g_inOnWait = false;
} // namespace

void SimClockOnWait(void (*work)(void *), void *argument)
{
    g_onWait = work;
    g_onWaitArgument = argument;
}

void KepPlatWaitUntil(uint64_t targetNanoseconds)
{
    if (g_virtual) {
        g_waits++;
        if (g_virtualNow <= targetNanoseconds) {
            g_virtualNow = targetNanoseconds + 1;
        }
        if (g_onWait != nullptr && !g_inOnWait) {
            g_inOnWait = true;
            g_onWait(g_onWaitArgument);
            g_inOnWait = false;
        }
        return;
    }
    uint64_t now = 0;
    if (KepPlatGetClock(KEP_PLAT_CLOCK_MONOTONIC, &now) == 0 && now < targetNanoseconds) {
        g_realWaitNanoseconds += targetNanoseconds - now;
    }
    TakeOffTimerSlack();
    KepPlatWaitOnMonotonicClock(targetNanoseconds, &g_realWaitSpent);
}

int64_t KepPlatGetWallTime(void) { return static_cast<int64_t>(time(nullptr)); }
