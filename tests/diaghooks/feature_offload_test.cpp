// The generic feature tests through the dispatcher on simulated adapters
// whose emulators do the offloads: the transmit checksum test passes on
// the 1-gigabit port and fails as the test says when the port's inserted
// checksums are off (csum_bad); the VLAN test passes there and fails when
// the port leaves the tag in (vlan_strip_off) or lets disabled identifiers
// through (vlan_filter_off); the frames the port sends with checksum
// insertion are read back by tcpdump, which finds every checksum correct
// (and, under csum_bad, finds them wrong); the receive checksum test and
// the SCTP transmit and receive CRC tests pass on the 1-gigabit ports and
// fail when the port's inserted checksums are off (csum_bad) or its
// receiver reports them the other way round (rx_csum_wrong); the flash
// security test judges the flash mode of a 40-gigabit adapter. The
// transmit and receive checksum tests run on two 40-gigabit boards as well,
// and the 10-gigabit J23, J46 and J63 run the same tables (their inserted
// checksums read by tcpdump on the J63).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "broxdiag_engine.h"
#include "broxdiag_txrx.h"
#include "broxeng_feature.h"
#include "broxeng_lockstep.h"
#include "broxfeatures.h"
#include "broxpacket.h"
#include "broxtests.h"
#include "debug_capture.h"
#include "devicegen_i.h"
#include "diaghooks_fixture.h"
#include "kepfunctiontable.h"
#include "kepdebugcategories.h"
#include "kepeeprom.h"
#include "kepoffload.h"
#include "keptxrx.h"
#include "sim_device.h"
#include "sim_fw10_queues.h"
#include "sim_fw1_queues.h"
#include "sim_host.h"
#include "tcpdump_check.h"

