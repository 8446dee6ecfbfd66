#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <sys/resource.h>

#include "kep_platform.h"
#include "kepos_time.h"
#include "sim_control.h"

TEST(SimulatedClock, VirtualWaitsAdvanceAtOnce)
{
    SimClockUseVirtual(true);
    uint64_t before = KepGetTimeStamp();
    KepDelayMilliseconds(240000);
    EXPECT_EQ(240000ull * 1000000ull + 1, KepGetTimeStamp() - before);
    EXPECT_EQ(1u, SimClockWaitCount());
    SimClockUseVirtual(false);
}

TEST(SimulatedClock, MillisecondWaitIsOneStepToOneDeadline)
{
    struct Case {
        uint32_t milliseconds;
        uint64_t waits;
    };
    // Around the 2^32 nanoseconds one microsecond delay can express, and the
    // longest wait there is: each still waits its whole length in one step.
    const Case cases[] = {
        {0, 0}, {1, 1}, {20, 1}, {500, 1}, {4294, 1}, {4295, 1}, {4294967, 1}, {4294968, 1}, {UINT32_MAX, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.milliseconds << " ms");
        SimClockUseVirtual(true);
        uint64_t before = KepGetTimeStamp();
        KepDelayMilliseconds(c.milliseconds);
        EXPECT_EQ(c.waits, SimClockWaitCount());
        // The virtual clock ends one nanosecond past the deadline it was given.
        EXPECT_EQ(uint64_t{c.milliseconds} * 1000000ull + c.waits, KepGetTimeStamp() - before);
    }
    SimClockUseVirtual(false);
}

namespace {
uint64_t Nanoseconds(clockid_t clock)
{
    struct timespec now = {};
    clock_gettime(clock, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000ull + static_cast<uint64_t>(now.tv_nsec);
}

long VoluntarySwitches(void)
{
    struct rusage usage = {};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw;
}
} // namespace

TEST(SimulatedClock, RealMillisecondWaitSleepsOnceForItsWholeLength)
{
    SimClockUseVirtual(false);
    const uint32_t cases[] = {1, 20, 50};
    for (uint32_t milliseconds : cases) {
        SCOPED_TRACE(testing::Message() << milliseconds << " ms");
        const uint64_t length = uint64_t{milliseconds} * 1000000ull;
        // A busy machine may wake a sleeper late now and then: the closest of
        // three tries shows how late the wait itself is.
        uint64_t closest = UINT64_MAX;
        for (int attempt = 0; attempt < 3; attempt++) {
            long switchesBefore = VoluntarySwitches();
            uint64_t cpuBefore = Nanoseconds(CLOCK_THREAD_CPUTIME_ID);
            uint64_t start = Nanoseconds(CLOCK_MONOTONIC);
            KepDelayMilliseconds(milliseconds);
            uint64_t elapsed = Nanoseconds(CLOCK_MONOTONIC) - start;
            uint64_t cpu = Nanoseconds(CLOCK_THREAD_CPUTIME_ID) - cpuBefore;
            long switches = VoluntarySwitches() - switchesBefore;
            EXPECT_GE(elapsed, length);
            // One sleep to the deadline, not one per millisecond.
            EXPECT_LE(switches, 2) << "the wait went to sleep " << switches << " times";
            EXPECT_LT(cpu, length / 4) << "processor time " << cpu << " ns";
            closest = std::min(closest, elapsed);
        }
        EXPECT_LT(closest, length + 5000000ull) << "closest wait " << closest << " ns";
    }
}
