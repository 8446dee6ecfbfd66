// Windows and the desktop as a terminal shows them: frame characters, the
// title, fill, shadow and colours, and what a too small terminal gets.
#include <gtest/gtest.h>

#include "console_child.h"
#include "pty_console.h"
#include "pty_test_support.h"
#include "qelscreen_i.h"
#include "qelwindow_i.h"

namespace textconsole {
namespace {

constexpr int kShortRows = 25;
constexpr int kColumns = 80;

// A scheme window over rows 5-10 and columns 10-40 titled "[Settings]",
// drawn over the desktop in the given style; the child waits for a key.
int DrawSchemeWindow(uint32_t Style)
{
    return InConsole(false, [Style] {
        if (QelSetColorSchemeStyle(Style) != KEP_SUCCESS) {
            return 2;
        }
        QelDrawDesktop();
        QEL_WINDOW window = {};
        window.Top = 5;
        window.Left = 10;
        window.Bottom = 10;
        window.Right = 40;
        window.UseScheme = 1;
        window.Title = "[Settings]";
        if (QelDrawWindow(&window) != KEP_SUCCESS) {
            return 3;
        }
        (void)QelPrintAt(0, 0, "READY");
        WaitKey();
        return 0;
    });
}

TEST(WindowPty, SchemeWindowWithoutShadowHasDoubleFrameTitleAndBlueFill)
{
    PtyConsole console(kShortRows, kColumns);
    ASSERT_TRUE(console.Start([] { return DrawSchemeWindow(QEL_STYLE_DEFAULT); }));
    ASSERT_TRUE(console.WaitForText(0, 0, "READY"));
    EXPECT_EQ(console.At(5, 10).Character, kTopLeft);
    EXPECT_EQ(console.At(5, 40).Character, kTopRight);
    EXPECT_EQ(console.At(10, 10).Character, kBottomLeft);
    EXPECT_EQ(console.At(10, 40).Character, kBottomRight);
    EXPECT_EQ(console.At(5, 11).Character, kHorizontal);
    EXPECT_EQ(console.At(10, 39).Character, kHorizontal);
    for (int row = 6; row < 10; row++) {
        EXPECT_EQ(console.At(row, 10).Character, kVertical) << row;
        EXPECT_EQ(console.At(row, 40).Character, kVertical) << row;
    }
    // 31 columns, a title of 10 centred at offset 10.
    EXPECT_EQ(console.Text(5, 20, 10), "[Settings]");
    EXPECT_EQ(console.At(5, 19).Character, kHorizontal);
    Cell frame = console.At(5, 10);
    EXPECT_EQ(frame.Foreground, AnsiIndex(QEL_COLOR_GREY));
    EXPECT_TRUE(frame.Bold);
    EXPECT_EQ(frame.Background, AnsiIndex(QEL_COLOR_BLUE));
    Cell inside = console.At(7, 25);
    EXPECT_EQ(inside.Character, U' ');
    EXPECT_EQ(inside.Background, AnsiIndex(QEL_COLOR_BLUE));
    // No shadow: the desktop around is blue as well.
    EXPECT_EQ(console.At(11, 11).Background, AnsiIndex(QEL_COLOR_BLUE));
    ASSERT_TRUE(console.Type("x"));
    EXPECT_EQ(console.Finish(), 0);
    EXPECT_EQ(console.Reports(), "key 120 1\n");
    ExpectTerminalRestored(console);
}

TEST(WindowPty, CyanStyleDrawsCyanWithWhiteFrameAndBlackShadow)
{
    PtyConsole console(kShortRows, kColumns);
    ASSERT_TRUE(console.Start([] { return DrawSchemeWindow(QEL_STYLE_CYAN); }));
    ASSERT_TRUE(console.WaitForText(0, 0, "READY"));
    // The shadow takes the last row and column: the frame ends one earlier.
    EXPECT_EQ(console.At(5, 39).Character, kTopRight);
    EXPECT_EQ(console.At(9, 10).Character, kBottomLeft);
    EXPECT_EQ(console.At(9, 39).Character, kBottomRight);
    Cell frame = console.At(9, 20);
    EXPECT_EQ(frame.Background, AnsiIndex(QEL_COLOR_CYAN));
    EXPECT_EQ(frame.Foreground, AnsiIndex(QEL_COLOR_GREY));
    EXPECT_TRUE(frame.Bold);
    EXPECT_EQ(console.At(7, 25).Background, AnsiIndex(QEL_COLOR_CYAN));
    // Right of the frame (rows 6-9) and below it (columns 11-40) in black;
    // the corners the shadow leaves out keep the desktop.
    for (int row = 6; row <= 9; row++) {
        EXPECT_EQ(console.At(row, 40).Background, AnsiIndex(QEL_COLOR_BLACK)) << row;
    }
    for (int column = 11; column <= 40; column++) {
        EXPECT_EQ(console.At(10, column).Background, AnsiIndex(QEL_COLOR_BLACK)) << column;
    }
    EXPECT_EQ(console.At(5, 40).Background, AnsiIndex(QEL_COLOR_CYAN));
    EXPECT_EQ(console.At(10, 10).Background, AnsiIndex(QEL_COLOR_CYAN));
    ASSERT_TRUE(console.Type(keys::kEnter));
    EXPECT_EQ(console.Finish(), 0);
    ExpectTerminalRestored(console);
}

TEST(WindowPty, OverlongTitleIsCutToFrameWidthLessOneFromTheLeftCorner)
{
    PtyConsole console(kShortRows, kColumns);
    ASSERT_TRUE(console.Start([] {
        return InConsole(false, [] {
            QEL_WINDOW window = {};
            window.Top = 2;
            window.Left = 0;
            window.Bottom = 6;
            window.Right = 19;
            window.UseScheme = 1;
            window.Title = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123";
            KEP_STATUS status = QelDrawWindow(&window);
            (void)QelPrintAt(0, 0, "READY");
            WaitKey();
            return status == KEP_SUCCESS ? 0 : 3;
        });
    }));
    ASSERT_TRUE(console.WaitForText(0, 0, "READY"));
    EXPECT_EQ(console.Text(2, 0, 19), "ABCDEFGHIJKLMNOPQRS");
    EXPECT_EQ(console.At(2, 19).Character, kTopRight);
    EXPECT_EQ(console.At(2, 20).Character, U' ');
    ASSERT_TRUE(console.Type("x"));
    EXPECT_EQ(console.Finish(), 0);
}

// Sizes refused and accepted, reported by the child.
TEST(WindowPty, WindowsBelowThreeCellsOrOffTheScreenAreRefused)
{
    PtyConsole console(kShortRows, kColumns);
    ASSERT_TRUE(console.Start([] {
        return InConsole(false, [] {
            struct Case {
                uint8_t Top, Left, Bottom, Right;
            };
            const Case cases[] = {{0, 0, 2, 2}, {0, 0, 1, 2}, {0, 0, 2, 1}, {20, 0, 25, 10}, {20, 70, 24, 80},
                                  {22, 77, 24, 79}};
            for (const Case &c : cases) {
                QEL_WINDOW window = {};
                window.Top = c.Top;
                window.Left = c.Left;
                window.Bottom = c.Bottom;
                window.Right = c.Right;
                window.UseScheme = 1;
                Report("%u %u %u %u -> 0x%X", c.Top, c.Left, c.Bottom, c.Right, QelDrawWindow(&window));
            }
            Report("null -> 0x%X", QelDrawWindow(nullptr));
            return 0;
        });
    }));
    EXPECT_EQ(console.Finish(), 0);
    EXPECT_EQ(console.Reports(), "0 0 2 2 -> 0x0\n"
                                 "0 0 1 2 -> 0xC86C0006\n"
                                 "0 0 2 1 -> 0xC86C0006\n"
                                 "20 0 25 10 -> 0xC86C0006\n"
                                 "20 70 24 80 -> 0xC86C0006\n"
                                 "22 77 24 79 -> 0x0\n"
                                 "null -> 0x1\n");
}

TEST(WindowPty, DesktopFrameSurroundsTheWholeScreenInItsColours)
{
    PtyConsole console(kShortRows, kColumns);
    ASSERT_TRUE(console.Start([] {
        return InConsole(false, [] {
            (void)QelSetSchemeDesktop(QelGetColorScheme(), true, QEL_COLOR_YELLOW, QEL_COLOR_GREEN);
            QelDrawDesktop();
            (void)QelPrintAt(1, 1, "READY");
            WaitKey();
            return 0;
        });
    }));
    ASSERT_TRUE(console.WaitForText(1, 1, "READY"));
    EXPECT_EQ(console.At(0, 0).Character, kTopLeft);
    EXPECT_EQ(console.At(0, 79).Character, kTopRight);
    EXPECT_EQ(console.At(24, 0).Character, kBottomLeft);
    EXPECT_EQ(console.At(24, 79).Character, kBottomRight);
    Cell frame = console.At(12, 0);
    EXPECT_EQ(frame.Character, kVertical);
    EXPECT_EQ(frame.Background, AnsiIndex(QEL_COLOR_GREEN));
    EXPECT_EQ(frame.Foreground, AnsiIndex(QEL_COLOR_BROWN));
    EXPECT_TRUE(frame.Bold);
    EXPECT_EQ(console.At(12, 40).Background, AnsiIndex(QEL_COLOR_BLUE));
    ASSERT_TRUE(console.Type("x"));
    EXPECT_EQ(console.Finish(), 0);
}

TEST(WindowPty, PlainDesktopIsAClearedScreenInTheWindowColours)
{
    PtyConsole console(kShortRows, kColumns);
    ASSERT_TRUE(console.Start([] {
        return InConsole(false, [] {
            QelDrawDesktop();
            (void)QelPrintAt(0, 0, "READY");
            WaitKey();
            return 0;
        });
    }));
    ASSERT_TRUE(console.WaitForText(0, 0, "READY"));
    for (int row : {0, 12, 24}) {
        for (int column : {0, 40, 79}) {
            Cell cell = console.At(row, column);
            if (row != 0 || column != 0) {
                EXPECT_EQ(cell.Character, U' ');
            }
            EXPECT_EQ(cell.Background, AnsiIndex(QEL_COLOR_BLUE)) << row << "," << column;
        }
    }
    ASSERT_TRUE(console.Type("x"));
    EXPECT_EQ(console.Finish(), 0);
}

TEST(WindowPty, PrintInWindowWrapsTheTextInsideTheFrame)
{
    PtyConsole console(kShortRows, kColumns);
    ASSERT_TRUE(console.Start([] {
        return InConsole(false, [] {
            QEL_WINDOW window = {};
            window.Top = 3;
            window.Left = 5;
            window.Bottom = 7;
            window.Right = 17;
            window.UseScheme = 1;
            (void)QelPrintInWindow(&window, "%s", "alpha beta gamma delta");
            (void)QelPrintAt(0, 0, "READY");
            WaitKey();
            return 0;
        });
    }));
    ASSERT_TRUE(console.WaitForText(0, 0, "READY"));
    // 12 columns between the edges; lines of at most 11.
    EXPECT_EQ(console.Text(4, 6, 11), "alpha beta ");
    EXPECT_EQ(console.Text(5, 6, 11), "gamma delta");
    EXPECT_EQ(console.At(4, 17).Character, kVertical);
    ASSERT_TRUE(console.Type("x"));
    EXPECT_EQ(console.Finish(), 0);
}

// A tall console on a terminal of 20 x 40: nothing is written past the
// screen image, the run ends normally, and the terminal is restored.
TEST(WindowPty, TallConsoleOnASmallTerminalDegradesAndRestores)
{
    PtyConsole console(20, 40);
    ASSERT_TRUE(console.Start([] {
        return InConsole(true, [] {
            (void)QelSetColorSchemeStyle(QEL_STYLE_DEFAULT_SHADOW);
            QelDrawDesktop();
            QEL_WINDOW window = {};
            window.Top = 30;
            window.Left = 50;
            window.Bottom = 49;
            window.Right = 79;
            window.UseScheme = 1;
            window.Title = "[A title much longer than the window can hold]";
            KEP_STATUS status = QelDrawWindow(&window);
            (void)QelPrintAt(49, 70, "%s", "a text running past the right edge of the screen");
            QelPrintStatusLine("%s", std::string(200, 's').c_str());
            QEL_SCREEN_CELL saved[QEL_SCREEN_MAX_ROWS * QEL_SCREEN_COLUMNS];
            (void)QelSaveScreen(saved);
            (void)QelRestoreScreen(saved);
            (void)QelPrintAt(0, 0, "READY");
            WaitKey();
            return status == KEP_SUCCESS && saved[49 * QEL_SCREEN_COLUMNS + 79].Character == 'n' ? 0 : 3;
        });
    }));
    ASSERT_TRUE(console.WaitForText(0, 0, "READY", 30000));
    EXPECT_EQ(console.At(5, 5).Background, AnsiIndex(QEL_COLOR_BLUE));
    ASSERT_TRUE(console.Type("x"));
    EXPECT_EQ(console.Finish(), 0);
    ExpectTerminalRestored(console);
}

}  // namespace
}  // namespace textconsole
