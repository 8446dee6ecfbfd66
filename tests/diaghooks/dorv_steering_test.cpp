// The library's Qorvix pool test on a 40-gigabit board with LAN queues:
// the family's set-up gives ten pools of one queue, each a MAC/VLAN
// element of the main VSI that steers its address to its queue; a healthy
// port passes and removes its elements again, one that steers each frame
// one queue on fails with the test's status and line. The library's DCE
// arbiter test ends at once with the module's "not implemented" DCE mode.
// The receive filter test stops at the transmit descriptor format, which
// the module does not select.
#include <gtest/gtest.h>

#include <string>

#include "broxdiag_engine.h"
#include "broxfeatures.h"
#include "broxtests.h"
#include "debug_capture.h"
#include "diaghooks_fixture.h"
#include "dorv_d_features.h"
#include "kepdebugcategories.h"
#include "kepoffload.h"
#include "keplink.h"

namespace {

constexpr uint64_t kQorvixTest = 23;
constexpr uint64_t kDceTest = 25;
constexpr uint64_t kRxFiltersTest = 31;
constexpr uint8_t kBusDorvPools = 0x1D;

class DorvSteeringTest : public DiagHooksFaultsTest {
protected:
    std::string MoreAdapters() const override
    {
        return DiagAdapterSection("dorvp", "40g", kBusDorvPools, "0x1572", "dorvn") + "lan_queues = 64\n" +
               DiagHooksFaultsTest::MoreAdapters();
    }
    // Runs a test through the dispatcher in MAC loopback: its status and
    // the lines it printed.
    static KEP_STATUS RunTest(BROX_ADAPTER_NODE *Node, uint64_t Test, std::string *Text)
    {
        Node->PreferredLoopbackMode = static_cast<int32_t>(KEP_LOOPBACK_MAC);
        DebugCapture capture(BROX_DEBUG_ENGINE | BROX_DEBUG_ENGINE_FAILURE);
        const KEP_STATUS status = BroxPerformDiagnosticTest(Node, nullptr, 0, Test, nullptr, nullptr, nullptr);
        *Text = capture.Text();
        return status;
    }
};

TEST_F(DorvSteeringTest, QorvixPassesOnTheTenPoolsAndFailsWhenTheElementsSteerOneQueueOn)
{
    const struct {
        const char *Faults;
        KEP_STATUS Expected;
        const char *Line;
    } rows[] = {
        {"", KEP_SUCCESS, "Qorvix support test passed.\n"},
        {"dorvp.pool_steer_wrong = yes\n", BROX_STATUS_PACKET_VALIDATION_FAILED,
         "Packet was not received or bad packet on expected queue in Qorvix test.\n"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Faults);
        Restart(row.Faults);
        BROX_ADAPTER_NODE *node = Open(kBusDorvPools);
        ASSERT_NE(nullptr, node);
        EXPECT_EQ(_BroxGenericTestQorvix, node->Functions.FuncTestQorvix);
        EXPECT_EQ(_BroxDorvSetupQorvixForTest, node->Functions.FuncSetupQorvixForTest);
        std::string text;
        const KEP_STATUS status = RunTest(node, kQorvixTest, &text);
        EXPECT_EQ(row.Expected, status);
        EXPECT_NE(std::string::npos, text.find("Running Qorvix support test\n"));
        EXPECT_NE(std::string::npos, text.find(row.Line)) << text.substr(0, 6000);
        EXPECT_EQ(std::string::npos, text.find("Can't reconfigure device after Qorvix test.\n"));
        EXPECT_EQ(nullptr, node->PerQueueThreadData);
        // The test removed its elements again: a second removal finds none.
        uint32_t pools = 0;
        uint32_t queues = 0;
        uint32_t flag = 0;
        bool enabled = false;
        EXPECT_EQ(BROX_STATUS_HW_CONFIGURATION_FAILURE,
                  _BroxDorvSetupQorvixForTest(node, &pools, &queues, &flag, &enabled, 0));
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
    }
}

// The module has no transmit descriptor formats to select, so the
// receive filter test stops before its first round.
TEST_F(DorvSteeringTest, RxFiltersStopAtTheTransmitDescriptorFormatTheModuleDoesNotHave)
{
    BROX_ADAPTER_NODE *node = Open(kBusDorvPools);
    ASSERT_NE(nullptr, node);
    EXPECT_EQ(_BroxGenericTestRxFilters, node->Functions.FuncTestRxFilters);
    std::string text;
    const KEP_STATUS status = RunTest(node, kRxFiltersTest, &text);
    EXPECT_EQ(BROX_STATUS_HW_CONFIGURATION_FAILURE, status);
    EXPECT_NE(std::string::npos,
              text.find("_BroxGenericTestRxFilters: Error: KepSetTxDescriptorType failed with status Not Implemented\n"))
        << text.substr(0, 4000);
    EXPECT_EQ(std::string::npos, text.find("_BroxGenericTestRxFilters: Starting RX Filter Test\n"));
    EXPECT_EQ(0u, BroxReleaseAdapter(node));
}

TEST_F(DorvSteeringTest, DceArbitersEndWithTheModulesNotImplementedDceMode)
{
    BROX_ADAPTER_NODE *node = Open(kBusDorvPools);
    ASSERT_NE(nullptr, node);
    EXPECT_EQ(_BroxGenericTestDceArbiters, node->Functions.FuncTestDceArbiters);
    std::string text;
    const KEP_STATUS status = RunTest(node, kDceTest, &text);
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, status);
    // No class was set up, so no packet was sent.
    EXPECT_EQ(std::string::npos, text.find("Running DCE Arbiter test\n")) << text.substr(0, 4000);
    EXPECT_EQ(0u, KepGetOffloadMode(node->AdapterHandle));
    EXPECT_EQ(0u, BroxReleaseAdapter(node));
}

} // namespace
