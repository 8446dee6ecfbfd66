// Every test the 100-gigabit family lists for an adapter opened for its
// tests, run through the library's single test entry on a simulated adapter
// of each MAC type prepared for transmit and receive: on a healthy emulator
// (with the plug or the partner the test needs) the test passes, and under
// the fault switch that breaks what it checks it fails with its status,
// reported by the test's name. Each run gets a host of its own.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "broxdiag_engine.h"
#include "broxdiag_external_loopback.h"
#include "broxtestids.h"
#include "broxtests.h"
#include "debug_capture.h"
#include "dispatcher_lines.h"
#include "diag_selftest_checks.h"
#include "kepdebugcategories.h"
#include "kepeeprom.h"
#include "kepstatus.h"
#include "sivo_txrx_fixture.h"
#include "waiting_responder.h"

namespace {

// What a test needs of its host beyond the adapter.
enum SivoSweepSetup {
    kAlone,
    kPlugged,  // a loopback plug in the port, per-speed counts for the run
    kPartner,  // a cable to a partner port that answers as the responder
};

// One supported test: what its host needs and the fault that breaks it.
struct SivoSweepRow {
    uint64_t Id;
    SivoSweepSetup Setup;
    const char *Fault;  // the port's fault switch ("loopback_drop = 1")
    KEP_STATUS FaultStatus;
};

constexpr KEP_STATUS kMissed = BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED;
constexpr KEP_STATUS kInvalid = BROX_STATUS_PACKET_VALIDATION_FAILED;

const SivoSweepRow kRows[] = {
    {BROX_TEST_REGISTER, kAlone, "register_reads_zero = pf_state", BROX_STATUS_REGISTER_TEST_FAILED},
    {BROX_TEST_EEPROM, kAlone, "sr_checksum_bad = yes", BROX_STATUS_EEPROM_TEST_FAILED},
    {BROX_TEST_MAC_LOOPBACK, kAlone, "loopback_drop = 1", kMissed},
    {BROX_TEST_EXTERNAL_LOOPBACK, kPlugged, "loopback_drop = 1", BROX_STATUS_EXTERNAL_LOOPBACK_FAILED},
    {BROX_TEST_NETWORK, kPartner, "cable_pull = 1", KEP_STATUS_NO_LINK},
    {BROX_TEST_LINK, kAlone, "link_down = yes", BROX_STATUS_LINK_TEST_FAILED},
    {BROX_TEST_WAKE_UP_FILTERS, kAlone, "wol_false_match = yes", BROX_STATUS_WAKE_UP_PACKET_NOT_DETECTED},
    {BROX_TEST_INTERRUPT, kAlone, "interrupt_fault = lost", BROX_STATUS_INTERRUPT_TEST_FAILED},
    {BROX_TEST_VLAN, kAlone, "vlan_filter_off = yes", kInvalid},
    {BROX_TEST_TX_CHECKSUM_OFFLOAD, kAlone, "csum_bad = yes", kInvalid},
    {BROX_TEST_RX_CHECKSUM_OFFLOAD, kAlone, "rx_csum_wrong = yes", kInvalid},
    {BROX_TEST_LOOPBACK, kAlone, "loopback_drop = 1", kMissed},
};

const SivoSweepRow *RowOf(uint64_t Id)
{
    for (const SivoSweepRow &row : kRows) {
        if (row.Id == Id) {
            return &row;
        }
    }
    return nullptr;
}

// The 100-gigabit devices, one a MAC type.
struct SivoSweepDevice {
    const char *Name;
    const char *DeviceId;
};
const SivoSweepDevice kDevices[] = {{"W26", "0x188A"}, {"W26B", "0x1592"}, {"W27", "0x12D1"}};

// The list the hook gives an adapter opened for the tests (with transmit
// and receive), the loopback test the library appends last.
const std::vector<uint32_t> kListed = {3, 1, 5, 8, 12, 11, 46, 4, 22, 20, 21, 17};
// The openings of the diagnostics library's tests.
constexpr uint32_t kTestOpenFlags = 0xFF000000u;

struct SivoSweepCase {
    size_t Device;
    uint64_t Id;
};

std::vector<SivoSweepCase> CasesOf(size_t Device)
{
    std::vector<SivoSweepCase> cases;
    for (uint32_t id : kListed) {
        cases.push_back({Device, id});
    }
    return cases;
}

// The partner port at the far end of the cable: a 40-gigabit port with a
// module in its cage.
constexpr uint8_t kPartnerBus = 0x5E;
// The partner's opening: the test openings without its switch's own loop,
// which would keep its answers from the cable.
constexpr uint32_t kPartnerFlags = kTestOpenFlags & ~0x01000000u;
constexpr char kPartnerSection[] = "\n[adapter partner]\nfamily = 40g\nlocation = 0000:5e:00.0\ndevice = 0x1572\n"
                                   "driver = dorvn\nproc_listed = yes\nlan_queues = 64\nmodule_identifier = 0x0D\n";

class SivoSupportedSweep : public SivoTxRx, public ::testing::WithParamInterface<SivoSweepCase> {
protected:
    std::string DeviceId() const override { return kDevices[GetParam().Device].DeviceId; }
    // Brought up as the library's test openings bring it up: with the
    // Shadow RAM and flash operations beside the admin queue (transmit and
    // receive are added by the fixture).
    uint32_t InitFlags() const override
    {
        return SIVO_INIT_FLAG_REGULAR_ADMINQ | SIVO_INIT_FLAG_SHADOW_RAM | SIVO_INIT_FLAG_FLASH;
    }
    std::string ExtraAdapterKeys() const override
    {
        const SivoSweepRow *row = RowOf(GetParam().Id);
        std::string keys;
        if (row != nullptr && row->Setup == kPlugged) {
            // A PHY type of 25 Gb/s beside the 10 Gb/s one: the backplane
            // boards run no 10 Gb/s step.
            keys += "loopback_plug = yes\nphy_types = 0x84000\n";
        }
        if (row != nullptr && row->Setup == kPartner) {
            keys += "cable_to = partner\n";
        }
        std::string text = keys;
        if (row != nullptr && row->Setup == kPartner) {
            text += kPartnerSection;
        }
        if (faulty_ && row != nullptr) {
            text += std::string("\n[faults]\nport0.") + row->Fault + "\n";
        }
        return text;
    }
    void SetUp() override
    {
        faulty_ = Faulty();
        SivoTxRx::SetUp();
    }
    void TearDown() override
    {
        responder_.Stop();
        if (partner_ != nullptr) {
            if (partner_->AdapterHandle != nullptr) {
                (void)KepStopAdapter(partner_->AdapterHandle);
                (void)KepReleaseAdapter(partner_->AdapterHandle);
            }
            _BroxFreePacketHeaderList(partner_.get());
        }
        SivoTxRx::TearDown();
    }
    virtual bool Faulty() const { return false; }

