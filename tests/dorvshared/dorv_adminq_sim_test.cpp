// The 40-gigabit admin queue and NVM access against the simulated firmware
// through the access layer: bring-up, version retries, critical-error
// recovery, the NVM lock, Shadow RAM reads by both roads, sector-split
// writes, the checksum and the protected blocks.
#include <gtest/gtest.h>

#include <vector>

#include "debug_capture.h"
#include "dorv_adminq.h"
#include "dorv_aq_cmds.h"
#include "dorv_common.h"
#include "dorv_nvm.h"
#include "dorv_osdep.h"
#include "dorv_sim_adapter.h"
#include "kepdebugcategories.h"
#include "sim_control.h"
#include "sim_fw_common.h"

namespace {
constexpr uint16_t kFirstGeneration = 0x1572;
constexpr uint16_t kSecondGeneration = 0x37D0;
// SimClockNow counts nanoseconds of simulated time; the bounds below are written in milliseconds
// times this.
constexpr uint64_t kNanosecondsPerMillisecond = 1000000;


// Counts the commands the firmware received with this opcode, from the start or from the last
// SimFwClearCommandLog.
uint64_t Commands(DorvSimAdapter &adapter, uint16_t opcode)
{
    return SimFwCommandCount(adapter.Family().Device(), opcode);
}

TEST(DorvAdminQSim, QueueComesUpAndGoesDown)
{
    DorvSimAdapter adapter;
    ASSERT_NO_FATAL_FAILURE(DorvBringUp(adapter));
    dorv_hw &hw = adapter.Hw();
    EXPECT_EQ(hw.aq.asq.count, 32);
    EXPECT_EQ(hw.aq.arq.count, 32);
    EXPECT_NE(adapter.Register(DORV_PF_ATQLEN) & DORV_AQ_LEN_ENABLE, 0u);
    EXPECT_EQ(hw.aq.api_maj_ver, 1);
    EXPECT_EQ(hw.aq.api_min_ver, 15);
    EXPECT_EQ(hw.aq.fw_maj_ver, 8);
    EXPECT_EQ(hw.flags, 0xFEu);
    EXPECT_EQ(hw.nvm_version, 0x6001);
    EXPECT_EQ(hw.eetrack, 0x80003A2Bu);
    // The send ring is already up, and setting it up a second time is refused instead of replacing
    // the live ring. The shutdown of a ring that is down, at the end of the test, is refused in
    // the same way.
    EXPECT_EQ(dorv_aq_init_send_queue(&hw), DORV_ERR_NOT_READY);

    // The capability lists, with the ports read through the firmware.
    std::vector<uint8_t> list(4096);
    uint16_t needed = 0;
    ASSERT_EQ(dorv_aq_discover_capabilities(&hw, list.data(), static_cast<uint16_t>(list.size()), &needed,
                                            DORV_AQC_OPC_LIST_DEV_CAPABILITIES, nullptr),
              DORV_SUCCESS);
    EXPECT_NE(hw.num_ports, 0);
    EXPECT_EQ(hw.dev_caps.rx_buf_chain_len, 5u);

    EXPECT_EQ(dorv_shutdown_adminq(&hw), DORV_SUCCESS);
    // An entry count of 0 is the mark of a ring that is down; the tests below rely on it too.
    EXPECT_EQ(hw.aq.asq.count, 0);
    EXPECT_EQ(adapter.Register(DORV_PF_ATQLEN), 0u);
    // On the PF's own queue the firmware is told of the shutdown, which has to happen while the
    // send ring still works.
    EXPECT_EQ(Commands(adapter, DORV_AQC_OPC_QUEUE_SHUTDOWN), 1u);
    EXPECT_EQ(dorv_aq_shutdown_send_queue(&hw), DORV_ERR_NOT_READY);
}

TEST(DorvAdminQSim, EventsAndWrapOfTheSendRing)
{
    DorvSimAdapter adapter;
    ASSERT_NO_FATAL_FAILURE(DorvBringUp(adapter));
    dorv_hw &hw = adapter.Hw();
    // More commands than entries: next-to-use wraps and the ring keeps working.
    for (int i = 0; i < 40; i++) {
        KEP_ADMINQ_DESCRIPTOR desc;
        dorv_fill_default_cmd_desc(&desc, DORV_AQC_OPC_GET_VERSION);
        ASSERT_EQ(dorv_aq_send_cmd(&hw, &desc, nullptr, 0, nullptr), DORV_SUCCESS) << i;
    }
    KEP_ADMINQ_DESCRIPTOR unknown;
    dorv_fill_default_cmd_desc(&unknown, 0x0FFF);
    EXPECT_EQ(dorv_aq_send_cmd(&hw, &unknown, nullptr, 0, nullptr), DORV_ERR_ADMIN_QUEUE_ERROR);
    // The returned status says only that the firmware refused the command; its own reason is kept
    // in asq_last_status.
    EXPECT_EQ(hw.aq.asq_last_status, DORV_AQ_RC_ENOSYS);

    uint8_t message[64] = {};
    dorv_arq_event_info event = {};
    event.buf_len = sizeof message;
    event.msg_buf = message;
    uint16_t pending = 7;
    // An empty receive ring has a status of its own, so a polling caller can tell it from a
    // failure.
    EXPECT_EQ(dorv_receive_arq_event(&hw, &event, &pending), DORV_ERR_ADMIN_QUEUE_NO_WORK);
    EXPECT_EQ(pending, 0);
    // A buffer of exactly the send buffer size passes; one byte more is refused.
    std::vector<uint8_t> big(4097);
    KEP_ADMINQ_DESCRIPTOR desc;
    dorv_fill_default_cmd_desc(&desc, DORV_AQC_OPC_GET_VERSION);
    DebugCapture log(KEP_DEBUG_SHARED_CODE);
    EXPECT_EQ(dorv_aq_send_command(&hw, &desc, big.data(), 4097, nullptr), DORV_ERR_INVALID_SIZE);
    EXPECT_NE(log.Text().find("AQTX: Invalid buffer size: 4097.\n"), std::string::npos);
    // Filled anew, so that nothing from the refused call is carried into the next one.
    dorv_fill_default_cmd_desc(&desc, DORV_AQC_OPC_GET_VERSION);
    EXPECT_EQ(dorv_aq_send_command(&hw, &desc, big.data(), 4096, nullptr), DORV_SUCCESS);
    (void)dorv_shutdown_adminq(&hw);
}
} // namespace

