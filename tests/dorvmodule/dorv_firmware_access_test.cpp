// Firmware access of the 40-gigabit module on a simulated adapter: the
// Tools AQ with its use count and a foreign owner, admin commands through
// the module's queue, the firmware version text and the update bracket.
#include "dorv_module_fixture.h"

#include <cstring>

#include "dorv_adminq.h"
#include "dorv_aq_cmds.h"
#include "dorv_common.h"
#include "kepadminq.h"
#include "kepregister.h"
#include "sim_device.h"
#include "sim_fw_common.h"
#include "sim_host.h"

namespace {
constexpr uint32_t kUpdateToolFlags = 0x68001020u;
constexpr uint32_t kToolsAqRegisters[] = {DORV_GL_ARQLEN, DORV_GL_ARQT, DORV_GL_ARQH,
                                          DORV_GL_ATQLEN, DORV_GL_ATQT, DORV_GL_ATQH};

SimDevice *Device() { return SimDeviceOf(SimHostCurrent().adapters.at(0)); }

TEST_F(DorvModuleTest, ToolsAqNestsAndIsClearedByTheLastRelease)
{
    ASSERT_EQ(0u, Open(kUpdateToolFlags));
    // Bring-up left the Tools AQ quiet.
    EXPECT_EQ(0, Hw()->tools_aq_use_count);
    EXPECT_EQ(0u, Register(DORV_GL_ATQLEN));
    EXPECT_EQ(KEP_STATUS_RESOURCE_UNAVAILABLE, _KepDorvReleaseToolsAq(Handle()));

    ASSERT_EQ(0u, _KepDorvAcquireToolsAq(Handle(), true));
    ASSERT_EQ(0u, _KepDorvAcquireToolsAq(Handle(), true));
    EXPECT_EQ(2, Hw()->tools_aq_use_count);
    EXPECT_NE(0u, Register(DORV_GL_ATQLEN) & DORV_AQ_LEN_ENABLE);
    EXPECT_EQ(Hw()->aq.asq.desc_buf.pa, static_cast<uint64_t>(Register(DORV_GL_ATQBAH)) << 32 |
                                            Register(DORV_GL_ATQBAL));
    // The PF the Tools AQ serves.
    EXPECT_EQ(Hw()->pf_id, Register(DORV_TOOLS_AQ_PF_NUMBER) & 0xFu);

    ASSERT_EQ(0u, _KepDorvReleaseToolsAq(Handle()));
    EXPECT_EQ(1, Hw()->tools_aq_use_count);
    EXPECT_NE(0u, Register(DORV_GL_ATQLEN) & DORV_AQ_LEN_ENABLE);

    ASSERT_EQ(0u, _KepDorvReleaseToolsAq(Handle()));
    EXPECT_EQ(0, Hw()->tools_aq_use_count);
    for (uint32_t offset : kToolsAqRegisters) {
        SCOPED_TRACE(offset);
        EXPECT_EQ(0u, Register(offset));
    }
}

TEST_F(DorvModuleTest, CommandsGoThroughTheToolsAqAndGiveItBack)
{
    ASSERT_EQ(0u, Open(kUpdateToolFlags));
    KEP_ADMINQ_DESCRIPTOR descriptor = {};
    dorv_fill_default_cmd_desc(&descriptor, DORV_AQC_OPC_GET_VERSION);
    EXPECT_EQ(0u, KepSendAdminQCmd(Handle(), &descriptor, sizeof(descriptor), nullptr, 0, 0));
    EXPECT_EQ(0u, KepAdminQGetReturnValue(&descriptor));
    EXPECT_EQ(1u, KepAdminQGetParameter16(&descriptor, 12));  // API major
    EXPECT_EQ(0, Hw()->tools_aq_use_count);
    EXPECT_EQ(0u, Register(DORV_GL_ATQLEN));

    // A descriptor of the wrong size is refused, and the Tools AQ given back.
    EXPECT_EQ(1u, KepSendAdminQCmd(Handle(), &descriptor, 16, nullptr, 0, 0));
    EXPECT_EQ(0, Hw()->tools_aq_use_count);
}

class DorvForeignOwnerTest : public DorvModuleTest {
protected:
    std::string Faults() const override { return "port0.tools_queue_owner = foreign\n"; }
};

TEST_F(DorvForeignOwnerTest, ForeignToolsAqOwnerIsRefused)
{
    // The admin queue cannot start; bring-up goes on without capabilities.
    ASSERT_EQ(0u, Open(kUpdateToolFlags));
    EXPECT_FALSE(Hw()->admin_queue_running);
    EXPECT_EQ(0u, Hw()->dev_caps.valid_functions);
    const uint32_t foreignLow = Register(DORV_GL_ATQBAL);
    EXPECT_EQ(KEP_STATUS_RESOURCE_UNAVAILABLE, _KepDorvAcquireToolsAq(Handle(), true));
    EXPECT_EQ(0, Hw()->tools_aq_use_count);
    // Nothing of the other owner's queue changed.
    EXPECT_EQ(foreignLow, Register(DORV_GL_ATQBAL));
    EXPECT_NE(0u, Register(DORV_GL_ATQLEN));
    char text[DORV_FIRMWARE_VERSION_TEXT_SIZE] = {};
    EXPECT_EQ(KEP_STATUS_RESOURCE_UNAVAILABLE, KepGetFirmwareVersion(Handle(), text));
}

TEST_F(DorvModuleTest, FirmwareVersionText)
{
    ASSERT_EQ(0u, Open(kUpdateToolFlags));
    char text[DORV_FIRMWARE_VERSION_TEXT_SIZE] = {};
    ASSERT_EQ(0u, KepGetFirmwareVersion(Handle(), text));
    EXPECT_STREQ("FW:8.5 API:1.15 ", text);
    SetRegister(DORV_GLGEN_FPGA_CTRL, 1);
    ASSERT_EQ(0u, KepGetFirmwareVersion(Handle(), text));
    EXPECT_STREQ("FW:8.5 API:1.15 DBG", text);
}

TEST_F(DorvModuleTest, ApiVersionCheck)
{
    ASSERT_EQ(0u, Open(kUpdateToolFlags));
    const struct {
        uint16_t Major;
        uint16_t Minor;
        KEP_STATUS Expected;
    } rows[] = {
        {1, 15, 0}, {1, 4, 0}, {1, 3, KEP_STATUS_FW_MINOR_API_OLDER}, {1, 16, KEP_STATUS_FW_MINOR_API_NEWER},
        {2, 0, KEP_STATUS_FW_MAJOR_API_NEWER}, {0, 9, KEP_STATUS_FW_MAJOR_API_OLDER},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Minor);
        Hw()->aq.api_maj_ver = row.Major;
        Hw()->aq.api_min_ver = row.Minor;
        EXPECT_EQ(row.Expected, KepCheckFwApiSupport(Handle()));
    }
}

