// The test dispatcher on an opened simulated adapter: every id answers as
// its entry does (or "not implemented" while the entry is not part of the
// library), a failure of a
// named test is printed by its name, the stop flag starts at 0, and the
// caller's callback is registered on the road its test runs it and removed
// again one interval before the dispatcher returns.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "broxtests.h"
#include "debug_capture.h"
#include "device_entry_i.h"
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

// What an id answers on an adapter without any test hook and without
// offload capabilities: the tests that need an offload say it is not
// supported, the alarm and flash tests pass (nothing of theirs fails), the
// network test finds no responder on the port's empty wire, the rest
// answer "not implemented" (from the missing hook, or as ids without a
// test).
KEP_STATUS WithoutHooks(uint64_t Id, bool WithParameters)
{
    switch (Id) {
    case 8:
        return WithParameters ? KEP_STATUS_NOT_IMPLEMENTED : BROX_STATUS_LOOPBACK_FAILED;
    case 14:
        return WithParameters ? KEP_STATUS_NOT_IMPLEMENTED : KEP_INVALID_PARAMETER;
    case 12:
        return BROX_STATUS_RESPONDER_NOT_FOUND;
    case 27: case 28: case 29: case 30: case 32: case 34: case 37: case 39: case 41: case 45:
        return BROX_STATUS_TEST_NOT_SUPPORTED;
    case 47: case 63:
        return KEP_SUCCESS;
    default:
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
}

TEST_F(DiagHooksTest, IdsWithoutTheirHooksAnswerAsTheirEntriesAndNamedOnesPrintTheFailure)
{
    BROX_ADAPTER_NODE *node = Open(kBusOlviQ61);
    ASSERT_NE(nullptr, node);
    // Without the family's self-test hooks, as the ids' answers assume.
    node->Functions.FuncTestRegisters = nullptr;
    node->Functions.FuncTestInterrupt = nullptr;
    node->Functions.FuncTestMsixInterrupts = nullptr;
    node->Functions.FuncTestFifo = nullptr;
    node->Functions.FuncTestLink = nullptr;
    node->Functions.FuncTestFirmwareInterface = nullptr;
    node->Functions.FuncTestEeprom = nullptr;
    node->Functions.FuncTestXrq = nullptr;
    KEP_ADAPTER_STRUCTURE *record = _KepRegisteredRecord(node->AdapterHandle);
    ASSERT_NE(nullptr, record);
    const uint32_t offloads = record->ApiState.SupportedOffloads;
    record->ApiState.SupportedOffloads = 0;
    // The family's generic feature tests are taken out: the ids answer as
    // on an adapter without hooks.
    node->Functions.FuncTestTxChecksumOffload = nullptr;
    node->Functions.FuncTestVlan = nullptr;
    node->Functions.FuncTestFlashSecurity = nullptr;
    node->Functions.FuncCheckRxIpv4Checksum = nullptr;
    node->Functions.FuncTestRxChecksumOffload = nullptr;
    node->Functions.FuncTestRxFilters = nullptr;
    node->Functions.FuncTestQorvix = nullptr;
    node->Functions.FuncTestBcnTx = nullptr;
    node->Functions.FuncTestBcnRx = nullptr;
    node->Functions.FuncTestDceArbiters = nullptr;
    // The family's loopback hooks taken out: these are the ids without their hooks.
    BROX_FUNCTION_TABLE &f = node->Functions;
    f.FuncLoopback = nullptr;
    f.FuncTestLoopback = nullptr;
    f.FuncTestPhyLoopback = nullptr;
    f.FuncTestMacLoopback = nullptr;
    f.FuncTestTcvrLoopback = nullptr;
    f.FuncPreconfiguredLoopback = nullptr;
    f.FuncPreconfiguredExtendedLoopback = nullptr;
    f.FuncTestExternalLoopback = nullptr;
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
            EXPECT_EQ(WithoutHooks(id, false), BroxPerformDiagnosticTest(node, nullptr, 0, id, &stop, nullptr, nullptr));
            EXPECT_EQ(0, stop);
            // With the parameters they need, tests 8 and 14 reach their entries.
            EXPECT_EQ(WithoutHooks(id, true),
                      BroxPerformDiagnosticTest(node, nullptr, 0, id, nullptr, parameters, nullptr));
        }
        text = capture.Text();
    }
    for (uint64_t id : ids) {
        SCOPED_TRACE(id);
        const std::string line = std::string("Test '") + BroxGetTestName(id) + "' failed ";
        const bool named = std::string(BroxGetTestName(id)) != "Unknown";
        EXPECT_EQ(named && WithoutHooks(id, true) != KEP_SUCCESS, text.find(line) != std::string::npos);
    }
    EXPECT_NE(std::string::npos, text.find("Test 'Tranceiver Loopback' failed 0xc86a0003 (Not Implemented)\n"));
    EXPECT_NE(std::string::npos, text.find("Test 'External Loopback' failed 0xc86b7015 (Loopback failed)\n"));
    EXPECT_NE(std::string::npos, text.find("Test 'IPSecurity' failed 0x1 ("));
    EXPECT_NE(std::string::npos,
              text.find("Test 'RSS Offload' failed 0xc86b8014 (This test or feature is not supported)\n"));
    EXPECT_EQ(std::string::npos, text.find("'Unknown'"));
    record->ApiState.SupportedOffloads = offloads;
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
        // The time the test itself takes (its adapter reset, say) is not
        // the dispatcher's.
        uint64_t start = KepGetTimeStamp();
        (void)BroxPerformDiagnosticTest(node, nullptr, row.Interval, row.Id, nullptr, nullptr, nullptr);
        const uint64_t own = ElapsedMilliseconds(start);
        start = KepGetTimeStamp();
        (void)BroxPerformDiagnosticTest(node, row.Callback, row.Interval, row.Id, nullptr, nullptr, nullptr);
        // The node's callback goes at once; the OS timer's removal takes
        // its own time before the dispatcher's wait.
        const bool onNode = row.Id == BROX_TEST_MAC_LOOPBACK || row.Id == BROX_TEST_NETWORK;
        const uint64_t elapsed = ElapsedMilliseconds(start) - own;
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
