// The 100-gigabit checksum offload tests through the library's test entry
// on a simulated adapter prepared for transmit and receive. Turning an
// offload on sends the port's MAC configuration to the firmware; with that
// accepted the emulated port inserts the checksums of what it sends and
// reports the checksums of what it receives, so both tests pass on a healthy
// port and fail on the first packet whose checksum the port got wrong; a
// firmware that refuses the configuration leaves the checksums out.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "broxentries.h"
#include "broxpacket_list.h"
#include "broxtestids.h"
#include "broxtests.h"
#include "debug_capture.h"
#include "diag_selftest_checks.h"
#include "kepoffload.h"
#include "kepstatus.h"
#include "sim_fw_common.h"
#include "sivo_d.h"
#include "sivo_diag_node.h"
#include "sivo_txrx_fixture.h"

namespace {

struct OffloadCase {
    const char *Name;
    uint64_t Test;
    const char *Faults;  // the adapter's fault lines
    KEP_STATUS Status;
    const char *Line;  // a line the run prints, or null
};

constexpr KEP_STATUS kFailed = BROX_STATUS_PACKET_VALIDATION_FAILED;
// Every set-MAC-configuration command answers "busy", which the sender does
// not retry for this command.
constexpr const char *kMacConfigRefused = "port0.fw_fault_opcode = 0x0603\nport0.fw_busy = 1000\n";

const OffloadCase kCases[] = {
    {"tx healthy", BROX_TEST_TX_CHECKSUM_OFFLOAD, "", KEP_SUCCESS, nullptr},
    {"tx wrong checksums", BROX_TEST_TX_CHECKSUM_OFFLOAD, "port0.csum_bad = yes\n", kFailed,
     "TX Checksum offload failure.\n"},
    {"rx healthy", BROX_TEST_RX_CHECKSUM_OFFLOAD, "", KEP_SUCCESS, nullptr},
    {"rx reported wrongly", BROX_TEST_RX_CHECKSUM_OFFLOAD, "port0.rx_csum_wrong = yes\n", kFailed,
     "IPv4 valid checksum set IPE bit in RX descriptor incorrectly.\n"},
    // The offload mode is refused; the test goes on and finds the checksums
    // the port did not insert.
    {"tx configuration refused", BROX_TEST_TX_CHECKSUM_OFFLOAD, kMacConfigRefused, kFailed,
     "Error: Failed to set mac config "},
};

class SivoOffloadTests : public SivoTxRx, public ::testing::WithParamInterface<OffloadCase> {
protected:
    std::string ExtraAdapterKeys() const override { return FaultLines(GetParam().Faults); }
    BROX_ADAPTER_NODE *Node() { return DiagNode(); }
};

TEST_P(SivoOffloadTests, TheChecksumTestEndsWithWhatThePortDidToTheChecksums)
{
    const OffloadCase &row = GetParam();
    BROX_ADAPTER_NODE *node = Node();
    ASSERT_NE(nullptr, node);
    const uint64_t configurations = SimFwCommandCount(SivoSimDevice(), 0x0603);
    DebugCapture capture(0xFFFFFFFFu);
    int32_t stop = 0;
    EXPECT_EQ(row.Status, BroxPerformDiagnosticTest(node, nullptr, 0, row.Test, &stop, nullptr, nullptr));
    const std::string text = capture.Text();
    if (row.Line != nullptr) {
        EXPECT_NE(std::string::npos, text.find(row.Line)) << text.substr(0, 4000);
    }
    // The transmit test asks for its offloads with the MAC configuration
    // (the receive test runs with the port's offload mode as it is).
    if (row.Test == BROX_TEST_TX_CHECKSUM_OFFLOAD) {
        EXPECT_LT(configurations, SimFwCommandCount(SivoSimDevice(), 0x0603));
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, SivoOffloadTests, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<OffloadCase> &info) {
                             std::string name;
                             for (const char *c = info.param.Name; *c != '\0'; c++) {
                                 name += *c == ' ' ? '_' : *c;
                             }
                             return name;
                         });

} // namespace
