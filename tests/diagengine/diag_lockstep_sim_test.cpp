// The lock-step engines in MAC loopback on the 1- and 10-gigabit adapters:
// the counts a clean run reports, the run that goes on until the receive
// limit, a lost frame ending the run as missing (or tolerated), a
// corrupted one ending it as failed validation, the burst form and the
// manageability-tolerant form.
#include <gtest/gtest.h>

#include <string>

#include "broxeng_lockstep.h"
#include "debug_capture.h"
#include "diag_sim_fixture.h"
#include "kepoffload.h"

namespace {

BROX_TXRX_PARAMETERS LockStepParameters(uint64_t ToSend, uint64_t ToReceive = 0)
{
    BROX_TXRX_PARAMETERS p = DiagLoopbackParameters();
    p.PacketsToSend = ToSend;
    p.PacketsToReceive = ToReceive;
    p.PacketFormat = 0xFF020000ull;
    p.TxPacketPacingDisabled = 1;
    return p;
}

uint64_t Count(BROX_ADAPTER_NODE *Node, uint32_t Counter) { return Node->Statistics.Counters[Counter]; }

KEP_STATUS RunMain(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, int32_t *Stop = nullptr)
{
    int32_t local = 0;
    return _BroxGenericTestTransmitAndReceiveLockStep(Node, Parameters, Node->MacAddress, 0, nullptr,
                                                      Stop != nullptr ? Stop : &local);
}

TEST_F(DiagSimAdapters, LockStepMakesExactlyTheCyclesToSendInACleanLoopback)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    for (const DiagAdapter &adapter : kDiagAdapters) {
        SCOPED_TRACE(adapter.Name);
        BROX_ADAPTER_NODE *node = Open(adapter);
        ASSERT_NE(nullptr, node->AdapterHandle);
        BROX_TXRX_PARAMETERS p = LockStepParameters(100);
        DebugCapture capture(BROX_DEBUG_ENGINE);
        EXPECT_EQ(KEP_SUCCESS, RunMain(node, &p));
        EXPECT_EQ(100u, Count(node, BROX_STATISTIC_PACKETS_SENT));
        EXPECT_EQ(100u, Count(node, BROX_STATISTIC_PACKETS_RECEIVED));
        EXPECT_EQ(100u, Count(node, BROX_STATISTIC_VERIFICATION_SUCCESSES));
        EXPECT_EQ(0u, Count(node, BROX_STATISTIC_VERIFICATION_ERRORS));
        const std::string text = capture.Text();
        for (const char *line : {"_BroxGenericTestTransmitAndReceiveLockStep Finish stats:\n", "   PacketsSent: 100\n",
                                 "   PacketsReceived: 100\n", "   PacketsToSend: 100\n",
                                 "   Verification Success: 100\n", "   Verification Errors: 0\n",
                                 "   Returning code 0x00000000 - "}) {
            EXPECT_NE(std::string::npos, text.find(line)) << line;
        }
        Close();
    }
}

TEST_F(DiagSimAdapters, LockStepGoesOnUntilTheReceiveLimit)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    BROX_ADAPTER_NODE *node = Open(kDiagAdapters[1]);
    ASSERT_NE(nullptr, node->AdapterHandle);
    BROX_TXRX_PARAMETERS p = LockStepParameters(100, 150);
    EXPECT_EQ(KEP_SUCCESS, RunMain(node, &p));
    EXPECT_EQ(150u, Count(node, BROX_STATISTIC_PACKETS_SENT));
    EXPECT_EQ(150u, Count(node, BROX_STATISTIC_PACKETS_RECEIVED));
}

