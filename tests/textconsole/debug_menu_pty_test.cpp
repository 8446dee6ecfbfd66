// The debug-output menu on a terminal: its items in two columns with their
// marks, Enter switching one category of the access layer's debug mask,
// F6 switching all, F7 going round file, syslog and console, and ESC in
// file mode leaving the debug log file open; and the control grid.
#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

#include "console_child.h"
#include "kepos_debug.h"
#include "pty_console.h"
#include "pty_test_support.h"
#include "qeldebugmenu_i.h"
#include "qelwindow_i.h"

namespace textconsole {
namespace {

constexpr int kShortRows = 25;
constexpr int kColumns = 80;

int RunMenu(const std::string &Folder)
{
    if (chdir(Folder.c_str()) != 0) {
        return 2;
    }
    return InConsole(false, [] {
        KepInitializeDebugPrint(0);
        uint8_t mode = 0;
        KEP_STATUS status = QelShowDebugPrintOptions(nullptr, &mode);
        Report("menu %08X mode %u mask %08X open %d", status, mode, KepGetDebugMask(), KepIsDebugLogFileOpen() ? 1 : 0);
        (void)KepCloseDebugLogFile();
        KepInitializeDebugPrint(0);
        return 0;
    });
}

TEST(DebugMenuPty, ItemsSwitchCategoriesAndF7GoesRoundTheOutputs)
{
    const std::string folder = ScratchFolder("debugmenu");
    ASSERT_FALSE(folder.empty());
    PtyConsole console(kShortRows, kColumns);
    ASSERT_TRUE(console.Start([&] { return RunMenu(folder); }));
    ASSERT_TRUE(console.WaitUntil([&] { return console.At(2, 8).Background == AnsiIndex(QEL_COLOR_GREY); }));
    EXPECT_NE(console.Text(0, 0, kColumns).find("[Debug Print Options]"), std::string::npos);
    // 26 items: 13 in each column, each after its box.
    EXPECT_EQ(console.Text(2, 4, 22), "( ) Application Prints");
    EXPECT_EQ(console.Text(14, 4, 19), "( ) Link Reset Flow");
    EXPECT_EQ(console.Text(2, 44, 22), "( ) Get Link Flow     ");
    EXPECT_EQ(console.Text(14, 44, 21), "( ) Reserved For User");
    EXPECT_EQ(console.Text(19, 4, 63), "[ESC]   - Exit with current options. (Mode: Output to Debugger)");
    EXPECT_EQ(console.Text(20, 4, 51), "[ENTER] - Toggle debug print option On/Off (On = *)");
    EXPECT_EQ(console.Text(22, 12, 27), "- Send debug output to file");
    // Enter on the first item sets its bit; Right moves to the same row of
    // the other column.
    ASSERT_TRUE(console.Type(keys::kEnter));
    ASSERT_TRUE(console.WaitForText(2, 5, "*"));
    EXPECT_EQ(console.At(2, 5).Foreground, AnsiIndex(QEL_COLOR_YELLOW));
    ASSERT_TRUE(console.Type(keys::kRight));
    ASSERT_TRUE(console.WaitUntil([&] { return console.At(2, 48).Background == AnsiIndex(QEL_COLOR_GREY); }));
    ASSERT_TRUE(console.Type(keys::kEnter));
    ASSERT_TRUE(console.WaitForText(2, 45, "*"));
    // F6 with bits set clears every one.
    ASSERT_TRUE(console.Type("\x1b[17~"));
    ASSERT_TRUE(console.WaitForText(2, 5, " "));
    ASSERT_TRUE(console.WaitForText(2, 45, " "));
    // F6 on a clear mask sets all 32 bits: every mark shows.
    ASSERT_TRUE(console.Type("\x1b[17~"));
    ASSERT_TRUE(console.WaitForText(14, 45, "*"));
    EXPECT_EQ(console.Text(8, 5, 1), "*");
    // F7: file, syslog, console, file.
    ASSERT_TRUE(console.Type("\x1b[18~"));
    ASSERT_TRUE(console.WaitForText(19, 4, "[ESC]   - Exit with current options. (Mode: Output to File debuglog.log)"));
    ASSERT_TRUE(console.WaitForText(22, 12, "- Send debug output to syslog"));
    ASSERT_TRUE(console.Type("\x1b[18~"));
    ASSERT_TRUE(console.WaitForText(19, 4, "[ESC]   - Exit with current options. (Mode: Output to Syslog)  "));
    ASSERT_TRUE(console.WaitForText(22, 12, "- Send debug output to debugger"));
    ASSERT_TRUE(console.Type("\x1b[18~"));
    ASSERT_TRUE(console.WaitForText(19, 4, "[ESC]   - Exit with current options. (Mode: Output to Debugger)"));
    ASSERT_TRUE(console.Type("\x1b[18~"));
    ASSERT_TRUE(console.WaitForText(19, 4, "[ESC]   - Exit with current options. (Mode: Output to File debuglog.log)"));
    ASSERT_TRUE(console.Type(keys::kEscape));
    EXPECT_EQ(console.Finish(), 0);
    EXPECT_EQ(console.Reports(), "menu 00000000 mode 1 mask FFFFFFFF open 1\n");
    EXPECT_TRUE(std::ifstream(folder + "/debuglog.log").good());
    ExpectTerminalRestored(console);
}

// A 20th cell of one column is dropped; the items form one ring across and
// a ring per column; an id the screen does not hold is skipped.
TEST(ControlGrid, PlacesAndLinksTheItems)
{
    QEL_SELECTION_SCREEN screen;
    ASSERT_EQ(QelInitSelectionScreen(&screen), KEP_SUCCESS);
    for (uint32_t i = 0; i < 22; i++) {
        uint32_t index = 0;
        ASSERT_EQ(QelAddSelectionItem(&screen, "item", false, 0, &index), KEP_SUCCESS);
    }
    screen.Box.Left = 10;
    screen.Box.Top = 3;
    std::vector<uint8_t> layout;
    for (uint8_t i = 0; i < 20; i++) {
        layout.insert(layout.end(), {i, 1});
    }
    layout.insert(layout.end(), {20, 2, QEL_GRID_EMPTY, 2, 21, 2, 200, 2, QEL_GRID_END});
    QelLinkControlGrid(&screen, 20, layout.data());
    QEL_CONTROL *first = QelGetSelectionItem(&screen, 0)->Control;
    QEL_CONTROL *last = QelGetSelectionItem(&screen, 18)->Control;
    QEL_CONTROL *dropped = QelGetSelectionItem(&screen, 19)->Control;
    QEL_CONTROL *second = QelGetSelectionItem(&screen, 20)->Control;
    QEL_CONTROL *below = QelGetSelectionItem(&screen, 21)->Control;
    EXPECT_EQ(first->Column, 11u);
    EXPECT_EQ(first->Row, 4u);
    EXPECT_EQ(last->Row, 22u);
    EXPECT_EQ(second->Column, 31u);
    EXPECT_EQ(below->Row, 6u);  // the empty cell leaves row 5 blank
    EXPECT_EQ(first->Up, last);
    EXPECT_EQ(last->Down, first);
    EXPECT_EQ(second->Down, below);
    EXPECT_EQ(first->Right, second);
    EXPECT_EQ(second->Right, QelGetSelectionItem(&screen, 1)->Control);
    EXPECT_EQ(dropped->Right, dropped);  // never linked
    QelFreeSelectionScreen(&screen);
}

}  // namespace
}  // namespace textconsole
