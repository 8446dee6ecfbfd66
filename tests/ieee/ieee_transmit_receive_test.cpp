// The IEEE transmit/receive loop on a 1-gigabit port: packets of the
// record's kind and pattern sent until the caller's stop flag is set (a new
// packet for each send with data pattern 1), the transmit or receive unit
// enabled for the other modes, and nothing for mode 1.
#include <atomic>
#include <chrono>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "diag_host_session.h"
#include "diag_port_host.h"
#include "ieee.h"
#include "ieee_fixture.h"
#include "kepregister.h"
#include "sim_fw1_queues.h"

namespace {

// Sets the stop flag from another thread once the test has run a while.
class StopLater {
public:
    explicit StopLater(int *Stop)
        : thread_([Stop]() {
              std::this_thread::sleep_for(std::chrono::milliseconds(30));
              std::atomic_ref<int>(*Stop).store(1);
          })
    {
    }
    ~StopLater() { thread_.join(); }

private:
    std::thread thread_;
};

uint32_t Mac(BROX_ADAPTER_NODE *Node, uint32_t Offset)
{
    uint32_t value = 0;
    EXPECT_EQ(KEP_SUCCESS, KepReadMacRegister32(VudGetKepAdapterHandle(Node), Offset, &value));
    return value;
}

} // namespace

TEST_F(IeeeTest, TheSendModeSendsTheRecordsPacketUntilTheStopFlag)
{
    BROX_ADAPTER_NODE *node = Open(kIeeeQ61);
    ASSERT_NE(nullptr, node);
    // Test 2 (512 bytes, a new packet each time) and test 1 (1500 bytes of
    // one packet).
    const struct {
        uint32_t Test;
        bool EachNew;
    } rows[] = {{2, true}, {1, false}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Test);
        IEEE_TEST_RECORD record = {};
        ASSERT_EQ(KEP_SUCCESS, GenericSetupIeeeTest(node, row.Test, &record));
        ASSERT_EQ(static_cast<uint32_t>(IEEE_TXRX_SEND_PACKETS), record.TxRxMode);
        const size_t before = SimFw1WireFrames(Device(kIeeeQ61)).size();
        int stop = 0;
        KEP_STATUS status = 1;
        {
            StopLater later(&stop);
            status = IeeeTransmitReceive(node, &record, &stop);
        }
        EXPECT_EQ(KEP_SUCCESS, status);
        EXPECT_NE(0u, Mac(node, SIM_FW1_TCTL) & SIM_FW1_TCTL_ENABLE);
        const std::vector<std::vector<uint8_t>> all = SimFw1WireFrames(Device(kIeeeQ61));
        ASSERT_GE(all.size(), before + 2);
        std::set<std::vector<uint8_t>> distinct;
        for (size_t i = before; i < all.size(); i++) {
            // The builder's length replaced the record's packet size.
            EXPECT_EQ(record.PacketSize, all[i].size());
            distinct.insert(all[i]);
        }
        if (row.EachNew) {
            EXPECT_GT(distinct.size(), 1u);
        } else {
            EXPECT_EQ(1u, distinct.size());
        }
    }
    EXPECT_EQ(0u, BroxReleaseAdapter(node));
}

TEST_F(IeeeTest, TheUnitModesEnableTheirUnitAndSendNothing)
{
    BROX_ADAPTER_NODE *node = Open(kIeeeQ61);
    ASSERT_NE(nullptr, node);
    KEP_ADAPTER_HANDLE handle = VudGetKepAdapterHandle(node);
    const struct {
        uint32_t Mode;
        uint32_t Register;  // 0: neither unit is enabled
        uint32_t Bit;
    } rows[] = {
        {IEEE_TXRX_TRANSMIT_UNIT, SIM_FW1_TCTL, SIM_FW1_TCTL_ENABLE},
        {IEEE_TXRX_RECEIVE_UNIT, SIM_FW1_RCTL, SIM_FW1_RCTL_ENABLE},
        {IEEE_TXRX_NONE, 0, 0},
        {0, 0, 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Mode);
        // Both units off before each mode.
        for (const auto &[reg, bit] :
             {std::pair{SIM_FW1_TCTL, SIM_FW1_TCTL_ENABLE}, std::pair{SIM_FW1_RCTL, SIM_FW1_RCTL_ENABLE}}) {
            ASSERT_EQ(KEP_SUCCESS, KepWriteMacRegister32(handle, reg, Mac(node, reg) & ~bit));
        }
        const size_t before = SimFw1WireFrames(Device(kIeeeQ61)).size();
        IEEE_TEST_RECORD record = {};
        record.TxRxMode = row.Mode;
        int stop = 0;
        KEP_STATUS status = 1;
        {
            StopLater later(&stop);
            status = IeeeTransmitReceive(node, &record, &stop);
        }
        EXPECT_EQ(KEP_SUCCESS, status);
        EXPECT_EQ(row.Register == SIM_FW1_TCTL, (Mac(node, SIM_FW1_TCTL) & SIM_FW1_TCTL_ENABLE) != 0);
        EXPECT_EQ(row.Register == SIM_FW1_RCTL, (Mac(node, SIM_FW1_RCTL) & SIM_FW1_RCTL_ENABLE) != 0);
        EXPECT_EQ(before, SimFw1WireFrames(Device(kIeeeQ61)).size());
    }
    EXPECT_EQ(0u, BroxReleaseAdapter(node));
}

// A transmitter that takes no descriptor: the sends find no room, each
// round's 20 tries fail and the loop tries again until the stop flag, and
// the last send's status is the result.
TEST(IeeeTransmitReceive, FailingSendsAreTriedAgainUntilTheStopFlagAndTheLastFailureIsTheResult)
{
    constexpr uint8_t kBus = 0x48;
    constexpr DiagPort kPorts[] = {{kBus, "stalled", "1g", "0x1EF0", "xoln"}};
    DiagHostSession host;
    ASSERT_TRUE(host.Start(DiagPortHostText(kPorts, "media = copper\n", "stalled.tx_stalled = yes\n")));
    BROX_ADAPTER_NODE *node = host.Open(kBus);
    ASSERT_NE(nullptr, node);
    IEEE_TEST_RECORD record = {};
    ASSERT_EQ(KEP_SUCCESS, GenericSetupIeeeTest(node, 5, &record));
    int stop = 0;
    KEP_STATUS status = KEP_SUCCESS;
    const auto start = std::chrono::steady_clock::now();
    {
        StopLater later(&stop);
        status = IeeeTransmitReceive(node, &record, &stop);
    }
    // The loop ran until the flag was set, long after the ring was full.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
    EXPECT_EQ(KEP_STATUS_RESOURCE_UNAVAILABLE, status);  // no room in the ring
    EXPECT_TRUE(SimFw1WireFrames(DiagPortDevice(kBus)).empty());
    EXPECT_EQ(0u, BroxReleaseAdapter(node));
    host.Stop();
}
