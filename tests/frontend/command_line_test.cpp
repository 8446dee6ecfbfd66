// The update tool's option table, ParseCommandLine's messages and rules, the
// condition evaluator, the -location format and the run flags.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cmdparse.h"
#include "sim_host_fixture.h"
#include "vud_device.h"
#include "vud_device_runflags.h"

namespace {

class CommandLine : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_host.Ok()) << m_host.Error();
        _ResetCommandOptionTable();
        _VudResetRunFlagsStateForTest();
    }
    void TearDown() override
    {
        _ResetCommandOptionTable();
        _VudResetRunFlagsStateForTest();
    }

    // Parses "flashwright" followed by the arguments.
    uint32_t Parse(std::vector<std::string> Arguments)
    {
        m_storage = std::move(Arguments);
        m_storage.insert(m_storage.begin(), "flashwright");
        std::vector<char *> argv;
        for (std::string &argument : m_storage) {
            argv.push_back(argument.data());
        }
        return ParseCommandLine(static_cast<int32_t>(argv.size()), argv.data(), m_message, sizeof(m_message));
    }

    TempSimHost m_host{"[host]\nuid = 0\n"};
    std::vector<std::string> m_storage;
    char m_message[ROMSMITH_MESSAGE_SIZE];
};

TEST_F(CommandLine, TableHas34OptionsInOrder)
{
    const QEL_COMMAND_OPTION *table = _GetCommandOptionTable();
    uint32_t count = 0;
    while (table[count].Type != QEL_OPTION_END) {
        count++;
    }
    EXPECT_EQ(34u, count);
    EXPECT_STREQ("END", table[34].Name);
    struct Row {
        uint32_t Index;
        const char *Name;
        uint32_t Type;
        uint64_t Mask;
        const char *Condition;
    };
    const Row rows[] = {
        {0, "h", 1, 0x6, nullptr},
        {5, "u", 5, 0x1, nullptr},
        {13, "d", 4, 0x401, "c && oem"},
        {14, "oem", 7, 0, "u || i || d"},
        {17, "r", 1, 0x4F5, "m"},
        {21, "RecoveryDevices", 1, 0x2C4, "u || i || d"},
        {24, "location", 4, 0, "u || i || d || optinminsrev || FusesRevokeSigROT"},
        {26, "nvmsettings", 4, 0x800, "u && location || m"},
        {33, "debug_full_verify", 1, 0x108, nullptr},
    };
    for (const Row &row : rows) {
        const QEL_COMMAND_OPTION &option = table[row.Index];
        EXPECT_STREQ(row.Name, option.Name);
        EXPECT_EQ(row.Type, option.Type) << row.Name;
        EXPECT_EQ(row.Mask, option.ConflictMask) << row.Name;
        if (row.Condition == nullptr) {
            EXPECT_EQ(nullptr, option.Condition) << row.Name;
        } else {
            EXPECT_STREQ(row.Condition, option.Condition);
        }
    }
    EXPECT_EQ(1u, table[14].Value);  // at most one sub-option
    EXPECT_STREQ("d", table[14].SubTable[1].Name);
    EXPECT_STREQ("devlink", table[25].SubTable[2].Name);
}

struct ParseCase {
    std::vector<std::string> Arguments;
    uint32_t Result;
    const char *Message;
};

