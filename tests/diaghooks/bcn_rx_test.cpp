// The BCN receive test through the dispatcher on the simulated 1-gigabit
// Q61: every receive queue's EtherType filter steers the BCN frame to its
// queue under the pass's filter tag, in the short form (one pass) and the
// full one (eight); a queue that takes no frame fails the test with the
// validation status; a part without EtherType filters answers "not
// implemented".
#include <gtest/gtest.h>

#include <string>

#include "broxdiag_engine.h"
#include "broxeng_feature.h"
#include "broxentries_frame.h"
#include "broxtests.h"
#include "debug_capture.h"
#include "diaghooks_fixture.h"
#include "kepdebugcategories.h"

namespace {

struct BcnRxRow {
    uint8_t Bus;
    const char *Faults;
    uint64_t Test;
    KEP_STATUS Expected;
    const char *Line;  // a line the run prints
    const char *Absent;  // a line it must not print, or null
};

class BcnRxTest : public DiagHooksFaultsTest {};

TEST_F(BcnRxTest, EachQueueGetsItsBcnFrameUnderTheFilterTagOfThePass)
{
    const BcnRxRow rows[] = {
        {kBusOlviQ61, "", BROX_TEST_SHORT_BCN_RX_FILTERS, KEP_SUCCESS,
         "BCN Test Rx Passed: Packet 1 was received on expected queue. 1\n",
         "BCN Rx Test Failed"},
        {kBusOlviQ61, "", BROX_TEST_BCN_RX_FILTER, KEP_SUCCESS, "BCN Rx test passed: Packets filtered correctly.\n",
         "BCN Rx Test Failed"},
        {kBusOlviQ61, "olvi0.rx_queue_stuck = 1\n", BROX_TEST_SHORT_BCN_RX_FILTERS,
         BROX_STATUS_PACKET_VALIDATION_FAILED, "BCN Rx Test Failed: Packet 1 was not received on expected queue 1.\n",
         "BCN Rx test passed"},
        {kBusOlviLom, "", BROX_TEST_BCN_RX_FILTER, KEP_STATUS_NOT_IMPLEMENTED, "BCN RX Test Beginning", "BCN Rx Test Info"},
    };
    for (const BcnRxRow &row : rows) {
        SCOPED_TRACE(std::to_string(row.Bus) + " " + row.Faults + " test " + std::to_string(row.Test));
        Restart(row.Faults);
        BROX_ADAPTER_NODE *node = Open(row.Bus);
        ASSERT_NE(nullptr, node);
        ASSERT_EQ(_BroxGenericTestBcnRx, node->Functions.FuncTestBcnRx);
        DebugCapture capture(BROX_DEBUG_ENGINE | BROX_DEBUG_ENGINE_FAILURE | BROX_DEBUG_TEST_LINES);
        const KEP_STATUS status = BroxPerformDiagnosticTest(node, nullptr, 0, row.Test, nullptr, nullptr, nullptr);
        const std::string text = capture.Text();
        EXPECT_EQ(row.Expected, status) << text;
        EXPECT_NE(std::string::npos, text.find(row.Line)) << text;
        if (row.Absent != nullptr) {
            EXPECT_EQ(std::string::npos, text.find(row.Absent)) << text;
        }
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
    }
}

} // namespace
