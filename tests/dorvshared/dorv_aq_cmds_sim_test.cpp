// Admin-command wrappers of the 40-gigabit shared code against the
// simulated firmware: buffer flags, argument checks before sending, and the
// mapping of the firmware's return codes.
#include <gtest/gtest.h>

#include <vector>

#include "dorv_adminq.h"
#include "dorv_aq_cmds.h"
#include "dorv_common.h"
#include "dorv_nvm.h"
#include "dorv_sim_adapter.h"
#include "sim_fw_common.h"

namespace {

TEST(DorvAqCmdsSim, NvmReadFlagsFollowTheBufferSize)
{
    // 512 and 513 bytes sit on either side of the flag's limit: the longer read adds 0x0200 to the
    // 0x3000 that both reads carry.
    DorvSimAdapter adapter;
    ASSERT_NO_FATAL_FAILURE(DorvBringUp(adapter));
    dorv_hw &hw = adapter.Hw();
    ASSERT_EQ(dorv_acquire_nvm(&hw, DORV_RESOURCE_READ), DORV_SUCCESS);
    struct Row {
        uint16_t length;
        uint16_t flags;
    };
    for (const Row &row : {Row{512, 0x3000}, Row{513, 0x3200}}) {
        SCOPED_TRACE(row.length);
        std::vector<uint8_t> data(row.length);
        KEP_ADMINQ_DESCRIPTOR written = {};
        dorv_asq_cmd_details details = {};
        // The wrapper returns only a status, so the flags and length are checked on the descriptor
        // handed back through details.
        details.wb_desc = &written;
        ASSERT_EQ(dorv_aq_read_nvm(&hw, 0, 0x100, row.length, data.data(), true, &details), DORV_SUCCESS);
        // The mask drops the low four bits, so bits in that range cannot disturb the comparison.
        EXPECT_EQ(KepAdminQGetFlags(&written) & 0xFFF0, row.flags);
        EXPECT_EQ(KepAdminQGetDataLength(&written), row.length);
    }
    // The lock is given back while the admin queue still runs, before the shutdown.
    dorv_release_nvm(&hw);
    (void)dorv_shutdown_adminq(&hw);
}

TEST(DorvAqCmdsSim, OffsetsBeyondTheNvmAreRefusedBeforeSending)
{
    DorvSimAdapter adapter;
    ASSERT_NO_FATAL_FAILURE(DorvBringUp(adapter));
    dorv_hw &hw = adapter.Hw();
    SimDevice *device = adapter.Family().Device();
    // Clearing the log after bring-up makes the final empty check cover only the calls below.
    SimFwClearCommandLog(device);
    uint8_t data[2] = {};
    // 0x1000000 is one past 0xFFFFFF, the largest offset that fits in 24 bits.
    EXPECT_EQ(dorv_aq_read_nvm(&hw, 0, 0x1000000, 2, data, true, nullptr), DORV_ERR_PARAM);
    EXPECT_EQ(dorv_aq_erase_nvm(&hw, 0, 0x1000000, 2, true, nullptr), DORV_ERR_PARAM);
    EXPECT_EQ(dorv_aq_update_nvm(&hw, 0, 0x1000000, 2, data, true, DORV_NVM_PRESERVATION_NONE, nullptr),
              DORV_ERR_PARAM);
    // These two calls take no NVM offset; they show the same early refusal for other bad
    // arguments.
    EXPECT_EQ(dorv_aq_rearrange_nvm(&hw, 0x80, nullptr), DORV_ERR_PARAM);
    EXPECT_EQ(dorv_aq_discover_capabilities(&hw, data, sizeof data, nullptr, 0x000C, nullptr), DORV_ERR_PARAM);
    EXPECT_TRUE(SimFwCommandOrder(device).empty());
    (void)dorv_shutdown_adminq(&hw);
}

TEST(DorvAqCmdsSim, FirmwareReturnCodesBecomeStatuses)
{
    // The settings make a single NVM read answer busy: the first read below fails and the
    // identical second one succeeds.
    DorvSimAdapter adapter(0x1572, "port0.fw_busy = 1\nport0.fw_fault_opcode = 0x0701\n");
    ASSERT_NO_FATAL_FAILURE(DorvBringUp(adapter));
    dorv_hw &hw = adapter.Hw();
    ASSERT_EQ(dorv_acquire_nvm(&hw, DORV_RESOURCE_READ), DORV_SUCCESS);
    uint8_t data[2] = {};
    // Busy (12) is "not ready"; the code stays in the last send status.
    EXPECT_EQ(dorv_aq_read_nvm(&hw, 0, 0, 2, data, true, nullptr), DORV_ERR_NOT_READY);
    EXPECT_EQ(hw.aq.asq_last_status, DORV_AQ_RC_EBUSY);
    EXPECT_EQ(dorv_aq_read_nvm(&hw, 0, 0, 2, data, true, nullptr), DORV_SUCCESS);
    EXPECT_EQ(hw.aq.asq_last_status, DORV_AQ_RC_OK);
    // Already held (10) on a request is "already owned", with the time left.
    uint64_t timeLeft = 0;
    // The lock from dorv_acquire_nvm is still held, so this direct request meets an existing
    // owner. Releasing it earlier would remove the condition under test.
    EXPECT_EQ(dorv_aq_request_resource(&hw, DORV_NVM_RESOURCE_ID, DORV_RESOURCE_READ, 0, &timeLeft, nullptr),
              DORV_ERR_RESOURCE_ALREADY_OWNED);
    EXPECT_EQ(hw.aq.asq_last_status, DORV_AQ_RC_EACCES);
    dorv_release_nvm(&hw);
    // An opcode the firmware does not know (3) is "not implemented" for the OEM step.
    EXPECT_EQ(dorv_aq_oem_post_update(&hw, nullptr), DORV_ERR_NOT_IMPLEMENTED);
    EXPECT_EQ(hw.aq.asq_last_status, DORV_AQ_RC_ENOSYS);
    (void)dorv_shutdown_adminq(&hw);
}

TEST(DorvAqCmdsSim, FirmwareRegisterAccess)
{
    DorvSimAdapter adapter;
    ASSERT_NO_FATAL_FAILURE(DorvBringUp(adapter));
    dorv_hw &hw = adapter.Hw();
    ASSERT_EQ(dorv_aq_debug_write_register(&hw, 0x88000, 0x12345678, nullptr), DORV_SUCCESS);
    uint64_t value = 0;
    ASSERT_EQ(dorv_aq_debug_read_register(&hw, 0x88000, &value, nullptr), DORV_SUCCESS);
    // The value read is 64 bits wide but only 32 bits were written, so just the low half is
    // compared.
    EXPECT_EQ(value & 0xFFFFFFFFu, 0x12345678u);
    // A null result pointer is refused even though the same register was readable a moment ago.
    EXPECT_EQ(dorv_aq_debug_read_register(&hw, 0x88000, nullptr, nullptr), DORV_ERR_PARAM);
    (void)dorv_shutdown_adminq(&hw);
}
} // namespace