namespace {
TEST(DorvAdminQSim, VersionQueryRetriesAfterTimeouts)
{
    DorvSimAdapter adapter(kFirstGeneration, "port0.fw_no_answer = 2\n");
    ASSERT_TRUE(adapter.Ok()) << adapter.Error();
    dorv_hw &hw = adapter.Hw();
    ASSERT_EQ(dorv_init_shared_code(&hw), DORV_SUCCESS);
    // The clock is read after the shared code is set up, so only the admin queue's bring-up is
    // timed.
    uint64_t start = SimClockNow();
    ASSERT_EQ(dorv_init_adminq(&hw), DORV_SUCCESS);
    uint64_t elapsed = SimClockNow() - start;
    // Two queries without an answer and the third that succeeds.
    EXPECT_EQ(Commands(adapter, DORV_AQC_OPC_GET_VERSION), 3u);
    // Two send time-outs of 500 ms, each followed by 100 ms before the restart.
    EXPECT_GE(elapsed, 1200 * kNanosecondsPerMillisecond);
    // 2 x (500 + 100) ms makes 1200; the 100 ms on top leave room for the rest of the bring-up. A
    // third time-out would already bring it to 1800.
    EXPECT_LT(elapsed, 1300 * kNanosecondsPerMillisecond);
    EXPECT_EQ(hw.aq.fw_maj_ver, 8);
    (void)dorv_shutdown_adminq(&hw);
}

TEST(DorvAdminQSim, TenTimeoutsLeaveBothRingsDown)
{
    DorvSimAdapter adapter(kFirstGeneration, "port0.fw_no_answer = 10\n");
    ASSERT_TRUE(adapter.Ok()) << adapter.Error();
    dorv_hw &hw = adapter.Hw();
    ASSERT_EQ(dorv_init_shared_code(&hw), DORV_SUCCESS);
    DebugCapture log(KEP_DEBUG_SHARED_CODE);
    EXPECT_EQ(dorv_init_adminq(&hw), DORV_ERR_ADMIN_QUEUE_TIMEOUT);
    // The firmware would have answered an eleventh query, so a count of 10 shows that the driver
    // stops at ten tries.
    EXPECT_EQ(Commands(adapter, DORV_AQC_OPC_GET_VERSION), 10u);
    EXPECT_EQ(hw.aq.asq.count, 0);
    EXPECT_EQ(hw.aq.arq.count, 0);
    // Giving up must leave nothing enabled: a length register still set would let the device go on
    // using rings the driver has dropped.
    EXPECT_EQ(adapter.Register(DORV_PF_ATQLEN), 0u);
    EXPECT_EQ(adapter.Register(DORV_PF_ARQLEN), 0u);
    EXPECT_NE(log.Text().find("AQTX: Writeback timeout.\n"), std::string::npos);
}

TEST(DorvAdminQSim, CriticalErrorOnTheToolsQueueIsRecovered)
{
    DorvSimAdapter adapter(kFirstGeneration, "port0.fw_critical = 1\n");
    ASSERT_TRUE(adapter.Ok()) << adapter.Error();
    dorv_hw &hw = adapter.Hw();
    // Set before the set-up, because it decides which registers the rings use: the DORV_GL ones
    // here, while the PF's stay at 0.
    hw.use_tools_aq = true;
    ASSERT_EQ(dorv_init_shared_code(&hw), DORV_SUCCESS);
    DebugCapture log(KEP_DEBUG_SHARED_CODE);
    uint64_t start = SimClockNow();
    // The first version query meets the critical error; the recovery waits,
    // checks the Tools AQ is still ours, restarts the rings, asks the
    // version and sends the command again.
    ASSERT_EQ(dorv_init_adminq(&hw), DORV_SUCCESS);
    EXPECT_GE(SimClockNow() - start, 500 * kNanosecondsPerMillisecond);
    EXPECT_NE(log.Text().find("AQTX: AQ Critical error.\n"), std::string::npos);
    // The query that met the error, the one the recovery sends itself, and the first one sent
    // again.
    EXPECT_EQ(Commands(adapter, DORV_AQC_OPC_GET_VERSION), 3u);
    EXPECT_EQ(hw.aq.fw_maj_ver, 8);
    EXPECT_NE(adapter.Register(DORV_GL_ATQLEN) & DORV_AQ_LEN_ENABLE, 0u);
    // The restart also has to clear the error bit, or the next command would take the old error
    // for a new one.
    EXPECT_EQ(adapter.Register(DORV_GL_ATQLEN) & DORV_AQ_LEN_CRITICAL, 0u);
    EXPECT_EQ(adapter.Register(DORV_PF_ATQLEN), 0u);
    EXPECT_EQ(dorv_shutdown_adminq(&hw), DORV_SUCCESS);
    // In Tools AQ mode the shut-down leaves the registers to their owner.
    EXPECT_EQ(Commands(adapter, DORV_AQC_OPC_QUEUE_SHUTDOWN), 0u);
}

// The same fault as in the test before, but without the Tools AQ: there is no recovery and, unlike
// after a time-out, no second query. The bring-up fails and the ring is taken down.
TEST(DorvAdminQSim, CriticalErrorOnThePfQueueIsReported)
{
    DorvSimAdapter adapter(kFirstGeneration, "port0.fw_critical = 1\n");
    ASSERT_TRUE(adapter.Ok()) << adapter.Error();
    dorv_hw &hw = adapter.Hw();
    ASSERT_EQ(dorv_init_shared_code(&hw), DORV_SUCCESS);
    EXPECT_EQ(dorv_init_adminq(&hw), DORV_ERR_ADMIN_QUEUE_CRITICAL_ERROR);
    EXPECT_EQ(Commands(adapter, DORV_AQC_OPC_GET_VERSION), 1u);
    EXPECT_EQ(hw.aq.asq.count, 0);
}

TEST(DorvNvmSim, LockWithAForeignHolderTimesOutOnTheVirtualClock)
{
    // The other holder keeps the lock for 100000 ms, far longer than the driver is willing to
    // wait.
    DorvSimAdapter adapter(kFirstGeneration, "port0.nvm_owner = 100000\n");
    ASSERT_TRUE(adapter.Ok()) << adapter.Error();
    dorv_hw &hw = adapter.Hw();
    ASSERT_EQ(dorv_init_shared_code(&hw), DORV_SUCCESS);
    ASSERT_EQ(dorv_init_adminq(&hw), DORV_SUCCESS); // its identity reads are skipped after 18 s
    // Bring-up succeeds without the lock; what shows that the identity was not read is the version
    // of 0.
    EXPECT_EQ(hw.nvm_version, 0);
    // The bring-up has polled for the lock as well; its requests would otherwise be counted with
    // those of the call below.
    SimFwClearCommandLog(adapter.Family().Device());
    DebugCapture log(KEP_DEBUG_SHARED_CODE);
    uint64_t start = SimClockNow();
    EXPECT_EQ(dorv_acquire_nvm(&hw, DORV_RESOURCE_READ), DORV_ERR_NOT_READY);
    uint64_t elapsed = SimClockNow() - start;
    EXPECT_GE(elapsed, 18000 * kNanosecondsPerMillisecond);
    EXPECT_LT(elapsed, 18100 * kNanosecondsPerMillisecond);
    // No lock was granted, so no expiry time may be left in the record.
    EXPECT_EQ(hw.nvm.hw_semaphore_timeout, 0u);
    EXPECT_EQ(hw.aq.asq_last_status, DORV_AQ_RC_EBUSY);
    // One request every 10 ms.
    uint64_t requests = Commands(adapter, DORV_AQC_OPC_REQUEST_RESOURCE);
    // 18000 ms at one request every 10 ms make about 1800; the bounds allow for the time the
    // commands themselves take.
    EXPECT_GE(requests, 1790u);
    EXPECT_LE(requests, 1802u);
    // The holder keeps it for 100 s from the first request (the bring-up's,
    // which gave up after 18 s): about 82 s are left now, 64 s at the end.
    std::string text = log.Text();
    // Only the leading digit is compared, since the exact number of milliseconds depends on how
    // long the bring-up took: 100 - 18 = 82 s at the first refusal, 82 - 18 = 64 s at the last.
    EXPECT_NE(text.find("NVM acquire type 1 failed time_left=8"), std::string::npos) << text;
    EXPECT_NE(text.find("NVM acquire timed out, wait 6"), std::string::npos) << text;
    EXPECT_NE(text.find(" ms before trying again. status=-63 aq_err=12\n"), std::string::npos) << text;
    (void)dorv_shutdown_adminq(&hw);
}

TEST(DorvNvmSim, LockIsGrantedWhenTheForeignHolderLetsGo)
{
    DorvSimAdapter adapter(kFirstGeneration, "port0.nvm_owner = 5000\n");
    ASSERT_TRUE(adapter.Ok()) << adapter.Error();
    dorv_hw &hw = adapter.Hw();
    ASSERT_EQ(dorv_init_shared_code(&hw), DORV_SUCCESS);
    uint64_t start = SimClockNow();
    ASSERT_EQ(dorv_init_adminq(&hw), DORV_SUCCESS);
    uint64_t elapsed = SimClockNow() - start;
    // Here the lock comes free within the 18 s, so the bring-up waits just as long as the holder
    // keeps it.
    EXPECT_GE(elapsed, 5000 * kNanosecondsPerMillisecond);
    EXPECT_LT(elapsed, 5100 * kNanosecondsPerMillisecond);
    EXPECT_EQ(hw.nvm_version, 0x6001); // read under the lock once it was granted
    // Taken again while held: released, then requested once more.
    ASSERT_EQ(dorv_acquire_nvm(&hw, DORV_RESOURCE_WRITE), DORV_SUCCESS);
    // Cleared after the first acquisition, so the order below holds the commands of the second one
    // alone.
    SimFwClearCommandLog(adapter.Family().Device());
    ASSERT_EQ(dorv_acquire_nvm(&hw, DORV_RESOURCE_WRITE), DORV_SUCCESS);
    std::vector<uint16_t> order = SimFwCommandOrder(adapter.Family().Device());
    std::vector<uint16_t> expected = {DORV_AQC_OPC_REQUEST_RESOURCE, DORV_AQC_OPC_RELEASE_RESOURCE,
                                      DORV_AQC_OPC_REQUEST_RESOURCE};
    EXPECT_EQ(order, expected);
    uint32_t timer = adapter.Register(DORV_GLVFGEN_TIMER);
    // The expiry is an absolute reading of the device's timer, so what is left is the difference
    // to the timer now. It has to exceed 179000 x 1000 ticks, just after the write lock was
    // granted.
    EXPECT_GT(hw.nvm.hw_semaphore_timeout - timer, 179000u * 1000u);
    // Comes before the shutdown, because the release is itself a command on the send ring.
    dorv_release_nvm(&hw);
    (void)dorv_shutdown_adminq(&hw);
}
} // namespace

