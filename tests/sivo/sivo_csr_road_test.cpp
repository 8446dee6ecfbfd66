// The admin-command road over the CSR mailbox against a fake firmware:
// ownership of the tool's queue, busy retries and time-outs on the virtual
// clock, buffers, answers and the resource commands.
#include <gtest/gtest.h>

#include <cstring>

#include "kepos_time.h"
#include "sivo_common.h"
#include "sivo_controlq.h"
#include "sivo_fake_csr.h"
#include "sivo_i.h"
#include "sivo_osdep.h"
#include "sivo_sendpolicy.h"

namespace {

uint16_t OpcodeOf(const FakeCommand &c) { return KepAdminQGetOpcode(&c.Desc); }

std::vector<uint16_t> Opcodes(const FakeCsrDevice &d)
{
    std::vector<uint16_t> opcodes;
    for (const FakeCommand &c : d.Commands) {
        opcodes.push_back(OpcodeOf(c));
    }
    return opcodes;
}

// The owner stamp register holds 32 bits, so the clock reading is cut to that width before it is
// compared with a stamp.
uint32_t Now() { return static_cast<uint32_t>(KepGetSystemTime()); }

TEST(SivoCsrRoad, VersionRoundTripTakesAndGivesTheMailboxBack)
{
    FakeCsrDevice d;
    // Read before the first command, so that a stamp written at any moment of the round trip lies
    // between this value and a later Now().
    const uint32_t before = Now();
    ASSERT_EQ(SIVO_SUCCESS, sivo_aq_get_fw_ver(d.Hw(), nullptr));
    // Taking the queue sets the PF context first.
    EXPECT_EQ((std::vector<uint16_t>{0x0004, 0x0001}), Opcodes(d));
    EXPECT_EQ(1, d.Hw()->fw_major);
    EXPECT_EQ(2, d.Hw()->fw_minor);
    EXPECT_EQ(3, d.Hw()->fw_patch);
    EXPECT_EQ(0x1234u, d.Hw()->fw_build);
    EXPECT_EQ(7, d.Hw()->api_minor);
    EXPECT_EQ(0, d.Hw()->tools_q_ref_count);
    EXPECT_EQ(SIVO_CSR_FREE_MARKER, d.Reg(SIVO_CSR_DESC_WINDOW1));
    // The owner marker and stamp went in before the first command, and no
    // send wrote the stamp dword.
    std::vector<uint32_t> markers = d.WritesTo(SIVO_CSR_DESC_WINDOW1);
    ASSERT_FALSE(markers.empty());
    EXPECT_EQ(SIVO_CSR_OWNER_MARKER, markers.front());
    for (uint32_t stamp : d.WritesTo(SIVO_CSR_OWNER_STAMP)) {
        EXPECT_GE(stamp, before);
        EXPECT_LE(stamp, Now());
    }
}

// The count runs 1, 2, 1, 0, and only the step to 0 may write the free marker. An early release
// would let another tool in while the outer hold still relies on the mailbox.
TEST(SivoCsrRoad, NestedHoldsReleaseTheMailboxOnlyOnce)
{
    FakeCsrDevice d;
    KEP_ADAPTER_STRUCTURE *a = d.Record();
    ASSERT_EQ(KEP_SUCCESS, _KepSivoAcquireToolsAq(a));
    ASSERT_EQ(KEP_SUCCESS, _KepSivoAcquireToolsAq(a));
    EXPECT_EQ(2, d.Hw()->tools_q_ref_count);
    EXPECT_EQ(1u, Opcodes(d).size()); // one PF context for both holds
    ASSERT_EQ(KEP_SUCCESS, _KepSivoReleaseToolsAq(a));
    // One hold is left at this point, so the marker must still show an owner.
    EXPECT_NE(SIVO_CSR_FREE_MARKER, d.Reg(SIVO_CSR_DESC_WINDOW1));
    ASSERT_EQ(KEP_SUCCESS, _KepSivoReleaseToolsAq(a));
    EXPECT_EQ(SIVO_CSR_FREE_MARKER, d.Reg(SIVO_CSR_DESC_WINDOW1));
    // A release without a hold changes nothing.
    size_t writes = d.WritesTo(SIVO_CSR_DESC_WINDOW1).size();
    EXPECT_EQ(KEP_SUCCESS, _KepSivoReleaseToolsAq(a));
    EXPECT_EQ(0, d.Hw()->tools_q_ref_count);
    EXPECT_EQ(writes, d.WritesTo(SIVO_CSR_DESC_WINDOW1).size());
}

// A foreign owner is displaced only when its stamp is implausible: 206 seconds old is taken while
// 205 is not, and 10 seconds ahead is taken while 5 is not. A zero stamp gives no age to judge by
// and counts as a live owner.
TEST(SivoCsrRoad, AnotherOwnersMarkerIsRespectedUntilItsStampIsStale)
{
    struct Case {
        const char *Name;
        int64_t StampAge; // seconds before now (negative: in the future)
        bool ZeroStamp;
        bool Taken;
    };
    const Case cases[] = {
        {"fresh", 200, false, false},
        {"at the limit", 205, false, false},
        {"stale", 206, false, true},
        {"slightly ahead", -5, false, false},
        {"far ahead", -10, false, true},
        {"zero stamp", 0, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        FakeCsrDevice d;
        const uint32_t foreign = 0x12340000u;
        d.SetReg(SIVO_CSR_DESC_WINDOW1, foreign);
        // The signed 64-bit age widens the subtraction, so a negative age moves the stamp forward:
        // -5 gives now + 5. The cast then brings the result back to the register's width.
        d.SetReg(SIVO_CSR_OWNER_STAMP, c.ZeroStamp ? 0u : static_cast<uint32_t>(Now() - c.StampAge));
        KEP_STATUS status = _KepSivoAcquireToolsAq(d.Record());
        if (c.Taken) {
            EXPECT_EQ(KEP_SUCCESS, status);
            EXPECT_EQ(1, d.Hw()->tools_q_ref_count);
            EXPECT_EQ(KEP_SUCCESS, _KepSivoReleaseToolsAq(d.Record()));
        } else {
            EXPECT_EQ(KEP_STATUS_RESOURCE_UNAVAILABLE, status);
            EXPECT_EQ(0, d.Hw()->tools_q_ref_count);
            // A refused attempt must leave no trace: the foreign marker stays in place, and not
            // even the PF context command goes out.
            EXPECT_EQ(foreign, d.Reg(SIVO_CSR_DESC_WINDOW1));
            EXPECT_TRUE(d.Commands.empty());
        }
    }
}

TEST(SivoCsrRoad, ForeignOwnerFailsTheCommandWithoutSendingIt)
{
    FakeCsrDevice d;
    d.SetReg(SIVO_CSR_DESC_WINDOW1, 0x55AA0000u);
    // A stamp of the current second has age 0, so the foreign marker cannot be taken for a stale
    // one.
    d.SetReg(SIVO_CSR_OWNER_STAMP, Now());
    EXPECT_EQ(SIVO_ERR_AQ_ERROR, sivo_aq_get_fw_ver(d.Hw(), nullptr));
    EXPECT_TRUE(d.Commands.empty());
    EXPECT_EQ(0u, d.ElapsedMs()); // ownership conflicts are not retried
}

// Taking the queue again while it is held refreshes the stamp, but only if the register still
// equals csr_timestamp and the stamp is at most 200 seconds old. As others take over from 206
// seconds on, an owner stops trusting its own hold before anyone else may claim it.
TEST(SivoCsrRoad, RefreshRefusesAnOverwrittenOrExpiredStamp)
{
    FakeCsrDevice d;
    KEP_ADAPTER_STRUCTURE *a = d.Record();
    ASSERT_EQ(KEP_SUCCESS, _KepSivoAcquireToolsAq(a));
    // One second off the driver's own copy stands for another tool having written its stamp.
    d.SetReg(SIVO_CSR_OWNER_STAMP, d.Hw()->csr_timestamp + 1);
    EXPECT_EQ(KEP_STATUS_RESOURCE_UNAVAILABLE, _KepSivoAcquireToolsAq(a));
    d.SetReg(SIVO_CSR_OWNER_STAMP, d.Hw()->csr_timestamp);
    // Driver copy and register are aged together. If only one changed, the mismatch check would
    // refuse first and the age limit would go untested.
    d.Hw()->csr_timestamp = Now() - 201;
    d.SetReg(SIVO_CSR_OWNER_STAMP, d.Hw()->csr_timestamp);
    EXPECT_EQ(KEP_STATUS_RESOURCE_UNAVAILABLE, _KepSivoAcquireToolsAq(a));
    // Neither refusal may raise the count, or the mailbox would later need more releases than
    // there were successful holds.
    EXPECT_EQ(1, d.Hw()->tools_q_ref_count);
    d.Hw()->csr_timestamp = Now() - 200;
    d.SetReg(SIVO_CSR_OWNER_STAMP, d.Hw()->csr_timestamp);
    EXPECT_EQ(KEP_SUCCESS, _KepSivoAcquireToolsAq(a));
    // The accepted refresh writes the current time, which starts a new 200 second period.
    EXPECT_EQ(Now(), d.Reg(SIVO_CSR_OWNER_STAMP));
}

TEST(SivoCsrRoad, DisabledOrPendingMailboxIsNotTaken)
{
    FakeCsrDevice d;
    d.SetReg(SIVO_CSR_ENABLE, 0);
    EXPECT_EQ(KEP_STATUS_RESOURCE_UNAVAILABLE, _KepSivoAcquireToolsAq(d.Record()));
    // Enabling the mailbox again leaves the pending bit as the one reason for the second refusal.
    d.SetReg(SIVO_CSR_ENABLE, SIVO_CSR_ENABLED);
    d.SetReg(SIVO_CSR_CONTROL, SIVO_CSR_CONTROL_PENDING);
    EXPECT_EQ(KEP_STATUS_RESOURCE_UNAVAILABLE, _KepSivoAcquireToolsAq(d.Record()));
    EXPECT_TRUE(d.Commands.empty());
}

TEST(SivoCsrRoad, BusyAnswersAreRetriedTenTimesAHundredMillisecondsApart)
{
    struct Case {
        uint32_t Busy;
        sivo_status Status;
        uint32_t VersionCommands;
    };
    // Ten sends is the total, not ten retries after the first. Nine busy answers still leave a
    // tenth send that succeeds, ten use up all sends, and 25 stop at the same point.
    const Case cases[] = {{1, SIVO_SUCCESS, 2}, {9, SIVO_SUCCESS, 10}, {10, SIVO_ERR_AQ_ERROR, 10}, {25, SIVO_ERR_AQ_ERROR, 10}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Busy);
        FakeCsrDevice d;
        d.BusyCount = c.Busy;
        // Busy answers are limited to the version command, so the PF context command sent while
        // taking the queue does not use any of them up.
        d.BusyOpcode = 0x0001;
        EXPECT_EQ(c.Status, sivo_aq_get_fw_ver(d.Hw(), nullptr));
        uint32_t versions = 0;
        for (const FakeCommand &command : d.Commands) {
            // The log also holds the PF context command, which must not count as a retry.
            versions += OpcodeOf(command) == 0x0001 ? 1 : 0;
        }
        EXPECT_EQ(c.VersionCommands, versions);
        // Each busy answer costs one wait, the tenth included: 9 busy answers take 900 to 949 ms,
        // and 25 take 1000 to 1049 ms. The 50 ms of room covers the polling around the waits.
        const uint32_t waits = c.Busy < 10 ? c.Busy : 10;
        EXPECT_GE(d.ElapsedMs(), 100u * waits);
        EXPECT_LT(d.ElapsedMs(), 100u * waits + 50);
        EXPECT_EQ(c.Busy >= 10 ? SIVO_AQ_RC_EBUSY : SIVO_AQ_RC_OK, d.Hw()->adminq.sq_last_status);
        // Every retry sent the descriptor as first built: return value cleared.
        for (const FakeCommand &command : d.Commands) {
            EXPECT_EQ(0, KepAdminQGetReturnValue(&command.Desc));
        }
    }
}

TEST(SivoCsrRoad, SilentFirmwareTimesOutAfterTheMailboxPollLimit)
{
    struct Case {
        uint16_t Device;
        uint64_t LimitMs;
    };
    // The poll limit depends on the device id: the second device gives up after a third of the
    // first one's time. The checks run on the virtual clock and allow 100 ms of overshoot.
    for (const Case &c : {Case{0x1592, 100000}, Case{0x1888, 33333}}) {
        SCOPED_TRACE(c.Device);
        FakeCsrDevice d;
        d.Hw()->device_id = c.Device;
        KEP_ADMINQ_DESCRIPTOR desc;
        sivo_fill_default_cmd_desc(&desc, 0x0001);
        ASSERT_EQ(KEP_SUCCESS, _KepSivoAcquireToolsAq(d.Record())); // PF context answered
        // Silence starts only after the queue is held. Otherwise the PF context command would time
        // out first and the limit of this send would not be measured.
        d.Silent = true;
        EXPECT_EQ(SIVO_ERR_AQ_TIMEOUT, sivo_csr_send_cmd(d.Hw(), &desc, nullptr, 0));
        EXPECT_GE(d.ElapsedMs(), c.LimitMs);
        EXPECT_LT(d.ElapsedMs(), c.LimitMs + 100);
        // A command still pending keeps the next one out, and the mailbox stays held.
        EXPECT_EQ(SIVO_ERR_IN_USE, sivo_csr_send_cmd(d.Hw(), &desc, nullptr, 0));
    }
}

TEST(SivoCsrRoad, BuffersArePaddedFlaggedAndReadBack)
{
    FakeCsrDevice d;
    // Five bytes do not fill the second dword, so bytes 5 to 7 go out as 0xFF, while the
    // descriptor still states a data length of 5.
    uint8_t five[5] = {1, 2, 3, 4, 5};
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, 0x0703);
    // RD is the one flag the caller adds. SI and BUF, expected below, come from the fill and send
    // helpers.
    KepAdminQSetFlags(&desc, KepAdminQGetFlags(&desc) | SIVO_AQ_FLAG_RD);
    ASSERT_EQ(SIVO_SUCCESS, sivo_aq_send_cmd(d.Hw(), &desc, five, sizeof five, nullptr));
    // The checks on this entry come before the next send, because the log grows with each command
    // and its last entry is then another one.
    const FakeCommand &sent = d.Commands.back();
    EXPECT_EQ(0, std::memcmp(sent.Buffer.data(), five, 5));
    EXPECT_EQ(0xFF, sent.Buffer[5]);
    EXPECT_EQ(0xFF, sent.Buffer[7]);
    EXPECT_EQ(5, KepAdminQGetDataLength(&sent.Desc));
    EXPECT_EQ(SIVO_AQ_FLAG_SI | SIVO_AQ_FLAG_RD | SIVO_AQ_FLAG_BUF, KepAdminQGetFlags(&sent.Desc));

