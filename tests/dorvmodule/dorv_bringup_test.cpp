// Bring-up and release of a simulated 40-gigabit adapter on the own-driver
// road, with each InitFlags bit the module tests.
#include "dorv_module_fixture.h"

#include "dorv_adminq.h"
#include "dorv_table.h"
#include "kepadminq.h"
#include "kepregister.h"

namespace {

TEST_F(DorvModuleTest, BringUpWithEachFlag)
{
    const struct {
        uint32_t Flags;
        bool AdminQueue;   // the module's admin queue runs after bring-up
        bool ToolsAq;      // NVM access through the Tools AQ
        uint32_t Stored;   // InitFlags the record keeps
    } rows[] = {
        {0x00000000u, false, false, 0x00000000u},
        {0x10000000u, true, false, 0x10000000u},
        {0x20000000u, true, true, 0x60000000u},
        {0x40000000u, true, true, 0x60000000u},
        {0x68001020u, true, true, 0x68001020u},
        {0x70000000u, true, false, 0x70000000u},
        // No queues are allocated to the PF: the transmit/receive bit goes.
        {0x80000000u, true, false, 0x00000000u},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Flags);
        ASSERT_EQ(0u, Open(row.Flags));
        EXPECT_EQ(row.Stored, Record()->InitFlags);
        EXPECT_EQ(KEP_MAC_TYPE_40G_GENERATION_1, Record()->MacType);
        EXPECT_EQ(row.AdminQueue, Hw()->admin_queue_running);
        EXPECT_EQ(row.ToolsAq, Hw()->use_tools_aq);
        EXPECT_TRUE(Hw()->adapter_stopped);
        EXPECT_EQ(Record(), Hw()->back);
        if (row.AdminQueue) {
            EXPECT_EQ(1u, Hw()->aq.api_maj_ver);
            EXPECT_EQ(15u, Hw()->aq.api_min_ver);
            // The device capabilities were read.
            EXPECT_NE(0u, Hw()->dev_caps.valid_functions);
        }
        Close();
    }
}

TEST_F(DorvModuleTest, ReturnAtOnceAllocatesNothing)
{
    EXPECT_EQ(1u, Open(0x4));
    EXPECT_EQ(nullptr, Handle());
}

TEST_F(DorvModuleTest, ReleaseShutsTheAdminQueueDownAndClearsTheToolsAq)
{
    ASSERT_EQ(0u, Open(0x68001020u));
    EXPECT_EQ(0u, Register(DORV_GL_ATQLEN));
    Close();
    EXPECT_EQ(0u, Register(DORV_GL_ATQLEN));
    EXPECT_EQ(0u, Register(DORV_GL_ARQLEN));
}

} // namespace
