// The outcome queries after the update loop: statuses as exit codes, the
// module-updated test, whether an update waits or a further run is needed,
// the strongest reset action, and the exit codes and message the front end
// builds from them (the OEM flows included).
#include <gtest/gtest.h>

#include <string>

#include "devicemodel_fixture.h"
#include "vud_device_update.h"
#include "vud_reset.h"
#include "vud_update_steps.h"
#include "yuk.h"

namespace {

TEST(StatusToErrorCode, KeepsLibraryCodesAndReplacesInternalStatuses)
{
    const struct {
        uint32_t Status, Fallback, Code;
    } rows[] = {
        {VUD_SUCCESS, VUD_UPDATE_ERROR, 0},
        {VUD_UPDATE_ERROR, VUD_DEVICE_ERROR, 6},
        {VUD_DEVICE_ERROR, VUD_UPDATE_ERROR, 8},
        {VUD_LOCKDOWN, VUD_UPDATE_ERROR, 29},
        {VUD_NEXT_UPDATE_AVAILABLE, VUD_UPDATE_ERROR, 50},
        {VUD_UPDATE_AVAILABLE, VUD_UPDATE_ERROR, 51},
        {99, VUD_UPDATE_ERROR, 99},
        {VUD_NOT_SUPPORTED, VUD_UPDATE_ERROR, 6},
        {VUD_NOT_SUPPORTED, VUD_DEVICE_ERROR, 8},
        {VUD_DIFFERENCE_FOUND, VUD_UPDATE_ERROR, 6},
        {VUD_SIZE_MISMATCH, VUD_NVM_OPTIN_ERROR, 30},
        {VUD_DEVICE_RESTORED, VUD_UPDATE_ERROR, 6},
        {0xFFFFFFFFu, VUD_UPDATE_ERROR, 6},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Status);
        EXPECT_EQ(row.Code, VudStatusToErrorCode(row.Status, row.Fallback));
    }
    // The third OEM flow reports a device that was not found as success.
    EXPECT_EQ(0u, StatusToErrorCodeCustom3(VUD_DEVICE_NOT_FOUND, VUD_UPDATE_ERROR));
    EXPECT_EQ(6u, StatusToErrorCodeCustom3(VUD_NOT_SUPPORTED, VUD_UPDATE_ERROR));
    EXPECT_EQ(51u, StatusToErrorCodeCustom3(VUD_UPDATE_AVAILABLE, VUD_UPDATE_ERROR));
}

constexpr VUD_MODULE_ACTION kDone = {VUD_ACTION_DONE, 0, 0};
constexpr VUD_MODULE_ACTION kFailed = {VUD_ACTION_DONE, 0, VUD_UPDATE_ERROR};