namespace {

constexpr uint64_t kTxChecksumTest = 20;
constexpr uint64_t kFlashSecurityTest = 55;
constexpr uint64_t kVlanTest = 22;
constexpr uint64_t kRxChecksumTest = 21;
constexpr uint64_t kSctpTxCrcTest = 33;
constexpr uint64_t kSctpRxCrcTest = 40;
// The host of the fixture with the later 1-gigabit port (MAC id 66, whose
// family checks SCTP CRCs), two 40-gigabit boards
// with LAN queues for traffic (0x1572 and the 25-gigabit 0x158B), and
// [faults] lines behind its adapters.
constexpr uint8_t kBusDorvQueues = 0x1B;
constexpr uint8_t kBusDorv25GQueues = 0x1C;
class FeatureOffloadTest : public DiagHooksFaultsTest {
protected:
    std::string MoreAdapters() const override
    {
        return DiagAdapterSection("dorvq", "40g", kBusDorvQueues, "0x1572", "dorvn") + "lan_queues = 64\n" +
               DiagAdapterSection("dorvq25", "40g", kBusDorv25GQueues, "0x158B", "dorvn") + "lan_queues = 64\n" +
               DiagHooksFaultsTest::MoreAdapters();
    }
};

TEST_F(FeatureOffloadTest, TxChecksumOffloadPassesOnThe1gPortAndFailsWhenItsInsertedChecksumsAreWrong)
{
    const struct {
        const char *Name;
        uint8_t Bus;
    } ports[] = {{"olvi0", kBusOlviQ61},       {"dorvq", kBusDorvQueues}, {"dorvq25", kBusDorv25GQueues},
                 {"j23", kBusTeskJ23},         {"j46", kBusTeskJ46},      {"j63", kBusTeskJ63}};
    for (const auto &port : ports) {
        for (const bool bad : {false, true}) {
            SCOPED_TRACE(std::string(port.Name) + (bad ? " csum_bad" : ""));
            Restart(bad ? std::string(port.Name) + ".csum_bad = yes\n" : std::string());
            BROX_ADAPTER_NODE *node = Open(port.Bus);
            ASSERT_NE(nullptr, node);
            ASSERT_EQ(_BroxGenericTestTxChecksumOffload, node->Functions.FuncTestTxChecksumOffload);
            // The emulated port loops frames back in MAC loopback (its PHY's loopback is not modelled).
            node->PreferredLoopbackMode = static_cast<int32_t>(KEP_LOOPBACK_MAC);
            const KEP_STATUS expected = bad ? BROX_STATUS_PACKET_VALIDATION_FAILED : KEP_SUCCESS;
            DebugCapture capture(BROX_DEBUG_ENGINE_FAILURE);
            EXPECT_EQ(expected,
                      BroxPerformDiagnosticTest(node, nullptr, 0, kTxChecksumTest, nullptr, nullptr, nullptr));
            const std::string text = capture.Text();
            // A failure is the first packet's, with the checksum the port put in.
            EXPECT_EQ(bad, text.find("TX Checksum offload failure.\n") != std::string::npos) << text;
            // The test leaves the offloads off.
            EXPECT_EQ(0u, KepGetOffloadMode(node->AdapterHandle));
            EXPECT_EQ(0u, BroxReleaseAdapter(node));
        }
    }
}

// ---- Receive checksum and SCTP CRC ------------------------------------------------------------

// The receive checksum test and the two SCTP CRC tests through the
// dispatcher: healthy ports pass; a port whose receiver reports checksums
// the other way round fails each on its first packet, and one that
// inserts wrong CRCs fails the SCTP transmit test.
TEST_F(FeatureOffloadTest, RxChecksumAndSctpCrcTestsPassOnThe1gPortsAndFailWhenTheirChecksumsAreWrong)
{
    constexpr KEP_STATUS kFailed = BROX_STATUS_PACKET_VALIDATION_FAILED;
    const struct {
        const char *Name;
        uint8_t Bus;
        uint64_t Test;
        const char *Faults;
        KEP_STATUS Expected;
        const char *Line;  // a line the run prints
    } rows[] = {
        {"olvi0", kBusOlviQ61, kRxChecksumTest, "", KEP_SUCCESS, nullptr},
        {"olvi64", kBusOlviQ64, kRxChecksumTest, "", KEP_SUCCESS, nullptr},
        {"olvi0", kBusOlviQ61, kRxChecksumTest, "olvi0.rx_csum_wrong = yes\n", kFailed,
         "IPv4 valid checksum set IPE bit in RX descriptor incorrectly.\n"},
        {"olvi64", kBusOlviQ64, kSctpTxCrcTest, "", KEP_SUCCESS, "SCTP Tx CRC offload passed.\n"},
        {"olvi64", kBusOlviQ64, kSctpTxCrcTest, "olvi64.csum_bad = yes\n", kFailed, "SCTP CRC offload failed.\n"},
        {"olvi64", kBusOlviQ64, kSctpRxCrcTest, "", KEP_SUCCESS, "TestPass1: SCTP CRC error bit set passed.\n"},
        {"olvi64", kBusOlviQ64, kSctpRxCrcTest, "olvi64.rx_csum_wrong = yes\n", kFailed,
         "TestPass 0: SCTP CRC error bit not set failed.\n"},
        // The 40-gigabit boards.
        {"dorvq", kBusDorvQueues, kRxChecksumTest, "", KEP_SUCCESS, nullptr},
        {"dorvq25", kBusDorv25GQueues, kRxChecksumTest, "", KEP_SUCCESS, nullptr},
        {"dorvq", kBusDorvQueues, kRxChecksumTest, "dorvq.rx_csum_wrong = yes\n", kFailed,
         "IPv4 valid checksum set IPE bit in RX descriptor incorrectly.\n"},
        {"dorvq25", kBusDorv25GQueues, kRxChecksumTest, "dorvq25.rx_csum_wrong = yes\n", kFailed,
         "IPv4 valid checksum set IPE bit in RX descriptor incorrectly.\n"},
        {"dorvq", kBusDorvQueues, kSctpTxCrcTest, "", KEP_SUCCESS, "SCTP Tx CRC offload passed.\n"},
        {"dorvq", kBusDorvQueues, kSctpTxCrcTest, "dorvq.csum_bad = yes\n", kFailed, "SCTP CRC offload failed.\n"},
        {"dorvq", kBusDorvQueues, kSctpRxCrcTest, "", KEP_SUCCESS, "TestPass1: SCTP CRC error bit set passed.\n"},
        {"dorvq", kBusDorvQueues, kSctpRxCrcTest, "dorvq.rx_csum_wrong = yes\n", kFailed,
         "TestPass 0: SCTP CRC error bit not set failed.\n"},
        // The 10-gigabit ports from J23 on.
        {"j23", kBusTeskJ23, kRxChecksumTest, "", KEP_SUCCESS, nullptr},
        {"j23", kBusTeskJ23, kRxChecksumTest, "j23.rx_csum_wrong = yes\n", kFailed,
         "IPv4 valid checksum set IPE bit in RX descriptor incorrectly.\n"},
        {"j23", kBusTeskJ23, kSctpTxCrcTest, "", KEP_SUCCESS, "SCTP Tx CRC offload passed.\n"},
        {"j23", kBusTeskJ23, kSctpTxCrcTest, "j23.csum_bad = yes\n", kFailed, "SCTP CRC offload failed.\n"},
        {"j23", kBusTeskJ23, kSctpRxCrcTest, "", KEP_SUCCESS, "TestPass1: SCTP CRC error bit set passed.\n"},
        {"j23", kBusTeskJ23, kSctpRxCrcTest, "j23.rx_csum_wrong = yes\n", kFailed,
         "TestPass 0: SCTP CRC error bit not set failed.\n"},
        {"j46", kBusTeskJ46, kRxChecksumTest, "", KEP_SUCCESS, nullptr},
        {"j46", kBusTeskJ46, kRxChecksumTest, "j46.rx_csum_wrong = yes\n", kFailed,
         "IPv4 valid checksum set IPE bit in RX descriptor incorrectly.\n"},
        {"j46", kBusTeskJ46, kSctpTxCrcTest, "", KEP_SUCCESS, "SCTP Tx CRC offload passed.\n"},
        {"j46", kBusTeskJ46, kSctpTxCrcTest, "j46.csum_bad = yes\n", kFailed, "SCTP CRC offload failed.\n"},
        {"j46", kBusTeskJ46, kSctpRxCrcTest, "", KEP_SUCCESS, "TestPass1: SCTP CRC error bit set passed.\n"},
        {"j46", kBusTeskJ46, kSctpRxCrcTest, "j46.rx_csum_wrong = yes\n", kFailed,
         "TestPass 0: SCTP CRC error bit not set failed.\n"},
        {"j63", kBusTeskJ63, kRxChecksumTest, "", KEP_SUCCESS, nullptr},
        {"j63", kBusTeskJ63, kRxChecksumTest, "j63.rx_csum_wrong = yes\n", kFailed,
         "IPv4 valid checksum set IPE bit in RX descriptor incorrectly.\n"},
        {"j63", kBusTeskJ63, kSctpTxCrcTest, "", KEP_SUCCESS, "SCTP Tx CRC offload passed.\n"},
        {"j63", kBusTeskJ63, kSctpTxCrcTest, "j63.csum_bad = yes\n", kFailed, "SCTP CRC offload failed.\n"},
        {"j63", kBusTeskJ63, kSctpRxCrcTest, "", KEP_SUCCESS, "TestPass1: SCTP CRC error bit set passed.\n"},
        {"j63", kBusTeskJ63, kSctpRxCrcTest, "j63.rx_csum_wrong = yes\n", kFailed,
         "TestPass 0: SCTP CRC error bit not set failed.\n"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string(row.Name) + " test " + std::to_string(row.Test) + " " + row.Faults);
        Restart(row.Faults);
        BROX_ADAPTER_NODE *node = Open(row.Bus);
        ASSERT_NE(nullptr, node);
        node->PreferredLoopbackMode = static_cast<int32_t>(KEP_LOOPBACK_MAC);
        DebugCapture capture(KEP_DEBUG_DIAG | BROX_DEBUG_ENGINE | BROX_DEBUG_ENGINE_FAILURE);
        EXPECT_EQ(row.Expected, BroxPerformDiagnosticTest(node, nullptr, 0, row.Test, nullptr, nullptr, nullptr));
        const std::string text = capture.Text();
        if (row.Line != nullptr) {
            EXPECT_NE(std::string::npos, text.find(row.Line)) << text.substr(0, 4000);
        }
        // The tests leave the offloads off.
        EXPECT_EQ(0u, KepGetOffloadMode(node->AdapterHandle));
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
    }
}

// The SCTP check and tests are the later ports' only.
TEST_F(FeatureOffloadTest, OnlyThe1gPortsFromMacId66OnGetTheSctpCheckAndTests)
{
    for (const uint8_t bus : {static_cast<uint8_t>(kBusOlviQ61), kBusOlviQ64}) {
        BROX_ADAPTER_NODE *node = Open(bus);
        ASSERT_NE(nullptr, node);
        const bool later = bus == kBusOlviQ64;
        EXPECT_EQ(later, node->Functions.FuncCheckSctpCrc != nullptr);
        EXPECT_EQ(later ? _BroxGenericTestSctpTxCrcOffload : nullptr, node->Functions.FuncTestSctpTxCrcOffload);
        EXPECT_EQ(later ? _BroxGenericTestSctpRxCrcOffload : nullptr, node->Functions.FuncTestSctpRxCrcOffload);
        EXPECT_EQ(_BroxGenericTestRxChecksumOffload, node->Functions.FuncTestRxChecksumOffload);
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
    }
}

// ---- VLAN ------------------------------------------------------------------------------------

// The port's loopback run for the VLAN test, until the family's own
// loopback hook joins its table: the lock-step engine in MAC loopback.
KEP_STATUS LockStepLoopback(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, KEP_LINK_SETTINGS *,
                            uint16_t PayloadSize, const uint8_t *Payload, int32_t *StopFlag, uint32_t)
{
    (void)_BroxStartAdapterForTest(Node, Parameters, nullptr, true);
    (void)_BroxSetPreferredLoopbackMode(Node, nullptr);
    (void)_BroxPollForValidLinkState(Node, StopFlag, 0, false);
    (void)KepReadAdapterMacAddress(Node->AdapterHandle, Node->MacAddress);
    return _BroxGenericTestTransmitAndReceiveLockStep(Node, Parameters, Node->MacAddress, PayloadSize, Payload,
                                                      StopFlag);
}

struct VlanRow {
    uint8_t Bus;
    const char *Faults;
    KEP_STATUS Expected;
    const char *Line;  // the failure line printed, or null
};

// Runs the VLAN test of each row on a fresh host: a healthy port passes
// after its loopback run of enabled identifiers, a port whose filter is
// off fails on a disabled identifier, and one that leaves the tag in the
// frame fails its loopback run. The loopback run is the lock-step engine
// in MAC loopback.
class FeatureVlanTest : public FeatureOffloadTest {
protected:
    // The 40-gigabit boards carry a module, so that their link is up for
    // the lock-step engine.
    std::string MoreAdapters() const override
    {
        return DiagAdapterSection("dorvq", "40g", kBusDorvQueues, "0x1572", "dorvn") + kQueuesAndModule +
               DiagAdapterSection("dorvq25", "40g", kBusDorv25GQueues, "0x158B", "dorvn") + kQueuesAndModule +
               DiagHooksFaultsTest::MoreAdapters();
    }
    static constexpr const char *kQueuesAndModule = "lan_queues = 64\nmodule_identifier = 0x0D\n";
    void ExpectVlanRows(const std::vector<VlanRow> &Rows);
    // Brings the host up with the faults and runs the VLAN test (22) on the
    // bus's node, whose VLAN hook must be Hook, in MAC loopback: its status
    // and the engine's lines; the node, or null when it did not open.
    BROX_ADAPTER_NODE *RunVlanTest(uint8_t Bus, const char *Faults, decltype(BROX_FUNCTION_TABLE::FuncTestVlan) Hook,
                                   KEP_STATUS *Status, std::string *Text);
};

BROX_ADAPTER_NODE *FeatureVlanTest::RunVlanTest(uint8_t Bus, const char *Faults,
                                                decltype(BROX_FUNCTION_TABLE::FuncTestVlan) Hook, KEP_STATUS *Status,
                                                std::string *Text)
{
    Restart(Faults);
    BROX_ADAPTER_NODE *node = Open(Bus);
    if (node == nullptr) {
        return nullptr;
    }
    EXPECT_EQ(Hook, node->Functions.FuncTestVlan);
    node->PreferredLoopbackMode = static_cast<int32_t>(KEP_LOOPBACK_MAC);
    node->Functions.FuncTestLoopback = LockStepLoopback;
    DebugCapture capture(BROX_DEBUG_ENGINE | BROX_DEBUG_ENGINE_FAILURE);
    *Status = BroxPerformDiagnosticTest(node, nullptr, 0, kVlanTest, nullptr, nullptr, nullptr);
    *Text = capture.Text();
    return node;
}

void FeatureVlanTest::ExpectVlanRows(const std::vector<VlanRow> &Rows)
{
    for (const auto &row : Rows) {
        SCOPED_TRACE(std::to_string(row.Bus) + " " + row.Faults);
        KEP_STATUS status = KEP_SUCCESS;
        std::string text;
        BROX_ADAPTER_NODE *node = RunVlanTest(row.Bus, row.Faults, _BroxGenericTestVlan, &status, &text);
        ASSERT_NE(nullptr, node);
        if (row.Expected != 0 || row.Faults[0] == '\0') {
            EXPECT_EQ(row.Expected, status) << text;
        } else {
            // The tag left in the frame fails the loopback run's compare.
            EXPECT_NE(KEP_SUCCESS, status) << text;
            EXPECT_EQ(std::string::npos, text.find("Running VLAN test with disabled VIDs\n"));
        }
        if (row.Line != nullptr) {
            EXPECT_NE(std::string::npos, text.find(row.Line)) << text;
        }
        if (row.Faults[0] == '\0') {
            // The loopback run went through its packets of enabled identifiers.
            EXPECT_GE(node->Statistics.Counters[BROX_STATISTIC_PACKETS_RECEIVED], 4096u);
            EXPECT_NE(std::string::npos, text.find("VLAN Loopback function testing enabled VIDs returned 00000000\n"));
        }
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
    }
}

TEST_F(FeatureVlanTest, VlanTestPassesOnThe1gPortAndFailsWhenItsTagIsLeftInOrItsFilterIsOff)
{
    ExpectVlanRows({
                       {kBusOlviQ61, "", KEP_SUCCESS, nullptr},
                       {kBusOlviQ61, "olvi0.vlan_filter_off = yes\n", BROX_STATUS_PACKET_VALIDATION_FAILED,
                        "Error in VLAN Filtering.  Packet received with a disabled VLAD ID.\n"},
                       {kBusOlviQ61, "olvi0.vlan_strip_off = yes\n", 0,
                        "VLAN Loopback function testing enabled VIDs returned "},
                       {kBusTeskJ23, "", KEP_SUCCESS, nullptr},
                       {kBusTeskJ23, "j23.vlan_filter_off = yes\n", BROX_STATUS_PACKET_VALIDATION_FAILED,
                        "Error in VLAN Filtering.  Packet received with a disabled VLAD ID.\n"},
                       {kBusTeskJ23, "j23.vlan_strip_off = yes\n", 0,
                        "VLAN Loopback function testing enabled VIDs returned "},
                       {kBusTeskJ46, "", KEP_SUCCESS, nullptr},
                       {kBusTeskJ46, "j46.vlan_filter_off = yes\n", BROX_STATUS_PACKET_VALIDATION_FAILED,
                        "Error in VLAN Filtering.  Packet received with a disabled VLAD ID.\n"},
                       {kBusTeskJ46, "j46.vlan_strip_off = yes\n", 0,
                        "VLAN Loopback function testing enabled VIDs returned "},
                       {kBusTeskJ63, "", KEP_SUCCESS, nullptr},
                       {kBusTeskJ63, "j63.vlan_filter_off = yes\n", BROX_STATUS_PACKET_VALIDATION_FAILED,
                        "Error in VLAN Filtering.  Packet received with a disabled VLAD ID.\n"},
                       {kBusTeskJ63, "j63.vlan_strip_off = yes\n", 0,
                        "VLAN Loopback function testing enabled VIDs returned "},
                   });
}

// The LOM part (MAC id 53) runs the VLAN loopback over its enabled
// identifiers only: ten packets come back with their tags stripped, no
// disabled identifier is sent (an open filter does not matter), and a tag
// left in the frame fails the loopback run.
TEST_F(FeatureVlanTest, VlanTestOfTheLomPartLoopsOnlyItsEnabledIds)
{
    struct {
        const char *Faults;
        bool Passes;
    } const rows[] = {{"", true}, {"lom.vlan_filter_off = yes\n", true}, {"lom.vlan_strip_off = yes\n", false}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Faults);
        KEP_STATUS status = KEP_SUCCESS;
        std::string text;
        BROX_ADAPTER_NODE *node = RunVlanTest(kBusOlviLom, row.Faults, _BroxGenericTestVlanEnabledIds, &status, &text);
        ASSERT_NE(nullptr, node);
        EXPECT_NE(std::string::npos, text.find("Running VLAN test with enabled VIDs\n")) << text;
        EXPECT_EQ(std::string::npos, text.find("disabled VIDs")) << text;
        if (row.Passes) {
            EXPECT_EQ(KEP_SUCCESS, status) << text;
            EXPECT_EQ(10u, node->Statistics.Counters[BROX_STATISTIC_PACKETS_RECEIVED]);
            EXPECT_NE(std::string::npos, text.find("VLAN Loopback function testing enabled VIDs returned 00000000\n"));
        } else {
            EXPECT_NE(KEP_SUCCESS, status) << text;
        }
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
    }
}