    struct Case {
        uint16_t Size;
        bool Large;
    };
    // 512 bytes is the largest size here without the large-buffer flag. 510 follows 600 to show
    // that the flag does not stick, and it is no multiple of four, so it also reads back through a
    // partly filled dword.
    for (const Case &c : {Case{512, false}, Case{600, true}, Case{510, false}}) {
        SCOPED_TRACE(c.Size);
        std::vector<uint8_t> data(c.Size, 0);
        d.Handler = [](KEP_ADMINQ_DESCRIPTOR &, std::vector<uint8_t> &buffer) { buffer[0] = 0xAB; };
        sivo_fill_default_cmd_desc(&desc, 0x0701);
        ASSERT_EQ(SIVO_SUCCESS, sivo_aq_send_cmd(d.Hw(), &desc, data.data(), c.Size, nullptr));
        EXPECT_EQ(c.Large, (KepAdminQGetFlags(&d.Commands.back().Desc) & SIVO_AQ_FLAG_LB) != 0);
        EXPECT_EQ(0xAB, data[0]); // the firmware's data came back
    }

    std::vector<uint8_t> big(4097);
    sivo_fill_default_cmd_desc(&desc, 0x0701);
    EXPECT_EQ(SIVO_ERR_CSR_UNAVAILABLE, sivo_csr_send_cmd(d.Hw(), &desc, big.data(), 4097));
    sivo_fill_default_cmd_desc(&desc, 0x0701);
    // A buffer pointer with a length of 0 contradicts itself and is refused as a parameter error,
    // unlike the null pointer with length 0 used for commands without data.
    EXPECT_EQ(SIVO_ERR_PARAM, sivo_csr_send_cmd(d.Hw(), &desc, big.data(), 0));
}

