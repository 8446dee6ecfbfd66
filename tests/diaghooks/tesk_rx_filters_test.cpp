// The library's receive address filter test on the 10-gigabit ports (the
// generations whose MAC loopback the fixture's ports reach): the port takes the six programmed addresses of each
// round, drops the seventh until the round's promiscuous bit is on, and
// the test passes; a port whose filter lets everything through counts one
// frame too many, one that ignores its promiscuous bits one too few.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "broxdiag_engine.h"
#include "broxfeatures.h"
#include "broxtests.h"
#include "debug_capture.h"
#include "diaghooks_fixture.h"
#include "kepdebugcategories.h"
#include "kepeeprom.h"
#include "kepfunctiontable.h"
#include "kepoffload.h"
#include "kepregister.h"
#include "keptxrx.h"

namespace {

constexpr uint64_t kRxFiltersTest = 31;
constexpr uint32_t kFilterControl = 0x5080, kMulticastPromiscuous = 0x100u, kUnicastPromiscuous = 0x200u;

using TeskRxFiltersTest = DiagHooksFaultsTest;

TEST_F(TeskRxFiltersTest, PassesOnEveryGenerationAndFailsWhenTheAddressFilterIsBroken)
{
    constexpr const char *kFaults = "j46.rx_filter_open = yes\nj23.rx_promisc_off = yes\n";
    const struct {
        uint8_t Bus;
        const char *Faults;
        KEP_STATUS Expected;
        const char *Line;
    } rows[] = {
        {kBusTeskJ23, "", KEP_SUCCESS, "_BroxGenericTestRxFilters: Debug: Sent 7 packets received 7 packets\n"},
        {kBusTeskJ63, "", KEP_SUCCESS, "_BroxGenericTestRxFilters: All expected dropped packets dropped.\n"},
        {kBusTeskJ46, kFaults, BROX_STATUS_UNEXPECTED_PACKET,
         "_BroxGenericTestRxFilters: Error: Received unexpected packets. Negative test failure\n"},
        {kBusTeskJ23, kFaults, BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED,
         "_BroxGenericTestRxFilters: Error: Sent 7 packets but only received 6 packets\n"},
    };
    std::string host;  // the fixture starts with a healthy host
    for (const auto &row : rows) {
        SCOPED_TRACE(std::to_string(row.Bus) + " " + row.Faults);
        if (host != row.Faults) {
            host = row.Faults;
            Restart(row.Faults);
        }
        BROX_ADAPTER_NODE *node = Open(row.Bus);
        ASSERT_NE(nullptr, node);
        ASSERT_EQ(_BroxGenericTestRxFilters, node->Functions.FuncTestRxFilters);
        node->PreferredLoopbackMode = static_cast<int32_t>(KEP_LOOPBACK_MAC);
        DebugCapture capture(BROX_DEBUG_ENGINE | BROX_DEBUG_ENGINE_FAILURE);
        EXPECT_EQ(row.Expected, BroxPerformDiagnosticTest(node, nullptr, 0, kRxFiltersTest, nullptr, nullptr, nullptr));
        const std::string text = capture.Text();
        EXPECT_NE(std::string::npos, text.find(row.Line)) << text.substr(0, 6000);
        if (row.Expected == KEP_SUCCESS) {
            EXPECT_NE(std::string::npos, text.find("_BroxGenericTestRxFilters: Starting Multicast RX Filter Test\n"));
            // The multicast round's six addresses and its promiscuous mode stay programmed.
            uint8_t mac[6] = {};
            ASSERT_EQ(KEP_SUCCESS, KepReadAdapterMacAddress(node->AdapterHandle, mac));
            // The port's own address, which its receive address 0 took from the NVM.
            EXPECT_NE(0, mac[0] | mac[1] | mac[2] | mac[3] | mac[4] | mac[5]);
            for (uint32_t entry = 0; entry < 6; entry++) {
                uint8_t address[6] = {};
                uint32_t pools = 0;
                bool valid = false;
                (void)KepGetReceiveAddress(node->AdapterHandle, entry, address, &pools, &valid);
                const uint8_t expected[6] = {0x01, mac[1], mac[2], mac[3], mac[4], static_cast<uint8_t>(entry)};
                EXPECT_EQ(0, std::memcmp(expected, address, 6)) << "entry " << entry;
                EXPECT_TRUE(valid) << "entry " << entry;
            }
            uint32_t control = 0;
            ASSERT_EQ(KEP_SUCCESS, KepReadMacRegister32(node->AdapterHandle, kFilterControl, &control));
            EXPECT_EQ(kMulticastPromiscuous, control & (kMulticastPromiscuous | kUnicastPromiscuous));
        }
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
    }
}

} // namespace
