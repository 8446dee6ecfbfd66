// Command-line parser: every option type, every error status with its
// position, conflicts, duplicates, bounds, the tokenizer and table checks.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "qelcmdline_i.h"

namespace {

constexpr uint32_t kNone = 0xFFFFFFFFu;

// A fresh option table per test: its records' states start at 0.
struct TestTable {
    QEL_COMMAND_OPTION Interfaces[3] = {
        {"ioctl", QEL_OPTION_FLAG, 0, 0, 0, 0, nullptr, nullptr},
        {"vendor", QEL_OPTION_FLAG, 0, 0, 0, 0, nullptr, nullptr},
        {"END", QEL_OPTION_END, 0, 0, 0, 0, nullptr, nullptr},
    };
    QEL_COMMAND_OPTION Values[4] = {
        {"d", QEL_OPTION_LIST_DECIMAL, 0, 0, 100, 0, nullptr, nullptr},
        {"h", QEL_OPTION_LIST_HEX, 0, 0, 0, 0, nullptr, nullptr},
        {"t", QEL_OPTION_LIST_STRING, 0, 0, 0, 0, nullptr, nullptr},
        {"END", QEL_OPTION_END, 0, 0, 0, 0, nullptr, nullptr},
    };
    QEL_COMMAND_OPTION Options[12] = {
        {"u", QEL_OPTION_FLAG, 0, 0, 0, 0, nullptr, nullptr},                    // 0
        {"n", QEL_OPTION_NUMBER, 0, 0, 0, 0, nullptr, nullptr},                  // 1
        {"x", QEL_OPTION_HEX, 0, 0, 0, 0, nullptr, nullptr},                     // 2
        {"f", QEL_OPTION_STRING, 0, 0, 0, 0, nullptr, nullptr},                  // 3
        {"o", QEL_OPTION_OPTIONAL_STRING, 0, 0, 0, 0, nullptr, nullptr},         // 4
        {"nic", QEL_OPTION_NUMBER, 0, 1, 32, 0x1, nullptr, nullptr},             // 5
        {"all", QEL_OPTION_FLAG, 0, 0, 0, 0x3, nullptr, nullptr},                // 6
        {"if", QEL_OPTION_SUB_OPTIONS, 0, 0, 1, 0, Interfaces, nullptr},         // 7
        {"v", QEL_OPTION_VALUE_LIST, 0, 1, 3, 0, Values, nullptr},               // 8
        {"s", QEL_OPTION_STRICT_NUMBER, 0, 0, 0, 0, nullptr, nullptr},           // 9
        {"messages", QEL_OPTION_STRING, 0, 0, 0, 0, nullptr, "cond"},            // 10
        {"END", QEL_OPTION_END, 0, 0, 0, 0, nullptr, nullptr},                   // 11
    };
};

// Owns modifiable copies of the arguments, with the program name first.
struct Arguments {
    std::vector<std::string> Texts;
    std::vector<char *> Pointers;
    explicit Arguments(std::vector<std::string> texts, bool withProgram = true) : Texts(std::move(texts))
    {
        if (withProgram) {
            Texts.insert(Texts.begin(), "flashwright");
        }
        for (std::string &text : Texts) {
            Pointers.push_back(text.data());
        }
    }
    int32_t Count() const { return static_cast<int32_t>(Pointers.size()); }
    char **Vector() { return Pointers.data(); }
};

KEP_STATUS Parse(QEL_COMMAND_OPTION *table, std::vector<std::string> args)
{
    Arguments arguments(std::move(args));
    return QelParseCommandLine(arguments.Count(), arguments.Vector(), table);
}

struct ErrorInfo {
    uint32_t Option = 0;
    uint32_t Conflict = 0;
    const char *Token = nullptr;
};

ErrorInfo LastError()
{
    ErrorInfo info;
    char *token = nullptr;
    EXPECT_EQ(0u, QelGetCommandLineError(&info.Option, &info.Conflict, &token));
    info.Token = token;
    return info;
}

std::string Text(uint64_t value) { return value == 0 ? "<null>" : reinterpret_cast<const char *>(value); }

}  // namespace

