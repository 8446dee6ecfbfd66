// Interactive mode over hand-made devices: status texts, the rows that can
// be chosen, the answers of the prompt, the backup question and the end of
// the input.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "inventory_fixture.h"
#include "vud_device_runflags.h"
#include "vud_log.h"
#include "vud_messages.h"
#include "yuk.h"
#include "yuk_interactive.h"

namespace {

constexpr uint32_t kNormal = VUD_FLAG_SELECTED | VUD_FLAG_MATCHED | VUD_FLAG_INITIALIZED | VUD_FLAG_NORMAL_MODE;
constexpr uint32_t kRecovery = VUD_FLAG_SELECTED | VUD_FLAG_MATCHED | VUD_FLAG_INITIALIZED | VUD_FLAG_RECOVERY_MODE;

// Hand-made devices have no adapter handle: the inventory's base-driver
// check answers "device error", which the mode keeps as its result.
constexpr uint32_t kNoHandle = VUD_DEVICE_ERROR;

uint32_t ReadMacAddress(VUD_FUNCTION *, uint32_t, uint8_t *) { return 0; }

size_t Count(const std::string &Text, const std::string &Part)
{
    size_t count = 0;
    for (size_t at = Text.find(Part); at != std::string::npos; at = Text.find(Part, at + 1)) {
        count++;
    }
    return count;
}

class InteractiveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        _VudResetRunFlagsStateForTest();
        _ResetRomsmithCallbacks();
        _VudResetLogStateForTest();
    }
    void TearDown() override
    {
        _SetInteractiveInputForTest(nullptr);
        if (m_input != nullptr) {
            std::fclose(m_input);
        }
        _VudResetRunFlagsStateForTest();
    }

    // A device whose NVM offers an update (normal or recovery firmware).
    VUD_DEVICE *Updatable(uint8_t Bus, uint32_t Flags)
    {
        VUD_DEVICE *device = Plain(Bus, Flags);
        device->Nvm.Action = {VUD_ACTION_UPDATE_REQUIRED, 0, 0};
        std::snprintf(device->Nvm.ImagePath, sizeof(device->Nvm.ImagePath), "image.bin");
        return device;
    }
    VUD_DEVICE *Plain(uint8_t Bus, uint32_t Flags)
    {
        VUD_DEVICE *device = m_devices.Add(Bus, Flags);
        device->Tdi.VudFuncReadMacAddress = ReadMacAddress;
        device->Eeprom.Versions.DeviceNvmVersion[0] = 4;
        device->Eeprom.Versions.DeviceNvmVersion[1] = 26;
        return device;
    }

    uint32_t Run(const std::string &Answers)
    {
        m_input = std::tmpfile();
        std::fputs(Answers.c_str(), m_input);
        std::rewind(m_input);
        _SetInteractiveInputForTest(m_input);
        testing::internal::CaptureStdout();
        uint32_t result = InteractiveMode(m_devices.List());
        m_out = testing::internal::GetCapturedStdout();
        return result;
    }

    HandMadeDeviceList m_devices;
    FILE *m_input = nullptr;
    std::string m_out;
};

