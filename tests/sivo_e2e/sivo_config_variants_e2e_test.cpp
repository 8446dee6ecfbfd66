// flashwright -u on a simulated 100-gigabit adapter with configuration files
// that name simhost's package the way a person or another tool may write
// them: indented, with blanks around the colon and after the value, comments
// and empty lines, lower-case hexadecimal, IDs of fewer digits, several
// device IDs, REPLACES beside EEPID, keywords in another order, an older
// file version, carriage returns before the line ends. Each updates the
// adapter to the package's version. A file the format does not allow (an ID
// word of more than four characters, "0x" included, a keyword or TRUE in
// lower case, a keyword with a doubled blank, an ETrackId of seven digits, a
// line that starts with a colon) is refused as a configuration file error
// and the flash stays as it was.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <ostream>
#include <regex>
#include <string>

#include "case_name.h"
#include "sivo_update_host.h"

namespace {

using namespace sivoupdate;

struct ConfigVariant {
    const char *name;
    std::function<std::string(const std::string &)> change;
    int exitCode;      // 0: the adapter updates
    const char *line;  // of the output or the log, when refused
};

void PrintTo(const ConfigVariant &V, std::ostream *Out) { *Out << V.name; }

// Text with every match of Pattern replaced by Replacement.
std::function<std::string(const std::string &)> Sub(const char *Pattern, const char *Replacement)
{
    return [Pattern, Replacement](const std::string &Text) {
        return std::regex_replace(Text, std::regex(Pattern), Replacement);
    };
}

const ConfigVariant kConfigVariants[] = {
    {"as simhost writes it", [](const std::string &T) { return T; }, 0, nullptr},
    {"keyword lines indented with tabs and blanks", Sub("\n([A-Z])", "\n\t  $1"), 0, nullptr},
    {"blanks and tabs around the colon and after the value", Sub(": ([^\n]*)\n", " \t:   $1 \t \n"), 0, nullptr},
    {"comments after the values and on lines of their own", Sub("\n([A-Z][^\n]*)\n", "\n; next:\n$1 ; said\n"), 0,
     nullptr},
    {"empty lines between the keywords", Sub("\n", "\n\n"), 0, nullptr},
    {"lower-case hexadecimal ETrackId", Sub("EEPID: 8001B2C3", "EEPID: 8001b2c3"), 0, nullptr},
    {"IDs of fewer than four digits", Sub("SUBDEVICE: 0000", "SUBDEVICE: 0"), 0, nullptr},
    {"several device IDs", Sub("\nDEVICE: 1592", "\nDEVICE: 1591 1592  1593"), 0, nullptr},
    {"device IDs on two DEVICE lines", Sub("\nDEVICE: 1592", "\nDEVICE: 1593\nDEVICE: 1592"), 0, nullptr},
    {"REPLACES naming the running image and another", Sub("EEPID:", "REPLACES: 8001a2b3 80000001\nEEPID:"), 0,
     nullptr},
    {"keywords in another order", Sub("(VENDOR: [^\n]*\n)((.|\n)*)(NVM IMAGE: [^\n]*\n)", "$4$2$1"), 0, nullptr},
    {"file version 1.20.0", Sub("1\\.26\\.0", "1.20.0"), 0, nullptr},
    {"a device name holding colons", Sub("DEVICENAME: ", "DEVICENAME: port: one: "), 0, nullptr},
    {"lines ended by carriage return and line feed", Sub("\n", "\r\n"), 0, nullptr},
    // An ID word is one to four hexadecimal digits.
    {"0x before the IDs", Sub("(VENDOR|DEVICE): ", "$1: 0x"), 2, "Config file line 5: Incorrect format of 'VENDOR'.\n"},
    {"keyword in lower case", Sub("NVM IMAGE", "nvm image"), 2, nullptr},
    {"TRUE in lower case", Sub("END DEVICE", "IMAGE DOWNGRADE: true\nEND DEVICE"), 2,
     "Incorrect value record for keyword 'IMAGE DOWNGRADE'.\n"},
    {"doubled blank inside a keyword", Sub("NVM IMAGE", "NVM  IMAGE"), 2, nullptr},
    {"ETrackId of seven digits", Sub("EEPID: 8001B2C3", "EEPID: 801B2C3"), 2,
     "Config file line 10: Incorrect format of 'EEPID'.\n"},
    {"a line that starts with a colon", Sub("END DEVICE", ": 1\nEND DEVICE"), 2, "Incorrect line"},
};

class SivoConfigVariant : public SivoUpdateRun, public ::testing::WithParamInterface<ConfigVariant> {};

TEST_P(SivoConfigVariant, UpdatesWhenTheFormatAllowsItAndIsRefusedUntouchedOtherwise)
{
    const ConfigVariant &v = GetParam();
    MakeImage({});
    const std::string config = v.change(m_work.Read("update.cfg"));
    std::ofstream(m_work.Path() + "/update.cfg", std::ios::binary | std::ios::trunc) << config;
    const std::string before = Flash();
    ProgramRun run = Run({"-u", "-c", "update.cfg", "-l", "update.log"});
    const std::string log = m_work.Read("update.log");
    if (v.exitCode != 0) {
        EXPECT_EQ(v.exitCode, run.ExitCode) << config << run.Out << run.Err << log;
        if (v.line != nullptr) {
            ExpectLines(run.Out + log, {v.line});
        }
        EXPECT_TRUE(before == Flash()) << "the flash changed";
        return;
    }
    ASSERT_EQ(0, run.ExitCode) << config << run.Out << run.Err << log;
    ExpectLines(log, {"\tFlash update successful.\n", "\tDevice update successful.\n"});
    ExpectLines(Inventory(0), {"\tETrackId               : 8001B2C3\n"});
}

INSTANTIATE_TEST_SUITE_P(Configs, SivoConfigVariant, ::testing::ValuesIn(kConfigVariants),
                         [](const ::testing::TestParamInfo<ConfigVariant> &info) {
                             return "c" + std::to_string(info.index) + "_" + CaseNameOf(info.param.name);
                         });

}  // namespace