TEST_F(DorvModuleTest, UpdateBracketNestsAndTellsTheFirmwareOnce)
{
    ASSERT_EQ(0u, Open(kUpdateToolFlags));
    EXPECT_EQ(KEP_STATUS_NVM_UPDATE_NOT_STARTED, KepCompleteUpdate(Handle()));
    EXPECT_EQ(0, Hw()->update_bracket_count);

    // Firmware without lockdown support: the bracket only counts.
    Hw()->dev_caps.fw_lockdown_support = false;
    SimFwClearCommandLog(Device());
    EXPECT_EQ(0u, KepPrepareUpdate(Handle(), nullptr, 0, nullptr, 0, 0, 0));
    EXPECT_EQ(0u, KepCompleteUpdate(Handle()));
    EXPECT_EQ(0u, SimFwCommandCount(Device(), DORV_AQC_OPC_NVM_UPDATE_IN_PROCESS));

    // With lockdown support each PrepareUpdate sends 0x0706; only the last
    // CompleteUpdate ends the flow. (An API below 1.12 keeps the lockdown
    // status query from reading the capabilities again.)
    Hw()->dev_caps.fw_lockdown_support = true;
    Hw()->aq.api_min_ver = 11;
    EXPECT_EQ(0u, KepPrepareUpdate(Handle(), nullptr, 0, nullptr, 0, 0, 0));
    EXPECT_EQ(0u, KepPrepareUpdate(Handle(), nullptr, 0, nullptr, 0, 0, 0));
    EXPECT_EQ(2, Hw()->update_bracket_count);
    EXPECT_EQ(2u, SimFwCommandCount(Device(), DORV_AQC_OPC_NVM_UPDATE_IN_PROCESS));
    EXPECT_EQ(0u, KepCompleteUpdate(Handle()));
    EXPECT_EQ(2u, SimFwCommandCount(Device(), DORV_AQC_OPC_NVM_UPDATE_IN_PROCESS));
    EXPECT_EQ(0u, KepCompleteUpdate(Handle()));
    EXPECT_EQ(3u, SimFwCommandCount(Device(), DORV_AQC_OPC_NVM_UPDATE_IN_PROCESS));
    EXPECT_EQ(0, Hw()->update_bracket_count);
    EXPECT_EQ(0, Hw()->tools_aq_use_count);

    // Lockdown in place: the first PrepareUpdate is refused.
    Hw()->dev_caps.fw_lockdown_status = true;
    EXPECT_EQ(KEP_STATUS_NVM_FW_LOCKDOWN, KepPrepareUpdate(Handle(), nullptr, 0, nullptr, 0, 0, 0));
    EXPECT_EQ(0, Hw()->update_bracket_count);
}

TEST_F(DorvModuleTest, WaitForAnEventWithoutOneEndsAfterOnePoll)
{
    ASSERT_EQ(0u, Open(0x10000000u));
    KEP_ADMINQ_DESCRIPTOR event = {};
    const uint64_t start = NowMs();
    EXPECT_EQ(KEP_STATUS_NO_RECEIVE_PENDING,
              _KepDorvWaitForAqEvent(Handle(), DORV_AQC_OPC_NVM_UPDATE, 0, &event, sizeof(event)));
    EXPECT_LT(NowMs() - start, 100u);
    // With a time-out the wait runs it out on the clock.
    EXPECT_EQ(KEP_STATUS_ADMINQ_COMMAND_TIMEOUT,
              _KepDorvWaitForAqEvent(Handle(), DORV_AQC_OPC_NVM_UPDATE, 500, &event, sizeof(event)));
    EXPECT_GE(NowMs() - start, 500u);
    EXPECT_LT(NowMs() - start, 800u);
}

} // namespace
