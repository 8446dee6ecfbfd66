// Bring-up of a simulated 100-gigabit adapter through the access layer with
// each of the update tool's flag sets and with 0, on the CSR road and on
// the ring road, and the firmware's fault switches seen through it.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "debug_capture.h"
#include "devicegen_i.h"
#include "device_priv_i.h"
#include "kepadminq.h"
#include "kepbringup.h"
#include "kepos_system.h"
#include "os_state_fixture.h"
#include "sim_control.h"
#include "sim_device.h"
#include "sim_fw_common.h"
#include "sim_host.h"
#include "sim_host_fixture.h"
#include "sim_moxdriver.h"
#include "sivo_i.h"
#include "kepmactypes.h"
#include "sivo_controlq.h"
#include "sivo_osdep.h"
#include "sivo_sendpolicy.h"
#include "sivo_srev.h"
#include "sivo_update_check.h"
#include "sivo_type.h"

namespace {

// One 100g adapter; a revision of 1 makes it take the CSR road.
std::string HostWith(uint32_t Revision, const std::string &Faults = "")
{
    std::string text = "[host]\nsysname = VMkernel\nuid = 0\n"
                       "\n[adapter port0]\nfamily = 100g\nlocation = 0000:3b:00.0\ndevice = 0x1592\ndriver = sivon\n"
                       "subsystem = 0x0002\n";
    if (Revision != 0) {
        text += "revision = " + std::to_string(Revision) + "\n";
    }
    if (!Faults.empty()) {
        text += "\n[faults]\n" + Faults;
    }
    return text;
}

class SivoBringUp : public ::testing::Test {
protected:
    void Open(const std::string &Description, uint32_t OsFlags = 0x01000001u)
    {
        host_.reset();
        host_ = std::make_unique<TempSimHost>(Description);
        ASSERT_TRUE(host_->Ok()) << host_->Error();
        KepResetLayerStateForTest();
        SimClockUseVirtual(true);
        ASSERT_EQ(0u, KepInitializeOsEx(OsFlags));
        location_.Bus = 0x3B;
    }
    void TearDown() override
    {
        if (handle_ != nullptr) {
            (void)KepReleaseAdapter(handle_);
        }
        ExitOsStateForTest();
        SimClockUseVirtual(false);
        host_.reset();
    }
    KEP_STATUS Initialize(uint32_t Flags) { return KepInitializeAdapter(location_, nullptr, &handle_, Flags); }
    // A fault switch of port0, set once the adapter is up.
    void SetFault(const std::string &Name, const std::string &Value)
    {
        std::string error;
        ASSERT_TRUE(host_->SetFault("port0." + Name, Value, &error)) << error;
    }
    void Close()
    {
        if (handle_ != nullptr) {
            EXPECT_EQ(0u, KepReleaseAdapter(handle_));
            handle_ = nullptr;
        }
        ExitOsStateForTest();
    }
    sivo_hw *Hw() const { return _KepSivoGetHw(handle_); }

    std::unique_ptr<TempSimHost> host_;
    KEP_DEVICE_LOCATION location_ = {};
    KEP_ADAPTER_HANDLE handle_ = nullptr;
};

SimDevice *Device() { return SimDeviceOf(SimHostCurrent().adapters.at(0)); }

uint64_t NowMs() { return SimClockNow() / 1000000u; }

// A version command through the access layer's admin send.
KEP_STATUS SendVersion(KEP_ADAPTER_HANDLE Handle, KEP_ADMINQ_DESCRIPTOR *Desc)
{
    sivo_fill_default_cmd_desc(Desc, 0x0001);
    return KepSendAdminQCmd(Handle, Desc, sizeof(*Desc), nullptr, 0, 0);
}

TEST_F(SivoBringUp, EachFlagSetBringsTheCsrRoadUp)
{
    struct Case {
        uint32_t Flags;
        bool SharedCode;
    };
    const Case cases[] = {{0x68000020u, true}, {0x68001020u, true}, {0x68002020u, true}, {0u, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.Flags);
        Open(HostWith(0));
        ASSERT_EQ(0u, Initialize(c.Flags));
        sivo_hw *hw = Hw();
        ASSERT_NE(nullptr, hw);
        EXPECT_EQ(c.SharedCode, hw->tools_q_mode != 0);
        EXPECT_EQ(c.SharedCode, hw->tools_q_in_csr != 0);
        EXPECT_EQ(c.SharedCode, hw->adminq_running != 0);
        EXPECT_EQ(c.SharedCode ? 7 : 0, hw->fw_major);
        // The shared code's version query and the firmware API check's.
        EXPECT_EQ(c.SharedCode ? 2u : 0u, SimFwCommandCount(Device(), 0x0001));
        EXPECT_EQ(KEP_MODULE_ID_100G, KepGetAdapterModuleId(handle_));
        uint32_t firmwareStatus = 0xFF;
        EXPECT_EQ(0u, KepGetFirmwareStatus(handle_, &firmwareStatus));
        EXPECT_EQ(c.SharedCode ? 0u : 1u, firmwareStatus);
        // The mailbox is free between commands.
        uint32_t marker = 0;
        ASSERT_TRUE(SimDeviceReadRegister(Device(), SIVO_CSR_DESC_WINDOW1, &marker));
        EXPECT_EQ(c.SharedCode ? SIVO_CSR_FREE_MARKER : 0u, c.SharedCode ? marker : 0u);
        KEP_ADMINQ_DESCRIPTOR desc;
        if (c.SharedCode) {
            ASSERT_EQ(0u, SendVersion(handle_, &desc));
            EXPECT_EQ(7, KepAdminQGetParameter8(&desc, 9));
            EXPECT_EQ(1, KepAdminQGetParameter8(&desc, 13)); // API major
            EXPECT_EQ(0, hw->tools_q_ref_count);
        } else {
            // Opened without flags: no queue operations.
            EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, SendVersion(handle_, &desc));
        }
        Close();
    }
}

