// The update loop in the library, on two adapters of a simulated host whose
// device tables carry a test family: its update sequence runs the flash and
// EEPROM steps for the bits of the mask the way a family sequence does, and
// its flash write answers as each test plans. The tests check what the user
// sees (the log), the module states, the status the loop returns and the
// exit code and message the front end builds from them.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "../vud/vud_test_support.h"
#include "device_priv_i.h"
#include "devicemodel_fixture.h"
#include "kepadapter.h"
#include "vud_device_init.h"
#include "vud_device_list.h"
#include "vud_device_runflags.h"
#include "vud_device_update.h"
#include "vud_reset.h"
#include "vud_update_steps.h"
#include "yuk.h"

namespace {

const char kTwoAdapters[] =
    "[host]\nsysname = VMkernel\nuid = 0\n"
    "\n[adapter first]\nfamily = 100g\nlocation = 0000:3b:00.0\ndevice = 0x1592\ndriver = sivon\nsubsystem = 0x0002\n"
    "\n[adapter second]\nfamily = 100g\nlocation = 0000:5e:00.0\ndevice = 0x1592\ndriver = sivon\nsubsystem = "
    "0x0002\n";

// What the test family does for one device.
struct Plan {
    uint32_t Prepare = VUD_NOT_SUPPORTED;  // the preparation's answer
    uint32_t Flash = VUD_SUCCESS;          // the flash write's answer
    uint32_t FlashWrites = 0;
    uint32_t Sequences = 0;
    uint32_t Completions = 0;
};

std::map<VUD_DEVICE *, Plan> g_plans;

uint32_t TestPrepare(VUD_DEVICE *Device) { return g_plans[Device].Prepare; }

uint32_t TestComplete(VUD_DEVICE *Device)
{
    g_plans[Device].Completions++;
    return VUD_SUCCESS;
}

uint32_t TestUpdateFlash(VUD_DEVICE *Device)
{
    g_plans[Device].FlashWrites++;
    return g_plans[Device].Flash;
}

uint32_t TestFlashSupported(VUD_DEVICE *, bool *Supported)
{
    *Supported = true;
    return VUD_SUCCESS;
}

// One module of the sequence: written when its bit is in the mask, its
// skip reported when it was skipped.
template <typename StepRoutine>
void Module(uint32_t Bit, VUD_MODULE_ACTION &Action, const char *Name, uint32_t *Mask, bool *Failed,
            uint32_t *Last, StepRoutine Step)
{
    if ((*Mask & Bit) != 0) {
        Action.Action = VUD_ACTION_IN_PROGRESS;
        uint32_t status = Step();
        bool ok = status == VUD_SUCCESS || status == VUD_VPD_INTEGRITY_WARNING;
        Action.Action = VUD_ACTION_DONE;
        Action.Result = ok ? VUD_SUCCESS : VudStatusToErrorCode(status, VUD_UPDATE_ERROR);
        if (!ok) {
            *Failed = true;
            *Last = status;
        }
    } else if (Action.Action == VUD_ACTION_SKIP) {
        VudLogMessage(VUD_LOG_INFO, "\t%s: %s.\n", Name, _VudGetActionComment(Action.ActionComment));
        Action.Action = VUD_ACTION_SKIP_REPORTED;
    }
}

uint32_t TestSequence(VUD_DEVICE *Device, VUD_FUNCTION *, uint32_t *Mask, bool *Failed)
{
    g_plans[Device].Sequences++;
    uint32_t last = VUD_SUCCESS;
    Module(VUD_MODULE_NVM, Device->Nvm.Action, "Flash", Mask, Failed, &last,
           [&] { return _VudUpdateFlashModule(Device, Mask); });
    Module(VUD_MODULE_EEPROM, Device->Eeprom.Action, "EEPROM", Mask, Failed, &last,
           [&] { return _VudUpdateEepromModule(Device, Mask); });
    return last;
}

void InstallTestFamily(VUD_DEVICE *Device)
{
    Device->Tdi.VudFuncPrepareModuleUpdate = TestPrepare;
    Device->Tdi.VudFuncUpdateSequence = TestSequence;
    Device->Tdi.VudFuncUpdateFlash = TestUpdateFlash;
    Device->Tdi.VudFuncIsFlashSupported = TestFlashSupported;
    Device->Tdi.VudFuncCompleteModuleUpdate = TestComplete;
}

uint32_t g_recoveryMode = 0;

KEP_STATUS RecoveryModeAnswer(KEP_ADAPTER_HANDLE, uint32_t *Mode)
{
    *Mode = g_recoveryMode;
    return 0;
}

class UpdateLoopTest : public DeviceHostTest {
protected:
    UpdateLoopTest() : DeviceHostTest(kTwoAdapters) {}

