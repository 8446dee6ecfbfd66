// The TDR test and the connection test of slot 82 against described
// cables: their verdicts, texts, retries and the operator's cancel.
#include <cstring>
#include <string>
#include <vector>

#include "broxsupport.h"
#include "cable_tdr_fixture.h"
#include "olvi_d_tdr.h"
#include "sim_fw1_phy.h"

namespace {

// The later m88 tester's runs: writes of page 7 register 21 that start it.
size_t TesterRuns(SimDevice *Device)
{
    size_t runs = 0;
    for (const SimFw1PhyWriteRecord &write : SimFw1PhyWrites(Device)) {
        runs += write.page == 7 && write.reg == 21 && (write.value & 0x8400) == 0x8400 ? 1 : 0;
    }
    return runs;
}

} // namespace

TEST_F(CableTdrTest, TheTdrTestPassesAGoodCableAndNamesTheFaultOfABadOneAfterThreeRuns)
{
    struct Row {
        const char *Cable;
        const char *Faults;
        KEP_STATUS Expected;
        const char *Text;
        size_t Runs;
    } rows[] = {
        {"good@100", "", KEP_SUCCESS, "", 1},
        {"good@20, open@40, good@20, good@20", "", BROX_STATUS_CABLE_DIAGNOSTIC_FAILURE, " Cable is OPEN\n", 3},
        {"short@9", "", BROX_STATUS_CABLE_DIAGNOSTIC_FAILURE, " Cable is SHORT\n", 3},
        // A tester that never finishes leaves nothing to name.
        {"open@9", "q74.tdr_stuck = yes\n", BROX_STATUS_CABLE_DIAGNOSTIC_FAILURE, " Cable UNDETERMINED\n", 3},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.Cable);
        ASSERT_TRUE(Start(row.Cable, row.Faults));
        BROX_ADAPTER_NODE *node = Open(kPortM88Later);
        ASSERT_NE(nullptr, node);
        SimDevice *device = Device(kPortM88Later);
        SimFw1PhyClearWrites(device);
        char text[BROX_TDR_TEXT_BYTES];
        std::memset(text, 'x', sizeof text);
        EXPECT_EQ(row.Expected, node->Functions.FuncTestTdr(node, text, nullptr));
        EXPECT_STREQ(row.Text, text);
        EXPECT_EQ(row.Runs, TesterRuns(device));
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
    }
}

TEST_F(CableTdrTest, TheConnectionTestListsTheBadPairsAndFailsWithoutAUsableCable)
{
    struct Row {
        const char *Cable;
        int32_t Event;
        KEP_STATUS Expected;
        const char *Text;
    } rows[] = {
        {"good@100", 0, KEP_SUCCESS, ""},
        // One bad pair of the first two: a usable cable. The word: open,
        // (30 + 28.751) / 0.8018 = 73 samples.
        {"good@50, open@30, good@50, good@50", 0, KEP_SUCCESS,
         "TDR Test located problems on pair(s):\n   Pair 1 - Open [0x4049]\n"},
        // The third or fourth pair bad, even with the first two good.
        {"good@50, good@50, short@10, good@50", 0, BROX_STATUS_CABLE_NOT_FOUND,
         "TDR Test located problems on pair(s):\n   Pair 2 - Short [0x2030]\n"
         "Connection test failed to locate valid CAT-5 cable.\n"},
        {"good@50, good@50, good@50, open@40", 0, BROX_STATUS_CABLE_NOT_FOUND,
         "TDR Test located problems on pair(s):\n   Pair 3 - Open [0x4056]\n"
         "Connection test failed to locate valid CAT-5 cable.\n"},
        // Both of the first two bad, the far pairs good: usable.
        {"short@10, open@30, good@50, good@50", 0, KEP_SUCCESS,
         "TDR Test located problems on pair(s):\n   Pair 0 - Short [0x2030]\n   Pair 1 - Open [0x4049]\n"},
        // A cancel after a failed connection test.
        {"good@50, good@50, short@10, good@50", 1, BROX_STATUS_OPERATOR_TERMINATION,
         "TDR Test located problems on pair(s):\n   Pair 2 - Short [0x2030]\n"
         "Connection test failed to locate valid CAT-5 cable.\nConnection test cancelled by user.\n"},
        {"open@0", 0, BROX_STATUS_CABLE_NOT_FOUND,
         "TDR Test located problems on pair(s):\n   Pair 0 - Open [0x4024]\n   Pair 1 - Open [0x4024]\n"
         "   Pair 2 - Open [0x4024]\n   Pair 3 - Open [0x4024]\n"
         "Connection test failed to locate valid CAT-5 cable.\n"},
        {"good@100", 1, BROX_STATUS_OPERATOR_TERMINATION, "Connection test cancelled by user.\n"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.Cable);
        ASSERT_TRUE(Start(row.Cable));
        BROX_ADAPTER_NODE *node = Open(kPortM88Older);
        ASSERT_NE(nullptr, node);
        char text[BROX_TDR_TEXT_BYTES];
        std::memset(text, 'x', sizeof text);
        int32_t event = row.Event;
        EXPECT_EQ(row.Expected, node->Functions.FuncTestTdr(node, text, &event));
        EXPECT_STREQ(row.Text, text);
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
    }
}

