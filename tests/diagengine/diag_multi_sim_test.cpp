// The engines over the multi-adapter table: the transmit/receive engine
// across the cable (the olvi row sends, the tesk row receives), and the
// table's lock-step engine in MAC loopback, where a lost frame is counted
// missing and the run goes on.
#include <gtest/gtest.h>

#include "broxapi.h"
#include "broxeng_lockstep.h"
#include "broxeng_multi.h"
#include "diag_sim_fixture.h"

namespace {

constexpr uint32_t kReceiveThenSend = 1;
constexpr uint32_t kSendOnly = 2;
constexpr uint32_t kReceiveOnly = 3;

BROX_TXRX_PARAMETERS MultiParameters(uint64_t ToSend)
{
    BROX_TXRX_PARAMETERS p = DiagLoopbackParameters();
    p.PacketsToSend = ToSend;
    p.PacketFormat = 0xFF020000ull;
    p.TxPacketPacingDisabled = 1;
    return p;
}

uint64_t Count(BROX_ADAPTER_NODE *Node, uint32_t Counter) { return Node->Statistics.Counters[Counter]; }

class DiagMulti : public DiagCable {
protected:
    void TearDown() override
    {
        (void)BroxClearMultipleAdapterTable();
        DiagCable::TearDown();
    }
};

TEST_F(DiagMulti, ASendingRowAndAReceivingRowRunAcrossTheCable)
{
    ASSERT_NO_FATAL_FAILURE(Join());
    ASSERT_EQ(KEP_SUCCESS, BroxClearMultipleAdapterTable());
    ASSERT_EQ(KEP_SUCCESS, BroxAddMultipleAdapterEntry(olvi_, kPeerMac, kSendOnly));
    ASSERT_EQ(KEP_SUCCESS, BroxAddMultipleAdapterEntry(tesk_, kNodeMac, kReceiveOnly));
    BROX_TXRX_PARAMETERS p = MultiParameters(25);
    p.PacketSize = 16000;
    int32_t stop = 0;
    EXPECT_EQ(KEP_SUCCESS, _BroxGenericMultipleAdapterTxRx(&p, 0, nullptr, &stop));
    // The size is lowered in the caller's parameters.
    EXPECT_EQ(BROX_MULTI_MAX_PACKET_SIZE, p.PacketSize);
    EXPECT_EQ(25u, Count(olvi_, BROX_STATISTIC_PACKETS_SENT));
    EXPECT_EQ(0u, Count(olvi_, BROX_STATISTIC_PACKETS_RECEIVED));
    EXPECT_EQ(0u, Count(tesk_, BROX_STATISTIC_PACKETS_SENT));
    // The receiving row takes one packet on each visit after a send: the
    // 25th send ends the run before its visit. Each piece of 2,048 bytes
    // is a frame of its own, addressed to the row and equal to the copy.
    EXPECT_EQ(24u, Count(tesk_, BROX_STATISTIC_PACKETS_RECEIVED));
    EXPECT_EQ(0u, Count(tesk_, BROX_STATISTIC_BAD_PACKETS_RECEIVED));
}

TEST_F(DiagMulti, TheTableLockStepCountsEveryRowsPacketsInLoopback)
{
    ASSERT_NO_FATAL_FAILURE(Start("olvi.loopback_drop = 5\n"));
    BROX_ADAPTER_NODE *node = Open(kDiagAdapters[0]);
    ASSERT_NE(nullptr, node->AdapterHandle);
    ASSERT_EQ(KEP_SUCCESS, BroxClearMultipleAdapterTable());
    ASSERT_EQ(KEP_SUCCESS, BroxAddMultipleAdapterEntry(node, kNodeMac, kReceiveThenSend));
    BROX_TXRX_PARAMETERS p = MultiParameters(20);
    int32_t stop = 0;
    EXPECT_EQ(KEP_SUCCESS, _BroxGenericMultiTransmitAndReceiveLockStep(&p, &stop));
    EXPECT_EQ(20u, Count(node, BROX_STATISTIC_PACKETS_SENT));
    EXPECT_EQ(19u, Count(node, BROX_STATISTIC_PACKETS_RECEIVED));
    // An empty table does not run.
    ASSERT_EQ(KEP_SUCCESS, BroxClearMultipleAdapterTable());
    EXPECT_EQ(BROX_ENGINE_BAD_ARGUMENTS, _BroxGenericMultiTransmitAndReceiveLockStep(&p, &stop));
}

} // namespace
