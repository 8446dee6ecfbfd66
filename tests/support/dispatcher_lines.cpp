/*
 * Builds the failure lines and case names that tests compare or carry, from the library's own test
 * names and status texts.
 */
#include "dispatcher_lines.h"

#include <cstdio>

#include "broxtests.h"
#include "case_name.h"

std::string DispatcherFailureLine(uint64_t Id, KEP_STATUS Status)
{
    const char *text = BroxGetStatusText(Status, nullptr);
    char line[256];
    // A status without a text prints as empty parentheses.
    std::snprintf(line, sizeof line, "Test '%s' failed 0x%x (%s)\n", BroxGetTestName(Id), Status,
                  text != nullptr ? text : "");
    return line;
}

// The id keeps apart tests whose names become equal.
std::string TestCaseNameOf(uint64_t Id) { return CaseNameOf(BroxGetTestName(Id)) + "_" + std::to_string(Id); }
