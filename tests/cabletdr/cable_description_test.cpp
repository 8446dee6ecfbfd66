// The `cable` key of the host description: one pair for all four, or four
// pairs A to D; anything else is refused with the line and the key.
#include <gtest/gtest.h>

#include <string>

#include "sim_host.h"

namespace {

const std::string kAdapter = "[adapter a]\nlocation = 0000:3b:00.0\ndevice = 0x1533\ndriver = xoln\nfamily = 1g\n";

} // namespace

TEST(SimCableDescription, TakesOnePairForAllOrFourPairs)
{
    {
        SimHost host;
        std::string error;
        ASSERT_TRUE(SimHostParseDescription(kAdapter, &host, &error)) << error;
        for (const SimCablePair &pair : host.adapters.at(0).cable) {
            EXPECT_EQ(SIM_CABLE_GOOD, pair.state);
            EXPECT_EQ(100u, pair.meters);
        }
    }
    {
        SimHost host;
        std::string error;
        ASSERT_TRUE(SimHostParseDescription(kAdapter + "cable = open@35\n", &host, &error)) << error;
        for (const SimCablePair &pair : host.adapters.at(0).cable) {
            EXPECT_EQ(SIM_CABLE_OPEN, pair.state);
            EXPECT_EQ(35u, pair.meters);
        }
    }
    SimHost host;
    std::string error;
    ASSERT_TRUE(SimHostParseDescription(kAdapter + "cable = good@0,short@12 , open@255,good@7\n", &host, &error))
        << error;
    const SimCablePair(&cable)[SIM_CABLE_PAIRS] = host.adapters.at(0).cable;
    EXPECT_EQ(SIM_CABLE_GOOD, cable[0].state);
    EXPECT_EQ(0u, cable[0].meters);
    EXPECT_EQ(SIM_CABLE_SHORT, cable[1].state);
    EXPECT_EQ(12u, cable[1].meters);
    EXPECT_EQ(SIM_CABLE_OPEN, cable[2].state);
    EXPECT_EQ(255u, cable[2].meters);
    EXPECT_EQ(SIM_CABLE_GOOD, cable[3].state);
    EXPECT_EQ(7u, cable[3].meters);
}

TEST(SimCableDescription, TakesAMismatchedPair)
{
    SimHost host;
    std::string error;
    ASSERT_TRUE(SimHostParseDescription(kAdapter + "cable = mismatch@40, good@90, good@90, mismatch@0\n", &host, &error))
        << error;
    const SimCablePair(&cable)[SIM_CABLE_PAIRS] = host.adapters.at(0).cable;
    EXPECT_EQ(SIM_CABLE_MISMATCH, cable[0].state);
    EXPECT_EQ(40u, cable[0].meters);
    EXPECT_EQ(SIM_CABLE_GOOD, cable[1].state);
    EXPECT_EQ(SIM_CABLE_MISMATCH, cable[3].state);
    EXPECT_EQ(0u, cable[3].meters);
}

TEST(SimCableDescription, RefusesABadCableWithItsLine)
{
    for (const char *value : {"open", "open@", "cut@3", "open@256", "good@1, good@1", "good@1,,good@1,good@1",
                              "good@1, good@1, good@1, good@1, good@1", "open@-1", "@5", "mismatch@256", "mismatch"}) {
        SCOPED_TRACE(value);
        SimHost host;
        std::string error;
        EXPECT_FALSE(SimHostParseDescription(kAdapter + "cable = " + value + "\n", &host, &error));
        EXPECT_EQ("line 6: [adapter a] has a bad value '" + std::string(value) + "' for cable", error);
    }
}
