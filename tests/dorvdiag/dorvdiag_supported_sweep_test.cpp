// Every test the 40-gigabit family lists for an adapter, run through the
// library's single test entry on a simulated adapter of each generation and
// group: on a healthy emulator (with the module, plug or partner the test
// needs) the test passes, and under the fault switch that breaks what it
// checks it fails with its status, reported by the test's name. Each run
// gets a host of its own, so no test sees what another left behind.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "broxdiag_engine.h"
#include "broxdiag_external_loopback.h"
#include "broxentries.h"
#include "broxtestids.h"
#include "broxtests.h"
#include "debug_capture.h"
#include "dispatcher_lines.h"
#include "dorvdiag_fixture.h"
#include "kepdebugcategories.h"
#include "kepregister.h"
#include "devicegen_i.h"
#include "kepeeprom.h"
#include "keptxrx.h"
#include "kepstatus.h"
#include "sim_fw40_rdma.h"
#include "waiting_responder.h"

namespace {

// What a test needs of its host beyond the fixture's adapters.
enum SweepSetup {
    kNothing,
    kQsfp,         // a QSFP+ module in the cage: the port's link comes up
    kCommitBanks,  // Shadow RAM commits that alternate the flash banks
    kPlug,         // a module and a loopback plug, the switch's own loop off, per-speed counts
    kPartner,      // a cable to a partner port that answers as the responder
    kRdmaEngine,   // the protocol engine enabled, as the firmware of an iWARP port leaves it
};

// One supported test: what its host needs and the fault that breaks it.
struct SweepRow {
    uint64_t Id;
    SweepSetup Setup;
    const char *Fault;  // the adapter's fault switch ("loopback_drop = 1"), or null for a host condition
    const char *FaultLines;  // adapter lines that make the fault when it is a condition of the host
    KEP_STATUS FaultStatus;
};

constexpr KEP_STATUS kMissed = BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED;
constexpr KEP_STATUS kInvalid = BROX_STATUS_PACKET_VALIDATION_FAILED;

const SweepRow kRows[] = {
    {BROX_TEST_EEPROM, kNothing, nullptr, "eeprom_checksum = broken\n", BROX_STATUS_EEPROM_TEST_FAILED},
    {BROX_TEST_REGISTER, kNothing, "stuck_register_bit = 0x104000", nullptr, BROX_STATUS_REGISTER_TEST_FAILED},
    {BROX_TEST_NVM_SECURITY, kNothing, "flash_protection_off = yes", nullptr, BROX_STATUS_FLASH_SECURITY_TEST_FAILED},
    {BROX_TEST_SHADOW_RAM, kCommitBanks, "sr_commit_stuck = yes", nullptr, BROX_STATUS_FLASH_TEST_FAILED},
    {BROX_TEST_FLASH, kNothing, nullptr, nullptr, KEP_SUCCESS},
    {BROX_TEST_LINK, kQsfp, nullptr, "link = Down\n", BROX_STATUS_LINK_TEST_FAILED},
    {BROX_TEST_INTERRUPT, kNothing, "msi_lost = yes", nullptr, BROX_STATUS_INTERRUPT_TEST_FAILED},
    {BROX_TEST_SWITCH_LOOPBACK, kNothing, "loopback_drop = 1", nullptr, kMissed},
    {BROX_TEST_MAC_LOOPBACK, kNothing, "loopback_drop = 1", nullptr, kMissed},
    {BROX_TEST_EXTENDED_LOOPBACK, kNothing, "tso_bad_seq = yes", nullptr, kInvalid},
    {BROX_TEST_EXTERNAL_LOOPBACK, kPlug, "loopback_corrupt = 1", nullptr, BROX_STATUS_EXTERNAL_LOOPBACK_FAILED},
    {BROX_TEST_PHY_LOOPBACK, kNothing, "loopback_drop = 1", nullptr, kMissed},
    {BROX_TEST_PCS_PHY_LOOPBACK, kNothing, "loopback_drop = 1", nullptr, kMissed},
    {BROX_TEST_FIFO, kNothing, "fifo_no_backpressure = yes", nullptr, BROX_STATUS_FIFO_TEST_FAILED},
    {BROX_TEST_NETWORK, kPartner, "cable_pull = 1", nullptr, KEP_STATUS_NO_LINK},
    {BROX_TEST_RX_FILTERS, kNothing, nullptr, nullptr, KEP_SUCCESS},
    {BROX_TEST_TSO, kNothing, "tso_bad_seq = yes", nullptr, kInvalid},
    {BROX_TEST_TX_CHECKSUM_OFFLOAD, kNothing, "csum_bad = yes", nullptr, kInvalid},
    {BROX_TEST_RX_CHECKSUM_OFFLOAD, kNothing, "rx_csum_wrong = yes", nullptr, kInvalid},
    {BROX_TEST_RSS_OFFLOAD, kNothing, "rss_queue_wrong = yes", nullptr, kInvalid},
    {BROX_TEST_WAKE_UP_FILTERS, kNothing, "wol_no_match = yes", nullptr, BROX_STATUS_WAKE_UP_PACKET_NOT_DETECTED},
    {BROX_TEST_NVGRE_FILTERING, kNothing, "cloud_filter_off = yes", nullptr, kMissed},
    {BROX_TEST_NVGRE_OFFLOAD, kNothing, nullptr, nullptr, KEP_SUCCESS},
    {BROX_TEST_VXLAN_FILTERING, kNothing, "cloud_filter_off = yes", nullptr, kMissed},
    {BROX_TEST_VXLAN_OFFLOAD, kNothing, nullptr, nullptr, KEP_SUCCESS},
    {BROX_TEST_PORT_VLAN, kNothing, "port_vlan_insert_off = yes", nullptr, BROX_STATUS_VLAN_PACKET_VALIDATION_FAILED},
    {BROX_TEST_QORVIX, kNothing, "loopback_drop = 1", nullptr, kInvalid},
    {BROX_TEST_VLAN, kNothing, "vlan_filter_off = yes", nullptr, kInvalid},
    {BROX_TEST_HW_ALARMS, kNothing, "phy_temp_alarm = stuck", nullptr, BROX_STATUS_INCORRECT_FAILURE_REPORTING},
    {BROX_TEST_RDMA, kRdmaEngine, "rdma_no_start = yes", nullptr, BROX_STATUS_KEP_INITIALIZE_FAILED},
    {BROX_TEST_LOOPBACK, kNothing, "loopback_drop = 1", nullptr, kMissed},
};

// Listed tests that do not pass on a healthy emulator today, with the
// status they answer and why.
struct KnownGap {
    uint64_t Id;
    KEP_STATUS Status;
    const char *Why;
};
const KnownGap kGaps[] = {
    {BROX_TEST_RX_FILTERS, BROX_STATUS_HW_CONFIGURATION_FAILURE,
     "the family has no transmit descriptor type operation, which the generic test sets first"},
    // The receive round builds its frames with the offloads on, which
    // switches the port's checksum insertion on for good (the offload mode
    // only ever switches it on), so they leave with their checksums filled;
    // and the emulator checks no inner checksums.
    {BROX_TEST_NVGRE_OFFLOAD, kInvalid, "the port's checksum insertion stays on; no inner checks"},
    {BROX_TEST_VXLAN_OFFLOAD, kInvalid, "the port's checksum insertion stays on; no inner checks"},
};
// Listed tests that nothing the family does can fail: the flash test fails
// only for a flash window of no known size, and the family takes the
// window's size for a flash part it does not know (or maps no window).
const uint64_t kNoFault[] = {BROX_TEST_FLASH};

const SweepRow *RowOf(uint64_t Id)
{
    for (const SweepRow &row : kRows) {
        if (row.Id == Id) {
            return &row;
        }
    }
    return nullptr;
}

const KnownGap *GapOf(uint64_t Id)
{
    for (const KnownGap &gap : kGaps) {
        if (gap.Id == Id) {
            return &gap;
        }
    }
    return nullptr;
}

bool HasNoFault(uint64_t Id)
{
    for (uint64_t id : kNoFault) {
        if (id == Id) {
            return true;
        }
    }
    return false;
}

// The list each adapter's hook gives with the test openings, the loopback
// test the library appends last.
struct SweepAdapter {
    DorvDiagAdapter Adapter;
    std::vector<uint32_t> Ids;
    const DorvDiagAdapter *Partner;  // the responder's port for the network test
};

const std::vector<SweepAdapter> &SweepAdapters()
{
    static const std::vector<SweepAdapter> adapters = {
        {kDorvGen1, {1, 3, 55, 49, 63, 11, 4, 56, 5, 18, 8, 12, 31, 19, 20, 21, 41, 46, 57, 58, 59, 60, 66, 23, 22, 17},
         &kDorvBaseT},
        {kDorv25G, {1, 3, 55, 49, 63, 11, 4, 56, 5, 18, 8, 6, 65, 2, 12, 31, 19, 20, 21, 41, 46, 57, 58, 59, 60, 66,
                    23, 22, 47, 17},
         &kDorvGen1},
        {kDorvGen2, {1, 3, 55, 49, 63, 11, 4, 56, 8, 12, 19, 20, 21, 41, 57, 58, 59, 60, 66, 23, 22, 62, 17},
         &kDorvGen1},
        {kDorvBaseT, {1, 3, 55, 49, 63, 11, 4, 56, 5, 18, 8, 6, 12, 31, 19, 20, 21, 41, 57, 58, 59, 60, 66, 23, 22,
                      17},
         &kDorvGen1},
    };
    return adapters;
}

// The switch loopback of the main VSI, which the test openings ask for: a
// test that must reach a plug or a cable opens without it.
constexpr uint32_t kVsiLoopback = 0x01000000u;
constexpr uint32_t kEnginePeEnabled = 0xB81A0;
constexpr uint32_t kBarControl = 0xBE484;
constexpr char kModule[] = "module_identifier = 0x0D\n";

// Adapter lines with a module in the cage (once), and more lines after them.
std::string WithModule(const std::string &Lines, const char *More = "")
{
    const bool has = Lines.find("module_identifier") != std::string::npos;
    return (has ? Lines : Lines + kModule) + More;
}

struct SweepCase {
    size_t Adapter;
    uint64_t Id;
};

std::vector<SweepCase> CasesOf(size_t Adapter)
{
    std::vector<SweepCase> cases;
    for (uint32_t id : SweepAdapters()[Adapter].Ids) {
        cases.push_back({Adapter, id});
    }
    return cases;
}

class DorvSupportedSweep : public DorvDiagTest, public ::testing::WithParamInterface<SweepCase> {
protected:
    const SweepAdapter &Swept() const { return SweepAdapters()[GetParam().Adapter]; }
    const SweepRow &Row() const { return *RowOf(GetParam().Id); }

