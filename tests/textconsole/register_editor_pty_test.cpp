// The single-register editors on adapters of a simulated host: each draws
// its window, labels and fields; a new offset typed into the PHY editor
// reads that register before the next edit; a committed value reaches the
// PHY through the adapter's MDIO register; ESC leaves without writing; the
// 10-gigabit adapter starts at PHY page 1; and the mPHY menu reports each
// mode change and comes back on the same item.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "console_adapter.h"
#include "console_child.h"
#include "kepregister.h"
#include "pty_console.h"
#include "pty_test_support.h"
#include "qelregistereditors_i.h"
#include "qelregisters_i.h"
#include "qelwindow_i.h"

namespace textconsole {
namespace {

constexpr int kShortRows = 25;
constexpr int kColumns = 80;

// Runs an editor on the adapter of the bus and reports its status, then
// what the access layer reads of a PHY register (offset, page 0) and the
// remembered PHY page; the adapter stays open until a key.
int RunEditor(uint8_t Bus, KEP_STATUS (*Editor)(KEP_ADAPTER_HANDLE), uint32_t PhyOffset)
{
    KEP_ADAPTER_HANDLE handle = OpenAdapterOnBus(Bus);
    if (handle == nullptr) {
        return 3;
    }
    int result = InConsole(false, [&] {
        _QelResetRegisterSettingsForTest();
        KEP_STATUS status = Editor(handle);
        uint16_t value = 0;
        KEP_STATUS read = KepReadPhyRegister16Ex(handle, 0, PhyOffset, &value);
        Report("status %08X phy %04X read %08X page %u", status, value, read, *QelRememberedPhyPage());
        (void)WaitKey();
        return 0;
    });
    CloseAdapter(handle);
    return result;
}

struct EditorLayout {
    const char *Name;
    KEP_STATUS (*Editor)(KEP_ADAPTER_HANDLE);
    int TitleRow;
    const char *Title;
    int LabelColumn;
    std::vector<std::pair<int, const char *>> Labels;
    int FieldColumn;
    std::vector<std::pair<int, int>> Fields;  // row, width
};

TEST(RegisterEditorPty, EveryEditorDrawsItsWindowLabelsAndFields)
{
    const EditorLayout layouts[] = {
        {"phy", QelEditPhyRegister, 7, "[PHY Register]", 31,
         {{9, "      PHY Page"}, {11, "        Offset"}, {13, "Register Value"}, {15, "[ESC] to Exit"}}, 46,
         {{9, 4}, {11, 4}, {13, 4}}},
        {"sideband", QelEditSidebandRegister, 0, "[KWBX SB Register]", 3,
         {{2, "  KWBX Address"}, {4, "        Offset"}, {6, "Register Value"}, {8, "[ESC] to Exit"}}, 18,
         {{2, 8}, {4, 8}, {6, 8}}},
        {"mphy", QelEditMphyRegister, 2, "[mPHY Register]", 3,
         {{4, "        Offset"}, {6, "Register Value"}, {8, "[ESC] to Exit"}}, 18, {{4, 4}, {6, 8}}},
        {"analog", QelEditAnalogRegister, 0, "[Analog Register]", 3,
         {{2, "          Page"}, {4, "        Offset"}, {6, "Register Value"}, {8, "[ESC] to Exit"}}, 18,
         {{2, 2}, {4, 2}, {6, 2}}},
        {"i2c", QelEditI2cRegister, 0, "[I2C Combined Register]", 3,
         {{2, "        Offset"}, {4, "Register Value"}, {6, "   I2C Address"}, {8, "[ESC] to Exit"}}, 18,
         {{2, 4}, {4, 4}, {6, 2}}},
    };
    ConsoleHost host;
    ASSERT_TRUE(host.Ok()) << host.Error();
    for (const EditorLayout &layout : layouts) {
        SCOPED_TRACE(layout.Name);
        PtyConsole console(kShortRows, kColumns);
        ASSERT_TRUE(console.Start([&] { return RunEditor(kOlviBus, layout.Editor, 0); }));
        ASSERT_TRUE(console.WaitUntil([&] { return console.Shows(layout.Title); }));
        ASSERT_TRUE(console.WaitUntil([&] {
            return console.At(layout.Fields[0].first, layout.FieldColumn).Background == AnsiIndex(QEL_COLOR_GREY);
        }));
        EXPECT_NE(console.Text(layout.TitleRow, 0, 80).find(layout.Title), std::string::npos);
        for (const auto &label : layout.Labels) {
            EXPECT_EQ(console.Text(label.first, layout.LabelColumn, static_cast<int>(std::string(label.second).size())),
                      label.second);
            EXPECT_EQ(console.At(label.first, layout.LabelColumn + 13).Background, AnsiIndex(QEL_COLOR_BLUE));
        }
        for (size_t i = 0; i < layout.Fields.size(); i++) {
            const auto &field = layout.Fields[i];
            std::string text = console.Text(field.first, layout.FieldColumn, field.second);
            EXPECT_EQ(text.find_first_not_of("0123456789ABCDEF"), std::string::npos) << text;
            if (i > 0) {
                // Fields other than the focused one in the hot-letter colour.
                EXPECT_EQ(console.At(field.first, layout.FieldColumn).Foreground, AnsiIndex(QEL_COLOR_YELLOW));
                EXPECT_TRUE(console.At(field.first, layout.FieldColumn).Bold);
            }
        }
        // Down goes round the fields and back to the first.
        for (size_t i = 0; i < layout.Fields.size(); i++) {
            ASSERT_TRUE(console.Type(keys::kDown));
        }
        ASSERT_TRUE(console.WaitUntil([&] {
            return console.At(layout.Fields[0].first, layout.FieldColumn).Background == AnsiIndex(QEL_COLOR_GREY);
        }));
        ASSERT_TRUE(console.Type(keys::kEscape));
        ASSERT_TRUE(console.WaitUntil([&] { return console.Reports().find("status") != std::string::npos; }));
        EXPECT_EQ(console.Reports().substr(0, 16), "status 00000000 ");
        ASSERT_TRUE(console.Type(keys::kEnter));
        EXPECT_EQ(console.Finish(), 0);
        ExpectTerminalRestored(console);
    }
}

// Opens the bit editor on the focused field and types the digits over it.
void TypeField(PtyConsole &Console, const std::string &Digits)
{
    ASSERT_TRUE(Console.Type(keys::kEnter));
    ASSERT_TRUE(Console.WaitUntil([&] { return Console.Shows("Hex: "); }));
    for (char c : Digits) {
        ASSERT_TRUE(Console.Type(std::string(1, c)));
    }
    ASSERT_TRUE(Console.Type(keys::kEnter));
    ASSERT_TRUE(Console.WaitUntil([&] { return !Console.Shows("Hex: "); }));
}

// MDIO writes the 1-gigabit device took after Count bytes of its log, but
// those of the PHY's page registers (22 and 31), which the family writes
// around every paged access: the register and the data of each.
std::vector<std::pair<uint32_t, uint32_t>> MdioWrites(const std::string &Log, size_t Count)
{
    constexpr uint32_t kMdic = 0x20;
    constexpr uint32_t kWriteOperation = 0x04000000u;
    constexpr uint32_t kPageRegister = 22;
    constexpr uint32_t kPageRegisterHigh = 31;
    std::vector<std::pair<uint32_t, uint32_t>> writes;
    std::istringstream lines(LogAfter(Log, Count));
    std::string line;
    while (std::getline(lines, line)) {
        unsigned offset = 0;
        unsigned value = 0;
        if (std::sscanf(line.c_str(), "0x%x 0x%x", &offset, &value) != 2 || offset != kMdic ||
            (value & 0x0C000000u) != kWriteOperation) {
            continue;
        }
        uint32_t reg = (value >> 16) & 0x1Fu;
        if (reg != kPageRegister && reg != kPageRegisterHigh) {
            writes.emplace_back(reg, value & 0xFFFFu);
        }
    }
    return writes;
}

TEST(RegisterEditorPty, PhyEditorReadsTheTypedOffsetAndCommitsThroughMdio)
{
    ConsoleHost host;
    ASSERT_TRUE(host.Ok()) << host.Error();
    constexpr uint32_t kRegister = 0x12;
    PtyConsole console(kShortRows, kColumns);
    ASSERT_TRUE(console.Start([&] { return RunEditor(kOlviBus, QelEditPhyRegister, kRegister); }));
    ASSERT_TRUE(console.WaitForText(9, 46, "0000"));
    ASSERT_TRUE(console.WaitForText(11, 46, "0000"));
    // The PHY identifier's upper half is register 2: typed as the offset,
    // the value shown is that register.
    ASSERT_TRUE(console.Type(keys::kDown));
    TypeField(console, "0002");
    ASSERT_TRUE(console.WaitForText(11, 46, "0002"));
    ASSERT_TRUE(console.WaitUntil([&] { return console.At(9, 46).Background == AnsiIndex(QEL_COLOR_GREY); }));
    const std::string identifier = console.Text(13, 46, 4);
    EXPECT_NE(identifier, "0000");
    EXPECT_NE(identifier, "FFFF");
    // After an address change the editor starts again on its first field.
    ASSERT_TRUE(console.WaitUntil([&] { return console.At(9, 46).Background == AnsiIndex(QEL_COLOR_GREY); }));
    ASSERT_TRUE(console.Type(keys::kDown));
    TypeField(console, "0012");
    ASSERT_TRUE(console.WaitForText(11, 46, "0012"));
    // The fields are drawn again, then the first has the focus.
    ASSERT_TRUE(console.WaitUntil([&] { return console.At(9, 46).Background == AnsiIndex(QEL_COLOR_GREY); }));
    const std::string writesBefore = host.StateFile("olvi", "register_writes.txt");
    ASSERT_TRUE(console.Type(keys::kDown));
    ASSERT_TRUE(console.Type(keys::kDown));
    TypeField(console, "6a5b");
    ASSERT_TRUE(console.WaitForText(13, 46, "6A5B"));
    ASSERT_TRUE(console.Type(keys::kEscape));
    ASSERT_TRUE(console.WaitUntil([&] { return console.Reports().find("status") != std::string::npos; }));
    const std::string writes = host.StateFile("olvi", "register_writes.txt");
    ASSERT_TRUE(console.Type(keys::kEnter));
    EXPECT_EQ(console.Finish(), 0);
    EXPECT_EQ(console.Reports(), "status 00000000 phy 6A5B read 00000000 page 0\nkey 13 1\n");
    // The device took the PHY write of that register with that value, and no
    // other PHY write.
    const auto mdio = MdioWrites(writes, writesBefore.size());
    ASSERT_EQ(mdio.size(), 1u);
    EXPECT_EQ(mdio[0].first, kRegister);
    EXPECT_EQ(mdio[0].second, 0x6A5Bu);
}

TEST(RegisterEditorPty, EscapeInThePhyEditorWritesNothing)
{
    ConsoleHost host;
    ASSERT_TRUE(host.Ok()) << host.Error();
    PtyConsole console(kShortRows, kColumns);
    ASSERT_TRUE(console.Start([&] { return RunEditor(kOlviBus, QelEditPhyRegister, 0x12); }));
    ASSERT_TRUE(console.WaitForText(11, 46, "0000"));
    ASSERT_TRUE(console.Type(keys::kDown));
    TypeField(console, "0012");
    ASSERT_TRUE(console.WaitForText(11, 46, "0012"));
    // The fields are drawn again, then the first has the focus.
    ASSERT_TRUE(console.WaitUntil([&] { return console.At(9, 46).Background == AnsiIndex(QEL_COLOR_GREY); }));
    const std::string before = console.Text(13, 46, 4);
    const std::string writesBefore = host.StateFile("olvi", "register_writes.txt");
    ASSERT_TRUE(console.Type(keys::kDown));
    ASSERT_TRUE(console.Type(keys::kDown));
    ASSERT_TRUE(console.Type(keys::kEnter));
    ASSERT_TRUE(console.WaitUntil([&] { return console.Shows("Hex: "); }));
    for (const char *key : {"7", "7", "7", "7"}) {
        ASSERT_TRUE(console.Type(key));
    }
    ASSERT_TRUE(console.Type(keys::kEscape));
    ASSERT_TRUE(console.WaitUntil([&] { return !console.Shows("Hex: "); }));
    EXPECT_EQ(console.Text(13, 46, 4), before);
    ASSERT_TRUE(console.Type(keys::kEscape));
    ASSERT_TRUE(console.WaitUntil([&] { return console.Reports().find("status") != std::string::npos; }));
    const std::string writes = host.StateFile("olvi", "register_writes.txt");
    ASSERT_TRUE(console.Type(keys::kEnter));
    EXPECT_EQ(console.Finish(), 0);
    EXPECT_EQ(console.Reports(), "status 00000000 phy " + before + " read 00000000 page 0\nkey 13 1\n");
    EXPECT_TRUE(MdioWrites(writes, writesBefore.size()).empty());
}

TEST(RegisterEditorPty, PhyEditorStartsAtPageOneOnTheTenGigabitAdapter)
{
    ConsoleHost host;
    ASSERT_TRUE(host.Ok()) << host.Error();
    PtyConsole console(kShortRows, kColumns);
    ASSERT_TRUE(console.Start([&] { return RunEditor(kTeskBus, QelEditPhyRegister, 0); }));
    ASSERT_TRUE(console.WaitForText(9, 46, "0001"));
    ASSERT_TRUE(console.Type(keys::kEscape));
    ASSERT_TRUE(console.WaitUntil([&] { return console.Reports().find("status") != std::string::npos; }));
    EXPECT_NE(console.Reports().find(" page 1\n"), std::string::npos) << console.Reports();
    ASSERT_TRUE(console.Type(keys::kEnter));
    EXPECT_EQ(console.Finish(), 0);
}

int RunMphyMenu()
{
    KEP_ADAPTER_HANDLE handle = OpenAdapterOnBus(kOlviBus);
    if (handle == nullptr) {
        return 3;
    }
    int result = InConsole(false, [&] {
        Report("menu %08X", QelConfigureMphyMode(handle));
        return 0;
    });
    CloseAdapter(handle);
    return result;
}

// The 1-gigabit adapter of the host has no chipset lane PHY: every mode
// change fails, and the menu comes back on the item chosen.
TEST(RegisterEditorPty, MphyMenuReportsAFailedModeChangeAndKeepsTheItem)
{
    ConsoleHost host;
    ASSERT_TRUE(host.Ok()) << host.Error();
    PtyConsole console(kShortRows, kColumns);
    ASSERT_TRUE(console.Start(RunMphyMenu));
    ASSERT_TRUE(console.WaitUntil([&] { return console.Shows("[mPHY Configuration Menu]"); }));
    // The items are drawn one after another: wait for the first and the last.
    ASSERT_TRUE(console.WaitUntil([&] { return console.Shows(" GbE Mode"); }));
    ASSERT_TRUE(console.WaitUntil([&] { return console.Shows(" Loopback in SAPIS Mode"); }));
    ASSERT_TRUE(console.Type("s"));
    ASSERT_TRUE(console.WaitUntil([&] { return console.Shows("Mode configuration failed!"); }));
    ASSERT_TRUE(console.Type(keys::kEnter));
    ASSERT_TRUE(console.WaitUntil([&] { return console.Shows("[mPHY Configuration Menu]"); }));
    // The highlight is on the SAPIS item again.
    ASSERT_TRUE(console.WaitUntil([&] {
        for (int row = 0; row < kShortRows; row++) {
            std::string text = console.Text(row, 0, kColumns);
            size_t column = text.find(" SAPIS Mode ");
            if (column != std::string::npos && text.find("Loopback") == std::string::npos) {
                return console.At(row, static_cast<int>(column) + 1).Background == AnsiIndex(QEL_COLOR_GREY);
            }
        }
        return false;
    }));
    ASSERT_TRUE(console.Type(keys::kEscape));
    EXPECT_EQ(console.Finish(), 0);
    EXPECT_EQ(console.Reports(), "menu 00000000\n");
    ExpectTerminalRestored(console);
}

}  // namespace
}  // namespace textconsole
