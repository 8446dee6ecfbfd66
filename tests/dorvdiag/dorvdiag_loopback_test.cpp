// The 40-gigabit loopback tests through the dispatcher on simulated
// adapters of each generation and group: a clean loop passes with every
// packet of the run verified, a loop that loses its first frame fails as a
// missed packet, one that loses a later frame is started again and passes,
// a corrupted frame fails the verification, and every test leaves the port
// without a loop. The engine's retry limit grows with the packets asked for.
#include <gtest/gtest.h>

#include <string>

#include "broxdiag_engine.h"
#include "broxentries.h"
#include "broxtestids.h"
#include "broxtests.h"
#include "debug_capture.h"
#include "dorv_d_loopback.h"
#include "dorv_services.h"
#include "dorvdiag_fixture.h"
#include "kepstatus.h"

namespace {

struct LoopbackCase {
    const char *Name;
    DorvDiagAdapter Adapter;
    uint64_t TestId;
    const char *Hook;  // the family's test the library's entry reached
};

const LoopbackCase kCases[] = {
    {"first generation, MAC", kDorvGen1, BROX_TEST_MAC_LOOPBACK, "MAC Loopback Test ending returning 00000000"},
    {"first generation, switch", kDorvGen1, BROX_TEST_SWITCH_LOOPBACK,
     "Switch Loopback Test ending returning 00000000"},
    {"25-gigabit, PHY", kDorv25G, BROX_TEST_PHY_LOOPBACK, "PHY Loopback Test ending returning 00000000"},
    {"second generation, switch", kDorvGen2, BROX_TEST_SWITCH_LOOPBACK,
     "Switch Loopback Test ending returning 00000000"},
    {"quad-port BASE-T, PHY", kDorvBaseT, BROX_TEST_PHY_LOOPBACK, "PHY Loopback Test ending returning 00000000"},
    // The loopback test in the preferred mode: the switch on the second generation.
    {"second generation, preferred", kDorvGen2, BROX_TEST_LOOPBACK, "Switch Loopback Test ending returning 00000000"},
};

uint64_t Count(BROX_ADAPTER_NODE *Node, uint32_t Counter) { return Node->Statistics.Counters[Counter]; }

uint32_t LoopbackModeOf(BROX_ADAPTER_NODE *Node)
{
    uint32_t mode = 0xFFFF;
    EXPECT_EQ(KEP_SUCCESS, _KepDorvGetLoopbackMode(Node->AdapterHandle, &mode));
    return mode;
}

TEST_F(DorvDiagTest, EachLoopbackTestPassesACleanLoopWithEveryPacketVerifiedAndEndsWithoutALoop)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    for (const LoopbackCase &row : kCases) {
        SCOPED_TRACE(row.Name);
        BROX_ADAPTER_NODE *node = Open(row.Adapter);
        ASSERT_NE(nullptr, node);
        DebugCapture capture(BROX_DEBUG_ENGINE);
        EXPECT_EQ(KEP_SUCCESS, Run(node, row.TestId));
        EXPECT_EQ(DORV_DIAG_LOOPBACK_PACKETS, Count(node, BROX_STATISTIC_PACKETS_SENT));
        EXPECT_EQ(DORV_DIAG_LOOPBACK_PACKETS, Count(node, BROX_STATISTIC_VERIFICATION_SUCCESSES));
        EXPECT_EQ(0u, Count(node, BROX_STATISTIC_VERIFICATION_ERRORS));
        const std::string text = capture.Text();
        EXPECT_NE(std::string::npos, text.find("Entering _BroxDorvLoopback\n"));
        EXPECT_NE(std::string::npos, text.find(row.Hook)) << row.Hook;
        EXPECT_EQ(std::string::npos, text.find("Resetting and continuing"));
        EXPECT_EQ(0u, LoopbackModeOf(node));
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
    }
}

struct FaultCase {
    const char *Name;
    const char *Fault;
    KEP_STATUS Status;
    const char *Line;  // a line the engine prints on that road
};

const FaultCase kFaults[] = {
    // The first frame lost: nothing came back since the start, no retry.
    {"first frame lost", "dorv0.loopback_drop = 1\n", BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED,
     "   PacketsReceived: 0\n"},
    // A frame lost after others came back: the run starts again and passes.
    {"later frame lost", "dorv0.loopback_drop = 100\n", KEP_SUCCESS, "  Resetting and continuing. Packets Sent: "},
    {"frame corrupted", "dorv0.loopback_corrupt = 10\n", BROX_STATUS_PACKET_VALIDATION_FAILED,
     "   Verification Errors: 1\n"},
};

