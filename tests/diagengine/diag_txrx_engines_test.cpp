// The single-adapter transmit and receive engines on simulated adapters of
// each family in MAC loopback: what they send comes back and is counted;
// a frame the port corrupts ends the verifying engines with the validation
// status; the same-packet road goes to the family's hook; and the engines
// that run until stopped end when the stop flag is raised.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "broxeng_txrx.h"
#include "broxpacket.h"
#include "broxpacket_list.h"
#include "devicegen_i.h"
#include "diag_engine_fixture.h"
#include "diag_sim_fixture.h"
#include "kepfunctiontable.h"
#include "keplink.h"
#include "kepoffload.h"
#include "kepos_time.h"

namespace {

TEST_F(DiagTxrxEngines, TransmitAndReceiveEngineGetsBackEveryPacketItSent)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    for (const bool threads : {false, true}) {
        for (const DiagAdapter &adapter : kDiagAdapters) {
            SCOPED_TRACE(std::string(adapter.Name) + (threads ? " two threads" : " one loop"));
            BROX_ADAPTER_NODE *node = Open(adapter);
            ASSERT_NE(nullptr, node->AdapterHandle);
            BROX_TXRX_PARAMETERS p = VerifyingParameters(12);
            p.Threads = threads ? 2 : 1;
            int32_t stop = 0;
            EXPECT_EQ(KEP_SUCCESS, _BroxTransmitAndReceiveRandom(node, &p, node->MacAddress, 0, nullptr, &stop));
            EXPECT_EQ(12u, Counter(node, BROX_STATISTIC_PACKETS_SENT));
            EXPECT_EQ(12u, Counter(node, BROX_STATISTIC_PACKETS_RECEIVED));
            EXPECT_EQ(12u, Counter(node, BROX_STATISTIC_GOOD_PACKETS_RECEIVED));
            EXPECT_EQ(0u, Counter(node, BROX_STATISTIC_VERIFICATION_ERRORS));
            EXPECT_EQ(BROX_PROGRESS_TRANSMITTING_AND_RECEIVING, node->TestProgress);
            Close();
        }
    }
}

TEST_F(DiagTxrxEngines, TransmitAndReceiveEngineFailsOnACorruptedPacket)
{
    ASSERT_NO_FATAL_FAILURE(Start("olvi.loopback_corrupt = 4\ntesk.loopback_corrupt = 4\n"));
    for (const bool threads : {false, true}) {
        for (const DiagAdapter &adapter : kDiagAdapters) {
            SCOPED_TRACE(std::string(adapter.Name) + (threads ? " two threads" : " one loop"));
            BROX_ADAPTER_NODE *node = Open(adapter);
            ASSERT_NE(nullptr, node->AdapterHandle);
            BROX_TXRX_PARAMETERS p = VerifyingParameters(10);
            p.Threads = threads ? 2 : 1;
            int32_t stop = 0;
            EXPECT_EQ(BROX_STATUS_PACKET_VALIDATION_FAILED,
                      _BroxTransmitAndReceiveRandom(node, &p, node->MacAddress, 0, nullptr, &stop));
            EXPECT_EQ(1u, Counter(node, BROX_STATISTIC_VERIFICATION_ERRORS));
            if (!threads) {
                // The loop ends at the corrupted fourth packet.
                EXPECT_EQ(4u, Counter(node, BROX_STATISTIC_PACKETS_SENT));
            }
            // Going on after a failed compare takes every packet in.
            Close();
            node = Open(adapter);
            p = VerifyingParameters(10);
            p.Threads = threads ? 2 : 1;
            p.ContinueAfterVerifyError = 1;
            stop = 0;
            EXPECT_EQ(KEP_SUCCESS, _BroxTransmitAndReceiveRandom(node, &p, node->MacAddress, 0, nullptr, &stop));
            EXPECT_EQ(10u, Counter(node, BROX_STATISTIC_PACKETS_SENT));
            Close();
        }
        session_.Stop();
        ASSERT_NO_FATAL_FAILURE(Start("olvi.loopback_corrupt = 4\ntesk.loopback_corrupt = 4\n"));
    }
}