namespace {
TEST(DorvAdminQSim, ReceiveBuffersLongerThan512BytesAreMarkedLarge)
{
    // The two sides of the limit: 512 is the last size without the mark, 513 the first with it.
    for (uint16_t size : {512, 513}) {
        SCOPED_TRACE(size);
        DorvSimAdapter adapter;
        ASSERT_TRUE(adapter.Ok()) << adapter.Error();
        dorv_hw &hw = adapter.Hw();
        // Has to be set before the bring-up, which fills the receive ring with buffers of this
        // size.
        hw.aq.arq_buf_size = size;
        ASSERT_EQ(dorv_init_shared_code(&hw), DORV_SUCCESS);
        ASSERT_EQ(dorv_init_adminq(&hw), DORV_SUCCESS);
        KEP_ADMINQ_DESCRIPTOR slot = {};
        // Reads the first descriptor out of the ring memory itself, as the device would see it.
        dorv_memcpy(&slot, hw.aq.arq.desc_buf.va, sizeof slot, DORV_DMA_TO_NONDMA);
        // The two values differ by 0x0200, the mark for a large buffer.
        EXPECT_EQ(KepAdminQGetFlags(&slot), size > 512 ? 0x1200 : 0x1000);
        EXPECT_EQ(KepAdminQGetDataLength(&slot), size);
        EXPECT_EQ(KepAdminQGetBufferAddress(&slot), hw.aq.arq.r[0].pa);
        (void)dorv_shutdown_adminq(&hw);
    }
}
} // namespace

