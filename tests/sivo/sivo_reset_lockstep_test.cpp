// A lock-step run of the diagnostics engine on a simulated 100-gigabit
// adapter in MAC loopback after the adapter was reset for the test (the
// start every loopback test makes): every frame sent comes back whole, and
// the device sends no frame the host did not hand it.
#include <gtest/gtest.h>

#include <memory>

#include "broxdiag_engine.h"
#include "broxeng_lockstep.h"
#include "broxentries.h"
#include "broxpacket_list.h"
#include "debug_capture.h"
#include "diag_round_trip.h"
#include "diag_selftest_checks.h"
#include "kepadapter.h"
#include "sivo_txrx_fixture.h"

namespace {

constexpr uint64_t kPackets = 200;

class SivoResetLockStep : public SivoTxRx {
protected:
    BROX_ADAPTER_NODE *Node()
    {
        const uint8_t mac[6] = {0x00, 0xA0, 0xC9, 0x00, 0x00, 0x01};
        node_ = DiagNodeOf(handle_, mac);
        EXPECT_EQ(KEP_SUCCESS, _BroxAllocatePacketHeaderList(node_.get()));
        StartLoopback(0, 0);
        return node_.get();
    }
    void TearDown() override
    {
        _BroxFreePacketHeaderList(node_.get());
        SivoTxRx::TearDown();
    }
    // One lock-step run of kPackets, each verified.
    KEP_STATUS LockStep(BROX_ADAPTER_NODE *Node)
    {
        BROX_TXRX_PARAMETERS p = BroxGenericLoopbackPreset();
        p.PacketsToSend = kPackets;
        p.DontResetAdapter = 1;
        p.DontStartAdapter = 1;
        p.AcceptBroadcastPackets = 1;
        int32_t stop = 0;
        return _BroxGenericTestTransmitAndReceiveLockStep(Node, &p, Node->MacAddress, 0, nullptr, &stop);
    }
    std::unique_ptr<BROX_ADAPTER_NODE> node_;
};

TEST_F(SivoResetLockStep, ALockStepRunAfterAResetSendsOnlyItsOwnFramesAndGetsEachBack)
{
    BROX_ADAPTER_NODE *node = Node();
    DebugCapture capture(BROX_DEBUG_ENGINE | BROX_DEBUG_ENGINE_FAILURE);
    ASSERT_EQ(KEP_SUCCESS, LockStep(node)) << capture.Text().substr(0, 6000);
    const uint64_t before = SimFw100Of(SivoSimDevice())->framesSent;
    EXPECT_EQ(kPackets, before);

    // The reset the tests start with, then the adapter started and looped again.
    BROX_TXRX_PARAMETERS p = DiagLoopbackParameters();
    ASSERT_EQ(KEP_SUCCESS, _BroxStartAdapterForTest(node, &p, nullptr, true));
    ASSERT_EQ(SIVO_SUCCESS, sivo_aq_set_mac_loopback(hw_, true, nullptr));
    node->Statistics = {};
    EXPECT_EQ(KEP_SUCCESS, LockStep(node));
    EXPECT_EQ(kPackets, node->Statistics.Counters[BROX_STATISTIC_PACKETS_SENT]);
    EXPECT_EQ(kPackets, node->Statistics.Counters[BROX_STATISTIC_VERIFICATION_SUCCESSES]);
    EXPECT_EQ(0u, node->Statistics.Counters[BROX_STATISTIC_VERIFICATION_ERRORS]);
    // The device sent what the run handed it, not stale descriptors of the
    // rings before the reset.
    EXPECT_EQ(before + kPackets, SimFw100Of(SivoSimDevice())->framesSent);
}

// A packet of no bytes (a test packet that could not be built) is taken
// from the ring but is no frame: nothing loops back into the receive queue
// and nothing counts as sent or received.
TEST_F(SivoResetLockStep, APacketOfNoBytesSendsNoFrame)
{
    BROX_ADAPTER_NODE *node = Node();
    BROX_TXRX_PARAMETERS p = DiagLoopbackParameters();
    uint8_t nothing[1] = {};
    uint32_t options = BROX_TX_OPTIONS_DEFAULT;
    (void)_BroxSendOnePacket(node, &p, 0, nothing, 0, &options);
    const SimFw100 *firmware = SimFw100Of(SivoSimDevice());
    EXPECT_EQ(0u, firmware->framesSent);
    EXPECT_EQ(0u, firmware->portCounters.count(0) != 0 ? firmware->portCounters.at(0).rxPackets : 0u);
    // A real frame after it comes back whole.
    node->Statistics = {};
    ExpectCleanRoundTrip(node, DiagSendAndCompare(node, 3), 3);
}

} // namespace
