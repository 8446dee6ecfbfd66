// The library's EEE test on a 1-gigabit server port (MAC id 70) through
// the library's single test entry: in PHY loopback with EEE enabled and
// its autonegotiation forced, the port rests in low-power idle before and
// after the frames and leaves it while they flow; a port whose PHY never
// agrees EEE with its partner fails, after its run, with the missing
// low-power-idle state; the EEE support the port had comes back and the
// loopback is taken away.
#include <gtest/gtest.h>

#include <string>

#include "broxdiag_engine.h"
#include "broxeng_lockstep.h"
#include "broxfeatures.h"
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
};

class OlviGenericEee : public OlviTrafficTest, public ::testing::WithParamInterface<EeeCase> {};

TEST_P(OlviGenericEee, LowPowerIdleAroundTheTrafficInPhyLoopback)
{
    const EeeCase &row = GetParam();
    const bool healthy = row.Expected == KEP_SUCCESS;
    ASSERT_NO_FATAL_FAILURE(Start(row.Faults));
    BROX_ADAPTER_NODE *node = Open(kOlviQ70);
    ASSERT_NE(nullptr, node);
    ASSERT_EQ(BroxGenericTestEee, node->Functions.FuncTestEee);
    if (node->Functions.FuncTestTransmitAndReceive == nullptr) {
        node->Functions.FuncTestTransmitAndReceive = EeeLockStepTransmitAndReceive;
    }
    const bool before = EeeSupported(node);
    DebugCapture capture(BROX_DEBUG_ENGINE | BROX_DEBUG_ENGINE_FAILURE);
    EXPECT_EQ(row.Expected, Run(node, BROX_TEST_EEE));
    const std::string text = capture.Text();
    for (const char *line :
         {"BroxGenericTestEee: Running the EEE Test\n", "BroxGenericTestEee: Setting the PHY loopback.\n",
          "BroxGenericTestEee: Enabling the EEE support.\n", "BroxGenericTestEee: Forcing the EEE autoneg.\n",
          "BroxGenericTestEee: Disabling the EEE autoneg.\n",
          "BroxGenericTestEee: Restoring initial state of EEE support.\n"}) {
        EXPECT_NE(std::string::npos, text.find(line)) << line << text;
    }
    EXPECT_EQ(healthy, text.find("Error, no LPI state before transmit.\n") == std::string::npos) << text;
    EXPECT_EQ(healthy, text.find("Error, no LPI state after transmit.\n") == std::string::npos) << text;
    if (healthy) {
        // Frames flowed until the callback saw the port out of low-power idle.
        EXPECT_GT(node->Statistics.Counters[BROX_STATISTIC_PACKETS_SENT], 0u) << text;
        EXPECT_EQ(std::string::npos, text.find("test took too much time")) << text;
    }
    EXPECT_EQ(before, EeeSupported(node));
    // The forced autonegotiation is off again and the callback removed.
    uint32_t forced = 1;
    EXPECT_EQ(KEP_SUCCESS, _KepOlviGetEeeParameter(node->AdapterHandle, 5, &forced));
    EXPECT_EQ(0u, forced);
    EXPECT_EQ(0u, node->TxRxCallback.IntervalMilliseconds);
}

INSTANTIATE_TEST_SUITE_P(Cases, OlviGenericEee,
                         ::testing::Values(EeeCase{"Healthy", "", KEP_SUCCESS},
                                           EeeCase{"NotNegotiated", "q70.eee_not_negotiated = yes\n",
                                                   BROX_STATUS_LOW_POWER_IDLE_NOT_ACHIEVED}),
                         [](const ::testing::TestParamInfo<EeeCase> &Info) { return std::string(Info.param.Name); });

} // namespace
