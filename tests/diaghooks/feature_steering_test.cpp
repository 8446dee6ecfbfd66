// The generic receive filter, queue pool, arbiter and congestion tag tests
// through the dispatcher on simulated adapters whose emulators filter,
// steer and tag frames: each passes on a healthy port and fails with its
// status when the emulator's switch breaks the behaviour the test checks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "broxdiag_engine.h"
#include "broxfeatures.h"
#include "broxtests.h"
#include "debug_capture.h"
#include "diaghooks_fixture.h"
#include "kepdebugcategories.h"
#include "kepoffload.h"
#include "keplink.h"
#include "kepeeprom.h"
#include "keptxrx.h"

namespace {

constexpr uint64_t kRxFiltersTest = 31;
constexpr uint64_t kQorvixTest = 23;
constexpr uint64_t kBcnTxTest = 34;
constexpr uint64_t kDceTest = 25;

// The host of the fixture with [faults] lines behind its adapters.
class FeatureSteeringTest : public DiagHooksTest {
protected:
    std::string MoreAdapters() const override
    {
        return faults_.empty() ? std::string() : "\n[faults]\n" + faults_;
    }
    void Restart(const std::string &Faults)
    {
        TearDown();
        faults_ = Faults;
        SetUp();
    }
    std::string faults_;
};

// The receive filter test on the 1-gigabit port: a healthy receiver takes
// the six programmed addresses of each round, drops the seventh until its
// promiscuous mode is on, and the test passes, leaving the multicast
// round's addresses programmed; a receiver that
// drops nothing fails with "Received an unexpected packet", one that
// ignores its promiscuous mode with "Expected packet was not received".
TEST_F(FeatureSteeringTest, RxFiltersPassOnThe1gPortAndFailWhenItsAddressFilterIsBroken)
{
    const struct {
        const char *Faults;
        KEP_STATUS Expected;
        const char *Line;
    } rows[] = {
        {"", KEP_SUCCESS, "_BroxGenericTestRxFilters: All expected dropped packets dropped.\n"},
        {"olvi0.rx_filter_open = yes\n", BROX_STATUS_UNEXPECTED_PACKET,
         "_BroxGenericTestRxFilters: Error: Received unexpected packets. Negative test failure\n"},
        {"olvi0.rx_promisc_off = yes\n", BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED,
         "_BroxGenericTestRxFilters: Error: Sent 7 packets but only received 6 packets\n"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Faults);
        Restart(row.Faults);
        BROX_ADAPTER_NODE *node = Open(kBusOlviQ61);
        ASSERT_NE(nullptr, node);
        ASSERT_EQ(_BroxGenericTestRxFilters, node->Functions.FuncTestRxFilters);
        node->PreferredLoopbackMode = static_cast<int32_t>(KEP_LOOPBACK_MAC);
        DebugCapture capture(BROX_DEBUG_ENGINE | BROX_DEBUG_ENGINE_FAILURE);
        EXPECT_EQ(row.Expected,
                  BroxPerformDiagnosticTest(node, nullptr, 0, kRxFiltersTest, nullptr, nullptr, nullptr));
        const std::string text = capture.Text();
        EXPECT_NE(std::string::npos, text.find(row.Line)) << text.substr(0, 4000);
        if (row.Expected == KEP_SUCCESS) {
            EXPECT_NE(std::string::npos, text.find("_BroxGenericTestRxFilters: Starting Multicast RX Filter Test\n"));
            EXPECT_NE(std::string::npos, text.find("_BroxGenericTestRxFilters: Debug: Sent 7 packets received 7 "
                                                   "packets\n"));
            // The multicast round's entries and promiscuous mode stay programmed.
            uint8_t mac[6] = {};
            ASSERT_EQ(KEP_SUCCESS, KepReadAdapterMacAddress(node->AdapterHandle, mac));
            for (uint32_t entry = 0; entry < 6; entry++) {
                uint8_t address[6] = {};
                uint32_t pool = 0;
                bool valid = false;
                (void)KepGetReceiveAddress(node->AdapterHandle, entry, address, &pool, &valid);
                const uint8_t expected[6] = {0x01, mac[1], mac[2], mac[3], mac[4], static_cast<uint8_t>(entry)};
                EXPECT_EQ(0, std::memcmp(expected, address, 6)) << "entry " << entry;
            }
        }
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
    }
}

// The Qorvix test on the 1-gigabit port (eight pools, one per receive
// address in turn): a healthy port steers every packet to its address's
// pool and the test passes, leaving Qorvix off and no per-pool records; a
// port that steers frames to the wrong pool fails it on the first packet
// not for pool 0.
TEST_F(FeatureSteeringTest, QorvixPassesOnThe1gPortAndFailsWhenItSteersToTheWrongPool)
{
    const struct {
        const char *Faults;
        KEP_STATUS Expected;
        const char *Line;
    } rows[] = {
        {"", KEP_SUCCESS, "Qorvix support test passed.\n"},
        {"olvi0.pool_steer_wrong = yes\n", BROX_STATUS_PACKET_VALIDATION_FAILED,
         "Packet was not received or bad packet on expected queue in Qorvix test.\n"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Faults);
        Restart(row.Faults);
        BROX_ADAPTER_NODE *node = Open(kBusOlviQ61);
        ASSERT_NE(nullptr, node);
        ASSERT_EQ(_BroxGenericTestQorvix, node->Functions.FuncTestQorvix);
        node->PreferredLoopbackMode = static_cast<int32_t>(KEP_LOOPBACK_MAC);
        DebugCapture capture(BROX_DEBUG_ENGINE | BROX_DEBUG_ENGINE_FAILURE);
        EXPECT_EQ(row.Expected, BroxPerformDiagnosticTest(node, nullptr, 0, kQorvixTest, nullptr, nullptr, nullptr));
        const std::string text = capture.Text();
        EXPECT_NE(std::string::npos, text.find(row.Line)) << text.substr(0, 4000);
        EXPECT_NE(std::string::npos, text.find("Running Qorvix support test\n"));
        EXPECT_EQ(nullptr, node->PerQueueThreadData);
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
    }
}

// The BCN transmit test on the 1-gigabit port (MAC id 64, whose tag
// offload inserts the congestion-management tag): a healthy port tags the
// packets of both tested transmit queues (0xFF and 0xFE) and the test
// passes, leaving the offloads off; a port whose tag carries the queue byte
// uncomplemented fails it on the first packet of each queue.
TEST_F(FeatureSteeringTest, BcnTxPassesOnThe1gPortAndFailsWhenItsTagIsWrong)
{
    const struct {
        const char *Faults;
        KEP_STATUS Expected;
        const char *Line;
    } rows[] = {
        {"", KEP_SUCCESS, "BCN Tx test passed: CM tag inserted correctly.\n"},
        {"olvi0.bcn_tag_wrong = yes\n", BROX_STATUS_PACKET_VALIDATION_FAILED,
         "  BCN tag Received: 88 86 0 1  Expected: 88 86 0 FE \n"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Faults);
        Restart(row.Faults);
        BROX_ADAPTER_NODE *node = Open(kBusOlviQ61);
        ASSERT_NE(nullptr, node);
        ASSERT_EQ(_BroxGenericTestBcnTx, node->Functions.FuncTestBcnTx);
        node->PreferredLoopbackMode = static_cast<int32_t>(KEP_LOOPBACK_MAC);
        DebugCapture capture(BROX_DEBUG_ENGINE | BROX_DEBUG_ENGINE_FAILURE);
        EXPECT_EQ(row.Expected, BroxPerformDiagnosticTest(node, nullptr, 0, kBcnTxTest, nullptr, nullptr, nullptr));
        const std::string text = capture.Text();
        EXPECT_NE(std::string::npos, text.find(row.Line)) << text.substr(0, 6000);
        EXPECT_NE(std::string::npos, text.find("BCN Tx Test Info: Test Started.\n"));
        EXPECT_EQ(0u, KepGetOffloadMode(node->AdapterHandle));
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
    }
}

// The DCE arbiter test on the 1-gigabit port (MAC id 64, two traffic
// classes): a healthy port puts each priority's packets on its class's
// first queue (0 and 2) for all 500 rounds and the test passes; a port
// whose classes send everything to queue 0 fails it on the first class 1
// packet.
TEST_F(FeatureSteeringTest, DceArbitersPassOnThe1gPortAndFailWhenItsClassesAreWrong)
{
    const struct {
        const char *Faults;
        KEP_STATUS Expected;
    } rows[] = {
        {"", KEP_SUCCESS},
        {"olvi0.dce_class_wrong = yes\n", BROX_STATUS_PACKET_VALIDATION_FAILED},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Faults);
        Restart(row.Faults);
        BROX_ADAPTER_NODE *node = Open(kBusOlviQ61);
        ASSERT_NE(nullptr, node);
        ASSERT_EQ(_BroxGenericTestDceArbiters, node->Functions.FuncTestDceArbiters);
        node->PreferredLoopbackMode = static_cast<int32_t>(KEP_LOOPBACK_MAC);
        DebugCapture capture(BROX_DEBUG_ENGINE | BROX_DEBUG_ENGINE_FAILURE);
        EXPECT_EQ(row.Expected, BroxPerformDiagnosticTest(node, nullptr, 0, kDceTest, nullptr, nullptr, nullptr));
        const std::string text = capture.Text();
        EXPECT_NE(std::string::npos, text.find("Running DCE Arbiter test\n"));
        EXPECT_EQ(row.Expected != KEP_SUCCESS,
                  text.find("Packet was not received on expected queue in DCE arbiter test.\n") != std::string::npos)
            << text.substr(0, 6000);
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
    }
}

} // namespace