    void TearDown() override
    {
        responder_.Stop();
        DorvDiagTest::TearDown();
    }
    // The fixture's host with the lines the row's test needs (and, for a
    // fault of the host, the fault's lines in their place), and the fault
    // switch.
    void StartFor(bool Faulty)
    {
        const SweepRow &row = Row();
        const DorvDiagAdapter &adapter = Swept().Adapter;
        std::string lines = adapter.Lines;
        std::string partnerLines;
        switch (row.Setup) {
        case kQsfp:
            lines = WithModule(lines);
            break;
        case kCommitBanks:
            lines += "sr_commit = alternate\n";
            break;
        case kPlug:
            lines = WithModule(lines) + "loopback_plug = yes\n";
            break;
        case kPartner:
            lines = WithModule(lines) + "cable_to = " + Swept().Partner->Name + "\n";
            break;
        default:
            break;
        }
        if (Faulty && row.FaultLines != nullptr) {
            const bool module = row.Setup == kQsfp || row.Setup == kPlug || row.Setup == kPartner;
            lines = (module ? WithModule(adapter.Lines) : std::string(adapter.Lines)) + row.FaultLines;
        }
        std::string text = "[host]\nsysname = VMkernel\nvirtual_clock = yes\ndrivers = revazoza64e\n";
        for (const DorvDiagAdapter &each : kDorvAdapters) {
            char location[32];
            std::snprintf(location, sizeof(location), "0000:%02x:00.0", each.Bus);
            std::string own = each.Lines;
            if (&each == &adapter || std::string(each.Name) == adapter.Name) {
                own = lines;
            } else if (row.Setup == kPartner && std::string(each.Name) == Swept().Partner->Name) {
                own = WithModule(own);
            }
            text += std::string("\n[adapter ") + each.Name + "]\nfamily = 40g\nlocation = " + location +
                    "\ndevice = " + each.Device + "\ndriver = dorvn\nproc_listed = yes\nlan_queues = 64\n" + own;
        }
        if (Faulty && row.Fault != nullptr) {
            text += std::string("\n[faults]\n") + adapter.Name + "." + row.Fault + "\n";
        }
        ASSERT_TRUE(session_.Start(text));
        BroxResetLayerStateForTest();
        ASSERT_EQ(0u, BroxGenerateAdapterList(BROX_FILTER_SUPPORTED_DEVICES, 0, &list_));
    }
    BROX_ADAPTER_NODE *OpenWith(const DorvDiagAdapter &Adapter, uint32_t Flags)
    {
        for (BROX_ADAPTER_NODE *node = list_; node != nullptr; node = node->Next) {
            if (node->DeviceLocation.Bus == Adapter.Bus && (node->DeviceLocation.DeviceFunction & 0x7) == 0) {
                EXPECT_EQ(0u, BroxInitializeAdapter(Flags, node)) << Adapter.Name;
                return node;
            }
        }
        ADD_FAILURE() << "no listed adapter " << Adapter.Name;
        return nullptr;
    }
    // Runs the row's test through the library's entry; its status and
    // what the library printed of failures.
    KEP_STATUS RunRow(std::string *Failures)
    {
        const SweepRow &row = Row();
        const bool outside = row.Setup == kPlug || row.Setup == kPartner;
        BROX_ADAPTER_NODE *node = OpenWith(Swept().Adapter, outside ? kDorvTestFlags & ~kVsiLoopback : kDorvTestFlags);
        if (node == nullptr) {
            return KEP_INVALID_PARAMETER;
        }
        BROX_ADAPTER_NODE *partner = nullptr;
        if (row.Setup == kPartner) {
            partner = OpenWith(*Swept().Partner, kDorvTestFlags & ~kVsiLoopback);
            if (partner == nullptr) {
                return KEP_INVALID_PARAMETER;
            }
            // Started on its queue 0, as a responder's host leaves it.
            KEP_ADAPTER_HANDLE peer = partner->AdapterHandle;
            EXPECT_EQ(KEP_SUCCESS, KepStartAdapter(peer));
            EXPECT_EQ(KEP_SUCCESS, KepReadAdapterMacAddress(peer, partner->MacAddress));
            EXPECT_TRUE(responder_.Serve(partner));
        }
        if (row.Setup == kRdmaEngine) {
            uint32_t control = 0;
            EXPECT_EQ(KEP_SUCCESS, KepWriteMacRegister32(node->AdapterHandle, kEnginePeEnabled, 1));
            EXPECT_EQ(KEP_SUCCESS, KepReadMacRegister32(node->AdapterHandle, kBarControl, &control));
            EXPECT_EQ(KEP_SUCCESS, KepWriteMacRegister32(node->AdapterHandle, kBarControl,
                                                         control | SIM_FW40_RDMA_DOORBELL_ENABLED));
        }
        // The external loopback runs the speeds it is given counts for.
        BROX_EXTERNAL_LOOPBACK_SETTINGS counts = {{0, 0, 0, 0, 0, 20, 0, 30, 0, 0}};
        void *parameters = row.Id == BROX_TEST_EXTERNAL_LOOPBACK ? &counts : nullptr;
        char text[128] = "";
        int32_t stop = 0;
        KEP_STATUS status;
        {
            DebugCapture capture(KEP_DEBUG_FAILURE);
            status = BroxPerformDiagnosticTest(node, nullptr, 0, row.Id, &stop, parameters, text);
            *Failures = capture.Text();
        }
        responder_.Stop();
        if (partner != nullptr) {
            (void)KepStopAdapter(partner->AdapterHandle);
            EXPECT_EQ(0u, BroxReleaseAdapter(partner));
        }
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
        return status;
    }
    WaitingResponder responder_;
};

TEST_P(DorvSupportedSweep, TheListedTestPassesOnAHealthyAdapterAndFailsByNameUnderItsFault)
{
    const uint64_t id = GetParam().Id;
    ASSERT_NE(nullptr, RowOf(id)) << "no sweep row for test " << id;
    const KnownGap *gap = GapOf(id);
    {
        SCOPED_TRACE("healthy");
        ASSERT_NO_FATAL_FAILURE(StartFor(false));
        std::string failures;
        const KEP_STATUS status = RunRow(&failures);
        if (gap == nullptr) {
            EXPECT_EQ(KEP_SUCCESS, status) << failures;
            EXPECT_EQ(std::string::npos, failures.find("Test '")) << failures;
        } else {
            EXPECT_EQ(gap->Status, status) << gap->Why;
            EXPECT_NE(std::string::npos, failures.find(DispatcherFailureLine(id, gap->Status))) << failures;
        }
        TearDown();
    }
    const SweepRow &row = Row();
    if (gap != nullptr || HasNoFault(id)) {
        return;
    }
    SCOPED_TRACE("under its fault");
    ASSERT_NO_FATAL_FAILURE(StartFor(true));
    std::string failures;
    EXPECT_EQ(row.FaultStatus, RunRow(&failures));
    EXPECT_NE(std::string::npos, failures.find(DispatcherFailureLine(id, row.FaultStatus))) << failures;
}

std::string CaseName(const ::testing::TestParamInfo<SweepCase> &Info)
{
    return TestCaseNameOf(Info.param.Id);
}

INSTANTIATE_TEST_SUITE_P(FirstGeneration, DorvSupportedSweep, ::testing::ValuesIn(CasesOf(0)), CaseName);
INSTANTIATE_TEST_SUITE_P(TwentyFiveGigabit, DorvSupportedSweep, ::testing::ValuesIn(CasesOf(1)), CaseName);
INSTANTIATE_TEST_SUITE_P(SecondGeneration, DorvSupportedSweep, ::testing::ValuesIn(CasesOf(2)), CaseName);
INSTANTIATE_TEST_SUITE_P(QuadPortBaseT, DorvSupportedSweep, ::testing::ValuesIn(CasesOf(3)), CaseName);

// The hook's list of each adapter is the one the sweep runs.
TEST_F(DorvDiagTest, EachAdapterListsTheTestsTheSweepRuns)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    for (const SweepAdapter &swept : SweepAdapters()) {
        SCOPED_TRACE(swept.Adapter.Name);
        BROX_ADAPTER_NODE *node = Open(swept.Adapter);
        ASSERT_NE(nullptr, node);
        uint32_t ids[BROX_SUPPORTED_TESTS_MAX] = {};
        uint32_t count = BROX_SUPPORTED_TESTS_MAX;
        ASSERT_EQ(KEP_SUCCESS, BroxGetSupportedTests(node, &count, ids));
        EXPECT_EQ(swept.Ids, std::vector<uint32_t>(ids, ids + count));
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
    }
}