// The capability and SPDM slots are every adapter's; the revision, fuse and
// key operations only a W27's, whose minimal revisions go by command.
TEST_F(SivoBringUp, SecuritySlotsFollowTheMacType)
{
    struct Case {
        const char *Name;
        const char *Device;
        bool W27;
    } cases[] = {{"W26", "0x1592", false}, {"W27", "0x12D1", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Open(std::string("[host]\nsysname = VMkernel\nuid = 0\n\n[adapter port0]\nfamily = 100g\n"
                         "location = 0000:3b:00.0\ndriver = sivon\ndevice = ") +
             c.Device + "\n");
        ASSERT_EQ(0u, Initialize(0x68000020u));
        const KEP_ADAPTER_FUNCTION_TABLE &t = _KepGetAdapterStructure(handle_)->FunctionTable;
        EXPECT_EQ(&_KepSivoGetDeviceCapability, t.GetDeviceCapability);
        EXPECT_EQ(&_KepSivoProgramSpdmCert, t.ProgramSpdmCert);
        EXPECT_EQ(c.W27, t.RevokeSigRotKeys == &_KepSivoRevokeSigRotKeys);
        EXPECT_EQ(c.W27, t.PerformFuseEom == &_KepSivoPerformFuseEom);
        EXPECT_EQ(c.W27 ? &_KepSivoUpdateMinimalSecurityRevisionAq : &_KepSivoUpdateMinimalSecurityRevision,
                  t.UpdateMinimalSecurityRevision);
        uint32_t current = 0;
        EXPECT_EQ(c.W27 ? KEP_SUCCESS : KEP_STATUS_NOT_IMPLEMENTED,
                  KepGetSecurityRevisionInfo(handle_, kSivoSrevModuleNvm, &current, nullptr, nullptr));
        EXPECT_EQ(c.W27 ? 1u : 0u, current);
        Close();
    }
}

TEST_F(SivoBringUp, BusyFirmwareIsRetriedTenTimesAHundredMillisecondsApart)
{
    struct Case {
        uint32_t Busy;
        KEP_STATUS Status;
        uint64_t Commands;
    };
    const Case cases[] = {{3, KEP_SUCCESS, 4}, {10, KEP_STATUS_ADMINQ_COMMAND_FAILED, 10}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Busy);
        // Saving the factory settings is a command the bring-up never sends.
        Open(HostWith(0, "port0.fw_busy = " + std::to_string(c.Busy) + "\nport0.fw_fault_opcode = 0x0708\n"));
        ASSERT_EQ(0u, Initialize(0x68000020u));
        const uint64_t before = NowMs();
        KEP_ADMINQ_DESCRIPTOR desc;
        sivo_fill_default_cmd_desc(&desc, 0x0708);
        EXPECT_EQ(c.Status, KepSendAdminQCmd(handle_, &desc, sizeof(desc), nullptr, 0, 0));
        EXPECT_EQ(c.Commands, SimFwCommandCount(Device(), 0x0708));
        const uint64_t waits = c.Busy < 10 ? c.Busy : 10;
        EXPECT_GE(NowMs() - before, 100 * waits);
        EXPECT_LT(NowMs() - before, 100 * waits + 100);
        EXPECT_EQ(c.Busy < 10 ? SIVO_AQ_RC_OK : SIVO_AQ_RC_EBUSY, Hw()->adminq.sq_last_status);
        Close();
    }
}

