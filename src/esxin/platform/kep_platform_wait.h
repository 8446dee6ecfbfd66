// The wait on the real monotonic clock that both implementations of the
// seam use. The programs run on hypervisor hosts whose processors belong to
// virtual machines, and their callers wait for seconds at a time. A wait
// sleeps until its target on the monotonic clock, in one sleep, while at
// least KEP_PLAT_SLEEP_THRESHOLD_NS are left: a sleep overshoots its target
// by a few microseconds once the process's timer slack is taken off, which
// is small against such a wait (a 50 µs poll asked for a moment ago has a
// little less than that left when it starts). Only a wait with less left
// than that (a clock edge of a bit-banged line, a short poll, or the rest
// after an interrupted sleep) spins.
#pragma once

#include <cstdint>
#include <ctime>

#define KEP_PLAT_SLEEP_THRESHOLD_NS 45000ull

// Where the time of the waits went: slept (in the kernel, no processor
// used) or spun (reading the clock until the target passed).
typedef struct {
    uint64_t SleptNanoseconds;
    uint64_t SpunNanoseconds;
    uint64_t Sleeps;
} KEP_PLAT_WAIT_SPENT;

inline uint64_t KepPlatMonotonicNanoseconds(const struct timespec &now)
{
    return static_cast<uint64_t>(now.tv_sec) * 1000000000ull + static_cast<uint64_t>(now.tv_nsec);
}

// Waits until the target; adds where its time went to *Spent when given.
inline void KepPlatWaitOnMonotonicClock(uint64_t targetNanoseconds, KEP_PLAT_WAIT_SPENT *Spent = nullptr)
{
    struct timespec now = {};
    uint64_t start = 0;
    uint64_t slept = 0;
    uint64_t current = 0;
    while (clock_gettime(CLOCK_MONOTONIC, &now) == 0) {
        current = KepPlatMonotonicNanoseconds(now);
        if (start == 0) {
            start = current;
        }
        if (current > targetNanoseconds) {
            break;
        }
        if (targetNanoseconds - current >= KEP_PLAT_SLEEP_THRESHOLD_NS) {
            struct timespec until = {};
            until.tv_sec = static_cast<time_t>(targetNanoseconds / 1000000000ull);
            until.tv_nsec = static_cast<long>(targetNanoseconds % 1000000000ull);
            // An interrupted sleep goes round the loop again.
            (void)clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr);
            if (Spent != nullptr && clock_gettime(CLOCK_MONOTONIC, &now) == 0) {
                slept += KepPlatMonotonicNanoseconds(now) - current;
                Spent->Sleeps++;
            }
        }
    }
    if (Spent != nullptr && current >= start) {
        const uint64_t total = current - start;
        Spent->SleptNanoseconds += slept;
        Spent->SpunNanoseconds += total > slept ? total - slept : 0;
    }
}
