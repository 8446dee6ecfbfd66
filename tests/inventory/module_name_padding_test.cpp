// The padding that lines module type names up in 12 columns of the text
// inventory, at information level.
#include <gtest/gtest.h>

#include <string>

#include "../vud/vud_test_support.h"
#include "vud_inventory_text.h"

namespace {

TEST(ModuleNamePadding, FillsTheNameToTwelveColumns)
{
    // The name is logged plain, the spaces as one information-level message.
    struct Row {
        uint32_t Id;
        const char *Logged;
    } rows[] = {{7, "Option ROMInfo:   "},       // 10 characters: two spaces
                {13, "NetlistInfo:      "},      // 7: five
                {41, "InvalidInfo:      "},      // an unknown id is "Invalid"
                {6, "EMP Settings"},             // exactly 12: nothing
                {12, "Configuration Metadata"}}; // longer: nothing
    for (const Row &row : rows) {
        vudtest::LogCapture log;
        VudSetLogPrefixes(nullptr, nullptr, nullptr, "Info: ");
        VudLogMessage(VUD_LOG_PLAIN, "%s", VudGetModuleTypeName(row.Id));
        _VudLogModuleNamePadding(row.Id);
        EXPECT_EQ(log.Text(), row.Logged) << row.Id;
    }
}

}  // namespace
