#include <gtest/gtest.h>

#include "kep_platform.h"
#include "kepos.h"
#include "kepstatus.h"
#include "sim_control.h"

TEST(StatusWord, BuildsFromSeverityComponentAndCode)
{
    EXPECT_EQ(0x086A200Eu, KepMakeStatusCode(0, 0x0A, 0x200E, "x"));
    EXPECT_EQ(0u, KepMakeStatusCode(0, 0x0E, 0, "x"));
    EXPECT_STREQ("Success", KepGetStatusCodeText(0));
}

TEST(SimulatedClock, VirtualWaitsAdvanceAtOnce)
{
    SimClockUseVirtual(true);
    uint64_t before = KepGetTimeStamp();
    KepDelayMilliseconds(240000);
    EXPECT_GE(KepGetTimeStamp() - before, 240000ull * 1000000ull);
    EXPECT_EQ(240000u, SimClockWaitCount());
    SimClockUseVirtual(false);
}