TEST(AreModulesUpdated, DoneModulesOfTheMaskDecide)
{
    const struct {
        const char *Name;
        VUD_MODULE_ACTION Eeprom, Nvm, Orom, Ideeprom, Activation;
        uint32_t Mask;
        bool Updated;
    } rows[] = {
        {"nothing done", {}, {}, {}, {}, {}, 0x3F7, false},
        {"NVM done", {}, kDone, {}, {}, {}, 0x3F7, true},
        {"NVM done, not in the mask", {}, kDone, {}, {}, {}, VUD_MODULE_EEPROM, false},
        {"failed EEPROM spoils a done NVM", kFailed, kDone, {}, {}, {}, 0x3F7, false},
        {"failed EEPROM outside the mask", kFailed, kDone, {}, {}, {}, VUD_MODULE_NVM, true},
        {"option ROM only, reset mask", {}, {}, kDone, {}, {}, 0x63, false},
        {"ID EEPROM counts", {}, {}, {}, kDone, {}, 0x3F7, true},
        {"failed activation decides", {}, kDone, {}, {}, kFailed, 0x7F7, false},
        {"done activation decides", {}, {}, {}, {}, kDone, 0x7F7, true},
        {"activation outside the mask", {}, kDone, {}, {}, kFailed, 0x3F7, true},
        {"required is not done", {}, {VUD_ACTION_UPDATE_REQUIRED, 0, 0}, {}, {}, {}, 0x3F7, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        VUD_DEVICE device = {};
        device.Eeprom.Action = row.Eeprom;
        device.Nvm.Action = row.Nvm;
        device.Orom.Action = row.Orom;
        device.Ideeprom.Action = row.Ideeprom;
        device.Activation = row.Activation;
        EXPECT_EQ(row.Updated, _VudAreModulesUpdated(&device, row.Mask));
    }
    EXPECT_FALSE(_VudAreModulesUpdated(nullptr, 0x3F7));
}

TEST(IsUpdateRequired, PendingModulesWithTheirImages)
{
    const struct {
        const char *Name;
        void (*Set)(VUD_DEVICE &);
        bool Required;
    } rows[] = {
        {"nothing", [](VUD_DEVICE &) {}, false},
        {"EEPROM without image", [](VUD_DEVICE &d) { d.Eeprom.Action.Action = VUD_ACTION_UPDATE_REQUIRED; }, false},
        {"EEPROM with image",
         [](VUD_DEVICE &d) {
             d.Eeprom.Action.Action = VUD_ACTION_UPDATE_REQUIRED;
             d.Eeprom.ImagePath[0] = 'e';
         },
         true},
        {"NVM with image",
         [](VUD_DEVICE &d) {
             d.Nvm.Action.Action = VUD_ACTION_UPDATE_REQUIRED;
             d.Nvm.ImagePath[0] = 'n';
         },
         true},
        {"NVM done", [](VUD_DEVICE &d) {
             d.Nvm.Action = kDone;
             d.Nvm.ImagePath[0] = 'n';
         },
         false},
        {"PHY NVM needs no image", [](VUD_DEVICE &d) { d.PhyNvm.Action.Action = VUD_ACTION_UPDATE_REQUIRED; }, true},
        {"RO without image", [](VUD_DEVICE &d) { d.Ro.Action.Action = VUD_ACTION_UPDATE_REQUIRED; }, false},
        {"security revision", [](VUD_DEVICE &d) { d.Security.OptInAction = VUD_ACTION_UPDATE_REQUIRED; }, true},
        {"skipped netlist",
         [](VUD_DEVICE &d) {
             d.Netlist.Action.Action = VUD_ACTION_SKIP;
             d.Netlist.ImagePath[0] = 'l';
         },
         false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        VUD_DEVICE device = {};
        row.Set(device);
        EXPECT_EQ(row.Required, _VudIsUpdateRequired(&device));
    }
}

// Two hand-made devices for the list queries.
class OutcomeListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(nullptr, devices_.Add("0000:18:00.0", 0x1572, true));
        ASSERT_NE(nullptr, devices_.Add("0000:3b:00.0", 0x1592, true));
        first_ = devices_.Device(0);
        second_ = devices_.Device(1);
    }
    // An updated device (NVM done) with the reset-flags word.
    static void Updated(VUD_DEVICE *Device, uint32_t ResetFlags)
    {
        Device->Nvm.Action = kDone;
        Device->ResetType = ResetFlags;
    }
    uint32_t ExitCode(uint32_t Code = 0) { return ConvertReturnCodeGeneric(devices_.List(), Code); }
    std::string ExitMessage()
    {
        char buffer[512] = "";
        EXPECT_EQ(0u, GetExitMessage(devices_.List(), buffer, sizeof(buffer)));
        return buffer;
    }

    HandMadeDevices devices_;
    VUD_DEVICE *first_ = nullptr;
    VUD_DEVICE *second_ = nullptr;
};

TEST_F(OutcomeListTest, StrongestResetActionIsNamed)
{
    const struct {
        const char *Name;
        uint32_t First, Second;
        bool FirstUpdated, SecondUpdated;
        const char *Action;
    } rows[] = {
        {"none asked", 0, 0, true, true, ""},
        {"reboot over BMC reset", VUD_RESET_FLAG_REBOOT, VUD_RESET_FLAG_BMC, true, true, "reboot"},
        {"BMC reset over nothing", 0, VUD_RESET_FLAG_BMC, true, true, "BMC reset"},
        {"0x0C is a reboot", VUD_RESET_FLAG_REBOOT, 0x0C, true, true, "reboot"},
        {"double reboot", VUD_RESET_FLAG_REBOOT, VUD_RESET_FLAG_DOUBLE_REBOOT, true, true, "double reboot"},
        // The largest word is not the strongest action: a delayed reboot
        // (0x40) gives way to a power cycle (0x20) and to a reboot.
        {"power cycle over delayed reboot", VUD_RESET_FLAG_DELAYED_REBOOT, VUD_RESET_FLAG_POWER, true, true,
         "power cycle"},
        {"reboot over delayed reboot", VUD_RESET_FLAG_DELAYED_REBOOT, VUD_RESET_FLAG_REBOOT, true, true, "reboot"},
        {"delayed reboot alone names nothing", VUD_RESET_FLAG_DELAYED_REBOOT, 0, true, true, ""},
        {"not updated devices do not count", VUD_RESET_FLAG_POWER, VUD_RESET_FLAG_BMC, false, true, "BMC reset"},
        {"nothing updated", VUD_RESET_FLAG_POWER, VUD_RESET_FLAG_POWER, false, false, ""},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        first_->Nvm.Action = {};
        second_->Nvm.Action = {};
        first_->ResetType = row.First;
        second_->ResetType = row.Second;
        if (row.FirstUpdated) {
            Updated(first_, row.First);
        }
        if (row.SecondUpdated) {
            Updated(second_, row.Second);
        }
        EXPECT_STREQ(row.Action, VudGetExitResetAction(devices_.List()));
    }
}

