// The library's Qorvix pool test on the 10-gigabit ports from J23 on (64
// pools of two queues, the J63's as the J47's): the module puts
// receive address entry i in pool i mod the pool count and the port steers
// each frame to its address's pool's queue; a port that steers one queue
// on fails the test.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "broxdiag_engine.h"
#include "broxtests.h"
#include "broxfeatures.h"
#include "debug_capture.h"
#include "diaghooks_fixture.h"
#include "kepdebugcategories.h"
#include "kepfunctiontable.h"
#include "kepoffload.h"

namespace {

constexpr uint64_t kQorvixTest = 23;

using TeskQorvixTest = DiagHooksFaultsTest;

TEST_F(TeskQorvixTest, PassesOnThe10gPortsAndFailsWhenTheySteerToTheWrongQueue)
{
    constexpr const char *kFaults = "j46.pool_steer_wrong = yes\n";
    const struct {
        uint8_t Bus;
        const char *Faults;
        KEP_STATUS Expected;
        const char *Line;
    } rows[] = {
        {kBusTeskJ23, "", KEP_SUCCESS, "Qorvix support test passed.\n"},
        {kBusTeskJ63, "", KEP_SUCCESS, "Qorvix support test passed.\n"},
        {kBusTeskJ46, kFaults, BROX_STATUS_PACKET_VALIDATION_FAILED,
         "Packet was not received or bad packet on expected queue in Qorvix test.\n"},
    };
    std::string host;  // the fixture starts with a healthy host
    for (const auto &row : rows) {
        SCOPED_TRACE(std::to_string(row.Bus) + " " + row.Faults);
        if (host != row.Faults) {
            host = row.Faults;
            Restart(row.Faults);
        }
        BROX_ADAPTER_NODE *node = Open(row.Bus);
        ASSERT_NE(nullptr, node);
        ASSERT_EQ(_BroxGenericTestQorvix, node->Functions.FuncTestQorvix);
        ASSERT_EQ(_BroxGenericSetupQorvix, node->Functions.FuncSetupQorvixForTest);
        node->PreferredLoopbackMode = static_cast<int32_t>(KEP_LOOPBACK_MAC);
        DebugCapture capture(KEP_DEBUG_DIAG | BROX_DEBUG_ENGINE | BROX_DEBUG_ENGINE_FAILURE);
        EXPECT_EQ(row.Expected, BroxPerformDiagnosticTest(node, nullptr, 0, kQorvixTest, nullptr, nullptr, nullptr));
        const std::string text = capture.Text();
        EXPECT_NE(std::string::npos, text.find(row.Line)) << text.substr(0, 6000);
        EXPECT_EQ(nullptr, node->PerQueueThreadData);
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
    }
}

} // namespace