TEST(SivoCsrRoad, AnswersThatFailTheCommand)
{
    FakeCsrDevice d;
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, 0x0702);
    // The answer carries another opcode than the request, so it cannot belong to this command, and
    // the send fails on that alone.
    d.WrongOpcode = 0x0701;
    EXPECT_EQ(SIVO_ERR_AQ_ERROR, sivo_aq_send_cmd(d.Hw(), &desc, nullptr, 0, nullptr));
    d.WrongOpcode = 0;
    d.Handler = [](KEP_ADMINQ_DESCRIPTOR &answer, std::vector<uint8_t> &) { KepAdminQSetReturnValue(&answer, 1); };
    sivo_fill_default_cmd_desc(&desc, 0x0702);
    EXPECT_EQ(SIVO_ERR_AQ_ERROR, sivo_aq_send_cmd(d.Hw(), &desc, nullptr, 0, nullptr));
    // The firmware's return value survives in sq_last_status after the generic error, and the
    // error text is looked up from it.
    EXPECT_EQ(SIVO_AQ_RC_EPERM, d.Hw()->adminq.sq_last_status);
    EXPECT_STREQ("Operation not permitted", _KepSivoGetLastAqErrorText(d.Record()));
    // The EMP reset takes the firmware away before it answers; any other
    // command left that way failed.
    d.Handler = nullptr;
    d.VanishOpcode = 0x0709;
    sivo_fill_default_cmd_desc(&desc, 0x0709);
    EXPECT_EQ(SIVO_SUCCESS, sivo_aq_send_cmd(d.Hw(), &desc, nullptr, 0, nullptr));
    d.VanishOpcode = 0x0702;
    sivo_fill_default_cmd_desc(&desc, 0x0702);
    EXPECT_EQ(SIVO_ERR_AQ_ERROR, sivo_aq_send_cmd(d.Hw(), &desc, nullptr, 0, nullptr));
}

