// The 40-gigabit shared code's link operations against the simulated
// firmware: the link status of the port's module, the PHY capabilities,
// and flow control, which sends a new PHY configuration only when the
// pause abilities change.
#include <gtest/gtest.h>

#include "dorv_adminq.h"
#include "dorv_link.h"
#include "dorv_phy.h"
#include "dorv_services.h"
#include "dorv_sim_adapter.h"
#include "sim_fw_common.h"

namespace {

TEST(DorvLinkSim, LinkStatusOfThePortsModule)
{
    DorvSimAdapter adapter;
    ASSERT_NO_FATAL_FAILURE(DorvBringUp(adapter));
    dorv_hw &hw = adapter.Hw();
    hw.get_link_info = true;
    bool up = true;
    // No module in the port: the link is down and the media unknown.
    ASSERT_EQ(DORV_SUCCESS, dorv_get_link_status(&hw, &up));
    EXPECT_FALSE(up);
    EXPECT_FALSE(hw.get_link_info);
    EXPECT_EQ(DORV_MEDIA_TYPE_UNKNOWN, hw.media_type);
    EXPECT_EQ(0u, dorv_get_link_speed(&hw));
    (void)dorv_shutdown_adminq(&hw);
}

TEST(DorvLinkSim, FlowControlSendsAConfigurationOnlyForNewAbilities)
{
    // Second generation, the firmware's abilities 0x1F, requested transmit pause.
    struct Row {
        const char *name;
        bool atomic;
        uint64_t configurations;
    };
    const Row rows[] = {
        {"plain", false, 1},
        {"atomic restart", true, 1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        DorvSimAdapter adapter(0x37CE);
        ASSERT_NO_FATAL_FAILURE(DorvBringUp(adapter));
        dorv_hw &hw = adapter.Hw();
        ASSERT_EQ(DORV_MAC_GENERATION_2, hw.mac_type);
        SimDevice *device = adapter.Family().Device();
        SimFwClearCommandLog(device);
        hw.fc.requested_mode = DORV_FC_TX_PAUSE;
        uint8_t failures = 0xFF;
        ASSERT_EQ(DORV_SUCCESS, dorv_set_fc(&hw, &failures, row.atomic));
        EXPECT_EQ(0u, failures);
        EXPECT_EQ(row.configurations, SimFwCommandCount(device, DORV_AQC_OPC_SET_PHY_CONFIG));
        dorv_phy_capabilities caps = {};
        ASSERT_EQ(DORV_SUCCESS, dorv_aq_get_phy_capabilities(&hw, false, false, &caps, nullptr));
        EXPECT_EQ(0x1Du, caps.abilities);
        // Already 0x1D: only the link is refreshed.
        ASSERT_EQ(DORV_SUCCESS, dorv_set_fc(&hw, &failures, row.atomic));
        EXPECT_EQ(row.configurations, SimFwCommandCount(device, DORV_AQC_OPC_SET_PHY_CONFIG));
        EXPECT_LE(2u, SimFwCommandCount(device, DORV_AQC_OPC_GET_LINK_INFO));
        (void)dorv_shutdown_adminq(&hw);
    }
}

TEST(DorvLinkSim, ArgumentsRefusedBeforeSending)
{
    DorvSimAdapter adapter;
    ASSERT_NO_FATAL_FAILURE(DorvBringUp(adapter));
    dorv_hw &hw = adapter.Hw();
    SimDevice *device = adapter.Family().Device();
    SimFwClearCommandLog(device);
    uint32_t word = 0;
    EXPECT_EQ(DORV_ERR_PARAM, dorv_aq_get_phy_capabilities(&hw, false, false, nullptr, nullptr));
    EXPECT_EQ(DORV_ERR_PARAM, dorv_aq_set_phy_config(&hw, nullptr, nullptr));
    EXPECT_EQ(DORV_ERR_PARAM, dorv_aq_set_mac_config(&hw, 0, true, 0, false, nullptr));
    EXPECT_EQ(DORV_ERR_PARAM, dorv_aq_run_phy_activity(&hw, 16, 0x801B, &word, &word, nullptr, nullptr));
    EXPECT_TRUE(SimFwCommandOrder(device).empty());
    (void)dorv_shutdown_adminq(&hw);
}
} // namespace
