// The control-queue ring road against the simulated 100-gigabit firmware,
// with the adapter brought up through the access layer on a host whose own
// kernel access driver is loaded: rings in the driver's DMA memory,
// registers through the driver's mapping of BAR0 and its register methods.
// Bring-up with the update tool's flag sets, sends, buffer rules, the two
// levels of busy retries, time-outs, critical errors, events and the
// pending count, all on the virtual clock.
#include <cstdio>
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>

#include "device_i.h"
#include "device_priv_i.h"
#include "esxinmemoryaccess_i.h"
#include "esxinmoxdriver_i.h"
#include "kepadminq.h"
#include "devicegen_i.h"
#include "kepbringup.h"
#include "kepregister.h"
#include "kepos_system.h"
#include "os_state_fixture.h"
#include "sim_control.h"
#include "sim_device.h"
#include "sim_fw_common.h"
#include "sim_host.h"
#include "sim_host_fixture.h"
#include "sim_moxdriver.h"
#include "sivo_common.h"
#include "sivo_controlq.h"
#include "sivo_i.h"
#include "sivo_osdep.h"
#include "sivo_sendpolicy.h"
#include "sivo_srev.h"

namespace {

// Register reads a test answers itself instead of the device; the others
// take the module's own register slot.
std::map<uint32_t, uint32_t> g_overrides;
KEP_STATUS (*g_moduleRead)(KEP_ADAPTER_HANDLE, uint32_t, uint32_t *) = nullptr;

SimDevice *Device() { return SimDeviceOf(SimHostCurrent().adapters.at(0)); }

KEP_STATUS ReadRegister(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t *Value)
{
    auto it = g_overrides.find(Offset);
    if (it != g_overrides.end()) {
        *Value = it->second;
        return KEP_SUCCESS;
    }
    return g_moduleRead(Handle, Offset, Value);
}

// The update tool's opening for NVM and flash work.
constexpr uint32_t kUpdateToolFlags = 0x68000020u;

uint64_t NowMs() { return SimClockNow() / 1000000u; }

// The device callback's register methods (reads 13-15, writes 19-21) in
// the own driver's method log.
uint64_t RegisterMethods()
{
    uint64_t count = 0;
    for (const auto &[callback, method] : SimMoxMethodLog()) {
        if (callback == KEP_MOX_CALLBACK_DEVICE && ((method >= 13 && method <= 15) || (method >= 19 && method <= 21))) {
            count++;
        }
    }
    return count;
}

class SivoRingRoad : public ::testing::Test {
protected:
    // Brings port0 up with InitFlags; with 0 the module starts no queue and
    // the test drives the queue engine on the family record itself.
    void Start(const std::string &Faults = "", bool ToolsQueue = false, uint32_t Flags = 0)
    {
        ASSERT_EQ(KEP_SUCCESS, Open(Faults, Flags));
        testRings_ = Flags == 0;
        KEP_ADAPTER_STRUCTURE *record = Record();
        g_moduleRead = record->FunctionTable.ReadMacRegister32;
        record->FunctionTable.ReadMacRegister32 = ReadRegister;
        if (Flags == 0 && ToolsQueue) {
            // The tools queue of the update tool's openings, started by the test.
            hw_->tools_q_mode = 1;
            record->InitFlags = kUpdateToolFlags;
        }
    }
    // A fresh host and the adapter's bring-up; the bring-up's status.
    KEP_STATUS Open(const std::string &Faults, uint32_t Flags)
    {
        std::string text = "[host]\nsysname = VMkernel\nuid = 0\ndrivers = revazoza64e\n"
                           "\n[adapter port0]\nfamily = 100g\nlocation = 0000:3b:00.0\ndevice = 0x1592\n"
                           "driver = sivon\nsubsystem = 0x0002\nproc_listed = yes\nbar0 = 0xF0000000\n";
        if (!Faults.empty()) {
            text += "\n[faults]\n" + Faults;
        }
        host_ = std::make_unique<TempSimHost>(text);
        EXPECT_TRUE(host_->Ok()) << host_->Error();
        KepResetLayerStateForTest();
        SimMoxReset();
        g_overrides.clear();
        std::ofstream(host_->RootPath("/var/log/vmware/revazoza64e.ko"), std::ios::binary) << "\x7F" "ELF";
        EXPECT_EQ(0u, KepInitializeOsEx(0x01000000u));
        EXPECT_FALSE(KepIsDriverlessMode());
        SimClockUseVirtual(true);
        location_.Bus = 0x3B;
        openedAtMs_ = NowMs();
        KEP_STATUS status = KepInitializeAdapter(location_, nullptr, &handle_, Flags);
        if (status != KEP_SUCCESS) {
            handle_ = nullptr;
        }
        hw_ = handle_ != nullptr ? _KepSivoGetHw(handle_) : nullptr;
        return status;
    }
    void TearDown() override
    {
        if (handle_ != nullptr) {
            // Rings the test started itself are the test's to take down.
            if (hw_ != nullptr && testRings_) {
                sivo_shutdown_all_ctrlq(hw_, true);
            }
            Record()->FunctionTable.ReadMacRegister32 = g_moduleRead;
            EXPECT_EQ(0u, KepReleaseAdapter(handle_));
            handle_ = nullptr;
        }
        hw_ = nullptr;
        testRings_ = false;
        ExitOsStateForTest();
        SimClockUseVirtual(false);
        SimMoxReset();
        host_.reset();
    }
    KEP_ADAPTER_STRUCTURE *Record() const { return _KepGetAdapterStructure(handle_); }
    // A command with a buffer: read 512 bytes of the NVM's shadow RAM.
    sivo_status ReadNvm(uint16_t Size, KEP_ADMINQ_DESCRIPTOR *Writeback)
    {
        std::vector<uint8_t> data(Size);
        KEP_ADMINQ_DESCRIPTOR desc;
        sivo_fill_default_cmd_desc(&desc, 0x0701);
        KepAdminQSetParameter16(&desc, 6, Size);
        sivo_cmd_details cd = {Writeback};
        return sivo_sq_send_cmd(hw_, &hw_->adminq, &desc, data.data(), Size, &cd);
    }

