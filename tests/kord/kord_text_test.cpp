// The port tool's text routines: numbers of -set max_pwr, trailing white
// space and the -location syntax.
#include <gtest/gtest.h>

#include <string>

#include "kord_cmdline.h"
#include "kord_device.h"

namespace {

TEST(KordText, IsNumber)
{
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

TEST(KordText, TrimTrailingSpaces)
{
    char text[] = " a b \t\n\v\f\r ";
    KordTrimTrailingSpaces(text);
    EXPECT_STREQ(text, " a b");
    char blank[] = " \t ";
    KordTrimTrailingSpaces(blank);
    EXPECT_STREQ(blank, "");
    KordTrimTrailingSpaces(nullptr);
}

TEST(KordText, LocationSyntax)
{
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
