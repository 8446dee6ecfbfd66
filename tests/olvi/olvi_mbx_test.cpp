// The posted mailbox transfers that the default mailbox table installs:
// how long they poll, what a poll that runs out leaves behind, and that a
// transfer is never made after a failed wait.
#include <gtest/gtest.h>

#include <string>

#include "fumo_api.h"
#include "fumo_mbx.h"
#include "sim_control.h"

namespace {

// What the fake mailbox operations saw, and how many "no" answers the check
// gives before it says "yes".
struct MailboxLog {
    uint32_t NoAnswers = 0;
    uint32_t Checks = 0;
    uint32_t Reads = 0;
    uint32_t Writes = 0;
    int32_t WriteStatus = FUMO_SUCCESS;
};
MailboxLog g_log;

int32_t Check(fumo_hw *, uint16_t)
{
    g_log.Checks++;
    return g_log.Checks > g_log.NoAnswers ? FUMO_SUCCESS : FUMO_ERR_MBX;
}

int32_t Read(fumo_hw *, uint32_t *, uint16_t, uint16_t)
{
    g_log.Reads++;
    return FUMO_SUCCESS;
}

int32_t Write(fumo_hw *, uint32_t *, uint16_t, uint16_t)
{
    g_log.Writes++;
    return g_log.WriteStatus;
}

class OlviPostedMailboxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SimClockUseVirtual(true);
        g_log = MailboxLog();
        fumo_init_mbx_ops_generic(&hw_);
        hw_.mbx.ops.read = Read;
        hw_.mbx.ops.write = Write;
        hw_.mbx.ops.check_for_msg = Check;
        hw_.mbx.ops.check_for_ack = Check;
        hw_.mbx.size = 16;
        hw_.mbx.usec_delay = 500;
    }
    void TearDown() override { SimClockUseVirtual(false); }

    fumo_hw hw_{};
};

TEST_F(OlviPostedMailboxTest, TheDefaultTableInstallsThePostedTransfers)
{
    EXPECT_EQ(fumo_read_posted_mbx, hw_.mbx.ops.read_posted);
    EXPECT_EQ(fumo_write_posted_mbx, hw_.mbx.ops.write_posted);
}

TEST_F(OlviPostedMailboxTest, BeforeAResetPostedTransfersFailAtOnce)
{
    uint32_t msg[1] = {0x01};
    hw_.mbx.timeout = 0;
    const uint64_t start = SimClockNow();
    EXPECT_EQ(FUMO_ERR_MBX, fumo_write_posted_mbx(&hw_, msg, 1, 0));
    EXPECT_EQ(FUMO_ERR_MBX, fumo_read_posted_mbx(&hw_, msg, 1, 0));
    EXPECT_EQ(0u, g_log.Writes);
    EXPECT_EQ(0u, g_log.Reads);
    EXPECT_EQ(0u, g_log.Checks);
    EXPECT_EQ(start, SimClockNow());
}

TEST_F(OlviPostedMailboxTest, APollWaitsTheIntervalBetweenChecksUpToTheLimit)
{
    struct Case {
        const char *Name;
        uint32_t NoAnswers;
        int32_t Expected;
        uint32_t Checks;
        uint32_t LimitAfter;
        uint32_t Reads;
    };
    // Poll limit 3: three checks, a wait after each "no" but the last.
    const Case cases[] = {
        {"message at once", 0, FUMO_SUCCESS, 1, 3, 1},
        {"after one wait", 1, FUMO_SUCCESS, 2, 3, 1},
        {"on the last check", 2, FUMO_SUCCESS, 3, 3, 1},
        {"never", 3, FUMO_ERR_MBX, 3, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        g_log = MailboxLog();
        g_log.NoAnswers = c.NoAnswers;
        hw_.mbx.timeout = 3;
        uint32_t msg[3] = {};
        const uint64_t start = SimClockNow();
        EXPECT_EQ(c.Expected, fumo_read_posted_mbx(&hw_, msg, 3, 0));
        const uint64_t waits = c.Checks - 1;
        // Whole microseconds: the virtual clock ends each wait just past its target.
        EXPECT_EQ(waits * hw_.mbx.usec_delay, (SimClockNow() - start) / 1000u);
        EXPECT_EQ(c.Checks, g_log.Checks);
        EXPECT_EQ(c.LimitAfter, hw_.mbx.timeout);
        EXPECT_EQ(c.Reads, g_log.Reads);
    }
}

TEST_F(OlviPostedMailboxTest, APostedWriteWaitsForTheAcknowledgementOnlyAfterAGoodWrite)
{
    struct Case {
        const char *Name;
        int32_t WriteStatus;
        uint32_t NoAnswers;
        int32_t Expected;
        uint32_t Checks;
    };
    const Case cases[] = {
        {"acknowledged", FUMO_SUCCESS, 1, FUMO_SUCCESS, 2},
        {"never acknowledged", FUMO_SUCCESS, 10, FUMO_ERR_MBX, 4},
        {"write failed", FUMO_ERR_MBX, 0, FUMO_ERR_MBX, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        g_log = MailboxLog();
        g_log.WriteStatus = c.WriteStatus;
        g_log.NoAnswers = c.NoAnswers;
        hw_.mbx.timeout = 4;
        uint32_t msg[2] = {0x03, 0};
        EXPECT_EQ(c.Expected, fumo_write_posted_mbx(&hw_, msg, 2, 0));
        EXPECT_EQ(1u, g_log.Writes);
        EXPECT_EQ(c.Checks, g_log.Checks);
    }
}

TEST_F(OlviPostedMailboxTest, WithoutACheckOperationThePollSucceeds)
{
    hw_.mbx.timeout = 5;
    hw_.mbx.ops.check_for_msg = nullptr;
    hw_.mbx.ops.check_for_ack = nullptr;
    EXPECT_EQ(FUMO_SUCCESS, fumo_poll_for_msg(&hw_, 0));
    EXPECT_EQ(FUMO_SUCCESS, fumo_poll_for_ack(&hw_, 0));
    uint32_t msg[1] = {};
    EXPECT_EQ(FUMO_SUCCESS, fumo_read_posted_mbx(&hw_, msg, 1, 0));
    EXPECT_EQ(1u, g_log.Reads);

    hw_.mbx.ops.read = nullptr;
    hw_.mbx.ops.write = nullptr;
    EXPECT_EQ(FUMO_ERR_MBX, fumo_read_posted_mbx(&hw_, msg, 1, 0));
    EXPECT_EQ(FUMO_ERR_MBX, fumo_write_posted_mbx(&hw_, msg, 1, 0));
}

} // namespace