    void SetUp() override
    {
        DeviceHostTest::SetUp();
        g_plans.clear();
        g_recoveryMode = 0;
        ASSERT_EQ(0u, VudGetDevicesList(&devices_));
        ASSERT_EQ(0u, VudInitializeDevices(&devices_));
        ASSERT_EQ(2u, VudListGetSize(&devices_));
        for (uint32_t i = 0; i < 2; i++) {
            ASSERT_NE(0u, Device(i)->Flags & VUD_FLAG_SELECTED);
            InstallTestFamily(Device(i));
            Device(i)->Eeprom.Versions.DeviceETrackId = 0x80001000 + i;
            Device(i)->Eeprom.Versions.ImageETrackId = 0x80002000 + i;
        }
        log_ = std::make_unique<vudtest::LogCapture>();
    }
    void TearDown() override
    {
        log_.reset();
        g_plans.clear();
        DeviceHostTest::TearDown();
    }

    // An NVM image waits for the device.
    void NvmPending(uint32_t Index, uint32_t FlashAnswer = VUD_SUCCESS)
    {
        Device(Index)->Nvm.Action = {VUD_ACTION_UPDATE_REQUIRED, 0, 0};
        std::snprintf(Device(Index)->Nvm.ImagePath, VUD_PATH_SIZE, "nvm.bin");
        g_plans[Device(Index)].Flash = FlashAnswer;
    }

    // The run as the front end makes it: the loop's status, then the exit
    // code and message.
    struct Outcome {
        uint32_t Status;
        uint32_t ExitCode;
        std::string Message;
    };
    Outcome Run()
    {
        Outcome outcome = {};
        outcome.Status = VudUpdateDevices(&devices_);
        outcome.ExitCode = ConvertReturnCodeGeneric(&devices_, outcome.Status);
        char message[512] = "";
        EXPECT_EQ(0u, GetExitMessage(&devices_, message, sizeof(message)));
        outcome.Message = message;
        return outcome;
    }
    std::string Log() const { return log_->Text(); }
    // A fresh log for the next case of a table (the old one is closed first).
    void NewLog()
    {
        log_.reset();
        log_ = std::make_unique<vudtest::LogCapture>();
    }