    std::unique_ptr<TempSimHost> host_;
    KEP_DEVICE_LOCATION location_ = {};
    KEP_ADAPTER_HANDLE handle_ = nullptr;
    sivo_hw *hw_ = nullptr;
    bool testRings_ = false; // the queue engine is driven by the test
    uint64_t openedAtMs_ = 0; // virtual time when the bring-up began
};

TEST_F(SivoRingRoad, VersionCommandOverBothRegisterSets)
{
    for (bool tools : {false, true}) {
        SCOPED_TRACE(tools ? "tools queue" : "PF queue");
        Start("", tools);
        ASSERT_EQ(SIVO_SUCCESS, sivo_init_ctrlq(hw_, SIVO_CTL_Q_ADMIN));
        EXPECT_EQ(tools ? 0x80240u : 0x80200u, hw_->adminq.sq.len);
        EXPECT_TRUE(sivo_check_sq_alive(hw_, &hw_->adminq));
        ASSERT_EQ(SIVO_SUCCESS, sivo_aq_get_fw_ver(hw_, nullptr));
        EXPECT_EQ(7, hw_->fw_major);
        EXPECT_EQ(1, hw_->api_major);
        EXPECT_EQ(1u, hw_->adminq.sq.next_to_use);
        EXPECT_EQ(1u, SimFwCommandCount(Device(), 0x0001));
        TearDown();
    }
}

TEST_F(SivoRingRoad, BufferSizeRules)
{
    Start();
    ASSERT_EQ(SIVO_SUCCESS, sivo_init_ctrlq(hw_, SIVO_CTL_Q_ADMIN));
    struct Case {
        uint16_t Size;
        bool Large;
    };
    for (const Case &c : {Case{512, false}, Case{513, true}}) {
        SCOPED_TRACE(c.Size);
        KEP_ADMINQ_DESCRIPTOR writeback = {};
        EXPECT_EQ(SIVO_SUCCESS, ReadNvm(c.Size, &writeback));
        const uint16_t flags = KepAdminQGetFlags(&writeback);
        EXPECT_NE(0, flags & SIVO_AQ_FLAG_BUF);
        EXPECT_EQ(c.Large, (flags & SIVO_AQ_FLAG_LB) != 0);
        EXPECT_EQ(c.Size, KepAdminQGetDataLength(&writeback));
    }
    // Larger than the queue's buffers: refused before the ring is touched.
    const uint16_t used = hw_->adminq.sq.next_to_use;
    std::vector<uint8_t> big(4097);
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, 0x0701);
    EXPECT_EQ(SIVO_ERR_INVAL_SIZE, sivo_sq_send_cmd(hw_, &hw_->adminq, &desc, big.data(), 4097, nullptr));
    EXPECT_EQ(SIVO_ERR_PARAM, sivo_sq_send_cmd(hw_, &hw_->adminq, &desc, big.data(), 0, nullptr));
    EXPECT_EQ(used, hw_->adminq.sq.next_to_use);
    // A ring that is down.
    sivo_shutdown_ctrlq(hw_, SIVO_CTL_Q_ADMIN, true);
    EXPECT_EQ(SIVO_ERR_AQ_EMPTY, sivo_sq_send_cmd(hw_, &hw_->adminq, &desc, nullptr, 0, nullptr));
}

