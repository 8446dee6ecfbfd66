#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../vud/vud_test_support.h"
#include "vud_messages.h"
#include "vud_messages_file.h"

namespace {

class MessagesFile : public ::testing::Test {
protected:
    void SetUp() override { vudtest::ResetLibraryState(); }
    void TearDown() override
    {
        VudFreeCustomMessages();
        vudtest::ResetLibraryState();
    }
};

uint32_t Load(const std::string &content)
{
    vudtest::TempFile file(content, "messages.txt");
    return VudLoadMessagesFromFile(file.Path().c_str(), VUD_MESSAGES_FILE_TEXT);
}

const std::string kHeader10 = "MESSAGES VERSION: 1.0.0\n";

} // namespace

TEST_F(MessagesFile, VersionLineAloneIsValidAndChangesNothing)
{
    EXPECT_EQ(0u, Load(kHeader10));
    EXPECT_EQ(0u, Load("; custom texts\n" + kHeader10 + "\n"));
    for (const VUD_MESSAGE *row = _VudGetMessageTable(0); row->Id != VUD_MESSAGE_END_ID; ++row) {
        EXPECT_EQ(0, row->Owned) << row->Id;
    }
    EXPECT_STREQ("Pending reboot", VudGetMessage(1, 16));
}

TEST_F(MessagesFile, EveryKeywordReplacesItsOwnRow)
{
    struct Keyword {
        const char *name;
        uint32_t id;
    };
    const std::vector<Keyword> errors = {
        {"VUD_SUCCESS", 0},
        {"VUD_GENERIC_ERROR", 1},
        {"VUD_CONFIG_FILE_ERROR", 2},
        {"VUD_INVENTORY_ERROR", 3},
        {"VUD_RESULTANT_FILE_ERROR", 4},
        {"VUD_BAD_COMMAND_PARAMETER", 5},
        {"VUD_UPDATE_ERROR", 6},
        {"VUD_LOG_FILE_ERROR", 7},
        {"VUD_DEVICE_ERROR", 8},
        {"VUD_NVMMAP_FILE_ERROR", 12},
        {"VUD_LOCK_INSTANCE_ERROR", 15},
        {"VUD_RESET_ERROR", 18},
        {"VUD_DEVICE_NOT_FOUND", 19},
        {"VUD_BASE_DRIVER_ERROR", 20},
        {"VUD_UNSUPPORTED_NVM", 21},
        {"VUD_BACKUP_COPY_FAILED", 22},
        {"VUD_FLASH_BAD_IMAGE", 23},
        {"VUD_RECOVERY_ERROR", 24},
        {"VUD_LOWER_SECURITY_REVISION", 25},
        {"VUD_IOMEM_STRICT_ERROR", 26},
        {"VUD_NVM_IMAGE_NOT_COMPATIBLE", 28},
        {"VUD_LOCKDOWN", 29},
        {"VUD_NVM_OPTIN_ERROR", 30},
        {"VUD_DOWNGRADE_SKIPPED_ERROR", 34},
        {"VUD_PRESERVATION_RULES_DEVICE_ERROR", 35},
        {"VUD_NEXT_UPDATE_AVAILABLE", 50},
        {"VUD_UPDATE_AVAILABLE", 51},
        {"VUD_NVM_PREREQUISITE_ERROR", 31},
        {"VUD_UNSUPPORTED_PARALLEL_EXECUTING", 36},
        {"VUD_NONCOMPLIANT_IMAGE", 37},
        {"VUD_UNSUPPORTED_MODULE_UPDATE", 40},
    };
    const std::vector<const char *> statuses = {
        "UP_TO_DATE",       "ACCESS_ERROR",        "NOT_SUPPORTED",          "NOT_FOUND",
        "UPDATE_AVAILABLE", "UPDATE_NOT_AVAILABLE", "UPDATE_SUCCESS",        "UPDATE_FAIL",
        "UPDATE_SKIP",      "RECOVERY_AVAILABLE",  "RECOVERY_NOT_AVAILABLE", "RECOVERY_SUCCESS",
        "RECOVERY_FAIL",    "RECOVERY_SKIP",       "SREV_MISMATCH_FAIL",     "DEVICE_REQUIRES_OEM_RSB",
        "PENDING_REBOOT",
    };
    std::string content = "MESSAGES VERSION: 1.1.0\nBEGIN ERRORS\n";
    for (const Keyword &k : errors) {
        content += std::string(k.name) + ": Error text " + std::to_string(k.id) + "\n";
    }
    content += "END ERRORS\nBEGIN STATUSES\n";
    for (size_t id = 0; id < statuses.size(); ++id) {
        content += std::string("  ") + statuses[id] + " :\tStatus " + std::to_string(id) + " \n";
    }
    content += "END STATUSES\n";

    ASSERT_EQ(0u, Load(content));
    for (const Keyword &k : errors) {
        EXPECT_EQ("Error text " + std::to_string(k.id), VudGetMessage(0, k.id)) << k.name;
    }
    for (uint32_t id = 0; id < statuses.size(); ++id) {
        EXPECT_EQ("Status " + std::to_string(id), VudGetMessage(1, id)) << statuses[id];
    }
    // Rows without a keyword keep their texts.
    EXPECT_STREQ("An error occurred when loading custom messages from file", VudGetMessage(0, 27));
    EXPECT_STREQ("The requested update cannot be applied in recovery mode.", VudGetMessage(0, 46));
}

