#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "vud_messages.h"

namespace {

class MessageTables : public ::testing::Test {
protected:
    void TearDown() override { VudFreeCustomMessages(); }
};

std::vector<uint32_t> TableIds(uint32_t kind)
{
    std::vector<uint32_t> ids;
    const VUD_MESSAGE *row = _VudGetMessageTable(kind);
    for (; row->Id != VUD_MESSAGE_END_ID; ++row) {
        ids.push_back(row->Id);
    }
    EXPECT_STREQ("", row->Text);
    return ids;
}

} // namespace

TEST_F(MessageTables, ErrorTableHoldsItsRowsInStoredOrder)
{
    const std::vector<uint32_t> expected = {0,  1,  2,  3,  4,  5,  6,  7,  8,  12, 15, 18, 19, 20, 21, 22, 23, 24, 25,
                                            26, 27, 28, 29, 30, 34, 31, 35, 50, 51, 36, 37, 40, 41, 42, 43, 44, 46};
    EXPECT_EQ(expected, TableIds(VUD_MESSAGE_KIND_ERROR));
}

TEST_F(MessageTables, StatusTableHoldsIdsZeroToSixteen)
{
    std::vector<uint32_t> expected;
    for (uint32_t id = 0; id <= 16; ++id) {
        expected.push_back(id);
    }
    EXPECT_EQ(expected, TableIds(VUD_MESSAGE_KIND_STATUS));
}

TEST_F(MessageTables, SampleTextsAreExact)
{
    struct Case {
        uint32_t kind;
        uint32_t id;
        const char *text;
    };
    const Case cases[] = {
        {0, 0, "All operations completed successfully"},
        {0, 7, "The log file could not be opened/wrote"},
        {0, 15, "Another Romsmith instance is already running"},
        {0, 26,
         "The selected adapter cannot be updated due to strict MMIO memory settings in the kernel. Set the iomem "
         "kernel parameter to relaxed and reboot the system before running this utility again.  Consult the utility "
         "documentation for more information"},
        {0, 27, "An error occurred when loading custom messages from file"},
        {0, 35,
         "The tool cannot find the correct preservation rules in the NVM on the device. User settings cannot be "
         "preserved with this update. To update the NVM, overwrite the user settings by using the '-rd' switch to "
         "skip setting preservation"},
        {0, 44, "Fuse revocation failed. The revocation structure has not been updated for the device."},
        {0, 46, "The requested update cannot be applied in recovery mode."},
        {0, 51, "Update available for one or more adapters"},
        {1, 0, "Up to date"},
        {1, 9, "RECOVERY available"},
        {1, 15, "Contact OEM for Romsmith Package"},
        {1, 16, "Pending reboot"},
    };
    for (const Case &c : cases) {
        EXPECT_STREQ(c.text, VudGetMessage(c.kind, c.id)) << c.kind << "/" << c.id;
    }
    // Two rows with the same text stay two rows.
    EXPECT_STREQ(VudGetMessage(0, 23), VudGetMessage(0, 37));
    ASSERT_EQ(0u, _VudSetMessage(0, 23, "changed"));
    EXPECT_STRNE(VudGetMessage(0, 23), VudGetMessage(0, 37));
}

TEST_F(MessageTables, LookupsWithoutARowGiveTheEmptyText)
{
    for (uint32_t id : {9u, 10u, 11u, 13u, 14u, 16u, 17u, 32u, 33u, 38u, 39u, 45u, 47u, 48u, 49u, 999u, 100u}) {
        EXPECT_STREQ("", VudGetMessage(VUD_MESSAGE_KIND_ERROR, id)) << id;
    }
    EXPECT_STREQ("", VudGetMessage(VUD_MESSAGE_KIND_STATUS, 17));
    EXPECT_STREQ("", VudGetMessage(2, 0));
    EXPECT_EQ(nullptr, _VudGetMessageTable(2));
}

TEST_F(MessageTables, SetMessageReplacesAndFreeRestoresDefaults)
{
    EXPECT_EQ(0u, _VudSetMessage(0, 26, "first"));
    EXPECT_EQ(0u, _VudSetMessage(0, 26, "second")); // frees the first copy
    EXPECT_STREQ("second", VudGetMessage(0, 26));
    EXPECT_EQ(0u, _VudSetMessage(1, 16, "Reboot pending"));
    EXPECT_STREQ("Reboot pending", VudGetMessage(1, 16));

    EXPECT_EQ(1u, _VudSetMessage(0, 9, "x"));
    EXPECT_EQ(1u, _VudSetMessage(0, VUD_MESSAGE_END_ID, "x"));
    EXPECT_EQ(1u, _VudSetMessage(1, 17, "x"));
    EXPECT_EQ(101u, _VudSetMessage(2, 0, "x"));
    EXPECT_EQ(101u, _VudSetMessage(0, 0, nullptr));

    VudFreeCustomMessages();
    EXPECT_STREQ("Pending reboot", VudGetMessage(1, 16));
    EXPECT_EQ(0, std::strncmp("The selected adapter", VudGetMessage(0, 26), 20));
    for (const VUD_MESSAGE *row = _VudGetMessageTable(0); row->Id != VUD_MESSAGE_END_ID; ++row) {
        EXPECT_EQ(0, row->Owned);
    }
}

TEST_F(MessageTables, ScratchRecordsListTheReplaceableIds)
{
    VUD_CUSTOM_STATUS_MESSAGES statuses;
    VUD_CUSTOM_ERROR_MESSAGES errors;
    std::memset(&statuses, 'x', sizeof(statuses));
    std::memset(&errors, 'x', sizeof(errors));
    _VudClearCustomMessages(&statuses, &errors);

    const std::vector<uint32_t> expected = {0,  1,  2,  3,  4,  5,  6,  7,  8,  12, 15, 18, 19, 20, 21, 22,
                                            23, 24, 25, 26, 28, 29, 30, 34, 35, 50, 51, 31, 36, 37, 40};
    std::vector<uint32_t> ids;
    for (const VUD_CUSTOM_ERROR_ENTRY &entry : errors.Entries) {
        ids.push_back(entry.Id);
        EXPECT_STREQ("", entry.Text);
    }
    EXPECT_EQ(expected, ids);
    for (uint32_t i = 0; i < VUD_CUSTOM_STATUS_COUNT; ++i) {
        EXPECT_EQ(i, statuses.Entries[i].Id);
        EXPECT_STREQ("", statuses.Entries[i].Text);
    }
}

TEST_F(MessageTables, MergeReplacesOnlyNonEmptyEntries)
{
    VUD_CUSTOM_STATUS_MESSAGES statuses;
    VUD_CUSTOM_ERROR_MESSAGES errors;
    _VudClearCustomMessages(&statuses, &errors);
    std::strcpy(errors.Entries[10].Text, "Busy"); // id 15
    std::strcpy(statuses.Entries[16].Text, "Reboot");

    EXPECT_EQ(0u, _VudMergeMessages(&statuses, &errors));
    EXPECT_STREQ("Busy", VudGetMessage(0, 15));
    EXPECT_STREQ("Reboot", VudGetMessage(1, 16));
    EXPECT_STREQ("Device not found", VudGetMessage(0, 19));
    EXPECT_STREQ("Up to date", VudGetMessage(1, 0));

    EXPECT_EQ(101u, _VudMergeMessages(nullptr, &errors));
    EXPECT_EQ(101u, _VudMergeMessages(&statuses, nullptr));
}
