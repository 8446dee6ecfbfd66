// Character and text tests, hexadecimal conversion and case helpers.
#include <gtest/gtest.h>

#include <string>

#include "qelcmdline_i.h"
#include "qelhelper_i.h"

TEST(TextHelpers, TextTests)
{
    struct Case {
        const char *Text;
        bool Decimal, Signed, Hex, Prefixed, Printable;
    };
    const Case cases[] = {
        {"", false, false, false, false, true},
        {"5", true, true, true, false, true},
        {"-5", false, true, false, false, true},
        {"-", false, false, false, false, true},
        {"5-", false, false, false, false, true},
        {"--5", false, false, false, false, true},
        {"0x", false, false, true, true, true},
        {"0X", false, false, true, true, true},
        {"ABC", false, false, true, false, true},
        {"0xabc", false, false, true, true, true},
        {"x1", false, false, false, false, true},
        {"0xG", false, false, false, false, true},
        {"-1", false, true, false, false, true},
        {"12\t", false, false, false, false, false},
        {"a\x7f", false, false, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(QelIsDecimalString(c.Text), c.Decimal);
        EXPECT_EQ(QelIsSignedDecimalString(c.Text), c.Signed);
        EXPECT_EQ(QelIsHexString(c.Text), c.Hex);
        EXPECT_EQ(QelIsPrefixedHexString(c.Text), c.Prefixed);
        EXPECT_EQ(QelIsPrintableString(c.Text), c.Printable);
    }
    EXPECT_FALSE(QelIsDecimalString(nullptr));
    EXPECT_FALSE(QelIsSignedDecimalString(nullptr));
    EXPECT_FALSE(QelIsHexString(nullptr));
    EXPECT_FALSE(QelIsPrefixedHexString(nullptr));
    EXPECT_FALSE(QelIsPrintableString(nullptr));
}

TEST(TextHelpers, CharacterTests)
{
    EXPECT_TRUE(QelIsDigit('0'));
    EXPECT_TRUE(QelIsDigit('9'));
    EXPECT_FALSE(QelIsDigit('a'));
    EXPECT_TRUE(QelIsHexDigit('f'));
    EXPECT_TRUE(QelIsHexDigit('F'));
    EXPECT_FALSE(QelIsHexDigit('g'));
    EXPECT_TRUE(QelIsPrintable(' '));
    EXPECT_TRUE(QelIsPrintable('~'));
    EXPECT_FALSE(QelIsPrintable('\x1f'));
    EXPECT_FALSE(QelIsPrintable('\x7f'));
    EXPECT_FALSE(QelIsPrintable(static_cast<char>(0xC9)));
}

TEST(TextHelpers, OptionTokensAndValues)
{
    QEL_COMMAND_OPTION table[] = {
        {"nic", QEL_OPTION_NUMBER, 0, 0, 0, 0, nullptr, nullptr},
        {"END", QEL_OPTION_END, 0, 0, 0, 0, nullptr, nullptr},
    };
    struct Case {
        const char *Text;
        bool Option, KnownOption, Value, ValueWithTable;
    };
    const Case cases[] = {
        {"-u", true, false, false, true},     {"/u", true, false, false, true},
        {"-NIC", true, true, false, false},   {"/nic", true, true, false, false},
        {"-", false, false, true, true},      {"--u", false, false, true, true},
        {"-/x", false, false, true, true},    {"/tmp/x", true, false, false, true},
        {"", false, false, false, false},     {"file", false, false, true, true},
        {"-END", true, false, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(QelIsCommandOptionToken(c.Text, nullptr), c.Option);
        EXPECT_EQ(QelIsCommandOptionToken(c.Text, table), c.KnownOption);
        EXPECT_EQ(QelIsValueString(c.Text, nullptr), c.Value);
        EXPECT_EQ(QelIsValueString(c.Text, table), c.ValueWithTable);
    }
    EXPECT_FALSE(QelIsCommandOptionToken(nullptr, nullptr));
    EXPECT_FALSE(QelIsValueString(nullptr, nullptr));
}

TEST(TextHelpers, HexConversion)
{
    struct Case {
        const char *Text;
        uint64_t Value;
    };
    const Case cases[] = {
        {"1F", 31},
        {"0x1F", 31},
        {"0X1f", 31},
        {"FFFFFFFFFFFFFFFF", ~0ull},
        {"FFFFFFFFFFFFFFFFF", ~0ull},
        {"0x123456789ABCDEF0", 0x123456789ABCDEull},
        // A non-digit repeats the digit before it.
        {"1x", 0x11},
        {"x", 0},
        {"2zz", 0x222},
        {"", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(QelHexStringToValue(c.Text), c.Value);
    }
    EXPECT_EQ(QelHexStringToValue(nullptr), 0u);
    EXPECT_EQ(QelHexStringToValueN("ABCD", 2), 0xABu);
    EXPECT_EQ(QelHexStringToValueN("ABCD", 0), 0u);
    EXPECT_EQ(QelHexStringToValueN(nullptr, 4), 0u);
}

TEST(TextHelpers, CaseAndReplace)
{
    EXPECT_EQ(QelToUpper('a'), 'A');
    EXPECT_EQ(QelToUpper('z'), 'Z');
    EXPECT_EQ(QelToUpper('{'), '{');
    EXPECT_EQ(QelToLower('A'), 'a');
    EXPECT_EQ(QelToLower('@'), '@');
    EXPECT_EQ(QelToLower(static_cast<char>(0xC4)), static_cast<char>(0xC4));
    std::string text = "Mixed Case 1\\b\\c";
    QelStringToUpper(text.data());
    EXPECT_EQ(text, "MIXED CASE 1\\B\\C");
    QelStringToLower(text.data());
    EXPECT_EQ(text, "mixed case 1\\b\\c");
    QelToForwardSlashes(text.data());
    EXPECT_EQ(text, "mixed case 1/b/c");
    QelReplaceChar(text.data(), ' ', '_');
    EXPECT_EQ(text, "mixed_case_1/b/c");
    QelStringToUpper(nullptr);
    QelReplaceChar(nullptr, 'a', 'b');
}

TEST(TextHelpers, CompareNoCase)
{
    EXPECT_EQ(QelCompareNoCase("Messages", "messages"), 0);
    EXPECT_LT(QelCompareNoCase("ab", "abc"), 0);
    EXPECT_EQ(QelCompareNoCase("abc", "ab"), 'c');
    EXPECT_EQ(QelCompareNoCase("", ""), 0);
    EXPECT_EQ(QelCompareNoCase("B", "a"), 1);
    EXPECT_EQ(QelCompareNoCase("a", "\xC0"), 'a' - static_cast<signed char>('\xC0'));
}