TEST_F(SivoBringUp, SilentFirmwareTimesOutOnTheMailboxAfterAHundredSeconds)
{
    Open(HostWith(0, "port0.fw_no_answer = 1\nport0.fw_fault_opcode = 0x0708\n"));
    ASSERT_EQ(0u, Initialize(0x68000020u));
    const uint64_t before = NowMs();
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, 0x0708);
    EXPECT_EQ(KEP_STATUS_ADMINQ_COMMAND_TIMEOUT, KepSendAdminQCmd(handle_, &desc, sizeof(desc), nullptr, 0, 0));
    EXPECT_GE(NowMs() - before, 100000u);
    EXPECT_LT(NowMs() - before, 100100u);
    EXPECT_EQ(1u, SimFwCommandCount(Device(), 0x0708)); // a time-out is not retried
    // The command the firmware never took keeps the mailbox pending: the
    // next command finds it in use.
    sivo_fill_default_cmd_desc(&desc, 0x0708);
    EXPECT_EQ(KEP_STATUS_ADMINQ_SEND_FAILED, KepSendAdminQCmd(handle_, &desc, sizeof(desc), nullptr, 0, 0));
}

TEST_F(SivoBringUp, MailboxOwners)
{
    struct Case {
        const char *Owner;
        KEP_STATUS Status;
    };
    for (const Case &c : {Case{"foreign", KEP_STATUS_ADAPTER_INITIALIZATION_FAILED}, Case{"stale", KEP_SUCCESS}}) {
        SCOPED_TRACE(c.Owner);
        Open(HostWith(0, std::string("port0.csr_owner = ") + c.Owner + "\n"));
        EXPECT_EQ(c.Status, Initialize(0x68000020u));
        // Another owner's mailbox is never written to: no command reached the firmware.
        EXPECT_EQ(c.Status == KEP_SUCCESS ? 2u : 0u, SimFwCommandCount(Device(), 0x0001));
        if (c.Status != KEP_SUCCESS) {
            handle_ = nullptr;
        }
        Close();
    }
}

TEST_F(SivoBringUp, ResourceAcquireAndReleaseRoundTrip)
{
    // Another agent holds the NVM for 5 s from the first request on: the
    // bring-up's NVM reads wait it out.
    Open(HostWith(0, "port0.nvm_owner = 5000\n"));
    const uint64_t before = NowMs();
    ASSERT_EQ(0u, Initialize(0x68000020u));
    EXPECT_GE(NowMs() - before, 5000u);
    EXPECT_LT(NowMs() - before, 7000u);
    EXPECT_GT(SimFwCommandCount(Device(), 0x0008), 1u);
    // Free now: granted at once, and given back.
    sivo_hw *hw = Hw();
    const uint64_t requests = SimFwCommandCount(Device(), 0x0008);
    const uint64_t releases = SimFwCommandCount(Device(), 0x0009);
    const uint64_t again = NowMs();
    EXPECT_EQ(SIVO_SUCCESS, sivo_acquire_res(hw, SIVO_NVM_RES_ID, SIVO_RES_WRITE, 180000));
    sivo_release_res(hw, SIVO_NVM_RES_ID);
    EXPECT_EQ(requests + 1, SimFwCommandCount(Device(), 0x0008));
    EXPECT_EQ(releases + 1, SimFwCommandCount(Device(), 0x0009));
    EXPECT_EQ(0u, NowMs() - again);
}

TEST_F(SivoBringUp, RefusedNvmFailsTheBringUp)
{
    // Every refusal echoes the time asked for (180 s), and an NVM-lock
    // failure keeps the acquire polling 10 ms apart until that time is used.
    Open(HostWith(0, "port0.nvm_owner = refuse\n"));
    const uint64_t before = NowMs();
    EXPECT_EQ(KEP_STATUS_ADAPTER_INITIALIZATION_FAILED, Initialize(0x68000020u));
    handle_ = nullptr;
    EXPECT_EQ(18001u, SimFwCommandCount(Device(), 0x0008));
    EXPECT_GE(NowMs() - before, 180000u);
    EXPECT_LT(NowMs() - before, 181000u);
}

} // namespace
