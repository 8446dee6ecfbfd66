// Every test id a 10-gigabit port lists runs through the library's single
// test entry on a simulated port of each MAC generation: it passes on a
// healthy emulator, and under the fault switch that breaks what it checks
// it fails with its status, printed by the test's name. Ids whose hook the
// family does not fill answer "not implemented", printed by name as well;
// ids that fail on a healthy port for a reason found are held to that
// status in a table of their own. Each id runs on a host of its own, so
// that the cases run apart.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "broxdiag_external_loopback.h"
#include "broxeng_responder.h"
#include "broxtestids.h"
#include "broxtests.h"
#include "debug_capture.h"
#include "dispatcher_lines.h"
#include "diaghooks_fixture.h"
#include "kepdebugcategories.h"
#include "kepstatus.h"
#include "keptxrx.h"
#include "sim_control.h"
#include "sim_os_session.h"
#include "waiting_responder.h"

namespace {

constexpr uint8_t kBusPort = 0x61;
constexpr uint8_t kBusPeer = 0x62;

// What the port's host needs beside the port for a test.
enum SweepHost : uint8_t {
    kAlone,      // the port by itself
    kPlugged,    // a loopback plug in the port
    kResponder,  // a cable to a second port that answers as the responder
};

// The generations, one port each whose list differs from the others'.
enum SweepGeneration : uint8_t { kJ21, kJ23, kJ46, kJ47, kJ47EmX, kJ47EmA, kJ63, kGenerations };
constexpr uint32_t Bit(SweepGeneration G) { return 1u << G; }
constexpr uint32_t kEvery = (1u << kGenerations) - 1;

struct PortOf {
    const char *Name;
    const char *Device;
    const char *Lines;      // the port's own host lines
    const char *PlugLines;  // with a plug: what the port's cage or PHY needs for it
    std::vector<uint32_t> Listed;  // the supported-test list of the test openings
};

// A CX4 J21 (the copper one's PHY gives the module no loop), a fibre J23,
// a J46 and a J47 with their external copper PHYs, a J47EM_x, a J47EM_a
// with its copper PHY and a J63. The J21 is swept as the later revision:
// the first (PCI revision 0, the host's default) keeps its descriptors
// inverted and its pool set-up gives the receive addresses no pool, so
// that its frames of pool 1 and later find no address.
const PortOf kPorts[kGenerations] = {
    {"J21", "0x10DD", "revision = 0x01\n", "",
     {1, 3, 4, 12, 5, 8, 11, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 31, 44, 49}},
    {"J23", "0x10FB", "module_eeprom = sfp_sr\n", "",
     {1, 3, 4, 12, 5, 8, 2, 11, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 31, 44, 32, 33, 34, 36, 37, 39, 28, 29, 27,
      41, 40, 45, 46, 30}},
    {"J46", "0x1528", "external_phy = mdio\nphy_id = 0x01540250\n", "phy_registers = 1.4=0x31\n",
     {1, 3, 4, 12, 5, 8, 6, 2, 11, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 31, 44, 32, 33, 34, 36, 37, 39, 28, 29,
      27, 41, 40, 45, 46, 49, 30}},
    {"J47", "0x1563", "external_phy = mdio\nphy_id = 0x01540240\n", "phy_registers = 1.4=0x31\n",
     {1, 3, 4, 12, 5, 8, 6, 2, 11, 17, 18, 19, 20, 21, 22, 23, 25, 26, 31, 44, 33, 34, 36, 37, 39, 28, 29, 27, 41,
      40, 45, 46, 49, 55, 50, 57, 58, 59, 60, 30}},
    {"J47EMx", "0x15AB", "", "",
     {1, 3, 4, 12, 5, 2, 11, 17, 18, 19, 20, 21, 22, 23, 25, 26, 31, 44, 33, 34, 36, 37, 39, 41, 40, 45, 46, 49, 55,
      50, 57, 58, 59, 60, 6, 64, 30}},
    {"J47EMa", "0x15E4", "external_phy = mdio\nphy_address = 0\n", "",
     {1, 3, 4, 12, 5, 8, 6, 2, 11, 17, 18, 19, 20, 21, 22, 23, 25, 26, 31, 44, 33, 36, 37, 39, 41, 40, 45, 46, 49,
      55, 50, 57, 58, 59, 60, 30}},
    {"J63", "0x57AE", "", "",
     {1, 3, 4, 12, 5, 8, 6, 2, 11, 17, 18, 19, 20, 21, 22, 23, 25, 26, 31, 44, 33, 36, 37, 39, 41, 40, 45, 46, 49,
      55, 50, 57, 58, 59, 60, 30}},
};

// One id the family's hook runs: the host it needs, the fault line that
// breaks what it checks and the status it then fails with.
struct SweepRow {
    uint32_t Id;
    uint32_t Generations;
    SweepHost Host;
    const char *Fault;  // a line of the host's [faults] for the port, kDown, kUnplugged, or null for none
    KEP_STATUS Failed;
};
// The faults of a row that are a line of the port's own section, and the
// fault of a row whose fault is its host without the loopback plug.
constexpr const char kDown[] = "link = Down";
constexpr const char kBrokenChecksum[] = "eeprom_checksum = broken";
constexpr const char kUnplugged[] = "";
bool IsPortLine(const char *Fault) { return Fault == kDown || Fault == kBrokenChecksum; }

// clang-format off
const SweepRow kRows[] = {
    {BROX_TEST_EEPROM, kEvery & ~Bit(kJ63), kAlone, "eeprom_silent = high", BROX_STATUS_EEPROM_TEST_FAILED},
    // The J63 has its firmware verify the Shadow RAM's checksum word.
    {BROX_TEST_EEPROM, Bit(kJ63), kAlone, kBrokenChecksum, BROX_STATUS_EEPROM_TEST_FAILED},
    {BROX_TEST_FIFO, kEvery, kAlone, "fifo_drop = 1", BROX_STATUS_FIFO_TEST_FAILED},
    {BROX_TEST_REGISTER, kEvery, kAlone, "stuck_register_bit = 0x810", BROX_STATUS_REGISTER_TEST_FAILED},
    {BROX_TEST_INTERRUPT, kEvery, kAlone, "msi_lost = yes", BROX_STATUS_INTERRUPT_TEST_FAILED},
    {BROX_TEST_MAC_LOOPBACK, kEvery, kAlone, "loopback_corrupt = 10", BROX_STATUS_PACKET_VALIDATION_FAILED},
    {BROX_TEST_PHY_LOOPBACK, kEvery & ~Bit(kJ47EmX), kAlone, "loopback_corrupt = 10", BROX_STATUS_PACKET_VALIDATION_FAILED},
    {BROX_TEST_EXTERNAL_LOOPBACK, kEvery, kPlugged, kUnplugged, BROX_STATUS_EXTERNAL_LOOPBACK_FAILED},
    {BROX_TEST_LINK, kEvery, kAlone, kDown, BROX_STATUS_LINK_TEST_FAILED},
    {BROX_TEST_NETWORK, kEvery & ~Bit(kJ63), kResponder, "cable_pull = 5", KEP_STATUS_NO_LINK},
    {BROX_TEST_NETWORK, Bit(kJ63), kResponder, "cable_pull = 5", BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED},
    {BROX_TEST_LOOPBACK, kEvery, kAlone, "loopback_corrupt = 10", BROX_STATUS_PACKET_VALIDATION_FAILED},
    {BROX_TEST_EXTENDED_LOOPBACK, kEvery, kAlone, "tso_bad_seq = yes", BROX_STATUS_PACKET_VALIDATION_FAILED},
    {BROX_TEST_TSO, kEvery, kAlone, "tso_bad_seq = yes", BROX_STATUS_PACKET_VALIDATION_FAILED},
    {BROX_TEST_TX_CHECKSUM_OFFLOAD, kEvery, kAlone, "csum_bad = yes", BROX_STATUS_PACKET_VALIDATION_FAILED},
    {BROX_TEST_RX_CHECKSUM_OFFLOAD, kEvery, kAlone, "rx_csum_wrong = yes", BROX_STATUS_PACKET_VALIDATION_FAILED},
    {BROX_TEST_VLAN, kEvery, kAlone, "vlan_strip_off = yes", BROX_STATUS_PACKET_VALIDATION_FAILED},
    {BROX_TEST_QORVIX, kEvery & ~Bit(kJ21), kAlone, "pool_steer_wrong = yes", BROX_STATUS_PACKET_VALIDATION_FAILED},
    {BROX_TEST_NFS, kEvery, kAlone, "nfs_unmarked = yes", BROX_STATUS_PACKET_VALIDATION_FAILED},
    {BROX_TEST_DCE, kEvery, kAlone, "dce_class_wrong = yes", BROX_STATUS_PACKET_VALIDATION_FAILED},
    {BROX_TEST_RX_FILTERS, kEvery, kAlone, "rx_filter_open = yes", BROX_STATUS_UNEXPECTED_PACKET},
    {BROX_TEST_MSIX_INTERRUPTS, kEvery, kAlone, "msix_lost = yes", BROX_STATUS_INTERRUPT_TEST_FAILED},
    {BROX_TEST_TUPLE_OFFLOAD, kEvery, kAlone, "tuple_no_match = yes", BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED},
    {BROX_TEST_SCTP_CRC_OFFLOAD, kEvery, kAlone, "csum_bad = yes", BROX_STATUS_PACKET_VALIDATION_FAILED},
    {BROX_TEST_BCN_RX_FILTER, kEvery, kAlone, "rx_queue_stuck = 1", BROX_STATUS_PACKET_VALIDATION_FAILED},
    {BROX_TEST_RSC_OFFLOAD, kEvery, kAlone, "rsc_off = yes", BROX_STATUS_NO_RSC_PACKETS},
    {BROX_TEST_FCOE_FEATURES, kEvery, kAlone, "fcoe_crc_bad = yes", BROX_STATUS_PACKET_VALIDATION_FAILED},
    {BROX_TEST_IPSEC, kEvery, kAlone, "ipsec_icv_bad = yes", BROX_STATUS_PACKET_VALIDATION_FAILED},
    {BROX_TEST_IPSEC_TSO, kEvery, kAlone, "ipsec_icv_bad = yes", BROX_STATUS_PACKET_VALIDATION_FAILED},
    {BROX_TEST_QUELLBIND, kEvery, kAlone, "macsec_icv_bad = yes", BROX_STATUS_PACKET_VALIDATION_FAILED},
    {BROX_TEST_RSS_OFFLOAD, kEvery, kAlone, "rss_hash_wrong = yes", BROX_STATUS_PACKET_VALIDATION_FAILED},
    {BROX_TEST_SCTP_RX_CRC_OFFLOAD, kEvery, kAlone, "rx_csum_wrong = yes", BROX_STATUS_PACKET_VALIDATION_FAILED},
    {BROX_TEST_WAKE_UP_FILTERS, kEvery, kAlone, "wol_false_match = yes", BROX_STATUS_WAKE_UP_PACKET_NOT_DETECTED},
    {BROX_TEST_SHADOW_RAM, kEvery & ~Bit(kJ21), kAlone, "eeprom_silent = high", BROX_STATUS_FLASH_TEST_FAILED},
    {BROX_TEST_NVM_SECURITY, Bit(kJ63), kAlone, "flash_protection_off = yes", BROX_STATUS_FLASH_SECURITY_TEST_FAILED},
    // The DMA coalescing test sends 100 frames on queue pair 0/0; a
    // transmitter that takes none of them ends it timed out.
    {BROX_TEST_DMAC, kEvery, kAlone, "tx_stalled = yes", KEP_STATUS_TRANSMIT_TIMED_OUT},
    {BROX_TEST_NVGRE_OFFLOAD, kEvery, kAlone, "inner_csum_bad = yes", BROX_STATUS_PACKET_VALIDATION_FAILED},
    {BROX_TEST_VXLAN_OFFLOAD, kEvery, kAlone, "inner_csum_bad = yes", BROX_STATUS_PACKET_VALIDATION_FAILED},
    {BROX_TEST_NVM_AUTOLOAD, kEvery, kAlone, "autoload_fail = yes", BROX_STATUS_REGISTER_TEST_FAILED},
    {BROX_TEST_TIME_SYNC, kEvery & ~Bit(kJ47EmX), kAlone, "ptp_no_tx_stamp = yes", BROX_STATUS_TIMESYNC_TEST_FAILED},
    // The J21's receive queues are its pools within its traffic classes;
    // the later generations' are their pools with RSS within each.
    {BROX_TEST_RX_QUEUES, kEvery, kAlone, "pool_steer_wrong = yes", BROX_STATUS_PACKET_VALIDATION_FAILED},
    {BROX_TEST_BCN_CM_TAG_OFFLOAD, kEvery, kAlone, "bcn_tag_wrong = yes", BROX_STATUS_PACKET_VALIDATION_FAILED},
    {BROX_TEST_GORLANCE_OFFLOAD, kEvery & ~Bit(kJ63), kAlone, "glnc_queue_wrong = yes", BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED},
};
// clang-format on

// Ids the list names whose hook the family leaves empty on a generation:
// the entry answers "not implemented" for them.
struct UnfilledRow {
    uint32_t Id;
    uint32_t Generations;
};
// clang-format off
constexpr uint32_t kTunnelFilters = Bit(kJ47) | Bit(kJ47EmX) | Bit(kJ47EmA) | Bit(kJ63);
const UnfilledRow kUnfilled[] = {
    // Hooks the family does not fill on these generations although the list
    // names the id: FuncTestShadowRam from J46 on, FuncTestFlashSecurity on
    // J63 only, FuncTestQorvix from J23 on, and the cloud filter set-up the
    // tunnel filtering tests need (FuncConfigureCloudFilters) on none.
    {BROX_TEST_SHADOW_RAM, Bit(kJ21)},
    {BROX_TEST_NVM_SECURITY, kEvery & ~Bit(kJ63)},
    {BROX_TEST_QORVIX, Bit(kJ21)},
    {BROX_TEST_NVGRE_FILTERING, kTunnelFilters},
    {BROX_TEST_VXLAN_FILTERING, kTunnelFilters},
};
// clang-format on

// Ids that fail on a healthy port for a reason found and not mended here:
// the sweep holds them to that status, so that a mend shows as a row to
// move into the table above.
struct OpenRow {
    uint32_t Id;
    uint32_t Generations;
    KEP_STATUS Today;
};
// clang-format off
const OpenRow kOpen[] = {
    // The list offers the PHY loopback for the J47EM_x's PHY type 4; the
    // module sets a PHY loop for PHY types 2, 3, 7, 8 and 28 only.
    {BROX_TEST_PHY_LOOPBACK, Bit(kJ47EmX), BROX_STATUS_LOOPBACK_SETUP_ERROR},
    // The time-sync test loops through the PHY where the list offers the PHY
    // loopback: the same refused loop, no frame comes back.
    {BROX_TEST_TIME_SYNC, Bit(kJ47EmX), BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED},
    // The emulated J63 has no Gorlance unit: no filter steers a frame.
    {BROX_TEST_GORLANCE_OFFLOAD, Bit(kJ63), BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED},
};
// clang-format on

const SweepRow *RowOf(SweepGeneration G, uint32_t Id)
{
    for (const SweepRow &row : kRows) {
        if (row.Id == Id && (row.Generations & Bit(G)) != 0) {
            return &row;
        }
    }
    return nullptr;
}

bool Unfilled(SweepGeneration G, uint32_t Id)
{
    for (const UnfilledRow &row : kUnfilled) {
        if (row.Id == Id && (row.Generations & Bit(G)) != 0) {
            return true;
        }
    }
    return false;
}

const OpenRow *OpenOf(SweepGeneration G, uint32_t Id)
{
    for (const OpenRow &row : kOpen) {
        if (row.Id == Id && (row.Generations & Bit(G)) != 0) {
            return &row;
        }
    }
    return nullptr;
}

// The port's host (with its peer and its fault), the port opened for the
// tests, and the run of one id through the dispatcher.
class TeskSweep : public ::testing::Test {
protected:
    void TearDown() override { Stop(); }

