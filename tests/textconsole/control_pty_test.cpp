// Controls driven by keys on a terminal: the line editor's character
// classes, Backspace and cursor moves, the focus loop over linked buttons,
// the progress bar and the spinner.
#include <gtest/gtest.h>

#include <cstring>

#include "console_child.h"
#include "pty_console.h"
#include "pty_test_support.h"
#include "qelcontrol_i.h"
#include "qelscreen_i.h"
#include "qelwindow_i.h"

namespace textconsole {
namespace {

// InConsole(false, ...) starts the console with 25 rows, so the terminal is created at the same
// height.
constexpr int kShortRows = 25;
constexpr int kColumns = 80;

// One edit field of the type at row 3, column 10, 8 wide; the child
// reports its result code and text after each run.
int RunFields()
{
    return InConsole(false, [] {
        // The parent waits for FIELD 1, FIELD 5 and FIELD 10, the values of these types, so the
        // order here and the order of its key blocks must match.
        const uint32_t types[] = {QEL_CONTROL_EDIT_HEX_MOVE, QEL_CONTROL_EDIT_DECIMAL, QEL_CONTROL_EDIT_BINARY};
        for (uint32_t type : types) {
            QEL_CONTROL field;
            if (QelInitControl(&field, type, true) != KEP_SUCCESS) {
                // Exit code 2 tells a refused field type apart from 10, which InConsole returns
                // when the console does not start.
                return 2;
            }
            field.Row = 3;
            field.Column = 10;
            field.Width = 8;
            (void)field.Draw(&field);
            (void)QelPrintAt(0, 0, "FIELD %u", type);
            // The label is printed last before Run: once the parent sees it, this round's field is
            // drawn and the keys typed next are meant for it.
            uint32_t result = field.Run(&field);
            Report("type %u result %u text [%s] changed %u", type, result, field.Text, field.TextChanged);
        }
        return 0;
    });
}

TEST(ControlPty, EditFieldsKeepTheirCharacterClassesAndBackspaceCutsTheRest)
{
    PtyConsole console(kShortRows, kColumns);
    ASSERT_TRUE(console.Start(RunFields));
    ASSERT_TRUE(console.WaitForText(0, 0, "FIELD 1"));
    // The g is no hexadecimal digit and is dropped; the other four stay as typed, with their case
    // kept.
    for (const char *key : {"1", "g", "2", "a", "F"}) {
        ASSERT_TRUE(console.Type(key));
    }
    ASSERT_TRUE(console.WaitForText(3, 10, "12aF    "));
    EXPECT_EQ(console.At(3, 10).Background, AnsiIndex(QEL_COLOR_GREY));
    int row = 0;
    int column = 0;
    console.Cursor(&row, &column);
    // Four characters from column 10 leave the cursor at 10 + 4 = 14.
    EXPECT_EQ(row, 3);
    EXPECT_EQ(column, 14);
    // Two moves left take the cursor from column 14 to 12, onto the a. Backspace then removes the
    // 2 before it and also the a and F behind it, which leaves the 1 and the cursor at column 11.
    ASSERT_TRUE(console.Type(keys::kLeft));
    ASSERT_TRUE(console.Type(keys::kLeft));
    ASSERT_TRUE(console.Type(keys::kBackspace));
    ASSERT_TRUE(console.WaitForText(3, 10, "1       "));
    // Polled, because the text can reach the screen before the cursor has its final place.
    ASSERT_TRUE(console.WaitUntil([&] {
        console.Cursor(&row, &column);
        return column == 11;
    }));
    // A field with no neighbour selects on Enter.
    ASSERT_TRUE(console.Type(keys::kEnter));

    ASSERT_TRUE(console.WaitForText(0, 0, "FIELD 5"));
    // The letters and the point are dropped, so only 1 and 2 arrive in the field.
    for (const char *key : {"a", "1", "b", "2", "."}) {
        ASSERT_TRUE(console.Type(key));
    }
    ASSERT_TRUE(console.WaitForText(3, 10, "12      "));
    // Left leaves a decimal field of type 5; with no neighbour the loop
    // goes on, and Tab then selects.
    ASSERT_TRUE(console.Type(keys::kLeft));
    // Tab ends this run with result 1, where Enter ended the first field with 0.
    ASSERT_TRUE(console.Type(keys::kTab));

    ASSERT_TRUE(console.WaitForText(0, 0, "FIELD 10"));
    // Only 0 and 1 are taken; the 2 and the 9 are dropped and the leading zero is kept as text.
    for (const char *key : {"0", "1", "2", "1", "9"}) {
        ASSERT_TRUE(console.Type(key));
    }
    ASSERT_TRUE(console.WaitForText(3, 10, "011     "));
    ASSERT_TRUE(console.Type(keys::kEscape));
    ASSERT_TRUE(console.Type(keys::kEnter));
    EXPECT_EQ(console.Finish(), 0);
    EXPECT_EQ(console.Reports(), "type 1 result 0 text [1] changed 1\n"
                                 "type 5 result 1 text [12] changed 1\n"
                                 "type 10 result 0 text [011] changed 1\n");
}

// Set by the select callback and read by the body after Run, both in the child; the parent learns
// the value from the report line.
uint32_t g_Selected = 0;
uint32_t NoteSelected(QEL_CONTROL *Control)
{
    g_Selected = Control->Id;
    return 0;
}

// The 0 returned here does not replace the result of Run: F2 arrives as 8, and Run still returns
// 8.
uint32_t NoteKey(QEL_CONTROL *Control, uint32_t Result)
{
    Report("key handler %u on %u", Result, Control->Id);
    return 0;
}

// Three buttons in a row, linked left and right; Enter selects.
TEST(ControlPty, FocusLoopMovesAlongTheLinksAndEnterSelects)
{
    PtyConsole console(kShortRows, kColumns);
    ASSERT_TRUE(console.Start([] {
        return InConsole(false, [] {
            QEL_CONTROL buttons[3];
            const char *labels[] = {"  ONE  ", "  TWO  ", " THREE "};
            for (int i = 0; i < 3; i++) {
                (void)QelInitControl(&buttons[i], QEL_CONTROL_BUTTON, true);
                buttons[i].Row = 5;
                // Columns 10, 20 and 30; with a width of 7 there are three blank columns between
                // neighbours.
                buttons[i].Column = static_cast<uint8_t>(10 + 10 * i);
                buttons[i].Width = 7;
                buttons[i].Id = static_cast<uint32_t>(100 + i);
                std::strcpy(buttons[i].Text, labels[i]);
                buttons[i].Select = NoteSelected;
                buttons[i].Key = NoteKey;
            }
            // The links form a chain and not a ring: the first button gets no Left and the last no
            // Right.
            buttons[0].Right = &buttons[1];
            buttons[1].Left = &buttons[0];
            buttons[1].Right = &buttons[2];
            buttons[2].Left = &buttons[1];
            for (QEL_CONTROL &button : buttons) {
                (void)button.Draw(&button);
            }
            (void)QelPrintAt(0, 0, "READY");
            // Run starts on the first button but follows the links, so the selected Id can be that
            // of another one.
            uint32_t result = buttons[0].Run(&buttons[0]);
            Report("result %u selected %u", result, g_Selected);
            (void)QelPrintAt(0, 0, "AGAIN");
            result = buttons[1].Run(&buttons[1]);
            Report("result %u", result);
            return 0;
        });
    }));
    ASSERT_TRUE(console.WaitForText(0, 0, "READY"));
    // Column 12 lies in the first button (10-16) and column 22 in the second (20-26); grey marks
    // the focus and blue the others.
    ASSERT_TRUE(console.WaitUntil([&] { return console.At(5, 12).Background == AnsiIndex(QEL_COLOR_GREY); }));
    EXPECT_EQ(console.At(5, 22).Background, AnsiIndex(QEL_COLOR_BLUE));
    // Left and Up have no neighbour: ignored.
    ASSERT_TRUE(console.Type(keys::kLeft));
    ASSERT_TRUE(console.Type(keys::kUp));
    // Tab goes to the right-hand neighbour as Right does, so the two keys lead from the first
    // button to the third.
    ASSERT_TRUE(console.Type(keys::kTab));
    ASSERT_TRUE(console.Type(keys::kRight));
    ASSERT_TRUE(console.WaitUntil([&] { return console.At(5, 32).Background == AnsiIndex(QEL_COLOR_GREY); }));
    EXPECT_EQ(console.At(5, 12).Background, AnsiIndex(QEL_COLOR_BLUE));
    EXPECT_EQ(console.At(5, 22).Background, AnsiIndex(QEL_COLOR_BLUE));
    EXPECT_EQ(console.Text(5, 30, 7), " THREE ");
    ASSERT_TRUE(console.Type(keys::kEnter));
    ASSERT_TRUE(console.WaitForText(0, 0, "AGAIN"));
    // After the select the button is drawn as before.
    EXPECT_EQ(console.At(5, 32).Background, AnsiIndex(QEL_COLOR_BLUE));
    // The second run starts on the middle button, so the handler reports Id 101.
    ASSERT_TRUE(console.Type(keys::kF2));
    EXPECT_EQ(console.Finish(), 0);
    EXPECT_EQ(console.Reports(), "result 0 selected 102\nkey handler 8 on 101\nresult 8\n");
}

TEST(ControlPty, ProgressBarFillsItsShareAndCentresThePercentage)
{
    PtyConsole console(kShortRows, kColumns);
    ASSERT_TRUE(console.Start([] {
        return InConsole(false, [] {
            QEL_CONTROL bar;
            (void)QelInitControl(&bar, QEL_CONTROL_PROGRESS, true);
            bar.Row = 10;
            bar.Column = 1;
            // For a progress bar the Id is the percentage shown. The width is not set here; the
            // style report shows that 78 comes from QelInitControl.
            bar.Id = 50;
            (void)bar.Draw(&bar);
            QEL_CONTROL spinner;
            (void)QelInitControl(&spinner, QEL_CONTROL_SPINNER, true);
            spinner.Row = 2;
            spinner.Column = 2;
            // Each Select call moves the spinner on by one character, and Text holds the current
            // one.
            for (int i = 0; i < 4; i++) {
                (void)spinner.Select(&spinner);
                Report("spinner %s", spinner.Text);
            }
            QEL_CONTROL dots;
            (void)QelInitControl(&dots, QEL_CONTROL_SPINNER, true);
            // With a width of 3 the same control type shows a growing row of dots. Here Draw makes
            // the step, and the fourth call goes back to blanks.
            dots.Width = 3;
            dots.Row = 3;
            for (int i = 0; i < 4; i++) {
                (void)dots.Draw(&dots);
                Report("dots [%s]", dots.Text);
            }
            Report("style %u width %u", bar.FrameStyle, bar.Width);
            (void)QelPrintAt(0, 0, "READY");
            // Keeps the console open while the parent checks the cells; without the wait the body
            // would return and the console would be closed under those checks.
            WaitKey();
            return 0;
        });
    }));
    ASSERT_TRUE(console.WaitForText(0, 0, "READY"));
    // Style 3: a window over rows 10-12 and columns 1-78, the bar inside on
    // row 11 from column 2, 76 wide: 38 filled.
    EXPECT_EQ(console.At(10, 1).Character, kTopLeft);
    EXPECT_EQ(console.At(12, 78).Character, kBottomRight);
    // 50 percent of 76 columns is 38, so columns 2 to 39 are filled and 40 to 77 are not.
    for (int column = 2; column < 2 + 38; column++) {
        EXPECT_EQ(console.At(11, column).Background, AnsiIndex(QEL_COLOR_GREY)) << column;
    }
    for (int column = 2 + 38; column < 2 + 76; column++) {
        EXPECT_EQ(console.At(11, column).Background, AnsiIndex(QEL_COLOR_BLUE)) << column;
    }
    // The digits sit across the edge of the fill: the 5 at column 39 is on grey, the 0 at column
    // 40 on blue.
    EXPECT_EQ(console.Text(11, 39, 2), "50");
    // Releases WaitKey in the child; x is code 120 and a plain key, hence the last report line.
    ASSERT_TRUE(console.Type("x"));
    EXPECT_EQ(console.Finish(), 0);
    EXPECT_EQ(console.Reports(), "spinner \\\nspinner |\nspinner /\nspinner -\n"
                                 "dots [.  ]\ndots [.. ]\ndots [...]\ndots [   ]\n"
                                 "style 3 width 78\nkey 120 1\n");
}

TEST(ControlPty, InitRefusesUnknownTypesAndTheStatusRowFollowsTheDesktopFrame)
{
    PtyConsole console(kShortRows, kColumns);
    ASSERT_TRUE(console.Start([] {
        return InConsole(false, [] {
            QEL_CONTROL control;
            // Both a null control and type 12 give 1. The status row is at first the last of the
            // 25, row 24.
            Report("%u %u %u", QelInitControl(nullptr, 0, true), QelInitControl(&control, 12, true),
                   QelGetStatusRow());
            (void)QelSetSchemeDesktop(QelGetColorScheme(), true, 15, 1);
            // With the framed desktop set, the status row moves up by one, from 24 to 23.
            Report("%u", QelGetStatusRow());
            Report("edit %u", QelEditText(nullptr, 5, QEL_EDIT_ANY, 0, false));
            return 0;
        });
    }));
    // The body waits for no key, so the parent types nothing and checks only the exit code and the
    // reports.
    EXPECT_EQ(console.Finish(), 0);
    EXPECT_EQ(console.Reports(), "1 1 24\n23\nedit 0\n");
}

}  // namespace
}  // namespace textconsole
