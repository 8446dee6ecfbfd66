// The hexadecimal input popups on a terminal: the one-line input upper-cases
// what is typed and refuses a text that is not hexadecimal, the bit editor
// edits one group of four bits at a time, ESC gives the caller's text back
// unchanged, and the screen under a popup comes back.
#include <gtest/gtest.h>

#include <cstring>

#include "console_child.h"
#include "pty_console.h"
#include "pty_test_support.h"
#include "qelevents_i.h"
#include "qelpopups_i.h"
#include "qelscreen_i.h"
#include "qelwindow_i.h"

namespace textconsole {
namespace {

constexpr int kShortRows = 25;
constexpr int kColumns = 80;
constexpr uint32_t kRow = 5;
constexpr uint32_t kColumn = 10;

// Runs the popup at (5, 10) over a marked screen, on each text in turn, and
// reports its answer and the text afterwards.
int RunPopups(bool (*Popup)(char *, uint32_t), uint32_t Digits, std::initializer_list<const char *> Texts)
{
    return InConsole(false, [&] {
        for (const char *start : Texts) {
            (void)QelPrintAt(kRow, kColumn, "%s", "########");
            (void)QelPrintAt(0, 0, "READY %s ", start);
            char text[QEL_CONTROL_TEXT_SIZE] = {};
            std::strncpy(text, start, sizeof text - 1);
            (void)QelSetCursorPosition(kRow, kColumn);
            bool accepted = Popup(text, Digits);
            Report("popup %d [%s] event %u", accepted ? 1 : 0, text, QelGetScreenEvent());
        }
        (void)QelPrintAt(0, 0, "DONE          ");
        WaitKey();
        return 0;
    });
}

TEST(PopupPty, HexLineUpperCasesRefusesNonHexAndEscapeKeepsTheText)
{
    PtyConsole console(kShortRows, kColumns);
    ASSERT_TRUE(console.Start([] { return RunPopups(QelInputHexLine, 4, {"", "Z1", "12"}); }));
    ASSERT_TRUE(console.WaitForText(0, 0, "READY  "));
    // The window from the cursor row down two rows, the field inside it.
    ASSERT_TRUE(console.WaitUntil([&] { return console.At(kRow, kColumn).Character == kTopLeft; }));
    EXPECT_EQ(console.At(kRow, kColumn + 5).Character, kTopRight);
    EXPECT_EQ(console.At(kRow + 2, kColumn).Character, kBottomLeft);
    for (const char *key : {"a", "g", "b", "1"}) {
        ASSERT_TRUE(console.Type(key));
    }
    // g is no hexadecimal digit: the field never shows it.
    ASSERT_TRUE(console.WaitForText(kRow + 1, kColumn + 1, "ab1 "));
    EXPECT_EQ(console.At(kRow + 1, kColumn + 1).Background, AnsiIndex(QEL_COLOR_GREY));
    ASSERT_TRUE(console.Type(keys::kEnter));
    ASSERT_TRUE(console.WaitForText(0, 0, "READY Z1 "));
    EXPECT_EQ(console.Reports(), "popup 1 [AB1] event 0\n");

    // A text that holds a character other than a hexadecimal digit is not
    // taken: Enter runs the field again until it is corrected.
    ASSERT_TRUE(console.WaitForText(kRow + 1, kColumn + 1, "Z1"));
    ASSERT_TRUE(console.Type(keys::kEnter));
    ASSERT_TRUE(console.Type("f"));
    ASSERT_TRUE(console.WaitForText(kRow + 1, kColumn + 1, "f1"));
    ASSERT_TRUE(console.Type(keys::kEnter));
    ASSERT_TRUE(console.WaitForText(0, 0, "READY 12 "));
    EXPECT_EQ(console.Reports(), "popup 1 [AB1] event 0\npopup 1 [F1] event 0\n");

    // ESC gives false and the caller's text as it was, with the event consumed.
    ASSERT_TRUE(console.WaitForText(kRow + 1, kColumn + 1, "12"));
    ASSERT_TRUE(console.Type("e"));
    ASSERT_TRUE(console.WaitForText(kRow + 1, kColumn + 1, "e2"));
    ASSERT_TRUE(console.Type(keys::kEscape));
    ASSERT_TRUE(console.WaitForText(0, 0, "DONE"));
    // The screen under the popup is back.
    EXPECT_EQ(console.Text(kRow, kColumn, 8), "########");
    EXPECT_EQ(console.Text(kRow + 1, kColumn, 6), "      ");
    ASSERT_TRUE(console.Type(keys::kEnter));
    EXPECT_EQ(console.Finish(), 0);
    EXPECT_EQ(console.Reports(), "popup 1 [AB1] event 0\npopup 1 [F1] event 0\npopup 0 [12] event 0\nkey 13 1\n");
    ExpectTerminalRestored(console);
}

TEST(PopupPty, BitEditorEditsOneGroupAtATime)
{
    PtyConsole console(kShortRows, kColumns);
    ASSERT_TRUE(console.Start([] { return RunPopups(QelEditHexBits, 2, {"0F", "0F", "0F"}); }));
    ASSERT_TRUE(console.WaitForText(0, 0, "READY 0F"));
    // Hex field, one button per digit, and the bit numbers of each group.
    ASSERT_TRUE(console.WaitForText(kRow + 1, kColumn + 1, "Hex: 0F"));
    ASSERT_TRUE(console.WaitForText(kRow + 2, kColumn + 1, "Bin: 0000 1111"));
    EXPECT_EQ(console.Text(kRow + 3, kColumn + 1, 15), "Bit#   04   00 ");
    EXPECT_EQ(console.Text(kRow + 5, kColumn + 1, 17), "ENT=save ESC=quit");
    EXPECT_EQ(console.At(kRow, kColumn).Character, kTopLeft);
    EXPECT_EQ(console.At(kRow + 6, kColumn + 18).Character, kBottomRight);
    EXPECT_EQ(console.At(kRow + 2, kColumn + 6).Background, AnsiIndex(QEL_COLOR_BLUE));

    // The second group becomes 1010: the text 0A.
    ASSERT_TRUE(console.Type(keys::kDown));
    ASSERT_TRUE(console.WaitUntil([&] { return console.At(kRow + 2, kColumn + 6).Background == AnsiIndex(QEL_COLOR_GREY); }));
    ASSERT_TRUE(console.Type(keys::kRight));
    ASSERT_TRUE(console.WaitUntil([&] { return console.At(kRow + 2, kColumn + 11).Background == AnsiIndex(QEL_COLOR_GREY); }));
    ASSERT_TRUE(console.Type(keys::kEnter));
    // The group input opens at the cursor, right after the button.
    ASSERT_TRUE(console.WaitUntil([&] { return console.At(kRow + 2, kColumn + 15).Character == kTopLeft; }));
    ASSERT_TRUE(console.WaitForText(kRow + 3, kColumn + 16, "1111"));
    for (const char *key : {"1", "2", "0", "1", "0"}) {
        ASSERT_TRUE(console.Type(key));
    }
    ASSERT_TRUE(console.Type(keys::kEnter));
    ASSERT_TRUE(console.WaitForText(kRow + 1, kColumn + 6, "0A"));
    ASSERT_TRUE(console.WaitForText(kRow + 2, kColumn + 6, "0000 1010"));
    // Up to the hexadecimal field, Enter there saves.
    ASSERT_TRUE(console.Type(keys::kUp));
    ASSERT_TRUE(console.Type(keys::kEnter));
    ASSERT_TRUE(console.WaitUntil([&] { return !console.Reports().empty(); }));
    EXPECT_EQ(console.Reports(), "popup 1 [0A] event 0\n");

    // The first group becomes 1010 (AF); ESC on a button afterwards gives
    // false and the caller's text as it was.
    ASSERT_TRUE(console.WaitForText(kRow + 2, kColumn + 1, "Bin: 0000 1111"));
    ASSERT_TRUE(console.Type(keys::kDown));
    ASSERT_TRUE(console.Type(keys::kEnter));
    ASSERT_TRUE(console.WaitUntil([&] { return console.At(kRow + 2, kColumn + 10).Character == kTopLeft; }));
    for (const char *key : {"1", "0", "1", "0"}) {
        ASSERT_TRUE(console.Type(key));
    }
    ASSERT_TRUE(console.Type(keys::kEnter));
    ASSERT_TRUE(console.WaitForText(kRow + 1, kColumn + 6, "AF"));
    ASSERT_TRUE(console.Type(keys::kEscape));
    ASSERT_TRUE(console.WaitUntil([&] { return console.Reports().size() > std::strlen("popup 1 [0A] event 0\n"); }));
    EXPECT_EQ(console.Reports(), "popup 1 [0A] event 0\npopup 0 [0F] event 0\n");

    // ESC inside the group input keeps the group, and the editor ends as
    // after Enter: true with the current text.
    ASSERT_TRUE(console.WaitForText(0, 0, "READY 0F"));
    ASSERT_TRUE(console.WaitForText(kRow + 2, kColumn + 1, "Bin: 0000 1111"));
    ASSERT_TRUE(console.Type(keys::kDown));
    ASSERT_TRUE(console.Type(keys::kEnter));
    ASSERT_TRUE(console.WaitUntil([&] { return console.At(kRow + 2, kColumn + 10).Character == kTopLeft; }));
    ASSERT_TRUE(console.Type("1"));
    ASSERT_TRUE(console.Type(keys::kEscape));
    ASSERT_TRUE(console.WaitForText(0, 0, "DONE"));
    EXPECT_EQ(console.Text(kRow, kColumn, 8), "########");
    ASSERT_TRUE(console.Type(keys::kEnter));
    EXPECT_EQ(console.Finish(), 0);
    EXPECT_EQ(console.Reports(), "popup 1 [0A] event 0\npopup 0 [0F] event 0\npopup 1 [0F] event 0\nkey 13 1\n");
    ExpectTerminalRestored(console);
}

// More than eight digits opens the one-line input instead.
TEST(PopupPty, NineDigitsOpenTheHexLineInput)
{
    PtyConsole console(kShortRows, kColumns);
    ASSERT_TRUE(console.Start([] { return RunPopups(QelEditHexBits, 9, {"123456789"}); }));
    ASSERT_TRUE(console.WaitForText(kRow + 1, kColumn + 1, "123456789"));
    EXPECT_FALSE(console.Shows("Hex: "));
    EXPECT_EQ(console.At(kRow + 2, kColumn).Character, kBottomLeft);
    ASSERT_TRUE(console.Type(keys::kEnter));
    ASSERT_TRUE(console.WaitForText(0, 0, "DONE"));
    ASSERT_TRUE(console.Type(keys::kEnter));
    EXPECT_EQ(console.Finish(), 0);
    EXPECT_EQ(console.Reports(), "popup 1 [123456789] event 0\nkey 13 1\n");
}

TEST(BinaryText, FormatsGroupsAndReadsBack)
{
    EXPECT_STREQ(QelFormatBinary(0x5, 1, false), "0101");
    EXPECT_STREQ(QelFormatBinary(0x5, 2, true), "0000 0101");
    EXPECT_STREQ(QelFormatBinary(0xFFFFFFFFFull, 9, true), "1111 1111 1111 1111 1111 1111 1111 1111");
    EXPECT_STREQ(QelHexTextToBinaryText("A5", false), "10100101");
    EXPECT_EQ(QelHexTextToBinaryText(nullptr, false), nullptr);
    EXPECT_EQ(QelBinaryTextToValue("1010"), 10u);
    EXPECT_EQ(QelBinaryTextToValue("1x1"), 5u);
    EXPECT_EQ(QelBinaryTextToValue(""), 0u);
    EXPECT_EQ(QelBinaryTextToValue(nullptr), 0u);
    EXPECT_FALSE(QelEditHexBits(nullptr, 2));
}

}  // namespace
}  // namespace textconsole
