// The small engines on the virtual clock: the throughput of a sample from
// the family's byte counts, the wait for a bridge control frame that
// never comes, and the line-loopback hold until stopped.
#include <gtest/gtest.h>

#include "broxeng_feature.h"
#include "diag_engine_fixture.h"
#include "keplink.h"

namespace {

uint64_t g_transmitted = 0;
uint64_t g_received = 0;

KEP_STATUS Transmitted(BROX_ADAPTER_NODE *, uint64_t *Bytes)
{
    *Bytes = g_transmitted;
    return KEP_SUCCESS;
}

KEP_STATUS Received(BROX_ADAPTER_NODE *, uint64_t *Bytes)
{
    *Bytes = g_received;
    return KEP_SUCCESS;
}

TEST_F(DiagTxrxEngines, ThroughputOfASampleComesFromTheByteCountsAndTheClock)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    BROX_ADAPTER_NODE node = {};
    node.Functions.FuncGetTransmittedBytes = Transmitted;
    node.Functions.FuncGetReceivedBytes = Received;
    g_transmitted = 5000;
    g_received = 100;
    ASSERT_EQ(KEP_SUCCESS, _BroxGenericUpdateThroughput(&node));
    // A sample one second after the last one, with 125,000,000 bytes more
    // sent and 12,500,000 received.
    uint64_t *counters = node.Statistics.Counters;
    g_transmitted += 125000000;
    g_received += 12500000;
    counters[BROX_STATISTIC_PREVIOUS_TIME_STAMP] = KepGetTimeStamp() - 1000 * KepGetTimeStampsPerMillisecond();
    ASSERT_EQ(KEP_SUCCESS, _BroxGenericUpdateThroughput(&node));
    const uint64_t *c = node.Statistics.Counters;
    EXPECT_EQ(1000000000u, c[BROX_STATISTIC_TX_BITS_PER_SECOND]);
    EXPECT_EQ(953u, c[BROX_STATISTIC_TX_MBITS_PER_SECOND]);
    EXPECT_EQ(100000000u, c[BROX_STATISTIC_RX_BITS_PER_SECOND]);
    EXPECT_EQ(95u, c[BROX_STATISTIC_RX_MBITS_PER_SECOND]);
    EXPECT_EQ(953u + 95u, c[BROX_STATISTIC_TOTAL_MBITS_PER_SECOND]);
    EXPECT_EQ(g_transmitted, c[BROX_STATISTIC_PREVIOUS_TX_BYTES]);
    // A sample at the same instant keeps the rates and shows no total.
    ASSERT_EQ(KEP_SUCCESS, _BroxGenericUpdateThroughput(&node));
    EXPECT_EQ(0u, c[BROX_STATISTIC_TOTAL_MBITS_PER_SECOND]);
    EXPECT_EQ(953u, c[BROX_STATISTIC_TX_MBITS_PER_SECOND]);
    EXPECT_EQ(KEP_INVALID_PARAMETER, _BroxGenericUpdateThroughput(nullptr));
}

TEST_F(DiagTxrxEngines, ControlFrameWaitWithoutATimeOutWaitsNinetySeconds)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    BROX_ADAPTER_NODE *node = Open(kDiagAdapters[0]);
    ASSERT_NE(nullptr, node->AdapterHandle);
    uint8_t found = 1;
    int32_t stop = BROX_STOP_NOW;
    EXPECT_EQ(KEP_INVALID_PARAMETER, _BroxWaitForControlFrame(nullptr, 0, &found, &stop));
    EXPECT_EQ(KEP_INVALID_PARAMETER, _BroxWaitForControlFrame(&node->AdapterHandle, 0, nullptr, &stop));
    const uint64_t before = KepGetTimeStamp();
    // The stop flag is cleared first; no frame comes, and the wait ends by time.
    EXPECT_EQ(KEP_SUCCESS, _BroxWaitForControlFrame(&node->AdapterHandle, 0, &found, &stop));
    const uint64_t waited = (KepGetTimeStamp() - before) / KepGetTimeStampsPerMillisecond();
    EXPECT_EQ(0, found);
    EXPECT_EQ(0, stop);
    EXPECT_LE(90000u, waited);
    // The receive polls of the wait cost the clock a little beside its steps.
    EXPECT_GT(92000u, waited);
}

TEST_F(DiagTxrxEngines, LineLoopbackHoldsUntilStopped)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    BROX_ADAPTER_NODE *node = Open(kDiagAdapters[0]);
    ASSERT_NE(nullptr, node->AdapterHandle);
    KEP_LINK_SETTINGS settings = {};
    settings.AutoNegEnabled = 1;
    int32_t stop = 0;
    StopAfter stopper = {&stop, 8};
    node->TxRxCallback = {250, StopAfter::Run, 0, &stopper};
    const uint64_t before = KepGetTimeStamp();
    EXPECT_EQ(KEP_SUCCESS, _BroxGenericTestLineLoopback(node, &settings, &stop));
    const uint64_t waited = (KepGetTimeStamp() - before) / KepGetTimeStampsPerMillisecond();
    // Eight runs a quarter second apart, beside the adapter's reset.
    EXPECT_LE(1750u, waited);
    EXPECT_GT(5000u, waited);
}

} // namespace
