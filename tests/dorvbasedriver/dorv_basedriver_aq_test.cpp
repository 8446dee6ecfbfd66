// The 40-gigabit module's admin commands on the base-driver road: bring-up
// in driverless mode, one command with its write-back and data, the driver's
// busy answers and a command the firmware refuses.
#include "dorv_basedriver_fixture.h"

#include "debug_capture.h"
#include "dorv_aq_cmds.h"
#include "dorv_basedriver.h"

TEST_F(DorvBaseDriverTest, BringUpReachesTheFirmwareThroughTheDriver)
{
    DebugCapture capture(0xFFFFFFFFu);
    ASSERT_EQ(0u, Open(0x68001020u)) << capture.Text();
}

// The driver's register reads failing do not stop the bring-up: its facts
// come from the firmware.
TEST_F(DorvBaseDriverTest, BringUpWithoutRegisterReads)
{
    StartHost("port0.register_read_fail = all\n");
    DebugCapture capture(0xFFFFFFFFu);
    EXPECT_EQ(0u, Open(0x68001020u)) << capture.Text();
}