TEST_F(InteractiveTest, StatusTexts)
{
    struct Case {
        const char *Name;
        uint32_t Flags;
        VUD_MODULE_ACTION Nvm, Eeprom;
        bool Pending;
        uint32_t Status;
    } cases[] = {
        {"no flags", 0, {}, {}, false, VUD_STATUS_NOT_FOUND},
        {"unsupported", 0x1 | 0x4, {}, {}, false, VUD_STATUS_NOT_SUPPORTED},
        {"failed", 0x2, {}, {}, false, VUD_STATUS_ACCESS_ERROR},
        {"see OEM", 0x40 | 0x4, {}, {}, false, VUD_STATUS_DEVICE_REQUIRES_OEM_RSB},
        {"not listed", 0x100, {}, {}, false, VUD_STATUS_UPDATE_NOT_AVAILABLE},
        {"nothing to do", 0x4, {}, {}, false, VUD_STATUS_UPDATE_NOT_AVAILABLE},
        {"nothing, pending", 0x4, {}, {}, true, VUD_STATUS_PENDING_REBOOT},
        {"update", 0x4, {2, 0, 0}, {}, false, VUD_STATUS_UPDATE_AVAILABLE},
        {"same image", 0x4, {3, 2, 0}, {}, false, VUD_STATUS_UP_TO_DATE},
        {"same image, pending", 0x4, {8, 2, 0}, {}, true, VUD_STATUS_PENDING_REBOOT},
        {"deselected", 0x4, {3, 7, 0}, {}, false, VUD_STATUS_UPDATE_SKIP},
        {"rollback blocked", 0x4, {}, {8, 18, 0}, false, VUD_STATUS_SREV_MISMATCH_FAIL},
        {"done", 0x4, {5, 0, 0}, {}, false, VUD_STATUS_UPDATE_SUCCESS},
        {"done, failed", 0x4, {5, 0, 6}, {}, false, VUD_STATUS_UPDATE_FAIL},
        {"recovery available", 0x4 | 0x10, {2, 0, 0}, {}, false, VUD_STATUS_RECOVERY_AVAILABLE},
        {"recovery done", 0x4 | 0x10, {5, 0, 0}, {}, false, VUD_STATUS_RECOVERY_SUCCESS},
        {"recovery failed", 0x4 | 0x10, {5, 0, 1}, {}, false, VUD_STATUS_RECOVERY_FAIL},
        {"recovery skipped", 0x4 | 0x10, {}, {3, 7, 0}, false, VUD_STATUS_RECOVERY_SKIP},
        {"recovery blocked", 0x4 | 0x10, {3, 17, 0}, {}, false, VUD_STATUS_SREV_MISMATCH_FAIL},
        {"recovery nothing", 0x4 | 0x10, {}, {}, false, VUD_STATUS_RECOVERY_NOT_AVAILABLE},
    };
    uint8_t bus = 1;
    for (const Case &c : cases) {
        VUD_DEVICE *device = m_devices.Add(bus++, c.Flags);
        ASSERT_NE(device, nullptr);
        device->Nvm.Action = c.Nvm;
        device->Eeprom.Action = c.Eeprom;
        device->Eeprom.Versions.ComparePending = c.Pending ? 1 : 0;
        std::snprintf(device->Nvm.ImagePath, sizeof(device->Nvm.ImagePath), "image.bin");
        EXPECT_STREQ(GetDeviceStatus(device), VudGetMessage(VUD_MESSAGE_KIND_STATUS, c.Status)) << c.Name;
    }
    // An NVM update without an image is not offered.
    VUD_DEVICE *device = m_devices.Add(bus, 0x4);
    device->Nvm.Action = {2, 0, 0};
    EXPECT_STREQ(GetDeviceStatus(device), VudGetMessage(VUD_MESSAGE_KIND_STATUS, VUD_STATUS_UPDATE_NOT_AVAILABLE));
    EXPECT_STREQ(GetDeviceStatus(nullptr), VudGetMessage(VUD_MESSAGE_KIND_STATUS, VUD_STATUS_NOT_FOUND));
}

TEST_F(InteractiveTest, NoMatchedDeviceEndsWithoutPrompt)
{
    Plain(1, VUD_FLAG_INITIALIZED | VUD_FLAG_SELECTED);
    EXPECT_EQ(Run("1\n"), VUD_DEVICE_NOT_FOUND);
    EXPECT_EQ(Count(m_out, "Num Description"), 1u);
    EXPECT_EQ(m_out.find("Enter selection"), std::string::npos);
    Plain(2, VUD_FLAG_INIT_FAILED);
    EXPECT_EQ(Run("1\n"), 0u);
}

TEST_F(InteractiveTest, NothingToUpdateEndsAfterTheTable)
{
    Plain(1, kNormal);
    EXPECT_EQ(Run("1\n"), kNoHandle);
    EXPECT_NE(m_out.find("01)"), std::string::npos);
    EXPECT_NE(m_out.find("4.26(4.1A)"), std::string::npos) << m_out;
    EXPECT_EQ(m_out.find("Enter selection"), std::string::npos);
}

TEST_F(InteractiveTest, ExitLeavesTheDevicesAsTheyWere)
{
    VUD_DEVICE *device = Updatable(1, kNormal);
    EXPECT_EQ(Run("x\n"), kNoHandle);
    EXPECT_NE(m_out.find("Options: Adapter Index List (comma-separated), [A]ll, e[X]it\nEnter selection: "),
              std::string::npos)
        << m_out;
    EXPECT_EQ(device->Nvm.Action.Action, VUD_ACTION_UPDATE_REQUIRED);
    EXPECT_EQ(Count(m_out, "Num Description"), 1u);
}