TEST(CommandLineParser, RecordLayoutHoldsFiftySixBytes) { EXPECT_EQ(sizeof(QEL_COMMAND_OPTION), 56u); }

struct ValueCase {
    std::vector<std::string> Args;
    uint32_t Index;
    uint64_t Expected;
};

TEST(CommandLineParser, NumbersOfEachTypeConvertAsTyped)
{
    const ValueCase cases[] = {
        {{"-n", "10"}, 1, 10},
        {{"-n", "1F"}, 1, 31},
        {{"-n", "0x10"}, 1, 16},
        {{"-n", "4294967296"}, 1, 0},
        {{"-n", "2147483648"}, 1, 0xFFFFFFFF80000000ull},
        {{"-n", "99999999999999999999"}, 1, static_cast<uint64_t>(static_cast<int32_t>(1569325055u))},
        {{"-x", "10"}, 2, 16},
        {{"-x", "0X1f"}, 2, 31},
        {{"-x", "123456789ABCDEF01"}, 2, 0x123456789ABCDEF0ull},
        {{"-x", "0x123456789ABCDEF01"}, 2, 0x123456789ABCDEull},
        {{"-x", "FFFFFFFFFFFFFFFF"}, 2, ~0ull},
        {{"-s", "12"}, 9, 12},
        {{"-s", "0x1F"}, 9, 31},
        {{"-nic", "1"}, 5, 1},
        {{"-nic", "32"}, 5, 32},
        {{"-nic=7"}, 5, 7},
    };
    for (const ValueCase &c : cases) {
        TestTable t;
        SCOPED_TRACE(c.Args[0] + " " + c.Args[c.Args.size() - 1]);
        ASSERT_EQ(Parse(t.Options, c.Args), 0u);
        EXPECT_EQ(t.Options[c.Index].State, 1);
        EXPECT_EQ(t.Options[c.Index].Value, c.Expected);
    }
}

TEST(CommandLineParser, FlagsStringsAndOptionalStrings)
{
    TestTable t;
    ASSERT_EQ(Parse(t.Options, {"-U", "-f", "/tmp/run.log", "/messages", "m.txt", "-o"}), 0u);
    uint32_t index = 0;
    EXPECT_TRUE(QelIsCommandOptionPresent("u", t.Options, &index));
    EXPECT_EQ(index, 0u);
    EXPECT_EQ(Text(t.Options[3].Value), "/tmp/run.log");
    EXPECT_EQ(Text(t.Options[10].Value), "m.txt");
    EXPECT_EQ(t.Options[4].State, 1);
    EXPECT_EQ(t.Options[4].Value, 0u);
    EXPECT_FALSE(QelIsCommandOptionPresent("x", t.Options, &index));
    EXPECT_EQ(index, 2u);
    EXPECT_EQ(t.Options[2].Value, 0u);  // not given: keeps its maximum

    TestTable t2;
    ASSERT_EQ(Parse(t2.Options, {"-o", "-u"}), 0u);
    EXPECT_EQ(t2.Options[4].Value, 0u);
    EXPECT_EQ(t2.Options[0].State, 1);

    TestTable t3;
    ASSERT_EQ(Parse(t3.Options, {"-o", "value"}), 0u);
    EXPECT_EQ(Text(t3.Options[4].Value), "value");

    // A value may look like an option as long as it names none of the table.
    TestTable t4;
    ASSERT_EQ(Parse(t4.Options, {"-f", "-zz", "-o", "/nic-less"}), 0u);
    EXPECT_EQ(Text(t4.Options[3].Value), "-zz");
    EXPECT_EQ(Text(t4.Options[4].Value), "/nic-less");
}

TEST(CommandLineParser, ValueListsAndSubOptions)
{
    TestTable t;
    ASSERT_EQ(Parse(t.Options, {"-v=5,0x1f,abc", "-if=vendor"}), 0u);
    EXPECT_EQ(t.Options[8].Value, 3u);
    EXPECT_EQ(t.Values[0].Value, 5u);
    EXPECT_EQ(t.Values[1].Value, 31u);
    EXPECT_EQ(Text(t.Values[2].Value), "abc");
    EXPECT_EQ(t.Values[2].State, 1);
    EXPECT_EQ(t.Options[7].Value, 1u);
    EXPECT_EQ(t.Interfaces[1].State, 1);
    EXPECT_EQ(t.Interfaces[0].State, 0);

    TestTable t2;
    ASSERT_EQ(Parse(t2.Options, {"-v", "7", "-if"}), 0u);
    EXPECT_EQ(t2.Options[8].Value, 1u);
    EXPECT_EQ(t2.Options[7].Value, 0u);
}