TEST_F(SivoRingRoad, FirmwareErrorIsKeptAsTheLastStatus)
{
    Start();
    ASSERT_EQ(SIVO_SUCCESS, sivo_init_ctrlq(hw_, SIVO_CTL_Q_ADMIN));
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, 0x0A0E); // a command the firmware does not know
    EXPECT_EQ(SIVO_ERR_AQ_ERROR, sivo_sq_send_cmd(hw_, &hw_->adminq, &desc, nullptr, 0, nullptr));
    EXPECT_NE(0u, hw_->adminq.sq_last_status);
    EXPECT_EQ(hw_->adminq.sq_last_status, KepAdminQGetReturnValue(&desc));
}

TEST_F(SivoRingRoad, BusyAnswersAreRetriedAtBothLevels)
{
    struct Case {
        const char *Name;
        uint16_t Opcode;
        uint32_t Busy;
        uint64_t Sends;
        uint64_t Ms;
    };
    // A retry-list opcode is sent up to three times 10 ms apart under each of
    // the ten attempts 100 ms apart; any other opcode once per attempt.
    const Case cases[] = {
        {"retried opcode, 5 busy", 0x0A05, 5, 6, 2 * 10 + 100 + 2 * 10},
        {"plain opcode, 2 busy", 0x0708, 2, 3, 2 * 100},
        {"plain opcode, always busy", 0x0708, 20, 10, 10 * 100},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        char faults[96];
        snprintf(faults, sizeof faults, "port0.fw_busy = %u\nport0.fw_fault_opcode = 0x%04X\n", c.Busy, c.Opcode);
        Start(faults);
        ASSERT_EQ(SIVO_SUCCESS, sivo_init_ctrlq(hw_, SIVO_CTL_Q_ADMIN));
        const uint64_t before = NowMs();
        KEP_ADMINQ_DESCRIPTOR desc;
        sivo_fill_default_cmd_desc(&desc, c.Opcode);
        (void)sivo_aq_send_cmd(hw_, &desc, nullptr, 0, nullptr);
        EXPECT_EQ(c.Sends, SimFwCommandCount(Device(), c.Opcode));
        EXPECT_GE(NowMs() - before, c.Ms);
        EXPECT_LT(NowMs() - before, c.Ms + 50);
        TearDown();
    }
}