TEST_F(InteractiveTest, IndexListSelectsRowsAndAsksForBackup)
{
    VUD_DEVICE *first = Updatable(1, kNormal);
    Plain(2, kNormal);
    VUD_DEVICE *third = Updatable(3, kNormal);
    // Row 2 offers nothing, 9 is no row; "2,3" mixes both. Then row 3 alone.
    uint32_t result = Run("9\n2,3\n3\ny\n");
    EXPECT_EQ(Count(m_out, "Incorrect index was specified.\n"), 2u) << m_out;
    EXPECT_NE(m_out.find("Would you like to back up the NVM images? [Y]es/[N]o: "), std::string::npos);
    EXPECT_TRUE(VudIsFlagSet(VUD_RUN_BACKUP));
    // The backup the answer asked for cannot reach these hand-made devices
    // (they have no adapter): the update is not taken, and the table is
    // shown again.
    EXPECT_EQ(result, kNoHandle);
    EXPECT_EQ(Count(m_out, "Num Description"), 2u);
    EXPECT_EQ(first->Nvm.Action.Action, VUD_ACTION_SKIP);
    EXPECT_EQ(first->Nvm.Action.ActionComment, 7u);
    EXPECT_EQ(first->Flags & VUD_FLAG_SELECTED, 0u);
    EXPECT_EQ(third->Nvm.Action.Action, VUD_ACTION_UPDATE_REQUIRED);
    EXPECT_NE(third->Flags & VUD_FLAG_SELECTED, 0u);
}

TEST_F(InteractiveTest, EmptyAndInvalidAnswersAskAgainAndTheEndOfInputExits)
{
    VUD_DEVICE *device = Updatable(1, kNormal);
    EXPECT_EQ(Run("\n1, 2\n"), kNoHandle);
    EXPECT_NE(m_out.find("No parameter was specified.\n"), std::string::npos);
    EXPECT_NE(m_out.find("Not valid input\n"), std::string::npos);
    EXPECT_EQ(Count(m_out, "Enter selection: "), 3u);
    EXPECT_EQ(Count(m_out, "Num Description"), 1u);
    EXPECT_EQ(device->Nvm.Action.Action, VUD_ACTION_UPDATE_REQUIRED);
}

TEST_F(InteractiveTest, EndOfInputAtTheBackupQuestionUpdatesNothing)
{
    Updatable(1, kNormal);
    EXPECT_EQ(Run("a\n"), kNoHandle);
    EXPECT_NE(m_out.find("Would you like to back up"), std::string::npos);
    EXPECT_EQ(Count(m_out, "Num Description"), 1u);
    EXPECT_FALSE(VudIsFlagSet(VUD_RUN_BACKUP));
}

TEST_F(InteractiveTest, RecoverSelectsRecoveryDevicesWithoutBackupQuestion)
{
    VUD_DEVICE *normal = Updatable(1, kNormal);
    VUD_DEVICE *recovery = Updatable(2, kRecovery);
    EXPECT_EQ(Run("R\n"), VUD_UPDATE_ERROR);
    EXPECT_NE(m_out.find("[A]ll, [U]pdate, [R]ecover, e[X]it\n"), std::string::npos) << m_out;
    // "RECOVERY available" is wider than the status column.
    EXPECT_NE(m_out.find(" RECOVERY      \n"), std::string::npos) << m_out;
    EXPECT_EQ(m_out.find("Would you like to back up"), std::string::npos);
    EXPECT_EQ(normal->Nvm.Action.Action, VUD_ACTION_SKIP);
    EXPECT_EQ(normal->Flags & VUD_FLAG_SELECTED, 0u);
    EXPECT_EQ(recovery->Nvm.Action.Action, VUD_ACTION_UPDATE_REQUIRED);
}

TEST_F(InteractiveTest, UpdateKeepsRollbackBlockedRecoveryDevices)
{
    VUD_DEVICE *recovery = Updatable(1, kRecovery);
    Updatable(2, kNormal);
    VUD_DEVICE *blocked = Updatable(3, kRecovery);
    blocked->Eeprom.Action = {VUD_ACTION_SKIP, VUD_COMMENT_ROLLBACK_BLOCKED, 0};
    EXPECT_EQ(_VudDetermineUpdateInInteractiveMode(m_devices.List(), YUK_CHOICE_UPDATE), 0u);
    EXPECT_EQ(recovery->Nvm.Action.Action, VUD_ACTION_SKIP);
    EXPECT_NE(blocked->Flags & VUD_FLAG_SELECTED, 0u);
    EXPECT_EQ(FilterDevicesByIndex(m_devices.List(), nullptr, 0), 0u);
    uint32_t beyond[] = {7};
    EXPECT_EQ(FilterDevicesByIndex(m_devices.List(), beyond, 1), VUD_INVALID_PARAMETER);
    // Deselecting by index keeps a blocked rollback visible as comment 18.
    uint32_t second[] = {1};
    EXPECT_EQ(FilterDevicesByIndex(m_devices.List(), second, 1), 0u);
    EXPECT_EQ(blocked->Eeprom.Action.ActionComment, 18u);
    EXPECT_EQ(blocked->Nvm.Action.ActionComment, 7u);
}

}  // namespace
