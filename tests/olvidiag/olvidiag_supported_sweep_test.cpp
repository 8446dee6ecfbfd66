// Every test id a 1-gigabit generation lists, run through the library's
// single test entry on its emulated adapter: it passes on a healthy
// emulator, and the fault switch that breaks what the test checks makes
// it fail with the test's status, reported by the test's name. One case
// per generation and id, so that the long traffic tests run side by side.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "broxfamilyhooks.h"
#include "broxtestids.h"
#include "broxtests.h"
#include "debug_capture.h"
#include "dispatcher_lines.h"
#include "kepstatus.h"
#include "olvidiag_fixture.h"
#include "waiting_responder.h"

namespace {

// One generation: a device of a distinct supported list and the list it
// gives on the fixture's host (the test resources opened, copper media).
struct SweepGeneration {
    const char *Name;
    uint16_t DeviceId;
    std::vector<uint32_t> Ids;
};

// clang-format off
const SweepGeneration kGenerations[] = {
    {"Q19", 0x1D10,  // MAC id 3: no external loopback off the newer client MACs' copper rule
     {3, 1, 2, 4, 12, 11, 17, 18, 31, 6, 5}},
    {"Q30", 0x1D20,  // MAC id 6: no MAC loopback, no external loopback
     {3, 1, 2, 4, 12, 11, 17, 18, 31, 6}},
    {"Q13", 0x1D30,  // MAC id 7: external loopback and TDR, no MAC loopback
     {3, 1, 2, 4, 12, 11, 17, 18, 31, 6, 8, 13}},
    {"Q31", 0x1D40,  // MAC id 8: the same list; its transceiver slot is the PHY loopback
     {3, 1, 2, 4, 12, 11, 17, 18, 31, 6, 8, 13}},
    {"Q33", 0x1DA0,  // MAC id 13: MAC loopback back, no offload tests
     {3, 1, 2, 4, 12, 11, 17, 18, 31, 6, 8, 13, 5}},
    {"Q38", 0x1DE0,  // MAC id 30: the Q36's list; its cable test is the m88 PHY's connection test
     {3, 1, 2, 4, 12, 11, 17, 18, 31, 6, 8, 13, 5, 19, 22, 20, 21}},
    {"Q36", 0x1DC0,  // MAC id 20: MAC loopback on copper, the offloads
     {3, 1, 2, 4, 12, 11, 17, 18, 31, 6, 8, 13, 5, 19, 22, 20, 21}},
    {"Q39", 0x1DF0,  // MAC id 31: MSI-X; its PHY has power down and link disconnect
     {3, 1, 2, 4, 12, 11, 17, 18, 31, 6, 8, 13, 5, 44, 19, 22, 20, 21, 42, 43, 30}},
    {"Vog29", 0x1EC0,  // MAC id 61, a LOM chipset
     {3, 1, 2, 4, 12, 11, 17, 18, 31, 6, 8, 13, 5, 19, 22, 20, 21}},
    {"Q60", 0x1EE0,  // MAC id 63: the server family, Qorvix
     {3, 1, 2, 4, 12, 11, 17, 18, 31, 6, 8, 13, 5, 44, 19, 22, 20, 21, 23}},
    {"Q61", 0x1EF0,  // MAC id 64: BCN, Quellbind, IPsec, time sync
     {3, 1, 2, 4, 12, 11, 17, 18, 31, 6, 8, 13, 5, 44, 19, 22, 20, 21, 23, 34, 36, 27, 28, 29, 30}},
    {"Q64", 0x1F00,  // MAC id 66: no FIFO test; RSS, five-tuple, SCTP, wake-up
     {3, 1, 4, 12, 11, 17, 18, 31, 6, 8, 13, 5, 44, 19, 22, 20, 21, 23, 30, 41, 32, 33, 40, 46}},
    {"Q73", 0x1F10,  // MAC id 67: HW alarms and EEE end its list
     {3, 1, 4, 12, 11, 17, 18, 31, 6, 8, 13, 5, 44, 19, 22, 20, 21, 23, 30, 41, 32, 33, 40, 46, 47, 48}},
    {"Q74", 0x1F20,  // MAC id 69: external loopback only on SGMII
     {3, 1, 4, 12, 11, 17, 18, 31, 6, 5, 44, 19, 22, 20, 21, 23, 30, 41, 32, 33, 40, 46}},
    {"Q70", 0x1F30,  // MAC id 70: shadow RAM, NVM security, DMAC and QAV
     {3, 1, 2, 4, 12, 11, 17, 18, 31, 6, 8, 13, 5, 44, 19, 22, 20, 21, 30, 41, 33, 40, 46, 48, 49, 55, 50, 51, 52,
      54, 53}},
    {"Q70Flashless", 0x1F40,  // MAC id 71: no EEPROM test
     {3, 2, 4, 12, 11, 17, 18, 31, 6, 8, 13, 5, 44, 19, 22, 20, 21, 30, 41, 33, 40, 46, 48}},
    {"Q71", 0x1F50,  // MAC id 72: DMAC and QAV without shadow RAM
     {3, 1, 2, 4, 12, 11, 17, 18, 31, 6, 8, 13, 5, 44, 19, 22, 20, 21, 30, 41, 33, 40, 46, 48, 50, 51, 52, 54, 53}},
};
// clang-format on

// What breaks a test id: the fault switch ("<switch> = <value>") or, where
// the thing the test checks is a host fact, the adapter keys that take it
// away, with the status the test then answers.
struct SweepBreak {
    uint32_t TestId;
    const char *Fault;
    const char *BrokenKeys;
    KEP_STATUS Failed;
};

// The external loopback test's frame counts per speed (10, 100, 1000 and
// 2500 Mb/s): the emulated ports loop at the first three.
uint32_t g_externalCounts[4] = {20, 20, 20, 0};

// What a test id needs of the host beside the adapter (adapter keys), the
// parameters the dispatcher hands its test and whether a responder answers
// at the other end of the adapter's cable.
struct SweepHost {
    uint32_t TestId;
    const char *Keys;
    void *Parameters;
    bool Responder = false;
};
// The responder: a 10-gigabit port on its own bus, the far end of the
// swept adapter's cable.
constexpr uint8_t kResponderBus = 0x62;
constexpr char kResponderSection[] = "\n[adapter peer]\nfamily = 10g\nlocation = 0000:62:00.0\ndevice = 0x10FB\n"
                                     "driver = teskn\nproc_listed = yes\nmodule_eeprom = sfp_sr\n";
const SweepHost kHosts[] = {
    // The network test finds its responder across the cable and sends it
    // its packets in lock-step.
    {BROX_TEST_NETWORK, "cable_to = peer\n", nullptr, true},
    {BROX_TEST_EXTERNAL_LOOPBACK, "loopback_plug = yes\n", g_externalCounts},
    // The Shadow RAM commit test reads the committed word from a flash part
    // the family knows, in the bank the commit moved to.
    {BROX_TEST_SHADOW_RAM, "flash_jedec = 0xEF4013\nnvm_size = 0xA0000\nsr_commit = alternate\n", nullptr},
    // The NVM security test passes when the firmware keeps software away
    // from the flash.
    {BROX_TEST_NVM_SECURITY, "flash_access = disabled\n", nullptr},
};

// What a generation needs of its adapter whatever the id. The Q70 and the
// flashless Q70 of revision 0 (the host's default) send whole 128-byte
// blocks only: the library cuts each frame down to them, so that the
// feature tests' frames leave without their last bytes. The generations
// are swept as the production parts, of a later revision.
struct SweepAdapter {
    const char *Generation;
    const char *Keys;
};
const SweepAdapter kAdapters[] = {
    {"Q70", "revision = 0x01\n"},
    {"Q70Flashless", "revision = 0x01\n"},
};

// clang-format off
// The family's breaks, one row per id.
const SweepBreak kBreaks[] = {
    {BROX_TEST_REGISTER, "reset_value_wrong = 0x0", "", BROX_STATUS_REGISTER_TEST_FAILED},
    {BROX_TEST_EEPROM, "", "eeprom_checksum = broken\n", BROX_STATUS_EEPROM_TEST_FAILED},
    {BROX_TEST_FIFO, "stuck_register_bit = 0x10000", "", BROX_STATUS_FIFO_TEST_FAILED},
    {BROX_TEST_INTERRUPT, "msi_lost = yes", "", BROX_STATUS_INTERRUPT_TEST_FAILED},
    {BROX_TEST_MAC_LOOPBACK, "loopback_corrupt = 9", "", BROX_STATUS_PACKET_VALIDATION_FAILED},
    {BROX_TEST_PHY_LOOPBACK, "loopback_corrupt = 9", "", BROX_STATUS_PACKET_VALIDATION_FAILED},
    {BROX_TEST_EXTERNAL_LOOPBACK, "loopback_corrupt = 9", "", BROX_STATUS_PACKET_VALIDATION_FAILED},
    {BROX_TEST_LINK, "", "link = Down\n", BROX_STATUS_LINK_TEST_FAILED},
    {BROX_TEST_NETWORK, "cable_pull = 5", "", KEP_STATUS_NO_LINK},
    {BROX_TEST_TDR, "tdr_stuck = yes", "", BROX_STATUS_CABLE_DIAGNOSTIC_FAILURE},
    {BROX_TEST_LOOPBACK, "loopback_corrupt = 9", "", BROX_STATUS_PACKET_VALIDATION_FAILED},
    {BROX_TEST_EXTENDED_LOOPBACK, "loopback_corrupt = 9", "", BROX_STATUS_PACKET_VALIDATION_FAILED},
    {BROX_TEST_TSO, "loopback_corrupt = 2", "", BROX_STATUS_PACKET_VALIDATION_FAILED},
    {BROX_TEST_TX_CHECKSUM_OFFLOAD, "csum_bad = yes", "", BROX_STATUS_PACKET_VALIDATION_FAILED},
    {BROX_TEST_RX_CHECKSUM_OFFLOAD, "rx_csum_wrong = yes", "", BROX_STATUS_PACKET_VALIDATION_FAILED},
    {BROX_TEST_VLAN, "vlan_filter_off = yes", "", BROX_STATUS_PACKET_VALIDATION_FAILED},
    {BROX_TEST_QORVIX, "pool_steer_wrong = yes", "", BROX_STATUS_PACKET_VALIDATION_FAILED},
    {BROX_TEST_QUELLBIND, "macsec_icv_bad = yes", "", BROX_STATUS_PACKET_VALIDATION_FAILED},
    {BROX_TEST_IPSEC, "ipsec_icv_bad = yes", "", BROX_STATUS_PACKET_VALIDATION_FAILED},
    {BROX_TEST_IPSEC_TSO, "ipsec_icv_bad = yes", "", BROX_STATUS_PACKET_VALIDATION_FAILED},
    {BROX_TEST_TIME_SYNC, "ptp_no_tx_stamp = yes", "", BROX_STATUS_TIMESYNC_TEST_FAILED},
    {BROX_TEST_RX_FILTERS, "rx_filter_open = yes", "", BROX_STATUS_UNEXPECTED_PACKET},
    {BROX_TEST_TUPLE_OFFLOAD, "tuple_no_match = yes", "", BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED},
    {BROX_TEST_SCTP_CRC_OFFLOAD, "csum_bad = yes", "", BROX_STATUS_PACKET_VALIDATION_FAILED},
    {BROX_TEST_BCN_CM_TAG_OFFLOAD, "bcn_tag_wrong = yes", "", BROX_STATUS_PACKET_VALIDATION_FAILED},
    {BROX_TEST_BCN_RX_FILTER, "rx_queue_stuck = 1", "", BROX_STATUS_PACKET_VALIDATION_FAILED},
    {BROX_TEST_SCTP_RX_CRC_OFFLOAD, "rx_csum_wrong = yes", "", BROX_STATUS_PACKET_VALIDATION_FAILED},
    {BROX_TEST_RSS_OFFLOAD, "rss_queue_wrong = yes", "", BROX_STATUS_PACKET_VALIDATION_FAILED},
    {BROX_TEST_PHY_POWER_DOWN, "phy_power_down_ignored = yes", "", BROX_STATUS_PHY_REGISTER_TEST_FAILED},
    // The dispatcher runs the link disconnect test's preparing pass, which
    // checks that the link comes up after a reset; its checking pass, which
    // wants the partner gone, is run by the link tests of its own.
    {BROX_TEST_PHY_LINK_DISCONNECT, "", "link = Down\n", KEP_STATUS_NO_LINK},
    {BROX_TEST_MSIX_INTERRUPTS, "msix_lost = yes", "", BROX_STATUS_INTERRUPT_TEST_FAILED},
    {BROX_TEST_WAKE_UP_FILTERS, "wol_false_match = yes", "", BROX_STATUS_WAKE_UP_PACKET_NOT_DETECTED},
    {BROX_TEST_HW_ALARMS, "thermal_overheat = 91", "", BROX_STATUS_OVERHEATED},
    {BROX_TEST_EEE, "eee_no_lpi = yes", "", BROX_STATUS_LOW_POWER_IDLE_NOT_ACHIEVED},
    {BROX_TEST_SHADOW_RAM, "sr_no_flip = yes", "", BROX_STATUS_SHADOW_RAM_TEST_FAILED},
    {BROX_TEST_QAV_BANDWIDTH_1Q, "qav_no_shaping = yes", "", BROX_STATUS_QAV_SR_1_QUEUE_TEST_FAILED},
    {BROX_TEST_QAV_BANDWIDTH_2Q, "qav_no_shaping = yes", "", BROX_STATUS_QAV_SR_2_QUEUES_TEST_FAILED},
    {BROX_TEST_QAV_PRIORITY, "qav_no_priority = yes", "", BROX_STATUS_QAV_PRIORITY_TEST_FAILED},
    {BROX_TEST_QAV_FETCH_CONST_TIME, "qav_no_shaping = yes", "", BROX_STATUS_QAV_FETCH_TIME_TEST_FAILED},
    {BROX_TEST_NVM_SECURITY, "flash_protection_off = yes", "", BROX_STATUS_FLASH_SECURITY_TEST_FAILED},
    {BROX_TEST_DMAC, "tx_stalled = yes", "", KEP_STATUS_TRANSMIT_TIMED_OUT},
};

// Where a generation's break differs from the family's.
struct SweepBreakOverride {
    const char *Generation;
    SweepBreak Break;
};
const SweepBreakOverride kBreakOverrides[] = {
    // The client generations before the Q36: a stuck ring or timer bit, a
    // dead interrupt cause (they have no MSI check), a stuck FIFO dword.
    {"Q19", {BROX_TEST_REGISTER, "stuck_register_bit = 0x2804", "", BROX_STATUS_REGISTER_TEST_FAILED}},
    {"Q30", {BROX_TEST_REGISTER, "stuck_register_bit = 0x2804", "", BROX_STATUS_REGISTER_TEST_FAILED}},
    {"Q13", {BROX_TEST_REGISTER, "stuck_register_bit = 0x2804", "", BROX_STATUS_REGISTER_TEST_FAILED}},
    {"Q31", {BROX_TEST_REGISTER, "stuck_register_bit = 0x2804", "", BROX_STATUS_REGISTER_TEST_FAILED}},
    {"Q33", {BROX_TEST_REGISTER, "stuck_register_bit = 0x2804", "", BROX_STATUS_REGISTER_TEST_FAILED}},
    {"Q19", {BROX_TEST_INTERRUPT, "irq_cause_dead = 9", "", BROX_STATUS_INTERRUPT_TEST_FAILED}},
    {"Q30", {BROX_TEST_INTERRUPT, "irq_cause_dead = 9", "", BROX_STATUS_INTERRUPT_TEST_FAILED}},
    {"Q13", {BROX_TEST_INTERRUPT, "irq_cause_dead = 9", "", BROX_STATUS_INTERRUPT_TEST_FAILED}},
    {"Q31", {BROX_TEST_INTERRUPT, "irq_cause_dead = 9", "", BROX_STATUS_INTERRUPT_TEST_FAILED}},
    {"Q33", {BROX_TEST_INTERRUPT, "irq_cause_dead = 9", "", BROX_STATUS_INTERRUPT_TEST_FAILED}},
    {"Q38", {BROX_TEST_REGISTER, "stuck_register_bit = 0x0178", "", BROX_STATUS_REGISTER_TEST_FAILED}},
    {"Q39", {BROX_TEST_REGISTER, "stuck_register_bit = 0x0178", "", BROX_STATUS_REGISTER_TEST_FAILED}},
    {"Q36", {BROX_TEST_REGISTER, "stuck_register_bit = 0x0178", "", BROX_STATUS_REGISTER_TEST_FAILED}},
    {"Vog29", {BROX_TEST_REGISTER, "stuck_register_bit = 0x3818", "", BROX_STATUS_REGISTER_TEST_FAILED}},
    // The Q36's PHY cable test has no stuck state; its results go invalid.
    {"Q36", {BROX_TEST_TDR, "tdr_invalid = yes", "", BROX_STATUS_CABLE_DIAGNOSTIC_FAILURE}},
    // The generations whose packet buffer is behind the indirect window: a
    // dword the window stores is lost.
    {"Q61", {BROX_TEST_FIFO, "fifo_drop = 1", "", BROX_STATUS_FIFO_TEST_FAILED}},
    {"Q70", {BROX_TEST_FIFO, "fifo_drop = 1", "", BROX_STATUS_FIFO_TEST_FAILED}},
    {"Q70Flashless", {BROX_TEST_FIFO, "fifo_drop = 1", "", BROX_STATUS_FIFO_TEST_FAILED}},
    {"Q71", {BROX_TEST_FIFO, "fifo_drop = 1", "", BROX_STATUS_FIFO_TEST_FAILED}},
    // The LOM chipsets' VLAN test sends enabled identifiers only: the tag
    // left in breaks it, the filter does not.
    {"Vog29", {BROX_TEST_VLAN, "vlan_strip_off = yes", "", BROX_STATUS_PACKET_VALIDATION_FAILED}},
};
// clang-format on

// Ids a generation lists whose hook the family does not fill (yet): the
// test's entry answers "not implemented", which the dispatcher reports by
// the test's name.
struct SweepUnfilled {
    const char *Generation;
    uint32_t TestId;
};
const SweepUnfilled kUnfilled[] = {
    // The cable slots the filler leaves empty for these MAC ids and PHY
    // types (MAC id 72 clears them), while the list offers TDR on copper.
    {"Q33", BROX_TEST_TDR},
    {"Q60", BROX_TEST_TDR},
    {"Q61", BROX_TEST_TDR},
    {"Q64", BROX_TEST_TDR},
    {"Q73", BROX_TEST_TDR},
    {"Q71", BROX_TEST_TDR},
    // The tuple offload slot is MAC ids 66 and 67 only; the list offers the
    // test wherever the offload set is confirmed.
    {"Q74", BROX_TEST_TUPLE_OFFLOAD},
};

// Ids that do not pass on a healthy emulator here yet, with the status they
// answer and why; each is a finding of this sweep.
struct SweepOpen {
    const char *Generation;
    uint32_t TestId;
    KEP_STATUS Answer;
    const char *Why;
};
const std::vector<SweepOpen> kOpen = {};

// Ids not run here: without a frame coming back each of their packets waits
// out the receive poll (200 s of the virtual clock, minutes of polling).
const std::vector<SweepOpen> kNotRun = {};

// Ids that pass on a healthy emulator but whose check no fault switch of
// the emulator reaches yet: the healthy run is swept, the break is not.
struct SweepUnbroken {
    const char *Generation;
    uint32_t TestId;
    const char *Why;
};
const std::vector<SweepUnbroken> kUnbroken = {};

// ---- The cases ----------------------------------------------------------------------

struct SweepCase {
    const SweepGeneration *Generation;
    uint32_t TestId;
};

std::vector<SweepCase> AllCases()
{
    std::vector<SweepCase> cases;
    for (const SweepGeneration &generation : kGenerations) {
        for (uint32_t id : generation.Ids) {
            cases.push_back({&generation, id});
        }
    }
    return cases;
}

const SweepHost *HostOf(uint32_t TestId)
{
    for (const SweepHost &host : kHosts) {
        if (host.TestId == TestId) {
            return &host;
        }
    }
    return nullptr;
}

const char *AdapterKeysOf(const SweepGeneration &Generation)
{
    for (const SweepAdapter &row : kAdapters) {
        if (std::strcmp(row.Generation, Generation.Name) == 0) {
            return row.Keys;
        }
    }
    return "";
}

const SweepBreak *BreakOf(const SweepCase &Case)
{
    for (const SweepBreakOverride &row : kBreakOverrides) {
        if (row.Break.TestId == Case.TestId && std::strcmp(row.Generation, Case.Generation->Name) == 0) {
            return &row.Break;
        }
    }
    for (const SweepBreak &row : kBreaks) {
        if (row.TestId == Case.TestId) {
            return &row;
        }
    }
    return nullptr;
}

const SweepOpen *NotRunOf(const SweepCase &Case)
{
    for (const SweepOpen &row : kNotRun) {
        if (row.TestId == Case.TestId && std::strcmp(row.Generation, Case.Generation->Name) == 0) {
            return &row;
        }
    }
    return nullptr;
}

const SweepUnbroken *UnbrokenOf(const SweepCase &Case)
{
    for (const SweepUnbroken &row : kUnbroken) {
        if (row.TestId == Case.TestId && std::strcmp(row.Generation, Case.Generation->Name) == 0) {
            return &row;
        }
    }
    return nullptr;
}

bool IsUnfilled(const SweepCase &Case)
{
    for (const SweepUnfilled &row : kUnfilled) {
        if (row.TestId == Case.TestId && std::strcmp(row.Generation, Case.Generation->Name) == 0) {
            return true;
        }
    }
    return false;
}

const SweepOpen *OpenOf(const SweepCase &Case)
{
    for (const SweepOpen &row : kOpen) {
        if (row.TestId == Case.TestId && std::strcmp(row.Generation, Case.Generation->Name) == 0) {
            return &row;
        }
    }
    return nullptr;
}

// The line the dispatcher prints for a failed test.
// The dispatcher's failure lines among what the capture holds, without
// their category and time stamp prefix.
std::string FailureLines(const std::string &Text)
{
    std::string lines;
    for (size_t at = Text.find("Test '"); at != std::string::npos; at = Text.find("Test '", at + 1)) {
        const size_t end = Text.find('\n', at);
        lines += Text.substr(at, end == std::string::npos ? std::string::npos : end - at + 1);
    }
    return lines;
}

void PrintTo(const SweepCase &Case, std::ostream *Out) { *Out << Case.Generation->Name << " test " << Case.TestId; }
void PrintTo(const SweepGeneration &Generation, std::ostream *Out) { *Out << Generation.Name; }

// The dispatcher's failure line is printed in this category.
constexpr uint32_t kFailureLines = 0x800000u;

class OlviSupportedSweep : public OlviDiagTest, public ::testing::WithParamInterface<SweepCase> {
protected:
    // Opens the generation's adapter with the host the id needs and the
    // given fault or keys; false when it could not be opened.
    // A responder's port follows the adapter's section and answers once
    // opened.
    bool Open(const SweepCase &Case, const std::string &Fault, const std::string &Keys)
    {
        const SweepHost *host = HostOf(Case.TestId);
        const bool responder = host != nullptr && host->Responder;
        const std::string keys = std::string(AdapterKeysOf(*Case.Generation)) + (host != nullptr ? host->Keys : "") +
                                 Keys + (responder ? kResponderSection : "");
        if (StartWithFault(Case.Generation->DeviceId, keys.c_str(), Fault.c_str()) == nullptr) {
            return false;
        }
        return !responder || responder_.Serve(OpenListed(kResponderBus));
    }
    void TearDown() override
    {
        responder_.Stop();
        OlviDiagTest::TearDown();
    }
    // Runs the id through the dispatcher with a stop flag of the caller's;
    // the text the dispatcher printed on failure goes to Lines.
    KEP_STATUS RunCase(const SweepCase &Case, std::string *Lines)
    {
        const SweepHost *host = HostOf(Case.TestId);
        int32_t stop = 1;  // the dispatcher lowers it before the test
        char result[256] = {};
        DebugCapture capture(kFailureLines);
        const KEP_STATUS status = BroxPerformDiagnosticTest(node_, nullptr, 0, Case.TestId, &stop,
                                                            host != nullptr ? host->Parameters : nullptr, result);
        *Lines = FailureLines(capture.Text());
        return status;
    }

