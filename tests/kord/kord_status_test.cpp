// The port tool's statuses: each row's message and exit code, and the
// fallback of a status that no row names.
#include <gtest/gtest.h>

#include <string>

#include "kord_status.h"

namespace {

// Pins the status table from outside: its row count, the text and exit code of sixteen of its
// rows, and the answer for statuses it lacks. Both lookups, KordErrorToString and
// KordStatusToExitCode, are asked about the same status each time, so they have to agree on which
// statuses have a row. A row added or removed needs the count changed here too.
TEST(KordStatus, TableHoldsTwentySixRows)
{
    EXPECT_EQ(_KordGetStatusRowCount(), 26u);
}

TEST(KordStatus, RowsGiveTheirMessageAndExitCode)
{
    struct Row {
        KORD_STATUS Status;
        const char *Message;
        int32_t ExitCode;
    };
    // Statuses are written as plain numbers, so renumbering a constant in the header shows up as a
    // failure. Exit codes are not unique: statuses 1 and 2 both end with 100.
    const Row rows[] = {
        {0, "All actions succeeded.", 0},
        {1, "Error: Invalid function parameters.", 100},
        {2, "Error: Function not implemented.", 100},
        {5, "Error: Requested port configuration is not supported by this adapter.", 7},
        {11, "Error: Incorrect command line parameter.", 5},
        {12, "Error: Invalid adapter selected.", 6},
        {14, "Error: Base driver is not available for one or more adapters. Please ensure the driver is correctly "
             "attached to the device.",
         3},
        {15, "Error: Current driver version doesn't support features required by this utility. Please install newer "
             "driver version.",
         4},
        {17, "Device in recovery mode.", 14},
        {19, "No supported adapters found.", 1},
        {20, "Cannot open file.", 0},
        {21, "Error: Corrupted port configuration.", 12},
        {22, "Error: Set port configuration failed.", 11},
        {24, "Cannot set new port option. Pending reboot detected.", 13},
        {26, "Error: Requested feature is not supported on this device.", 15},
        {32, "Setting value is out of range.", 25},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.Status);
        EXPECT_EQ(std::string(KordErrorToString(row.Status)), row.Message);
        EXPECT_EQ(KordStatusToExitCode(row.Status), row.ExitCode);
    }
}

TEST(KordStatus, StatusesWithoutRowAreUnknownWithExitCode100)
{
    // KordSetPortOption can return KORD_SAME_SETTING_ACTIVE and KORD_ALREADY_PENDING, so a caller
    // that passes them straight to these lookups reports an unknown internal error. The value 33
    // is one past the highest status listed above, and the last one lies far beyond it.
    for (KORD_STATUS status : {KORD_SAME_SETTING_ACTIVE, KORD_ALREADY_PENDING, KORD_TLV_NOT_FOUND, KORD_TLV_TOO_SHORT,
                               KORD_INCONSISTENT_NVM, KORD_SETTING_ALREADY_SET, KORD_INVALID_NVM_POINTER, 33u,
                               0xC86A0003u}) {
        SCOPED_TRACE(status);
        EXPECT_STREQ(KordErrorToString(status), "Internal error: unknown.");
        EXPECT_EQ(KordStatusToExitCode(status), 100);
    }
}

}  // namespace
