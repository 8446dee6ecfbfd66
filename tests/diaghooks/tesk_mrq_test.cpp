// The multiple receive queue test on the 10-gigabit ports through the
// dispatcher: on J21 the packet of each DCE class to each of eight pools'
// addresses must arrive on the pool's queue of its class (p + 8 k); from
// J23 on the two RSS test flows to each receive address must arrive on
// its pool's first queue plus the queue the redirection table gives the
// flow. Each passes on a healthy port and fails with its status when the
// emulator's switch breaks the class, pool or RSS steering.
#include <gtest/gtest.h>

#include <string>

#include "broxdiag_engine.h"
#include "broxtestids.h"
#include "broxtests.h"
#include "debug_capture.h"
#include "diaghooks_fixture.h"
#include "kepdebugcategories.h"
#include "kepoffload.h"
#include "kepstatus.h"
#include "tesk_d_features.h"

namespace {

// A fibre J21 (PCI revision 1, and one of revision 0) and a J47 with a
// copper PHY, whose MAC loopback the emulator sets (the fixture's own J21
// and J47 are copper ports without a PHY it knows).
constexpr uint8_t kBusJ21Fibre = 0x78;
constexpr uint8_t kBusJ47Copper = 0x79;
constexpr uint8_t kBusJ21Rev0 = 0x7A;
constexpr char kJ47Phy[] = "external_phy = mdio\nphy_address = 1\nphy_id = 0x03A1B420\n"
                           "phy_registers = 1.4=0x0031, 7.0x10=0x0180, 7.0xC400=0x0000, 4.0=0x0001\n";

constexpr const char *kDceRunning = "Running Multiple RX queue test\n";
constexpr const char *kRssRunning = "Running Multiple RX queue support test using Qorvix and RSS\n";
constexpr const char *kRssPassed = "Mutiple receive queue test passed. - All queues tested using Qorvix and RSS\n";
constexpr const char *kRssMissed = "Packet was not received or bad packet on expected queue in Qorvix test.\n";

struct MrqCase {
    const char *Name;
    uint8_t Bus;
    const char *Faults;
    KEP_STATUS Expected;
    const char *Line;    // a line the run prints
    const char *Absent;  // a line it must not print
    uint64_t Received;   // the packets the test took on their queues
};

const MrqCase kMrqCases[] = {
    // J21: 8 pools x 8 classes x 100 packets, each on queue p + 8 k.
    {"J21", kBusJ21Fibre, "", KEP_SUCCESS, kDceRunning, "receive timed out", 6400},
    // Every frame on queue 0 of its class: class 1 of pool 0 is missing from queue 8.
    {"J21ClassesWrong", kBusJ21Fibre, "j21fibre.dce_class_wrong = yes\n", BROX_STATUS_PACKET_VALIDATION_FAILED,
     "_BroxPollForAndReceivePacket on Queue 8: RxResources = 0, receive timed out\n", "Queue 0: RxResources", 100},
    // Every frame one queue on: pool 0's first packet is missing from queue 0.
    {"J21PoolsWrong", kBusJ21Fibre, "j21fibre.pool_steer_wrong = yes\n", BROX_STATUS_PACKET_VALIDATION_FAILED,
     "_BroxPollForAndReceivePacket on Queue 0: RxResources = 0, receive timed out\n", "Queue 8: RxResources", 0},
    // The first J21 parts' pool enable gives the receive addresses no pool
    // (every address stays in pool 0): pool 1's first packet is missing from queue 1.
    {"J21Revision0", kBusJ21Rev0, "", BROX_STATUS_PACKET_VALIDATION_FAILED,
     "_BroxPollForAndReceivePacket on Queue 1: RxResources = 0, receive timed out\n", "Queue 0: RxResources", 800},
    // After J21: 256 rounds of the two flows over the receive addresses.
    {"J23", kBusTeskJ23, "", KEP_SUCCESS, kRssPassed, kRssMissed, 512},
    {"J46", kBusTeskJ46, "", KEP_SUCCESS, kRssPassed, kRssMissed, 512},
    {"J47", kBusJ47Copper, "", KEP_SUCCESS, kRssPassed, kRssMissed, 512},
    // The J63 has the J47's pools of two RSS queues: the flow the
    // redirection sends to a pool's second queue is taken there for the
    // pool's own.
    {"J63", kBusTeskJ63, "", KEP_SUCCESS, kRssPassed, "Packet is not destined for me", 512},
    // The first flow (redirection queue 1) lands on its pool's queue 0, just below the expected one.
    {"J46RssQueueWrong", kBusTeskJ46, "j46.rss_queue_wrong = yes\n", BROX_STATUS_PACKET_VALIDATION_FAILED,
     "Packet erroneously received in queue 0 in MRQ test\n", kRssPassed, 1},
    // One queue on: the first flow lands on the next pool's first queue, above the expected one.
    {"J23PoolsWrong", kBusTeskJ23, "j23.pool_steer_wrong = yes\n", BROX_STATUS_PACKET_VALIDATION_FAILED, kRssMissed,
     "Packet erroneously received", 0},
    {"J63PoolsWrong", kBusTeskJ63, "j63.pool_steer_wrong = yes\n", BROX_STATUS_PACKET_VALIDATION_FAILED, kRssMissed,
     "Packet erroneously received", 0},
};

class TeskMrqTest : public DiagHooksFaultTest, public ::testing::WithParamInterface<MrqCase> {
protected:
    std::string ExtraAdapters() const override
    {
        return DiagAdapterSection("j21fibre", "10g", kBusJ21Fibre, "0x10C6", "teskn") + "revision = 0x01\n" +
               DiagAdapterSection("j21rev0", "10g", kBusJ21Rev0, "0x10C6", "teskn") +
               DiagAdapterSection("j47copper", "10g", kBusJ47Copper, "0x1563", "teskn") + kJ47Phy;
    }
};

class TeskMrqPoolsTest : public DiagHooksFaultTest {};

TEST_P(TeskMrqTest, EachPoolsPacketsArriveOnThePoolsQueueOfTheirClassOrFlow)
{
    const MrqCase &c = GetParam();
    if (c.Faults[0] != '\0') {
        Restart(c.Faults);
    }
    BROX_ADAPTER_NODE *node = Open(c.Bus);
    ASSERT_NE(nullptr, node);
    const bool j21 = c.Bus == kBusJ21Fibre || c.Bus == kBusJ21Rev0;
    const auto hook = j21 ? _BroxTeskTestMultipleRxQueuesDce : _BroxTeskTestMultipleRxQueues;
    EXPECT_EQ(hook, node->Functions.FuncTestMultipleRxQueues);
    node->PreferredLoopbackMode = static_cast<int32_t>(KEP_LOOPBACK_MAC);
    DebugCapture capture(BROX_DEBUG_ENGINE | BROX_DEBUG_ENGINE_FAILURE);
    const KEP_STATUS status =
        BroxPerformDiagnosticTest(node, nullptr, 0, BROX_TEST_RX_QUEUES, nullptr, nullptr, nullptr);
    const std::string text = capture.Text();
    EXPECT_EQ(c.Expected, status) << text.substr(0, 6000);
    EXPECT_NE(std::string::npos, text.find(j21 ? kDceRunning : kRssRunning)) << text.substr(0, 6000);
    EXPECT_NE(std::string::npos, text.find(c.Line)) << text.substr(0, 6000);
    EXPECT_EQ(std::string::npos, text.find(c.Absent)) << text.substr(0, 6000);
    EXPECT_EQ(c.Received, node->Statistics.Counters[BROX_STATISTIC_PACKETS_RECEIVED]);
    // The RSS offload is switched off again.
    EXPECT_EQ(0u, KepGetOffloadMode(node->AdapterHandle));
    EXPECT_EQ(0u, BroxReleaseAdapter(node));
}

// The J63's pool layout is the J47's: 64 pools of two queues, counted by
// division. With RSS over two queues a pool, the receive address of entry
// 2 (pool 2) is found for both of its pool's queues (4 and 5) and not for
// pool 3's first queue.
TEST_F(TeskMrqPoolsTest, J63QueuesBelongToThePoolOfTheirPairLikeTheJ47s)
{
    BROX_ADAPTER_NODE *node = Open(kBusTeskJ63);
    ASSERT_NE(nullptr, node);
    KEP_ADAPTER_HANDLE handle = node->AdapterHandle;
    uint32_t pools = 0, stride = 0;
    bool flag = false;
    ASSERT_EQ(KEP_SUCCESS, KepGetQorvixPoolInfo(handle, &pools, &stride, &flag));
    EXPECT_EQ(64u, pools);
    EXPECT_EQ(2u, stride);
    EXPECT_TRUE(flag);
    const KEP_QORVIX_RSS_CONFIGURATION rss = {1, 2, 0};
    ASSERT_EQ(KEP_SUCCESS, KepSetQorvixRssConfiguration(handle, &rss));
    uint8_t address[6] = {0x00, 0x1B, 0x21, 0x3C, 0x4D, 0x5E};
    constexpr uint32_t kEntry = 2;
    ASSERT_EQ(KEP_SUCCESS, KepSetReceiveAddress(handle, address, kEntry));
    ASSERT_EQ(KEP_SUCCESS, KepEnableQorvix(handle, true));
    for (uint32_t queue : {2 * kEntry, 2 * kEntry + 1}) {
        EXPECT_TRUE(KepIsReceiveAddressPresent(handle, address, queue)) << queue;
    }
    EXPECT_FALSE(KepIsReceiveAddressPresent(handle, address, 2 * kEntry + 2));
    EXPECT_EQ(KEP_SUCCESS, KepEnableQorvix(handle, false));
    EXPECT_EQ(0u, BroxReleaseAdapter(node));
}

// An adapter that reports no receive address (here a node whose adapter is
// not open: every count it asks for is 0) ends the test before any set-up
// of its queues, with 0xC86B7010, the RSS offload asked for.
TEST(TeskMrqEdgeTest, NoReceiveAddressEndsTheTestWithTheInitializationFailure)
{
    BROX_ADAPTER_NODE node = {};
    BROX_TXRX_PARAMETERS parameters = {};
    int32_t stop = 0;
    DebugCapture capture(BROX_DEBUG_ENGINE | BROX_DEBUG_ENGINE_FAILURE);
    EXPECT_EQ(BROX_STATUS_TXRX_INIT_FAILED, _BroxTeskTestMultipleRxQueues(&node, &parameters, nullptr, &stop));
    EXPECT_EQ(0x1000000u, parameters.EnableOffloads);
    EXPECT_EQ(std::string::npos, capture.Text().find(kRssRunning));
}

INSTANTIATE_TEST_SUITE_P(Generations, TeskMrqTest, ::testing::ValuesIn(kMrqCases),
                         [](const ::testing::TestParamInfo<MrqCase> &Info) { return std::string(Info.param.Name); });

} // namespace