// The 40-gigabit boards: the main VSI strips the tags and prunes the
// identifiers its MAC/VLAN filters do not name.
TEST_F(FeatureVlanTest, VlanTestPassesOnThe40gPortsAndFailsWhenItsTagIsLeftInOrItsFilterIsOff)
{
    ExpectVlanRows({
                       {kBusDorvQueues, "", KEP_SUCCESS, nullptr},
                       {kBusDorv25GQueues, "", KEP_SUCCESS, nullptr},
                       {kBusDorvQueues, "dorvq.vlan_filter_off = yes\n", BROX_STATUS_PACKET_VALIDATION_FAILED,
                        "Error in VLAN Filtering.  Packet received with a disabled VLAD ID.\n"},
                       {kBusDorvQueues, "dorvq.vlan_strip_off = yes\n", 0,
                        "VLAN Loopback function testing enabled VIDs returned "},
                   });
}

// ---- The frames on the wire, read by tcpdump ------------------------------------------------

// Sends packets of the three passes' kinds (IPv4 header, TCP, UDP
// checksum) out of the port's link with checksum insertion on, their
// checksum fields cleared, and returns what the port put on the wire.
// The frames a port put on its link, by family.
using WireFrames = std::vector<std::vector<uint8_t>> (*)(SimDevice *);

