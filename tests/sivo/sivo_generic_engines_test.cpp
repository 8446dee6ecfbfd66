// The library's generic transmit, transmit-and-receive and lock-step tests
// in the 100-gigabit hook table, run through the library's test entries on
// a simulated adapter prepared for transmit and receive, in MAC loopback:
// a clean loop passes each with the packets it should send (the lock-step
// and the same-packet transmit-and-receive also with every packet back); a
// loop that loses its first frame fails the lock-step, one that loses the
// first frame after the lock-step's leaves the transmit-and-receive a frame
// short.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "broxdiag_engine.h"
#include "broxdiag_txrx.h"
#include "diag_round_trip.h"
#include "broxentries.h"
#include "broxeng_slots.h"
#include "kepstatus.h"
#include "sivo_txrx_fixture.h"

namespace {

constexpr uint32_t kPacketSize = 128;
constexpr uint32_t kPackets = 6;
constexpr uint64_t kEthernetFrame = 0xFF020000ull;

struct Case {
    const char *Name;
    const char *Faults;
    KEP_STATUS LockStep;
    uint64_t SamePacketReceived;  // frames the same-packet transmit-and-receive test counts back
    uint64_t ReceiveOnly;         // frames the receive test counts of those the callback sends
};

const Case kCases[] = {
    {"clean", "", KEP_SUCCESS, kPackets, kPackets},
    {"first_frame_lost", "port0.loopback_drop = 1\n", BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED, kPackets, kPackets - 1},
    {"seventh_frame_lost", "port0.loopback_drop = 7\n", KEP_SUCCESS, kPackets - 1, kPackets},
};

class SivoGenericEngines : public SivoTxRx, public ::testing::WithParamInterface<Case> {
protected:
    std::string ExtraAdapterKeys() const override { return FaultLines(GetParam().Faults); }
};

BROX_TXRX_PARAMETERS Parameters()
{
    BROX_TXRX_PARAMETERS p = {};
    p.PacketSize = kPacketSize;
    p.PacketFormat = kEthernetFrame;
    p.PacketsToSend = kPackets;
    p.DontResetAdapter = 1;
    p.AcceptBroadcastPackets = 1;
    return p;
}

uint64_t Count(BROX_ADAPTER_NODE *Node, uint32_t Counter) { return Node->Statistics.Counters[Counter]; }

TEST_P(SivoGenericEngines, EachTestSendsAndReceivesWhatItShould)
{
    ASSERT_NO_FATAL_FAILURE(StartLoopback(64, 64));
    BROX_ADAPTER_NODE *node = DiagNode();
    ASSERT_EQ(_BroxGenericTestTransmitAndReceiveLockStepHook, node->Functions.FuncTestTransmitAndReceiveLockStep);
    int32_t stop = 0;
    BROX_TXRX_PARAMETERS p = Parameters();
    p.VerifyReceiveData = 1;
    p.PacketVerifyPercentage = 100;
    EXPECT_EQ(GetParam().LockStep, BroxTestTransmitAndReceiveLockStep(node, node->MacAddress, kPacketSize, 0, &stop, p));
    if (GetParam().LockStep == KEP_SUCCESS) {
        EXPECT_EQ(kPackets, Count(node, BROX_STATISTIC_PACKETS_SENT));
        EXPECT_EQ(kPackets, Count(node, BROX_STATISTIC_PACKETS_RECEIVED));
    }
    node->Statistics = {};
    EXPECT_EQ(KEP_SUCCESS, BroxTestTransmitAndReceive(node, nullptr, node->MacAddress, kPacketSize, 0, &stop, Parameters()));
    EXPECT_EQ(kPackets, Count(node, BROX_STATISTIC_PACKETS_SENT));
    // The same-packet loop takes each frame back without a buffer and counts it.
    EXPECT_EQ(GetParam().SamePacketReceived, Count(node, BROX_STATISTIC_PACKETS_RECEIVED));
    node->Statistics = {};
    EXPECT_EQ(KEP_SUCCESS, BroxTestTransmitOnQueues(node, nullptr, nullptr, kPacketSize, 0, &stop, Parameters()));
    EXPECT_EQ(kPackets, Count(node, BROX_STATISTIC_PACKETS_SENT));
}

// The periodic callback of the receive test: one frame to the node on each
// of the first kPackets calls, and the stop flag raised on the next.
struct Sender {
    BROX_ADAPTER_NODE *Node;
    int32_t *Stop;
    uint32_t Calls;
    static void Run(void *Argument)
    {
        auto *self = static_cast<Sender *>(Argument);
        if (++self->Calls > kPackets) {
            *self->Stop = BROX_STOP_NOW;
            return;
        }
        BROX_TXRX_PARAMETERS p = DiagLoopbackParameters();
        std::vector<uint8_t> frame = DiagFrame(self->Node->MacAddress, kPacketSize, uint8_t(self->Calls));
        EXPECT_EQ(KEP_SUCCESS, _BroxSendOnePacket(self->Node, &p, 0, frame.data(), kPacketSize, nullptr));
    }
};

TEST_P(SivoGenericEngines, TheReceiveTestCountsTheFramesThatComeBack)
{
    ASSERT_NO_FATAL_FAILURE(StartLoopback(64, 64));
    BROX_ADAPTER_NODE *node = DiagNode();
    int32_t stop = 0;
    Sender sender = {node, &stop, 0};
    node->TxRxCallback = {1, Sender::Run, 0, &sender};
    EXPECT_EQ(KEP_SUCCESS, BroxTestReceive(node, nullptr, kPacketSize, 0, &stop, Parameters()));
    node->TxRxCallback = {};
    EXPECT_EQ(kPackets, Count(node, BROX_STATISTIC_PACKETS_SENT));
    EXPECT_EQ(GetParam().ReceiveOnly, Count(node, BROX_STATISTIC_PACKETS_RECEIVED));
}

INSTANTIATE_TEST_SUITE_P(Loops, SivoGenericEngines, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.Name); });

}  // namespace
