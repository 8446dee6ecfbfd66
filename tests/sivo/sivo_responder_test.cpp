// The 100-gigabit responder test through the library's responder entry on
// a port cabled to a 10-gigabit peer, which runs the library's sender test
// against it (one test thread plays both ends).
// The responder's echoes let the sender pass, the link events are masked
// for the test and unmasked after it, and a cable pulled mid-test fails
// the sender, and the operator has to stop the responder.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "broxeng_lockstep.h"
#include "broxeng_responder.h"
#include "broxentries.h"
#include "broxpacket_list.h"
#include "debug_capture.h"
#include "diag_selftest_checks.h"
#include "kepstatus.h"
#include "responder_sender_run.h"
#include "sim_fw_common.h"
#include "sivo_d.h"
#include "sivo_d_timing.h"
#include "sivo_diag_node.h"
#include "sivo_txrx_fixture.h"
#include "tesk_i.h"

namespace {

// The firmware's command that sets the link event mask.
constexpr uint16_t kSetEventMaskOpcode = 0x0613;
// The packets the sender sends.
constexpr uint64_t kSenderPackets = 100;

struct ResponderCase {
    const char *Name;
    const char *Faults;       // fault lines of the hosts
    KEP_STATUS SenderStatus;  // what the peer's sender test ends with
    KEP_STATUS Status;        // what the responder test ends with
};

const ResponderCase kCases[] = {
    {"clean", "", KEP_SUCCESS, KEP_SUCCESS},
    // The cable out after the responder's 20th frame: too few echoes for
    // the sender; the stop command cannot reach the responder any more and
    // the operator's stop ends it as a responder stopped before it served.
    {"cable_pulled", "port0.cable_pull = 20\n", BROX_STATUS_TOO_MANY_MISSING_PACKETS, BROX_ENGINE_BAD_ARGUMENTS},
};

class SivoResponder : public SivoTxRx, public ::testing::WithParamInterface<ResponderCase> {
protected:
    std::string ExtraAdapterKeys() const override
    {
        const std::string faults = GetParam().Faults;
        return std::string("cable_to = peer\n"
                           "\n[adapter peer]\nfamily = 10g\nlocation = 0000:41:00.0\ndevice = 0x1528\n"
                           "driver = teskn\nproc_listed = yes\nexternal_phy = mdio\nphy_id = 0x01540250\n") +
               (faults.empty() ? "" : "\n[faults]\n" + faults);
    }
    void TearDown() override
    {
        if (peer_ && peer_->AdapterHandle != nullptr) {
            (void)KepReleaseAdapter(peer_->AdapterHandle);
        }
        if (peer_) {
            _BroxFreePacketHeaderList(peer_.get());
        }
        if (node_) {
            _BroxFreePacketHeaderList(node_.get());
        }
        SivoTxRx::TearDown();
    }
    // The 100-gigabit node with the family's hooks, as the library opens it.
    BROX_ADAPTER_NODE *Node()
    {
        node_ = SivoDiagNodeOf(handle_);
        return node_.get();
    }
    // The 10-gigabit peer opened for the tests, its queues ready on the wire.
    BROX_ADAPTER_NODE *Peer()
    {
        const uint8_t mac[6] = {0x00, 0xA0, 0xC9, 0x00, 0x00, 0x02};
        peer_ = DiagNodeOf(nullptr, mac);
        EXPECT_EQ(KEP_SUCCESS, _BroxAllocatePacketHeaderList(peer_.get()));
        KEP_DEVICE_LOCATION location = {};
        location.Bus = 0x41;
        peer_->DeviceLocation = location;
        EXPECT_EQ(KEP_SUCCESS, KepInitializeAdapter(location, nullptr, &peer_->AdapterHandle,
                                                    BROX_INIT_TEST_RESOURCES | BROX_INIT_READ_MAC_ADDRESS));
        KEP_ADAPTER_HANDLE handle = peer_->AdapterHandle;
        if (handle == nullptr) {
            return peer_.get();
        }
        EXPECT_EQ(KEP_SUCCESS, _KepTeskInitializePhy(handle));
        EXPECT_EQ(KEP_SUCCESS, KepSetCurrentRxQueue(handle, 0));
        EXPECT_EQ(KEP_SUCCESS, KepSetCurrentTxQueue(handle, 0));
        EXPECT_EQ(KEP_SUCCESS, KepSetTransmitUnit(handle, true));
        EXPECT_EQ(KEP_SUCCESS, KepSetReceiveUnit(handle, true));
        return peer_.get();
    }
    std::unique_ptr<BROX_ADAPTER_NODE> node_;
    std::unique_ptr<BROX_ADAPTER_NODE> peer_;
};

TEST_P(SivoResponder, TheResponderEchoesTheSenderWithItsLinkEventsMaskedForTheTest)
{
    BROX_ADAPTER_NODE *node = Node();
    BROX_ADAPTER_NODE *peer = Peer();
    ASSERT_NE(nullptr, peer->AdapterHandle);
    ResponderSenderRun run(node, peer, kSenderPackets);
    SimFwClearCommandLog(SivoSimDevice());
    DebugCapture capture(0xFFFFFFFFu);
    EXPECT_EQ(GetParam().Status, BroxTestResponder(node, 0, run.Stop(), BroxGenericLoopbackPreset()));
    const std::string text = capture.Text();
    EXPECT_NE(std::string::npos, text.find("Entering _BroxSivoTestResponder\n"));
    ASSERT_TRUE(run.SenderRan());
    EXPECT_EQ(GetParam().SenderStatus, run.SenderStatus());
    // The sender's counts: every packet sent; each echo it took is one the
    // responder sent back.
    const uint64_t sent = peer->Statistics.Counters[BROX_STATISTIC_PACKETS_SENT];
    const uint64_t echoed = peer->Statistics.Counters[BROX_STATISTIC_PACKETS_RECEIVED];
    EXPECT_EQ(kSenderPackets, sent);
    EXPECT_LE(echoed, node->Statistics.Counters[BROX_STATISTIC_PACKETS_SENT]);
    if (GetParam().SenderStatus == KEP_SUCCESS) {
        EXPECT_GT(echoed, sent / 4);
    } else {
        EXPECT_LE(echoed, sent / 4);
    }
    // The mask set for the test and cleared after it.
    EXPECT_EQ(2u, SimFwCommandCount(SivoSimDevice(), kSetEventMaskOpcode));
}

INSTANTIATE_TEST_SUITE_P(Cable, SivoResponder, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ResponderCase> &info) { return info.param.Name; });

TEST(SivoResponderHook, ANullNodeIsRefused)
{
    int32_t stop = 0;
    BROX_TXRX_PARAMETERS parameters = {};
    DebugCapture capture(0xFFFFFFFFu);
    EXPECT_EQ(KEP_INVALID_PARAMETER, _BroxSivoTestResponder(nullptr, &parameters, 0, &stop));
    EXPECT_NE(std::string::npos, capture.Text().find("Invalid node.\n"));
}

} // namespace