// UdpMode: the offload mode the UDP kind is sent in.
std::vector<std::vector<uint8_t>> FramesSentWithInsertion(BROX_ADAPTER_NODE *Node, SimDevice *Device,
                                                          WireFrames Wire, uint32_t UdpMode)
{
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    EXPECT_EQ(KEP_SUCCESS, KepSetTxDescriptorType(handle, 1));
    EXPECT_EQ(KEP_SUCCESS, KepStartAdapter(handle));
    EXPECT_EQ(KEP_SUCCESS, KepSetTransmitUnit(handle, true));
    EXPECT_EQ(KEP_SUCCESS, KepReadAdapterMacAddress(handle, Node->MacAddress));
    const size_t before = Wire(Device).size();
    // The 1-gigabit port takes the IPv4 header and TCP checksum bits. Its
    // data descriptor asks for the layer-4 checksum with either, so that a
    // UDP frame sent in the IPv4 mode gets its checksum as well; the
    // 10-gigabit module asks for it with the UDP bit.
    const struct {
        uint64_t Format;
        uint32_t Mode;
        uint32_t L4ChecksumAt;  // frame offset of the layer-4 checksum, 0: none
    } kinds[] = {{0xFF1F0001u, BROX_OFFLOAD_IP_CHECKSUM, 0},
                 {0xFF060001u, BROX_OFFLOAD_IP_CHECKSUM | BROX_OFFLOAD_TCP_CHECKSUM, 14 + 20 + 16},
                 {0xFF080001u, UdpMode, 14 + 20 + 6}};
    std::vector<uint8_t> packet(BROX_FEATURE_BUFFER_BYTES);
    for (const auto &kind : kinds) {
        EXPECT_EQ(KEP_SUCCESS, KepSetOffloadMode(handle, kind.Mode));
        BROX_TXRX_PARAMETERS parameters = {};
        parameters.PacketFormat = kind.Format;
        parameters.CustomProtocolInfo.UseDefaultProtocolInfo = 1;
        parameters.PacketSize = 200;
        parameters.MinRandomPacketSize = 64;
        parameters.MaxRandomPacketSize = 1500;
        for (int n = 0; n < 4; n++) {
            const uint32_t length =
                _BroxBuildOffloadTestPacket(Node, &parameters, Node->MacAddress, 0, nullptr, packet.data());
            EXPECT_GT(length, 54u);
            // The checksums (IPv4 header: frame bytes 24-25) are left for the port.
            packet[24] = 0;
            packet[25] = 0;
            if (kind.L4ChecksumAt != 0) {
                packet[kind.L4ChecksumAt] = 0;
                packet[kind.L4ChecksumAt + 1] = 0;
            }
            uint32_t options = 1;
            EXPECT_EQ(KEP_SUCCESS, _BroxSendOnePacket(Node, &parameters, 0, packet.data(), length, &options));
        }
    }
    (void)KepSetOffloadMode(handle, 0);
    (void)KepStopAdapter(handle);
    const std::vector<std::vector<uint8_t>> all = Wire(Device);
    return std::vector<std::vector<uint8_t>>(all.begin() + static_cast<long>(before), all.end());
}

