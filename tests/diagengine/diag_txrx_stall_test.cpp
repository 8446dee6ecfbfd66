// The transmit engines against a transmitter that takes nothing: both the
// same-packet road and the packet-by-packet road, transmit only or
// transmit and receive (in one loop or as two threads), end timed out once
// the transmitter has taken nothing for the confirmation wait, instead of
// running for ever; a healthy run paced well past that wait still ends
// with every packet sent.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "broxeng_txrx.h"
#include "diag_engine_fixture.h"
#include "diag_sim_fixture.h"
#include "kepos_time.h"
#include "keptxrx.h"

namespace {

constexpr char kStalled[] = "olvi.tx_stalled = yes\ntesk.tx_stalled = yes\n";
// The time a stalled transmitter is given (the confirmation wait, in ms),
// and a generous ceiling for the whole run: filling the ring first, then
// the wait, then nothing more.
constexpr uint64_t kStallMs = BROX_CONFIRM_WAIT;
constexpr uint64_t kCeilingMs = 4 * BROX_CONFIRM_WAIT;

enum class Road { SamePacket, PerPacket, BothSamePacket, BothPerPacket };

KEP_STATUS Send(Road Way, BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, int32_t *Stop)
{
    switch (Way) {
    case Road::SamePacket:
        return _BroxGenericTransmitSamePacket(Node, Parameters, Node->MacAddress, 0, nullptr, Stop);
    case Road::PerPacket:
        return _BroxTransmit(Node, Parameters, Node->MacAddress, Parameters->PacketSize, nullptr, Stop);
    case Road::BothSamePacket:
        return _BroxGenericTransmitAndReceiveSamePacket(Node, Parameters, Node->MacAddress, 0, nullptr, Stop);
    case Road::BothPerPacket:
        return _BroxTransmitAndReceiveRandom(Node, Parameters, Node->MacAddress, Parameters->PacketSize, nullptr,
                                             Stop);
    }
    return KEP_INVALID_PARAMETER;
}

uint64_t ElapsedMs(uint64_t Start) { return (KepGetTimeStamp() - Start) / KepGetTimeStampsPerMillisecond(); }

struct StallCase {
    const char *Name;
    Road Way;
    uint64_t PacketsToSend;  // 0: no limit, only the stop flag (never raised)
    uint32_t Threads = 1;    // 2: a transmit and a receive thread
};
const StallCase kStallCases[] = {
    {"same packet, limited", Road::SamePacket, 100000},
    {"same packet, unlimited", Road::SamePacket, 0},
    {"packet by packet, limited", Road::PerPacket, 100000},
    {"packet by packet, unlimited", Road::PerPacket, 0},
    {"transmit and receive, same packet, limited", Road::BothSamePacket, 100000},
    {"transmit and receive, same packet, unlimited", Road::BothSamePacket, 0},
    {"transmit and receive, same packet, two threads", Road::BothSamePacket, 0, 2},
    {"transmit and receive, packet by packet, limited", Road::BothPerPacket, 100000},
    {"transmit and receive, packet by packet, unlimited", Road::BothPerPacket, 0},
    {"transmit and receive, packet by packet, two threads", Road::BothPerPacket, 0, 2},
};

TEST_F(DiagTxrxEngines, AStalledTransmitterEndsEitherRoadTimedOutAfterTheConfirmationWait)
{
    ASSERT_NO_FATAL_FAILURE(Start(kStalled));
    for (const DiagAdapter &adapter : kDiagAdapters) {
        SCOPED_TRACE(adapter.Name);
        BROX_ADAPTER_NODE *node = Open(adapter);
        ASSERT_NE(nullptr, node->AdapterHandle);
        ASSERT_EQ(KEP_SUCCESS, KepSetTxDescriptorType(node->AdapterHandle, 0));
        uint32_t ring = 0;
        ASSERT_EQ(KEP_SUCCESS, KepGetTxResourceAllocationAmount(node->AdapterHandle, &ring));
        for (const StallCase &c : kStallCases) {
            SCOPED_TRACE(c.Name);
            std::memset(&node->Statistics, 0, sizeof node->Statistics);
            BROX_TXRX_PARAMETERS p = VerifyingParameters(c.PacketsToSend);
            p.Threads = c.Threads;
            int32_t stop = 0;
            const uint64_t start = KepGetTimeStamp();
            EXPECT_EQ(KEP_STATUS_TRANSMIT_TIMED_OUT, Send(c.Way, node, &p, &stop));
            const uint64_t elapsed = ElapsedMs(start);
            EXPECT_GE(elapsed, kStallMs);
            EXPECT_LT(elapsed, kCeilingMs);
            // No more than a ring's worth was handed over, and none came back.
            EXPECT_LE(Counter(node, BROX_STATISTIC_PACKETS_SENT), ring);
            EXPECT_EQ(0u, Waiting(node));
        }
        Close();
    }
}

// A healthy ring whose run lasts several confirmation waits, paced so that
// the transmitter is idle for a long stretch between tries, ends with every
// packet sent: only a stretch with nothing taken ends a run.
TEST_F(DiagTxrxEngines, AHealthyRunPacedPastTheConfirmationWaitSendsEveryPacket)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    constexpr uint32_t kPacingUs = 300000;  // 300 ms between tries
    for (const DiagAdapter &adapter : kDiagAdapters) {
        SCOPED_TRACE(adapter.Name);
        BROX_ADAPTER_NODE *node = Open(adapter);
        ASSERT_NE(nullptr, node->AdapterHandle);
        ASSERT_EQ(KEP_SUCCESS, KepSetTxDescriptorType(node->AdapterHandle, 0));
        uint32_t ring = 0;
        ASSERT_EQ(KEP_SUCCESS, KepGetTxResourceAllocationAmount(node->AdapterHandle, &ring));
        struct Case {
            Road Way;
            uint64_t Packets;
        };
        // The same-packet road sends a loaded ring per try: five tries.
        for (const Case c : {Case{Road::SamePacket, 5ull * (ring - 1)}, Case{Road::PerPacket, 6}}) {
            std::memset(&node->Statistics, 0, sizeof node->Statistics);
            BROX_TXRX_PARAMETERS p = VerifyingParameters(c.Packets);
            p.TxPacketPacingDisabled = 0;
            p.PacketPacingMicrosecondValue = kPacingUs;
            int32_t stop = 0;
            const uint64_t start = KepGetTimeStamp();
            EXPECT_EQ(KEP_SUCCESS, Send(c.Way, node, &p, &stop));
            EXPECT_GT(ElapsedMs(start), 2 * kStallMs);
            EXPECT_EQ(c.Packets, Counter(node, BROX_STATISTIC_PACKETS_SENT));
        }
        Close();
    }
}

} // namespace