TEST_F(CommandLine, RefusalsAndTheirMessages)
{
    const ParseCase cases[] = {
        {{"-i"}, 0, ""},
        {{"/U", "-c", "x.cfg"}, 0, ""},
        {{"-zz"}, 5, "Bad command line parameter '-zz'.\n"},
        {{"-i", "extra"}, 5, "Bad command line parameter 'extra'.\n"},
        {{"-u", "-r", "-m", "00"}, 5, "Conflicting command line parameters detected 'r', 'u'.\n"},
        {{"-i", "-nvmsettings", "x"}, 5, "Conflicting command line parameters detected 'nvmsettings', 'i'.\n"},
        {{"-i", "-c"}, 5, "Additional parameter is required for 'c'.\n"},
        {{"-i", "-messages"}, 27, "The name of custom messages configuration file is required for 'messages'.\n"},
        {{"-i", "-I"}, 5, "Duplicated line parameter detected '-I'.\n"},
        {{"-u", "-oem", "h", "d"}, 5, "Parsing command line error.\n"},
        {{"-s", "-i", "-l"}, 5, "Conflicting command line parameters detected 's', 'l'.\n"},
        {{"-s", "-i", "-l", "x.log"}, 0, ""},
        {{"-s"}, 5, "Command line parameter 's' cannot be used with interactive mode.\n"},
        {{"-u", "file"}, 5, "Additional option is only allowed for '-u' in OEM mode.\n"},
        {{"-u", "file", "-oem", "h"}, 0, ""},
        {{"-u", "-oem"}, 5, "Additional command line parameter is required for 'oem'.\n"},
        {{"-u", "-oem", "h"}, 5, "Additional option is required for '-u' in OEM mode.\n"},
        {{"-u", "f", "-oem", "h", "-o"}, 5, "Result XML option is not available in OEM mode.\n"},
        {{"-u", "f", "-oem", "h", "-b"}, 5, "Backup is not allowed in OEM mode.\n"},
        {{"-nvmsettings", "s.txt", "-location", "1:2"}, 5, "To use NVM settings, please use Update Mode.\n"},
        {{"-u", "-nvmsettings", "s.txt"}, 5, "Additional command line parameter is required for 'nvmsettings'.\n"},
        {{"-u", "-nvmsettings", "s.txt", "-location", "1:2"}, 0, ""},
        {{"-nvmsettings", "s.txt", "-m", "001122334455", "-u"}, 0, ""},
        {{"-r"}, 5, "Additional command line parameter is required for 'r'.\n"},
        {{"-r", "-m", "001122334455"}, 0, ""},
        {{"-location", "1:2"}, 5, "Additional command line parameter is required for 'location'.\n"},
        {{"-d", "r.xml", "-oem", "h"}, 5, "Additional command line parameter is required for 'd'.\n"},
        {{"-d", "r.xml", "-c", "x.cfg", "-oem", "h"}, 0, ""},
        {{"-d", "r.xml", "-c", "x.cfg", "-oem", "d"}, 5, "Discovery option is not available in specified OEM mode.\n"},
        {{"-optinminsrev"}, 5, "Additional command line parameter is required for 'optinminsrev'.\n"},
        {{"-RecoveryDevices"}, 5, "Additional command line parameter is required for 'RecoveryDevices'.\n"},
        {{"-i", "-ziv"}, 5, "Command line parameter '-ziv' is not allowed for VMware"},
        {{"-m", "001122334455"}, 5, "Command line parameter 'm' cannot be used with interactive mode.\n"},
        {{"-FusesRevokeSigROT", "-if", "devlink"}, 5, "FusesRevokeSigROT option is not available in devlink mode.\n"},
        // A failing condition keeps its message unless a later check fails.
        {{"-r", "-if", "devlink", "-FusesRevokeSigROT"}, 5,
         "FusesRevokeSigROT option is not available in devlink mode.\n"},
    };
    for (const ParseCase &test : cases) {
        std::string line;
        for (const std::string &argument : test.Arguments) {
            line += argument + " ";
        }
        EXPECT_EQ(test.Result, Parse(test.Arguments)) << line;
        EXPECT_STREQ(test.Message, m_message) << line;
    }
}

TEST_F(CommandLine, MessageIsCutToTheBuffer)
{
    std::vector<std::string> arguments = {"flashwright", "-zz"};
    std::vector<char *> argv = {arguments[0].data(), arguments[1].data()};
    char small[8];
    std::memset(small, 'x', sizeof(small));
    EXPECT_EQ(5u, ParseCommandLine(2, argv.data(), small, sizeof(small)));
    EXPECT_STREQ("Bad com", small);
}

TEST_F(CommandLine, QueriesReadTheParsedTable)
{
    ASSERT_EQ(0u, Parse({"-u", "f.bin", "-oem", "h", "-l", "-C", "x.cfg", "-if", "vendor"}));
    EXPECT_TRUE(IsCommandParamPresent("u"));
    EXPECT_TRUE(IsCommandParamPresent("-U"));
    EXPECT_FALSE(IsCommandParamPresent("i"));
    EXPECT_FALSE(IsCommandParamPresent("nonsense"));
    EXPECT_STREQ("f.bin", GetCommandStringParam("u"));
    EXPECT_STREQ("x.cfg", GetCommandStringParam("c"));
    EXPECT_EQ(nullptr, GetCommandStringParam("l"));   // given without a name
    EXPECT_EQ(nullptr, GetCommandStringParam("o"));   // not given
    EXPECT_EQ(nullptr, GetCommandStringParam("oem"));  // not a text option
    EXPECT_TRUE(IsCommandSubParamPresent("oem", "h"));
    EXPECT_FALSE(IsCommandSubParamPresent("oem", "d"));
    EXPECT_TRUE(IsCommandSubParamPresent("if", "vendor"));
    EXPECT_FALSE(IsCommandSubParamPresent("a", "vendor"));
    EXPECT_FALSE(IsInteractiveMode());

    ASSERT_EQ(0u, Parse({"-l", "x.log", "-b"}));
    EXPECT_TRUE(IsInteractiveMode());
    EXPECT_FALSE(IsCommandParamPresent("u"));  // the table starts again for every parse
}

