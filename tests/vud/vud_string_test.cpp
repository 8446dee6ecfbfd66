// Number, version and text utilities of the update library.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "vud_string.h"

namespace {

// A number text, how it is read and what comes of it; used: the characters
// the reader moved past.
struct NumberCase {
    const char *text;
    uint32_t base;
    int64_t minimum, maximum;
    uint32_t status;
    int64_t value;
    size_t used = 0;
};

TEST(VudNumberParse, BoundedNumbersAcceptAndRefuse)
{
    const NumberCase cases[] = {
        {"0x", 16, 0, 255, 0, 0},
        {"ff", 16, 0, 255, 0, 255},
        {"0XFF", 16, 0, 255, 0, 255},
        {"100", 16, 0, 255, 131, 0},
        {"", 16, 0, 255, 131, 0},
        {"x1", 16, 0, 255, 131, 0},
        {"0xG", 16, 0, 255, 131, 0},
        {"-1", 16, -5, 255, 131, 0},
        {"FFFFFFFF", 16, 0, 0xFFFFFFFFll, 0, 0xFFFFFFFFll},
        {"10000000000000000", 16, 0, INT64_MAX, 131, 0},
        {"-5", 10, 0, 255, 131, 0},
        {"-5", 10, -10, 255, 0, -5},
        {"2147483647", 10, INT32_MIN, INT32_MAX, 0, INT32_MAX},
        {"2147483648", 10, INT32_MIN, INT32_MAX, 131, 0},
        {"-2147483648", 10, INT32_MIN, INT32_MAX, 0, INT32_MIN},
        {"12a", 10, 0, 255, 131, 0},
        {"-", 10, -10, 10, 131, 0},
        {"99999999999999999999", 10, 0, INT64_MAX, 131, 0},
        {"7", 8, 0, 255, 131, 0},
    };
    for (const NumberCase &test : cases) {
        int64_t value = 0;
        EXPECT_EQ(_VudParseNumberInRange(test.text, test.base, test.minimum, test.maximum, &value), test.status)
            << test.text << " base " << test.base;
        if (test.status == 0) {
            EXPECT_EQ(value, test.value) << test.text;
        }
    }
}

// The one number reader behind every version keyword: scanf's forms without
// its overflow, and the text pointer left just after the digits.
TEST(VudNumberParse, ScanStopsAfterTheDigitsAndNeverWraps)
{
    const NumberCase cases[] = {
        {"2147483647", 10, INT32_MIN, INT32_MAX, 0, 2147483647, 10},
        {"2147483648", 10, INT32_MIN, INT32_MAX, 131, 0, 0},
        {"4294967297", 10, INT32_MIN, INT32_MAX, 131, 0, 0},
        {"99999999999999999999999", 10, INT32_MIN, INT32_MAX, 131, 0, 0},
        {"-2147483648", 10, INT32_MIN, INT32_MAX, 0, INT32_MIN, 11},
        {"-2147483649", 10, INT32_MIN, INT32_MAX, 131, 0, 0},
        {" \t+12.3", 10, 0, 255, 0, 12, 5},
        {"-0", 10, 0, 255, 0, 0, 2},
        {"-1", 10, 0, 255, 131, 0, 0},
        {"256", 10, -128, 255, 131, 0, 0},
        {"0x1F.", 0, 0, 255, 0, 31, 4},
        {"010", 0, 0, 255, 0, 8, 3},
        {"08", 0, 0, 255, 0, 0, 1},
        {"0x", 0, 0, 255, 0, 0, 1},
        {"0xFFFFFFFF", 16, 0, UINT32_MAX, 0, 0xFFFFFFFF, 10},
        {"100000000", 16, 0, UINT32_MAX, 131, 0, 0},
        {"", 10, 0, 255, 131, 0, 0},
        {"-", 10, 0, 255, 131, 0, 0},
        {"x1", 10, 0, 255, 131, 0, 0},
    };
    for (const NumberCase &test : cases) {
        SCOPED_TRACE(std::string(test.text) + " base " + std::to_string(test.base));
        const char *walk = test.text;
        int64_t value = 0;
        EXPECT_EQ(_VudScanNumber(&walk, test.base, test.minimum, test.maximum, &value), test.status);
        EXPECT_EQ(value, test.value);
        EXPECT_EQ(static_cast<size_t>(walk - test.text), test.used);
    }
}

TEST(VudNumberParse, HexStringToUint32)
{
    struct Case {
        const char *text;
        uint32_t status;
        uint32_t value;
    } cases[] = {
        {"0XFFFFFFFF", 0, 0xFFFFFFFFu}, {"ffff", 0, 0xFFFFu}, {"0x1a2B", 0, 0x1A2Bu}, {"", 0, 0},
        {"0x", 0, 0},                   {"123456789", 101, 0}, {"12G4", 101, 0},    {"0x-1", 101, 0},
    };
    for (const Case &test : cases) {
        uint32_t value = 0xDEADu;
        EXPECT_EQ(_VudConvertHexStringToUint32(test.text, &value), test.status) << test.text;
        if (test.status == 0) {
            EXPECT_EQ(value, test.value) << test.text;
        }
    }
    uint32_t untouched = 5;
    EXPECT_EQ(_VudConvertHexStringToUint32(nullptr, &untouched), 0u);
    EXPECT_EQ(untouched, 5u);
}

TEST(VudNumberParse, HexWordUpperCasesInPlace)
{
    char text[] = "1a2b";
    uint16_t value = 0;
    EXPECT_EQ(_VudParseHexWord(text, &value), 0u);
    EXPECT_EQ(value, 0x1A2B);
    EXPECT_STREQ(text, "1A2B");
    char wide[] = "12345";
    EXPECT_EQ(_VudParseHexWord(wide, &value), 0u);
    EXPECT_EQ(value, 0x2345);
    char bad[] = "12x";
    EXPECT_EQ(_VudParseHexWord(bad, &value), 101u);
    char empty[] = "";
    EXPECT_EQ(_VudParseHexWord(empty, &value), 101u);
}

TEST(VudVersionParse, ThreePartVersion)
{
    struct Case {
        const char *text;
        uint32_t status;
        int32_t major, minor, build;
    } cases[] = {
        {"1.10.1", 0, 1, 10, 1}, {"0.0.0", 0, 0, 0, 0}, {"1.2", 2, 0, 0, 0},  {"1.2.3.4", 2, 0, 0, 0},
        {"1.2.3 ", 2, 0, 0, 0},  {" 1.2.3", 2, 0, 0, 0}, {"1. 2.3", 2, 0, 0, 0}, {"1.2.3x", 2, 0, 0, 0},
        {"", 2, 0, 0, 0},        {"a.b.c", 2, 0, 0, 0},
        // Each part must hold in 0..2^31-1: no wrapping, no negatives.
        {"2147483647.0.1", 0, 2147483647, 0, 1}, {"2147483648.0.0", 2, 0, 0, 0},
        {"4294967297.26.0", 2, 0, 0, 0},          {"1.4294967296.0", 2, 0, 0, 0},
        {"1.0.99999999999999999999", 2, 0, 0, 0}, {"-1.26.0", 2, 0, 0, 0},
        {"+1.2.3", 0, 1, 2, 3},                   {"1..3", 2, 0, 0, 0},
    };
    for (const Case &test : cases) {
        int32_t major = -1, minor = -1, build = -1;
        EXPECT_EQ(_VudParseVersion3(test.text, &major, &minor, &build), test.status) << '"' << test.text << '"';
        if (test.status == 0) {
            EXPECT_EQ(major, test.major);
            EXPECT_EQ(minor, test.minor);
            EXPECT_EQ(build, test.build);
        }
    }
}

TEST(VudVersionParse, DottedDecimal)
{
    struct Case {
        const char *text;
        uint32_t count;
        uint32_t status;
        uint32_t parts[5];
    } cases[] = {
        {"1.2.3", 3, 0, {1, 2, 3}},
        {"1.2.3", 5, 2, {}},
        {"1..3", 3, 0, {1, 0, 3}},
        {"1.2.3.4.5", 5, 0, {1, 2, 3, 4, 5}},
        {"1.2.3.4", 3, 2, {}},
        {"", 1, 2, {}},
        {"0123456789", 1, 0, {123456789}},
        {"01234567890", 1, 2, {}},
        {"1.-2", 2, 2, {}},
        {"1.2.", 3, 0, {1, 2, 0}},
        {"anything", 0, 0, {}},
    };
    for (const Case &test : cases) {
        uint32_t parts[5] = {9, 9, 9, 9, 9};
        EXPECT_EQ(_VudParseDottedDecimal(test.text, parts, test.count), test.status)
            << test.text << " n=" << test.count;
        if (test.status == 0) {
            for (uint32_t i = 0; i < test.count; i++) {
                EXPECT_EQ(parts[i], test.parts[i]) << test.text << " part " << i;
            }
        }
    }
}

TEST(VudText, TrimsPrefixesAndCuts)
{
    char text[] = " \t value \t";
    _VudTrimLeft(text, " \t");
    EXPECT_STREQ(text, "value \t");
    _VudTrimRight(text, " \t");
    EXPECT_STREQ(text, "value");

    char prefixed[] = "0xAB";
    _VudRemovePrefix(prefixed, "0X", false);
    EXPECT_STREQ(prefixed, "AB");
    char sensitive[] = "0xAB";
    _VudRemovePrefix(sensitive, "0X", true);
    EXPECT_STREQ(sensitive, "0xAB");
    char shorter[] = "ab";
    _VudRemovePrefix(shorter, "abc", false);
    EXPECT_STREQ(shorter, "ab");

    char line[] = "text\r\nmore";
    _VudCutAtLineEnd(line);
    EXPECT_STREQ(line, "text");

    char cut[] = "a=b";
    EXPECT_EQ(_VudCutAtCharacter(cut, '='), 0u);
    EXPECT_STREQ(cut, "a");
    char atStart[] = "=b";
    EXPECT_EQ(_VudCutAtCharacter(atStart, '='), 105u);
    EXPECT_STREQ(atStart, "");

    std::string longText(1200, 'x');
    longText.insert(0, "  ");
    std::vector<char> buffer(longText.begin(), longText.end());
    buffer.push_back('\0');
    _VudTrimLeft(buffer.data(), " ");
    EXPECT_EQ(std::strlen(buffer.data()), 1075u);
}

TEST(VudText, FileNameCheck)
{
    EXPECT_TRUE(_VudIsFileNameValid("image.bin"));
    EXPECT_TRUE(_VudIsFileNameValid("dir/with space\t.bin"));
    EXPECT_FALSE(_VudIsFileNameValid(""));
    EXPECT_FALSE(_VudIsFileNameValid(nullptr));
    for (const char *bad : {"a\"b", "a'b", "a<b", "a>b", "a&b", "a\x01z"}) {
        EXPECT_FALSE(_VudIsFileNameValid(bad)) << bad;
    }
}

TEST(VudText, Utf8Conversion)
{
    const char *text = "Intel\x99 \xA9\xAE ok\xB0";
    size_t needed = _VudConvertToUtf8(text, nullptr);
    EXPECT_EQ(needed, std::strlen(text) + 2 + 1 + 1 + 1);
    std::vector<char> out(needed);
    EXPECT_EQ(_VudConvertToUtf8(text, out.data()), std::strlen(text));
    EXPECT_STREQ(out.data(), "Intel\xE2\x84\xA2 \xC2\xA9\xC2\xAE ok\xB0");
}

TEST(VudText, UpperCase)
{
    char text[] = "abc-XYZ-09";
    EXPECT_EQ(_VudToUpperText(text), 0u);
    EXPECT_STREQ(text, "ABC-XYZ-09");
    EXPECT_EQ(_VudToUpperText(nullptr), 101u);
}

}  // namespace
