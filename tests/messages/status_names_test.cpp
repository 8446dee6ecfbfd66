// The update library's status names: one name per value, the rows in value
// order, the error codes named by their messages-file keywords, and every
// row of the error table named.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "vud_messages.h"
#include "vud_status.h"

namespace {

const VUD_STATUS_NAME *FindName(const char *Name)
{
    for (const VUD_STATUS_NAME &row : VudStatusNames) {
        if (std::strcmp(row.Name, Name) == 0) {
            return &row;
        }
    }
    return nullptr;
}

uint32_t NamesOfValue(uint32_t Value)
{
    uint32_t count = 0;
    for (const VUD_STATUS_NAME &row : VudStatusNames) {
        count += row.Value == Value ? 1u : 0u;
    }
    return count;
}

} // namespace

TEST(StatusNames, TableHoldsItsRowsInValueOrder)
{
    EXPECT_EQ(69u, VUD_STATUS_NAME_COUNT);
    for (size_t i = 1; i < VUD_STATUS_NAME_COUNT; ++i) {
        SCOPED_TRACE(VudStatusNames[i].Name);
        EXPECT_LT(VudStatusNames[i - 1].Value, VudStatusNames[i].Value);
    }
}

TEST(StatusNames, SampleRowsHaveTheirValues)
{
    struct Case {
        const char *name;
        uint32_t value;
    };
    const Case cases[] = {
        {"VUD_SUCCESS", 0},
        {"VUD_UPDATE_AVAILABLE", 51},
        {"VUD_NOT_SUPPORTED", 100},
        {"VUD_INVALID_PARAMETER", 101},
        {"VUD_FILE_ACCESS_FAILED", 104},
        // One name for the image that cannot be used as asked: the FLB file
        // without an image of the kind, an image kind without NVM locations,
        // no valid shadow-RAM bank, a failed EEPROM-map change.
        {"VUD_IMAGE_NOT_USABLE", 107},
        // One name for a VPD field that is missing, was not added or differs.
        {"VUD_VPD_DIFFERENCE", 111},
        {"VUD_DIFFERENCE_FOUND", 115},
        {"VUD_FLASH_AUTHENTICATION_FAILED", 121},
        // The scanner, the markup engine and the text utilities share these.
        {"VUD_SYNTAX_ERROR", 131},
        {"VUD_END_OF_FILE", 132},
        {"VUD_BUFFER_TOO_SMALL", 137},
        // Configuration matching and the list's best-match search share these.
        {"VUD_MATCH_NONE", 140},
        {"VUD_MATCH_FULL", 141},
        {"VUD_MATCH_PARTIAL", 142},
        {"VUD_LIST_ITEM_NOT_FOUND", 150},
        {"VUD_LIST_ITEM_EMPTY", 151},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const VUD_STATUS_NAME *row = FindName(c.name);
        ASSERT_NE(nullptr, row);
        EXPECT_EQ(c.value, row->Value);
        EXPECT_EQ(1u, NamesOfValue(c.value));
    }
    EXPECT_EQ(107u, VUD_IMAGE_NOT_USABLE);
    EXPECT_EQ(111u, VUD_VPD_DIFFERENCE);
    EXPECT_EQ(121u, VUD_FLASH_AUTHENTICATION_FAILED);
}

TEST(StatusNames, EveryMessagesFileKeywordNamesTheStatusOfItsCode)
{
    // The keywords a messages file replaces texts with are the status names
    // of the error codes, which scripts see as exit codes.
    struct Keyword {
        const char *name;
        uint32_t code;
    };
    const Keyword keywords[] = {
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
        {"VUD_NVM_PREREQUISITE_ERROR", 31},
        {"VUD_DOWNGRADE_SKIPPED_ERROR", 34},
        {"VUD_PRESERVATION_RULES_DEVICE_ERROR", 35},
        {"VUD_UNSUPPORTED_PARALLEL_EXECUTING", 36},
        {"VUD_NONCOMPLIANT_IMAGE", 37},
        {"VUD_UNSUPPORTED_MODULE_UPDATE", 40},
        {"VUD_NEXT_UPDATE_AVAILABLE", 50},
        {"VUD_UPDATE_AVAILABLE", 51},
    };
    for (const Keyword &k : keywords) {
        SCOPED_TRACE(k.name);
        const VUD_STATUS_NAME *row = FindName(k.name);
        ASSERT_NE(nullptr, row);
        EXPECT_EQ(k.code, row->Value);
    }
}

TEST(StatusNames, EveryErrorTableRowHasExactlyOneName)
{
    uint32_t rows = 0;
    for (const VUD_MESSAGE *row = _VudGetMessageTable(VUD_MESSAGE_KIND_ERROR); row->Id != VUD_MESSAGE_END_ID; ++row) {
        SCOPED_TRACE(std::to_string(row->Id));
        EXPECT_EQ(1u, NamesOfValue(row->Id));
        ++rows;
    }
    EXPECT_EQ(37u, rows);
}

TEST(StatusNames, NoCodeBelowOneHundredIsNamedWithoutAnErrorRow)
{
    // The codes 50 and 51 are derived by the main routine and have rows too;
    // a name below 100 without a row would be an exit code without a text.
    for (const VUD_STATUS_NAME &name : VudStatusNames) {
        if (name.Value >= VUD_NOT_SUPPORTED) {
            continue;
        }
        SCOPED_TRACE(name.Name);
        bool found = false;
        for (const VUD_MESSAGE *row = _VudGetMessageTable(VUD_MESSAGE_KIND_ERROR); row->Id != VUD_MESSAGE_END_ID;
             ++row) {
            found = found || row->Id == name.Value;
        }
        EXPECT_TRUE(found);
    }
}