TEST_F(DiagTxrxEngines, TransmitTestSendsPacketByPacketWhenEachOneChanges)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    for (const DiagAdapter &adapter : kDiagAdapters) {
        SCOPED_TRACE(adapter.Name);
        BROX_ADAPTER_NODE *node = Open(adapter);
        ASSERT_NE(nullptr, node->AdapterHandle);
        BROX_TXRX_PARAMETERS p = VerifyingParameters(9);
        // Random data: every packet is built anew and sent by itself.
        p.PacketFormat = BROX_FORMAT_RANDOM_DATA_B & ~0xFFFFull;
        p.GenerateRandomPacketSize = 1;
        p.MinRandomPacketSize = 64;
        p.MaxRandomPacketSize = 900;
        int32_t stop = 0;
        EXPECT_EQ(KEP_SUCCESS, _BroxGenericTestTransmit(node, &p, nullptr, node->MacAddress, 0, nullptr, &stop));
        EXPECT_EQ(9u, Counter(node, BROX_STATISTIC_PACKETS_SENT));
        EXPECT_EQ(BROX_PROGRESS_TRANSMITTING, node->TestProgress);
        // All of them came round the loopback.
        EXPECT_EQ(9u, Waiting(node));
        Close();
    }
}

KEP_STATUS RecordSamePacket(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *, const uint8_t *Destination, uint32_t Size,
                            const uint8_t *, int32_t *)
{
    Node->Statistics.Counters[BROX_STATISTIC_PACKETS_SENT] = Size;
    Node->Statistics.Counters[BROX_STATISTIC_TX_BYTES] = Destination[0];
    return 0x1234u;
}

TEST_F(DiagTxrxEngines, TransmitTestTakesTheFamilySamePacketRoadForFixedPackets)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    BROX_ADAPTER_NODE *node = Open(kDiagAdapters[0]);
    ASSERT_NE(nullptr, node->AdapterHandle);
    ASSERT_EQ(KEP_SUCCESS, KepSetTxDescriptorType(node->AdapterHandle, 0));
    struct Case {
        uint64_t Format;
        uint8_t Random;
        bool SamePacket;
    };
    // Variant 2 goes to the hook whatever the random flags say.
    for (const Case c : {Case{0xFF020000ull, 0, true}, Case{0xFF020002ull, 1, true}, Case{0xFF020000ull, 1, false}}) {
        SCOPED_TRACE(c.Format);
        std::memset(&node->Statistics, 0, sizeof node->Statistics);
        BROX_TXRX_PARAMETERS p = VerifyingParameters(3);
        p.PacketFormat = c.Format;
        p.GenerateRandomPacketSize = c.Random;
        p.MinRandomPacketSize = 64;
        p.MaxRandomPacketSize = 200;
        int32_t stop = 0;
        node->Functions.FuncTransmitSamePacket = nullptr;
        const KEP_STATUS empty = _BroxGenericTestTransmit(node, &p, nullptr, nullptr, 77, nullptr, &stop);
        node->Functions.FuncTransmitSamePacket = RecordSamePacket;
        std::memset(&node->Statistics, 0, sizeof node->Statistics);
        const KEP_STATUS hooked = _BroxGenericTestTransmit(node, &p, nullptr, nullptr, 77, nullptr, &stop);
        if (c.SamePacket) {
            EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, empty);
            EXPECT_EQ(0x1234u, hooked);
            EXPECT_EQ(77u, Counter(node, BROX_STATISTIC_PACKETS_SENT));
            // The destination defaults to the broadcast address.
            EXPECT_EQ(0xFFu, Counter(node, BROX_STATISTIC_TX_BYTES));
        } else {
            EXPECT_EQ(KEP_SUCCESS, empty);
            EXPECT_EQ(KEP_SUCCESS, hooked);
            EXPECT_EQ(3u, Counter(node, BROX_STATISTIC_PACKETS_SENT));
        }
    }
}

// The same-packet engines load their packet into the ring once and then
// hand the loaded descriptors to the hardware: each sends the packets asked
// for, and the transmit-and-receive one gets them all back.
TEST_F(DiagTxrxEngines, SamePacketEnginesSendTheRingTheyLoaded)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    for (const DiagAdapter &adapter : kDiagAdapters) {
        SCOPED_TRACE(adapter.Name);
        BROX_ADAPTER_NODE *node = Open(adapter);
        ASSERT_NE(nullptr, node->AdapterHandle);
        ASSERT_EQ(KEP_SUCCESS, KepSetTxDescriptorType(node->AdapterHandle, 0));
        BROX_TXRX_PARAMETERS p = VerifyingParameters(5);
        int32_t stop = 0;
        EXPECT_EQ(KEP_SUCCESS, _BroxGenericTransmitSamePacket(node, &p, node->MacAddress, 0, nullptr, &stop));
        EXPECT_EQ(5u, Counter(node, BROX_STATISTIC_PACKETS_SENT));
        EXPECT_EQ(KEP_SUCCESS, _BroxGenericTransmitAndReceiveSamePacket(node, &p, node->MacAddress, 0, nullptr, &stop));
        EXPECT_EQ(10u, Counter(node, BROX_STATISTIC_PACKETS_SENT));
        // The loop also hands back the transmit-only run's frames, still waiting in the receive ring.
        EXPECT_EQ(10u, Counter(node, BROX_STATISTIC_GOOD_PACKETS_RECEIVED));
        EXPECT_EQ(0u, Counter(node, BROX_STATISTIC_VERIFICATION_ERRORS));
        EXPECT_EQ(KEP_INVALID_PARAMETER, _BroxGenericTransmitSamePacket(node, &p, nullptr, 0, nullptr, &stop));
        Close();
    }
}