TEST_F(MessagesFile, PendingRebootNeedsVersionOnePointOne)
{
    const std::string body = "BEGIN STATUSES\nPENDING_REBOOT: Reboot first\nEND STATUSES\n";
    {
        vudtest::LogCapture log;
        EXPECT_EQ(27u, Load(kHeader10 + body));
        EXPECT_TRUE(log.Contains("Keyword 'PENDING_REBOOT' is invalid for this file version (1.0.0). The keyword "
                                 "is supported from 1.1.0.\n"))
            << log.Text();
    }
    EXPECT_STREQ("Pending reboot", VudGetMessage(1, 16));
    EXPECT_EQ(0u, Load("MESSAGES VERSION: 1.1.0\n" + body));
    EXPECT_STREQ("Reboot first", VudGetMessage(1, 16));
}

TEST_F(MessagesFile, VersionLineProblemsAreRefused)
{
    struct Case {
        std::string content;
        const char *message;
    };
    const std::string notSupported = "Messages file line 2: Not supported messages file version.\n";
    const std::vector<Case> cases = {
        {"\nMESSAGES VERSION: 1.2.0\n", notSupported.c_str()},
        {"\nMESSAGES VERSION: 2.0.0\n", notSupported.c_str()},
        {"\nMESSAGES VERSION: 1.0.1\n", notSupported.c_str()},
        {"\nMESSAGES VERSION: 1.0\n", "Messages file line 2: Incorrect format of 'MESSAGES VERSION'.\n"},
        {"\nMESSAGES VERSION: 1.0.0a\n", "Messages file line 2: Incorrect format of 'MESSAGES VERSION'.\n"},
        // Parts beyond 32 bits do not wrap round to 1.0.0.
        {"\nMESSAGES VERSION: 4294967297.4294967296.0\n",
         "Messages file line 2: Incorrect format of 'MESSAGES VERSION'.\n"},
        {"\nMESSAGES VERSION: 1.0.2147483648\n", "Messages file line 2: Incorrect format of 'MESSAGES VERSION'.\n"},
        {"BEGIN ERRORS\nVUD_SUCCESS: Done\nEND ERRORS\n",
         "Cannot find markup 'MESSAGES VERSION' with correct format.\n"},
        {"", "Cannot find markup 'MESSAGES VERSION' with correct format.\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.content);
        vudtest::LogCapture log;
        EXPECT_EQ(27u, Load(c.content));
        EXPECT_TRUE(log.Contains(c.message)) << log.Text();
        // Whatever refused the version line, the missing markup is named.
        EXPECT_TRUE(log.Contains("Cannot find markup 'MESSAGES VERSION' with correct format.\n")) << log.Text();
        EXPECT_TRUE(log.Contains("Cannot parse MESSAGES VERSION parameter due to a mistake in messages file.\n"));
    }
    EXPECT_STREQ("All operations completed successfully", VudGetMessage(0, 0));
}

TEST_F(MessagesFile, TextLengthsAreChecked)
{
    const std::string status42(42, 's');
    const std::string status43(43, 's');
    const auto statusFile = [](const std::string &text) {
        return kHeader10 + "BEGIN STATUSES\nUPDATE_FAIL: " + text + "\nEND STATUSES\n";
    };
    EXPECT_EQ(0u, Load(statusFile(status42)));
    EXPECT_EQ(status42, VudGetMessage(1, 7));
    {
        vudtest::LogCapture log;
        EXPECT_EQ(27u, Load(statusFile(status43)));
        EXPECT_TRUE(log.Contains("Message file line 3: Incorrect length of status message.\n")) << log.Text();
    }
    EXPECT_EQ(status42, VudGetMessage(1, 7));

    const std::string error1000(1000, 'e');
    EXPECT_EQ(0u, Load(kHeader10 + "BEGIN ERRORS\nVUD_RESET_ERROR: " + error1000 + "\nEND ERRORS\n"));
    EXPECT_EQ(error1000, VudGetMessage(0, 18));
}

TEST_F(MessagesFile, SyntaxErrorsAndUnreplaceableRowsAreRefused)
{
    const std::vector<std::string> bodies = {
        "BEGIN ERRORS\nVUD_CUSTOM_MESSAGES_ERROR: x\nEND ERRORS\n", // 27 has no keyword
        "BEGIN STATUSES\nVUD_SUCCESS: x\nEND STATUSES\n",           // error keyword in the status section
        "BEGIN ERRORS\nUP_TO_DATE: x\nEND ERRORS\n",                // and the other way round
        "BEGIN ERRORS\nVUD_SUCCESS: x\n",                           // section never closed
        "VUD_SUCCESS: x\n",                                         // outside any section
        "UNKNOWN: x\n",
    };
    for (const std::string &body : bodies) {
        SCOPED_TRACE(body);
        EXPECT_EQ(27u, Load(kHeader10 + body));
    }
    EXPECT_STREQ("All operations completed successfully", VudGetMessage(0, 0));
    EXPECT_STREQ("Up to date", VudGetMessage(1, 0));
}

TEST_F(MessagesFile, ArgumentsAndMissingFiles)
{
    EXPECT_EQ(101u, VudLoadMessagesFromFile(nullptr, 0));
    vudtest::TempFile file(kHeader10, "messages.txt");
    EXPECT_EQ(1u, VudLoadMessagesFromFile(file.Path().c_str(), 1));
    vudtest::LogCapture log;
    const std::string missing = file.Directory() + "/missing.txt";
    EXPECT_EQ(27u, VudLoadMessagesFromFile(missing.c_str(), 0));
    EXPECT_TRUE(log.Contains("Can't open config file '" + missing + "'.\n")) << log.Text();
}

TEST_F(MessagesFile, ReadGivesTheRecordsWithoutTouchingTheTables)
{
    vudtest::TempFile file(kHeader10 + "BEGIN ERRORS\nVUD_LOCKDOWN: Locked\nEND ERRORS\n", "messages.txt");
    VUD_CUSTOM_STATUS_MESSAGES statuses;
    VUD_CUSTOM_ERROR_MESSAGES errors;
    ASSERT_EQ(0u, _VudReadMessageFileText(file.Path().c_str(), &statuses, &errors));
    EXPECT_EQ(29u, errors.Entries[21].Id);
    EXPECT_STREQ("Locked", errors.Entries[21].Text);
    EXPECT_STREQ("", errors.Entries[0].Text);
    EXPECT_STREQ("Update aborted due to Lockdown state detected", VudGetMessage(0, 29));
    // A second read starts from empty records.
    vudtest::TempFile other(kHeader10, "messages.txt");
    ASSERT_EQ(0u, _VudReadMessageFileText(other.Path().c_str(), &statuses, &errors));
    EXPECT_STREQ("", errors.Entries[21].Text);
}
