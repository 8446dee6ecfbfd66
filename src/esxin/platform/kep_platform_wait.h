// The wait on the real monotonic clock that both implementations of the
// seam use. The programs run on hypervisor hosts whose processors belong to
// virtual machines, and their callers wait for seconds at a time. A wait
// sleeps until its target on the monotonic clock, in one sleep, while more
// than 100 microseconds are left (a millisecond asked for a moment ago has a
// little less than that left when it starts); only a wait with less left
// than that (a short poll, or the rest after an interrupted sleep) spins.
#pragma once

#include <cstdint>
#include <ctime>

#define KEP_PLAT_SLEEP_THRESHOLD_NS 100000ull

inline void KepPlatWaitOnMonotonicClock(uint64_t targetNanoseconds)
{
    struct timespec now = {};
    while (clock_gettime(CLOCK_MONOTONIC, &now) == 0) {
        uint64_t current = static_cast<uint64_t>(now.tv_sec) * 1000000000ull + static_cast<uint64_t>(now.tv_nsec);
        if (current > targetNanoseconds) {
            return;
        }
        if (targetNanoseconds - current >= KEP_PLAT_SLEEP_THRESHOLD_NS) {
            struct timespec until = {};
            until.tv_sec = static_cast<time_t>(targetNanoseconds / 1000000000ull);
            until.tv_nsec = static_cast<long>(targetNanoseconds % 1000000000ull);
            // An interrupted sleep goes round the loop again.
            (void)clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr);
        }
    }
}