TEST_F(DiagTxrxEngines, ReceiveEngineValidatesUntilStopped)
{
    const uint8_t expectedDestination[6] = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
    for (const bool corrupt : {false, true}) {
        ASSERT_NO_FATAL_FAILURE(Start(corrupt ? "olvi.loopback_corrupt = 3\ntesk.loopback_corrupt = 3\n" : ""));
        for (const DiagAdapter &adapter : kDiagAdapters) {
            SCOPED_TRACE(std::string(adapter.Name) + (corrupt ? " corrupting" : ""));
            BROX_ADAPTER_NODE *node = Open(adapter);
            ASSERT_NE(nullptr, node->AdapterHandle);
            BROX_TXRX_PARAMETERS p = VerifyingParameters(0);
            // The frames go out when the engine first runs its callback,
            // once it has readied the adapter.
            std::vector<uint8_t> packet(BROX_ENGINE_BUFFER_SIZE);
            const uint32_t length = BroxBuildTestPacket(node, &p, expectedDestination, 0, nullptr, packet.data());
            int32_t stop = 0;
            SendThenStop sender = {node, &p, packet.data(), length, 6, {&stop, 3}, true};
            node->TxRxCallback = {50, SendThenStop::Run, KepGetTimeStamp(), &sender};
            const uint64_t before = KepGetTimeStamp();
            EXPECT_EQ(corrupt ? BROX_STATUS_PACKET_VALIDATION_FAILED : KEP_SUCCESS,
                      _BroxGenericTestReceive(node, &p, nullptr, 0, nullptr, &stop));
            EXPECT_EQ(BROX_PROGRESS_RECEIVING, node->TestProgress);
            const uint64_t good = Counter(node, BROX_STATISTIC_GOOD_PACKETS_RECEIVED);
            EXPECT_EQ(corrupt ? 2u : 6u, good);
            EXPECT_EQ(corrupt ? 1u : 0u, Counter(node, BROX_STATISTIC_VERIFICATION_ERRORS));
            // It waited no longer than the link wait and a few callback runs.
            EXPECT_LT((KepGetTimeStamp() - before) / KepGetTimeStampsPerMillisecond(), 25000u);
            Close();
        }
        session_.Stop();
    }
}

TEST_F(DiagTxrxEngines, ReceiveCountEngineEndsAtTheCountItWasGiven)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    for (const DiagAdapter &adapter : kDiagAdapters) {
        SCOPED_TRACE(adapter.Name);
        BROX_ADAPTER_NODE *node = Open(adapter);
        ASSERT_NE(nullptr, node->AdapterHandle);
        KEP_LINK_SETTINGS settings = {};
        settings.ForcedSpeedDuplex = BROX_LOOPBACK_FORCED_SPEED;
        settings.LoopbackMode = KEP_LOOPBACK_MAC;
        BROX_TXRX_PARAMETERS p = VerifyingParameters(0);
        p.PacketsToReceive = 4;
        int32_t stop = 0;
        EXPECT_EQ(KEP_INVALID_PARAMETER, _BroxGenericTestReceiveCount(node, &settings, &p, nullptr));
        EXPECT_EQ(KEP_INVALID_PARAMETER, _BroxGenericTestReceiveCount(nullptr, &settings, &p, &stop));
        // Seven frames go out from the callback that runs while the engine
        // waits; the callback would stop a run that never ends by itself.
        std::vector<uint8_t> frame = DiagFrame(node->MacAddress, 200, 1);
        SendThenStop sender = {node, &p, frame.data(), 200, 7, {&stop, 1000}, true};
        node->TxRxCallback = {10, SendThenStop::Run, 0, &sender};
        EXPECT_EQ(KEP_SUCCESS, _BroxGenericTestReceiveCount(node, &settings, &p, &stop));
        EXPECT_EQ(BROX_STOP_NOW, stop);
        // Ended by its count, long before the callback's guard.
        EXPECT_LT(990u, sender.Stopper.Runs);
        EXPECT_EQ(4u, Counter(node, BROX_STATISTIC_PACKETS_RECEIVED));
        Close();
    }
}

