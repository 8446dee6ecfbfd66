// Waits on the real monotonic clock: long waits sleep instead of spinning,
// and every wait lasts at least as long as asked.
#include <gtest/gtest.h>

#include <ctime>

#include "kep_platform.h"
#include "sim_control.h"

namespace {
uint64_t Nanoseconds(clockid_t clock)
{
    struct timespec now = {};
    clock_gettime(clock, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000ull + static_cast<uint64_t>(now.tv_nsec);
}
} // namespace

TEST(SimClockRealWait, SleepsThroughLongWaitsAndSpinsOnlyForShortOnes)
{
    SimClockUseVirtual(false);
    struct Case {
        const char *name;
        uint64_t waitNs;
        bool sleeps;
    };
    const Case cases[] = {
        {"80 ms", 80000000ull, true},
        {"5 ms", 5000000ull, true},
        {"50 us", 50000ull, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        uint64_t start = 0;
        ASSERT_EQ(0, KepPlatGetClock(KEP_PLAT_CLOCK_MONOTONIC, &start));
        uint64_t cpuBefore = Nanoseconds(CLOCK_PROCESS_CPUTIME_ID);
        KepPlatWaitUntil(start + c.waitNs);
        uint64_t cpu = Nanoseconds(CLOCK_PROCESS_CPUTIME_ID) - cpuBefore;
        uint64_t end = 0;
        ASSERT_EQ(0, KepPlatGetClock(KEP_PLAT_CLOCK_MONOTONIC, &end));
        EXPECT_GT(end, start + c.waitNs);
        if (c.sleeps) {
            // A spinning wait would burn about the whole wait in processor time.
            EXPECT_LT(cpu, c.waitNs / 4) << "processor time " << cpu << " ns";
        }
    }
}

TEST(SimClockRealWait, LoopsOfOneMillisecondWaitsSleep)
{
    SimClockUseVirtual(false);
    const uint32_t waits = 40;
    uint64_t cpuBefore = Nanoseconds(CLOCK_PROCESS_CPUTIME_ID);
    uint64_t start = Nanoseconds(CLOCK_MONOTONIC);
    for (uint32_t i = 0; i < waits; i++) {
        uint64_t now = 0;
        ASSERT_EQ(0, KepPlatGetClock(KEP_PLAT_CLOCK_MONOTONIC, &now));
        KepPlatWaitUntil(now + 1000000ull);
    }
    uint64_t elapsed = Nanoseconds(CLOCK_MONOTONIC) - start;
    uint64_t cpu = Nanoseconds(CLOCK_PROCESS_CPUTIME_ID) - cpuBefore;
    EXPECT_GE(elapsed, waits * 1000000ull);
    EXPECT_LT(cpu, elapsed / 4) << "processor time " << cpu << " ns of " << elapsed << " ns";
}

// A poll of a hundred microseconds (a semaphore or an EEPROM ready bit
// polled 100 µs apart) sleeps too.
TEST(SimClockRealWait, LoopsOfHundredMicrosecondWaitsSleepAndEndOnTime)
{
    SimClockUseVirtual(false);
    const uint32_t waits = 200;
    const uint64_t waitNs = 100000ull;
    uint64_t cpuBefore = Nanoseconds(CLOCK_PROCESS_CPUTIME_ID);
    uint64_t start = Nanoseconds(CLOCK_MONOTONIC);
    for (uint32_t i = 0; i < waits; i++) {
        uint64_t now = 0;
        ASSERT_EQ(0, KepPlatGetClock(KEP_PLAT_CLOCK_MONOTONIC, &now));
        KepPlatWaitUntil(now + waitNs);
    }
    uint64_t elapsed = Nanoseconds(CLOCK_MONOTONIC) - start;
    uint64_t cpu = Nanoseconds(CLOCK_PROCESS_CPUTIME_ID) - cpuBefore;
    EXPECT_GE(elapsed, waits * waitNs);
    EXPECT_LT(cpu, elapsed / 3) << "processor time " << cpu << " ns of " << elapsed << " ns";
}

// What each real wait cost is told apart: a long wait is slept (once), a
// clock edge's microsecond is spun.
TEST(SimClockRealWait, TellsSleptFromSpunTime)
{
    SimClockUseVirtual(false);
    struct Case {
        const char *name;
        uint64_t waitNs;
        uint64_t leastSleptNs;
        uint64_t leastSpunNs;
        uint64_t sleeps;
    };
    const Case cases[] = {
        {"5 ms", 5000000ull, 4000000ull, 0, 1},
        {"1 us", 1000ull, 0, 0, 0},
        {"10 us", 10000ull, 0, 5000ull, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        uint64_t slept = 0, spun = 0, sleeps = 0;
        SimClockRealWaitSpent(&slept, &spun, &sleeps);
        uint64_t now = 0;
        ASSERT_EQ(0, KepPlatGetClock(KEP_PLAT_CLOCK_MONOTONIC, &now));
        KepPlatWaitUntil(now + c.waitNs);
        uint64_t sleptAfter = 0, spunAfter = 0, sleepsAfter = 0;
        SimClockRealWaitSpent(&sleptAfter, &spunAfter, &sleepsAfter);
        EXPECT_GE(sleptAfter - slept, c.leastSleptNs);
        EXPECT_GE(spunAfter - spun, c.leastSpunNs);
        EXPECT_LE(sleptAfter - slept + spunAfter - spun, c.waitNs + 20000000ull);
        EXPECT_GE(sleepsAfter - sleeps, c.sleeps);
        if (c.sleeps == 0) {
            EXPECT_EQ(sleeps, sleepsAfter);
            EXPECT_EQ(slept, sleptAfter);
        }
    }
}

// The real-clock waits a run asked for are what the bench takes off its
// wall time: each wait adds the time from its start to its deadline, a
// deadline already passed adds nothing, and virtual waits are not real ones.
TEST(SimClockRealWait, CountsTheTimeEachWaitWasAskedFor)
{
    struct Case {
        const char *name;
        bool virtualClock;
        int64_t deadlineFromNowNs; // negative: already passed
        uint64_t leastAddedNs;
        uint64_t mostAddedNs;
    };
    const Case cases[] = {
        {"a 20 ms wait", false, 20000000, 19000000, 20000000},
        {"a deadline passed", false, -1000000, 0, 0},
        {"a virtual 5 s wait", true, 5000000000, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SimClockUseVirtual(c.virtualClock);
        const uint64_t before = SimClockRealWaitNanoseconds();
        uint64_t now = 0;
        ASSERT_EQ(0, KepPlatGetClock(KEP_PLAT_CLOCK_MONOTONIC, &now));
        KepPlatWaitUntil(static_cast<uint64_t>(static_cast<int64_t>(now) + c.deadlineFromNowNs));
        const uint64_t added = SimClockRealWaitNanoseconds() - before;
        EXPECT_GE(added, c.leastAddedNs);
        EXPECT_LE(added, c.mostAddedNs);
    }
    SimClockUseVirtual(false);
}
