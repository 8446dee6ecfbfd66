#include <gtest/gtest.h>

#include "kep_platform.h"
#include "kepos.h"
#include "sim_control.h"

TEST(SimulatedClock, VirtualWaitsAdvanceAtOnce)
{
    SimClockUseVirtual(true);
    uint64_t before = KepGetTimeStamp();
    KepDelayMilliseconds(240000);
    EXPECT_GE(KepGetTimeStamp() - before, 240000ull * 1000000ull);
    EXPECT_EQ(240000u, SimClockWaitCount());
    SimClockUseVirtual(false);
}
