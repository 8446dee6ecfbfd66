// The control-queue ring road of the module's queue engine against the
// simulated 100-gigabit firmware: rings in the simulated kernel driver's DMA
// memory, registers straight to the simulated device. Sends, buffer rules,
// the two levels of busy retries, time-outs, critical errors, events and
// the pending count, all on the virtual clock.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>

#include "device_i.h"
#include "esxinmemoryaccess_i.h"
#include "esxinmoxdriver_i.h"
#include "kepbringup.h"
#include "kepos.h"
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
#include "test_adapter.h"

namespace {

// Register reads a test answers itself instead of the device.
std::map<uint32_t, uint32_t> g_overrides;

SimDevice *Device() { return SimDeviceOf(SimHostCurrent().adapters.at(0)); }

KEP_STATUS ReadRegister(KEP_ADAPTER_HANDLE, uint32_t Offset, uint32_t *Value)
{
    auto it = g_overrides.find(Offset);
    if (it != g_overrides.end()) {
        *Value = it->second;
        return KEP_SUCCESS;
    }
    return SimDeviceReadRegister(Device(), Offset, Value) ? KEP_SUCCESS : KEP_STATUS_INVALID_MAC_REGISTER;
}

KEP_STATUS WriteRegister(KEP_ADAPTER_HANDLE, uint32_t Offset, uint32_t Value)
{
    return SimDeviceWriteRegister(Device(), Offset, Value) ? KEP_SUCCESS : KEP_STATUS_INVALID_MAC_REGISTER;
}

uint64_t NowMs() { return SimClockNow() / 1000000u; }

class SivoRingRoad : public ::testing::Test {
protected:
    void Start(const std::string &Faults = "", bool ToolsQueue = false)
    {
        std::string text = "[host]\nsysname = VMkernel\nuid = 0\ndrivers = revazoza64e\n"
                           "\n[adapter port0]\nfamily = 100g\nlocation = 0000:3b:00.0\ndevice = 0x1592\n"
                           "driver = sivon\nsubsystem = 0x0002\nproc_listed = yes\nbar0 = 0xF0000000\n";
        if (!Faults.empty()) {
            text += "\n[faults]\n" + Faults;
        }
        host_ = std::make_unique<TempSimHost>(text);
        ASSERT_TRUE(host_->Ok()) << host_->Error();
        KepResetLayerStateForTest();
        SimMoxReset();
        g_overrides.clear();
        std::ofstream(host_->RootPath("/var/log/vmware/revazoza64e.ko"), std::ios::binary) << "\x7F" "ELF";
        ASSERT_EQ(0u, KepInitializeOsEx(0x01000000u));
        SimClockUseVirtual(true);
        location_.Bus = 0x3B;
        const KEP_DEVICE_LOCATION location = location_;
        KEP_DEVICE device;
        ASSERT_EQ(0u, KepGetDeviceInformation(location, &device));
        ASSERT_EQ(0u, _KepMoxDriverRequestMemoryRegions(&context_, &location, &device));
        adapter_ = std::make_unique<TestAdapter>(location);
        KEP_ADAPTER_STRUCTURE *record = adapter_->Record();
        record->OsContext = &context_;
        record->FunctionTable.ReadMacRegister32 = ReadRegister;
        record->FunctionTable.WriteMacRegister32 = WriteRegister;
        record->InitFlags = 0x68000020u;
        hw_ = static_cast<sivo_hw *>(KEP_ALLOCATE(sizeof(sivo_hw)));
        hw_->adapter = record;
        hw_->vendor_id = 0x8086;
        hw_->device_id = 0x1592;
        hw_->mac_type = 2;
        hw_->debug_mask = SIVO_DBG_ALL;
        hw_->tools_q_mode = ToolsQueue ? 1 : 0;
        for (sivo_ctrlq *cq : {&hw_->adminq, &hw_->sbq, &hw_->mbxq}) {
            cq->num_sq_entries = cq->num_rq_entries = 32;
            cq->sq_buf_size = cq->rq_buf_size = 4096;
        }
        record->AdapterInterface = hw_;
    }
    void TearDown() override
    {
        if (hw_ != nullptr) {
            sivo_shutdown_all_ctrlq(hw_, true);
            adapter_->Record()->AdapterInterface = nullptr;
            adapter_->Record()->OsContext = nullptr;
            KEP_FREE(hw_);
        }
        adapter_.reset();
        (void)_KepMoxDriverReleaseMemoryRegions(&context_, &location_);
        ExitOsStateForTest();
        SimClockUseVirtual(false);
        SimMoxReset();
        host_.reset();
    }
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
    std::unique_ptr<TestAdapter> adapter_;
    KEP_OS_CONTEXT context_ = {};
    KEP_DEVICE_LOCATION location_ = {};
    sivo_hw *hw_ = nullptr;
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
        hw_ = nullptr;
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
    sivo_fill_default_cmd_desc(&desc, 0x0A05); // a command the firmware does not know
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
        hw_ = nullptr;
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
        hw_ = nullptr;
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
    KEP_ADAPTER_STRUCTURE *record = adapter_->Record();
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
    KEP_ADAPTER_STRUCTURE *record = adapter_->Record();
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
    KEP_ADAPTER_STRUCTURE *record = adapter_->Record();
    record->FunctionTable.InitializeAdminQ = _KepSivoInitializeAdminQ;
    ASSERT_EQ(KEP_SUCCESS, _KepSivoAcquireToolsAq(record));
    ASSERT_EQ(KEP_SUCCESS, _KepSivoReleaseToolsAq(record));
    ASSERT_EQ(KEP_SUCCESS, _KepSivoAcquireToolsAq(record));
    EXPECT_EQ(1u, SimFwCommandCount(Device(), 0x0004));
    EXPECT_EQ(1, hw_->tools_q_ref_count);
    ASSERT_EQ(SIVO_SUCCESS, sivo_aq_get_fw_ver(hw_, nullptr));
    ASSERT_EQ(KEP_SUCCESS, _KepSivoReleaseToolsAq(record));
}

} // namespace