// The family's extended loopback is the library's preconfigured TSO test:
// test 18 reaches it and ends as test 19 does on the same adapter.
TEST_F(DorvDiagTest, TheExtendedLoopbackRunsTheLibrarysTsoTest)
{
    KEP_STATUS tso = KEP_SUCCESS;
    for (const uint64_t id : {uint64_t(BROX_TEST_TSO), uint64_t(BROX_TEST_EXTENDED_LOOPBACK)}) {
        ASSERT_NO_FATAL_FAILURE(Start());
        BROX_ADAPTER_NODE *node = Open(kDorvGen1);
        ASSERT_NE(nullptr, node);
        DebugCapture capture(BROX_DEBUG_ENGINE | KEP_DEBUG_DIAG);
        const KEP_STATUS status = Run(node, id);
        const std::string text = capture.Text();
        if (id == BROX_TEST_TSO) {
            tso = status;
        } else {
            EXPECT_EQ(tso, status);
            const size_t begin = text.find("\nPreconfigured Extended MAC Loopback Test Beginning\n");
            ASSERT_NE(std::string::npos, begin) << text.substr(0, 2000);
            const size_t inner = text.find("\nPreconfigured TSO Test Beginning\n", begin);
            ASSERT_NE(std::string::npos, inner);
            char line[64];
            std::snprintf(line, sizeof(line), "TSO test function returned %08x\n", status);
            EXPECT_NE(std::string::npos, text.find(line, inner)) << line;
        }
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
        TearDown();
    }
}

}  // namespace