TEST(SivoCsrRoad, ResourceAcquireAndReleaseRoundTrip)
{
    FakeCsrDevice d;
    // The handler captures both variables by reference, so later assignments change how the fake
    // answers without installing a new handler.
    uint32_t holdLeft = 25;
    uint32_t requests = 0;
    d.Handler = [&](KEP_ADMINQ_DESCRIPTOR &answer, std::vector<uint8_t> &) {
        // The PF context command passes through this handler too and has to stay unanswered by it,
        // or taking the queue would fail.
        if (KepAdminQGetOpcode(&answer) != SIVO_AQC_OPC_REQ_RES) {
            return;
        }
        requests++;
        if (KepAdminQGetParameter16(&answer, 0) == SIVO_NVM_RES_ID && holdLeft != 0) {
            KepAdminQSetReturnValue(&answer, SIVO_AQ_RC_EACCES);
            // Bytes 4 to 7 tell the requester how many milliseconds the present owner may still
            // hold the resource.
            KepAdminQSetParameter32(&answer, 4, holdLeft);
        }
    };
    holdLeft = 0;
    EXPECT_EQ(SIVO_SUCCESS, sivo_acquire_res(d.Hw(), SIVO_NVM_RES_ID, SIVO_RES_WRITE, 180000));
    sivo_release_res(d.Hw(), SIVO_NVM_RES_ID);
    const FakeCommand &release = d.Commands.back();
    EXPECT_EQ(SIVO_AQC_OPC_RELEASE_RES, OpcodeOf(release));
    EXPECT_EQ(SIVO_NVM_RES_ID, KepAdminQGetParameter16(&release.Desc, 0));

    // An owner holding the NVM for another 25 ms: three more requests 10 ms apart.
    requests = 0;
    holdLeft = 25;
    // The clock is not reset between the two acquires, so only the difference is meaningful.
    const uint64_t before = d.ElapsedMs();
    EXPECT_EQ(SIVO_ERR_AQ_ERROR, sivo_acquire_res(d.Hw(), SIVO_NVM_RES_ID, SIVO_RES_READ, 180000));
    // The fake keeps reporting 25 ms, so the owner never lets go. Requests go out at 0, 10, 20 and
    // 30 ms, and the call then gives up because the reported hold has passed, long before the
    // 180000 ms it was given.
    EXPECT_EQ(4u, requests);
    EXPECT_EQ(30u, d.ElapsedMs() - before);
}