TEST_F(FeatureOffloadTest, ChecksumsThe1gPortInsertsAreCorrectForTcpdump)
{
    KEP_SKIP_WITHOUT_TCPDUMP("the inserted checksums were not dissected");
    const struct {
        const char *Name;
        uint8_t Bus;
        WireFrames Wire;
        uint32_t UdpMode;
    } ports[] = {{"olvi0", kBusOlviQ61, SimFw1WireFrames, BROX_OFFLOAD_IP_CHECKSUM},
                 {"j63", kBusTeskJ63, SimFw10WireFrames, BROX_OFFLOAD_IP_CHECKSUM | BROX_OFFLOAD_UDP_CHECKSUM}};
    for (const auto &port : ports) {
        for (const bool bad : {false, true}) {
            SCOPED_TRACE(std::string(port.Name) + (bad ? " csum_bad" : " healthy"));
            Restart(bad ? std::string(port.Name) + ".csum_bad = yes\n" : std::string());
            BROX_ADAPTER_NODE *node = Open(port.Bus);
            ASSERT_NE(nullptr, node);
            const std::vector<std::vector<uint8_t>> frames =
                FramesSentWithInsertion(node, DiagDeviceOnBus(port.Bus), port.Wire, port.UdpMode);
            ASSERT_EQ(12u, frames.size());
            const std::string shown = TcpdumpText(frames);
            // Healthy: no IPv4 header shown bad, each TCP and UDP checksum
            // verified; csum_bad: every one of them wrong.
            EXPECT_EQ(bad ? 12u : 0u, CountOf(shown, "bad cksum")) << shown;
            EXPECT_EQ(bad ? 0u : 4u, CountOf(shown, "(correct)")) << shown;
            EXPECT_EQ(bad ? 0u : 4u, CountOf(shown, "[udp sum ok]")) << shown;
            EXPECT_EQ(bad ? 4u : 0u, CountOf(shown, "(incorrect")) << shown;
            EXPECT_EQ(bad ? 4u : 0u, CountOf(shown, "[bad udp cksum")) << shown;
            EXPECT_EQ(0u, BroxReleaseAdapter(node));
        }
    }
}

