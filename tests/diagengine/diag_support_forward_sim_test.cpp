// The support entries that hand on to the engine: a control packet sent
// across the cable arrives as the engine builds it, and both entries
// check their arguments.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "broxeng_responder.h"
#include "broxpacket.h"
#include "broxsupport.h"
#include "diag_sim_fixture.h"
#include "sim_fw_cable.h"

namespace {

TEST_F(DiagCable, ACommandPacketSentThroughTheLibraryArrivesAtThePeer)
{
    // Join opens the olvi port under kNodeMac and the tesk port under kPeerMac, the two addresses
    // looked for in the frame below.
    ASSERT_NO_FATAL_FAILURE(Join());
    const uint8_t data[4] = {1, 2, 3, 4};
    EXPECT_EQ(KEP_INVALID_PARAMETER, BroxSendCommandPacket(nullptr, kPeerMac, BROX_COMMAND_STOP, data, 4));
    EXPECT_EQ(KEP_INVALID_PARAMETER, BroxSendCommandPacket(olvi_, nullptr, BROX_COMMAND_STOP, data, 4));
    // The count is still zero, so the refused calls put nothing on the cable. They also used a
    // different command code, so the code read back later can only come from the accepted call.
    EXPECT_EQ(0u, SimFwCableFramesSent(Device(kDiagAdapters[0].Bus)));
    ASSERT_EQ(KEP_SUCCESS, BroxSendCommandPacket(olvi_, kPeerMac, BROX_COMMAND_CLEAR_STATISTICS, data, 4));
    EXPECT_EQ(1u, SimFwCableFramesSent(Device(kDiagAdapters[0].Bus)));
    BROX_TXRX_PARAMETERS p = DiagLoopbackParameters();
    std::vector<uint8_t> frame(16384);
    // Goes in as the buffer's capacity, 16384, and comes back as the length of the received frame.
    uint32_t length = static_cast<uint32_t>(frame.size());
    int32_t stop = 0;
    ASSERT_EQ(KEP_SUCCESS, _BroxPollForAndReceivePacket(tesk_, &p, 0, frame.data(), &length, &stop, nullptr));
    ASSERT_EQ(BROX_CONTROL_PACKET_SIZE, length);
    // An Ethernet header starts with the destination address in bytes 0 to 5, followed by the
    // source address in bytes 6 to 11.
    EXPECT_EQ(0, std::memcmp(frame.data(), kPeerMac, 6));
    EXPECT_EQ(0, std::memcmp(frame.data() + 6, kNodeMac, 6));
    EXPECT_EQ(BROX_COMMAND_CLEAR_STATISTICS, _BroxGetCommandCode(frame.data(), length));
    EXPECT_EQ(0, std::memcmp(frame.data() + BROX_CONTROL_DATA_OFFSET, data, 4));
}

TEST(DiagSupportForward, TheControlFrameWaitChecksItsArguments)
{
    uint8_t found = 7;
    int32_t stop = 0;
    KEP_ADAPTER_HANDLE handle = nullptr;
    // Each call has a single null argument, so the refusal is due to that one. No adapter is open
    // here; the handle's address merely serves as a non-null value.
    EXPECT_EQ(KEP_INVALID_PARAMETER, BroxWaitForControlFrame(nullptr, 10, &found, &stop));
    EXPECT_EQ(KEP_INVALID_PARAMETER, BroxWaitForControlFrame(&handle, 10, nullptr, &stop));
    EXPECT_EQ(KEP_INVALID_PARAMETER, BroxWaitForControlFrame(&handle, 10, &found, nullptr));
}

}  // namespace