TEST_F(CommandLine, ConditionsAreReadLeftToRightWithoutPrecedence)
{
    ASSERT_EQ(0u, Parse({"-u", "-m", "001122334455", "-nvmsettings", "s"}));
    struct Case {
        const char *Condition;
        bool Holds;
    };
    const Case cases[] = {
        {nullptr, true},
        {"u", true},
        {"i", false},
        {"i || u", true},
        {"u && i", false},
        {"u && i || m", true},    // (u AND i) OR m
        {"m || u && i", false},   // (m OR u) AND i
        {"i | u", false},         // an operator must be exactly "||" or "&&"
        {"i ~~ u", false},        // a pair with another operator is skipped
        {"u &&", true},           // a missing operand ends the scan
        {"i  u", false},
    };
    for (const Case &test : cases) {
        EXPECT_EQ(test.Holds, EvaluateOptionCondition("u", test.Condition))
            << (test.Condition == nullptr ? "(none)" : test.Condition);
    }
    EXPECT_TRUE(EvaluateOptionCondition("i", "c"));  // an option not given always passes
}

TEST_F(CommandLine, LocationFormat)
{
    const std::pair<const char *, bool> cases[] = {
        {"1:2", true},   {"12:345", true}, {"0:0", true},    {"12:34", true},  {"123:4", false},
        {"1:2345", false}, {"1-2", false}, {"1:2:3", false}, {"12:", false},   {":12", false},
        {"1:", false},   {"a:12", false},  {"", false},      {"1234567", false},
    };
    for (const auto &[text, valid] : cases) {
        EXPECT_EQ(valid, IsLocationParamValid(text)) << text;
    }
    EXPECT_FALSE(IsLocationParamValid(nullptr));
}

TEST_F(CommandLine, RunFlagsAndModeFilter)
{
    ASSERT_EQ(0u, Parse({"-u", "-f", "-p", "-debug_save_image", "-debug_allow_update",
                         "-RecoveryDevices", "-if", "devlink"}));
    EXPECT_EQ(16u, SetRunFlags());
    for (uint32_t flag : {0x1u, 0x2u, 0x10u, 0x400u, 0x200u, 0x2000u, 0x200000u}) {
        EXPECT_TRUE(VudIsFlagSet(flag)) << std::hex << flag;
    }
    for (uint32_t flag : {0x4u, 0x20u, 0x40u, 0x800u, 0x4000u, 0x40000u, 0x80000u, 0x100000u}) {
        EXPECT_FALSE(VudIsFlagSet(flag)) << std::hex << flag;
    }

    _VudResetRunFlagsStateForTest();
    ASSERT_EQ(0u, Parse({"-r", "-m", "001122334455", "-sv"}));
    EXPECT_EQ(0u, SetRunFlags());
    EXPECT_TRUE(VudIsFlagSet(0x1u | 0x40u | 0x20u));

    _VudResetRunFlagsStateForTest();
    ASSERT_EQ(0u, Parse({"-i", "-UpdateDevices", "-if", "vendor"}));
    EXPECT_EQ(8u, SetRunFlags());
    EXPECT_TRUE(VudIsFlagSet(0x4000u | 0x100000u));
    EXPECT_FALSE(VudIsFlagSet(0x2000u));

    _VudResetRunFlagsStateForTest();
    ASSERT_EQ(0u, Parse({"-u", "-b", "-rd", "-optinminsrev", "-c", "x.cfg"})) << m_message;
    EXPECT_EQ(0u, SetRunFlags());
    EXPECT_TRUE(VudIsFlagSet(0x4u | 0x8u | 0x40000u));
}

TEST_F(CommandLine, OsNameOfTheSimulatedEsxiHost) { EXPECT_STREQ("VMware", VudGetOsName()); }

}  // namespace
