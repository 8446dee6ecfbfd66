// The generic receive filter, queue pool, arbiter and congestion tag tests
// through the dispatcher on simulated adapters whose emulators filter,
// steer and tag frames: each passes on a healthy port and fails with its
// status when the emulator's switch breaks the behaviour the test checks.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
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

// The host of the fixture with [faults] lines behind its adapters, and
// one run of a test on the 1-gigabit port (MAC id 64) in MAC loopback.
class FeatureSteeringTest : public DiagHooksTest {
protected:
    std::string MoreAdapters() const override
    {
        return faults_.empty() ? std::string() : "\n[faults]\n" + faults_;
    }
    // Restarts the host with the faults, runs the test through the
    // dispatcher and hands the node to Check before its release; the
    // status and the lines the run printed.
    struct Run {
        KEP_STATUS Status = KEP_SUCCESS;
        std::string Text;
    };
    Run RunOnQ61(const std::string &Faults, uint64_t Test, const void *Hook,
                 const std::function<void(BROX_ADAPTER_NODE *)> &Check = nullptr)
    {
        TearDown();
        faults_ = Faults;
        SetUp();
        Run run;
        BROX_ADAPTER_NODE *node = Open(kBusOlviQ61);
        EXPECT_NE(nullptr, node);
        if (node == nullptr) {
            return run;
        }
        EXPECT_EQ(Hook, HookOf(node, Test));
        node->PreferredLoopbackMode = static_cast<int32_t>(KEP_LOOPBACK_MAC);
        {
            DebugCapture capture(BROX_DEBUG_ENGINE | BROX_DEBUG_ENGINE_FAILURE);
            run.Status = BroxPerformDiagnosticTest(node, nullptr, 0, Test, nullptr, nullptr, nullptr);
            run.Text = capture.Text();
        }
        if (Check) {
            Check(node);
        }
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
        return run;
    }
    static const void *HookOf(const BROX_ADAPTER_NODE *Node, uint64_t Test)
    {
        const BROX_FUNCTION_TABLE &f = Node->Functions;
        switch (Test) {
        case kRxFiltersTest: return reinterpret_cast<const void *>(f.FuncTestRxFilters);
        case kQorvixTest: return reinterpret_cast<const void *>(f.FuncTestQorvix);
        case kBcnTxTest: return reinterpret_cast<const void *>(f.FuncTestBcnTx);
        default: return reinterpret_cast<const void *>(f.FuncTestDceArbiters);
        }
    }
    std::string faults_;
};

// A case of a test: the faults, the status and a line the run prints.
struct SteeringCase {
    const char *Faults;
    KEP_STATUS Expected;
    const char *Line;
};

// The receive filter test on the 1-gigabit port: a healthy receiver takes
// the six programmed addresses of each round, drops the seventh until its
// promiscuous mode is on, and the test passes, leaving the multicast
// round's addresses programmed; a receiver that drops nothing fails with
// "Received an unexpected packet", one that ignores its promiscuous mode
// with "Expected packet was not received".
TEST_F(FeatureSteeringTest, RxFiltersPassOnThe1gPortAndFailWhenItsAddressFilterIsBroken)
{
    const SteeringCase rows[] = {
        {"", KEP_SUCCESS, "_BroxGenericTestRxFilters: All expected dropped packets dropped.\n"},
        {"olvi0.rx_filter_open = yes\n", BROX_STATUS_UNEXPECTED_PACKET,
         "_BroxGenericTestRxFilters: Error: Received unexpected packets. Negative test failure\n"},
        {"olvi0.rx_promisc_off = yes\n", BROX_STATUS_EXPECTED_PACKET_NOT_RECEIVED,
         "_BroxGenericTestRxFilters: Error: Sent 7 packets but only received 6 packets\n"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Faults);
        const bool healthy = row.Expected == KEP_SUCCESS;
        const Run run = RunOnQ61(row.Faults, kRxFiltersTest, reinterpret_cast<const void *>(_BroxGenericTestRxFilters),
                                 [&](BROX_ADAPTER_NODE *node) {
            if (!healthy) {
                return;
            }
            // The multicast round's entries stay programmed.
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
        });
        EXPECT_EQ(row.Expected, run.Status);
        EXPECT_NE(std::string::npos, run.Text.find(row.Line)) << run.Text.substr(0, 4000);
        if (healthy) {
            EXPECT_NE(std::string::npos, run.Text.find("_BroxGenericTestRxFilters: Starting Multicast RX Filter Test\n"));
            EXPECT_NE(std::string::npos,
                      run.Text.find("_BroxGenericTestRxFilters: Debug: Sent 7 packets received 7 packets\n"));
        }
    }
}

