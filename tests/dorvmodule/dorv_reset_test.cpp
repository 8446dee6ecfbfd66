// Resets and firmware state of a simulated 40-gigabit adapter: each reset
// kind with its waits on the virtual clock, the admin queue usable again
// afterwards, and the recovery mode the firmware state byte reports.
#include "dorv_module_fixture.h"

#include "devicegen_i.h"
#include "dorv_common.h"
#include "kepadminq.h"
#include "keplink.h"

namespace {
constexpr uint32_t kUpdateToolFlags = 0x68001020u;

TEST_F(DorvModuleTest, EachResetKindWithItsWaits)
{
    const struct {
        uint32_t Type;
        uint32_t Delay;      // reset delay field of 0xB8180 (100 ms units)
        KEP_STATUS Expected;
        uint64_t AtLeastMs;  // virtual time the reset takes at least
        uint64_t BelowMs;
    } rows[] = {
        // EMP: the firmware is busy 150 ms; the first wait is the reset delay.
        {DORV_RESET_EMP, 0, 0, 150, 400},
        {DORV_RESET_EMP, 3, 0, 300, 600},
        // Global and core: 100 ms polls, then 2.5 s before the firmware is used.
        {DORV_RESET_GLOBAL, 0, 0, 2650, 3000},
        {DORV_RESET_CORE, 0, 0, 2650, 3000},
        // PF reset: the firmware stays ready, no EMP wait.
        {DORV_RESET_PF, 0, 0, 0, 100},
        {DORV_RESET_VF, 0, KEP_STATUS_NOT_IMPLEMENTED, 0, 1},
        {DORV_RESET_EMP_AQ, 0, KEP_STATUS_NOT_IMPLEMENTED, 0, 1},
        {3, 0, 1, 0, 1},
    };
    ASSERT_EQ(0u, Open(kUpdateToolFlags));
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Type);
        SCOPED_TRACE(row.Delay);
        SetRegister(DORV_GLGEN_RSTCTL, row.Delay);
        const uint64_t start = NowMs();
        EXPECT_EQ(row.Expected, KepResetAdapterEx(Handle(), row.Type));
        const uint64_t spent = NowMs() - start;
        EXPECT_GE(spent, row.AtLeastMs);
        EXPECT_LT(spent, row.BelowMs);
        // The admin queue was restarted and answers.
        EXPECT_TRUE(Hw()->admin_queue_running);
        char text[DORV_FIRMWARE_VERSION_TEXT_SIZE] = {};
        EXPECT_EQ(0u, KepGetFirmwareVersion(Handle(), text));
    }
}

TEST_F(DorvModuleTest, ResetAdapterIsAPfResetAndForgetsTheVeb)
{
    ASSERT_EQ(0u, Open(kUpdateToolFlags));
    Hw()->veb_seid = 0x22;
    EXPECT_EQ(0u, KepResetAdapter(Handle()));
    EXPECT_EQ(0u, Hw()->veb_seid);
    EXPECT_TRUE(Hw()->admin_queue_running);
}

TEST_F(DorvModuleTest, EmpResetWaitWithoutRegistersGivesUpAfterTwoSeconds)
{
    ASSERT_EQ(0u, Open(kUpdateToolFlags));
    Record()->FunctionTable.ReadMacRegister32 = _KepDorvReadRegister32Stub;
    const uint64_t start = NowMs();
    EXPECT_EQ(KEP_STATUS_TIMEOUT, _KepDorvWaitForEmpReset(Handle()));
    // Every virtual wait ends a nanosecond past its target, so the two
    // seconds can cross one more millisecond boundary.
    const uint64_t spent = NowMs() - start;
    EXPECT_GE(spent, 2000u);
    EXPECT_LE(spent, 2001u);
}

TEST_F(DorvModuleTest, RecoveryModeFromTheFirmwareState)
{
    const struct {
        uint8_t State;
        uint32_t Kind;
    } rows[] = {{0x00, 0}, {0x0B, 1}, {0x30, 1}, {0x0C, 2}, {0x31, 2}, {0x32, 3}, {0x33, 4}, {0x34, 0}};
    ASSERT_EQ(0u, Open(kUpdateToolFlags));
    for (const auto &row : rows) {
        SCOPED_TRACE(row.State);
        SetRegister(DORV_GL_FWSTS, static_cast<uint32_t>(row.State) << 16 | 0xFF);
        uint32_t kind = 0xFF;
        EXPECT_EQ(0u, KepGetFirmwareRecoveryMode(Handle(), &kind));
        EXPECT_EQ(row.Kind, kind);
        EXPECT_EQ(row.Kind != 0, _KepDorvIsFwInRecoveryMode(Handle()));
    }
}

TEST_F(DorvModuleTest, TransmitReceiveBringUpRefusesRecoveryMode)
{
    SetRegister(DORV_GL_FWSTS, 0x0B << 16);
    EXPECT_EQ(KEP_STATUS_RECOVERY_MODE, Open(0x80000000u));
    EXPECT_EQ(nullptr, Handle());
    // The update tool's flags still open it, and the state is reported.
    ASSERT_EQ(0u, Open(kUpdateToolFlags));
    uint32_t kind = 0;
    EXPECT_EQ(0u, KepGetFirmwareRecoveryMode(Handle(), &kind));
    EXPECT_EQ(1u, kind);
}

TEST_F(DorvModuleTest, FirmwareStatusAndPortNumber)
{
    ASSERT_EQ(0u, Open(kUpdateToolFlags));
    uint32_t status = 0xFF;
    EXPECT_EQ(0u, KepGetFirmwareStatus(Handle(), &status));
    EXPECT_EQ(0u, status);
    EXPECT_EQ(0u, KepGetPortNumber(Handle()));
    Close();
    ASSERT_EQ(0u, Open(0));
    EXPECT_EQ(0u, KepGetFirmwareStatus(Handle(), &status));
    EXPECT_EQ(1u, status);
}

} // namespace
