// Port options of a simulated 100-gigabit adapter read and set through the
// shared code's port-option commands, the same commands and the same
// firmware state the port-configuration tool uses.
#include <string>

#include "sim_fw100_portopt.h"
#include "sivo_brought_up.h"
#include "sivo_port_cmds.h"

namespace {

class SivoPortOptions : public SivoBroughtUp {
protected:
    struct Answer {
        sivo_status Status = SIVO_SUCCESS;
        uint8_t Count = SIVO_AQC_PORT_OPT_MAX;
        sivo_aqc_get_port_options_elem Options[SIVO_AQC_PORT_OPT_MAX] = {};
        uint8_t Active = 0xFF, Pending = 0xFF;
        bool ActiveValid = false, PendingValid = false;
    };
    Answer Get(uint8_t Lport = 0)
    {
        Answer a;
        a.Status = sivo_aq_get_port_options(hw_, a.Options, &a.Count, Lport, true, &a.Active, &a.ActiveValid,
                                            &a.Pending, &a.PendingValid);
        return a;
    }
};

TEST_F(SivoPortOptions, ReadAndSetThroughTheFirmwaresCommands)
{
    Answer a = Get();
    ASSERT_EQ(SIVO_SUCCESS, a.Status);
    // The default set: 2x100, 2x50, 4x25, 8x10, 1x100 and an invalid 4x50; 2x100 active.
    ASSERT_EQ(6, a.Count);
    EXPECT_TRUE(a.ActiveValid);
    EXPECT_EQ(0, a.Active);
    EXPECT_FALSE(a.PendingValid);
    const uint8_t pmds[] = {2, 2, 4, 8, 1, 4};
    const uint8_t speeds[] = {7, 6, 5, 4, 7, 6};
    for (uint8_t i = 0; i < a.Count; i++) {
        SCOPED_TRACE(static_cast<int>(i));
        EXPECT_EQ(pmds[i], a.Options[i].pmd);
        EXPECT_EQ(speeds[i], a.Options[i].max_lane_speed);
    }

    // Selecting 4x25 makes it pending, as the firmware keeps it for the next reset.
    ASSERT_EQ(SIVO_SUCCESS, sivo_aq_set_port_option(hw_, 0, true, 2));
    a = Get();
    ASSERT_EQ(SIVO_SUCCESS, a.Status);
    EXPECT_TRUE(a.PendingValid);
    EXPECT_EQ(2, a.Pending);
    EXPECT_EQ(0, a.Active);
    const SimFw100PortOptions state = SimFw100LoadPortOptions(SivoSimDevice());
    EXPECT_TRUE(state.pendingValid);
    EXPECT_EQ(2, state.pending);
    // Selecting the active option again withdraws the pending one.
    ASSERT_EQ(SIVO_SUCCESS, sivo_aq_set_port_option(hw_, 0, true, 0));
    EXPECT_FALSE(Get().PendingValid);
    // An option the firmware does not offer is its refusal.
    EXPECT_EQ(SIVO_ERR_AQ_ERROR, sivo_aq_set_port_option(hw_, 0, true, 9));
    EXPECT_EQ(3u, SimFwCommandCount(SivoSimDevice(), SIVO_AQC_OPC_GET_PORT_OPTIONS));
    EXPECT_EQ(3u, SimFwCommandCount(SivoSimDevice(), SIVO_AQC_OPC_SET_PORT_OPTION));
}

TEST_F(SivoPortOptions, BadArgumentsAreRefusedBeforeSending)
{
    Answer a;
    a.Count = 14;
    EXPECT_EQ(SIVO_ERR_PARAM, sivo_aq_get_port_options(hw_, a.Options, &a.Count, 0, true, &a.Active, &a.ActiveValid,
                                                       &a.Pending, &a.PendingValid));
    EXPECT_EQ(SIVO_ERR_PARAM, Get(SIVO_MAX_PORTS).Status);
    EXPECT_EQ(SIVO_ERR_PARAM, sivo_aq_set_port_option(hw_, 0, true, 15));
    EXPECT_EQ(SIVO_ERR_PARAM, sivo_aq_set_port_option(hw_, SIVO_MAX_PORTS, true, 1));
    EXPECT_EQ(0u, SimFwCommandCount(SivoSimDevice(), SIVO_AQC_OPC_GET_PORT_OPTIONS));
    EXPECT_EQ(0u, SimFwCommandCount(SivoSimDevice(), SIVO_AQC_OPC_SET_PORT_OPTION));
}

} // namespace