TEST_F(SivoRingRoad, SilentFirmwareTimesOutAfterTheCommandTimeout)
{
    Start("port0.fw_no_answer = 1\nport0.fw_fault_opcode = 0x0708\n");
    ASSERT_EQ(SIVO_SUCCESS, sivo_init_ctrlq(hw_, SIVO_CTL_Q_ADMIN));
    EXPECT_EQ(SIVO_CQ_TIMEOUT_POLLS, hw_->adminq.sq_cmd_timeout);
    const uint64_t before = NowMs();
    KEP_ADMINQ_DESCRIPTOR desc;
    sivo_fill_default_cmd_desc(&desc, 0x0708);
    KEP_ADMINQ_DESCRIPTOR writeback = {};
    sivo_cmd_details cd = {&writeback};
    EXPECT_EQ(SIVO_ERR_AQ_TIMEOUT, sivo_sq_send_cmd(hw_, &hw_->adminq, &desc, nullptr, 0, &cd));
    // 100,000 polls 10 us apart.
    EXPECT_GE(NowMs() - before, 1000u);
    EXPECT_LT(NowMs() - before, 1100u);
    EXPECT_EQ(0x0708, KepAdminQGetOpcode(&writeback)); // the descriptor as the ring holds it
    EXPECT_EQ(1u, hw_->adminq.sq.next_to_use);          // left on the ring
}

TEST_F(SivoRingRoad, CriticalErrorIsReportedAndBringUpRetriesIt)
{
    struct Case {
        const char *Count;
        sivo_status Status;
        uint64_t Versions;
    };
    for (const Case &c : {Case{"2", SIVO_SUCCESS, 3}, Case{"always", SIVO_ERR_AQ_FW_CRITICAL, 11}}) {
        SCOPED_TRACE(c.Count);
        Start(std::string("port0.fw_critical = ") + c.Count + "\nport0.fw_fault_opcode = 0x0001\n");
        const uint64_t before = NowMs();
        EXPECT_EQ(c.Status, sivo_init_all_ctrlq(hw_));
        EXPECT_EQ(c.Versions, SimFwCommandCount(Device(), 0x0001));
        // Each critical answer waits out the command time-out (1 s); the
        // attempts are 100 ms apart.
        const uint64_t failures = c.Status == SIVO_SUCCESS ? c.Versions - 1 : c.Versions;
        const uint64_t waits = c.Status == SIVO_SUCCESS ? failures : failures - 1;
        EXPECT_GE(NowMs() - before, failures * 1000 + waits * 100);
        EXPECT_LT(NowMs() - before, failures * 1000 + waits * 100 + 200);
        EXPECT_EQ(c.Status == SIVO_SUCCESS ? 32u : 0u, hw_->adminq.sq.count);
        TearDown();
    }
}

TEST_F(SivoRingRoad, EventsAndThePendingCount)
{
    Start();
    ASSERT_EQ(SIVO_SUCCESS, sivo_init_ctrlq(hw_, SIVO_CTL_Q_ADMIN));
    uint8_t buffer[64];
    sivo_ctrlq_event event = {};
    event.buf_len = sizeof buffer;
    event.msg_buf = buffer;
    uint16_t pending = 7;
    EXPECT_EQ(SIVO_ERR_AQ_NO_WORK, sivo_receive_rq_event(hw_, &hw_->adminq, &event, &pending));
    EXPECT_EQ(0u, pending);
    // The head has wrapped: count 32, next to clean 29, head 2; after one
    // event is taken four are still waiting.
    hw_->adminq.rq.next_to_clean = 29;
    g_overrides[hw_->adminq.rq.head] = 2;
    EXPECT_EQ(SIVO_SUCCESS, sivo_receive_rq_event(hw_, &hw_->adminq, &event, &pending));
    EXPECT_EQ(4u, pending);
    EXPECT_EQ(30u, hw_->adminq.rq.next_to_clean);
    EXPECT_EQ(2u, hw_->adminq.rq.next_to_use);
    g_overrides.clear();
    sivo_shutdown_ctrlq(hw_, SIVO_CTL_Q_ADMIN, true);
    EXPECT_EQ(SIVO_ERR_AQ_EMPTY, sivo_receive_rq_event(hw_, &hw_->adminq, &event, &pending));
}

