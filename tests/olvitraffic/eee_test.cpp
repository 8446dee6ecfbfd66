// The EEE test of the 2.5-gigabit part through the library's single test
// entry: low-power idle before and after the frames and left while they
// flow; a port that never rests fails before the traffic; the EEE support
// the port had comes back.
#include <gtest/gtest.h>

#include <string>

#include "broxdiag_engine.h"
#include "broxeng_lockstep.h"
#include "broxtestids.h"
#include "debug_capture.h"
#include "kepstatus.h"
#include "olvi_link.h"
#include "olvitraffic_eee.h"
#include "olvitraffic_fixture.h"

namespace {

struct EeeCase {
    const char *Name;
    const char *Faults;
    KEP_STATUS Expected;
    const char *Line;
};

class OlviEee : public OlviTrafficTest, public ::testing::WithParamInterface<EeeCase> {};

TEST_P(OlviEee, LowPowerIdleAroundTheTraffic)
{
    const EeeCase &row = GetParam();
    ASSERT_NO_FATAL_FAILURE(Start(row.Faults));
    BROX_ADAPTER_NODE *node = Open(kOlviQ71);
    ASSERT_NE(nullptr, node);
    if (node->Functions.FuncTestTransmitAndReceive == nullptr) {
        node->Functions.FuncTestTransmitAndReceive = EeeLockStepTransmitAndReceive;
    }
    const bool before = EeeSupported(node);
    DebugCapture capture(BROX_DEBUG_ENGINE | BROX_DEBUG_ENGINE_FAILURE);
    EXPECT_EQ(row.Expected, Run(node, BROX_TEST_EEE));
    const std::string text = capture.Text();
    EXPECT_NE(std::string::npos, text.find(row.Line)) << row.Line;
    EXPECT_EQ(std::string::npos, text.find("Failed to run transmit and receive"));
    // Without link settings the test switches to MAC loopback and forces EEE autonegotiation.
    EXPECT_NE(std::string::npos, text.find("_BroxQ71TestEee: Setting the MAC loopback.\n"));
    EXPECT_NE(std::string::npos, text.find("_BroxQ71TestEee: Forcing the EEE autoneg.\n"));
    EXPECT_NE(std::string::npos, text.find("_BroxQ71TestEee: Restoring initial state of EEE support.\n"));
    if (row.Expected == KEP_SUCCESS) {
        // Frames flowed until the port was seen out of low-power idle.
        EXPECT_GT(node->Statistics.Counters[BROX_STATISTIC_PACKETS_SENT], 0u);
        EXPECT_EQ(std::string::npos, text.find("Error, no LPI state"));
    }
    EXPECT_EQ(before, EeeSupported(node));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OlviEee,
    ::testing::Values(EeeCase{"Healthy", "", KEP_SUCCESS, "_BroxQ71TestEee: Disabling the EEE autoneg.\n"},
                      EeeCase{"NeverIdle", "q71.eee_no_lpi = yes\n", BROX_STATUS_LOW_POWER_IDLE_NOT_ACHIEVED,
                              "_BroxQ71TestEee: Error, no LPI state after transmit.\n"}),
    [](const ::testing::TestParamInfo<EeeCase> &Info) { return std::string(Info.param.Name); });

} // namespace
