// Shared checks of the pty tests: the terminal is back in its old settings.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "pty_console.h"

namespace textconsole {

// Line mode and echo are back, and the flags are those from before the run.
inline void ExpectTerminalRestored(const PtyConsole &Console)
{
    struct termios after = Console.SlaveSettings();
    const struct termios &before = Console.SettingsBefore();
    EXPECT_NE(after.c_lflag & ICANON, 0u);
    EXPECT_NE(after.c_lflag & ECHO, 0u);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
    EXPECT_EQ(after.c_cflag, before.c_cflag);
    EXPECT_TRUE(Console.CursorVisible());
}

// The scratch folders made by this test program, removed with what the
// tests wrote into them when the program ends (a console's child leaves
// with _exit and removes nothing).
class ScratchFolders {
public:
    ~ScratchFolders()
    {
        for (const std::string &folder : folders_) {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
    }
    void Add(const std::string &Folder) { folders_.push_back(Folder); }

private:
    std::vector<std::string> folders_;
};

// A new folder of the test's own below the test temporary folder; empty
// when it cannot be made.
inline std::string ScratchFolder(const char *Prefix)
{
    static ScratchFolders made;
    std::string pattern = testing::TempDir() + Prefix + "XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        return std::string();
    }
    made.Add(pattern);
    return pattern;
}

}  // namespace textconsole