TEST(SivoCsrRoad, GlobalConfigLockAlreadyDoneIsNoWork)
{
    FakeCsrDevice d;
    d.Handler = [](KEP_ADMINQ_DESCRIPTOR &answer, std::vector<uint8_t> &) {
        if (KepAdminQGetOpcode(&answer) == SIVO_AQC_OPC_REQ_RES) {
            // The request itself succeeds. The status at byte 12 alone turns the result into "no
            // work", so callers must tell this apart from both success and failure.
            KepAdminQSetParameter16(&answer, 12, SIVO_AQ_RES_GLBL_DONE);
        }
    };
    EXPECT_EQ(SIVO_ERR_AQ_NO_WORK,
              sivo_acquire_res(d.Hw(), SIVO_GLOBAL_CFG_LOCK_RES_ID, SIVO_RES_WRITE, 3000));
}

TEST(SivoCsrRoad, HardwareResourcesAreAllocatedAndFreedByType)
{
    FakeCsrDevice d;
    d.Handler = [](KEP_ADMINQ_DESCRIPTOR &answer, std::vector<uint8_t> &buffer) {
        if (KepAdminQGetOpcode(&answer) == SIVO_AQC_OPC_ALLOC_RES) {
            // The ids start at byte 4 as 16-bit little-endian values. The high bytes 5 and 7 stay
            // zero, which gives 0x0021 and 0x0022.
            buffer[4] = 0x21;
            buffer[6] = 0x22;
        }
    };
    uint16_t ids[2] = {};
    ASSERT_EQ(SIVO_SUCCESS, sivo_alloc_hw_res(d.Hw(), 0x0005, 2, true, ids));
    EXPECT_EQ(0x21, ids[0]);
    EXPECT_EQ(0x22, ids[1]);
    const FakeCommand &alloc = d.Commands.back();
    // The type word is little-endian, so bytes 0x05 and 0x30 read as 0x3005. The free below sends
    // 0x2005: the same type without the 0x1000 bit.
    EXPECT_EQ(0x3005, alloc.Buffer[0] | (alloc.Buffer[1] << 8));
    EXPECT_EQ(1, KepAdminQGetParameter16(&alloc.Desc, 0));
    ASSERT_EQ(SIVO_SUCCESS, sivo_free_hw_res(d.Hw(), 0x0005, 2, ids));
    const FakeCommand &freed = d.Commands.back();
    EXPECT_EQ(SIVO_AQC_OPC_FREE_RES, OpcodeOf(freed));
    EXPECT_EQ(0x2005, freed.Buffer[0] | (freed.Buffer[1] << 8));
    EXPECT_EQ(2, KepAdminQGetParameter16(&freed.Desc, 0));
    // Three ids of two bytes each need at least 6 bytes, so a buffer size of 5 is refused.
    EXPECT_EQ(SIVO_ERR_PARAM, sivo_aq_alloc_free_res(d.Hw(), 3, ids, 5, SIVO_AQC_OPC_FREE_RES, nullptr));
}

} // namespace