TEST_F(DiagSimAdapters, LockStepWithoutLimitsEndsOnlyByTheStopFlag)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    BROX_ADAPTER_NODE *node = Open(kDiagAdapters[0]);
    ASSERT_NE(nullptr, node->AdapterHandle);
    BROX_TXRX_PARAMETERS p = LockStepParameters(BROX_NO_PACKET_LIMIT, BROX_NO_PACKET_LIMIT);
    // Paced by a millisecond a packet, so that the periodic callback comes
    // due every cycle: it raises the flag once 25 packets came back.
    p.TxPacketPacingDisabled = 0;
    p.PacketPacingMicrosecondValue = 1000;
    struct Stopper {
        BROX_ADAPTER_NODE *Node;
        int32_t Flag;
    } stopper = {node, 0};
    node->TxRxCallback.IntervalMilliseconds = 1;
    node->TxRxCallback.Argument = &stopper;
    node->TxRxCallback.Function = [](void *Argument) {
        auto *s = static_cast<Stopper *>(Argument);
        if (s->Node->Statistics.Counters[BROX_STATISTIC_PACKETS_RECEIVED] >= 25) {
            s->Flag = BROX_STOP_NOW;
        }
    };
    EXPECT_EQ(KEP_SUCCESS, RunMain(node, &p, &stopper.Flag));
    EXPECT_EQ(26u, Count(node, BROX_STATISTIC_PACKETS_SENT));
}

TEST_F(DiagSimAdapters, LockStepEndsOnALostFrameUnlessMissingPacketsMayContinue)
{
    ASSERT_NO_FATAL_FAILURE(Start("olvi.loopback_drop = 3\ntesk.loopback_drop = 3\n"));
    for (const DiagAdapter &adapter : kDiagAdapters) {
        SCOPED_TRACE(adapter.Name);
        BROX_ADAPTER_NODE *node = Open(adapter);
        ASSERT_NE(nullptr, node->AdapterHandle);
        BROX_TXRX_PARAMETERS p = LockStepParameters(10);
        EXPECT_EQ(BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED, RunMain(node, &p));
        EXPECT_EQ(3u, Count(node, BROX_STATISTIC_PACKETS_SENT));
        EXPECT_EQ(2u, Count(node, BROX_STATISTIC_PACKETS_RECEIVED));
        Close();
    }
    // Going on past the missing packet: the last cycle passed.
    BROX_ADAPTER_NODE *node = Open(kDiagAdapters[0]);
    BROX_TXRX_PARAMETERS p = LockStepParameters(10);
    p.ContinueOnMissingPacket = 1;
    EXPECT_EQ(KEP_SUCCESS, RunMain(node, &p));
    EXPECT_EQ(10u, Count(node, BROX_STATISTIC_PACKETS_SENT));
    EXPECT_EQ(10u, Count(node, BROX_STATISTIC_PACKETS_RECEIVED));
}

TEST_F(DiagSimAdapters, LockStepEndsOnACorruptedFrameAsFailedValidation)
{
    ASSERT_NO_FATAL_FAILURE(Start("olvi.loopback_corrupt = 4\ntesk.loopback_corrupt = 4\n"));
    for (const DiagAdapter &adapter : kDiagAdapters) {
        SCOPED_TRACE(adapter.Name);
        BROX_ADAPTER_NODE *node = Open(adapter);
        ASSERT_NE(nullptr, node->AdapterHandle);
        BROX_TXRX_PARAMETERS p = LockStepParameters(10);
        DebugCapture capture(BROX_DEBUG_ENGINE_FAILURE);
        EXPECT_EQ(BROX_STATUS_PACKET_VALIDATION_FAILED, RunMain(node, &p));
        EXPECT_EQ(4u, Count(node, BROX_STATISTIC_PACKETS_SENT));
        EXPECT_EQ(1u, Count(node, BROX_STATISTIC_VERIFICATION_ERRORS));
        EXPECT_EQ(3u, Count(node, BROX_STATISTIC_VERIFICATION_SUCCESSES));
        const std::string text = capture.Text();
        EXPECT_NE(std::string::npos, text.find("Corrupted packet #4 or it wasnt ours we sent, MyPacket = True\n"));
        EXPECT_NE(std::string::npos, text.find("Breaking due to corrupted packet\n"));
        Close();
    }
}