struct ErrorCase {
    std::vector<std::string> Args;
    KEP_STATUS Status;
    uint32_t Option;
    uint32_t Conflict;
    const char *Token;
};

TEST(CommandLineParser, ErrorsReportStatusAndPosition)
{
    const ErrorCase cases[] = {
        {{"--u"}, QEL_STATUS_PARSE_INVALID_OPTION, kNone, kNone, "--u"},
        {{"-"}, QEL_STATUS_PARSE_INVALID_OPTION, kNone, kNone, "-"},
        {{"-u", "-/x"}, QEL_STATUS_PARSE_INVALID_OPTION, 0, 0, "-/x"},
        {{"-/x"}, QEL_STATUS_PARSE_INVALID_OPTION, kNone, kNone, "-/x"},
        {{"-zz"}, QEL_STATUS_PARSE_INVALID_OPTION, kNone, kNone, "-zz"},
        {{"plain"}, QEL_STATUS_PARSE_INVALID_OPTION, kNone, kNone, "plain"},
        {{"-u", "extra"}, QEL_STATUS_PARSE_INVALID_OPTION, 0, 0, "extra"},
        {{"-f"}, QEL_STATUS_PARSE_NO_ADDITIONAL_PARAMETERS, 3, 3, "-f"},
        {{"-f", "-u"}, QEL_STATUS_PARSE_NO_ADDITIONAL_PARAMETERS, 3, 3, "-u"},
        {{"-f", "a", "b"}, QEL_STATUS_PARSE_INVALID_OPTION, 3, 3, "b"},
        {{"-f", "a\tb"}, QEL_STATUS_PARSE_INVALID_OPTION, 3, 3, "a\tb"},
        {{"-f", "-nic"}, QEL_STATUS_PARSE_NO_ADDITIONAL_PARAMETERS, 3, 3, "-nic"},
        {{"-n"}, QEL_STATUS_PARSE_NO_ADDITIONAL_PARAMETERS, 1, 1, "-n"},
        {{"-n", "-u"}, QEL_STATUS_PARSE_NO_ADDITIONAL_PARAMETERS, 1, 1, "-u"},
        {{"-n", "zz"}, QEL_STATUS_PARSE_INVALID_OPTION, 1, 1, "zz"},
        {{"-n", "5", "6"}, QEL_STATUS_PARSE_INVALID_OPTION, 1, 1, "6"},
        {{"-x"}, QEL_STATUS_PARSE_NO_ADDITIONAL_PARAMETERS, 2, 2, "-x"},
        {{"-x", "-u"}, QEL_STATUS_PARSE_NO_ADDITIONAL_PARAMETERS, 2, 2, "-u"},
        {{"-x", "zz"}, QEL_STATUS_PARSE_INVALID_OPTION, 2, 2, "zz"},
        {{"-s", "1F"}, QEL_STATUS_PARSE_INVALID_OPTION, 9, 9, "1F"},
        {{"-nic", "0"}, QEL_STATUS_OUT_OF_RANGE, 5, 5, "0"},
        {{"-nic", "33"}, QEL_STATUS_OUT_OF_RANGE, 5, 5, "33"},
        {{"-nic", "2147483648"}, QEL_STATUS_OUT_OF_RANGE, 5, 5, "2147483648"},
        {{"-u", "-U"}, QEL_STATUS_PARSE_DUPLICATE, 0, 0, "-U"},
        {{"-nic", "1", "-all"}, QEL_STATUS_PARSE_CONFLICT, 6, 5, "-all"},
        {{"-v"}, QEL_STATUS_PARSE_NO_ADDITIONAL_PARAMETERS, 8, 8, "-v"},
        {{"-v", "-u"}, QEL_STATUS_PARSE_NO_ADDITIONAL_PARAMETERS, 8, 8, "-u"},
        {{"-v=1,2,3,4"}, QEL_STATUS_PARSE_INVALID_OPTION, 8, 8, "4"},
        {{"-v=abc"}, QEL_STATUS_PARSE_INVALID_OPTION, 8, 8, "abc"},
        {{"-v=101"}, QEL_STATUS_OUT_OF_RANGE, 8, 8, "101"},
        {{"-v=1,zz"}, QEL_STATUS_PARSE_INVALID_OPTION, 8, 8, "zz"},
        {{"-if=ioctl,vendor"}, QEL_STATUS_OUT_OF_RANGE, 7, 7, "vendor"},
        {{"-if=ioctl,ioctl"}, QEL_STATUS_PARSE_DUPLICATE, 7, 7, "ioctl"},
        {{"-if=bogus"}, QEL_STATUS_PARSE_INVALID_OPTION, 7, 7, "bogus"},
        {{"-x=1=2"}, QEL_STATUS_PARSE_INVALID_OPTION, kNone, kNone, "1"},
        {{"-u==b"}, QEL_STATUS_PARSE_INVALID_OPTION, kNone, kNone, "-u"},
        {{"-u,=b"}, QEL_STATUS_PARSE_INVALID_OPTION, kNone, kNone, "-u"},
        {{"x=1"}, QEL_STATUS_PARSE_INVALID_OPTION, kNone, kNone, "x"},
    };
    for (const ErrorCase &c : cases) {
        TestTable t;
        std::string trace;
        for (const std::string &a : c.Args) {
            trace += a + " ";
        }
        SCOPED_TRACE(trace);
        EXPECT_EQ(Parse(t.Options, c.Args), c.Status);
        ErrorInfo e = LastError();
        EXPECT_EQ(e.Option, c.Option);
        EXPECT_EQ(e.Conflict, c.Conflict);
        ASSERT_NE(e.Token, nullptr);
        EXPECT_STREQ(e.Token, c.Token);
        if (c.Option != kNone) {
            EXPECT_EQ(t.Options[c.Option].State, static_cast<int32_t>(c.Status));
        }
    }
}

