// The tunnel filtering and tunnel checksum tests through the dispatcher on
// simulated 40- and 10-gigabit adapters: without the family's cloud-filter
// hook the filtering tests end before sending anything; with filters that
// do not steer (the emulator puts every frame on the default queue) they
// fail on the first tunnelled packet, found on queue 0 instead; the
// checksum tests pass on the 10-gigabit port, whose emulator checks and
// inserts inner checksums, and fail when it inserts them wrong
// (inner_csum_bad) or reports them the other way round (inner_csum_wrong).
// Each test leaves the offloads off and its progress at 0.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "broxdiag_engine.h"
#include "broxdiag_txrx.h"
#include "broxfeatures.h"
#include "broxpacket.h"
#include "broxtests.h"
#include "debug_capture.h"
#include "diaghooks_fixture.h"
#include "devicegen_i.h"
#include "kepeeprom.h"
#include "kepfunctiontable.h"
#include "kepoffload.h"
#include "kepstatus.h"
#include "keptxrx.h"
#include "sim_fw10_queues.h"
#include "tcpdump_check.h"

namespace {

constexpr uint64_t kNvgreFilteringTest = 57;
constexpr uint64_t kNvgreOffloadTest = 58;
constexpr uint64_t kVxlanFilteringTest = 59;
constexpr uint64_t kVxlanOffloadTest = 60;

// A cloud-filter set-up that accepts and sets nothing.
KEP_STATUS AcceptFilters(BROX_ADAPTER_NODE *, uint8_t, void *) { return KEP_SUCCESS; }

// A 40-gigabit board with LAN queues for traffic.
constexpr uint8_t kBusDorvQueues = 0x1B;
// A J47EM_a port with its copper PHY, whose data descriptors mark a
// tunnelled frame in a form of their own.
constexpr uint8_t kBusTeskJ47EmA = 0x75;

// The host of the fixture with the 40-gigabit board with queues and
// [faults] lines behind its adapters.
class FeatureTunnelTest : public DiagHooksTest {
protected:
    std::string MoreAdapters() const override
    {
        return DiagAdapterSection("dorvq", "40g", kBusDorvQueues, "0x1572", "dorvn") + "lan_queues = 64\n" +
               DiagAdapterSection("j47a", "10g", kBusTeskJ47EmA, "0x15E4", "teskn") +
               "external_phy = mdio\nphy_address = 0\n" +
               (faults_.empty() ? std::string() : "\n[faults]\n" + faults_);
    }
    void Restart(const std::string &Faults)
    {
        if (Faults == faults_) {
            return;
        }
        TearDown();
        faults_ = Faults;
        SetUp();
    }
    std::string faults_;
};

TEST_F(FeatureTunnelTest, TunnelTestsPassWhereTheAdapterDoesTheirFeatureAndFailWithTheirStatusWhereItDoesNot)
{
    constexpr KEP_STATUS kFailed = BROX_STATUS_PACKET_VALIDATION_FAILED;
    const struct {
        const char *Name;
        uint8_t Bus;
        uint64_t Test;
        const char *Faults;
        bool Filters;  // a cloud-filter hook that accepts
        KEP_STATUS Expected;
        bool Sends;
        const char *Lines[3];  // lines the run prints, in order
    } rows[] = {
        // The 40-gigabit family's cloud filter steers the tunnelled frames to their queue.
        {"40G NVGRE filtering", kBusDorvQueues, kNvgreFilteringTest, "", false, KEP_SUCCESS, true,
         {"Exiting NVGRE filtering test with status 0.\n", nullptr, nullptr}},
        {"40G VXLAN filtering", kBusDorvQueues, kVxlanFilteringTest, "", false, KEP_SUCCESS, true,
         {"Exiting VXLAN filtering test with status 0.\n", nullptr, nullptr}},
        {"40G NVGRE filtering, cloud filters off", kBusDorvQueues, kNvgreFilteringTest, "dorvq.cloud_filter_off = yes\n",
         false, BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED, true,
         {"No packet received in NVGRE filtering test.\n", "Received in default queue instead.\n",
          "Exiting NVGRE filtering test with status -932483052.\n"}},
        {"40G VXLAN filtering, cloud filters off", kBusDorvQueues, kVxlanFilteringTest, "dorvq.cloud_filter_off = yes\n",
         false, BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED, true,
         {"No packet received in VXLAN filtering test.\n", "Received in default queue instead.\n",
          "Exiting VXLAN filtering test with status -932483052.\n"}},
        {"10G NVGRE filtering", kBusTeskJ63, kNvgreFilteringTest, "", false, KEP_STATUS_NOT_IMPLEMENTED, false,
         {"Failed to configure filters.\n", nullptr, nullptr}},
        {"10G NVGRE filtering, no steering", kBusTeskJ63, kNvgreFilteringTest, "", true,
         BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED, true,
         {"No packet received in NVGRE filtering test.\n", "Received in default queue instead.\n",
          "Exiting NVGRE filtering test with status -932483052.\n"}},
        {"10G VXLAN filtering, no steering", kBusTeskJ63, kVxlanFilteringTest, "", true,
         BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED, true,
         {"No packet received in VXLAN filtering test.\n", "Received in default queue instead.\n",
          "Exiting VXLAN filtering test with status -932483052.\n"}},
        {"10G NVGRE offload", kBusTeskJ63, kNvgreOffloadTest, "", false, KEP_SUCCESS, true,
         {"Exiting NVGRE offload test with status 0.\n", nullptr, nullptr}},
        {"10G VXLAN offload", kBusTeskJ63, kVxlanOffloadTest, "", false, KEP_SUCCESS, true,
         {"Exiting VXLAN offload test with status 0.\n", nullptr, nullptr}},
        {"10G NVGRE offload, inner checksums inserted wrong", kBusTeskJ63, kNvgreOffloadTest,
         "j63.inner_csum_bad = yes\n", false, kFailed, true,
         {"Tx offload failed - checksum corruption detected.\n", "Exiting NVGRE offload test with status 1215000602.\n",
          nullptr}},
        {"10G VXLAN offload, inner checksums reported the other way round", kBusTeskJ63, kVxlanOffloadTest,
         "j63.inner_csum_wrong = yes\n", false, kFailed, true,
         {"Rx offload failed - no checksum corruption detected.\n",
          "Exiting VXLAN offload test with status 1215000602.\n", nullptr}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        Restart(row.Faults);
        BROX_ADAPTER_NODE *node = Open(row.Bus);
        ASSERT_NE(nullptr, node);
        if (row.Filters) {
            node->Functions.FuncConfigureCloudFilters = AcceptFilters;
        }
        DebugCapture capture(BROX_DEBUG_ENGINE | BROX_DEBUG_ENGINE_FAILURE);
        EXPECT_EQ(row.Expected, BroxPerformDiagnosticTest(node, nullptr, 0, row.Test, nullptr, nullptr, nullptr));
        const std::string text = capture.Text();
        size_t at = 0;
        for (const char *line : row.Lines) {
            if (line == nullptr) {
                break;
            }
            at = text.find(line, at);
            EXPECT_NE(std::string::npos, at) << line << text.substr(0, 4000);
        }
        // A set-up failure sends nothing; a run past the set-up reaches its packets.
        const bool sent = text.find("Starting ") != std::string::npos || text.find(" offload ") != std::string::npos;
        EXPECT_EQ(row.Sends, sent) << text.substr(0, 4000);
        EXPECT_EQ(0u, KepGetOffloadMode(node->AdapterHandle));
        EXPECT_EQ(0, node->TestProgress);
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
    }
}

// ---- The frames on the wire, read by tcpdump ------------------------------------------------

// Sends NVGRE packets with inner TCP and inner UDP, built for the port to
// fill their inner checksums, out of the port's link, and returns what the
// port put on the wire, with the lengths of the packets built.
std::vector<std::vector<uint8_t>> TunnelFramesSent(BROX_ADAPTER_NODE *Node, SimDevice *Device,
                                                    std::vector<uint32_t> *Lengths)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    EXPECT_EQ(KEP_SUCCESS, KepSetTxDescriptorType(handle, 1));
    EXPECT_EQ(KEP_SUCCESS, KepStartAdapter(handle));
    EXPECT_EQ(KEP_SUCCESS, KepSetTransmitUnit(handle, true));
    EXPECT_EQ(KEP_SUCCESS, KepReadAdapterMacAddress(handle, Node->MacAddress));
    const size_t before = SimFw10WireFrames(Device).size();
    const struct {
        uint64_t Format;
        uint32_t Mode;
    } kinds[] = {{0xFF0D0001u, BROX_OFFLOAD_IP_CHECKSUM | BROX_OFFLOAD_TCP_CHECKSUM},
                 {0xFF0E0001u, BROX_OFFLOAD_IP_CHECKSUM | BROX_OFFLOAD_UDP_CHECKSUM}};
    std::vector<uint8_t> packet(BROX_FEATURE_BUFFER_BYTES);
    for (const auto &kind : kinds) {
        EXPECT_EQ(KEP_SUCCESS, KepSetOffloadMode(handle, kind.Mode));
        BROX_TXRX_PARAMETERS parameters = {};
        parameters.PacketFormat = kind.Format;
        parameters.CustomProtocolInfo.UseDefaultProtocolInfo = 1;
        parameters.PacketSize = 200;
        parameters.MinRandomPacketSize = 64;
        parameters.MaxRandomPacketSize = 1500;
        for (int n = 0; n < 2; n++) {
            const uint32_t length = _BroxBuildOffloadTestPacket(Node, &parameters, nullptr, 0, nullptr, packet.data());
            EXPECT_GT(length, 100u);
            Lengths->push_back(length);
            uint32_t options = 1;
            EXPECT_EQ(KEP_SUCCESS, _BroxSendOnePacket(Node, &parameters, 0, packet.data(), length, &options));
        }
    }
    (void)KepSetOffloadMode(handle, 0);
    (void)KepStopAdapter(handle);
    const std::vector<std::vector<uint8_t>> all = SimFw10WireFrames(Device);
    return std::vector<std::vector<uint8_t>>(all.begin() + static_cast<long>(before), all.end());
}

// tcpdump reads the inner headers of the tunnelled frames the 10-gigabit
// ports filled, the J63's and the J47EM_a's (whose descriptors mark the
// tunnel in their own form): healthy, no checksum is bad and each inner TCP
// and UDP checksum is verified; under inner_csum_bad every inner IPv4
// header is bad. The frames are the outer and inner headers of NVGRE
// packets, each as long as the packet built.
TEST_F(FeatureTunnelTest, InnerChecksumsThe10gPortInsertsAreCorrectForTcpdump)
{
    KEP_SKIP_WITHOUT_TCPDUMP("the inserted checksums were not dissected");
    const struct {
        const char *Name;
        const char *Port;
        uint8_t Bus;
    } ports[] = {{"J63", "j63", kBusTeskJ63}, {"J47EM_a", "j47a", kBusTeskJ47EmA}};
    for (const auto &port : ports) {
        for (const bool bad : {false, true}) {
            SCOPED_TRACE(std::string(port.Name) + (bad ? " inner_csum_bad" : " healthy"));
            Restart(bad ? std::string(port.Port) + ".inner_csum_bad = yes\n" : std::string());
            BROX_ADAPTER_NODE *node = Open(port.Bus);
            ASSERT_NE(nullptr, node);
            std::vector<uint32_t> lengths;
            const std::vector<std::vector<uint8_t>> frames =
                TunnelFramesSent(node, DiagDeviceOnBus(port.Bus), &lengths);
            ASSERT_EQ(4u, frames.size());
            for (size_t i = 0; i < frames.size(); i++) {
                EXPECT_EQ(lengths[i], frames[i].size()) << i;
            }
            const std::string shown = TcpdumpText(frames);
            // tcpdump reads no segment behind a bad IPv4 header.
            EXPECT_EQ(bad ? 4u : 0u, CountOf(shown, "bad cksum")) << shown;
            EXPECT_EQ(bad ? 0u : 2u, CountOf(shown, "(correct)")) << shown;
            EXPECT_EQ(bad ? 0u : 2u, CountOf(shown, "[udp sum ok]")) << shown;
            EXPECT_EQ(0u, CountOf(shown, "(incorrect")) << shown;
            EXPECT_EQ(0u, BroxReleaseAdapter(node));
        }
    }
}

// The tunnel tests are the 40-gigabit family's and the 10-gigabit family's from J47 on.
TEST_F(FeatureTunnelTest, TunnelTestsJoinThe40gTableAndThe10gTableFromJ47On)
{
    for (const uint8_t bus : {static_cast<uint8_t>(kBusDorvGen1), static_cast<uint8_t>(kBusTeskJ46),
                              static_cast<uint8_t>(kBusTeskJ47), static_cast<uint8_t>(kBusTeskJ63)}) {
        SCOPED_TRACE(bus);
        BROX_ADAPTER_NODE *node = Open(bus);
        ASSERT_NE(nullptr, node);
        const bool has = bus != kBusTeskJ46;
        EXPECT_EQ(has ? _BroxGenericTestNvgreFiltering : nullptr, node->Functions.FuncTestNvgreFiltering);
        EXPECT_EQ(has ? _BroxGenericTestNvgreOffload : nullptr, node->Functions.FuncTestNvgreOffload);
        EXPECT_EQ(has ? _BroxGenericTestVxlanFiltering : nullptr, node->Functions.FuncTestVxlanFiltering);
        EXPECT_EQ(has ? _BroxGenericTestVxlanOffload : nullptr, node->Functions.FuncTestVxlanOffload);
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
    }
}

} // namespace
