// The buffer editor on a terminal: the grid with its offset labels, a cell
// edited through the bit editor and committed with F6 (and put back by
// ESC), the save of the whole buffer to the file the operator names, and
// paging round the buffer in both directions.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "console_adapter.h"
#include "console_child.h"
#include "os_state_fixture.h"
#include "pty_console.h"
#include "pty_test_support.h"
#include "qelmemory_i.h"
#include "qelwindow_i.h"
#include "sim_control.h"

namespace textconsole {
namespace {

constexpr int kShortRows = 25;
constexpr int kColumns = 80;
// 4-digit byte labels, 8 cells a row.
constexpr uint32_t kWordFlags = 0x0804;
constexpr uint32_t kFirstCellColumn = 8;
constexpr uint32_t kCellPitch = 5;

std::string Words(const uint16_t *Buffer, uint32_t Count)
{
    std::string text;
    for (uint32_t i = 0; i < Count; i++) {
        char word[8];
        std::snprintf(word, sizeof word, "%s%04X", i == 0 ? "" : " ", Buffer[i]);
        text += word;
    }
    return text;
}

// Three runs of the editor on ten 16-bit words; after each the result, the
// modified flag and the buffer are reported.
int RunWords(const std::string &Folder)
{
    if (chdir(Folder.c_str()) != 0) {
        return 2;
    }
    return InConsole(false, [] {
        uint16_t buffer[10];
        for (uint16_t i = 0; i < 10; i++) {
            buffer[i] = static_cast<uint16_t>(0x1000 + i);
        }
        for (int round = 0; round < 3; round++) {
            uint8_t modified = 0xEE;
            KEP_STATUS status = QelShowMemoryBuffer(buffer, 10, 0, 0, nullptr, 0, false, "Words", 16, kWordFlags,
                                                    &modified);
            Report("status %08X modified %u [%s]", status, modified, Words(buffer, 10).c_str());
        }
        return 0;
    });
}

std::string FileText(const std::string &Path)
{
    std::ifstream file(Path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

void TypeText(PtyConsole &Console, const std::string &Text)
{
    for (char c : Text) {
        ASSERT_TRUE(Console.Type(std::string(1, c)));
    }
}

bool Focused(const PtyConsole &Console, int Row, int Column)
{
    return Console.At(Row, Column).Background == AnsiIndex(QEL_COLOR_GREY);
}

TEST(MemoryBufferPty, CellEditCommitEscapeAndSave)
{
    const std::string folder = ScratchFolder("membuf");
    ASSERT_FALSE(folder.empty());
    PtyConsole console(kShortRows, kColumns);
    ASSERT_TRUE(console.Start([&] { return RunWords(folder); }));
    ASSERT_TRUE(console.WaitUntil([&] { return Focused(console, 2, kFirstCellColumn); }));
    EXPECT_NE(console.Text(0, 0, 49).find("[ Words ]"), std::string::npos);
    EXPECT_EQ(console.At(0, 48).Character, kTopRight);
    EXPECT_EQ(console.Text(2, 1, 46), "0x0000 1000 1001 1002 1003 1004 1005 1006 1007");
    EXPECT_EQ(console.Text(3, 1, 17), "0x0010 1008 1009 ");
    EXPECT_EQ(console.Text(3, 18, 20), std::string(20, ' '));
    EXPECT_EQ(console.Text(5, 2, 43), "[F5] - Refresh Screen  [ESC] - Exit No Save");
    EXPECT_EQ(console.Text(6, 2, 42), "[F6] - Commit and Exit [F7] - Save to File");

    // Round 1: the second word edited, F6 commits it.
    ASSERT_TRUE(console.Type(keys::kRight));
    ASSERT_TRUE(console.WaitUntil([&] { return Focused(console, 2, kFirstCellColumn + kCellPitch); }));
    ASSERT_TRUE(console.Type(keys::kEnter));
    ASSERT_TRUE(console.WaitUntil([&] { return console.Shows("Hex: "); }));
    TypeText(console, "abcd");
    ASSERT_TRUE(console.Type(keys::kEnter));
    ASSERT_TRUE(console.WaitForText(2, kFirstCellColumn + kCellPitch, "ABCD"));
    ASSERT_TRUE(console.Type("\x1b[17~"));  // F6
    ASSERT_TRUE(console.WaitUntil([&] { return !console.Reports().empty(); }));
    EXPECT_EQ(console.Reports(), "status 00000000 modified 1 [1000 ABCD 1002 1003 1004 1005 1006 1007 1008 1009]\n");

    // Round 2: an edit, then ESC: the buffer as it was, modified 0.
    ASSERT_TRUE(console.WaitUntil([&] { return Focused(console, 2, kFirstCellColumn); }));
    ASSERT_TRUE(console.Type(keys::kDown));
    ASSERT_TRUE(console.WaitUntil([&] { return Focused(console, 3, kFirstCellColumn); }));
    ASSERT_TRUE(console.Type(keys::kEnter));
    ASSERT_TRUE(console.WaitUntil([&] { return console.Shows("Hex: "); }));
    TypeText(console, "0000");
    ASSERT_TRUE(console.Type(keys::kEnter));
    ASSERT_TRUE(console.WaitForText(3, kFirstCellColumn, "0000"));
    ASSERT_TRUE(console.Type(keys::kEscape));
    ASSERT_TRUE(console.WaitUntil([&] { return console.Reports().find("\n", console.Reports().find("\n") + 1) !=
                                               std::string::npos; }));

    // Round 3: F7 saves every word, the rest of the last line as zeros; F6
    // without an edit reports modified 0.
    ASSERT_TRUE(console.WaitUntil([&] { return Focused(console, 2, kFirstCellColumn); }));
    ASSERT_TRUE(console.Type("\x1b[18~"));  // F7
    ASSERT_TRUE(console.WaitUntil([&] { return console.Shows("Enter Legal File Name for this OS"); }));
    TypeText(console, "words.txt");
    ASSERT_TRUE(console.Type(keys::kEnter));
    ASSERT_TRUE(console.Type(keys::kEnter));
    ASSERT_TRUE(console.WaitUntil([&] { return !FileText(folder + "/words.txt").empty(); }));
    ASSERT_TRUE(console.WaitUntil([&] { return Focused(console, 2, kFirstCellColumn); }));
    ASSERT_TRUE(console.Type("\x1b[17~"));
    EXPECT_EQ(console.Finish(), 0);
    EXPECT_EQ(console.Reports(), "status 00000000 modified 1 [1000 ABCD 1002 1003 1004 1005 1006 1007 1008 1009]\n"
                                 "status 00000000 modified 0 [1000 ABCD 1002 1003 1004 1005 1006 1007 1008 1009]\n"
                                 "status 00000000 modified 0 [1000 ABCD 1002 1003 1004 1005 1006 1007 1008 1009]\n");
    EXPECT_EQ(FileText(folder + "/words.txt"),
              "1000 ABCD 1002 1003 1004 1005 1006 1007\n1008 1009 0000 0000 0000 0000 0000 0000\n");
    ExpectTerminalRestored(console);
}

int RunBytes()
{
    return InConsole(false, [] {
        uint8_t buffer[300];
        for (uint32_t i = 0; i < sizeof buffer; i++) {
            buffer[i] = static_cast<uint8_t>(i);
        }
        uint8_t modified = 0xEE;
        KEP_STATUS status = QelShowMemoryBuffer(buffer, 300, 0, 0, nullptr, 0, true, nullptr, 8, 0, &modified);
        Report("status %08X modified %u", status, modified);
        uint32_t tooWide = QEL_MEMORY_RUNNING_OFFSETS | (8u << QEL_MEMORY_CELLS_SHIFT);
        Report("wide %08X", QelShowMemoryBuffer(buffer, 16, 0, 0, nullptr, 0, true, nullptr, 32, tooWide, &modified));
        Report("bits %08X", QelShowMemoryBuffer(buffer, 16, 0, 0, nullptr, 0, true, nullptr, 12, 0, &modified));
        return 0;
    });
}

TEST(MemoryBufferPty, PagesRoundTheBufferBothWays)
{
    PtyConsole console(kShortRows, kColumns);
    ASSERT_TRUE(console.Start(RunBytes));
    ASSERT_TRUE(console.WaitUntil([&] { return console.Shows("[PGDN] - Page Down     [PGUP] - Page Up"); }));
    EXPECT_NE(console.Text(0, 0, kColumns).find("[ Memory Buffer ]"), std::string::npos);
    ASSERT_TRUE(console.WaitForText(2, 1, "0x00000000 00 01 02"));
    ASSERT_TRUE(console.WaitForText(17, 1, "0x000000F0 F0 "));
    EXPECT_FALSE(console.Shows("[F6] - Commit"));
    ASSERT_TRUE(console.Type(keys::kPageDown));
    ASSERT_TRUE(console.WaitForText(2, 1, "0x00000100 00 01 02"));
    ASSERT_TRUE(console.WaitForText(4, 1, "0x00000120 20 "));
    // Past the end: back to the first page.
    ASSERT_TRUE(console.Type(keys::kPageDown));
    ASSERT_TRUE(console.WaitForText(2, 1, "0x00000000 00 01 02"));
    // Before the start: the last page, which ends at the buffer's end.
    ASSERT_TRUE(console.Type(keys::kPageUp));
    ASSERT_TRUE(console.WaitForText(2, 1, "0x0000002C 2C 2D"));
    ASSERT_TRUE(console.Type(keys::kEscape));
    EXPECT_EQ(console.Finish(), 0);
    EXPECT_EQ(console.Reports(), "status 00000000 modified 0\nwide 00000001\nbits 00000001\n");
}

// The wrappers with a user button, one per element width, over the same 32
// bytes (0x00, 0x01, ...): each shows the caller's button beside its own and
// cells of its width; each is left with ESC.
using ButtonWrapper = KEP_STATUS (*)(void *, uint32_t, uint32_t, QEL_USER_BUTTON *, uint32_t, bool, const char *,
                                     const uint32_t *, uint8_t *);

int RunWithButtons()
{
    return InConsole(false, [] {
        uint8_t buffer[32];
        for (uint32_t i = 0; i < sizeof buffer; i++) {
            buffer[i] = static_cast<uint8_t>(i);
        }
        QEL_USER_BUTTON button = {};
        std::snprintf(button.Label, sizeof button.Label, "%s", "[U] - Mark");
        const struct {
            ButtonWrapper Show;
            uint32_t Count;
        } widths[] = {{QelShowMemoryBuffer8WithButton, 32},
                      {QelShowMemoryBuffer16WithButton, 16},
                      {QelShowMemoryBuffer32WithButton, 8},
                      {QelShowMemoryBuffer64WithButton, 4}};
        for (const auto &width : widths) {
            uint8_t modified = 0xEE;
            KEP_STATUS status = width.Show(buffer, width.Count, 0, &button, 0, true, nullptr, nullptr, &modified);
            Report("status %08X modified %u", status, modified);
        }
        return 0;
    });
}

TEST(MemoryBufferPty, WrappersWithAUserButtonShowItInEveryWidth)
{
    PtyConsole console(kShortRows, kColumns);
    ASSERT_TRUE(console.Start(RunWithButtons));
    const char *firstRows[] = {"0x00000000 00 01 02 03", "0x00000000 0100 0302", "0x00000000 03020100 07060504",
                               "0x00000000 0706050403020100"};
    for (const char *row : firstRows) {
        SCOPED_TRACE(row);
        ASSERT_TRUE(console.WaitForText(2, 1, row));
        ASSERT_TRUE(console.WaitUntil([&] { return console.Shows("[U] - Mark"); }));
        ASSERT_TRUE(console.Type(keys::kEscape));
    }
    EXPECT_EQ(console.Finish(), 0);
    EXPECT_EQ(console.Reports(), "status 00000000 modified 0\nstatus 00000000 modified 0\n"
                                 "status 00000000 modified 0\nstatus 00000000 modified 0\n");
}

// The PCI configuration display of the 1-gigabit adapter: a save on a full
// disk reports it and leaves no file; a dword edited and committed is
// written, and on this host, whose OS layer runs without its own kernel
// access driver and so cannot write configuration space, the refusal is
// reported and the space stays as it was.
int RunPciSpace(const std::string &Folder)
{
    KEP_DEVICE_LOCATION location = {};
    if (chdir(Folder.c_str()) != 0 || !StartOsLayer() || !LocationOnBus(kOlviBus, &location)) {
        return 2;
    }
    int result = InConsole(false, [&] {
        Report("pci %08X", QelShowPciConfigSpace(location, false));
        return 0;
    });
    ExitOsStateForTest();
    SimClockUseVirtual(false);
    return result;
}

TEST(MemoryBufferPty, PciConfigEditReachesTheDeviceAndAFullDiskSaveLeavesNoFile)
{
    ConsoleHost host("file.full.txt = 1\n");
    ASSERT_TRUE(host.Ok()) << host.Error();
    const std::string folder = ScratchFolder("pcispace");
    ASSERT_FALSE(folder.empty());
    const std::string before = host.StateFile("olvi", "config.bin");
    ASSERT_GE(before.size(), 0x40u);
    PtyConsole console(kShortRows, kColumns);
    ASSERT_TRUE(console.Start([&] { return RunPciSpace(folder); }));
    // Centred: 16 rows from row 3, four dwords a row from column 27.
    ASSERT_TRUE(console.WaitUntil([&] { return Focused(console, 3, 27); }));
    EXPECT_NE(console.Text(1, 0, kColumns).find("[ PCI Raw Register Display ]"), std::string::npos);
    ASSERT_TRUE(console.WaitForText(6, 16, "0x00000030 "));
    char vendor[16];
    std::snprintf(vendor, sizeof vendor, "%02X%02X%02X%02X", static_cast<uint8_t>(before[3]),
                  static_cast<uint8_t>(before[2]), static_cast<uint8_t>(before[1]), static_cast<uint8_t>(before[0]));
    EXPECT_EQ(console.Text(3, 27, 8), vendor);
    // F7 on the full disk.
    ASSERT_TRUE(console.Type("\x1b[18~"));
    ASSERT_TRUE(console.WaitUntil([&] { return console.Shows("Enter Legal File Name for this OS"); }));
    TypeText(console, "full.txt");
    ASSERT_TRUE(console.Type(keys::kEnter));
    ASSERT_TRUE(console.Type(keys::kEnter));
    ASSERT_TRUE(console.WaitUntil([&] { return console.Shows("Could not write file full.txt"); }));
    ASSERT_TRUE(console.Type(keys::kEnter));
    EXPECT_FALSE(std::ifstream(folder + "/full.txt").good());
    // Dword 15 (bytes 0x3C-0x3F): its low byte, the interrupt line, becomes 0x5A.
    ASSERT_TRUE(console.WaitUntil([&] { return Focused(console, 3, 27); }));
    for (int i = 0; i < 3; i++) {
        ASSERT_TRUE(console.Type(keys::kDown));
    }
    ASSERT_TRUE(console.Type(keys::kLeft));
    ASSERT_TRUE(console.WaitUntil([&] { return Focused(console, 6, 54); }));
    std::string dword = console.Text(6, 54, 8);
    ASSERT_TRUE(console.Type(keys::kEnter));
    ASSERT_TRUE(console.WaitUntil([&] { return console.Shows("Hex: "); }));
    TypeText(console, dword.substr(0, 6) + "5A");
    ASSERT_TRUE(console.Type(keys::kEnter));
    ASSERT_TRUE(console.WaitForText(6, 54, dword.substr(0, 6) + "5A"));
    ASSERT_TRUE(console.Type("\x1b[17~"));
    ASSERT_TRUE(console.WaitUntil([&] { return console.Shows("Could not write dword 15 of the configuration space"); }));
    ASSERT_TRUE(console.Type(keys::kEnter));
    EXPECT_EQ(console.Finish(), 0);
    EXPECT_EQ(console.Reports(), "pci 00000000\n");
    EXPECT_EQ(host.StateFile("olvi", "config.bin"), before);
}

}  // namespace
}  // namespace textconsole
