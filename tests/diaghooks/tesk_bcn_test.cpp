// The library's BCN receive test on the 10-gigabit ports from J23 on:
// every receive queue's EtherType filter steers the BCN frame to its queue
// under the pass's filter tag, in the short form (one pass) and the full
// one (eight); a queue that takes no frame fails the test.
#include <gtest/gtest.h>

#include <string>

#include "broxdiag_engine.h"
#include "broxeng_feature.h"
#include "broxentries_frame.h"
#include "broxtests.h"
#include "debug_capture.h"
#include "diaghooks_fixture.h"
#include "kepdebugcategories.h"
#include "kepoffload.h"

namespace {

struct TeskBcnRow {
    uint8_t Bus;
    const char *Faults;
    uint64_t Test;
    KEP_STATUS Expected;
    const char *Line;    // a line the run prints
    const char *Absent;  // a line it must not print
};

using TeskBcnTest = DiagHooksFaultsTest;

TEST_F(TeskBcnTest, EachQueueGetsItsBcnFrameUnderTheFilterTagOfThePass)
{
    constexpr const char *kFaults = "j46.rx_queue_stuck = 1\n";
    const TeskBcnRow rows[] = {
        {kBusTeskJ23, "", BROX_TEST_SHORT_BCN_RX_FILTERS, KEP_SUCCESS,
         "BCN Test Rx Passed: Packet 1 was received on expected queue. 1\n", "BCN Rx Test Failed"},
        {kBusTeskJ63, "", BROX_TEST_SHORT_BCN_RX_FILTERS, KEP_SUCCESS,
         "BCN Rx test passed: Packets filtered correctly.\n", "BCN Rx Test Failed"},
        {kBusTeskJ46, "", BROX_TEST_BCN_RX_FILTER, KEP_SUCCESS, "BCN Rx test passed: Packets filtered correctly.\n",
         "BCN Rx Test Failed"},
        {kBusTeskJ46, kFaults, BROX_TEST_SHORT_BCN_RX_FILTERS, BROX_STATUS_PACKET_VALIDATION_FAILED,
         "BCN Rx Test Failed: Packet 1 was not received on expected queue 1.\n", "BCN Rx test passed"},
    };
    std::string host;  // the fixture starts with a healthy host
    for (const TeskBcnRow &row : rows) {
        SCOPED_TRACE(std::to_string(row.Bus) + " " + row.Faults + " test " + std::to_string(row.Test));
        if (host != row.Faults) {
            host = row.Faults;
            Restart(row.Faults);
        }
        BROX_ADAPTER_NODE *node = Open(row.Bus);
        ASSERT_NE(nullptr, node);
        ASSERT_EQ(_BroxGenericTestBcnRx, node->Functions.FuncTestBcnRx);
        node->PreferredLoopbackMode = static_cast<int32_t>(KEP_LOOPBACK_MAC);
        DebugCapture capture(BROX_DEBUG_ENGINE | BROX_DEBUG_ENGINE_FAILURE | BROX_DEBUG_TEST_LINES);
        const KEP_STATUS status = BroxPerformDiagnosticTest(node, nullptr, 0, row.Test, nullptr, nullptr, nullptr);
        const std::string text = capture.Text();
        EXPECT_EQ(row.Expected, status) << text.substr(0, 6000);
        EXPECT_NE(std::string::npos, text.find(row.Line)) << text.substr(0, 6000);
        EXPECT_EQ(std::string::npos, text.find(row.Absent)) << text.substr(0, 6000);
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
    }
}

} // namespace