TEST(CommandLineParser, FailedOptionKeepsItsMaximumAndEarlierOptionsStayGiven)
{
    TestTable t;
    EXPECT_EQ(Parse(t.Options, {"-u", "-nic", "33", "-x", "1"}), QEL_STATUS_OUT_OF_RANGE);
    EXPECT_EQ(t.Options[0].State, 1);
    EXPECT_EQ(t.Options[5].Value, 32u);
    EXPECT_EQ(t.Options[2].State, 0);  // after the failure: untouched

    TestTable t2;
    EXPECT_EQ(Parse(t2.Options, {"-all", "-u", "-nic", "3"}), QEL_STATUS_PARSE_CONFLICT);
    EXPECT_EQ(t2.Options[6].State, 1);  // the earlier of the two keeps its state

    TestTable t3;
    EXPECT_EQ(Parse(t3.Options, {"-u", "/u"}), QEL_STATUS_PARSE_DUPLICATE);
    uint32_t index = 0;
    EXPECT_FALSE(QelIsCommandOptionPresent("u", t3.Options, &index));
}

TEST(CommandLineParser, TokenizerJoinsSplitsAndQuotes)
{
    TestTable t;
    ASSERT_EQ(Parse(t.Options, {"-f=\"a,b=c\""}), 0u);
    EXPECT_EQ(Text(t.Options[3].Value), "\"a,b=c\"");

    TestTable t2;
    ASSERT_EQ(Parse(t2.Options, {"", "-f", "", "file", "-x="}), QEL_STATUS_PARSE_NO_ADDITIONAL_PARAMETERS);
    EXPECT_EQ(Text(t2.Options[3].Value), "file");
    EXPECT_STREQ(LastError().Token, "-x");

    // An empty program name: the first token of the next element takes slot
    // 0 and is never matched.
    TestTable t3;
    Arguments args({"", "-u", "-x", "1"}, false);
    ASSERT_EQ(QelParseCommandLine(args.Count(), args.Vector(), t3.Options), 0u);
    EXPECT_EQ(t3.Options[0].State, 0);
    EXPECT_EQ(t3.Options[2].Value, 1u);

    // An unclosed quote runs to the element's end.
    TestTable t4;
    ASSERT_EQ(Parse(t4.Options, {"-f", "\"a=b,c"}), 0u);
    EXPECT_EQ(Text(t4.Options[3].Value), "\"a=b,c");
}

