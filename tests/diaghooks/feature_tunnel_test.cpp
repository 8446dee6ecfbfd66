// The tunnel filtering and tunnel checksum tests through the dispatcher on
// simulated 40- and 10-gigabit adapters: without the family's cloud-filter
// hook the filtering tests end before sending anything; with filters that
// do not steer (the emulator puts every frame on the default queue) they
// fail on the first tunnelled packet, found on queue 0 instead; the
// checksum tests' receive round fails when the receiver reports no inner
// checksum error for packets sent without their inner checksums. Each
// test leaves the offloads off and its progress at 0.
#include <gtest/gtest.h>

#include <string>

#include "broxdiag_engine.h"
#include "broxfeatures.h"
#include "broxtests.h"
#include "debug_capture.h"
#include "diaghooks_fixture.h"
#include "kepoffload.h"
#include "kepstatus.h"

namespace {

constexpr uint64_t kNvgreFilteringTest = 57;
constexpr uint64_t kNvgreOffloadTest = 58;
constexpr uint64_t kVxlanFilteringTest = 59;
constexpr uint64_t kVxlanOffloadTest = 60;

// A cloud-filter set-up that accepts and sets nothing.
KEP_STATUS AcceptFilters(BROX_ADAPTER_NODE *, uint8_t, void *) { return KEP_SUCCESS; }

TEST_F(DiagHooksTest, TunnelTestsFailWithTheirStatusWhereTheAdapterDoesNotSteerOrCheckTunnelledPackets)
{
    const struct {
        const char *Name;
        uint8_t Bus;
        uint64_t Test;
        bool Filters;  // a cloud-filter hook that accepts
        KEP_STATUS Expected;
        const char *Lines[3];  // lines the run prints, in order
    } rows[] = {
        {"40G NVGRE filtering", kBusDorvGen1, kNvgreFilteringTest, false, KEP_STATUS_NOT_IMPLEMENTED,
         {"Failed to configure filters.\n", nullptr, nullptr}},
        {"40G VXLAN filtering", kBusDorvGen1, kVxlanFilteringTest, false, KEP_STATUS_NOT_IMPLEMENTED,
         {"Failed to configure filters.\n", nullptr, nullptr}},
        {"10G NVGRE filtering", kBusTeskJ63, kNvgreFilteringTest, false, KEP_STATUS_NOT_IMPLEMENTED,
         {"Failed to configure filters.\n", nullptr, nullptr}},
        {"10G NVGRE filtering, no steering", kBusTeskJ63, kNvgreFilteringTest, true,
         BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED,
         {"No packet received in NVGRE filtering test.\n", "Received in default queue instead.\n",
          "Exiting NVGRE filtering test with status -932483052.\n"}},
        {"10G VXLAN filtering, no steering", kBusTeskJ63, kVxlanFilteringTest, true,
         BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED,
         {"No packet received in VXLAN filtering test.\n", "Received in default queue instead.\n",
          "Exiting VXLAN filtering test with status -932483052.\n"}},
        {"10G NVGRE offload", kBusTeskJ63, kNvgreOffloadTest, false, BROX_STATUS_PACKET_VALIDATION_FAILED,
         {"Rx offload failed - no checksum corruption detected.\n", "Exiting NVGRE offload test with status 1215000602.\n",
          nullptr}},
        {"10G VXLAN offload", kBusTeskJ63, kVxlanOffloadTest, false, BROX_STATUS_PACKET_VALIDATION_FAILED,
         {"Rx offload failed - no checksum corruption detected.\n", "Exiting VXLAN offload test with status 1215000602.\n",
          nullptr}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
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
            ASSERT_NE(std::string::npos, at) << line << text.substr(0, 4000);
        }
        // A set-up failure sends nothing.
        EXPECT_EQ(row.Filters || row.Test == kNvgreOffloadTest || row.Test == kVxlanOffloadTest,
                  text.find("Starting ") != std::string::npos || text.find("Rx offload") != std::string::npos)
            << text.substr(0, 4000);
        EXPECT_EQ(0u, KepGetOffloadMode(node->AdapterHandle));
        EXPECT_EQ(0, node->TestProgress);
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
    }
}

// The tunnel tests are the 40-gigabit family's and the 10-gigabit family's from J47 on.
TEST_F(DiagHooksTest, TunnelTestsJoinThe40gTableAndThe10gTableFromJ47On)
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
