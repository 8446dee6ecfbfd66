// The register table screen on the simulated 1-gigabit adapter: its rows
// laid out with name, offset and value, a value edited in place and
// committed to exactly that register, and the dump to the file the
// operator names, with a clear error and no file left when the path
// cannot be opened or the disk fills up.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "console_adapter.h"
#include "console_child.h"
#include "pty_console.h"
#include "pty_test_support.h"
#include "qelregtable_i.h"
#include "qelwindow_i.h"

namespace textconsole {
namespace {

constexpr int kShortRows = 25;
constexpr int kColumns = 80;

// The table of three MAC registers in the working folder Folder; the
// status reported, the adapter open until a key.
int RunTable(const std::string &Folder)
{
    if (chdir(Folder.c_str()) != 0) {
        return 2;
    }
    KEP_ADAPTER_HANDLE handle = OpenAdapterOnBus(kOlviBus);
    if (handle == nullptr) {
        return 3;
    }
    int result = InConsole(false, [&] {
        QEL_REGISTER_ROW rows[] = {
            {0x5B58, 0, 0, 0, {}, 0, "Scratch %d"},
            {0x5B5C, 0, 0, 0, {}, 0, "Scratch %d"},
            {0x5B60, 0, 8, 8, {}, 0, "Scratch byte 1"},
        };
        KEP_STATUS status = QelShowMacRegisterTable(handle, rows, 3, "Test Registers");
        Report("table %08X", status);
        (void)WaitKey();
        return 0;
    });
    CloseAdapter(handle);
    return result;
}

std::string FileText(const std::string &Path)
{
    std::ifstream file(Path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

bool Exists(const std::string &Path)
{
    struct stat status;
    return stat(Path.c_str(), &status) == 0;
}

void TypeText(PtyConsole &Console, const std::string &Text)
{
    for (char c : Text) {
        ASSERT_TRUE(Console.Type(std::string(1, c)));
    }
}


TEST(RegisterTablePty, RowsAreLaidOutAndAnEditCommitsThatRegisterOnly)
{
    ConsoleHost host;
    ASSERT_TRUE(host.Ok()) << host.Error();
    const std::string folder = ScratchFolder("regtable");
    ASSERT_FALSE(folder.empty());
    PtyConsole console(kShortRows, kColumns);
    ASSERT_TRUE(console.Start([&] { return RunTable(folder); }));
    ASSERT_TRUE(console.WaitUntil([&] { return console.At(2, 26).Background == AnsiIndex(QEL_COLOR_GREY); }));
    EXPECT_NE(console.Text(0, 0, kColumns).find("[ Test Registers ]"), std::string::npos);
    EXPECT_EQ(console.At(0, 79).Character, kTopRight);
    // Name at column 2, offset after the longest name, value after the offset.
    EXPECT_EQ(console.Text(2, 2, 32), "Scratch 0      0x05B58  00000000");
    EXPECT_EQ(console.Text(3, 2, 32), "Scratch 1      0x05B5C  00000000");
    EXPECT_EQ(console.Text(4, 2, 32), "Scratch byte 1 0x05B60  00000000");
    EXPECT_EQ(console.At(3, 26).Foreground, AnsiIndex(QEL_COLOR_YELLOW));
    EXPECT_EQ(console.Text(22, 2, 50), "[F3] Dump to File  [F5] Refresh Screen  [ESC] Exit");
    const std::string writesBefore = host.StateFile("olvi", "register_writes.txt");
    // The third row is bits 8-15 of its register.
    ASSERT_TRUE(console.Type(keys::kDown));
    ASSERT_TRUE(console.Type(keys::kDown));
    ASSERT_TRUE(console.Type(keys::kEnter));
    ASSERT_TRUE(console.WaitUntil([&] { return console.Shows("Hex: "); }));
    TypeText(console, "000000A5");
    ASSERT_TRUE(console.Type(keys::kEnter));
    ASSERT_TRUE(console.WaitUntil([&] { return !console.Shows("Hex: "); }));
    ASSERT_TRUE(console.WaitForText(4, 26, "000000A5"));
    // Down wraps to the first row; F5 reads everything again.
    ASSERT_TRUE(console.Type(keys::kDown));
    ASSERT_TRUE(console.WaitUntil([&] { return console.At(2, 26).Background == AnsiIndex(QEL_COLOR_GREY); }));
    ASSERT_TRUE(console.Type("\x1b[15~"));
    ASSERT_TRUE(console.WaitForText(4, 26, "000000A5"));
    ASSERT_TRUE(console.Type(keys::kEscape));
    ASSERT_TRUE(console.WaitUntil([&] { return console.Reports().find("table") != std::string::npos; }));
    const std::string writes = host.StateFile("olvi", "register_writes.txt");
    ASSERT_TRUE(console.Type(keys::kEnter));
    EXPECT_EQ(console.Finish(), 0);
    EXPECT_EQ(console.Reports(), "table 00000000\nkey 13 1\n");
    EXPECT_EQ(LogAfter(writes, writesBefore.size()), "0x00005b60 0x0000a500\n");
    ExpectTerminalRestored(console);
}

// F3, then the file name typed into the input box.
void Dump(PtyConsole &Console, const std::string &Name)
{
    ASSERT_TRUE(Console.WaitUntil([&] { return Console.At(2, 26).Background == AnsiIndex(QEL_COLOR_GREY); }));
    ASSERT_TRUE(Console.Type("\x1bOR"));
    ASSERT_TRUE(Console.WaitUntil([&] { return Console.Shows("Please enter filename to dump contents:"); }));
    TypeText(Console, Name);
    // Enter moves on to OK, whose Enter ends the box.
    ASSERT_TRUE(Console.Type(keys::kEnter));
    ASSERT_TRUE(Console.Type(keys::kEnter));
}

void Leave(PtyConsole &Console)
{
    ASSERT_TRUE(Console.WaitUntil([&] { return Console.At(2, 26).Background == AnsiIndex(QEL_COLOR_GREY); }));
    ASSERT_TRUE(Console.Type(keys::kEscape));
    ASSERT_TRUE(Console.WaitUntil([&] { return Console.Reports().find("table") != std::string::npos; }));
    ASSERT_TRUE(Console.Type(keys::kEnter));
    EXPECT_EQ(Console.Finish(), 0);
}

TEST(RegisterTablePty, DumpWritesTheNamedFileOnly)
{
    ConsoleHost host;
    ASSERT_TRUE(host.Ok()) << host.Error();
    const std::string folder = ScratchFolder("regdump");
    ASSERT_FALSE(folder.empty());
    PtyConsole console(kShortRows, kColumns);
    ASSERT_TRUE(console.Start([&] { return RunTable(folder); }));
    Dump(console, "dump.txt");
    ASSERT_TRUE(console.WaitUntil([&] { return Exists(folder + "/dump.txt"); }));
    Leave(console);
    EXPECT_EQ(FileText(folder + "/dump.txt"), "MAC Registers\n"
                                              "Offset   Value     Description\n"
                                              "0x05B58  00000000  Scratch 0\n"
                                              "0x05B5C  00000000  Scratch 1\n"
                                              "0x05B60  00000000  Scratch byte 1\n");
    // Nothing else in the folder.
    EXPECT_EQ(std::system(("test \"$(ls -A " + folder + ")\" = dump.txt").c_str()), 0);
}

TEST(RegisterTablePty, DumpToAPathThatCannotBeOpenedSaysSo)
{
    ConsoleHost host;
    ASSERT_TRUE(host.Ok()) << host.Error();
    const std::string folder = ScratchFolder("regnodir");
    ASSERT_FALSE(folder.empty());
    PtyConsole console(kShortRows, kColumns);
    ASSERT_TRUE(console.Start([&] { return RunTable(folder); }));
    Dump(console, "missing/dump.txt");
    ASSERT_TRUE(console.WaitUntil([&] { return console.Shows("Cannot open file for writing."); }));
    ASSERT_TRUE(console.Type(keys::kEnter));
    Leave(console);
    EXPECT_FALSE(Exists(folder + "/missing"));
}

// The disk fills up at the dump's first write: the error names the file and
// no part of the dump is left.
TEST(RegisterTablePty, DumpOnAFullDiskLeavesNoFile)
{
    ConsoleHost host("file.full.txt = 1\n");
    ASSERT_TRUE(host.Ok()) << host.Error();
    const std::string folder = ScratchFolder("regfull");
    ASSERT_FALSE(folder.empty());
    PtyConsole console(kShortRows, kColumns);
    ASSERT_TRUE(console.Start([&] { return RunTable(folder); }));
    Dump(console, "full.txt");
    ASSERT_TRUE(console.WaitUntil([&] { return console.Shows("Cannot write file full.txt."); }));
    EXPECT_FALSE(Exists(folder + "/full.txt"));
    ASSERT_TRUE(console.Type(keys::kEnter));
    Leave(console);
    EXPECT_FALSE(Exists(folder + "/full.txt"));
}

// 21 rows of a MAC table take two columns, 19 of a PHY table too; 20 MAC
// rows stay in one. The second column starts at the first row again, past
// the first column's value.
TEST(RegisterTableLayout, ColumnsFollowTheRowCount)
{
    struct Case {
        uint32_t Kind;
        uint32_t Rows;
        uint32_t Columns;
    };
    const Case cases[] = {{QEL_REGISTER_MAC, 20, 1}, {QEL_REGISTER_MAC, 21, 2}, {QEL_REGISTER_PHY, 18, 1},
                          {QEL_REGISTER_PHY, 19, 2}};
    for (const Case &c : cases) {
        QEL_REGISTER_TABLE *table = _QelCreateRegisterTable(nullptr, c.Kind, "T");
        ASSERT_NE(table, nullptr);
        for (uint32_t i = 0; i < c.Rows; i++) {
            QEL_REGISTER_ROW row = {i * 4, 0, 0, 0, {}, c.Kind, "Reg %02d"};
            ASSERT_EQ(_QelAddRegisterRow(table, &row), KEP_SUCCESS);
        }
        ASSERT_EQ(_QelLayoutRegisterTable(table, 0), KEP_SUCCESS);
        EXPECT_EQ(table->Columns, c.Columns) << c.Kind << " " << c.Rows;
        const QEL_REGISTER_ROW_NODE *first = table->First;
        const QEL_REGISTER_ROW_NODE *last = first;
        while (last->Next != nullptr) {
            last = last->Next;
        }
        EXPECT_EQ(first->NameColumn, 2u);
        if (c.Columns == 2) {
            EXPECT_GT(last->NameColumn, first->Value.Column + first->Value.Width - 1);
            EXPECT_EQ(last->NameRow, first->NameRow + (c.Rows - (c.Rows + 1) / 2) - 1);
        } else {
            EXPECT_EQ(last->NameColumn, 2u);
            EXPECT_EQ(last->NameRow, first->NameRow + c.Rows - 1);
        }
        (void)QelFreeRegisterTable(table);
    }
}

TEST(RegisterTableLayout, RowNamesTakeOnlyTheirNumber)
{
    char name[QEL_REGISTER_NAME_SIZE];
    _QelFormatRowName("Queue %d head", 3, name, sizeof name);
    EXPECT_STREQ(name, "Queue 3 head");
    _QelFormatRowName("RAL[%02X] %d", 10, name, sizeof name);
    EXPECT_STREQ(name, "RAL[0A] %d");
    // Conversions that would read what was never passed print as they stand.
    _QelFormatRowName("%s %n 100%% %x", 255, name, sizeof name);
    EXPECT_STREQ(name, "%s %n 100% ff");
}

}  // namespace
}  // namespace textconsole