TEST_F(OutcomeListTest, OnlyTheOptionRomUpdatedAsksForNoReset)
{
    first_->Orom.Action = kDone;
    first_->ResetType = VUD_RESET_FLAG_REBOOT;
    EXPECT_STREQ("", VudGetExitResetAction(devices_.List()));
    EXPECT_STREQ("", VudGetExitResetAction(nullptr));
}

TEST_F(OutcomeListTest, ExitCodesAndMessages)
{
    // Nothing updated, nothing waiting.
    EXPECT_EQ(0u, ExitCode());
    EXPECT_EQ("", ExitMessage());
    // A failed run keeps its code.
    EXPECT_EQ(6u, ExitCode(6));

    // Updated, a reboot asked for, nothing more to do.
    Updated(first_, VUD_RESET_FLAG_REBOOT);
    EXPECT_EQ(0u, ExitCode());
    EXPECT_EQ("A reboot is required to complete the update process.\n", ExitMessage());

    // A module of the other device still waits: 51, which both OEM flows
    // report as 0.
    second_->PhyNvm.Action.Action = VUD_ACTION_UPDATE_REQUIRED;
    bool available = false;
    ASSERT_EQ(0u, VudNextUpdateAvailable(devices_.List(), &available));
    EXPECT_TRUE(available);
    EXPECT_EQ(51u, ExitCode());
    EXPECT_EQ(0u, ConvertReturnCodeCustom(devices_.List(), 0));
    EXPECT_EQ(0u, ConvertReturnCodeCustom(devices_.List(), VUD_DEVICE_NOT_FOUND));
    EXPECT_EQ(6u, ConvertReturnCodeCustom(devices_.List(), 6));

    // The updated device still has an update available: 50 and the message
    // asking for the reset and a further run.
    first_->UpdateAvailable = 1;
    bool next = false;
    ASSERT_EQ(0u, VudIsNextUpdateAvailable(devices_.List(), &next));
    EXPECT_TRUE(next);
    EXPECT_EQ(50u, ExitCode());
    EXPECT_EQ(50u, ConvertReturnCodeCustom(devices_.List(), 0));
    EXPECT_EQ("Please reboot your system now and run the NVM update utility again to complete the update. Failure "
              "to do so will result in an incomplete NVM update.\n",
              ExitMessage());

    // A failed module makes the device not updated: no further run.
    first_->Eeprom.Action = kFailed;
    ASSERT_EQ(0u, VudIsNextUpdateAvailable(devices_.List(), &next));
    EXPECT_FALSE(next);
    EXPECT_EQ("", ExitMessage());
}

TEST_F(OutcomeListTest, NullArguments)
{
    bool out = true;
    EXPECT_EQ(VUD_INVALID_PARAMETER, VudNextUpdateAvailable(nullptr, &out));
    EXPECT_EQ(VUD_INVALID_PARAMETER, VudIsNextUpdateAvailable(devices_.List(), nullptr));
    uint32_t count = 5;
    EXPECT_EQ(VUD_INVALID_PARAMETER, VudCountDeviceNumberByState(nullptr, VUD_FLAG_SELECTED, &count));
    first_->Flags = VUD_FLAG_SELECTED;
    ASSERT_EQ(0u, VudCountDeviceNumberByState(devices_.List(), VUD_FLAG_SELECTED | VUD_FLAG_RECOVERY_MODE, &count));
    EXPECT_EQ(6u, count);  // added to, not cleared
}

}  // namespace
