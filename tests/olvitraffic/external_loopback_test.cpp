// The 1-gigabit external loopback test through the library's single test
// entry: frames through a loopback plug at each asked speed, a port without
// a plug or with a corrupting one failing at the first speed with its text,
// and counts that ask for nothing refused before the adapter is touched.
#include <gtest/gtest.h>

#include <string>

#include "broxdiag_engine.h"
#include "broxtestids.h"
#include "debug_capture.h"
#include "kepstatus.h"
#include "olvitraffic_fixture.h"

namespace {

struct ExternalCase {
    const char *Name;
    const OlviTrafficAdapter *Adapter;
    bool Plugged;
    const char *Faults;
    uint32_t Counts[4];
    KEP_STATUS Expected;
    const char *Text;     // the result text
    const char *Line;     // a line the run logs
    uint64_t Sent;        // frames sent at the last speed run, all its attempts
};

class OlviExternalLoopback : public OlviTrafficTest, public ::testing::WithParamInterface<ExternalCase> {};

TEST_P(OlviExternalLoopback, RunsTheAskedSpeeds)
{
    const ExternalCase &row = GetParam();
    ASSERT_NO_FATAL_FAILURE(Start(row.Faults, row.Plugged));
    BROX_ADAPTER_NODE *node = Open(*row.Adapter);
    ASSERT_NE(nullptr, node);
    uint32_t counts[4] = {row.Counts[0], row.Counts[1], row.Counts[2], row.Counts[3]};
    char text[128] = "left from before";
    DebugCapture capture(BROX_DEBUG_ENGINE | BROX_DEBUG_ENGINE_FAILURE);
    EXPECT_EQ(row.Expected, Run(node, BROX_TEST_EXTERNAL_LOOPBACK, counts, text));
    EXPECT_STREQ(row.Text, text);
    const std::string log = capture.Text();
    EXPECT_NE(std::string::npos, log.find(row.Line)) << row.Line;
    EXPECT_EQ(row.Sent, node->Statistics.Counters[BROX_STATISTIC_PACKETS_SENT]);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OlviExternalLoopback,
    ::testing::Values(
        ExternalCase{"PlugAllSpeeds", &kOlviQ61, true, "", {20, 20, 30, 0}, KEP_SUCCESS, "",
                     "External Loopback success - 0 data verify failure, 30 data successes\n", 30},
        ExternalCase{"PlugSkipsAZeroCount", &kOlviQ61, true, "", {0, 25, 0, 0}, KEP_SUCCESS, "",
                     "External loopback at 10mbit requested 0 packets - skipping.\n", 25},
        // MAC id 72 goes on to 2500 Mb/s, where its plug loops the frames too.
        ExternalCase{"TopSpeedOfTheQ71", &kOlviQ71, true, "", {0, 0, 0, 15}, KEP_SUCCESS, "",
                     "External loopback at 2500mbit running.\n", 15},
        ExternalCase{"CorruptingPlugOfTheQ71", &kOlviQ71, true, "q71.loopback_corrupt = 4\n", {0, 0, 0, 15},
                     BROX_STATUS_PACKET_VALIDATION_FAILED, "External Loopback Test failed loopback at 2500Mbps.\n",
                     "External loopback at 2500mbit failed. Quitting\n", 4},
        ExternalCase{"NoPlug", &kOlviQ61, false, "", {20, 20, 20, 0}, BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED,
                     "External Loopback Test failed loopback at 10Mbps.\n",
                     "_BroxGenericTestTransmitAndReceiveLockStep returns 0xc86b7014, attempt 5 of 5\n", 5},
        ExternalCase{"CorruptingPlug", &kOlviQ36, true, "q36.loopback_corrupt = 4\n", {0, 20, 20, 0},
                     BROX_STATUS_PACKET_VALIDATION_FAILED, "External Loopback Test failed loopback at 100Mbps.\n",
                     "External loopback at 100mbit failed. Quitting\n", 4},
        ExternalCase{"NothingAsked", &kOlviQ61, true, "", {0, 0, 0, 7}, KEP_INVALID_PARAMETER, "left from before",
                     "Incorrect number of packets set for all supported speeds", 0},
        ExternalCase{"NothingAskedOfTheQ71", &kOlviQ71, true, "", {0, 0, 0, 0}, KEP_INVALID_PARAMETER,
                     "left from before", "Incorrect number of packets set for all supported speeds", 0}),
    [](const ::testing::TestParamInfo<ExternalCase> &Info) { return std::string(Info.param.Name); });

} // namespace
