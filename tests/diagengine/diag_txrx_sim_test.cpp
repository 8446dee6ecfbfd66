// The send and receive primitives on simulated adapters of each family in
// MAC loopback: frames sent one by one come back, are kept as ours and
// compare equal; a frame the port drops is reported as not received, a
// frame it corrupts fails the compare with the difference stored.
#include <gtest/gtest.h>

#include <vector>

#include "broxdiag_txrx.h"
#include "diag_sim_fixture.h"

namespace {

// Sends Count frames through the primitives and receives each back;
// returns the statuses of the receives and, for each received frame,
// whether it compared equal.
struct RoundTrip {
    std::vector<KEP_STATUS> Received;
    std::vector<bool> Equal;
};

RoundTrip SendAndCompare(BROX_ADAPTER_NODE *Node, uint32_t Count)
{
    RoundTrip trip;
    BROX_TXRX_PARAMETERS parameters = DiagLoopbackParameters();
    for (uint32_t n = 0; n < Count; n++) {
        const uint32_t length = 60 + (n * 211) % 1400;
        std::vector<uint8_t> sent = DiagFrame(Node->MacAddress, length, static_cast<uint8_t>(n));
        std::vector<uint8_t> copy = sent;
        uint32_t options = BROX_TX_OPTIONS_DEFAULT;
        EXPECT_EQ(KEP_SUCCESS, _BroxSendOnePacket(Node, &parameters, 0, copy.data(), length, &options));
        std::vector<uint8_t> buffer(2048);
        uint32_t received = static_cast<uint32_t>(buffer.size());
        int32_t stop = 0;
        uint32_t descriptor = 0;
        const KEP_STATUS status =
            _BroxPollForAndReceivePacket(Node, &parameters, 0, buffer.data(), &received, &stop, &descriptor);
        trip.Received.push_back(status);
        if (status == KEP_SUCCESS) {
            EXPECT_EQ(length, received);
            trip.Equal.push_back(_BroxValidateReceivedPacket(Node, &parameters, buffer.data(), received, sent.data(),
                                                             length));
        }
    }
    return trip;
}

TEST_F(DiagSimAdapters, FramesSentInLoopbackComeBackAndCompareEqual)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    for (const DiagAdapter &adapter : kDiagAdapters) {
        SCOPED_TRACE(adapter.Name);
        _BroxResetQueueRotationForTest();
        BROX_ADAPTER_NODE *node = Open(adapter);
        ASSERT_NE(nullptr, node->AdapterHandle);
        // The MAC loopback counts as a link.
        EXPECT_TRUE(_BroxCheckForValidLinkState(node));
        EXPECT_EQ(KEP_LOOPBACK_MAC, BroxLinkStateField(&node->LinkState, KEP_LINK_STATE_OFFSET_LOOPBACK));
        const RoundTrip trip = SendAndCompare(node, 40);
        EXPECT_EQ(std::vector<KEP_STATUS>(40, KEP_SUCCESS), trip.Received);
        EXPECT_EQ(std::vector<bool>(40, true), trip.Equal);
        const uint64_t *c = node->Statistics.Counters;
        EXPECT_EQ(40u, c[BROX_STATISTIC_PACKETS_SENT]);
        EXPECT_EQ(80u, c[BROX_STATISTIC_PACKETS_RECEIVED]); // the receive and the validation both count
        EXPECT_EQ(40u, c[BROX_STATISTIC_GOOD_PACKETS_RECEIVED]);
        EXPECT_EQ(40u, c[BROX_STATISTIC_VERIFICATION_SUCCESSES]);
        EXPECT_EQ(0u, c[BROX_STATISTIC_VERIFICATION_ERRORS]);
        EXPECT_EQ(0, BroxGetCorruptPacketStore(node)->Stored);
        Close();
    }
}

TEST_F(DiagSimAdapters, ADroppedFrameIsNotReceived)
{
    ASSERT_NO_FATAL_FAILURE(Start("olvi.loopback_drop = 3\ntesk.loopback_drop = 3\n"));
    for (const DiagAdapter &adapter : kDiagAdapters) {
        SCOPED_TRACE(adapter.Name);
        BROX_ADAPTER_NODE *node = Open(adapter);
        ASSERT_NE(nullptr, node->AdapterHandle);
        const RoundTrip trip = SendAndCompare(node, 5);
        EXPECT_EQ((std::vector<KEP_STATUS>{KEP_SUCCESS, KEP_SUCCESS, BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED,
                                           KEP_SUCCESS, KEP_SUCCESS}),
                  trip.Received);
        EXPECT_EQ(std::vector<bool>(4, true), trip.Equal);
        Close();
    }
}

TEST_F(DiagSimAdapters, ACorruptedFrameFailsTheCompareAndIsStored)
{
    ASSERT_NO_FATAL_FAILURE(Start("olvi.loopback_corrupt = 2\ntesk.loopback_corrupt = 2\n"));
    for (const DiagAdapter &adapter : kDiagAdapters) {
        SCOPED_TRACE(adapter.Name);
        BROX_ADAPTER_NODE *node = Open(adapter);
        ASSERT_NE(nullptr, node->AdapterHandle);
        const RoundTrip trip = SendAndCompare(node, 3);
        EXPECT_EQ(std::vector<KEP_STATUS>(3, KEP_SUCCESS), trip.Received);
        EXPECT_EQ((std::vector<bool>{true, false, true}), trip.Equal);
        const uint64_t *c = node->Statistics.Counters;
        EXPECT_EQ(1u, c[BROX_STATISTIC_VERIFICATION_ERRORS]);
        EXPECT_EQ(1u, c[BROX_STATISTIC_BAD_PACKETS_RECEIVED]);
        // The store keeps the last failed compare: the second frame, whose
        // last byte came back changed. A passing compare clears only the flag.
        const BROX_CORRUPT_PACKET_STORE *store = BroxGetCorruptPacketStore(node);
        const uint32_t length = 60 + 211;
        EXPECT_EQ(0, store->Stored);
        EXPECT_EQ(length - 1, store->BadOffset);
        EXPECT_EQ(length, store->CompareSize);
        EXPECT_NE(store->First[length - 1], store->Second[length - 1]);
        Close();
    }
}

// A frame that is not for the node is dropped by the receive and reported
// as failing validation when nothing else came.
TEST_F(DiagSimAdapters, AFrameForAnotherAddressIsRejected)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    for (const DiagAdapter &adapter : kDiagAdapters) {
        SCOPED_TRACE(adapter.Name);
        BROX_ADAPTER_NODE *node = Open(adapter);
        ASSERT_NE(nullptr, node->AdapterHandle);
        BROX_TXRX_PARAMETERS parameters = DiagLoopbackParameters();
        const uint8_t other[6] = {0x02, 0x11, 0x22, 0x33, 0x44, 0x55};
        std::vector<uint8_t> sent = DiagFrame(other, 128, 1);
        ASSERT_EQ(KEP_SUCCESS, _BroxSendOnePacket(node, &parameters, 0, sent.data(), 128, nullptr));
        std::vector<uint8_t> buffer(2048);
        uint32_t length = 2048;
        int32_t stop = 0;
        EXPECT_EQ(BROX_STATUS_PACKET_VALIDATION_FAILED,
                  _BroxPollForAndReceivePacket(node, &parameters, 0, buffer.data(), &length, &stop, nullptr));
        EXPECT_EQ(0u, node->Statistics.Counters[BROX_STATISTIC_PACKETS_RECEIVED]);
        Close();
    }
}

} // namespace
