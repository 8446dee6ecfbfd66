// The dual-adapter engines across the cable between the olvi port (the
// sender) and the tesk port (the responder), one thread playing both ends:
// a clean run's counts on both nodes, a cable pulled mid-test failing the
// responder's leg, and the peer test over the speeds both support.
#include <gtest/gtest.h>

#include <string>

#include "broxeng_dual.h"
#include "debug_capture.h"
#include "diag_sim_fixture.h"

namespace {

BROX_TXRX_PARAMETERS DualParameters(uint64_t ToSend)
{
    BROX_TXRX_PARAMETERS p = DiagLoopbackParameters();
    p.PacketsToSend = ToSend;
    p.PacketFormat = 0xFF020000ull;
    p.TxPacketPacingDisabled = 1;
    p.DontResetAdapter = 1;
    p.DontStartAdapter = 1;
    return p;
}

uint64_t Count(BROX_ADAPTER_NODE *Node, uint32_t Counter) { return Node->Statistics.Counters[Counter]; }

TEST_F(DiagCable, TheDualAdapterTestEchoesEveryPacketAcrossTheCable)
{
    ASSERT_NO_FATAL_FAILURE(Join());
    BROX_TXRX_PARAMETERS p = DualParameters(60);
    int32_t stop = 0;
    EXPECT_EQ(KEP_SUCCESS, _BroxGenericTestDualAdapterSenderResponder(olvi_, tesk_, &p, nullptr, 0, nullptr, &stop));
    EXPECT_EQ(60u, Count(olvi_, BROX_STATISTIC_PACKETS_SENT));
    EXPECT_EQ(60u, Count(olvi_, BROX_STATISTIC_PACKETS_RECEIVED));
    EXPECT_EQ(60u, Count(olvi_, BROX_STATISTIC_VERIFICATION_SUCCESSES));
    EXPECT_EQ(60u, Count(tesk_, BROX_STATISTIC_PACKETS_RECEIVED));
    EXPECT_EQ(60u, Count(tesk_, BROX_STATISTIC_PACKETS_SENT));
    // The other way round, the roles swapped.
    BROX_TXRX_PARAMETERS q = DualParameters(20);
    q.ClearStatsCounts = 1;
    EXPECT_EQ(KEP_SUCCESS, _BroxGenericTestDualAdapterSenderResponder(tesk_, olvi_, &q, nullptr, 0, nullptr, &stop));
    EXPECT_EQ(20u, Count(tesk_, BROX_STATISTIC_PACKETS_SENT));
    EXPECT_EQ(20u, Count(olvi_, BROX_STATISTIC_PACKETS_SENT));
}

TEST_F(DiagCable, APulledCableFailsTheResponderLegOfTheDualAdapterTest)
{
    ASSERT_NO_FATAL_FAILURE(Join("olvi.cable_pull = 10\n"));
    BROX_TXRX_PARAMETERS p = DualParameters(60);
    int32_t stop = 0;
    DebugCapture capture(BROX_DEBUG_ENGINE_FAILURE);
    EXPECT_EQ(BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED,
              _BroxGenericTestDualAdapterSenderResponder(olvi_, tesk_, &p, nullptr, 0, nullptr, &stop));
    EXPECT_EQ(10u, Count(olvi_, BROX_STATISTIC_PACKETS_SENT));
    EXPECT_EQ(9u, Count(tesk_, BROX_STATISTIC_PACKETS_RECEIVED));
    EXPECT_NE(std::string::npos, capture.Text().find("Packet was sent but was not received by responder\n"));
    // Afterwards the link is gone on both: the test does not start.
    EXPECT_EQ(KEP_STATUS_NO_LINK,
              _BroxGenericTestDualAdapterSenderResponder(olvi_, tesk_, &p, nullptr, 0, nullptr, &stop));
}

// The simulated 10-gigabit port reports no link capabilities: nothing in
// common with the 1-gigabit one, so the peer test ends before touching the
// link or sending anything.
TEST_F(DiagCable, ThePeerTestWithoutACommonSpeedEndsBeforeTouchingTheLink)
{
    ASSERT_NO_FATAL_FAILURE(Join());
    BROX_TXRX_PARAMETERS p = DualParameters(0);
    int32_t stop = 0;
    DebugCapture capture(BROX_DEBUG_ENGINE | BROX_DEBUG_ENGINE_FAILURE);
    EXPECT_EQ(BROX_STATUS_NO_COMPATIBLE_LINK_PARTNER, _BroxGenericTestPeerSenderResponder(olvi_, tesk_, &p, &stop));
    const std::string text = capture.Text();
    EXPECT_NE(std::string::npos, text.find("Link Capabilities: 0x0000002f, 0x00000000\n"));
    EXPECT_NE(std::string::npos,
              text.find("The test was unable to run. No link speeds were in common on the two adapters.\n"));
    EXPECT_EQ(std::string::npos, text.find("Resetting both adapters"));
    EXPECT_EQ(0u, Count(olvi_, BROX_STATISTIC_PACKETS_SENT));
    EXPECT_TRUE(_BroxCheckForValidLinkState(olvi_));
}

// The speed table: its bits, packet counts and progress codes in order.
TEST(DiagPeerSpeeds, TheTableRunsFromTenMegabitsToTwoHundredGigabits)
{
    const uint32_t bits[] = {0x2, 0x8, 0x20, 0x400, 0x800, 0x80, 0x100, 0x1000, 0x200, 0x2000, 0x4000, 0x8000};
    for (uint32_t i = 0; i < BROX_PEER_SPEED_COUNT; i++) {
        EXPECT_EQ(bits[i], kBroxPeerSpeeds[i].Bit);
        EXPECT_EQ(i == 0 ? 500u : i == 1 ? 5000u : 15000u, kBroxPeerSpeeds[i].Packets);
        EXPECT_EQ(i == 11 ? 0 : static_cast<int32_t>(8 + i), kBroxPeerSpeeds[i].Progress);
    }
    EXPECT_STREQ("Link 1 gbit entered for testing\n", kBroxPeerSpeeds[2].Text);
}

} // namespace
