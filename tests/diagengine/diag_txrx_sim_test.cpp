// The send and receive primitives on simulated adapters of each family in
// MAC loopback: frames sent one by one come back, are kept as ours and
// compare equal; a frame the port drops is reported as not received, a
// frame it corrupts fails the compare with the difference stored.
#include <gtest/gtest.h>

#include <vector>

#include "broxdiag_txrx.h"
#include "diag_sim_fixture.h"

namespace {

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
        ExpectCleanRoundTrip(node, DiagSendAndCompare(node, 40), 40);
        EXPECT_EQ(0, _BroxCorruptPacketStoreOf(node)->Stored);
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
        ExpectThirdFrameDropped(DiagSendAndCompare(node, 5));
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
        ExpectSecondFrameCorrupted(node, DiagSendAndCompare(node, 3));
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