    WaitingResponder responder_;
};

TEST_P(OlviSupportedSweep, PassesHealthyAndFailsByNameUnderItsBreak)
{
    const SweepCase &c = GetParam();
    if (const SweepOpen *notRun = NotRunOf(c)) {
        GTEST_SKIP() << notRun->Why;
    }
    ASSERT_TRUE(Open(c, "", ""));
    ASSERT_TRUE(BroxIsTestSupported(node_, c.TestId));
    std::string lines;
    const KEP_STATUS healthy = RunCase(c, &lines);
    if (IsUnfilled(c)) {
        EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, healthy);
        EXPECT_EQ(DispatcherFailureLine(c.TestId, KEP_STATUS_NOT_IMPLEMENTED), lines);
        return;
    }
    if (const SweepOpen *open = OpenOf(c)) {
        EXPECT_EQ(open->Answer, healthy) << open->Why;
        EXPECT_EQ(DispatcherFailureLine(c.TestId, open->Answer), lines);
        return;
    }
    EXPECT_EQ(KEP_SUCCESS, healthy) << lines;
    EXPECT_EQ("", lines);
    if (const SweepUnbroken *unbroken = UnbrokenOf(c)) {
        RecordProperty("unbroken", unbroken->Why);
        return;
    }

    const SweepBreak *broken = BreakOf(c);
    ASSERT_NE(nullptr, broken) << "no break for test " << c.TestId;
    TearDown();
    ASSERT_TRUE(Open(c, broken->Fault, broken->BrokenKeys));
    const KEP_STATUS failed = RunCase(c, &lines);
    EXPECT_EQ(broken->Failed, failed) << broken->Fault << broken->BrokenKeys;
    EXPECT_NE(KEP_SUCCESS, failed);
    EXPECT_EQ(DispatcherFailureLine(c.TestId, failed), lines);
}

