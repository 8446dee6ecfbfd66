// A cable between the 1-gigabit and the 10-gigabit port: what one node
// sends outside loopback the other receives, byte for byte, both ways;
// without the cable nothing arrives. Pulling the cable (the cable_pull
// switch, or the simulator's call) loses the frames from then on and takes
// the link down on both ends; a reset of either end takes it down on both
// for the time the ends need to link again.
#include <gtest/gtest.h>

#include <vector>

#include "broxdiag_txrx.h"
#include "diag_sim_fixture.h"
#include "kepos_time.h"
#include "sim_fw_cable.h"

namespace {

// Sends Count frames from one node to the other and tells, for each,
// whether it arrived as it was sent.
std::vector<bool> Cross(BROX_ADAPTER_NODE *From, BROX_ADAPTER_NODE *To, uint32_t Count)
{
    std::vector<bool> arrived;
    BROX_TXRX_PARAMETERS parameters = DiagLoopbackParameters();
    for (uint32_t n = 0; n < Count; n++) {
        const uint32_t length = DiagRoundTripLength(n);
        std::vector<uint8_t> sent = DiagFrame(To->MacAddress, length, static_cast<uint8_t>(n + 9));
        std::vector<uint8_t> copy = sent;
        EXPECT_EQ(KEP_SUCCESS, _BroxSendOnePacket(From, &parameters, 0, copy.data(), length, nullptr));
        std::vector<uint8_t> buffer(16384);
        uint32_t received = static_cast<uint32_t>(buffer.size());
        int32_t stop = 0;
        const KEP_STATUS status =
            _BroxPollForAndReceivePacket(To, &parameters, 0, buffer.data(), &received, &stop, nullptr);
        buffer.resize(received);
        arrived.push_back(status == KEP_SUCCESS && buffer == sent);
        if (status != KEP_SUCCESS) {
            EXPECT_EQ(BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED, status);
        }
    }
    return arrived;
}

TEST_F(DiagCable, FramesCrossTheCableBothWays)
{
    ASSERT_NO_FATAL_FAILURE(Join());
    EXPECT_TRUE(_BroxCheckForValidLinkState(olvi_));
    EXPECT_TRUE(_BroxCheckForValidLinkState(tesk_));
    EXPECT_EQ(std::vector<bool>(12, true), Cross(olvi_, tesk_, 12));
    EXPECT_EQ(std::vector<bool>(12, true), Cross(tesk_, olvi_, 12));
    EXPECT_EQ(12u, SimFwCableFramesSent(Device(kDiagAdapters[0].Bus)));
    EXPECT_EQ(12u, SimFwCableFramesSent(Device(kDiagAdapters[1].Bus)));
}

TEST_F(DiagCable, WithoutTheCableNothingArrives)
{
    ASSERT_NO_FATAL_FAILURE(Join(std::string(), false));
    EXPECT_EQ(std::vector<bool>(2, false), Cross(olvi_, tesk_, 2));
    EXPECT_EQ(std::vector<bool>(2, false), Cross(tesk_, olvi_, 2));
}

TEST_F(DiagCable, ThePullSwitchLosesTheNthFrameOnAndTakesTheLinkDownOnBothEnds)
{
    ASSERT_NO_FATAL_FAILURE(Join("olvi.cable_pull = 3\n"));
    EXPECT_EQ((std::vector<bool>{true, true, false, false}), Cross(olvi_, tesk_, 4));
    EXPECT_FALSE(_BroxCheckForValidLinkState(olvi_));
    EXPECT_FALSE(_BroxCheckForValidLinkState(tesk_));
    EXPECT_EQ(std::vector<bool>(2, false), Cross(tesk_, olvi_, 2));
}

TEST_F(DiagCable, ACablePulledByTheSimulatorIsOutForBothEnds)
{
    ASSERT_NO_FATAL_FAILURE(Join());
    EXPECT_EQ(std::vector<bool>(2, true), Cross(tesk_, olvi_, 2));
    ASSERT_TRUE(SimFwCablePull(Device(kDiagAdapters[1].Bus)));
    EXPECT_FALSE(_BroxCheckForValidLinkState(olvi_));
    EXPECT_FALSE(_BroxCheckForValidLinkState(tesk_));
    EXPECT_EQ(std::vector<bool>(2, false), Cross(olvi_, tesk_, 2));
    // A port without a cable has none to pull.
    EXPECT_FALSE(SimFwCablePull(Device(kDiagOlviQ36.Bus)));
}

// The device reset bits of each end's control register (1g CTRL bit 26,
// 10g CTRL bit 26).
struct ResetCase {
    const DiagAdapter *Adapter;
    uint32_t Bit;
};

TEST_F(DiagCable, AResetOfEitherEndTakesTheLinkDownOnBothUntilTheyLinkAgain)
{
    constexpr uint32_t kCtrl = 0x0000;
    for (const ResetCase &reset : {ResetCase{&kDiagAdapters[0], 0x04000000u}, ResetCase{&kDiagAdapters[1], 0x04000000u}}) {
        SCOPED_TRACE(reset.Adapter->Name);
        ASSERT_NO_FATAL_FAILURE(Join());
        ASSERT_TRUE(_BroxCheckForValidLinkState(olvi_));
        ASSERT_TRUE(SimDeviceWriteRegister(Device(reset.Adapter->Bus), kCtrl, reset.Bit));
        EXPECT_FALSE(_BroxCheckForValidLinkState(olvi_));
        EXPECT_FALSE(_BroxCheckForValidLinkState(tesk_));
        KepDelayMicroseconds(SIM_FW_CABLE_RELINK_MS * 1000u);
        EXPECT_TRUE(_BroxCheckForValidLinkState(olvi_));
        EXPECT_TRUE(_BroxCheckForValidLinkState(tesk_));
        Close();
        session_.Stop();
    }
}

// The description's cables: a peer that is no adapter, the port itself, or
// a port already cabled to a third one is refused with its line.
TEST(DiagCableDescription, CablesNameAnotherFreeAdapter)
{
    const std::string a = "[adapter a]\nlocation = 0000:01:00.0\ndevice = 0x1572\ndriver = dorvn\n";
    const std::string b = "[adapter b]\nlocation = 0000:02:00.0\ndevice = 0x1572\ndriver = dorvn\n";
    const std::string c = "[adapter c]\nlocation = 0000:03:00.0\ndevice = 0x1572\ndriver = dorvn\n";
    struct Case {
        std::string text;
        std::string error;
    };
    const Case cases[] = {
        {a + "cable_to = z\n", "line 1: adapter a has a cable to 'z', which is no adapter of the host"},
        {a + "cable_to = a\n", "line 1: adapter a has a cable to itself"},
        {a + "cable_to = b\n" + b + c + "cable_to = b\n", "line 10: adapter c has a cable to 'b', whose cable goes to 'a'"},
    };
    for (const Case &test : cases) {
        SimHost host;
        std::string error;
        EXPECT_FALSE(SimHostParseDescription(test.text, &host, &error));
        EXPECT_EQ(test.error, error);
    }
    SimHost host;
    std::string error;
    ASSERT_TRUE(SimHostParseDescription(a + "cable_to = b\n" + b + c, &host, &error)) << error;
    EXPECT_EQ("b", host.adapters[0].cablePeer);
    EXPECT_EQ("a", host.adapters[1].cablePeer);
    EXPECT_EQ("", host.adapters[2].cablePeer);
}

// A record that already holds a parsed host is parsed afresh: its adapters
// neither repeat the new ones nor shift the lines an error names.
TEST(DiagCableDescription, ParsingIntoAFilledRecordStartsAfresh)
{
    const std::string a = "[adapter a]\nlocation = 0000:01:00.0\ndevice = 0x1572\ndriver = dorvn\n";
    const std::string b = "[adapter b]\nlocation = 0000:02:00.0\ndevice = 0x1572\ndriver = dorvn\n";
    SimHost host;
    std::string error;
    ASSERT_TRUE(SimHostParseDescription(a + "cable_to = b\n" + b, &host, &error)) << error;
    EXPECT_FALSE(SimHostParseDescription(b + a + "cable_to = z\n", &host, &error));
    EXPECT_EQ("line 5: adapter a has a cable to 'z', which is no adapter of the host", error);
    ASSERT_TRUE(SimHostParseDescription(b + a, &host, &error)) << error;
    ASSERT_EQ(2u, host.adapters.size());
    EXPECT_EQ("b", host.adapters[0].name);
    EXPECT_EQ("", host.adapters[1].cablePeer);
}

} // namespace