TEST_F(SivoRingRoad, ShutdownSendsTheQueueShutdownOnlyToALiveQueue)
{
    Start();
    ASSERT_EQ(SIVO_SUCCESS, sivo_init_ctrlq(hw_, SIVO_CTL_Q_ADMIN));
    sivo_shutdown_ctrlq(hw_, SIVO_CTL_Q_ADMIN, true);
    EXPECT_EQ(1u, SimFwCommandCount(Device(), 0x0003));
    EXPECT_EQ(0u, hw_->adminq.sq.count);
    EXPECT_EQ(0u, hw_->adminq.rq.count);
    // Rings down and length registers cleared: nothing more is sent.
    sivo_shutdown_ctrlq(hw_, SIVO_CTL_Q_ADMIN, true);
    EXPECT_EQ(1u, SimFwCommandCount(Device(), 0x0003));
    EXPECT_EQ(SIVO_ERR_PARAM, sivo_init_ctrlq(hw_, 10));
}

TEST_F(SivoRingRoad, ToolsQueueOfAnotherAgentIsLeftAlone)
{
    Start("port0.tools_queue_owner = foreign\n", true);
    KEP_ADAPTER_STRUCTURE *record = Record();
    record->FunctionTable.InitializeAdminQ = _KepSivoInitializeAdminQ;
    // Starting our queue on its registers fails: its ring base does not take ours.
    EXPECT_EQ(KEP_STATUS_ADMINQ_INIT_FAILED, _KepSivoAcquireToolsAq(record));
    EXPECT_EQ(0, hw_->adminq_running);
    // With our admin queue up, the enabled queue on another ring base is
    // someone else's.
    hw_->adminq_running = 1;
    EXPECT_EQ(KEP_STATUS_RESOURCE_UNAVAILABLE, _KepSivoAcquireToolsAq(record));
    EXPECT_EQ(0, hw_->tools_q_ref_count);
    EXPECT_EQ(KEP_STATUS_RESOURCE_UNAVAILABLE, _KepSivoReleaseToolsAq(record));
    hw_->adminq_running = 0;
    EXPECT_EQ(0u, SimFwCommandCount(Device(), 0x0004));
    EXPECT_EQ(0u, SimFwCommandCount(Device(), 0x0001));
}

TEST_F(SivoRingRoad, OwnToolsQueueIsTakenReusedAndGivenBack)
{
    Start("", true);
    KEP_ADAPTER_STRUCTURE *record = Record();
    record->FunctionTable.InitializeAdminQ = _KepSivoInitializeAdminQ;
    // The first hold starts the admin queue on the tools registers; the queue
    // is then ours and enabled, so no PF context is sent.
    ASSERT_EQ(KEP_SUCCESS, _KepSivoAcquireToolsAq(record));
    EXPECT_EQ(1, hw_->adminq_running);
    EXPECT_EQ(0u, SimFwCommandCount(Device(), 0x0004));
    // A nested hold reuses it without reprogramming.
    ASSERT_EQ(KEP_SUCCESS, _KepSivoAcquireToolsAq(record));
    EXPECT_EQ(2, hw_->tools_q_ref_count);
    EXPECT_EQ(0u, SimFwCommandCount(Device(), 0x0004));
    ASSERT_EQ(KEP_SUCCESS, _KepSivoReleaseToolsAq(record));
    uint32_t length = 0;
    ASSERT_EQ(KEP_SUCCESS, ReadRegister(record, SIVO_TOOLSQ_SEND_LEN, &length));
    EXPECT_NE(0u, length & SIVO_TOOLSQ_ENABLED);
    ASSERT_EQ(KEP_SUCCESS, _KepSivoReleaseToolsAq(record));
    EXPECT_EQ(0, hw_->tools_q_ref_count);
    ASSERT_EQ(KEP_SUCCESS, ReadRegister(record, SIVO_TOOLSQ_SEND_LEN, &length));
    EXPECT_EQ(0u, length);
}

