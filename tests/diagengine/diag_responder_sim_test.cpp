// The responder protocol across the cable between the olvi port (the
// sender) and the tesk port (the responder). The responder's work is done
// while the sender waits (the simulator's wait hook stands in for the
// second host), so one thread plays both ends: discovery finds the
// responder, the sender tests pass on its echoes, and a cable pulled
// mid-test, or nobody answering, fails them with their statuses.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "broxeng_lockstep.h"
#include "broxeng_responder.h"
#include "broxpacket.h"
#include "keptxrx.h"
#include "debug_capture.h"
#include "diag_sim_fixture.h"
#include "sim_control.h"
#include "sim_fw_cable.h"
#include "responder_sender_run.h"
#include "broxentries.h"
#include "tesk_d.h"

namespace {

// The first counter the responder's statistics hook reports.
constexpr uint64_t kSummaryFirst = 10;

KEP_STATUS Summary(BROX_ADAPTER_NODE *, uint64_t *Counters)
{
    for (uint32_t i = 0; i < BROX_STATISTICS_SUMMARY_COUNTERS; i++) {
        Counters[i] = kSummaryFirst + i;
    }
    return KEP_SUCCESS;
}

class DiagResponder : public DiagCable {
protected:
    void TearDown() override
    {
        SimClockOnWait(nullptr, nullptr);
        DiagCable::TearDown();
    }
    // The responder serves its waiting packets whenever the sender waits.
    void Serve()
    {
        responder_.TxPacketPacingDisabled = 1;
        SimClockOnWait(
            [](void *Argument) {
                auto *self = static_cast<DiagResponder *>(Argument);
                (void)_BroxServeWaitingPackets(self->tesk_, &self->responder_, self->buffer_.data(),
                                               &self->responderStop_);
            },
            this);
    }
    // A frame the sender receives (its length in *Length; 0: none).
    std::vector<uint8_t> Take()
    {
        BROX_TXRX_PARAMETERS p = DiagLoopbackParameters();
        std::vector<uint8_t> buffer(16384);
        uint32_t length = static_cast<uint32_t>(buffer.size());
        int32_t stop = 0;
        if (_BroxPollForAndReceivePacket(olvi_, &p, 0, buffer.data(), &length, &stop, nullptr) != KEP_SUCCESS) {
            return {};
        }
        buffer.resize(length);
        return buffer;
    }
    BROX_TXRX_PARAMETERS responder_ = {};
    std::vector<uint8_t> buffer_ = std::vector<uint8_t>(BROX_RESPONDER_BUFFER_SIZE);
    int32_t responderStop_ = 0;
};

TEST_F(DiagResponder, TheResponderEchoesTestPacketsAndObeysControlPackets)
{
    ASSERT_NO_FATAL_FAILURE(Join());
    tesk_->Functions.FuncGetHwStatisticsSummary = Summary;
    BROX_TXRX_PARAMETERS p = DiagLoopbackParameters();
    for (uint8_t n = 0; n < 3; n++) {
        std::vector<uint8_t> frame = DiagFrame(kPeerMac, 200, n);
        std::memcpy(frame.data() + 6, kNodeMac, 6);
        ASSERT_EQ(KEP_SUCCESS, _BroxSendOnePacket(olvi_, &p, 0, frame.data(), 200, nullptr));
    }
    ASSERT_EQ(KEP_SUCCESS, _BroxSendCommandPacket(olvi_, kPeerMac, 2, nullptr, 0));
    ASSERT_EQ(KEP_SUCCESS, _BroxSendCommandPacket(olvi_, kPeerMac, BROX_COMMAND_STATISTICS, nullptr, 0));
    ASSERT_EQ(KEP_SUCCESS, _BroxSendCommandPacket(olvi_, kPeerMac, BROX_COMMAND_STOP, nullptr, 0));
    int32_t stop = 0;
    DebugCapture capture(0x20);
    // Four echoes for four packets received: the responder's own verdict passes.
    EXPECT_EQ(KEP_SUCCESS, _BroxGenericResponder(tesk_, &responder_, &stop));
    EXPECT_EQ(BROX_STOP_NOW, stop);
    EXPECT_EQ(4u, tesk_->Statistics.Counters[BROX_STATISTIC_PACKETS_RECEIVED]);
    EXPECT_EQ(4u, tesk_->Statistics.Counters[BROX_STATISTIC_PACKETS_SENT]);
    const std::string text = capture.Text();
    EXPECT_NE(std::string::npos, text.find("Responder received unhandled command 0x2\n"));
    EXPECT_NE(std::string::npos, text.find("Responder received get IEEE stats command\n"));
    EXPECT_NE(std::string::npos, text.find("Responder received stop command\n"));
    // The echoes come back to the sender, addressed to it from the responder.
    for (uint8_t n = 0; n < 3; n++) {
        std::vector<uint8_t> echo = Take();
        ASSERT_EQ(200u, echo.size());
        EXPECT_EQ(0, std::memcmp(echo.data(), kNodeMac, 6));
        EXPECT_EQ(0, std::memcmp(echo.data() + 6, kPeerMac, 6));
        std::vector<uint8_t> sent = DiagFrame(kPeerMac, 200, n);
        EXPECT_TRUE(std::equal(sent.begin() + 12, sent.end(), echo.begin() + 12));
    }
    std::vector<uint8_t> unhandled = Take();
    ASSERT_EQ(BROX_CONTROL_PACKET_SIZE, unhandled.size());
    EXPECT_EQ(2u, _BroxGetCommandCode(unhandled.data(), BROX_CONTROL_PACKET_SIZE));
    // The statistics reply: 48 bytes, the first counter one below the responder's.
    std::vector<uint8_t> reply = Take();
    ASSERT_EQ(BROX_CONTROL_PACKET_SIZE, reply.size());
    EXPECT_EQ(BROX_COMMAND_STATISTICS, _BroxGetCommandCode(reply.data(), BROX_CONTROL_PACKET_SIZE));
    uint64_t first = 0;
    std::memcpy(&first, reply.data() + BROX_CONTROL_DATA_OFFSET, sizeof first);
    EXPECT_EQ(kSummaryFirst - 1, first);
    uint64_t sixth = 0;
    std::memcpy(&sixth, reply.data() + BROX_CONTROL_DATA_OFFSET + 40, sizeof sixth);
    EXPECT_EQ(kSummaryFirst + 5, sixth);
    EXPECT_TRUE(Take().empty());
}

TEST_F(DiagResponder, AResponderStartedStoppedReceivesNothing)
{
    ASSERT_NO_FATAL_FAILURE(Join());
    std::vector<uint8_t> frame = DiagFrame(kPeerMac, 200, 1);
    BROX_TXRX_PARAMETERS p = DiagLoopbackParameters();
    ASSERT_EQ(KEP_SUCCESS, _BroxSendOnePacket(olvi_, &p, 0, frame.data(), 200, nullptr));
    int32_t stop = BROX_STOP_NOW;
    EXPECT_EQ(BROX_ENGINE_BAD_ARGUMENTS, _BroxGenericResponder(tesk_, &responder_, &stop));
    EXPECT_EQ(0u, tesk_->Statistics.Counters[BROX_STATISTIC_PACKETS_RECEIVED]);
    EXPECT_TRUE(Take().empty());
}

TEST_F(DiagResponder, TheSenderFindsTheResponderAndPassesOnItsEchoes)
{
    ASSERT_NO_FATAL_FAILURE(Join());
    Serve();
    int32_t stop = 0;
    EXPECT_EQ(KEP_SUCCESS, _BroxGenericTestSender(olvi_, 100, nullptr, 0, nullptr, &stop));
    EXPECT_EQ(BROX_PROGRESS_TRANSMITTING, olvi_->TestProgress);
    EXPECT_EQ(100u, olvi_->Statistics.Counters[BROX_STATISTIC_PACKETS_SENT]);
    EXPECT_GT(olvi_->Statistics.Counters[BROX_STATISTIC_PACKETS_RECEIVED], 25u);
}

TEST_F(DiagResponder, TheSenderFailsWhenTheCableIsPulledMidTest)
{
    ASSERT_NO_FATAL_FAILURE(Join("olvi.cable_pull = 20\n"));
    Serve();
    int32_t stop = 0;
    EXPECT_EQ(BROX_STATUS_TOO_MANY_MISSING_PACKETS, _BroxGenericTestSender(olvi_, 100, nullptr, 0, nullptr, &stop));
    EXPECT_LT(olvi_->Statistics.Counters[BROX_STATISTIC_PACKETS_RECEIVED], 26u);
}

TEST_F(DiagResponder, DiscoveryWithoutAResponderSendsItsNineAttemptsAndGivesUp)
{
    ASSERT_NO_FATAL_FAILURE(Join());
    int32_t stop = 0;
    uint8_t responder[6] = {};
    DebugCapture capture(BROX_DEBUG_ENGINE);
    EXPECT_EQ(BROX_STATUS_RESPONDER_NOT_FOUND, _BroxFindResponder(olvi_, responder, nullptr, &stop));
    // 8, 16, ..., 72 broadcasts.
    EXPECT_EQ(360u, SimFwCableFramesSent(Device(kDiagAdapters[0].Bus)));
    const std::string text = capture.Text();
    EXPECT_NE(std::string::npos, text.find("Responder not found first try, resetting and trying again\n"));
    EXPECT_NE(std::string::npos, text.find("10 attempts to find responder\n"));
}

TEST_F(DiagResponder, TheLockStepSenderRunsAgainstTheResponder)
{
    ASSERT_NO_FATAL_FAILURE(Join());
    Serve();
    int32_t stop = 0;
    EXPECT_EQ(KEP_SUCCESS, _BroxGenericTestSenderLockStep(olvi_, 40, nullptr, 0, nullptr, BROX_RESPONDER_PACKET_FORMAT,
                                                          &stop));
    EXPECT_EQ(40u, olvi_->Statistics.Counters[BROX_STATISTIC_PACKETS_SENT]);
    EXPECT_EQ(40u, olvi_->Statistics.Counters[BROX_STATISTIC_VERIFICATION_SUCCESSES]);
}

TEST_F(DiagResponder, TheLockStepSenderFailsAsMissingWhenTheCableIsPulledMidTest)
{
    ASSERT_NO_FATAL_FAILURE(Join("olvi.cable_pull = 30\n"));
    Serve();
    int32_t stop = 0;
    EXPECT_EQ(BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED,
              _BroxGenericTestSenderLockStep(olvi_, 40, nullptr, 0, nullptr, BROX_RESPONDER_PACKET_FORMAT, &stop));
    EXPECT_LT(olvi_->Statistics.Counters[BROX_STATISTIC_PACKETS_SENT], 30u);
    // With the cable out there is no link for a new run.
    EXPECT_EQ(KEP_STATUS_NO_LINK,
              _BroxRunSenderLockStep(olvi_, 40, 0, nullptr, BROX_RESPONDER_PACKET_FORMAT, kPeerMac, &stop));
}

// The 10-gigabit port's responder test through the library's entry, on
// the slot its family fills (the library's responder for the J46): the
// olvi port's sender test passes on its echoes and the responder, stopped
// by the sender's stop command, on its own count.
TEST_F(DiagResponder, TheTenGigabitResponderTestAnswersTheSenderTest)
{
    ASSERT_NO_FATAL_FAILURE(Join());
    ASSERT_EQ(KEP_SUCCESS, _BroxTeskInitializeFunctionTable(tesk_));
    ResponderSenderRun run(tesk_, olvi_, 100);
    EXPECT_EQ(KEP_SUCCESS, BroxTestResponder(tesk_, 0, run.Stop(), BroxGenericLoopbackPreset()));
    ASSERT_TRUE(run.SenderRan());
    EXPECT_EQ(KEP_SUCCESS, run.SenderStatus());
    EXPECT_EQ(BROX_STOP_NOW, *run.Stop());
    EXPECT_EQ(100u, olvi_->Statistics.Counters[BROX_STATISTIC_PACKETS_SENT]);
    EXPECT_GT(olvi_->Statistics.Counters[BROX_STATISTIC_PACKETS_RECEIVED], 25u);
    EXPECT_LE(olvi_->Statistics.Counters[BROX_STATISTIC_PACKETS_RECEIVED],
              tesk_->Statistics.Counters[BROX_STATISTIC_PACKETS_SENT]);
    EXPECT_GE(tesk_->Statistics.Counters[BROX_STATISTIC_PACKETS_RECEIVED], 100u);
}

// The receiver asks for six packets; the sender, started by that command
// (its work done while the receiver waits), sends five and the stop command.
TEST_F(DiagResponder, TheStartCommandHandsTheCountToTheSender)
{
    ASSERT_NO_FATAL_FAILURE(Join());
    tesk_->Functions.FuncGetHwStatisticsSummary = Summary;
    struct Sender {
        BROX_ADAPTER_NODE *Node;
        BROX_TXRX_PARAMETERS Parameters;
        KEP_STATUS Status;
        bool Ran;
    } sender = {olvi_, DiagLoopbackParameters(), KEP_SUCCESS, false};
    sender.Parameters.AcceptBroadcastPackets = 1;
    sender.Parameters.DontResetAdapter = 1;
    sender.Parameters.DontStartAdapter = 1;
    sender.Parameters.TxPacketPacingDisabled = 1;
    sender.Parameters.PacketFormat = BROX_RESPONDER_PACKET_FORMAT;
    SimClockOnWait(
        [](void *Argument) {
            auto *s = static_cast<Sender *>(Argument);
            uint32_t waiting = 0;
            if (s->Ran || KepGetReceiveResourceCount(s->Node->AdapterHandle, &waiting) != KEP_SUCCESS || waiting == 0) {
                return;
            }
            s->Ran = true;
            int32_t stop = 0;
            s->Status = _BroxGenericTestSendToReceiver(s->Node, nullptr, &s->Parameters, &stop);
        },
        &sender);
    BROX_TXRX_PARAMETERS p = DiagLoopbackParameters();
    p.PacketsToReceive = 6;
    p.DontResetAdapter = 1;
    p.DontStartAdapter = 1;
    int32_t stop = 0;
    uint64_t summary[BROX_STATISTICS_SUMMARY_COUNTERS] = {};
    EXPECT_EQ(KEP_SUCCESS, _BroxGenericTestReceiveFromSender(tesk_, nullptr, &p, &stop, summary));
    EXPECT_TRUE(sender.Ran);
    EXPECT_EQ(KEP_SUCCESS, sender.Status);
    EXPECT_EQ(6u, sender.Parameters.PacketsToSend);
    EXPECT_EQ(5u, olvi_->Statistics.Counters[BROX_STATISTIC_PACKETS_SENT]);
    EXPECT_EQ(6u, tesk_->Statistics.Counters[BROX_STATISTIC_PACKETS_RECEIVED]);
    EXPECT_EQ(kSummaryFirst, summary[0]);
    EXPECT_EQ(6u, summary[3]);
}

// The transmit to the responder broadcasts its packets; without link it
// gives up with no link after raising the stop flag.
TEST_F(DiagResponder, TheTransmitToTheResponderBroadcastsItsPackets)
{
    ASSERT_NO_FATAL_FAILURE(Join());
    BROX_TXRX_PARAMETERS p = DiagLoopbackParameters();
    p.PacketsToSend = 10;
    p.PacketFormat = BROX_RESPONDER_PACKET_FORMAT;
    int32_t stop = 0;
    EXPECT_EQ(KEP_SUCCESS, _BroxGenericTestTransmitToResponder(olvi_, nullptr, &p, &stop));
    EXPECT_EQ(BROX_STOP_FLAG_RUNNING, stop);
    EXPECT_EQ(10u, olvi_->Statistics.Counters[BROX_STATISTIC_PACKETS_SENT]);
    EXPECT_EQ(10u, SimFwCableFramesSent(Device(kDiagAdapters[0].Bus)));
    ASSERT_TRUE(SimFwCablePull(Device(kDiagAdapters[0].Bus)));
    EXPECT_EQ(KEP_STATUS_NO_LINK, _BroxGenericTestTransmitToResponder(olvi_, nullptr, &p, &stop));
    EXPECT_EQ(BROX_STOP_NOW, stop);
}

} // namespace
