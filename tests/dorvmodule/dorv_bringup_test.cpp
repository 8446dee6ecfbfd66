// Bring-up and release of a simulated 40-gigabit adapter on the own-driver
// road, with each InitFlags bit the module tests.
#include "dorv_module_fixture.h"

#include "dorv_adminq.h"
#include "dorv_table.h"
#include "kepadminq.h"
#include "kepregister.h"
#include "keposspec.h"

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

TEST_F(DorvModuleTest, BringUpFlagsOfRegisterAccessAndTheFirmwareApi)
{
    // Registers through PCI configuration I/O, which this device does not
    // allow: the own-driver road fails.
    EXPECT_EQ(KEP_STATUS_ADAPTER_INITIALIZATION_FAILED, Open(0x10000002u));
    EXPECT_EQ(nullptr, Handle());
    // A newer firmware API major version is accepted at admin-queue start.
    ASSERT_EQ(0u, Open(0x10000020u));
    EXPECT_TRUE(Hw()->accept_newer_api);
    Close();
    ASSERT_EQ(0u, Open(0x10000000u));
    EXPECT_FALSE(Hw()->accept_newer_api);
    // Memory space and bus mastering off: bring-up without the bit leaves them.
    const KEP_DEVICE_LOCATION location = Record()->DeviceLocation;
    uint32_t command = 0;
    ASSERT_EQ(0u, _KepOsSpecReadPciConfigDword(&location, 1, &command));
    ASSERT_EQ(0u, _KepOsSpecWritePciConfigDword(&location, 1, command & ~0x6u));
    ASSERT_EQ(0u, Open(0x10000000u));
    ASSERT_EQ(0u, _KepOsSpecReadPciConfigDword(&location, 1, &command));
    EXPECT_EQ(0u, command & 0x6u);
    Close();
    // Memory space and bus mastering on in the PCI command register.
    ASSERT_EQ(0u, Open(0x18000000u));
    ASSERT_EQ(0u, _KepOsSpecReadPciConfigDword(&Record()->DeviceLocation, 1, &command));
    EXPECT_EQ(0x6u, command & 0x6u);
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