TEST_F(SivoRingRoad, ToolsQueueGivenBackIsReprogrammedWithAPfContext)
{
    Start("", true);
    KEP_ADAPTER_STRUCTURE *record = Record();
    record->FunctionTable.InitializeAdminQ = _KepSivoInitializeAdminQ;
    ASSERT_EQ(KEP_SUCCESS, _KepSivoAcquireToolsAq(record));
    ASSERT_EQ(KEP_SUCCESS, _KepSivoReleaseToolsAq(record));
    ASSERT_EQ(KEP_SUCCESS, _KepSivoAcquireToolsAq(record));
    EXPECT_EQ(1u, SimFwCommandCount(Device(), 0x0004));
    EXPECT_EQ(1, hw_->tools_q_ref_count);
    ASSERT_EQ(SIVO_SUCCESS, sivo_aq_get_fw_ver(hw_, nullptr));
    ASSERT_EQ(KEP_SUCCESS, _KepSivoReleaseToolsAq(record));
}

TEST_F(SivoRingRoad, EachFlagSetBringsTheRingRoadUpThroughTheOwnDriver)
{
    struct Case {
        uint32_t Flags;
        bool SharedCode;
    };
    const Case cases[] = {{0x68000020u, true}, {0x68001020u, true}, {0u, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.Flags);
        ASSERT_EQ(KEP_SUCCESS, Open("", c.Flags));
        ASSERT_NE(nullptr, hw_);
        EXPECT_EQ(0, hw_->tools_q_in_csr);
        EXPECT_EQ(c.SharedCode, hw_->tools_q_mode != 0);
        EXPECT_EQ(c.SharedCode, hw_->adminq_running != 0);
        EXPECT_EQ(c.SharedCode ? 32u : 0u, hw_->adminq.sq.count);
        EXPECT_EQ(c.SharedCode ? 7 : 0, hw_->fw_major);
        // The shared code's version query and the firmware API check's.
        EXPECT_EQ(c.SharedCode ? 2u : 0u, SimFwCommandCount(Device(), 0x0001));
        // Every register access went through the driver's register methods.
        EXPECT_GT(RegisterMethods(), 0u);
        uint32_t viaDriver = 0;
        uint32_t onDevice = 0;
        ASSERT_EQ(KEP_SUCCESS, KepReadMacRegister32(handle_, SIVO_TOOLSQ_SEND_LEN, &viaDriver));
        ASSERT_TRUE(SimDeviceReadRegister(Device(), SIVO_TOOLSQ_SEND_LEN, &onDevice));
        EXPECT_EQ(onDevice, viaDriver);
        KEP_ADMINQ_DESCRIPTOR desc;
        sivo_fill_default_cmd_desc(&desc, 0x0001);
        if (c.SharedCode) {
            ASSERT_EQ(KEP_SUCCESS, KepSendAdminQCmd(handle_, &desc, sizeof(desc), nullptr, 0, 0));
            EXPECT_EQ(7, KepAdminQGetParameter8(&desc, 9));
            EXPECT_EQ(3u, SimFwCommandCount(Device(), 0x0001));
            EXPECT_EQ(0, hw_->tools_q_ref_count);
        } else {
            EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, KepSendAdminQCmd(handle_, &desc, sizeof(desc), nullptr, 0, 0));
        }
        TearDown();
    }
}

TEST_F(SivoRingRoad, ForcedBaseDriverNeedsTheBaseDriverInterfacesOfADriverlessStart)
{
    // 0x68002020 forces the base driver's road; a start with the own driver
    // opened none of the base drivers' interfaces, so nothing reaches the
    // firmware.
    EXPECT_EQ(KEP_STATUS_BASE_DRIVER_NOT_CONNECTED, Open("", 0x68002020u));
    EXPECT_EQ(0u, SimFwCommandCount(Device(), 0x0001));
    EXPECT_FALSE(KepIsDriverlessMode());
}

