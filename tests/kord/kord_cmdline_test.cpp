// The line the port tool prints for each status of a failed parse, with and
// without the option and the token the parser names. The end-to-end tests
// reach the statuses that the tool's own table can produce; this covers the
// others as well.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "kord_cmdline_table.h"
#include "qelstatus.h"

namespace {

constexpr uint32_t kGet = 4u;  // index of "get" in the tool's table

TEST(KordCommandLine, TableHoldsTenOptionsAndTheEnd)
{
    EXPECT_STREQ(gKordOptionTable[0].Name, "h");
    EXPECT_STREQ(gKordOptionTable[kGet].Name, "get");
    EXPECT_STREQ(gKordOptionTable[KORD_OPTION_COUNT - 1].Name, "location");
    EXPECT_STREQ(gKordOptionTable[KORD_OPTION_COUNT].Name, "END");
    EXPECT_EQ(gKordOptionTable[KORD_OPTION_COUNT].Type, QEL_OPTION_END);
    EXPECT_EQ(gKordOptionTable[6].Type, QEL_OPTION_NUMBER);         // nic
    EXPECT_EQ(gKordOptionTable[7].Type, QEL_OPTION_STRICT_NUMBER);  // cage
}

TEST(KordCommandLine, EveryParserStatusPrintsItsLine)
{
    const struct {
        KEP_STATUS Status;
        uint32_t Option;
        const char *Token;
        const char *Printed;
    } cases[] = {
        {QEL_STATUS_PARSE_INVALID_OPTION, KORD_NO_INDEX, "-x", "Error: Bad command line parameter \"-x\".\n"},
        {QEL_STATUS_PARSE_INVALID_OPTION, kGet, nullptr,
         "Error: A parameter starting with / or - was not recognized.\n"},
        {QEL_STATUS_PARSE_NO_ADDITIONAL_PARAMETERS, kGet, nullptr,
         "Error: Additional parameters were expected for \"get\".\n"},
        {QEL_STATUS_PARSE_NO_ADDITIONAL_PARAMETERS, KORD_NO_INDEX, nullptr,
         "Error: Additional parameters were expected.\n"},
        {QEL_STATUS_PARSE_LIST_MALFORMED, kGet, "-x", "Error: QEL_COMMAND_OPTION_TABLE was set up incorrectly.\n"},
        {QEL_STATUS_PARSE_CONFLICT, kGet, nullptr,
         "Error: Two conflicting parameters were detected.\nError in parameter \"get\".\n"},
        {QEL_STATUS_PARSE_CONFLICT, KORD_NO_INDEX, nullptr, "Error: Two conflicting parameters were detected.\n"},
        {QEL_STATUS_PARSE_DUPLICATE, kGet, nullptr,
         "Error: Parameter \"get\" was found on the command line more than once.\n"},
        {QEL_STATUS_PARSE_DUPLICATE, KORD_NO_INDEX, nullptr, "Error: Duplicate parameters present.\n"},
        {QEL_STATUS_OUT_OF_RANGE, kGet, "99", "Error: General error in command line.\n"},
        {KEP_STATUS(1), KORD_NO_INDEX, nullptr, "Error: General error in command line.\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Printed);
        std::fflush(stdout);
        testing::internal::CaptureStdout();
        _KordPrintParserError(c.Status, c.Option, c.Token);
        std::fflush(stdout);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.Printed);
    }
}

}  // namespace
