// The test dispatcher on an opened simulated adapter: every id answers as
// its entry does while the entry is not part of the library, a failure of a
// named test is printed by its name, the stop flag starts at 0, and the
// caller's callback is registered on the road its test runs it and removed
// again one interval before the dispatcher returns.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "broxtests.h"
#include "debug_capture.h"
#include "diaghooks_fixture.h"
#include "kepdebugcategories.h"
#include "kepos_time.h"

namespace {

TEST(DispatchTable, OneRowPerDispatchedIdInOrderWithItsCallbackRoad)
{
    std::vector<uint64_t> ids;
    for (uint64_t id = 1; id <= 66; id++) {
        if (id != 7 && id != 9 && id != 10) {
            ids.push_back(id);
        }
    }
    ASSERT_EQ(BROX_TEST_DISPATCH_ROWS, ids.size());
    for (uint32_t i = 0; i < BROX_TEST_DISPATCH_ROWS; i++) {
        const BROX_TEST_DISPATCH_ROW &row = BROX_TEST_DISPATCH_TABLE[i];
        SCOPED_TRACE(row.TestId);
        EXPECT_EQ(ids[i], row.TestId);
        const bool onNode = row.TestId == 5 || row.TestId == 6 || row.TestId == 12 || row.TestId == 65;
        EXPECT_EQ(onNode ? BROX_CALLBACK_ON_NODE : BROX_CALLBACK_ON_TIMER, row.CallbackRoad);
        const KEP_STATUS without = row.TestId == 8    ? BROX_STATUS_LOOPBACK_FAILED
                                   : row.TestId == 14 ? KEP_INVALID_PARAMETER
                                                      : KEP_SUCCESS;
        EXPECT_EQ(without, row.WithoutParameters);
    }
}

uint64_t ElapsedMilliseconds(uint64_t Since) { return (KepGetTimeStamp() - Since) / KepGetTimeStampsPerMillisecond(); }

uint32_t g_callbackRuns = 0;
void CountRun(void *) { g_callbackRuns++; }

TEST_F(DiagHooksTest, IdsWithoutTheirEntryAnswerNotImplementedAndNamedOnesPrintTheFailure)
{
    BROX_ADAPTER_NODE *node = Open(kBusOlviQ61);
    ASSERT_NE(nullptr, node);
    std::vector<uint64_t> ids;
    for (uint64_t id = 0; id <= 70; id++) {
        ids.push_back(id);
    }
    ids.insert(ids.end(), {99, 0xFFFFFFFFull, 1ull << 32, (1ull << 32) + 3});
    uint32_t parameters[4] = {};
    std::string text;
    {
        DebugCapture capture(KEP_DEBUG_FAILURE);
        for (uint64_t id : ids) {
            SCOPED_TRACE(id);
            int32_t stop = 1;
            const KEP_STATUS expected = id == 8 ? BROX_STATUS_LOOPBACK_FAILED
                                        : id == 14 ? KEP_INVALID_PARAMETER
                                                   : KEP_STATUS_NOT_IMPLEMENTED;
            EXPECT_EQ(expected, BroxPerformDiagnosticTest(node, nullptr, 0, id, &stop, nullptr, nullptr));
            EXPECT_EQ(0, stop);
            // With the parameters they need, tests 8 and 14 reach their (missing) entries.
            EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED,
                      BroxPerformDiagnosticTest(node, nullptr, 0, id, nullptr, parameters, nullptr));
        }
        text = capture.Text();
    }
    for (uint64_t id : ids) {
        SCOPED_TRACE(id);
        const std::string line = std::string("Test '") + BroxGetTestName(id) + "' failed ";
        const bool named = std::string(BroxGetTestName(id)) != "Unknown";
        EXPECT_EQ(named, text.find(line) != std::string::npos);
    }
    EXPECT_NE(std::string::npos, text.find("Test 'Tranceiver Loopback' failed 0xc86a0003 (Not Implemented)\n"));
    EXPECT_NE(std::string::npos, text.find("Test 'External Loopback' failed 0xc86b7015 (Loopback failed)\n"));
    EXPECT_NE(std::string::npos, text.find("Test 'IPSecurity' failed 0x1 ("));
    EXPECT_EQ(std::string::npos, text.find("'Unknown'"));
    EXPECT_EQ(0u, BroxReleaseAdapter(node));
}

