// Adapter selection on a simulated host of four adapters: the full-screen
// list shows them in the adapter list's order with their IDs and
// locations, Enter opens the highlighted one, hot key B blinks the
// highlighted adapter's LED (the device takes the LED writes), hot key N
// switches the description, and the numbered prompt of a console that is
// not full-screen takes a typed number and ends on quit.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "console_adapter.h"
#include "console_child.h"
#include "os_state_fixture.h"
#include "pty_console.h"
#include "pty_test_support.h"
#include "qeladapterselect_i.h"
#include "qelesxin_i.h"
#include "qelhotkey_i.h"
#include "qelscreen_i.h"
#include "qelwindow_i.h"
#include "sim_control.h"

namespace textconsole {
namespace {

constexpr int kShortRows = 25;
constexpr int kColumns = 80;
constexpr uint32_t kSupportedByFamily = 3;
constexpr uint32_t kLedControl = 0x0E00;

void ReportSelection(KEP_STATUS Status, const KEP_DEVICE_LOCATION &Location)
{
    Report("status %08X bus %02x", Status, Location.Bus);
}

// QelSelectAdapter on the full-screen console; the chosen location reported.
int RunSelection(bool AlwaysList)
{
    if (!StartOsLayer()) {
        return 3;
    }
    int result = InConsole(false, [&] {
        _QelResetAdapterSelectionForTest();
        QelSetAlwaysListAdapters(AlwaysList);
        KEP_DEVICE_LOCATION location = {};
        ReportSelection(QelSelectAdapter(kSupportedByFamily, nullptr, &location), location);
        (void)WaitKey();
        return 0;
    });
    ExitOsStateForTest();
    SimClockUseVirtual(false);
    return result;
}

// The same on a console that is not full-screen: the numbered prompt.
int RunPrompt()
{
    if (!StartOsLayer()) {
        return 3;
    }
    QelResetLayerStateForTest();
    _QelResetHotKeysForTest();
    QelResetColorScheme();
    if (_QelOsInitializeConsole(false, false) != KEP_SUCCESS) {
        return 10;
    }
    _QelResetAdapterSelectionForTest();
    for (int round = 0; round < 2; round++) {
        KEP_DEVICE_LOCATION location = {};
        ReportSelection(QelSelectAdapter(kSupportedByFamily, nullptr, &location), location);
    }
    (void)QelCloseConsole(false);
    QelInstallInterruptHook(false);
    ExitOsStateForTest();
    SimClockUseVirtual(false);
    return 0;
}

// The screen row that shows the text, or -1.
int RowShowing(const PtyConsole &Console, const std::string &Text)
{
    for (int row = 0; row < kShortRows; row++) {
        if (Console.Text(row, 0, kColumns).find(Text) != std::string::npos) {
            return row;
        }
    }
    return -1;
}

// Moves the highlight down by Rows, chooses that row, and checks what the
// selection reported before the child ends.
void ChooseRow(PtyConsole &Console, int Rows, const std::string &Expected)
{
    for (int i = 0; i < Rows; i++) {
        ASSERT_TRUE(Console.Type(keys::kDown));
    }
    ASSERT_TRUE(Console.Type(keys::kEnter));
    ASSERT_TRUE(Console.WaitUntil([&] { return !Console.Reports().empty(); }));
    EXPECT_EQ(Console.Reports(), Expected);
    ASSERT_TRUE(Console.Type(keys::kEnter));
    EXPECT_EQ(Console.Finish(), 0);
}

TEST(AdapterSelectionPty, ListShowsTheAdaptersInListOrderAndEnterOpensTheHighlightedOne)
{
    ConsoleHost host;
    ASSERT_TRUE(host.Ok()) << host.Error();
    PtyConsole console(kShortRows, kColumns);
    ASSERT_TRUE(console.Start([] { return RunSelection(false); }));
    ASSERT_TRUE(console.WaitUntil([&] { return console.Shows("     Exit"); }));
    EXPECT_NE(console.Text(2, 0, kColumns).find("[Select a Device]"), std::string::npos);
    EXPECT_EQ(console.Text(3, 3, 73), "Num Description                                       Device-Id  Location");
    // One row per adapter, sorted by bus, then the Exit row.
    const char *ids[] = {"8086-1592   16:00.0 ", "8086-1572   32:00.0 ", "8086-1563   48:00.0 ", "8086-1EF0   64:00.0 "};
    for (int i = 0; i < 4; i++) {
        char number[16];
        std::snprintf(number, sizeof number, " %02d) ", i + 1);
        EXPECT_EQ(console.Text(4 + i, 2, 5), number) << i;
        EXPECT_EQ(console.Text(4 + i, 2 + 55, 20), ids[i]) << i;
    }
    EXPECT_EQ(console.Text(8, 2, 9), "     Exit");
    ASSERT_TRUE(console.WaitUntil([&] { return console.At(4, 3).Background == AnsiIndex(QEL_COLOR_GREY); }));
    EXPECT_EQ(console.At(5, 3).Background, AnsiIndex(QEL_COLOR_BLUE));
    EXPECT_EQ(console.Text(23, 1, 72), "    Select = Up/Down   Action = [Enter]    Exit = X    Blink Adapter = B");
    EXPECT_EQ(console.Text(24, 1, 26), "    Switch Description = N");
    ChooseRow(console, 2, "status 00000000 bus 30\n");
    ExpectTerminalRestored(console);
}

// LED control writes of the 1-gigabit device after Count bytes of its log.
int LedWrites(const std::string &Log, size_t Count)
{
    std::istringstream lines(LogAfter(Log, Count));
    std::string line;
    int writes = 0;
    while (std::getline(lines, line)) {
        unsigned offset = 0;
        unsigned value = 0;
        if (std::sscanf(line.c_str(), "0x%x 0x%x", &offset, &value) == 2 && offset == kLedControl) {
            writes++;
        }
    }
    return writes;
}

TEST(AdapterSelectionPty, HotKeyBBlinksTheHighlightedAdapterAndExitChoosesNothing)
{
    ConsoleHost host;
    ASSERT_TRUE(host.Ok()) << host.Error();
    PtyConsole console(kShortRows, kColumns);
    ASSERT_TRUE(console.Start([] { return RunSelection(false); }));
    ASSERT_TRUE(console.WaitUntil([&] { return console.Shows("     Exit"); }));
    const std::string before = host.StateFile("olvi", "register_writes.txt");
    // B on the first adapter does not reach the 1-gigabit adapter. The
    // blinking ends (and the popup goes) before the next key is typed: the
    // blink loop reads the keys waiting.
    auto blinked = [&](size_t Times) {
        return console.WaitUntil([&] {
            size_t seen = 0;
            for (size_t at = console.Output().find("Blinking Adapter"); at != std::string::npos;
                 at = console.Output().find("Blinking Adapter", at + 1)) {
                seen++;
            }
            return seen >= Times && !console.Shows("Blinking Adapter");
        });
    };
    ASSERT_TRUE(console.Type("b"));
    ASSERT_TRUE(blinked(1));
    for (int i = 0; i < 3; i++) {
        ASSERT_TRUE(console.Type(keys::kDown));
    }
    ASSERT_TRUE(console.WaitUntil([&] { return console.At(7, 3).Background == AnsiIndex(QEL_COLOR_GREY); }));
    const std::string beforeOlvi = host.StateFile("olvi", "register_writes.txt");
    EXPECT_EQ(LedWrites(beforeOlvi, before.size()), 0);
    ASSERT_TRUE(console.Type("B"));
    ASSERT_TRUE(console.WaitUntil([&] { return LedWrites(host.StateFile("olvi", "register_writes.txt"), 0) > 0; }));
    // The list is back as it was, the highlight on the same row.
    ASSERT_TRUE(blinked(2));
    ASSERT_TRUE(console.WaitUntil([&] { return console.At(7, 3).Background == AnsiIndex(QEL_COLOR_GREY); }));
    EXPECT_EQ(console.Text(7, 57, 20), "8086-1EF0   64:00.0 ");
    // The Exit row chooses nothing.
    ChooseRow(console, 1, "status 486C2000 bus 00\n");
}

TEST(AdapterSelectionPty, HotKeyNSwitchesToTheInterfaceName)
{
    ConsoleHost host;
    ASSERT_TRUE(host.Ok()) << host.Error();
    PtyConsole console(kShortRows, kColumns);
    ASSERT_TRUE(console.Start([] { return RunSelection(false); }));
    ASSERT_TRUE(console.WaitUntil([&] { return console.Shows("     Exit"); }));
    const std::string branding = console.Text(4, 7, 50);
    ASSERT_TRUE(console.Type("n"));
    ASSERT_TRUE(console.WaitUntil([&] { return console.Shows("Showing friendly interface name as description."); }));
    ASSERT_TRUE(console.WaitUntil([&] { return console.Shows("Refresh selection window using ESC."); }));
    ASSERT_TRUE(console.Type(keys::kEnter));
    // ESC shows the list again, now with the interface names.
    ASSERT_TRUE(console.Type(keys::kEscape));
    ASSERT_TRUE(console.WaitUntil([&] { return console.Text(4, 7, 6) == "vmnic0"; }));
    EXPECT_NE(console.Text(4, 7, 50), branding);
    ChooseRow(console, 4, "status 486C2000 bus 00\n");
}

TEST(AdapterSelectionPty, NumberedPromptTakesANumberAndEndsOnQuit)
{
    ConsoleHost host;
    ASSERT_TRUE(host.Ok()) << host.Error();
    PtyConsole console(kShortRows, kColumns);
    ASSERT_TRUE(console.Start(RunPrompt));
    ASSERT_TRUE(console.WaitUntil([&] { return console.Shows("Enter Device Number or 'exit' to quit"); }));
    EXPECT_GE(RowShowing(console, " 04) "), 0);
    EXPECT_GE(RowShowing(console, "8086-1EF0   64:00.0"), 0);
    // 0 and a number above the count ask again.
    for (const char *answer : {"0", "5"}) {
        for (const char *c = answer; *c != '\0'; c++) {
            ASSERT_TRUE(console.Type(std::string(1, *c)));
        }
        ASSERT_TRUE(console.Type(keys::kEnter));
    }
    ASSERT_TRUE(console.Type("2"));
    ASSERT_TRUE(console.Type(keys::kEnter));
    ASSERT_TRUE(console.WaitUntil([&] { return !console.Reports().empty(); }));
    EXPECT_EQ(console.Reports(), "status 00000000 bus 20\n");
    ASSERT_TRUE(console.WaitUntil([&] { return console.Shows("Enter Device Number"); }));
    for (const char *c = "QUIT"; *c != '\0'; c++) {
        ASSERT_TRUE(console.Type(std::string(1, *c)));
    }
    ASSERT_TRUE(console.Type(keys::kEnter));
    EXPECT_EQ(console.Finish(), 0);
    EXPECT_EQ(console.Reports(), "status 00000000 bus 20\nstatus 486C2000 bus 00\n");
}

TEST(AdapterSelection, ClassNamesAndRowFormat)
{
    char name[QEL_CLASS_NAME_SIZE];
    uint32_t length = sizeof name;
    QelGetPciClassName(2, name, &length);
    EXPECT_STREQ(name, "Network Controller");
    EXPECT_EQ(length, 18u);
    length = sizeof name;
    QelGetPciClassName(10, name, &length);
    EXPECT_STREQ(name, "Unknown Device");
    length = 79;
    name[0] = 'x';
    QelGetPciClassName(2, name, &length);
    EXPECT_EQ(name[0], 'x');
    EXPECT_EQ(length, 79u);
    KEP_DEVICE_LOCATION location = {};
    location.Bus = 0x5E;
    location.DeviceFunction = 3 | (1 << 5);
    char row[QEL_ADAPTER_ROW_SIZE];
    _QelFormatAdapterRow(row, 7, "Name", 0x8086, 0x1572, location, 2);
    EXPECT_EQ(std::string(row), " 07) Name" + std::string(45, ' ') + " 8086-1572   94:03.1 ");
    _QelFormatAdapterRow(row, 12, "Unknown Device", 0x8086, 0x1209, location, 6);
    EXPECT_EQ(std::string(row), " 12) Unsupported Bridge Device" + std::string(12, ' ') + " 8086-1209   94:03.1 ");
}

}  // namespace
}  // namespace textconsole
