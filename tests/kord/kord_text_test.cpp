// The port tool's text routines: numbers of -set max_pwr, the check of
// numbers against their fields, trailing white space and the -location
// syntax.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "kord_cmdline.h"
#include "kord_device.h"

namespace {

// Checks the text helpers that judge user input before it is converted or used, each with a table
// of inputs and expected answers. The helpers are called directly, without a device or a host.
// Null is passed to each of them as well, and the answer differs: the number checks accept it, the
// location check refuses it and the trimming does nothing.
TEST(KordText, IsNumber)
{
    // Empty text counts as a number, so a caller that needs a value must check for emptiness
    // itself. One leading minus and one point are allowed, and the point may end the text, as in
    // "1.".
    const struct {
        const char *Text;
        bool Number;
    } cases[] = {
        {"", true},   {"0", true},    {"-5", true},    {"12.5", true}, {"1.", true},   {"-.5", true},
        {".", false}, {".5", false},  {"1.2.3", false}, {"5-", false}, {"-", false},   {"1a", false},
        {" 1", false}, {"0x1", false}, {"--1", false},
    };
    EXPECT_TRUE(KordIsNumber(nullptr));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(KordIsNumber(c.Text), c.Number);
    }
}

// The overflow check that keeps a scan from cutting a long number: the
// bounds themselves, leading zeros, and only the runs asked about count.
TEST(KordText, DecimalRunsFit)
{
    // The large values are chosen to look harmless once cut to 32 bits: 4294967308 is 2^32 + 12
    // and would become 12, and 4294967301 would become 5. A run is a stretch of digits, so the
    // minus of "-255" is not counted and 255 fits. Fewer runs than asked for, or none, still fit.
    const struct {
        const char *Text;
        uint32_t Runs;
        uint64_t Maximum;
        bool Fit;
    } cases[] = {
        {"2147483647", 1, INT32_MAX, true},
        {"2147483648", 1, INT32_MAX, false},
        {"4294967308", 1, INT32_MAX, false},
        {"18446744073709551615", 1, UINT64_MAX, true},
        {"18446744073709551616", 1, UINT64_MAX, false},
        {"000000000000000000000000012", 1, 12, true},
        {"13", 1, 12, false},
        {"12.4294967301", 2, INT32_MAX, false},
        {"12.4294967301", 1, INT32_MAX, true},
        {"1.3.21.4294967296", 4, INT32_MAX, false},
        {"1.3.21", 4, INT32_MAX, true},
        {"-255", 1, UINT8_MAX, true},
        {"256", 1, UINT8_MAX, false},
        {"", 1, 0, true},
        {"x", 1, 0, true},
        {"9", 1, 8, false},
    };
    EXPECT_TRUE(_KordDecimalRunsFit(nullptr, 1, 0));
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.Text) + " " + std::to_string(c.Runs) + " " + std::to_string(c.Maximum));
        EXPECT_EQ(_KordDecimalRunsFit(c.Text, c.Runs, c.Maximum), c.Fit);
    }
}

TEST(KordText, TrimTrailingSpaces)
{
    // An array rather than a pointer to a literal, because the text is shortened in place. Leading
    // and inner spaces stay.
    char text[] = " a b \t\n\v\f\r ";
    KordTrimTrailingSpaces(text);
    EXPECT_STREQ(text, " a b");
    // With nothing but white space the trimming has to stop at the start of the text.
    char blank[] = " \t ";
    KordTrimTrailingSpaces(blank);
    EXPECT_STREQ(blank, "");
    KordTrimTrailingSpaces(nullptr);
}

TEST(KordText, LocationSyntax)
{
    // Each side takes at most three decimal digits. The second number may be missing after a
    // two-digit first one, as in "12:", but not after a one-digit one, as in "1:".
    const struct {
        const char *Text;
        bool Valid;
    } cases[] = {
        {"0:24", true},   {"1:175", true},  {"12:3", true},   {"12:", true},   {"123:456", true}, {"1:1", true},
        {"1:1234", false}, {"1234:1", false}, {"1:2:3", false}, {"0x1:2", false}, {":12", false},  {"12", false},
        {"1:", false},    {"1234:12", false}, {"1 :2", false}, {"", false},
    };
    EXPECT_FALSE(KordIsLocationValid(nullptr));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(KordIsLocationValid(c.Text), c.Valid);
    }
}

}  // namespace
