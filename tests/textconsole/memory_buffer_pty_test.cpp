// The buffer editor on a terminal: the grid with its offset labels, a cell
// edited through the bit editor and committed with F6 (and put back by
// ESC), the save of the whole buffer to the file the operator names, and
// paging round the buffer in both directions.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "console_child.h"
#include "pty_console.h"
#include "pty_test_support.h"
#include "qelmemory_i.h"
#include "qelwindow_i.h"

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

}  // namespace
}  // namespace textconsole