TEST_F(DiagHooksTest, TheCallbackIsRemovedOneIntervalBeforeTheDispatcherReturns)
{
    BROX_ADAPTER_NODE *node = Open(kBusOlviQ61);
    ASSERT_NE(nullptr, node);
    const struct {
        uint64_t Id;
        BROX_TXRX_CALLBACK_FUNCTION Callback;
        uint32_t Interval;
        uint64_t Waited;
    } rows[] = {
        {BROX_TEST_REGISTER, CountRun, 0, 500},      {BROX_TEST_REGISTER, CountRun, 200, 200},
        {BROX_TEST_MAC_LOOPBACK, CountRun, 0, 500},  {BROX_TEST_NETWORK, CountRun, 1500, 1500},
        {BROX_TEST_REGISTER, nullptr, 300, 0},       {BROX_TEST_TRANSCEIVER_LOOPBACK, CountRun, 0, 500},
        {70, CountRun, 100, 100},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Id);
        const uint64_t start = KepGetTimeStamp();
        (void)BroxPerformDiagnosticTest(node, row.Callback, row.Interval, row.Id, nullptr, nullptr, nullptr);
        // The node's callback goes at once; the OS timer's removal takes
        // its own time before the dispatcher's wait.
        const bool onNode = row.Id == BROX_TEST_MAC_LOOPBACK || row.Id == BROX_TEST_NETWORK;
        const uint64_t elapsed = ElapsedMilliseconds(start);
        if (onNode || row.Callback == nullptr) {
            EXPECT_EQ(row.Waited, elapsed);
        } else {
            EXPECT_GE(elapsed, row.Waited);
            EXPECT_LE(elapsed, 2 * row.Waited + 50);
        }
        EXPECT_EQ(nullptr, node->TxRxCallback.Function);
        EXPECT_EQ(0u, node->TxRxCallback.IntervalMilliseconds);
    }
    // Both timer slots are free again: the dispatcher's timer is gone.
    uint32_t period = 1000;
    uint32_t first = 0;
    uint32_t second = 0;
    ASSERT_EQ(KEP_SUCCESS, KepRegisterTimerCallback(CountRun, &period, nullptr, &first));
    ASSERT_EQ(KEP_SUCCESS, KepRegisterTimerCallback(CountRun, &period, nullptr, &second));
    EXPECT_EQ(KEP_SUCCESS, KepUnregisterTimerCallback(second));
    EXPECT_EQ(KEP_SUCCESS, KepUnregisterTimerCallback(first));
    EXPECT_EQ(0u, BroxReleaseAdapter(node));
}

TEST_F(DiagHooksTest, APeriodicCallbackAlreadyOnTheNodeStaysWhenTheTestCannotTakeItsPlace)
{
    BROX_ADAPTER_NODE *node = Open(kBusOlviQ61);
    ASSERT_NE(nullptr, node);
    int marker = 0;
    ASSERT_EQ(KEP_SUCCESS, BroxSetTxRxCallback(node, CountRun, 250, &marker));
    for (uint64_t id : {uint64_t(BROX_TEST_MAC_LOOPBACK), uint64_t(BROX_TEST_REGISTER)}) {
        SCOPED_TRACE(id);
        (void)BroxPerformDiagnosticTest(node, CountRun, 0, id, nullptr, nullptr, nullptr);
        EXPECT_EQ(CountRun, node->TxRxCallback.Function);
        EXPECT_EQ(250u, node->TxRxCallback.IntervalMilliseconds);
        EXPECT_EQ(&marker, node->TxRxCallback.Argument);
    }
    EXPECT_EQ(KEP_SUCCESS, BroxClearTxRxCallback(node));
    EXPECT_EQ(0u, BroxReleaseAdapter(node));
}

}  // namespace