TEST(CommandLineParser, TokenLimits)
{
    std::vector<std::string> many(254, "-u");
    TestTable t2;
    // 254 tokens after the program name all fit; the second -u repeats.
    EXPECT_EQ(Parse(t2.Options, many), QEL_STATUS_PARSE_DUPLICATE);
    EXPECT_STREQ(LastError().Token, "-u");
    many.push_back("last");  // the 256th token
    TestTable t3;
    EXPECT_EQ(Parse(t3.Options, many), QEL_STATUS_PARSE_INVALID_OPTION);
    ErrorInfo e = LastError();
    EXPECT_EQ(e.Option, kNone);
    EXPECT_STREQ(e.Token, "last");
    EXPECT_EQ(t3.Options[0].State, 0);

    TestTable t4;
    EXPECT_EQ(Parse(t4.Options, {"-f", std::string(8191, 'a')}), 0u);
    EXPECT_EQ(Text(t4.Options[3].Value).size(), 8191u);
    TestTable t5;
    EXPECT_EQ(Parse(t5.Options, {"-f", std::string(8192, 'a')}), QEL_STATUS_PARSE_INVALID_OPTION);
    // The error token is the too-long piece itself, cut to its first 255 characters.
    EXPECT_EQ(std::string(LastError().Token), std::string(255, 'a'));
}

TEST(CommandLineParser, OnlyProgramNameOrNoArgumentsStillValidatesTheTable)
{
    TestTable t;
    EXPECT_EQ(Parse(t.Options, {}), 0u);
    EXPECT_EQ(QelParseCommandLine(0, nullptr, t.Options), 0u);
    t.Options[1].State = 1;
    EXPECT_EQ(QelParseCommandLine(0, nullptr, t.Options), QEL_STATUS_PARSE_LIST_MALFORMED);
    EXPECT_EQ(LastError().Option, 1u);
    EXPECT_EQ(LastError().Token, nullptr);
    EXPECT_EQ(QelParseCommandLine(0, nullptr, nullptr), KEP_INVALID_PARAMETER);
}

TEST(CommandLineParser, ParsingTheSameTableTwiceIsMalformed)
{
    TestTable t;
    ASSERT_EQ(Parse(t.Options, {"-x", "5"}), 0u);
    EXPECT_EQ(Parse(t.Options, {"-x", "5"}), QEL_STATUS_PARSE_LIST_MALFORMED);
    EXPECT_EQ(LastError().Option, 2u);
}