    std::unique_ptr<vudtest::LogCapture> log_;
};

const char kFirstLine[] = "[00:059:00:00]: 100 Gigabit Ethernet Controller W26 (1592)\n";
const char kSecondLine[] = "[00:094:00:00]: 100 Gigabit Ethernet Controller W26 (1592)\n";

TEST_F(UpdateLoopTest, NothingToUpdate)
{
    Outcome outcome = Run();
    EXPECT_EQ(0u, outcome.Status);
    EXPECT_EQ(0u, outcome.ExitCode);
    EXPECT_EQ("", outcome.Message);
    EXPECT_EQ(std::string("Update\n") + kFirstLine + kSecondLine, Log());
    for (uint32_t i = 0; i < 2; i++) {
        EXPECT_EQ(0u, g_plans[Device(i)].FlashWrites);
        EXPECT_EQ(1u, g_plans[Device(i)].Sequences);
        EXPECT_EQ(1u, g_plans[Device(i)].Completions);
    }
}

TEST_F(UpdateLoopTest, DeviceUpdatedAndItsResetAsked)
{
    NvmPending(0);
    Device(0)->ResetType = VUD_RESET_FLAG_POWER;
    Outcome outcome = Run();
    EXPECT_EQ(0u, outcome.Status);
    EXPECT_EQ(0u, outcome.ExitCode);
    EXPECT_EQ("A power cycle is required to complete the update process.\n", outcome.Message);
    EXPECT_EQ(std::string("Update\n") + kFirstLine +
                  "\tFlash update started.\n"
                  "\tFlash update successful.\n"
                  "  Updated from 80001000 to 80002000\n"
                  "\tDevice update successful.\n" +
                  kSecondLine,
              Log());
    EXPECT_EQ(VUD_ACTION_DONE, Device(0)->Nvm.Action.Action);
    EXPECT_EQ(0u, Device(0)->Nvm.Action.Result);
    EXPECT_EQ(1u, g_plans[Device(0)].FlashWrites);

    // The updated device still has an update available: 50 and the
    // message asking for the reset and another run.
    Device(0)->UpdateAvailable = 1;
    EXPECT_EQ(50u, ConvertReturnCodeGeneric(&devices_, 0));
}

TEST_F(UpdateLoopTest, VpdIntegrityWarningOfTheWriterCountsAsSuccess)
{
    NvmPending(0, VUD_VPD_INTEGRITY_WARNING);
    Outcome outcome = Run();
    EXPECT_EQ(0u, outcome.Status);
    EXPECT_NE(std::string::npos, Log().find("\tFlash update successful.\n  Updated from 80001000 to 80002000\n"));
    EXPECT_NE(std::string::npos, Log().find("\tDevice update successful.\n"));
}

// A failed flash write: the pending EEPROM is skipped and never written,
// the device is reported failed and the status is the step's.
TEST_F(UpdateLoopTest, FailedStepSkipsTheRestOfTheDevice)
{
    const struct {
        uint32_t Flash;
        uint32_t ExitCode;
    } rows[] = {{VUD_DEVICE_ERROR, 8}, {VUD_VERIFY_FAILED, 6}, {VUD_NOT_SUPPORTED, 6}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Flash);
        NewLog();
        NvmPending(0, row.Flash);
        Device(0)->Eeprom.Action = {VUD_ACTION_UPDATE_REQUIRED, 0, 0};
        Device(0)->Security.OptInAction = VUD_ACTION_UPDATE_REQUIRED;
        Outcome outcome = Run();
        EXPECT_EQ(row.ExitCode, outcome.Status);
        EXPECT_EQ(row.ExitCode, outcome.ExitCode);
        EXPECT_EQ("", outcome.Message);
        EXPECT_EQ(std::string("Update\n") + kFirstLine +
                      "\tFlash update started.\n"
                      "Error:   \tFlash update failed.\n"
                      "\tEEPROM: One of the module updates failed - skipping update.\n"
                      "\tDevice update failed.\n" +
                      kSecondLine,
                  Log());
        EXPECT_EQ(VUD_ACTION_DONE, Device(0)->Nvm.Action.Action);
        EXPECT_EQ(row.ExitCode, Device(0)->Nvm.Action.Result);
        EXPECT_EQ(VUD_ACTION_SKIP_REPORTED, Device(0)->Eeprom.Action.Action);
        EXPECT_EQ(VUD_COMMENT_MODULE_FAILED, Device(0)->Eeprom.Action.ActionComment);
        // The opt-in after the loop sees the security revision skipped.
        EXPECT_EQ(VUD_ACTION_SKIP, Device(0)->Security.OptInAction);
        EXPECT_EQ(VUD_COMMENT_MODULE_FAILED, Device(0)->Security.OptInActionComment);
        g_plans.clear();
    }
}

TEST_F(UpdateLoopTest, FailedEepromWriteIsAnUpdateError)
{
    Device(0)->Eeprom.Action = {VUD_ACTION_UPDATE_REQUIRED, 0, 0};
    Outcome outcome = Run();
    EXPECT_EQ(6u, outcome.Status);
    EXPECT_EQ(VUD_ACTION_DONE, Device(0)->Eeprom.Action.Action);
    EXPECT_EQ(6u, Device(0)->Eeprom.Action.Result);
    EXPECT_NE(std::string::npos, Log().find("\tDevice update failed.\n"));
}

// Only the second device fails: the first is reported updated, the run
// ends with the second one's code.
TEST_F(UpdateLoopTest, OnlyTheSecondOfTwoDevicesFails)
{
    NvmPending(0);
    NvmPending(1, VUD_DEVICE_ERROR);
    Outcome outcome = Run();
    EXPECT_EQ(8u, outcome.Status);
    EXPECT_EQ(8u, outcome.ExitCode);
    EXPECT_EQ(std::string("Update\n") + kFirstLine +
                  "\tFlash update started.\n"
                  "\tFlash update successful.\n"
                  "  Updated from 80001000 to 80002000\n"
                  "\tDevice update successful.\n" +
                  kSecondLine +
                  "\tFlash update started.\n"
                  "Error:   \tFlash update failed.\n"
                  "\tDevice update failed.\n",
              Log());
    EXPECT_EQ(1u, g_plans[Device(0)].FlashWrites);
    EXPECT_EQ(1u, g_plans[Device(1)].FlashWrites);
}

