// Message and input boxes driven by keys on a terminal: their frame, text,
// buttons and focus colours, and the result each path gives.
#include <gtest/gtest.h>

#include "console_child.h"
#include "pty_console.h"
#include "pty_test_support.h"
#include "qelbox_i.h"
#include "qelscreen_i.h"
#include "qelwindow_i.h"

namespace textconsole {
namespace {

constexpr int kShortRows = 25;
constexpr int kColumns = 80;
// A one-line message of 20 columns or less: rows 8-14, text on row 10 at
// column 29, the buttons on row 12 from column 29.
constexpr int kTextRow = 10;
constexpr int kTextColumn = 29;
constexpr int kButtonRow = 12;

TEST(BoxPty, YesNoBoxGivesYesNoAndCancelByItsPaths)
{
    PtyConsole console(kShortRows, kColumns);
    ASSERT_TRUE(console.Start([] {
        return InConsole(false, [] {
            QelDrawDesktop();
            Report("first %u", QelMessageBox("First?", QEL_BOX_YES_NO, QEL_BOX_STYLE_SCHEME));
            Report("second %u", QelMessageBox("Second?", QEL_BOX_YES_NO, QEL_BOX_STYLE_SCHEME));
            Report("third %u", QelMessageBox("Third?", QEL_BOX_YES_NO, QEL_BOX_STYLE_SCHEME));
            (void)QelPrintAt(0, 0, "DONE");
            WaitKey();
            return 0;
        });
    }));
    ASSERT_TRUE(console.WaitForText(kTextRow, kTextColumn, "First?"));
    // Width 20: columns 27-51.
    EXPECT_EQ(console.At(8, 27).Character, kTopLeft);
    EXPECT_EQ(console.At(8, 51).Character, kTopRight);
    EXPECT_EQ(console.At(14, 27).Character, kBottomLeft);
    EXPECT_EQ(console.At(14, 51).Character, kBottomRight);
    ASSERT_TRUE(console.WaitForText(kButtonRow, 29, "    YES       NO    "));
    ASSERT_TRUE(console.WaitUntil([&] { return console.At(kButtonRow, 33).Background == AnsiIndex(QEL_COLOR_GREY); }));
    // YES has the focus: the scheme's focus colours; NO the box's.
    Cell yes = console.At(kButtonRow, 33);
    EXPECT_EQ(yes.Background, AnsiIndex(QEL_COLOR_GREY));
    EXPECT_EQ(yes.Foreground, AnsiIndex(QEL_COLOR_BLACK));
    EXPECT_EQ(console.At(kButtonRow, 43).Background, AnsiIndex(QEL_COLOR_BLUE));
    ASSERT_TRUE(console.Type(keys::kEnter));

    ASSERT_TRUE(console.WaitForText(kTextRow, kTextColumn, "Second?"));
    ASSERT_TRUE(console.Type(keys::kRight));
    ASSERT_TRUE(console.WaitUntil([&] { return console.At(kButtonRow, 43).Background == AnsiIndex(QEL_COLOR_GREY); }));
    EXPECT_EQ(console.At(kButtonRow, 33).Background, AnsiIndex(QEL_COLOR_BLUE));
    // No neighbour to the right of NO: Right and Tab change nothing.
    ASSERT_TRUE(console.Type(keys::kRight));
    ASSERT_TRUE(console.Type(keys::kTab));
    ASSERT_TRUE(console.Type(keys::kEnter));

    ASSERT_TRUE(console.WaitForText(kTextRow, kTextColumn, "Third?"));
    ASSERT_TRUE(console.Type(keys::kEscape));
    ASSERT_TRUE(console.WaitForText(0, 0, "DONE"));
    // The screen behind the box is back: the desktop.
    EXPECT_EQ(console.Text(kTextRow, kTextColumn, 6), "      ");
    EXPECT_EQ(console.At(kTextRow, kTextColumn).Background, AnsiIndex(QEL_COLOR_BLUE));
    ASSERT_TRUE(console.Type("x"));
    EXPECT_EQ(console.Finish(), 0);
    EXPECT_EQ(console.Reports(), "first 7\nsecond 8\nthird 11\nkey 120 1\n");
    ExpectTerminalRestored(console);
}

TEST(BoxPty, ShortMessageGetsABoxForTenColumnsAndNullTextDrawsNothing)
{
    PtyConsole console(kShortRows, kColumns);
    ASSERT_TRUE(console.Start([] {
        return InConsole(false, [] {
            Report("null %u", QelMessageBox(nullptr, QEL_BOX_OK, QEL_BOX_STYLE_SCHEME));
            Report("ok %u", QelMessageBox("Hello", QEL_BOX_OK, QEL_BOX_STYLE_ERROR));
            return 0;
        });
    }));
    ASSERT_TRUE(console.WaitForText(kTextRow, 34, "Hello"));
    EXPECT_EQ(console.At(8, 32).Character, kTopLeft);
    EXPECT_EQ(console.At(8, 46).Character, kTopRight);
    EXPECT_EQ(console.At(14, 46).Character, kBottomRight);
    EXPECT_EQ(console.At(kTextRow, 34).Background, AnsiIndex(QEL_COLOR_RED));
    EXPECT_EQ(console.At(11, 40).Background, AnsiIndex(QEL_COLOR_RED));
    ASSERT_TRUE(console.WaitForText(kButtonRow, 34, "    OK    "));
    ASSERT_TRUE(console.Type(keys::kEnter));
    EXPECT_EQ(console.Finish(), 0);
    EXPECT_EQ(console.Reports(), "null 6\nok 0\n");
}

// On a tall console of 50 rows the box is centred over all of them.
TEST(BoxPty, TallConsoleCentresTheBoxOverFiftyRows)
{
    PtyConsole console(50, kColumns);
    ASSERT_TRUE(console.Start([] {
        return InConsole(true, [] {
            Report("tall %d ok %u", QelIsTallScreen() ? 1 : 0, QelMessageBox("Hello", QEL_BOX_OK, QEL_BOX_STYLE_SCHEME));
            return 0;
        });
    }));
    ASSERT_TRUE(console.WaitForText(23, 34, "Hello"));
    EXPECT_EQ(console.At(21, 32).Character, kTopLeft);
    EXPECT_EQ(console.At(27, 46).Character, kBottomRight);
    ASSERT_TRUE(console.WaitForText(25, 34, "    OK    "));
    ASSERT_TRUE(console.Type(keys::kEnter));
    EXPECT_EQ(console.Finish(), 0);
    EXPECT_EQ(console.Reports(), "tall 1 ok 0\n");
    ExpectTerminalRestored(console);
}

TEST(BoxPty, InputBoxEditsTheDefaultAndCancelEmptiesTheAnswer)
{
    PtyConsole console(kShortRows, kColumns);
    ASSERT_TRUE(console.Start([] {
        return InConsole(false, [] {
            Report("text [%s]", QelInputBox("Name:", "abc", true, QEL_BOX_STYLE_SCHEME));
            Report("cancel [%s]", QelInputBox("Again:", "abc", true, QEL_BOX_STYLE_SCHEME));
            Report("number [%s]", QelInputBox("Count:", "12", false, QEL_BOX_STYLE_SCHEME));
            return 0;
        });
    }));
    // Width 70: columns 2-76; the prompt on row 10, the field on row 12 from
    // column 5, OK and CANCEL two rows below it, centred as a pair.
    ASSERT_TRUE(console.WaitForText(kTextRow, 4, "Name:"));
    ASSERT_TRUE(console.WaitForText(kButtonRow, 5, "abc "));
    EXPECT_EQ(console.At(kButtonRow, 5).Background, AnsiIndex(QEL_COLOR_GREY));
    EXPECT_EQ(console.At(kButtonRow, 72).Background, AnsiIndex(QEL_COLOR_GREY));
    EXPECT_EQ(console.Text(14, 29, 20), "    OK      CANCEL  ");
    ASSERT_TRUE(console.WaitUntil([&] {
        int row = 0;
        int column = 0;
        console.Cursor(&row, &column);
        return row == kButtonRow;
    }));
    ASSERT_TRUE(console.Type("x"));
    ASSERT_TRUE(console.Type("y"));
    ASSERT_TRUE(console.WaitForText(kButtonRow, 5, "xyc "));
    // Enter moves on to OK, whose Enter ends the box.
    ASSERT_TRUE(console.Type(keys::kEnter));
    ASSERT_TRUE(console.WaitUntil([&] { return console.At(14, 33).Background == AnsiIndex(QEL_COLOR_GREY); }));
    ASSERT_TRUE(console.Type(keys::kEnter));

    ASSERT_TRUE(console.WaitForText(kTextRow, 4, "Again:"));
    ASSERT_TRUE(console.Type("q"));
    ASSERT_TRUE(console.Type(keys::kEscape));

    ASSERT_TRUE(console.WaitForText(kTextRow, 4, "Count:"));
    ASSERT_TRUE(console.Type("a"));
    ASSERT_TRUE(console.Type("7"));
    // A decimal field passes its options: typing goes on after the default.
    ASSERT_TRUE(console.WaitForText(kButtonRow, 5, "127 "));
    ASSERT_TRUE(console.Type(keys::kTab));
    ASSERT_TRUE(console.Type(keys::kEnter));
    EXPECT_EQ(console.Finish(), 0);
    EXPECT_EQ(console.Reports(), "text [xyc]\ncancel []\nnumber [127]\n");
}

TEST(BoxPty, InformationBoxShowsTheTextAndReturnsAtOnce)
{
    PtyConsole console(kShortRows, kColumns);
    ASSERT_TRUE(console.Start([] {
        return InConsole(false, [] {
            Report("null 0x%X", QelShowInfoBox(nullptr, 0, 0, QEL_BOX_SCHEME_COLOR, QEL_BOX_SCHEME_COLOR));
            Report("shown 0x%X", QelShowInfoBox("Scanning Directory...", 0, 0, QEL_BOX_SCHEME_COLOR, QEL_COLOR_GREEN));
            WaitKey();
            return 0;
        });
    }));
    // 21 characters: columns 29-53, rows 8-10, the text one row down.
    ASSERT_TRUE(console.WaitForText(9, 31, "Scanning Directory..."));
    EXPECT_EQ(console.At(8, 29).Character, kTopLeft);
    EXPECT_EQ(console.At(10, 53).Character, kBottomRight);
    EXPECT_EQ(console.At(9, 31).Background, AnsiIndex(QEL_COLOR_GREEN));
    ASSERT_TRUE(console.Type("x"));
    EXPECT_EQ(console.Finish(), 0);
    EXPECT_EQ(console.Reports(), "null 0x1\nshown 0x0\nkey 120 1\n");
}

}  // namespace
}  // namespace textconsole