// ---- Flash security ---------------------------------------------------------------------------

uint32_t BlankFlashMode(KEP_ADAPTER_HANDLE) { return 4; }

// The 40-gigabit adapter's protected flash mode passes; a blank flash
// (the mode its access layer reports for it) fails; without a flash-mode
// operation the test is not supported.
TEST_F(FeatureOffloadTest, FlashSecurityPassesInTheProtectedModeFailsOtherwiseAndNeedsTheFlashModeOperation)
{
    BROX_ADAPTER_NODE *node = Open(kBusDorvGen1);
    ASSERT_NE(nullptr, node);
    ASSERT_EQ(BroxGenericTestFlashSecurity, node->Functions.FuncTestFlashSecurity);
    ASSERT_EQ(0u, KepGetFlashMode(node->AdapterHandle));
    KEP_ADAPTER_FUNCTION_TABLE *table = _KepGetFunctionTable(node->AdapterHandle);
    ASSERT_NE(nullptr, table);
    const auto own = table->GetFlashMode;
    const struct {
        decltype(table->GetFlashMode) Operation;
        KEP_STATUS Expected;
    } rows[] = {{own, KEP_SUCCESS},
                {BlankFlashMode, BROX_STATUS_FLASH_SECURITY_TEST_FAILED},
                {nullptr, BROX_STATUS_TEST_NOT_SUPPORTED}};
    for (const auto &row : rows) {
        table->GetFlashMode = row.Operation;
        EXPECT_EQ(row.Expected,
                  BroxPerformDiagnosticTest(node, nullptr, 0, kFlashSecurityTest, nullptr, nullptr, nullptr));
    }
    table->GetFlashMode = own;
    EXPECT_EQ(0u, BroxReleaseAdapter(node));
}

} // namespace