// A check that refuses the update comes before any write.
TEST_F(UpdateLoopTest, RefusedDevicesAreNeverWritten)
{
    const struct {
        const char *Name;
        void (*Arrange)(VUD_DEVICE *);
        uint32_t Status;
        const char *Tail;  // the log after the device line
    } rows[] = {
        {"preparation failed", [](VUD_DEVICE *d) { g_plans[d].Prepare = VUD_DEVICE_ERROR; }, 6, ""},
        {"lockdown", [](VUD_DEVICE *d) { g_plans[d].Prepare = VUD_LOCKDOWN; }, 29,
         "\tFlash: NVM/Firmware Lockdown Feature is on - skipping update.\n"},
        {"backup not possible",
         [](VUD_DEVICE *) { VudSetFlag(VUD_RUN_BACKUP); }, 6,
         "Error:   Creation of image backup copy failed, update not taken.\n"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        NewLog();
        NvmPending(0);
        Device(0)->FirmwareLockdown = 0;
        row.Arrange(Device(0));
        Outcome outcome = Run();
        VudClearFlag(VUD_RUN_BACKUP);
        EXPECT_EQ(row.Status, outcome.Status);
        EXPECT_EQ(0u, g_plans[Device(0)].FlashWrites);
        EXPECT_NE(VUD_ACTION_DONE, Device(0)->Nvm.Action.Action);
        EXPECT_EQ(std::string("Update\n") + kFirstLine + row.Tail + kSecondLine, Log());
        g_plans.clear();
    }
}

// A recovery mode seen on the first device after its update does not turn
// the failure of the second device into 24.
TEST_F(UpdateLoopTest, FirmwareModeIsKeptPerDevice)
{
    _KepGetAdapterStructure(_VudGetDeviceAdapterHandle(Device(0)))->FunctionTable.GetFirmwareRecoveryMode =
        RecoveryModeAnswer;
    g_recoveryMode = 1;
    NvmPending(0);
    NvmPending(1, VUD_DEVICE_ERROR);
    EXPECT_EQ(8u, VudUpdateDevices(&devices_));

    // The device that failed in recovery mode reports the recovery error.
    g_plans.clear();
    NvmPending(0, VUD_DEVICE_ERROR);
    Device(1)->Nvm.Action = {};
    EXPECT_EQ(VUD_RECOVERY_ERROR, VudUpdateDevices(&devices_));
}

TEST_F(UpdateLoopTest, DeviceThatRolledBack)
{
    _KepGetAdapterStructure(_VudGetDeviceAdapterHandle(Device(0)))->FunctionTable.GetFirmwareRecoveryMode =
        RecoveryModeAnswer;
    g_recoveryMode = 5;  // normal operation after a rollback
    NvmPending(0);
    EXPECT_EQ(6u, VudUpdateDevices(&devices_));
    EXPECT_NE(std::string::npos, Log().find("\tDevice has rolled back to previous image.\n"));
}

TEST_F(UpdateLoopTest, UnselectedDevicesArePassedOver)
{
    NvmPending(0);
    Device(0)->Flags &= ~VUD_FLAG_SELECTED;
    Outcome outcome = Run();
    EXPECT_EQ(0u, outcome.Status);
    EXPECT_EQ(std::string("Update\n") + kSecondLine, Log());
    EXPECT_EQ(0u, g_plans[Device(0)].Sequences);
}

TEST(UpdateLoop, EmptyAndMissingLists)
{
    VUD_LIST empty;
    VudListInitialize(&empty);
    vudtest::LogCapture log;
    EXPECT_EQ(0u, VudUpdateDevices(&empty));
    EXPECT_EQ("Update\n", log.Text());
    EXPECT_EQ(1u, _VudGetReportMode());
    EXPECT_EQ(6u, VudUpdateDevices(nullptr));
}

}  // namespace