TEST_F(DorvDiagTest, TheLoopbackTestsFailWithTheStatusOfWhatTheLoopDidToTheirFrames)
{
    for (const FaultCase &row : kFaults) {
        SCOPED_TRACE(row.Name);
        for (uint64_t id : {uint64_t(BROX_TEST_MAC_LOOPBACK), uint64_t(BROX_TEST_SWITCH_LOOPBACK)}) {
            SCOPED_TRACE(id);
            // The fault counts frames per device: a host of its own per test.
            ASSERT_NO_FATAL_FAILURE(Start(row.Fault));
            BROX_ADAPTER_NODE *node = Open(kDorvGen1);
            ASSERT_NE(nullptr, node);
            DebugCapture capture(BROX_DEBUG_ENGINE);
            EXPECT_EQ(row.Status, Run(node, id));
            EXPECT_NE(std::string::npos, capture.Text().find(row.Line)) << row.Line;
            EXPECT_EQ(0u, LoopbackModeOf(node));
            EXPECT_EQ(0u, BroxReleaseAdapter(node));
            TearDown();
        }
    }
}

// The 25-gigabit boards' PCS loop (each case on a host of its own): a clean
// loop passes with every packet verified, one that loses its first frame
// fails as a missed packet; both leave the port without a loop.
const FaultCase kPcsCases[] = {
    {"clean loop", "", KEP_SUCCESS, "PCS PHY Loopback Test ending returning 00000000"},
    {"first frame lost", "dorv25.loopback_drop = 1\n", BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED,
     "   PacketsReceived: 0\n"},
};

TEST_F(DorvDiagTest, ThePcsLoopbackOfThe25GigabitBoardPassesACleanLoopAndFailsALossyOne)
{
    for (const FaultCase &row : kPcsCases) {
        SCOPED_TRACE(row.Name);
        ASSERT_NO_FATAL_FAILURE(Start(row.Fault));
        BROX_ADAPTER_NODE *node = Open(kDorv25G);
        ASSERT_NE(nullptr, node);
        ASSERT_NE(nullptr, node->Functions.FuncTestPcsPhyLoopback);
        DebugCapture capture(BROX_DEBUG_ENGINE);
        EXPECT_EQ(row.Status, Run(node, BROX_TEST_PCS_PHY_LOOPBACK));
        EXPECT_NE(std::string::npos, capture.Text().find(row.Line)) << row.Line;
        if (row.Status == KEP_SUCCESS) {
            EXPECT_EQ(DORV_DIAG_LOOPBACK_PACKETS, Count(node, BROX_STATISTIC_VERIFICATION_SUCCESSES));
        }
        EXPECT_EQ(0u, LoopbackModeOf(node));
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
        TearDown();
    }
}

// The transceiver loopback of this family is its PHY loopback.
TEST_F(DorvDiagTest, TheTransceiverLoopbackLoopsInThePhy)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    BROX_ADAPTER_NODE *node = Open(kDorv25G);
    ASSERT_NE(nullptr, node);
    int32_t stop = 0;
    DebugCapture capture(BROX_DEBUG_ENGINE);
    EXPECT_EQ(KEP_SUCCESS, BroxTestTcvrLoopback(node, nullptr, 0, nullptr, &stop, BroxGenericLoopbackPreset()));
    EXPECT_EQ(DORV_DIAG_LOOPBACK_PACKETS, Count(node, BROX_STATISTIC_VERIFICATION_SUCCESSES));
    EXPECT_NE(std::string::npos, capture.Text().find("Entering _BroxDorvTestLoopback\n"));
    EXPECT_EQ(0u, LoopbackModeOf(node));
    EXPECT_EQ(0u, BroxReleaseAdapter(node));
}

TEST(DorvDiagLoopbackEngine, TheRetryLimitGrowsWithThePacketsAskedForFrom20000)
{
    EXPECT_EQ(20u, _BroxDorvLoopbackRetryLimit(100000));
    EXPECT_EQ(4u, _BroxDorvLoopbackRetryLimit(20000));
    EXPECT_EQ(3u, _BroxDorvLoopbackRetryLimit(19999));
    EXPECT_EQ(3u, _BroxDorvLoopbackRetryLimit(0));
}

TEST(DorvDiagLoopbackEngine, ThePreconfiguredSetIsTheFamilysOwn)
{
    const BROX_TXRX_PARAMETERS p = _BroxDorvPreconfiguredParameters();
    EXPECT_EQ(50000u, p.PacketsToSend);
    EXPECT_EQ(1008u, p.PacketSize);
    EXPECT_EQ(64u, p.MinRandomPacketSize);
    EXPECT_EQ(4096u, p.MaxRandomPacketSize);
    EXPECT_EQ(0xFF020001u, p.PacketFormat);
    EXPECT_EQ(100u, p.PacketVerifyPercentage);
    EXPECT_EQ(1u, p.HwStatErrorThreshold);
    EXPECT_EQ(0u, p.ContinueOnMissingPacket);
    EXPECT_EQ(1u, p.StopOnHwStatError);
    EXPECT_EQ(1u, p.VerifyReceiveData);
}

}  // namespace