// The list each generation gives is the one swept, whole and in order.
class OlviSweptLists : public OlviDiagTest, public ::testing::WithParamInterface<SweepGeneration> {};

TEST_P(OlviSweptLists, TheSweptIdsAreTheGenerationsList)
{
    ASSERT_NE(nullptr, Start(GetParam().DeviceId));
    uint32_t ids[BROX_SUPPORTED_TESTS_MAX] = {};
    uint32_t count = BROX_SUPPORTED_TESTS_MAX;
    ASSERT_EQ(KEP_SUCCESS, BroxGetSupportedTests(node_, &count, ids));
    EXPECT_EQ(GetParam().Ids, std::vector<uint32_t>(ids, ids + count));
}

std::string CaseName(const ::testing::TestParamInfo<SweepCase> &Info)
{
    std::string name = std::string(Info.param.Generation->Name) + "_";
    for (const char *c = BroxGetTestName(Info.param.TestId); *c != '\0'; c++) {
        if ((*c >= 'A' && *c <= 'Z') || (*c >= 'a' && *c <= 'z') || (*c >= '0' && *c <= '9')) {
            name += *c;
        }
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Generations, OlviSupportedSweep, ::testing::ValuesIn(AllCases()), CaseName);
INSTANTIATE_TEST_SUITE_P(Generations, OlviSweptLists, ::testing::ValuesIn(kGenerations),
                         [](const ::testing::TestParamInfo<SweepGeneration> &Info) { return Info.param.Name; });

} // namespace