    ::testing::AssertionResult Start(SweepGeneration G, SweepHost Host, const char *Fault)
    {
        const PortOf &port = kPorts[G];
        std::string text = std::string("[host]\nsysname = VMkernel\nvirtual_clock = yes\ndrivers = revazoza64e\n") +
                           DiagAdapterSection("port", "10g", kBusPort, port.Device, "teskn") + port.Lines;
        if (Host == kPlugged) {
            text += port.PlugLines;
            if (Fault != kUnplugged) {
                text += "loopback_plug = yes\n";
            }
        }
        if (Host == kResponder) {
            text += "cable_to = peer\n";
        }
        if (IsPortLine(Fault)) {
            text += std::string(Fault) + "\n";
        }
        if (Host == kResponder) {
            text += DiagAdapterSection("peer", "10g", kBusPeer, "0x10FB", "teskn") + "module_eeprom = sfp_sr\n";
        }
        if (Fault != nullptr && !IsPortLine(Fault) && Fault != kUnplugged) {
            text += std::string("\n[faults]\nport.") + Fault + "\n";
        }
        if (!session_.Start(text)) {
            return ::testing::AssertionFailure() << "the host did not start";
        }
        started_ = true;
        BroxResetLayerStateForTest();
        if (BroxGenerateAdapterList(BROX_FILTER_SUPPORTED_DEVICES, 0, &list_) != KEP_SUCCESS) {
            return ::testing::AssertionFailure() << "no adapter list";
        }
        port_ = OnBus(kBusPort);
        if (port_ == nullptr || BroxInitializeAdapter(kTestFlags, port_) != KEP_SUCCESS) {
            port_ = nullptr;
            return ::testing::AssertionFailure() << "the port did not open";
        }
        if (Host == kResponder) {
            peer_ = OnBus(kBusPeer);
            if (peer_ == nullptr || BroxInitializeAdapter(kTestFlags, peer_) != KEP_SUCCESS) {
                peer_ = nullptr;
                return ::testing::AssertionFailure() << "the peer did not open";
            }
            // The peer answers the port's search and echoes its packets
            // whenever the port waits (the second host's responder thread).
            return responder_.Serve(peer_);
        }
        return ::testing::AssertionSuccess();
    }

