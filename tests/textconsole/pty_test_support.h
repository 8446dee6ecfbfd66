// Shared checks of the pty tests: the terminal is back in its old settings.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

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

// A new folder of the test's own below the test temporary folder; empty
// when it cannot be made.
inline std::string ScratchFolder(const char *Prefix)
{
    std::string pattern = testing::TempDir() + Prefix + "XXXXXX";
    char *made = mkdtemp(pattern.data());
    return made == nullptr ? std::string() : std::string(made);
}

}  // namespace textconsole
