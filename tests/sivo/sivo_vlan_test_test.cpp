// The 100-gigabit VLAN test through the library's test entry on a
// simulated adapter prepared for transmit and receive: with filtering on the
// port's VSI takes the tagged packets and strips their tags into the
// descriptors, so the loopback run passes; with filtering off it takes
// untagged frames only, so no packet of a disabled identifier comes back.
// The loopback run checks each packet's tag in its descriptor word (the
// family's engine does not compare the bytes, so a tag left in the frame
// goes unseen); a port that lets tagged frames through fails. The test
// always leaves filtering off in the module.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "broxentries.h"
#include "broxpacket_list.h"
#include "broxtests.h"
#include "broxtestids.h"
#include "debug_capture.h"
#include "diag_selftest_checks.h"
#include "kepstatus.h"
#include "sivo_d.h"
#include "sivo_diag_node.h"
#include "sivo_txrx_fixture.h"
#include "sivo_txrx_state.h"

namespace {

struct VlanCase {
    const char *Name;
    const char *Faults;  // the adapter's fault lines
    KEP_STATUS Status;
    const char *Line;    // a line the run prints
};

const VlanCase kCases[] = {
    {"healthy", "", KEP_SUCCESS, "VLAN loopback testing enabled VIDs return success\n"},
    {"tagged frames let through", "port0.vlan_filter_off = yes\n", BROX_STATUS_PACKET_VALIDATION_FAILED,
     "Error in VLAN Filtering. Packet received with a disabled VLAN ID.\n"},
};

class SivoVlanTest : public SivoTxRx, public ::testing::WithParamInterface<VlanCase> {
protected:
    std::string ExtraAdapterKeys() const override { return FaultLines(GetParam().Faults); }
    BROX_ADAPTER_NODE *Node() { return DiagNode(); }
};

TEST_P(SivoVlanTest, TheVlanTestEndsWithWhatThePortDidToTheTaggedFrames)
{
    const VlanCase &row = GetParam();
    BROX_ADAPTER_NODE *node = Node();
    ASSERT_NE(nullptr, node);
    DebugCapture capture(0xFFFFFFFFu);
    int32_t event = 0;
    const KEP_STATUS status = BroxPerformDiagnosticTest(node, nullptr, 0, BROX_TEST_VLAN, &event, nullptr, nullptr);
    EXPECT_EQ(row.Status, status);
    const std::string text = capture.Text();
    EXPECT_NE(std::string::npos, text.find("Entering: _BroxSivoTestVlan\n"));
    EXPECT_NE(std::string::npos, text.find(row.Line)) << text.substr(0, 4000);
    if (row.Status == KEP_SUCCESS) {
        // The loopback run went through its tagged packets.
        EXPECT_GE(node->Statistics.Counters[BROX_STATISTIC_PACKETS_RECEIVED], 4096u);
        EXPECT_NE(std::string::npos, text.find("Running VLAN test with disabled VIDs\n"));
    }
    // Every path leaves filtering off in the module.
    ASSERT_NE(nullptr, _KepSivoTxRxOf(handle_));
    EXPECT_EQ(0, _KepSivoTxRxOf(handle_)->VlanFiltering);
}

INSTANTIATE_TEST_SUITE_P(Faults, SivoVlanTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<VlanCase> &info) {
                             std::string name;
                             for (const char *c = info.param.Name; *c != '\0'; c++) {
                                 name += *c == ' ' ? '_' : *c;
                             }
                             return name;
                         });

} // namespace
