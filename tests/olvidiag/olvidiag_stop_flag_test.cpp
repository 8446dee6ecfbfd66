// The caller's periodic callback raising the stop flag through the library's
// single test entry: a long loopback test on the emulated adapter ends at
// the next point it checks the flag, whether the callback runs from the
// test engine (MAC loopback) or from the interval timer (the loopback test).
#include <gtest/gtest.h>

#include <csignal>

#include "broxdiag_engine.h"
#include "broxtestids.h"
#include "broxtests.h"
#include "kepos_time.h"
#include "olvidiag_fixture.h"

namespace {

constexpr uint16_t kQ61 = 0x1EF0;

// The caller's flag, which the callback raises once the test has sent
// kStopAfter frames, as a caller does once its user asked to stop; the
// callback's argument is the node.
volatile sig_atomic_t g_runs = 0;
int32_t *volatile g_stop = nullptr;
constexpr uint64_t kStopAfter = 100;

void RaiseStopOnceSending(void *Argument)
{
    g_runs = g_runs + 1;
    const auto *node = static_cast<const BROX_ADAPTER_NODE *>(Argument);
    if (g_stop != nullptr && node->Statistics.Counters[BROX_STATISTIC_PACKETS_SENT] >= kStopAfter) {
        *g_stop = BROX_STOP_NOW;
    }
}

class OlviStopFlag : public OlviDiagTest {
protected:
    void SetUp() override
    {
        g_runs = 0;
        g_stop = &stop_;
    }
    void TearDown() override
    {
        g_stop = nullptr;
        OlviDiagTest::TearDown();
    }
    uint64_t Sent() const { return node_->Statistics.Counters[BROX_STATISTIC_PACKETS_SENT]; }

    int32_t stop_ = BROX_STOP_NOW;  // the dispatcher lowers it before the test
};

// The preset's frame count, which a run to its end would send.
constexpr uint64_t kPresetPackets = 50000;

TEST_F(OlviStopFlag, TheEnginesCallbackEndsTheMacLoopbackEarly)
{
    ASSERT_NE(nullptr, Start(kQ61));
    const KEP_STATUS status = BroxPerformDiagnosticTest(node_, RaiseStopOnceSending, 1, BROX_TEST_MAC_LOOPBACK,
                                                        &stop_, nullptr, nullptr);
    EXPECT_EQ(KEP_SUCCESS, status);
    EXPECT_EQ(BROX_STOP_NOW, stop_);
    EXPECT_GE(Sent(), kStopAfter);
    EXPECT_LT(Sent(), kPresetPackets / 10);
    // The callback is the node's for the test only.
    EXPECT_EQ(nullptr, node_->TxRxCallback.Function);
}

TEST_F(OlviStopFlag, TheTimersCallbackEndsTheLoopbackTestEarly)
{
    ASSERT_NE(nullptr, Start(kQ61));
    const KEP_STATUS status =
        BroxPerformDiagnosticTest(node_, RaiseStopOnceSending, 50, BROX_TEST_LOOPBACK, &stop_, nullptr, nullptr);
    EXPECT_EQ(KEP_SUCCESS, status);
    EXPECT_EQ(BROX_STOP_NOW, stop_);
    EXPECT_GE(Sent(), kStopAfter);
    EXPECT_LT(Sent(), kPresetPackets / 2);
    // Removed before the dispatcher returned: no further run.
    const sig_atomic_t runs = g_runs;
    KepDelayMilliseconds(200);
    EXPECT_EQ(runs, g_runs);
}

} // namespace
