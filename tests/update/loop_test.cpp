// The update loop in the library, on two adapters of a simulated host whose
// device tables carry a test family (update_fixture.h). The tests check what
// the user sees (the log), the module states, the status the loop returns
// and the exit code and message the front end builds from them.
#include "update_fixture.h"
#include "vud_inventory.h"
#include "vud_path.h"
#include "vud_reset.h"

namespace {

using namespace updatetest;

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

// After a successful flash write, the device's activation decides its
// outcome line: a failed one leaves the old image running, so the device is
// reported failed and the run keeps the activation's status.
TEST_F(UpdateLoopTest, ActivationDecidesTheDeviceOutcome)
{
    const struct {
        const char *Name;
        uint32_t Activation;
        uint32_t Status;
        const char *Outcome;
    } rows[] = {
        {"activated", VUD_SUCCESS, VUD_SUCCESS, "\tDevice update successful.\n"},
        {"activated, EMP reset left to a reboot", VUD_DBD_NO_EMPR, VUD_SUCCESS, "\tDevice update successful.\n"},
        {"activation failed", VUD_UPDATE_ERROR, VUD_UPDATE_ERROR, "\tDevice update failed.\n"},
        {"no handle for the activation", VUD_DEVICE_ERROR, VUD_DEVICE_ERROR, "\tDevice update failed.\n"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        g_plans.clear();
        NewLog();
        NvmPending(0);
        g_plans[Device(0)].Activates = true;
        g_plans[Device(0)].Activation = row.Activation;
        Device(1)->Nvm.Action = {};
        Device(1)->Activation = {};
        EXPECT_EQ(row.Status, VudUpdateDevices(&devices_));
        EXPECT_EQ(std::string("Update\n") + kFirstLine +
                      "\tFlash update started.\n"
                      "\tFlash update successful.\n"
                      "  Updated from 80001000 to 80002000\n" +
                      row.Outcome + kSecondLine,
                  Log());
        EXPECT_EQ(VUD_ACTION_DONE, Device(0)->Nvm.Action.Action);
        EXPECT_EQ(0u, Device(0)->Nvm.Action.Result);
    }
}

// A failed flash write: the pending EEPROM is skipped and never written,
// the device is reported failed and the status is the step's.
TEST_F(UpdateLoopTest, FailedStepSkipsTheRestOfTheDevice)
{
    const struct {
        uint32_t Flash;
        uint32_t ExitCode;
    } rows[] = {{VUD_DEVICE_ERROR, 8}, {VUD_DIFFERENCE_FOUND, 6}, {VUD_NOT_SUPPORTED, 6}};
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

// A step that failed after another one succeeded fails the device, also
// when the family's sequence goes on without marking the device failed.
TEST_F(UpdateLoopTest, FailedStepAfterAWrittenModuleFailsTheDevice)
{
    for (bool marks : {true, false}) {
        SCOPED_TRACE(marks ? "sequence marks the failure" : "sequence goes on unmarked");
        g_plans.clear();
        NewLog();
        NvmPending(0);
        Device(0)->Eeprom.Action = {VUD_ACTION_UPDATE_REQUIRED, 0, 0};
        Device(1)->Nvm.Action = {};
        Device(1)->Eeprom.Action = {};
        Device(0)->ModuleStepFailed = 0;
        g_plans[Device(0)].FailureMarksDevice = marks;
        Outcome outcome = Run();
        EXPECT_EQ(6u, outcome.Status);
        EXPECT_EQ(6u, outcome.ExitCode);
        EXPECT_EQ(0u, Device(0)->Nvm.Action.Result);
        EXPECT_EQ(6u, Device(0)->Eeprom.Action.Result);
        const std::string log = Log();
        EXPECT_NE(std::string::npos, log.find("\tFlash update successful.\n")) << log;
        EXPECT_NE(std::string::npos, log.find("\tDevice update failed.\n")) << log;
        EXPECT_EQ(std::string::npos, log.find("\tDevice update successful.\n")) << log;
    }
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
        // An archive path that leaves no room for the backup directory.
        {"backup not possible",
         [](VUD_DEVICE *) {
             VudSetFlag(VUD_RUN_BACKUP);
             _VudSetArchivePath(std::string(4090, 'a').c_str());
         },
         22, "Error:   Creation of image backup copy failed, update not taken.\n"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        NewLog();
        NvmPending(0);
        Device(0)->FirmwareLockdown = 0;
        row.Arrange(Device(0));
        Outcome outcome = Run();
        VudClearFlag(VUD_RUN_BACKUP);
        _VudResetArchivePathStateForTest();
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
    EXPECT_EQ(VUD_REPORT_MODE_UPDATE, _VudGetReportMode());
    EXPECT_EQ(6u, VudUpdateDevices(nullptr));
    // The inventory puts the report back into its inventory mode.
    EXPECT_EQ(0u, _VudInventoryDevicesPreUpdate(&empty));
    EXPECT_EQ(VUD_REPORT_MODE_INVENTORY, _VudGetReportMode());
}

}  // namespace

namespace {

using namespace updatetest;

// A two-port adapter; its ports share one PHY record unless a test gives
// the second port its own.
const char kTwoPorts[] =
    "[host]\nsysname = VMkernel\nuid = 0\n"
    "\n[adapter port0]\nfamily = 40g\nlocation = 0000:18:00.0\ndevice = 0x1572\ndriver = dorvn\n"
    "\n[adapter port1]\nfamily = 40g\nlocation = 0000:18:00.1\ndevice = 0x1572\ndriver = dorvn\n"
    "\n[adapter other]\nfamily = 100g\nlocation = 0000:5e:00.0\ndevice = 0x1592\ndriver = sivon\nsubsystem = "
    "0x0002\n";

class TwoPortTest : public UpdateLoopTest {
protected:
    TwoPortTest() : UpdateLoopTest(kTwoPorts) {}
    void SetUp() override
    {
        UpdateLoopTest::SetUp();
        ASSERT_EQ(2u, VudListGetSize(&Device(0)->FunctionList));
        first_ = static_cast<VUD_FUNCTION *>(VudListGetItemData(VudListGetHead(&Device(0)->FunctionList)));
        second_ = static_cast<VUD_FUNCTION *>(VudListGetItemData(VudListGetTail(&Device(0)->FunctionList)));
        ASSERT_NE(0u, second_->Flags & VUD_FLAG_SELECTED);
        shared_ = second_->Phy;
        second_->Phy = &own_;
    }
    void TearDown() override
    {
        second_->Phy = shared_;
        UpdateLoopTest::TearDown();
    }

    VUD_FUNCTION *first_ = nullptr;
    VUD_FUNCTION *second_ = nullptr;
    VUD_PHY *shared_ = nullptr;
    VUD_PHY own_ = {};
};

const char kPortZero[] = "[00:024:00:00]: 40 Gigabit Ethernet Controller Z35 (1572)\n";
const char kPortOne[] = "[00:024:00:01]: 40 Gigabit Ethernet Controller Z35 (1572)\n";

// Both ports have a PHY NVM image waiting: the second pass runs the
// sequence again with only its own PHY NVM in the mask.
TEST_F(TwoPortTest, SecondPortRunsAgainForItsOwnPhy)
{
    NvmPending(0);
    first_->Phy->Action = {VUD_ACTION_UPDATE_REQUIRED, 0, 0};
    own_.Action = {VUD_ACTION_UPDATE_REQUIRED, 0, 0};
    EXPECT_EQ(0u, VudUpdateDevices(&devices_));
    const Plan &plan = g_plans[Device(0)];
    ASSERT_EQ(2u, plan.Sequences);
    EXPECT_EQ(VUD_MODULE_NVM | VUD_MODULE_PHY_NVM, plan.Masks[0]);
    EXPECT_EQ(VUD_MODULE_PHY_NVM, plan.Masks[1]);
    EXPECT_EQ(1u, plan.FlashWrites);
    EXPECT_EQ(2u, plan.PhyWrites);
    EXPECT_EQ(std::string("Update\n") + kPortZero +
                  "\tFlash update started.\n\tFlash update successful.\n  Updated from 80001000 to 80002000\n"
                  "\tPHY NVM update started.\n\tPHY NVM update successful.\n" +
                  kPortOne + "\tPHY NVM update started.\n\tPHY NVM update successful.\n" +
                  "\tDevice update successful.\n" + kSecondLine,
              Log());
}

// The second port has nothing of its own: one pass for the device.
TEST_F(TwoPortTest, SecondPortWithoutPendingPhyIsPassedOver)
{
    NvmPending(0);
    EXPECT_EQ(0u, VudUpdateDevices(&devices_));
    EXPECT_EQ(1u, g_plans[Device(0)].Sequences);
    EXPECT_EQ(std::string::npos, Log().find(kPortOne));
}

}  // namespace