TEST_F(DiagSimAdapters, LockStepWithoutLinkIsRefused)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    BROX_ADAPTER_NODE *node = OpenOnWire(kDiagAdapters[0]);
    ASSERT_NE(nullptr, node->AdapterHandle);
    BROX_TXRX_PARAMETERS p = LockStepParameters(10);
    // The olvi port's description has its link up: without loopback or a
    // cable the frames go nowhere, and the first one is missing.
    EXPECT_EQ(BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED, RunMain(node, &p));
    EXPECT_EQ(BROX_ENGINE_BAD_ARGUMENTS,
              _BroxGenericTestTransmitAndReceiveLockStep(node, &p, nullptr, 0, nullptr, nullptr));
}

TEST_F(DiagSimAdapters, BurstLockStepSendsAndReceivesTheBurstEachCycle)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    BROX_ADAPTER_NODE *node = Open(kDiagAdapters[1]);
    ASSERT_NE(nullptr, node->AdapterHandle);
    BROX_TXRX_PARAMETERS p = LockStepParameters(30);
    p.BytesPerTransmit = 3 * p.PacketSize;
    EXPECT_EQ(KEP_SUCCESS, RunMain(node, &p));
    EXPECT_EQ(30u, Count(node, BROX_STATISTIC_PACKETS_SENT));
    EXPECT_EQ(30u, Count(node, BROX_STATISTIC_PACKETS_RECEIVED));
    EXPECT_EQ(30u, Count(node, BROX_STATISTIC_VERIFICATION_SUCCESSES));
}

TEST_F(DiagSimAdapters, ManageabilityTolerantLockStepEndsOnACorruptedFrame)
{
    ASSERT_NO_FATAL_FAILURE(Start("tesk.loopback_corrupt = 2\n"));
    BROX_ADAPTER_NODE *node = Open(kDiagAdapters[1]);
    ASSERT_NE(nullptr, node->AdapterHandle);
    BROX_TXRX_PARAMETERS p = LockStepParameters(10);
    int32_t stop = 0;
    DebugCapture capture(BROX_DEBUG_ENGINE_FAILURE);
    EXPECT_EQ(BROX_STATUS_PACKET_VALIDATION_FAILED, _BroxGenericTestTransmitAndReceiveLockStepWithMngTolerance(
                                                         node, &p, node->MacAddress, 0, nullptr, &stop));
    EXPECT_EQ(2u, Count(node, BROX_STATISTIC_PACKETS_SENT));
    EXPECT_NE(std::string::npos, capture.Text().find("Corrupted packet #2 detected\n"));
}

// With a transmit checksum offload active and the data verified, the main
// engine hands over to the offload form, which receives each packet back
// and compares it.
TEST_F(DiagSimAdapters, ATransmitOffloadTestRunsTheOffloadForm)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    uint32_t ran = 0;
    for (const DiagAdapter &adapter : kDiagAdapters) {
        SCOPED_TRACE(adapter.Name);
        BROX_ADAPTER_NODE *node = Open(adapter);
        ASSERT_NE(nullptr, node->AdapterHandle);
        uint32_t mode = 0;
        for (uint32_t bit : {0x1u, 0x4u, 0x2000u}) {
            if (mode == 0 && KepSetOffloadMode(node->AdapterHandle, bit) == KEP_SUCCESS) {
                mode = bit;
            }
        }
        if (mode == 0) {
            Close();
            continue; // the family takes none of the transmit offloads
        }
        ran++;
        BROX_TXRX_PARAMETERS p = LockStepParameters(12);
        DebugCapture capture(BROX_DEBUG_ENGINE);
        EXPECT_TRUE(_BroxIsTxOffloadTest(node, &p));
        const KEP_STATUS status = RunMain(node, &p);
        const std::string text = capture.Text();
        EXPECT_NE(std::string::npos, text.find("Entering _BroxGenericTestTransmitAndReceiveLockStepWithTxOffload\n"));
        EXPECT_EQ(KEP_SUCCESS, status) << text.substr(text.size() > 3000 ? text.size() - 3000 : 0);
        EXPECT_EQ(12u, Count(node, BROX_STATISTIC_PACKETS_SENT));
        (void)KepSetOffloadMode(node->AdapterHandle, 0);
        Close();
    }
    EXPECT_NE(0u, ran) << "no family took a transmit offload";
}

} // namespace