// A row of the steering and tag tests: the test, its hook, the line every
// run prints and the case.
struct SteeringRow {
    uint64_t Test;
    const void *Hook;
    const char *Start;
    SteeringCase Case;
};

// Each row's run ends with its status and line, and leaves no per-pool
// records and the offloads off.
class SteeringRowsTest : public FeatureSteeringTest {
protected:
    template <size_t N>
    void CheckRows(const SteeringRow (&Rows)[N])
    {
        for (const SteeringRow &row : Rows) {
            SCOPED_TRACE("test " + std::to_string(row.Test) + " " + row.Case.Faults);
            const Run run = RunOnQ61(row.Case.Faults, row.Test, row.Hook, [](BROX_ADAPTER_NODE *node) {
                EXPECT_EQ(nullptr, node->PerQueueThreadData);
                EXPECT_EQ(0u, KepGetOffloadMode(node->AdapterHandle));
            });
            EXPECT_EQ(row.Case.Expected, run.Status);
            EXPECT_NE(std::string::npos, run.Text.find(row.Start));
            EXPECT_NE(std::string::npos, run.Text.find(row.Case.Line)) << run.Text.substr(0, 6000);
        }
    }
};

// The Qorvix test (eight pools, one per receive address in turn): a healthy
// port steers every packet to its address's pool and the test passes; a
// port that steers frames to the wrong pool fails it on the first packet
// not for pool 0.
TEST_F(SteeringRowsTest, QorvixPassesOnThe1gPortAndFailsWhenItSteersToTheWrongPool)
{
    const void *hook = reinterpret_cast<const void *>(_BroxGenericTestQorvix);
    const SteeringRow rows[] = {
        {kQorvixTest, hook, "Running Qorvix support test\n", {"", KEP_SUCCESS, "Qorvix support test passed.\n"}},
        {kQorvixTest, hook, "Running Qorvix support test\n",
         {"olvi0.pool_steer_wrong = yes\n", BROX_STATUS_PACKET_VALIDATION_FAILED,
          "Packet was not received or bad packet on expected queue in Qorvix test.\n"}},
    };
    CheckRows(rows);
}

// The BCN transmit test (the tag offload of MAC id 64): a healthy port tags
// the packets of both tested transmit queues (0xFF and 0xFE) and the test
// passes; a tag with the queue byte uncomplemented fails it on each queue.
TEST_F(SteeringRowsTest, BcnTxPassesOnThe1gPortAndFailsWhenItsTagIsWrong)
{
    const void *hook = reinterpret_cast<const void *>(_BroxGenericTestBcnTx);
    const SteeringRow rows[] = {
        {kBcnTxTest, hook, "BCN Tx Test Info: Test Started.\n",
         {"", KEP_SUCCESS, "BCN Tx test passed: CM tag inserted correctly.\n"}},
        {kBcnTxTest, hook, "BCN Tx Test Info: Test Started.\n",
         {"olvi0.bcn_tag_wrong = yes\n", BROX_STATUS_PACKET_VALIDATION_FAILED,
          "  BCN tag Received: 88 86 0 1  Expected: 88 86 0 FE \n"}},
    };
    CheckRows(rows);
}

// The DCE arbiter test (two traffic classes): each priority's packets
// arrive on their class's first queue (0 and 2) for all 500 rounds; classes
// that send everything to queue 0 fail it on the first class 1 packet.
TEST_F(SteeringRowsTest, DceArbitersPassOnThe1gPortAndFailWhenItsClassesAreWrong)
{
    const void *hook = reinterpret_cast<const void *>(_BroxGenericTestDceArbiters);
    const SteeringRow rows[] = {
        {kDceTest, hook, "Running DCE Arbiter test\n",
         {"", KEP_SUCCESS, "DCE Arbiters Test ending returning 00000000"}},
        {kDceTest, hook, "Running DCE Arbiter test\n",
         {"olvi0.dce_class_wrong = yes\n", BROX_STATUS_PACKET_VALIDATION_FAILED,
          "Packet was not received on expected queue in DCE arbiter test.\n"}},
    };
    CheckRows(rows);
}

} // namespace