    void Stop()
    {
        responder_.Stop();
        for (BROX_ADAPTER_NODE **node : {&port_, &peer_}) {
            if (*node != nullptr) {
                (void)BroxReleaseAdapter(*node);
                *node = nullptr;
            }
        }
        BroxFreeAdapterList(&list_);
        BroxResetLayerStateForTest();
        if (started_) {
            session_.Stop();
            started_ = false;
        }
    }

    BROX_ADAPTER_NODE *OnBus(uint8_t Bus)
    {
        for (BROX_ADAPTER_NODE *node = list_; node != nullptr; node = node->Next) {
            if (node->DeviceLocation.Bus == Bus && (node->DeviceLocation.DeviceFunction & 0x7) == 0) {
                return node;
            }
        }
        return nullptr;
    }

    std::vector<uint32_t> Listed()
    {
        uint32_t ids[BROX_SUPPORTED_TESTS_MAX] = {};
        uint32_t count = BROX_SUPPORTED_TESTS_MAX;
        EXPECT_EQ(KEP_SUCCESS, port_->Functions.FuncGetSupportedTests(port_, &count, ids));
        return std::vector<uint32_t>(ids, ids + (count < BROX_SUPPORTED_TESTS_MAX ? count : BROX_SUPPORTED_TESTS_MAX));
    }