namespace {
TEST(DorvAdminQSim, LastEntryWrapsToSlotZeroAndHeadOverrunIsRefused)
{
    DorvSimAdapter adapter;
    ASSERT_NO_FATAL_FAILURE(DorvBringUp(adapter));
    dorv_hw &hw = adapter.Hw();
    KEP_ADMINQ_DESCRIPTOR desc;
    // Brings next-to-use to 31, the last of the 32 entries, whatever number of commands the
    // bring-up has sent.
    while (hw.aq.asq.next_to_use != 31) {
        dorv_fill_default_cmd_desc(&desc, DORV_AQC_OPC_GET_VERSION);
        ASSERT_EQ(dorv_aq_send_cmd(&hw, &desc, nullptr, 0, nullptr), DORV_SUCCESS);
    }
    dorv_fill_default_cmd_desc(&desc, DORV_AQC_OPC_GET_VERSION);
    ASSERT_EQ(dorv_aq_send_cmd(&hw, &desc, nullptr, 0, nullptr), DORV_SUCCESS);
    EXPECT_EQ(hw.aq.asq.next_to_use, 0);
    // The tail register takes the wrapped index: 31 + 1 = 32 becomes 0.
    EXPECT_EQ(adapter.Register(DORV_PF_ATQT), 0u);

    // A head at or beyond the entry count: refused before anything is written.
    adapter.WriteRegister(DORV_PF_ATQH, 32);
    // Makes sure that the simulated register kept the value; otherwise the refusal below would
    // prove nothing.
    ASSERT_EQ(adapter.Register(DORV_PF_ATQH), 32u);
    DebugCapture log(KEP_DEBUG_SHARED_CODE);
    dorv_fill_default_cmd_desc(&desc, DORV_AQC_OPC_GET_VERSION);
    EXPECT_EQ(dorv_aq_send_cmd(&hw, &desc, nullptr, 0, nullptr), DORV_ERR_ADMIN_QUEUE_FULL);
    EXPECT_NE(log.Text().find("AQTX: head overrun at 32\n"), std::string::npos);
    // Neither the index nor the tail has moved, so the device was given no descriptor to work on.
    EXPECT_EQ(hw.aq.asq.next_to_use, 0);
    EXPECT_EQ(adapter.Register(DORV_PF_ATQT), 0u);
    (void)dorv_shutdown_adminq(&hw);
}
} // namespace
