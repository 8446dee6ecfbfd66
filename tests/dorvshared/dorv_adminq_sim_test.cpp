// The 40-gigabit admin queue and NVM access against the simulated firmware
// through the access layer: bring-up, version retries, critical-error
// recovery, the NVM lock, Shadow RAM reads by both roads, sector-split
// writes, the checksum and the protected blocks.
#include <gtest/gtest.h>

#include "dorv_adminq.h"
#include "dorv_aq_cmds.h"
#include "dorv_common.h"
#include "dorv_nvm.h"
#include "dorv_sim_adapter.h"
#include "sim_control.h"

namespace {

TEST(DorvAdminQSim, QueueComesUpAndGoesDown)
{
    DorvSimAdapter adapter;
    ASSERT_TRUE(adapter.Ok()) << adapter.Error();
    dorv_hw &hw = adapter.Hw();
    ASSERT_EQ(dorv_init_shared_code(&hw), DORV_SUCCESS);
    ASSERT_EQ(dorv_init_adminq(&hw), DORV_SUCCESS);
    EXPECT_EQ(hw.aq.asq.count, 32);
    EXPECT_EQ(hw.aq.arq.count, 32);
    EXPECT_NE(adapter.Register(DORV_PF_ATQLEN) & DORV_AQ_LEN_ENABLE, 0u);
    EXPECT_EQ(hw.aq.api_maj_ver, 1);
    EXPECT_NE(hw.aq.fw_maj_ver, 0);
    EXPECT_NE(hw.flags, 0u);
    EXPECT_NE(hw.nvm_version, 0);
    EXPECT_NE(hw.eetrack, 0u);
    EXPECT_EQ(dorv_shutdown_adminq(&hw), DORV_SUCCESS);
    EXPECT_EQ(hw.aq.asq.count, 0);
    EXPECT_EQ(adapter.Register(DORV_PF_ATQLEN), 0u);
}
} // namespace
