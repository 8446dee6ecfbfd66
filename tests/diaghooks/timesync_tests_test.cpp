// The time-sync tests of the families: the support test (id 30) through
// the dispatcher passes on the 1-gigabit port in loopback and
// fails with "The TimeSync test failed" when the port never latches a
// transmit stamp; the time-sync entry needs the time-sync offloads and
// runs the primary or the secondary engine by its mode; the time-to-link
// entry takes the family's answer unless it is "not implemented".
#include <gtest/gtest.h>

#include <string>

#include "broxeng_timesync.h"
#include "broxdiag_engine.h"
#include "broxentries.h"
#include "broxfeatures.h"
#include "broxtests.h"
#include "debug_capture.h"
#include "diaghooks_fixture.h"
#include "kepdebugcategories.h"
#include "kepoffload.h"

namespace {

constexpr uint64_t kTimeSyncTest = 30;

class TimesyncTestsTest : public DiagHooksTest {
protected:
    std::string MoreAdapters() const override { return faults_.empty() ? std::string() : "\n[faults]\n" + faults_; }
    void Restart(const std::string &Faults)
    {
        TearDown();
        faults_ = Faults;
        SetUp();
    }
    std::string faults_;
};

TEST_F(TimesyncTestsTest, TheSupportTestPassesInLoopbackAndFailsWithoutTransmitStamps)
{
    const struct {
        const char *Name;
        uint8_t Bus;
    } ports[] = {{"olvi0", kBusOlviQ61}};
    for (const auto &port : ports) {
        for (const bool lost : {false, true}) {
            SCOPED_TRACE(std::string(port.Name) + (lost ? " ptp_no_tx_stamp" : ""));
            Restart(lost ? std::string(port.Name) + ".ptp_no_tx_stamp = yes\n" : std::string());
            BROX_ADAPTER_NODE *node = Open(port.Bus);
            ASSERT_NE(nullptr, node);
            ASSERT_EQ(_BroxGenericTestTimeSync, node->Functions.FuncTestTimeSyncOffload);
            node->PreferredLoopbackMode = static_cast<int32_t>(KEP_LOOPBACK_MAC);
            DebugCapture capture(BROX_DEBUG_ENGINE);
            EXPECT_EQ(lost ? BROX_STATUS_TIMESYNC_TEST_FAILED : KEP_SUCCESS,
                      BroxPerformDiagnosticTest(node, nullptr, 0, kTimeSyncTest, nullptr, nullptr, nullptr));
            const std::string text = capture.Text();
            EXPECT_NE(std::string::npos, text.find("Running TimeSync support test\n")) << text;
            EXPECT_NE(std::string::npos, text.find("TimeSync Test successfully received packet.\n"));
            EXPECT_EQ(0u, KepGetOffloadMode(node->AdapterHandle));
            EXPECT_EQ(0u, BroxReleaseAdapter(node));
        }
    }
}

// The mode of the last engine a node ran, and TestProgress meanwhile.
uint32_t g_ranMode = 0xFFu;
int32_t g_progress = 0;

KEP_STATUS Primary(BROX_ADAPTER_NODE *Node, BROX_TIMESYNC_PARAMETERS *, int32_t *)
{
    g_ranMode = BROX_TIMESYNC_MODE_PRIMARY;
    g_progress = Node->TestProgress;
    return KEP_SUCCESS;
}

KEP_STATUS Secondary(BROX_ADAPTER_NODE *Node, BROX_TIMESYNC_PARAMETERS *, int32_t *)
{
    g_ranMode = BROX_TIMESYNC_MODE_SECONDARY;
    g_progress = Node->TestProgress;
    return KEP_STATUS_NOT_ENOUGH_SPACE;
}

TEST_F(TimesyncTestsTest, TheTimesyncEntryRunsTheEngineOfItsModeOnAdaptersWithTheOffloads)
{
    BROX_TIMESYNC_PARAMETERS p = {};
    int32_t stop = 0;
    EXPECT_EQ(1u, BroxTestTimesync(nullptr, &p, &stop));
    BROX_ADAPTER_NODE *node = Open(kBusOlviQ61);
    ASSERT_NE(nullptr, node);
    ASSERT_TRUE(KepIsOffloadSupported(node->AdapterHandle, BROX_TIMESYNC_OFFLOADS));
    EXPECT_EQ(_BroxGenericTestTimesyncPrimaryMode, node->Functions.FuncTestTimesyncPrimary);
    EXPECT_EQ(_BroxGenericTestTimesyncSecondaryMode, node->Functions.FuncTestTimesyncSecondary);
    node->Functions.FuncTestTimesyncPrimary = Primary;
    node->Functions.FuncTestTimesyncSecondary = Secondary;
    p.ClockPeriodValue = 16;
    p.Mode = BROX_TIMESYNC_MODE_PRIMARY;
    EXPECT_EQ(KEP_SUCCESS, BroxTestTimesync(node, &p, &stop));
    EXPECT_EQ(BROX_TIMESYNC_MODE_PRIMARY, g_ranMode);
    EXPECT_EQ(1, g_progress);
    EXPECT_EQ(0, node->TestProgress);
    p.Mode = 7;  // any mode but 0 is the secondary's
    EXPECT_EQ(KEP_STATUS_NOT_ENOUGH_SPACE, BroxTestTimesync(node, &p, &stop));
    EXPECT_EQ(BROX_TIMESYNC_MODE_SECONDARY, g_ranMode);
    EXPECT_EQ(0u, BroxReleaseAdapter(node));
    // The LOM part has no IEEE 1588 clock: neither engine, and the entry refuses.
    BROX_ADAPTER_NODE *lom = Open(kBusOlviLom);
    ASSERT_NE(nullptr, lom);
    EXPECT_EQ(nullptr, lom->Functions.FuncTestTimesyncPrimary);
    g_ranMode = 0xFFu;
    EXPECT_EQ(BROX_STATUS_TEST_NOT_SUPPORTED, BroxTestTimesync(lom, &p, &stop));
    EXPECT_EQ(0xFFu, g_ranMode);
    EXPECT_EQ(0u, BroxReleaseAdapter(lom));
}

KEP_STATUS QuickLink(BROX_ADAPTER_NODE *, KEP_LINK_SETTINGS *, uint32_t, uint32_t *Milliseconds)
{
    *Milliseconds = 1234;
    return KEP_SUCCESS;
}

KEP_STATUS NoOwnMeasurement(BROX_ADAPTER_NODE *, KEP_LINK_SETTINGS *, uint32_t, uint32_t *Milliseconds)
{
    *Milliseconds = 1234;
    return KEP_STATUS_NOT_IMPLEMENTED;
}

TEST_F(TimesyncTestsTest, TheTimeToLinkEntryTakesTheFamilysAnswerUnlessItIsNotImplemented)
{
    EXPECT_EQ(0u, BroxTestTimeToLink(nullptr, nullptr, 0));
    BROX_ADAPTER_NODE *node = Open(kBusTeskJ46);
    ASSERT_NE(nullptr, node);
    node->Functions.FuncTestTimeToLink = QuickLink;
    DebugCapture capture(KEP_DEBUG_DIAG);
    EXPECT_EQ(1234u, BroxTestTimeToLink(node, nullptr, 0));
    EXPECT_NE(std::string::npos, capture.Text().find("Time To Link Test ending returning 00000000 - "));
    EXPECT_EQ(std::string::npos, capture.Text().find("Beginning Time To Link Test"));
    // "Not implemented" runs the library's own measurement.
    node->Functions.FuncTestTimeToLink = NoOwnMeasurement;
    const uint32_t measured = BroxTestTimeToLink(node, nullptr, 0);
    EXPECT_NE(1234u, measured);
    EXPECT_NE(std::string::npos, capture.Text().find("\nBeginning Time To Link Test\n"));
    EXPECT_NE(std::string::npos, capture.Text().find("Time To Link Test ending returning "));
    EXPECT_EQ(0u, BroxReleaseAdapter(node));
}

}  // namespace