TEST(CommandLineParser, TableValidation)
{
    struct Case {
        const char *What;
        void (*Break)(TestTable &);
        KEP_STATUS Status;
        uint32_t Option;
    };
    const Case cases[] = {
        {"null name", [](TestTable &t) { t.Options[2].Name = nullptr; }, QEL_STATUS_PARSE_LIST_MALFORMED, 2},
        {"empty name", [](TestTable &t) { t.Options[2].Name = ""; }, QEL_STATUS_PARSE_LIST_MALFORMED, 2},
        {"dash in name", [](TestTable &t) { t.Options[3].Name = "a-b"; }, QEL_STATUS_PARSE_LIST_MALFORMED, 3},
        {"slash in name", [](TestTable &t) { t.Options[3].Name = "a/b"; }, QEL_STATUS_PARSE_LIST_MALFORMED, 3},
        {"equals in name", [](TestTable &t) { t.Options[3].Name = "a="; }, QEL_STATUS_PARSE_LIST_MALFORMED, 3},
        {"comma in name", [](TestTable &t) { t.Options[3].Name = ",a"; }, QEL_STATUS_PARSE_LIST_MALFORMED, 3},
        {"minimum above maximum", [](TestTable &t) { t.Options[5].Minimum = 33; }, QEL_STATUS_PARSE_LIST_MALFORMED,
         5},
        {"list type at top", [](TestTable &t) { t.Options[1].Type = QEL_OPTION_LIST_HEX; },
         QEL_STATUS_PARSE_LIST_MALFORMED, 11},
        {"unknown type at top", [](TestTable &t) { t.Options[1].Type = 12; }, QEL_STATUS_PARSE_LIST_MALFORMED, 11},
        {"later bad name after unknown type",
         [](TestTable &t) {
             t.Options[1].Type = 12;
             t.Options[9].Name = "";
         },
         QEL_STATUS_PARSE_LIST_MALFORMED, 9},
        {"sub-tables unchecked after unknown type",
         [](TestTable &t) {
             t.Options[1].Type = 12;
             t.Options[8].SubTable = nullptr;
         },
         QEL_STATUS_PARSE_LIST_MALFORMED, 11},
        {"value list without sub-table", [](TestTable &t) { t.Options[8].SubTable = nullptr; },
         KEP_INVALID_PARAMETER, 8},
        {"sub-options without sub-table", [](TestTable &t) { t.Options[7].SubTable = nullptr; },
         KEP_INVALID_PARAMETER, 7},
        {"flag in a value list", [](TestTable &t) { t.Values[1].Type = QEL_OPTION_FLAG; },
         QEL_STATUS_PARSE_LIST_MALFORMED, 8},
        {"value sub-record given", [](TestTable &t) { t.Values[0].State = 1; }, QEL_STATUS_PARSE_LIST_MALFORMED, 8},
        {"value sub-record bounds", [](TestTable &t) { t.Values[0].Minimum = 101; },
         QEL_STATUS_PARSE_LIST_MALFORMED, 8},
        {"number in sub-options", [](TestTable &t) { t.Interfaces[0].Type = QEL_OPTION_NUMBER; },
         QEL_STATUS_PARSE_LIST_MALFORMED, 7},
        {"option-form sub-option", [](TestTable &t) { t.Interfaces[1].Name = "-vendor"; },
         QEL_STATUS_PARSE_LIST_MALFORMED, 7},
        {"empty sub-option", [](TestTable &t) { t.Interfaces[1].Name = ""; }, QEL_STATUS_PARSE_LIST_MALFORMED, 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        TestTable t;
        c.Break(t);
        EXPECT_EQ(Parse(t.Options, {"-u"}), c.Status);
        EXPECT_EQ(LastError().Option, c.Option);
        EXPECT_EQ(LastError().Token, nullptr);
        EXPECT_EQ(t.Options[0].State, 0);  // nothing matched
    }
}

TEST(CommandLineParser, FindAndPresentQueries)
{
    TestTable t;
    EXPECT_EQ(QelFindCommandOption("messages", t.Options), 10u);
    EXPECT_EQ(QelFindCommandOption("-MESSAGES", t.Options), 10u);
    EXPECT_EQ(QelFindCommandOption("/Nic", t.Options), 5u);
    EXPECT_EQ(QelFindCommandOption("zz", t.Options), 11u);
    EXPECT_EQ(QelFindCommandOption("-", t.Options), 11u);
    EXPECT_EQ(QelFindCommandOption(nullptr, t.Options), 0u);
    EXPECT_EQ(QelFindCommandOption("u", nullptr), 0u);
    EXPECT_EQ(QelFindCommandOption("u", &t.Options[11]), 0u);
    uint32_t index = 7;
    EXPECT_FALSE(QelIsCommandOptionPresent("u", nullptr, &index));
    EXPECT_FALSE(QelIsCommandOptionPresent("u", t.Options, nullptr));
    EXPECT_FALSE(QelIsCommandOptionPresent("zz", t.Options, &index));
    EXPECT_EQ(index, 11u);

    // Copies nothing unless all three outputs are given.
    ASSERT_EQ(Parse(t.Options, {"--u"}), QEL_STATUS_PARSE_INVALID_OPTION);
    uint32_t option = 5;
    uint32_t conflict = 5;
    EXPECT_EQ(QelGetCommandLineError(&option, &conflict, nullptr), 0u);
    EXPECT_EQ(option, 5u);
    EXPECT_EQ(conflict, 5u);
}
