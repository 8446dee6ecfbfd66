#include "dispatcher_lines.h"

#include <cctype>
#include <cstdio>

#include "broxtests.h"

std::string DispatcherFailureLine(uint64_t Id, KEP_STATUS Status)
{
    const char *text = BroxGetStatusText(Status, nullptr);
    char line[256];
    std::snprintf(line, sizeof line, "Test '%s' failed 0x%x (%s)\n", BroxGetTestName(Id), Status,
                  text != nullptr ? text : "");
    return line;
}

std::string TestCaseNameOf(uint64_t Id)
{
    std::string name = BroxGetTestName(Id);
    for (char &c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) {
            c = '_';
        }
    }
    return name + "_" + std::to_string(Id);
}