    // Runs the case's test through the library's entry on the port's node
    // opened for the tests; its status and what the library printed of
    // failures.
    KEP_STATUS RunCase(std::string *Failures)
    {
        const SivoSweepRow &row = *RowOf(GetParam().Id);
        BROX_ADAPTER_NODE *node = DiagNode();
        if (node == nullptr) {
            return KEP_INVALID_PARAMETER;
        }
        node->InitFlags = kTestOpenFlags;
        EXPECT_EQ(KEP_SUCCESS, KepReadAdapterMacAddress(node->AdapterHandle, node->MacAddress));
        if (row.Setup == kPartner) {
            OpenPartner();
        }
        BROX_EXTERNAL_LOOPBACK_SETTINGS counts = {{0, 0, 0, 0, 0, 300, 300, 300, 300, 300}};
        void *parameters = row.Id == BROX_TEST_EXTERNAL_LOOPBACK ? &counts : nullptr;
        char text[128] = "";
        int32_t stop = 0;
        DebugCapture capture(KEP_DEBUG_FAILURE);
        const KEP_STATUS status = BroxPerformDiagnosticTest(node, nullptr, 0, row.Id, &stop, parameters, text);
        *Failures = capture.Text();
        responder_.Stop();
        return status;
    }
    // The partner, opened and started on its queue 0 as a responder's host
    // leaves it, answers the network test's packets whenever the sender
    // waits (the simulator's wait hook stands in for its own host).
    void OpenPartner()
    {
        const uint8_t mac[6] = {0x00, 0xA0, 0xC9, 0x00, 0x00, 0x02};
        partner_ = DiagNodeOf(nullptr, mac);
        EXPECT_EQ(KEP_SUCCESS, _BroxAllocatePacketHeaderList(partner_.get()));
        KEP_DEVICE_LOCATION location = {};
        location.Bus = kPartnerBus;
        ASSERT_EQ(KEP_SUCCESS, KepInitializeAdapter(location, nullptr, &partner_->AdapterHandle, kPartnerFlags));
        KEP_ADAPTER_HANDLE peer = partner_->AdapterHandle;
        EXPECT_EQ(KEP_SUCCESS, KepStartAdapter(peer));
        EXPECT_EQ(KEP_SUCCESS, KepReadAdapterMacAddress(peer, partner_->MacAddress));
        EXPECT_TRUE(responder_.Serve(partner_.get()));
    }
    bool faulty_ = false;
    std::unique_ptr<BROX_ADAPTER_NODE> partner_;
    WaitingResponder responder_;
};

TEST_P(SivoSupportedSweep, TheListedTestPassesOnAHealthyPort)
{
    ASSERT_NE(nullptr, RowOf(GetParam().Id)) << "no sweep row for test " << GetParam().Id;
    std::string failures;
    EXPECT_EQ(KEP_SUCCESS, RunCase(&failures)) << failures;
    EXPECT_EQ(std::string::npos, failures.find("Test '")) << failures;
}

// The same case on a host whose port carries the row's fault switch.
class SivoSupportedSweepFault : public SivoSupportedSweep {
protected:
    bool Faulty() const override { return true; }
};

TEST_P(SivoSupportedSweepFault, TheListedTestFailsByNameUnderItsFault)
{
    const SivoSweepRow *row = RowOf(GetParam().Id);
    ASSERT_NE(nullptr, row);
    std::string failures;
    EXPECT_EQ(row->FaultStatus, RunCase(&failures));
    EXPECT_NE(std::string::npos, failures.find(DispatcherFailureLine(row->Id, row->FaultStatus))) << failures;
}

std::string CaseName(const ::testing::TestParamInfo<SivoSweepCase> &Info)
{
    return TestCaseNameOf(Info.param.Id);
}

INSTANTIATE_TEST_SUITE_P(W26, SivoSupportedSweep, ::testing::ValuesIn(CasesOf(0)), CaseName);
INSTANTIATE_TEST_SUITE_P(W26B, SivoSupportedSweep, ::testing::ValuesIn(CasesOf(1)), CaseName);
INSTANTIATE_TEST_SUITE_P(W27, SivoSupportedSweep, ::testing::ValuesIn(CasesOf(2)), CaseName);
INSTANTIATE_TEST_SUITE_P(W26, SivoSupportedSweepFault, ::testing::ValuesIn(CasesOf(0)), CaseName);
INSTANTIATE_TEST_SUITE_P(W26B, SivoSupportedSweepFault, ::testing::ValuesIn(CasesOf(1)), CaseName);
INSTANTIATE_TEST_SUITE_P(W27, SivoSupportedSweepFault, ::testing::ValuesIn(CasesOf(2)), CaseName);

// The hook's list for a port opened for the tests is the one the sweep
// runs; opened without them it holds the register test alone.
class SivoSweptList : public SivoTxRx {};

TEST_F(SivoSweptList, TheOpenedPortListsTheTestsTheSweepRuns)
{
    BROX_ADAPTER_NODE *node = DiagNode();
    ASSERT_NE(nullptr, node);
    uint32_t ids[BROX_SUPPORTED_TESTS_MAX] = {};
    uint32_t count = BROX_SUPPORTED_TESTS_MAX;
    ASSERT_EQ(KEP_SUCCESS, BroxGetSupportedTests(node, &count, ids));
    EXPECT_EQ(std::vector<uint32_t>({3}), std::vector<uint32_t>(ids, ids + count));
    node->InitFlags = kTestOpenFlags;
    count = BROX_SUPPORTED_TESTS_MAX;
    ASSERT_EQ(KEP_SUCCESS, BroxGetSupportedTests(node, &count, ids));
    EXPECT_EQ(kListed, std::vector<uint32_t>(ids, ids + count));
}

}  // namespace
