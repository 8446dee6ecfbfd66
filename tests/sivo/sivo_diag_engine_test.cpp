// The diagnostics engine's send and receive primitives on a simulated
// 100-gigabit adapter in MAC loopback: frames come back, are kept as the
// node's and compare equal; under the port's loopback fault switches a
// lost frame is reported as not received and a corrupted one fails the
// compare.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "broxdiag_engine.h"
#include "broxfamilyhooks.h"
#include "diag_round_trip.h"
#include "diag_selftest_checks.h"
#include "kepos_memory.h"
#include "sivo_d.h"
#include "sivo_txrx_fixture.h"

namespace {

class SivoDiagEngine : public SivoTxRx {
protected:
    std::string ExtraAdapterKeys() const override { return Faults().empty() ? "" : "\n[faults]\n" + Faults(); }
    virtual std::string Faults() const { return std::string(); }
    BROX_ADAPTER_NODE *Node()
    {
        const uint8_t mac[6] = {0x00, 0xA0, 0xC9, 0x00, 0x00, 0x01};
        node_ = DiagNodeOf(handle_, mac);
        StartLoopback(0, 0);
        return node_.get();
    }
    std::unique_ptr<BROX_ADAPTER_NODE> node_;
};

TEST_F(SivoDiagEngine, FramesSentThroughThePrimitivesComeBackEqual)
{
    BROX_ADAPTER_NODE *node = Node();
    ExpectCleanRoundTrip(node, DiagSendAndCompare(node, 40), 40);
    EXPECT_EQ(40u, SimFw100Of(SivoSimDevice())->framesSent);
}

// The family's statistics hooks read the frames the port and the function
// really counted: the hardware statistics, the packets-sent counter and the
// byte totals all follow the looped frames.
TEST_F(SivoDiagEngine, StatisticsHooksCountTheLoopedFrames)
{
    BROX_ADAPTER_NODE *node = Node();
    ASSERT_EQ(0u, _BroxSivoPostInitialize(node));
    ASSERT_NE(nullptr, node->HwStatistics);
    ExpectCleanRoundTrip(node, DiagSendAndCompare(node, 40), 40);

    uint64_t counters[BROX_HW_STAT_COUNT];
    std::memset(counters, 0xEE, sizeof counters);
    ASSERT_EQ(0u, _BroxSivoGetHwStatistics(node, counters));
    const struct {
        uint32_t Counter;
        uint64_t Value;
    } expected[] = {
        {BROX_HW_STAT_PACKETS_DISCARDED, 0},       {BROX_HW_STAT_CRC_ERRORS, 0},
        {BROX_HW_STAT_RECEIVE_ERRORS, 0},          {BROX_HW_STAT_PORT_PACKETS_RECEIVED, 40},
        {BROX_HW_STAT_PORT_PACKETS_TRANSMITTED, 40}, {BROX_HW_STAT_PACKETS_RECEIVED, 40},
        {BROX_HW_STAT_PACKETS_TRANSMITTED, 40},
    };
    for (const auto &e : expected) {
        EXPECT_EQ(e.Value, counters[e.Counter]) << "counter " << e.Counter;
    }

    node->Statistics.Counters[BROX_STATISTIC_PACKETS_SENT] = 7;
    EXPECT_EQ(0u, _BroxSivoUpdateTxPacketCount(node, nullptr));
    EXPECT_EQ(40u, node->Statistics.Counters[BROX_STATISTIC_PACKETS_SENT]);
    uint64_t sent = 0;
    uint64_t received = 0;
    EXPECT_EQ(0u, _BroxSivoGetTxByteCount(node, &sent));
    EXPECT_EQ(0u, _BroxSivoGetRxByteCount(node, &received));
    EXPECT_GE(sent, 40u * 60u);
    EXPECT_EQ(sent, received);
    KEP_FREE(node->HwStatistics);
    node->HwStatistics = nullptr;
}

class SivoDiagEngineDrop : public SivoDiagEngine {
    std::string Faults() const override { return "port0.loopback_drop = 3\n"; }
};
TEST_F(SivoDiagEngineDrop, ALostFrameIsNotReceived) { ExpectThirdFrameDropped(DiagSendAndCompare(Node(), 5)); }

class SivoDiagEngineCorrupt : public SivoDiagEngine {
    std::string Faults() const override { return "port0.loopback_corrupt = 2\n"; }
};
TEST_F(SivoDiagEngineCorrupt, ACorruptedFrameFailsTheCompare)
{
    BROX_ADAPTER_NODE *node = Node();
    ExpectSecondFrameCorrupted(node, DiagSendAndCompare(node, 3));
}

} // namespace