    // Runs the id through the dispatcher with what its entry takes; the
    // status and what the run printed of its failures.
    KEP_STATUS Run(uint32_t Id, std::string *Failures)
    {
        BROX_EXTERNAL_LOOPBACK_SETTINGS counts = {};
        // A count for each speed a port's MAC may run: a port runs only the
        // speeds it can, and one asked for none of them would pass unlooped.
        counts.PacketCounts[kOneGigabitCount] = kExternalPackets;
        counts.PacketCounts[kTenGigabitCount] = kExternalPackets;
        char result[kResultTextSize] = {};
        void *parameters = Id == BROX_TEST_EXTERNAL_LOOPBACK ? &counts : nullptr;
        int32_t stop = 0;
        DebugCapture capture(KEP_DEBUG_FAILURE);
        const KEP_STATUS status = BroxPerformDiagnosticTest(port_, nullptr, 0, Id, &stop, parameters, result);
        *Failures = capture.Text();
        return status;
    }

    static constexpr uint32_t kOneGigabitCount = 2;
    static constexpr uint32_t kTenGigabitCount = 5;
    static constexpr size_t kResultTextSize = 128;
    static constexpr uint32_t kExternalPackets = 20;

    SimOsSession session_;
    bool started_ = false;
    BROX_ADAPTER_LIST list_ = nullptr;
    BROX_ADAPTER_NODE *port_ = nullptr;
    BROX_ADAPTER_NODE *peer_ = nullptr;
    WaitingResponder responder_;
};

// ---- The list ---------------------------------------------------------------------------

class TeskSweepList : public TeskSweep, public ::testing::WithParamInterface<SweepGeneration> {};

// The port lists the ids the sweep runs, and each listed id has one row:
// a hook to run or one the family leaves empty.
TEST_P(TeskSweepList, EveryListedIdHasItsRow)
{
    const SweepGeneration g = GetParam();
    ASSERT_TRUE(Start(g, kAlone, nullptr));
    EXPECT_EQ(kPorts[g].Listed, Listed());
    for (uint32_t id : kPorts[g].Listed) {
        SCOPED_TRACE(id);
        const int rows =
            (RowOf(g, id) != nullptr ? 1 : 0) + (Unfilled(g, id) ? 1 : 0) + (OpenOf(g, id) != nullptr ? 1 : 0);
        EXPECT_EQ(1, rows);
    }
}

void PrintTo(SweepGeneration G, std::ostream *Out) { *Out << kPorts[G].Name; }

std::string GenerationName(const ::testing::TestParamInfo<SweepGeneration> &Info) { return kPorts[Info.param].Name; }

INSTANTIATE_TEST_SUITE_P(Generations, TeskSweepList,
                         ::testing::Values(kJ21, kJ23, kJ46, kJ47, kJ47EmX, kJ47EmA, kJ63), GenerationName);

// ---- The ids ----------------------------------------------------------------------------

struct SweepCase {
    SweepGeneration Generation;
    uint32_t Id;
};

enum SweepKind : uint8_t { kWithHook, kEmptyHook, kOpenFinding };

std::vector<SweepCase> CasesOf(SweepKind Kind)
{
    std::vector<SweepCase> cases;
    for (uint8_t g = 0; g < kGenerations; g++) {
        const auto generation = static_cast<SweepGeneration>(g);
        for (uint32_t id : kPorts[g].Listed) {
            const bool take = Kind == kWithHook    ? RowOf(generation, id) != nullptr
                              : Kind == kEmptyHook ? Unfilled(generation, id)
                                                   : OpenOf(generation, id) != nullptr;
            if (take) {
                cases.push_back({generation, id});
            }
        }
    }
    return cases;
}

void PrintTo(const SweepCase &Case, std::ostream *Out) { *Out << kPorts[Case.Generation].Name << " test " << Case.Id; }

std::string CaseName(const ::testing::TestParamInfo<SweepCase> &Info)
{
    return std::string(kPorts[Info.param.Generation].Name) + "_" + std::to_string(Info.param.Id);
}

class TeskSweepId : public TeskSweep, public ::testing::WithParamInterface<SweepCase> {};

TEST_P(TeskSweepId, PassesOnAHealthyPort)
{
    const SweepCase &c = GetParam();
    const SweepRow *row = RowOf(c.Generation, c.Id);
    ASSERT_NE(nullptr, row);
    ASSERT_TRUE(Start(c.Generation, row->Host, nullptr));
    std::string failures;
    EXPECT_EQ(KEP_SUCCESS, Run(c.Id, &failures)) << failures;
    EXPECT_EQ(std::string::npos, failures.find("Test '")) << failures;
}

TEST_P(TeskSweepId, FailsByItsNameUnderItsFault)
{
    const SweepCase &c = GetParam();
    const SweepRow *row = RowOf(c.Generation, c.Id);
    ASSERT_NE(nullptr, row);
    if (row->Fault == nullptr) {
        GTEST_SKIP() << "no fault switch breaks what this test checks";
    }
    ASSERT_TRUE(Start(c.Generation, row->Host, row->Fault));
    std::string failures;
    EXPECT_EQ(row->Failed, Run(c.Id, &failures)) << row->Fault;
    EXPECT_NE(std::string::npos, failures.find(DispatcherFailureLine(c.Id, row->Failed))) << failures;
}

INSTANTIATE_TEST_SUITE_P(Hooks, TeskSweepId, ::testing::ValuesIn(CasesOf(kWithHook)), CaseName);

class TeskSweepUnfilled : public TeskSweep, public ::testing::WithParamInterface<SweepCase> {};

TEST_P(TeskSweepUnfilled, AnswersNotImplementedByItsName)
{
    const SweepCase &c = GetParam();
    ASSERT_TRUE(Start(c.Generation, kAlone, nullptr));
    std::string failures;
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, Run(c.Id, &failures));
    EXPECT_NE(std::string::npos, failures.find(DispatcherFailureLine(c.Id, KEP_STATUS_NOT_IMPLEMENTED))) << failures;
}

INSTANTIATE_TEST_SUITE_P(EmptyHooks, TeskSweepUnfilled, ::testing::ValuesIn(CasesOf(kEmptyHook)), CaseName);

class TeskSweepOpen : public TeskSweep, public ::testing::WithParamInterface<SweepCase> {};

TEST_P(TeskSweepOpen, FailsOnAHealthyPortAsFound)
{
    const SweepCase &c = GetParam();
    const OpenRow *row = OpenOf(c.Generation, c.Id);
    ASSERT_NE(nullptr, row);
    ASSERT_TRUE(Start(c.Generation, kAlone, nullptr));
    std::string failures;
    EXPECT_EQ(row->Today, Run(c.Id, &failures));
    EXPECT_NE(std::string::npos, failures.find(DispatcherFailureLine(c.Id, row->Today))) << failures;
}

INSTANTIATE_TEST_SUITE_P(Findings, TeskSweepOpen, ::testing::ValuesIn(CasesOf(kOpenFinding)), CaseName);

}  // namespace
