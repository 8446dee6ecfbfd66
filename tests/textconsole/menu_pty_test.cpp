// Menus, paged selection screens and the file dialog driven by keys on a
// terminal: hot letters, help texts, scrolling with its marks, Esc, an empty
// or duplicated table, and directories that are empty, nested or huge.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "console_child.h"
#include "pty_console.h"
#include "pty_test_support.h"
#include "qelselection_i.h"

namespace textconsole {
namespace {

// The fixed cell positions in the tests below hold only for this size. Rows and columns count from
// 0, so the last cell is (24, 79), and a box 10 wide starts at column (80 - 10) / 2 = 35.
constexpr int kShortRows = 25;
constexpr int kColumns = 80;

// Each entry is a hot letter, a label and a help text, and the entry with letter 0 ends the table.
// The number a menu reports is the position in this table: A is 0, B is 1, C is 2.
const QEL_MENU_ITEM kMenu[] = {
    {'A', "Add item", "Adds an item"},
    {'B', "Browse", "Browses"},
    {'C', "Close", "Closes"},
    {0, "End", nullptr},
};

TEST(MenuPty, MenuWithHelpMovesByArrowsAndEndsByHotLetterOrEsc)
{
    PtyConsole console(kShortRows, kColumns);
    // The scenario runs in a forked child, so nothing it assigns is visible to the test. Its
    // results come back as Report lines and as the return value that Finish hands over.
    ASSERT_TRUE(console.Start([] {
        return InConsole(false, [] {
            QEL_SELECTION_SCREEN screen;
            uint8_t chosen = 0;
            QelCreateMenuScreen(&screen, "[Main]", kMenu, &chosen, true);
            Report("chosen %u", chosen);
            QelCreateMenuScreen(&screen, "[Main]", kMenu, &chosen, true);
            Report("chosen %u", chosen);
            return 0;
        });
    }));
    // A box of 10 x 5 centred above the help box: rows 8-12, columns 35-44.
    ASSERT_TRUE(console.WaitForText(9, 36, "Add item"));
    ASSERT_TRUE(console.WaitForText(22, 3, "Adds an item"));
    // The label can reach the emulated screen before its highlight does, since output arrives in
    // pieces. Waiting for the colour keeps the EXPECT lines below from reading a half-drawn menu.
    ASSERT_TRUE(console.WaitUntil([&] { return console.At(9, 36).Background == AnsiIndex(QEL_COLOR_GREY); }));
    EXPECT_EQ(console.At(8, 35).Character, kTopLeft);
    EXPECT_EQ(console.At(12, 44).Character, kBottomRight);
    EXPECT_EQ(console.Text(8, 36, 8), "?[Main]?");
    EXPECT_EQ(console.Text(21, 30, 20), "[Action Description]");
    EXPECT_EQ(console.Text(22, 3, 12), "Adds an item");
    EXPECT_EQ(console.At(9, 36).Background, AnsiIndex(QEL_COLOR_GREY));
    // The hot letter of an item without the focus.
    Cell hot = console.At(10, 36);
    EXPECT_EQ(hot.Character, U'B');
    EXPECT_EQ(hot.Foreground, AnsiIndex(QEL_COLOR_BROWN));
    EXPECT_TRUE(hot.Bold);
    EXPECT_EQ(hot.Background, AnsiIndex(QEL_COLOR_BLUE));
    EXPECT_EQ(console.At(10, 37).Foreground, AnsiIndex(QEL_COLOR_GREY));
    // The help text awaited next is padded to 12 characters, the length of "Adds an item", so it
    // matches only once the tail of the longer text has been erased.
    ASSERT_TRUE(console.Type(keys::kDown));
    // The help text changes first, the highlight after it.
    ASSERT_TRUE(console.WaitForText(22, 3, "Browses     "));
    ASSERT_TRUE(console.WaitUntil([&] { return console.At(10, 37).Background == AnsiIndex(QEL_COLOR_GREY); }));
    EXPECT_EQ(console.At(9, 37).Background, AnsiIndex(QEL_COLOR_BLUE));
    // Up beyond the first item is ignored.
    ASSERT_TRUE(console.Type(keys::kUp));
    ASSERT_TRUE(console.Type(keys::kUp));
    // The lower-case letter matches the hot letter 'C' and ends the menu by itself, without Enter.
    ASSERT_TRUE(console.Type("c"));
    ASSERT_TRUE(console.WaitUntil([&] { return console.Reports() == "chosen 2\n"; }));
    ASSERT_TRUE(console.WaitForText(9, 36, "Add item"));
    ASSERT_TRUE(console.Type(keys::kEscape));
    EXPECT_EQ(console.Finish(), 0);
    // Comparing the whole report text also rules out extra lines. Esc gives 255, which cannot be
    // mistaken for a position in this table.
    EXPECT_EQ(console.Reports(), "chosen 2\nchosen 255\n");
    ExpectTerminalRestored(console);
}

TEST(MenuPty, EmptyMenuEndsAtOnceAndADuplicatedHotLetterIsShownOnce)
{
    static const QEL_MENU_ITEM empty[] = {{0, "End", nullptr}};
    static const QEL_MENU_ITEM twice[] = {{'A', "Alpha", nullptr}, {'A', "Again", nullptr}, {0, "End", nullptr}};
    PtyConsole console(kShortRows, kColumns);
    ASSERT_TRUE(console.Start([] {
        return InConsole(false, [] {
            QEL_SELECTION_SCREEN screen;
            uint8_t chosen = 0;
            QelCreateMenuScreen(&screen, "[Nothing]", empty, &chosen, false);
            Report("empty %u", chosen);
            QelCreateMenuScreen(&screen, "[Twice]", twice, &chosen, false);
            Report("twice %u", chosen);
            // This call has no report of its own. If it waited for a key, Finish would time out
            // and return -1 instead of 0.
            QelCreateMenuScreen(nullptr, "[Null]", twice, &chosen, false);
            return 0;
        });
    }));
    ASSERT_TRUE(console.WaitUntil([&] { return console.Reports() == "empty 255\n"; }));
    ASSERT_TRUE(console.WaitUntil([&] { return console.Shows("Duplicated 'A' HotKey detected !!!"); }));
    ASSERT_TRUE(console.Type(keys::kEnter));
    // The second entry is listed although its letter is taken, but the letter picks the first
    // entry that holds it, hence the report 0.
    ASSERT_TRUE(console.WaitUntil([&] { return console.Shows("Again"); }));
    ASSERT_TRUE(console.Type("a"));
    EXPECT_EQ(console.Finish(), 0);
    EXPECT_EQ(console.Reports(), "empty 255\ntwice 0\n");
}

TEST(MenuPty, PagedListScrollsAtItsEdgeAndTheMarksFollow)
{
    PtyConsole console(kShortRows, kColumns);
    ASSERT_TRUE(console.Start([] {
        return InConsole(false, [] {
            QEL_SELECTION_SCREEN screen;
            if (QelInitSelectionScreen(&screen) != KEP_SUCCESS) {
                return 2;
            }
            (void)QelSetSelectionPageSize(&screen, 16, 0);
            // Twenty items on a page of 16 leave four to scroll, so the last page starts at Item
            // 04 and ends at Item 19.
            for (int i = 0; i < 20; i++) {
                char text[16];
                std::snprintf(text, sizeof text, "Item %02d", i);
                uint32_t index = 0;
                if (QelAddSelectionItem(&screen, text, false, 0, &index) != KEP_SUCCESS) {
                    return 3;
                }
            }
            int32_t chosen = 0;
            (void)QelRunSelectionScreen(&screen, &chosen);
            Report("chosen %d", chosen);
            QelFreeSelectionScreen(&screen);
            Report("freed %u", QelGetSelectionItemCount(&screen));
            return 0;
        });
    }));
    // 9 x 20 with the marks: rows 1-20, columns 35-43; items from row 3.
    ASSERT_TRUE(console.WaitForText(3, 36, "Item 00"));
    ASSERT_TRUE(console.WaitForText(19, 38, " \\/"));
    ASSERT_TRUE(console.WaitUntil([&] { return console.At(3, 36).Background == AnsiIndex(QEL_COLOR_GREY); }));
    EXPECT_EQ(console.Text(18, 36, 7), "Item 15");
    // Dashes at a mark position mean there is nothing further in that direction; the arrow means
    // there is. With Item 00 at the top, only the lower mark is an arrow.
    EXPECT_EQ(console.Text(2, 38, 3), "---");
    EXPECT_EQ(console.Text(19, 38, 3), " \\/");
    // Fifteen steps take the highlight from row 3 to row 18, the last of the page, without
    // scrolling. The next Down scrolls: the page becomes Items 01 to 16 and the highlight stays on
    // row 18.
    for (int i = 0; i < 15; i++) {
        ASSERT_TRUE(console.Type(keys::kDown));
    }
    ASSERT_TRUE(console.WaitUntil([&] { return console.At(18, 36).Background == AnsiIndex(QEL_COLOR_GREY); }));
    EXPECT_EQ(console.Text(3, 36, 7), "Item 00");
    ASSERT_TRUE(console.Type(keys::kDown));
    ASSERT_TRUE(console.WaitForText(3, 36, "Item 01"));
    // The whole box is drawn again, the highlight last.
    ASSERT_TRUE(console.WaitForText(2, 38, " /\\"));
    ASSERT_TRUE(console.WaitUntil([&] { return console.At(18, 36).Background == AnsiIndex(QEL_COLOR_GREY); }));
    EXPECT_EQ(console.Text(18, 36, 7), "Item 16");
    EXPECT_EQ(console.Text(2, 38, 3), " /\\");
    EXPECT_EQ(console.At(18, 36).Background, AnsiIndex(QEL_COLOR_GREY));
    ASSERT_TRUE(console.Type(keys::kPageDown));
    ASSERT_TRUE(console.WaitForText(19, 38, "---"));
    ASSERT_TRUE(console.WaitForText(18, 36, "Item 19"));
    // Page Up moves the highlight to the top row of the page shown. That page is Items 04 to 19
    // and does not scroll here, so Enter reports 4 and not 0.
    ASSERT_TRUE(console.Type(keys::kPageUp));
    ASSERT_TRUE(console.WaitUntil([&] { return console.At(3, 36).Background == AnsiIndex(QEL_COLOR_GREY); }));
    EXPECT_EQ(console.Text(3, 36, 7), "Item 04");
    ASSERT_TRUE(console.Type(keys::kEnter));
    EXPECT_EQ(console.Finish(), 0);
    EXPECT_EQ(console.Reports(), "chosen 4\nfreed 0\n");
}

TEST(MenuPty, SelectionBarMovesSidewaysAndAFilteredMenuMapsBackToItsTable)
{
    PtyConsole console(kShortRows, kColumns);
    ASSERT_TRUE(console.Start([] {
        return InConsole(false, [] {
            QEL_SELECTION_SCREEN bar;
            if (QelInitSelectionScreen(&bar) != KEP_SUCCESS) {
                return 2;
            }
            for (const char *name : {"File", "Edit", "Help"}) {
                uint32_t index = 0;
                (void)QelAddSelectionItem(&bar, name, false, 0, &index);
            }
            uint8_t chosen = 0;
            (void)QelShowSelectionBar(&bar, &chosen);
            Report("bar %u", chosen);
            QelFreeSelectionScreen(&bar);
            // One flag for each entry before the end of kMenu: Browse is left out. Close is then
            // second on the screen, position 1, yet the report is 2, its position in the full
            // table.
            static const uint8_t enabled[] = {1, 0, 1};
            QEL_SELECTION_SCREEN menu;
            QelCreateFilteredMenuScreen(&menu, "[Some]", kMenu, enabled, &chosen, false);
            Report("filtered %u", chosen);
            return 0;
        });
    }));
    ASSERT_TRUE(console.WaitForText(0, 1, "File  Edit  Help"));
    ASSERT_TRUE(console.WaitUntil([&] { return console.At(0, 1).Background == AnsiIndex(QEL_COLOR_GREY); }));
    ASSERT_TRUE(console.Type(keys::kDown));
    // The names are two blanks apart: File at column 1, Edit at 7, Help at 13. The steps beyond
    // Help stay there; a bar that wrapped round would not end on it.
    ASSERT_TRUE(console.Type(keys::kRight));
    ASSERT_TRUE(console.Type(keys::kRight));
    ASSERT_TRUE(console.Type(keys::kRight));
    ASSERT_TRUE(console.WaitUntil([&] { return console.At(0, 13).Background == AnsiIndex(QEL_COLOR_GREY); }));
    EXPECT_EQ(console.At(0, 1).Background, AnsiIndex(QEL_COLOR_BLUE));
    ASSERT_TRUE(console.Type(keys::kEnter));
    ASSERT_TRUE(console.WaitUntil([&] { return console.Shows("Close"); }));
    EXPECT_FALSE(console.Shows("Browse"));
    ASSERT_TRUE(console.Type(keys::kDown));
    ASSERT_TRUE(console.Type(keys::kEnter));
    EXPECT_EQ(console.Finish(), 0);
    EXPECT_EQ(console.Reports(), "bar 2\nfiltered 2\n");
}

// Items and a title longer than the screen is wide: the texts are cut to
// 79 characters and the box to the screen; nothing is written past it.
TEST(MenuPty, OverlongItemsAndTitleAreCutToTheScreen)
{
    PtyConsole console(kShortRows, kColumns);
    ASSERT_TRUE(console.Start([] {
        return InConsole(false, [] {
            QEL_SELECTION_SCREEN screen;
            if (QelInitSelectionScreen(&screen) != KEP_SUCCESS) {
                return 2;
            }
            std::string title(120, 'T');
            (void)QelSetSelectionTitle(&screen, title.c_str());
            for (char letter : {'x', 'y'}) {
                std::string text(120, letter);
                uint32_t index = 0;
                (void)QelAddSelectionItem(&screen, text.c_str(), false, 0, &index);
            }
            char out[QEL_SELECTION_TEXT_SIZE] = {};
            Report("text %u length %zu", QelGetSelectionItemText(&screen, 0, out), std::strlen(out));
            int32_t chosen = 0;
            (void)QelRunSelectionScreen(&screen, &chosen);
            Report("chosen %d", chosen);
            QelFreeSelectionScreen(&screen);
            return 0;
        });
    }));
    // Seventy letters are fewer than the 80 columns, so this finds the cut text without depending
    // on where exactly it ends.
    ASSERT_TRUE(console.WaitUntil([&] { return console.Shows(std::string(70, 'x')); }));
    ASSERT_TRUE(console.Type(keys::kDown));
    ASSERT_TRUE(console.Type(keys::kEnter));
    EXPECT_EQ(console.Finish(), 0);
    EXPECT_EQ(console.Reports(), "text 0 length 0\nchosen 1\n");
}

// A folder of the test's own with the given files (and sub-folders,
// named with a trailing '/').
std::string MakeFolder(const std::vector<std::string> &Names)
{
    std::string folder = ScratchFolder("filedialog");
    if (folder.empty()) {
        return folder;
    }
    // The names are handled in the given order and failures are not reported, so a sub-folder must
    // come before the files in it. A name must not be empty, because back() needs a last
    // character.
    for (const std::string &name : Names) {
        std::string path = folder + "/" + name;
        if (name.back() == '/') {
            mkdir(path.c_str(), 0700);
        } else {
            std::ofstream(path) << "x";
        }
    }
    return folder;
}

std::string RealPath(const std::string &Path)
{
    // With a null buffer realpath allocates the result, which is freed here. A path that cannot be
    // resolved is returned unchanged, so an empty one stays empty for the caller's check.
    char *resolved = realpath(Path.c_str(), nullptr);
    std::string result = resolved == nullptr ? Path : resolved;
    std::free(resolved);
    return result;
}

TEST(MenuPty, FileDialogEntersADirectoryAndReturnsTheChosenPath)
{
    // The expected path is compared with what getcwd and the dialog give. getcwd returns a path
    // without symbolic links, so a scratch folder reached through a link would not match unless it
    // is resolved first.
    std::string folder = RealPath(MakeFolder({"a.bin", "b.txt", "sub/", "sub/c.bin"}));
    ASSERT_FALSE(folder.empty());
    PtyConsole console(kShortRows, kColumns);
    ASSERT_TRUE(console.Start([&folder] {
        return InConsole(false, [&folder] {
            if (chdir(folder.c_str()) != 0) {
                return 2;
            }
            const char *path = QelFileDialog(nullptr, QEL_LIST_ALL, QEL_ORDER_DIRECTORIES_FIRST, nullptr, true, true,
                                             false);
            char here[1024] = {};
            Report("path %s", path == nullptr ? "(null)" : path);
            // The file is chosen inside "sub", yet the working directory is expected to be the one
            // from before the call.
            Report("back %d", getcwd(here, sizeof here) != nullptr && folder == here ? 1 : 0);
            return 0;
        });
    }));
    // Directories first: "..", "sub", then the files.
    ASSERT_TRUE(console.WaitUntil([&] { return console.Shows("[ Open File... ]"); }));
    ASSERT_TRUE(console.WaitForText(22, 3, "[F8] Manual Entry  " + folder + "/"));
    ASSERT_TRUE(console.Type(keys::kDown));
    ASSERT_TRUE(console.Type(keys::kEnter));
    // The shown path tells that the new list is up, so the next keys cannot go to the old one.
    // Down again passes ".." and lands on c.bin.
    ASSERT_TRUE(console.WaitForText(22, 3, "[F8] Manual Entry  " + folder + "/sub/"));
    ASSERT_TRUE(console.Type(keys::kDown));
    ASSERT_TRUE(console.Type(keys::kEnter));
    EXPECT_EQ(console.Finish(), 0);
    EXPECT_EQ(console.Reports(), "path " + folder + "/sub/c.bin\nback 1\n");
}

// F8 leaves the list for an input box whose answer is the result.
TEST(MenuPty, FileDialogTakesATypedPathAfterF8)
{
    std::string folder = MakeFolder({"a.bin"});
    ASSERT_FALSE(folder.empty());
    PtyConsole console(kShortRows, kColumns);
    ASSERT_TRUE(console.Start([&folder] {
        return InConsole(false, [&folder] {
            if (chdir(folder.c_str()) != 0) {
                return 2;
            }
            const char *path = QelFileDialog(nullptr, QEL_LIST_FILES, QEL_ORDER_BY_NAME, nullptr, true, true, false);
            Report("path %s", path == nullptr ? "(null)" : path);
            return 0;
        });
    }));
    ASSERT_TRUE(console.WaitUntil([&] { return console.Shows("a.bin"); }));
    ASSERT_TRUE(console.WaitUntil([&] { return console.Shows("[Current Directory and Controls]"); }));
    ASSERT_TRUE(console.Type(keys::kF8));
    ASSERT_TRUE(console.WaitUntil([&] { return console.Shows("  CANCEL  "); }));
    // The test creates no /x/y: the dialog gives back what was typed without needing an existing
    // file.
    for (const char *key : {"/", "x", "/", "y"}) {
        ASSERT_TRUE(console.Type(key));
    }
    ASSERT_TRUE(console.Type(keys::kEnter));
    ASSERT_TRUE(console.Type(keys::kEnter));
    EXPECT_EQ(console.Finish(), 0);
    EXPECT_EQ(console.Reports(), "path /x/y\n");
}

TEST(MenuPty, FileDialogWithoutMatchingEntriesReturnsNullAtOnce)
{
    std::string folder = MakeFolder({"a.bin"});
    ASSERT_FALSE(folder.empty());
    PtyConsole console(kShortRows, kColumns);
    ASSERT_TRUE(console.Start([&folder] {
        return InConsole(false, [&folder] {
            if (chdir(folder.c_str()) != 0) {
                return 2;
            }
            // The pattern list ends with a null pointer, and a.bin matches none of its patterns.
            // No key is typed in this test: a dialog that waited for one would make Finish time
            // out.
            static const char *const none[] = {"*.none", nullptr};
            const char *path = QelFileDialog("[Pick]", QEL_LIST_FILES, QEL_ORDER_BY_NAME, none, true, true, true);
            Report("none %s", path == nullptr ? "(null)" : path);
            // A working directory that is gone lists nothing either.
            if (chdir("/") != 0 || mkdir((folder + "/gone").c_str(), 0700) != 0 ||
                chdir((folder + "/gone").c_str()) != 0 || rmdir((folder + "/gone").c_str()) != 0) {
                // The steps above depend on their order: the folder is made, entered and then
                // removed by its full path, which leaves the child in a directory that no longer
                // has a name.
                return 3;
            }
            path = QelFileDialog("[Pick]", QEL_LIST_ALL, QEL_ORDER_BY_NAME, nullptr, true, true, true);
            Report("gone %s", path == nullptr ? "(null)" : path);
            return 0;
        });
    }));
    EXPECT_EQ(console.Finish(), 0);
    EXPECT_EQ(console.Reports(), "none (null)\ngone (null)\n");
}

// 300 files: the list takes the first 255, pages through them and stops at
// the last.
TEST(MenuPty, FileDialogOnAHugeDirectoryShowsWhatAScreenHolds)
{
    std::vector<std::string> names;
    // Three digits with leading zeros make the order by name the same as the order by number. The
    // first 255 of f000 to f299 therefore end at f254.
    for (int i = 0; i < 300; i++) {
        char name[16];
        std::snprintf(name, sizeof name, "f%03d", i);
        names.push_back(name);
    }
    std::string folder = RealPath(MakeFolder(names));
    ASSERT_FALSE(folder.empty());
    PtyConsole console(kShortRows, kColumns);
    ASSERT_TRUE(console.Start([&folder] {
        return InConsole(false, [&folder] {
            if (chdir(folder.c_str()) != 0) {
                return 2;
            }
            const char *path = QelFileDialog(nullptr, QEL_LIST_FILES, QEL_ORDER_BY_NAME, nullptr, false, false, true);
            Report("path %s", path == nullptr ? "(null)" : path);
            return 0;
        });
    }));
    ASSERT_TRUE(console.WaitUntil([&] { return console.Shows("f000"); }));
    // Reaching the last of 255 entries takes 254 steps, so 20 presses are enough for any page of
    // 13 entries or more. Presses beyond that stay on the last entry.
    for (int i = 0; i < 20; i++) {
        ASSERT_TRUE(console.Type(keys::kPageDown));
    }
    ASSERT_TRUE(console.Type(keys::kEnter));
    EXPECT_EQ(console.Finish(30000), 0);
    EXPECT_EQ(console.Reports(), "path " + folder + "/f254\n");
}

}  // namespace
}  // namespace textconsole