TEST_F(SivoRingRoad, ResourceAcquireAndReleaseRoundTripOverTheRings)
{
    ASSERT_EQ(KEP_SUCCESS, Open("", kUpdateToolFlags));
    ASSERT_EQ(KEP_SUCCESS, _KepSivoAcquireToolsAq(Record()));
    const uint64_t requests = SimFwCommandCount(Device(), 0x0008);
    const uint64_t releases = SimFwCommandCount(Device(), 0x0009);
    const uint64_t before = NowMs();
    EXPECT_EQ(SIVO_SUCCESS, sivo_acquire_res(hw_, SIVO_NVM_RES_ID, SIVO_RES_WRITE, 180000));
    sivo_release_res(hw_, SIVO_NVM_RES_ID);
    EXPECT_EQ(KEP_SUCCESS, _KepSivoReleaseToolsAq(Record()));
    EXPECT_EQ(requests + 1, SimFwCommandCount(Device(), 0x0008));
    EXPECT_EQ(releases + 1, SimFwCommandCount(Device(), 0x0009));
    EXPECT_EQ(0u, NowMs() - before);
    EXPECT_EQ(0, hw_->tools_q_in_csr);
}

// Over the rings the revision control command completes with an event on
// the receive queue, and the read takes its values from it.
TEST_F(SivoRingRoad, SecurityRevisionReadWaitsForItsEvent)
{
    ASSERT_EQ(KEP_SUCCESS, Open("", kUpdateToolFlags));
    ASSERT_EQ(0, hw_->tools_q_in_csr);
    ASSERT_EQ(KEP_SUCCESS, _KepSivoAcquireToolsAq(Record()));
    uint32_t current = 0, minimal = 0xEEEE, inNvm = 0;
    const uint64_t before = NowMs();
    EXPECT_EQ(KEP_SUCCESS, _KepSivoGetSecurityRevisionInfo(handle_, kSivoSrevModuleNvm, &current, &minimal, &inNvm));
    EXPECT_EQ(1u, current);
    EXPECT_EQ(1u, minimal);
    EXPECT_EQ(1u, inNvm);
    EXPECT_EQ(1u, SimFwCommandCount(Device(), 0x0C93));
    EXPECT_LT(NowMs() - before, 5u);
    // Nothing answers the wait without a command: it gives up.
    uint8_t location = 0;
    EXPECT_EQ(KEP_STATUS_ADMINQ_COMMAND_FAILED, _KepSivoWaitForCtrlSrevCompletion(handle_, &location, nullptr, nullptr));
    EXPECT_EQ(KEP_SUCCESS, _KepSivoReleaseToolsAq(Record()));
}

TEST_F(SivoRingRoad, BringUpUnderFirmwareFaults)
{
    struct Case {
        const char *Faults;
        KEP_STATUS Status;
        uint64_t Versions;
        uint64_t Ms; // at least: each critical answer waits out 1 s, attempts 100 ms apart
    };
    const Case cases[] = {
        // Three version queries to start the queue, then the API check's.
        {"port0.fw_critical = 2\nport0.fw_fault_opcode = 0x0001\n", KEP_SUCCESS, 4, 2 * 1000 + 2 * 100},
        {"port0.fw_critical = always\nport0.fw_fault_opcode = 0x0001\n", KEP_STATUS_ADAPTER_INITIALIZATION_FAILED, 11,
         11 * 1000 + 10 * 100},
        // Another agent's queue on the tools registers is never taken.
        {"port0.tools_queue_owner = foreign\n", KEP_STATUS_ADAPTER_INITIALIZATION_FAILED, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Faults);
        EXPECT_EQ(c.Status, Open(c.Faults, kUpdateToolFlags));
        EXPECT_EQ(c.Versions, SimFwCommandCount(Device(), 0x0001));
        EXPECT_GE(NowMs() - openedAtMs_, c.Ms);
        EXPECT_LT(NowMs() - openedAtMs_, c.Ms + 1000);
        TearDown();
    }
}

} // namespace
