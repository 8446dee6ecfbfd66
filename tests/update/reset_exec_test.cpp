// The resets the library performs after an update, on test-family adapters
// of the two MAC types of the HICR table, one with a restart counter and one
// without (tests/programs/test_family.h), whose register slots play the
// adapter's firmware: an
// HICR reset restarts it, and it comes back (counter moved on, firmware
// valid) after a time of the virtual clock. The register trace records when
// each access happened, so the number and length of the waits between them
// are checked.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../vud/vud_test_support.h"
#include "device_priv_i.h"
#include "devicemodel_fixture.h"
#include "kepmactypes.h"
#include "sim_control.h"
#include "test_family.h"
#include "vud_device_facts.h"
#include "vud_device_init.h"
#include "vud_device_list.h"
#include "vud_reset.h"
#include "vud_update_steps.h"

namespace {

const char kHicrHost[] =
    "[host]\nsysname = VMkernel\nuid = 0\n"
    "\n[adapter counted]\nfamily = test\nlocation = 0000:af:00.0\ndevice = 0x7E51\ndriver = teskn\n"
    "\n[adapter plain]\nfamily = test\nlocation = 0000:b0:00.0\ndevice = 0x7E50\ndriver = teskn\n";

constexpr uint32_t kNever = 0xFFFFFFFFu;

// The firmware behind the registers of both adapters.
struct Firmware {
    uint32_t Counter = 7;           // the restart counter before the reset
    uint32_t CounterAfter = 8;      // its value once restarted
    uint32_t RestartMs = 35;        // from the last control write (kNever: never valid again)
    bool FailWrites = false;
    uint64_t ResetAt = 0;           // virtual time of the last control write, 0 before
    std::vector<std::string> Trace; // "<ms> R|W <register> [value]"
};
Firmware g_firmware;
uint64_t g_start = 0;

uint64_t NowMs() { return (SimClockNow() - g_start) / 1000000u; }

bool Restarted()
{
    return g_firmware.ResetAt != 0 && g_firmware.RestartMs != kNever &&
           SimClockNow() >= g_firmware.ResetAt + uint64_t(g_firmware.RestartMs) * 1000000u;
}

KEP_STATUS ReadRegister(KEP_ADAPTER_HANDLE, uint32_t Register, uint32_t *Value)
{
    bool resetting = g_firmware.ResetAt != 0 && !Restarted();
    if (Register == 0x15F40) {
        *Value = Restarted() ? g_firmware.CounterAfter : g_firmware.Counter;
    } else {
        *Value = resetting ? 0x1u : (0x1u | VUD_HICR_FIRMWARE_VALID);
    }
    g_firmware.Trace.push_back(std::to_string(NowMs()) + " R " + std::to_string(Register));
    return KEP_SUCCESS;
}

KEP_STATUS WriteRegister(KEP_ADAPTER_HANDLE, uint32_t Register, uint32_t Value)
{
    if (g_firmware.FailWrites) {
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
    g_firmware.Trace.push_back(std::to_string(NowMs()) + " W " + std::to_string(Register) + " " +
                               std::to_string(Value));
    g_firmware.ResetAt = SimClockNow();
    return KEP_SUCCESS;
}

KEP_STATUS g_phyAnswer = KEP_SUCCESS;
uint32_t g_phyResets = 0;
KEP_STATUS ResetPhy(KEP_ADAPTER_HANDLE)
{
    g_phyResets++;
    return g_phyAnswer;
}

bool g_resetSupported = true;
bool ResetSupported(VUD_FUNCTION *, uint32_t) { return g_resetSupported; }

class ResetTest : public DeviceHostTest {
protected:
    ResetTest() : DeviceHostTest(kHicrHost) {}
    void SetUp() override
    {
        TestFamilyComposeFamilies();
        DeviceHostTest::SetUp();
        g_firmware = Firmware();
        g_phyAnswer = KEP_SUCCESS;
        g_phyResets = 0;
        g_resetSupported = true;
        ASSERT_EQ(0u, VudGetDevicesList(&devices_));
        ASSERT_EQ(0u, VudInitializeDevices(&devices_));
        ASSERT_EQ(2u, VudListGetSize(&devices_));
        for (uint32_t i = 0; i < 2; i++) {
            KEP_ADAPTER_STRUCTURE *record = _KepGetAdapterStructure(_VudGetDeviceAdapterHandle(Device(i)));
            ASSERT_NE(nullptr, record);
            record->FunctionTable.ReadMacRegister32 = ReadRegister;
            record->FunctionTable.WriteMacRegister32 = WriteRegister;
            record->FunctionTable.ResetPhy = ResetPhy;
            Device(i)->Tdi.VudFuncIsResetSupported = ResetSupported;
        }
        ASSERT_EQ(KEP_MAC_TYPE_TEST_2, _VudDeviceMacType(Counted()));
        ASSERT_EQ(KEP_MAC_TYPE_TEST, _VudDeviceMacType(Plain()));
        log_ = std::make_unique<vudtest::LogCapture>();
        g_start = SimClockNow();
    }
    void TearDown() override
    {
        log_.reset();
        DeviceHostTest::TearDown();
        TestFamilyUseTreeFamilies();
    }
    VUD_DEVICE *Counted() { return Device(0); }
    VUD_DEVICE *Plain() { return Device(1); }

    std::unique_ptr<vudtest::LogCapture> log_;
};

// The trace of an HICR reset: the reads before the reset, the two control
// writes, then the polls, each group of reads at its time.
std::vector<std::string> Polls(uint32_t First, uint32_t Count, uint32_t Step, bool Counter, uint32_t Status)
{
    std::vector<std::string> trace;
    for (uint32_t i = 0; i < Count; i++) {
        std::string at = std::to_string(First + i * Step);
        if (Counter) {
            trace.push_back(at + " R " + std::to_string(0x15F40));
        }
        trace.push_back(at + " R " + std::to_string(Status));
    }
    return trace;
}

std::vector<std::string> Start(bool Counter, uint32_t Status, uint32_t Control)
{
    std::vector<std::string> trace;
    if (Counter) {
        trace.push_back("0 R " + std::to_string(0x15F40));
    }
    trace.push_back("0 R " + std::to_string(Status));
    trace.push_back("0 W " + std::to_string(Control) + " 64");
    trace.push_back("0 W " + std::to_string(Control) + " 192");
    return trace;
}

std::vector<std::string> Join(std::vector<std::string> A, const std::vector<std::string> &B)
{
    A.insert(A.end(), B.begin(), B.end());
    return A;
}

TEST_F(ResetTest, HicrResetWaitsForTheFirmwareToComeBackValid)
{
    const uint32_t status10g = 0x10148, control10g = 0x15F00;
    const struct {
        const char *Name;
        bool CountedAdapter;
        uint32_t Counter, CounterAfter, RestartMs;
        uint32_t Result;
        std::vector<std::string> Trace;
    } rows[] = {
        // Polls every 10 ms until the counter moved on and the firmware is valid.
        {"counter moves on", true, 7, 8, 35, 0,
         Join(Start(true, status10g, control10g), Polls(0, 5, 10, true, status10g))},
        // A counter that reads all ones: one wait of 2 s, then the firmware
        // must be valid.
        {"counter unknown", true, kNever, kNever, 35, 0,
         Join(Start(true, status10g, control10g), Polls(2000, 1, 10, false, status10g))},
        {"counter unknown, firmware never valid", true, kNever, kNever, kNever, VUD_RESET_ERROR,
         Join(Start(true, status10g, control10g), Polls(2000, 500, 10, false, status10g))},
        // A counter that wraps to a smaller value never satisfies the poll.
        {"counter wraps", true, 7, 0, 35, VUD_RESET_ERROR,
         Join(Start(true, status10g, control10g), Polls(0, 500, 10, true, status10g))},
        // Without a counter the firmware-valid bit alone is waited for.
        {"no counter", false, 0, 0, 25, 0,
         Join(Start(false, status10g, control10g), Polls(0, 4, 10, false, status10g))},
        {"no counter, firmware never valid", false, 0, 0, kNever, VUD_RESET_ERROR,
         Join(Start(false, status10g, control10g), Polls(0, 500, 10, false, status10g))},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        g_firmware = Firmware();
        g_firmware.Counter = row.Counter;
        g_firmware.CounterAfter = row.CounterAfter;
        g_firmware.RestartMs = row.RestartMs;
        g_start = SimClockNow();
        EXPECT_EQ(row.Result, _VudResetHicr(row.CountedAdapter ? Counted() : Plain()));
        EXPECT_EQ(row.Trace, g_firmware.Trace);
    }
}

TEST_F(ResetTest, HicrResetRefusals)
{
    EXPECT_EQ(VUD_INVALID_PARAMETER, _VudResetHicr(nullptr));
    g_resetSupported = false;
    EXPECT_EQ(VUD_NO_OPERATION_TABLE, _VudResetHicr(Counted()));
    EXPECT_TRUE(g_firmware.Trace.empty());
    g_resetSupported = true;
    g_firmware.FailWrites = true;
    EXPECT_EQ(VUD_DEVICE_ERROR, _VudResetHicr(Plain()));
}

TEST_F(ResetTest, PhyResetOnlyOfAPortWhosePhyNvmWasWritten)
{
    VUD_FUNCTION *function = Counted()->DefaultFunction;
    VUD_PHY *saved = function->Phy;
    VUD_PHY phy = {};
    function->Phy = &phy;
    const struct {
        const char *Name;
        VUD_MODULE_ACTION Action;
        bool Supported;
        KEP_STATUS Answer;
        uint32_t Result;
        uint32_t Resets;
        const char *Log;
    } rows[] = {
        {"written", {VUD_ACTION_DONE, 0, 0}, true, KEP_SUCCESS, 0, 1, ""},
        {"not written", {VUD_ACTION_SKIP, 0, 0}, true, KEP_SUCCESS, 0, 0, ""},
        {"write failed", {VUD_ACTION_DONE, 0, VUD_UPDATE_ERROR}, true, KEP_SUCCESS, 0, 0, ""},
        {"not supported", {VUD_ACTION_DONE, 0, 0}, false, KEP_SUCCESS, 0, 0,
         "Warning: PHY reset not supported for this device.\n"},
        {"reset fails", {VUD_ACTION_DONE, 0, 0}, true, KEP_STATUS_NOT_IMPLEMENTED, VUD_RESET_ERROR, 1, ""},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        log_.reset();  // the old capture is closed before the next opens
        log_ = std::make_unique<vudtest::LogCapture>();
        phy.Action = row.Action;
        g_resetSupported = row.Supported;
        g_phyAnswer = row.Answer;
        g_phyResets = 0;
        EXPECT_EQ(row.Result, _VudResetPhy(function));
        EXPECT_EQ(row.Resets, g_phyResets);
        EXPECT_EQ(row.Log, log_->Text());
    }
    function->Phy = nullptr;
    EXPECT_EQ(VUD_INVALID_PARAMETER, _VudResetPhy(function));
    function->Phy = saved;
}

// What the update loop's reset step says and returns: a failed PHY reset
// does not stop the HICR reset, and a failed HICR reset is the result.
TEST_F(ResetTest, ExecuteResetRunsTheRequestedResets)
{
    VUD_DEVICE *device = Counted();
    VUD_FUNCTION *function = device->DefaultFunction;
    VUD_PHY *saved = function->Phy;
    VUD_PHY phy = {};
    phy.Action = {VUD_ACTION_DONE, 0, 0};
    function->Phy = &phy;
    const struct {
        const char *Name;
        uint32_t FunctionFlags, DeviceFlags;
        KEP_STATUS PhyAnswer;
        bool HicrSupported;
        uint32_t RestartMs;
        uint32_t Result;
        const char *Log;
    } rows[] = {
        {"nothing asked", 0, VUD_RESET_FLAG_REBOOT, KEP_SUCCESS, true, 35, 0, ""},
        {"PHY only", VUD_RESET_FLAG_PHY, 0, KEP_SUCCESS, true, 35, 0,
         "\tPHY reset started.\n\tPHY reset successful.\n"},
        {"PHY fails, HICR done", VUD_RESET_FLAG_PHY, VUD_RESET_FLAG_HICR, KEP_STATUS_NOT_IMPLEMENTED, true, 35,
         VUD_RESET_ERROR,
         "\tPHY reset started.\nError:   PHY reset failed.\n\tHICR reset started.\n\tHICR reset successful.\n"},
        {"HICR not supported", 0, VUD_RESET_FLAG_HICR, KEP_SUCCESS, false, 35, 0,
         "\tHICR reset started.\nWarning: HICR reset not supported for this device.\n"},
        {"HICR fails", VUD_RESET_FLAG_PHY, VUD_RESET_FLAG_HICR, KEP_SUCCESS, true, kNever, VUD_RESET_ERROR,
         "\tPHY reset started.\n\tPHY reset successful.\n\tHICR reset started.\nError:   HICR reset failed.\n"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        log_.reset();  // the old capture is closed before the next opens
        log_ = std::make_unique<vudtest::LogCapture>();
        g_firmware = Firmware();
        g_firmware.RestartMs = row.RestartMs;
        function->ResetFlags = row.FunctionFlags;
        device->ResetType = row.DeviceFlags;
        g_phyAnswer = row.PhyAnswer;
        // The PHY reset asks the same support query as the HICR reset.
        g_resetSupported = row.HicrSupported;
        EXPECT_EQ(row.Result, _VudExecuteReset(device, function));
        EXPECT_EQ(row.Log, log_->Text());
    }
    EXPECT_EQ(VUD_INVALID_PARAMETER, _VudExecuteReset(nullptr, function));
    EXPECT_EQ(VUD_INVALID_PARAMETER, _VudExecuteReset(device, nullptr));
    function->ResetFlags = 0;
    function->Phy = saved;
}

TEST(ResetFlags, SetAndUnsetKeepTheOtherBits)
{
    uint32_t word = VUD_RESET_FLAG_REBOOT;
    VudSetResetFlag(&word, VUD_RESET_FLAG_PHY | VUD_RESET_FLAG_HICR);
    EXPECT_EQ(VUD_RESET_FLAG_REBOOT | VUD_RESET_FLAG_PHY | VUD_RESET_FLAG_HICR, word);
    VudUnsetResetFlag(&word, VUD_RESET_FLAG_HICR | VUD_RESET_FLAG_POWER);
    EXPECT_EQ(VUD_RESET_FLAG_REBOOT | VUD_RESET_FLAG_PHY, word);
    EXPECT_TRUE(VudIsResetFlagSet(word, VUD_RESET_FLAG_PHY | VUD_RESET_FLAG_POWER));
    EXPECT_FALSE(VudIsResetFlagSet(word, VUD_RESET_FLAG_POWER));
    VudUnsetResetFlag(nullptr, VUD_RESET_FLAG_PHY);  // logged, nothing changed
}

}  // namespace