// A tester whose every answer is invalid: each pair an internal error,
// no pair good, no usable cable.
TEST_F(CableTdrTest, TheConnectionTestNamesInvalidPairsAsInternalErrors)
{
    ASSERT_TRUE(Start("good@50, open@30, good@50, good@50", "q38.tdr_invalid = yes\n"));
    BROX_ADAPTER_NODE *node = Open(kPortM88Older);
    ASSERT_NE(nullptr, node);
    char text[BROX_TDR_TEXT_BYTES];
    std::memset(text, 'x', sizeof text);
    int32_t event = 0;
    EXPECT_EQ(BROX_STATUS_CABLE_NOT_FOUND, node->Functions.FuncTestTdr(node, text, &event));
    EXPECT_STREQ("TDR Test located problems on pair(s):\n   Pair 0 - Internal TDR Test Error [0x6000]\n"
                 "   Pair 1 - Internal TDR Test Error [0x6049]\n   Pair 2 - Internal TDR Test Error [0x6000]\n"
                 "   Pair 3 - Internal TDR Test Error [0x6000]\n"
                 "Connection test failed to locate valid CAT-5 cable.\n",
                 text);
    // The cable quality: pair A's test error, met before any fault, ends the test.
    uint32_t quality = BROX_CABLE_QUALITY_GOOD;
    BROX_CABLE_QUALITY details = {};
    EXPECT_EQ(BROX_STATUS_CABLE_DIAGNOSTIC_FAILURE, BroxGetCableQuality(node, &quality, &details));
    EXPECT_EQ(BROX_CABLE_QUALITY_FAULT, quality);
    EXPECT_EQ(BROX_CABLE_FAULT_TEST_ERROR, details.WorstFault);
    EXPECT_EQ(0u, details.WorstDistance);
    EXPECT_EQ(0u, details.FaultyPairs);
    EXPECT_EQ(0u, BroxReleaseAdapter(node));
}

TEST_F(CableTdrTest, TheConnectionTestFailsWhenTheTesterNeverFinishes)
{
    ASSERT_TRUE(Start("good@100", "q38.tdr_stuck = yes\n"));
    BROX_ADAPTER_NODE *node = Open(kPortM88Older);
    ASSERT_NE(nullptr, node);
    char text[BROX_TDR_TEXT_BYTES] = "stale";
    EXPECT_EQ(BROX_STATUS_CABLE_DIAGNOSTIC_FAILURE, _BroxOlviConnectionTest(node, text, nullptr));
    EXPECT_STREQ("", text);
    EXPECT_EQ(0u, BroxReleaseAdapter(node));
}
