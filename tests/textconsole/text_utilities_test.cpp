// The text console's text and number utilities, the hexadecimal word text,
// word wrapping, colour schemes and the hot-key table, without a terminal.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "qelhotkey_i.h"
#include "qeltext_i.h"
#include "qelwindow_i.h"

namespace {

struct DecimalCase {
    uint64_t Value;
    bool Separators;
    const char *Expected;
};

TEST(TextUtilities, DecimalAndHexadecimalFormattingOverATable)
{
    const DecimalCase cases[] = {
        {0, false, "0"},
        {0, true, "0"},
        {7, true, "7"},
        {999, true, "999"},
        {1000, true, "1,000"},
        {1234567, true, "1,234,567"},
        {1234567, false, "1234567"},
        {123456, true, "123,456"},
        {UINT64_MAX, true, "18,446,744,073,709,551,615"},
        {UINT64_MAX, false, "18446744073709551615"},
    };
    for (const DecimalCase &c : cases) {
        char buffer[QEL_NUMBER_TEXT_SIZE];
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_STREQ(QelFormatDecimal64(buffer, c.Value, c.Separators), c.Expected) << c.Value;
        EXPECT_STREQ(QelFormatValue64(buffer, c.Value, true, c.Separators), c.Expected) << c.Value;
    }
    char buffer[QEL_NUMBER_TEXT_SIZE];
    EXPECT_STREQ(QelFormatDecimalGrouped(buffer, 1000000), "1,000,000");
    EXPECT_STREQ(QelFormatHex64(buffer, 0x0123456789ABCDEFull), "0123456789ABCDEF");
    EXPECT_STREQ(QelFormatHex64(buffer, 0), "0000000000000000");
    EXPECT_STREQ(QelFormatHexValue64(buffer, 0xFFFFFFFF00000001ull), "FFFFFFFF00000001");
    EXPECT_STREQ(QelFormatValue64(buffer, 255, false, true), "00000000000000FF");
}

TEST(TextUtilities, SeparatorsReversalAndDecimalTexts)
{
    const std::pair<const char *, const char *> grouped[] = {
        {"", ""}, {"1", "1"}, {"123", "123"}, {"1234", "1,234"}, {"123456", "123,456"}, {"1234567", "1,234,567"}};
    for (const auto &[digits, expected] : grouped) {
        char out[QEL_NUMBER_TEXT_SIZE];
        EXPECT_STREQ(QelInsertThousandsSeparators(out, digits), expected) << digits;
    }
    char text[] = "abcdef";
    EXPECT_STREQ(QelReverseText(text, 6), "fedcba");
    char part[] = "abcdef";
    EXPECT_STREQ(QelReverseText(part, 3), "cbadef");
    EXPECT_EQ(QelDecimalTextToValue("0"), 0u);
    EXPECT_EQ(QelDecimalTextToValue("1234"), 1234u);
    EXPECT_EQ(QelDecimalTextToValue("18446744073709551615"), UINT64_MAX);
    // Unchecked: ':' counts as the digit 10.
    EXPECT_EQ(QelDecimalTextToValue("1:"), 20u);
    EXPECT_EQ(QelDecimalTextToValue(nullptr), 0u);
}

TEST(TextUtilities, PaddingCaseAndFileNames)
{
    char text[16] = "ab";
    QelPadString(text, 5, '.');
    EXPECT_STREQ(text, "ab...");
    QelPadString(text, 3, '-');
    EXPECT_STREQ(text, "ab...");
    char upper[] = "mixed Case 1";
    EXPECT_EQ(QelUpperCaseText(upper), 0u);
    EXPECT_STREQ(upper, "MIXED CASE 1");

    struct BaseCase {
        const char *Path;
        uint32_t Status;
        const char *Base;
    };
    const BaseCase bases[] = {{"dir/name.tar.gz", 0, "name.tar"},
                              {"a\\b\\image.bin", 0, "image"},
                              {"/x/y/.hidden", 0, ""},
                              {"plain.txt", 0, "plain"},
                              {"dir/noext", 1, nullptr},
                              {"dir.d/noext", 1, nullptr}};
    for (const BaseCase &c : bases) {
        char out[64] = "untouched";
        EXPECT_EQ(QelGetFileBaseName(c.Path, out), c.Status) << c.Path;
        if (c.Base != nullptr) {
            EXPECT_STREQ(out, c.Base) << c.Path;
        }
    }
    char out[64];
    EXPECT_EQ(QelGetFileBaseName(nullptr, out), 1u);
    EXPECT_EQ(QelCopyUpToDot("file.name.ext", out), 0u);
    EXPECT_STREQ(out, "file");
    EXPECT_EQ(QelCopyUpToDot(".dot", out), 0u);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(QelCopyUpToDot("nodot", out), 0u);
    EXPECT_STREQ(out, "nodot");
    EXPECT_EQ(QelGetFileExtension("a/b.tar.gz", out), 0u);
    EXPECT_STREQ(out, "gz");
    EXPECT_EQ(QelGetFileExtension("none", out), 0u);
    EXPECT_STREQ(out, "");
}

struct HexCase {
    const char *Name;
    std::string Text;
    uint32_t Valid;  // 0 valid
    std::vector<uint16_t> Words;
};

TEST(TextUtilities, HexWordTextOverGoodAndMalformedInputs)
{
    const HexCase cases[] = {
        {"words and comment", "1234 ABCD ; a comment\n0001", 0, {0x1234, 0xABCD, 0x0001}},
        {"line ends", "1234\r\nabcd\n\nFFFF\n", 0, {0x1234, 0xABCD, 0xFFFF}},
        {"comment only", "; nothing but a comment\r\n", 0, {}},
        {"comment at the end without line feed", "1234 ; last", 1, {}},
        {"letter outside a comment", "12G4", 1, {}},
        {"tab outside a comment", "1234\t5678", 1, {}},
        {"control character in a comment", "1234 ;a\x01b\n5678", 1, {}},
        {"prefix", "0x1234", 1, {}},
        {"short last word", "1234 56", 0, {0x1234, 0x0056}},
        {"words run together", "12345678", 0, {0x1234, 0x5678}},
    };
    for (const HexCase &c : cases) {
        EXPECT_EQ(QelCheckHexWordText(c.Text.data(), static_cast<uint32_t>(c.Text.size())), c.Valid) << c.Name;
        std::string buffer = c.Text;
        uint32_t length = static_cast<uint32_t>(buffer.size());
        QelParseHexWordText(buffer.data(), &length);
        if (c.Valid != 0) {
            EXPECT_EQ(buffer, c.Text) << c.Name;
            EXPECT_EQ(length, c.Text.size()) << c.Name;
            continue;
        }
        ASSERT_EQ(length, 2 * c.Words.size()) << c.Name;
        for (size_t i = 0; i < c.Words.size(); i++) {
            uint16_t word = 0;
            std::memcpy(&word, buffer.data() + 2 * i, sizeof word);
            EXPECT_EQ(word, c.Words[i]) << c.Name << " word " << i;
        }
    }
    EXPECT_EQ(QelCheckHexWordText(nullptr, 4), 0u);
    EXPECT_EQ(QelCheckHexWordText("zz", 0), 0u);
    uint32_t length = 0;
    QelParseHexWordText(nullptr, &length);
    char empty[] = "";
    QelParseHexWordText(empty, &length);
    EXPECT_EQ(length, 0u);
}

// Only Length bytes are looked at: a word cut by the length ends there.
TEST(TextUtilities, HexWordParserStaysWithinTheGivenLength)
{
    std::vector<char> bytes = {'1', '2', '3', '4', ' ', 'A', 'B'};
    uint32_t length = static_cast<uint32_t>(bytes.size());
    QelParseHexWordText(bytes.data(), &length);
    EXPECT_EQ(length, 4u);
    // One digit would make a word of two bytes in a buffer of one: the text
    // is left untouched.
    std::vector<char> digit = {'7'};
    length = 1;
    QelParseHexWordText(digit.data(), &length);
    EXPECT_EQ(length, 1u);
    EXPECT_EQ(digit[0], '7');
}

std::vector<std::string> Wrap(const char *Text, uint32_t Most, uint32_t Width, uint8_t *Longest = nullptr)
{
    char lines[QEL_SCREEN_MAX_ROWS][QEL_WRAP_LINE_SIZE];
    uint8_t count = 0;
    uint8_t longest = 0;
    _QelWrapText(Text, lines, &count, &longest, Most, Width);
    if (Longest != nullptr) {
        *Longest = longest;
    }
    return std::vector<std::string>(lines, lines + count);
}

TEST(TextUtilities, WrappingAtBlanksLineFeedsAndLongWords)
{
    uint8_t longest = 0;
    EXPECT_EQ(Wrap("one two three four", 10, 9, &longest), (std::vector<std::string>{"one two", "three", "four"}));
    EXPECT_EQ(longest, 7);
    EXPECT_EQ(Wrap("\r\n\nfirst\nsecond\n\n\nthird", 10, 20),
              (std::vector<std::string>{"first", "second", "", "", "third"}));
    EXPECT_EQ(Wrap("abcdefghijkl", 10, 5), (std::vector<std::string>{"abcde", "fghij", "kl"}));
    EXPECT_EQ(Wrap("a b c d e f", 2, 3), (std::vector<std::string>{"a b", "c d"}));
    EXPECT_TRUE(Wrap("", 10, 10).empty());
    EXPECT_TRUE(Wrap("text", 0, 10).empty());
    EXPECT_TRUE(Wrap("text", 10, 81).empty());
    // A line of 80 characters is counted but not stored.
    std::vector<std::string> wide = Wrap(std::string(80, 'w').c_str(), 2, 80, &longest);
    ASSERT_EQ(wide.size(), 1u);
    EXPECT_EQ(wide[0], "");
    EXPECT_EQ(longest, 80);
}

TEST(ColorSchemes, DefaultsStylesSettersAndSelection)
{
    QelResetColorScheme();
    QEL_COLOR_SCHEME scheme = {};
    ASSERT_EQ(QelInitColorScheme(&scheme), KEP_SUCCESS);
    EXPECT_EQ(sizeof(QEL_COLOR_SCHEME), 60u);
    EXPECT_EQ(scheme.WindowBackground, QEL_COLOR_BLUE);
    EXPECT_EQ(scheme.WindowForeground, QEL_COLOR_WHITE);
    EXPECT_EQ(scheme.Frame, 1);
    EXPECT_EQ(scheme.Shadow, 0);
    EXPECT_EQ(scheme.FocusBackground, QEL_COLOR_GREY);
    EXPECT_EQ(scheme.FocusForeground, QEL_COLOR_BLACK);
    EXPECT_EQ(scheme.HotLetterForeground, QEL_COLOR_YELLOW);
    EXPECT_EQ(scheme.HotLetterBackground, QEL_COLOR_BLUE);
    EXPECT_EQ(QelInitColorScheme(nullptr), KEP_INVALID_PARAMETER);

    EXPECT_EQ(QelSetSchemeWindowColors(&scheme, 16, 2), KEP_INVALID_PARAMETER);
    EXPECT_EQ(scheme.WindowBackground, QEL_COLOR_BLUE);
    EXPECT_EQ(QelSetSchemeWindowColors(&scheme, 2, 3), KEP_SUCCESS);
    EXPECT_EQ(scheme.WindowForeground, 2u);
    EXPECT_EQ(QelSetSchemeFrame(&scheme, false, 20, 4), KEP_SUCCESS);
    EXPECT_EQ(scheme.Frame, 0);
    EXPECT_EQ(scheme.FrameForeground, QEL_COLOR_WHITE);
    EXPECT_EQ(scheme.FrameBackground, 4u);
    EXPECT_EQ(QelSetSchemeHotKeyColors(&scheme, 99, 5), KEP_SUCCESS);
    EXPECT_EQ(scheme.HotLetterBackground, scheme.FocusBackground);
    EXPECT_EQ(scheme.HotLetterForeground, 5u);
    EXPECT_EQ(QelSetSchemePanel(&scheme, false, 1, 1), KEP_SUCCESS);
    EXPECT_EQ(scheme.PanelBackground, 3u);
    EXPECT_EQ(scheme.PanelForeground, 2u);
    EXPECT_EQ(QelSetSchemeShadow(nullptr, true), KEP_INVALID_PARAMETER);

    EXPECT_EQ(QelSetColorSchemeStyle(QEL_STYLE_CYAN), KEP_SUCCESS);
    EXPECT_EQ(QelGetSchemeWindowBackground(), QEL_COLOR_CYAN);
    EXPECT_EQ(QelGetSchemeFocusForeground(), QEL_COLOR_WHITE);
    EXPECT_EQ(QelGetSchemeHotLetterForeground(), QEL_COLOR_BLACK);
    EXPECT_EQ(QelGetColorScheme()->Shadow, 1);
    EXPECT_EQ(QelSetColorSchemeStyle(7), KEP_INVALID_PARAMETER);
    EXPECT_EQ(QelGetSchemeWindowBackground(), QEL_COLOR_BLUE);
    EXPECT_EQ(QelGetColorScheme()->Shadow, 0);

    QEL_COLOR_SCHEME *made = nullptr;
    ASSERT_EQ(QelCreateColorScheme(&made), KEP_SUCCESS);
    testing::internal::CaptureStdout();
    EXPECT_EQ(QelSelectColorScheme(made), KEP_SUCCESS);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(QelGetColorScheme(), made);
    EXPECT_EQ(made->PanelBackground, made->WindowBackground);
    EXPECT_EQ(QelFreeColorScheme(made), KEP_SUCCESS);
    EXPECT_NE(QelGetColorScheme(), made);
    // The built-in scheme is no allocation of its own and stays.
    EXPECT_EQ(QelFreeColorScheme(QelGetColorScheme()), KEP_INVALID_PARAMETER);
    QelResetColorScheme();
}

void NoteKey(void *Context, QEL_HOT_KEY *, QEL_HOT_KEY *, uint32_t Key) { *static_cast<uint32_t *>(Context) = Key; }

TEST(HotKeys, RegisteringTwiceKeepsOneSlotAndTheTableHoldsTwentyFive)
{
    _QelResetHotKeysForTest();
    uint32_t first = 0;
    uint32_t second = 0;
    ASSERT_EQ(QelRegisterHotKey(0x3C, NoteKey, &first), KEP_SUCCESS);
    ASSERT_EQ(QelRegisterHotKey(0x3C, NoteKey, &second), KEP_SUCCESS);
    QEL_HOT_KEY *entry = _QelFindHotKey(0x3C);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry, &_QelGetHotKeyTable()[0]);
    EXPECT_EQ(entry->Context, &second);
    EXPECT_EQ(_QelGetHotKeyTable()[1].Key, QEL_HOT_KEY_FREE);
    for (uint32_t key = 0x60; key < 0x60 + QEL_HOT_KEY_SLOTS - 1; key++) {
        ASSERT_EQ(QelRegisterHotKey(key, NoteKey, &first), KEP_SUCCESS) << key;
    }
    EXPECT_EQ(QelRegisterHotKey(0x90, NoteKey, &first), QEL_STATUS_OUT_OF_RANGE);
    EXPECT_EQ(QelRegisterHotKey(0x3C, NoteKey, &first), KEP_SUCCESS);
    EXPECT_EQ(QelUnregisterHotKey(0x61), KEP_SUCCESS);
    EXPECT_EQ(_QelFindHotKey(0x61), nullptr);
    EXPECT_EQ(QelUnregisterHotKey(0x61), QEL_STATUS_OUT_OF_RANGE);
    EXPECT_EQ(QelRegisterHotKey(0x90, NoteKey, &first), KEP_SUCCESS);
    EXPECT_EQ(_QelFindHotKey(0x90), &_QelGetHotKeyTable()[2]);
    _QelResetHotKeysForTest();
}

int g_Resets = 0;

TEST(HotKeys, ResetScreenCallsTheInstalledHandler)
{
    _QelResetHotKeysForTest();
    ASSERT_EQ(QelSetResetScreenHandler([](void *Context) { *static_cast<int *>(Context) += 1; }, &g_Resets),
              KEP_SUCCESS);
    EXPECT_EQ(QelResetScreen(), KEP_SUCCESS);
    EXPECT_EQ(QelResetScreen(), KEP_SUCCESS);
    EXPECT_EQ(g_Resets, 2);
    EXPECT_EQ(QelClearResetScreenHandler(), KEP_SUCCESS);
    _QelResetHotKeysForTest();
}

}  // namespace