TEST_F(DiagTxrxEngines, LoopbackDataEngineComparesTheCountingPattern)
{
    for (const bool corrupt : {false, true}) {
        ASSERT_NO_FATAL_FAILURE(Start(corrupt ? "olvi.loopback_corrupt = 5\ntesk.loopback_corrupt = 5\n" : ""));
        for (const DiagAdapter &adapter : kDiagAdapters) {
            SCOPED_TRACE(std::string(adapter.Name) + (corrupt ? " corrupting" : ""));
            BROX_ADAPTER_NODE *node = Open(adapter);
            ASSERT_NE(nullptr, node->AdapterHandle);
            BROX_TXRX_PARAMETERS p = VerifyingParameters(0);
            p.MinRandomPacketSize = 64;
            p.MaxRandomPacketSize = 1500;
            p.ConfirmEveryTransmit = 1;
            uint8_t destination[6] = {};
            int32_t stop = 0;
            // Each send waits its pacing, which lets the callback come due.
            p.TxPacketPacingDisabled = 0;
            p.PacketPacingMicrosecondValue = 10;
            // Its runs: one in the link wait, one before the first cycle,
            // then one a millisecond.
            SendThenStop looper = {node, &p, nullptr, 0, 0, {&stop, 5}, true};
            node->TxRxCallback = {1, SendThenStop::Run, 0, &looper};
            const KEP_STATUS status = _BroxGenericTestLoopbackData(node, &p, destination, &stop);
            EXPECT_EQ(0, std::memcmp(destination, "\xFF\xFF\xFF\xFF\xFF\xFF", 6));
            if (corrupt) {
                // Every cycle found its packet waiting; the fifth one differed.
                EXPECT_EQ(KEP_INVALID_PARAMETER, status);
                EXPECT_EQ(5u, Counter(node, BROX_STATISTIC_PACKETS_RECEIVED));
            } else {
                EXPECT_EQ(KEP_SUCCESS, status);
                EXPECT_LT(5u, Counter(node, BROX_STATISTIC_PACKETS_RECEIVED));
                EXPECT_EQ(Counter(node, BROX_STATISTIC_PACKETS_SENT), Counter(node, BROX_STATISTIC_PACKETS_RECEIVED));
            }
            Close();
        }
        session_.Stop();
    }
}

KEP_STATUS RecordLoopback(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *, KEP_LINK_SETTINGS *, uint16_t Size,
                          const uint8_t *, int32_t *)
{
    Node->TestProgress = Size;
    return 0x77u;
}

KEP_STATUS RecordExternalSetup(BROX_ADAPTER_NODE *Node, uint32_t Argument, BROX_TXRX_PARAMETERS *)
{
    Node->TestProgress = static_cast<int32_t>(Argument);
    return 0x78u;
}

TEST(DiagTxrxEngineCalls, HookCallsAnswerForNullNodesAndEmptySlots)
{
    BROX_ADAPTER_NODE node = {};
    BROX_TXRX_PARAMETERS p = {};
    int32_t stop = 0;
    EXPECT_EQ(KEP_INVALID_PARAMETER, BroxCallLoopbackHook(nullptr, &p, nullptr, 10, nullptr, &stop));
    EXPECT_EQ(KEP_INVALID_PARAMETER, BroxCallTransmitAndReceiveSlot(nullptr, &p, nullptr, 0, nullptr, &stop));
    EXPECT_EQ(KEP_INVALID_PARAMETER, BroxCallExternalLoopbackSetup(nullptr, 0, &p));
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, BroxCallLoopbackHook(&node, &p, nullptr, 10, nullptr, &stop));
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, BroxCallTransmitAndReceiveSlot(&node, &p, nullptr, 0, nullptr, &stop));
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, BroxCallExternalLoopbackSetup(&node, 0, &p));
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED,
              _BroxGenericTestTransmitAndReceive(&node, &p, nullptr, nullptr, 0, nullptr, &stop));
    EXPECT_EQ(BROX_PROGRESS_TRANSMITTING_AND_RECEIVING, node.TestProgress);
    node.Functions.FuncLoopback = RecordLoopback;
    node.Functions.FuncSetupExternalLoopback = RecordExternalSetup;
    // The packet size reaches the hook cut to 16 bits.
    EXPECT_EQ(0x77u, BroxCallLoopbackHook(&node, &p, nullptr, 0x12345, nullptr, &stop));
    EXPECT_EQ(0x2345, node.TestProgress);
    EXPECT_EQ(0x78u, BroxCallExternalLoopbackSetup(&node, 9, &p));
    EXPECT_EQ(9, node.TestProgress);
}

} // namespace
