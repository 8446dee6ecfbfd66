// The library's statistics summary on a simulated 40-gigabit adapter: after
// the MAC loopback test's frames went out and came back (the port's
// counters grew by the frames the engine counted), the summary shows no
// CRC error and no discard, and its four counters are the hardware
// statistics' counters 6, 2, 1 and 7. (The emulated port counts its port
// counters only; the function's counters the summary's packet counts take
// stay 0.)
#include <gtest/gtest.h>

#include "broxdiag_engine.h"
#include "broxfamilyhooks.h"
#include "broxfeatures.h"
#include "broxsupport.h"
#include "broxtestids.h"
#include "dorvdiag_fixture.h"
#include "kepstatus.h"

namespace {

TEST_F(DorvDiagTest, TheStatisticsSummaryIsTheHardwareStatisticsAfterAMacLoopbackRun)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    BROX_ADAPTER_NODE *node = Open(kDorvGen1);
    ASSERT_NE(nullptr, node);
    ASSERT_EQ(_BroxGenericGetHwStatisticsSummary, node->Functions.FuncGetHwStatisticsSummary);
    uint64_t before[BROX_HW_SUMMARY_COUNT] = {};
    ASSERT_EQ(KEP_SUCCESS, BroxGetHwStatisticsSummary(node, before));
    uint64_t first[BROX_HW_STAT_COUNT] = {};
    ASSERT_EQ(KEP_SUCCESS, BroxGetHwStatistics(node, first));
    ASSERT_EQ(KEP_SUCCESS, Run(node, BROX_TEST_MAC_LOOPBACK));
    const uint64_t sent = node->Statistics.Counters[BROX_STATISTIC_PACKETS_SENT];
    const uint64_t received = node->Statistics.Counters[BROX_STATISTIC_PACKETS_RECEIVED];
    ASSERT_GT(sent, 0u);
    uint64_t after[BROX_HW_SUMMARY_COUNT] = {};
    ASSERT_EQ(KEP_SUCCESS, BroxGetHwStatisticsSummary(node, after));
    EXPECT_EQ(before[BROX_HW_SUMMARY_CRC_ERRORS], after[BROX_HW_SUMMARY_CRC_ERRORS]);
    EXPECT_EQ(before[BROX_HW_SUMMARY_PACKETS_DISCARDED], after[BROX_HW_SUMMARY_PACKETS_DISCARDED]);
    uint64_t detailed[BROX_HW_STAT_COUNT] = {};
    ASSERT_EQ(KEP_SUCCESS, BroxGetHwStatistics(node, detailed));
    EXPECT_EQ(received, detailed[BROX_HW_STAT_PORT_PACKETS_RECEIVED] - first[BROX_HW_STAT_PORT_PACKETS_RECEIVED]);
    EXPECT_EQ(sent, detailed[BROX_HW_STAT_PORT_PACKETS_TRANSMITTED] - first[BROX_HW_STAT_PORT_PACKETS_TRANSMITTED]);
    EXPECT_EQ(detailed[BROX_HW_STAT_PACKETS_RECEIVED], after[BROX_HW_SUMMARY_PACKETS_RECEIVED]);
    EXPECT_EQ(detailed[BROX_HW_STAT_CRC_ERRORS], after[BROX_HW_SUMMARY_CRC_ERRORS]);
    EXPECT_EQ(detailed[BROX_HW_STAT_PACKETS_DISCARDED], after[BROX_HW_SUMMARY_PACKETS_DISCARDED]);
    EXPECT_EQ(detailed[BROX_HW_STAT_PACKETS_TRANSMITTED], after[BROX_HW_SUMMARY_PACKETS_TRANSMITTED]);
    EXPECT_EQ(0u, BroxReleaseAdapter(node));
}

} // namespace
