// Printing at a position, centred and on the status line, the key readers
// with hot keys, keystroke recording and replay, and the terminal given back
// on exit and after Ctrl-C.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "console_child.h"
#include "pty_console.h"
#include "pty_test_support.h"
#include "qelhotkey_i.h"
#include "qelscreen_i.h"

namespace textconsole {
namespace {

constexpr int kShortRows = 25;
constexpr int kColumns = 80;

std::string ReadFile(const std::string &Path)
{
    std::ifstream in(Path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(ScreenPty, CentredAndStatusLineTextsAreCutAndTheCursorPutBack)
{
    PtyConsole console(kShortRows, kColumns);
    ASSERT_TRUE(console.Start([] {
        return InConsole(false, [] {
            (void)QelPrintCentered(5, "%s", "0123456789");
            (void)QelPrintCentered(6, "%s", std::string(79, 'w').c_str());
            (void)QelPrintCentered(7, "%s", std::string(120, 'v').c_str());
            (void)QelSetCursorPosition(3, 4);
            QelPrintStatusLine("%s", std::string(100, 's').c_str());
            Report("refused 0x%X", QelPrintAt(25, 0, "%s", "off the screen"));
            (void)QelSetCursorPosition(3, 4);
            WaitKey();
            QelClearStatusLine("%s", std::string(10, 'c').c_str());
            (void)QelPrintAt(0, 0, "CLEARED");
            WaitKey();
            return 0;
        });
    }));
    ASSERT_TRUE(console.WaitUntil([&] { return console.Reports().find("refused") != std::string::npos; }));
    ASSERT_TRUE(console.WaitForText(23, 1, std::string(78, 's')));
    EXPECT_EQ(console.Text(5, 34, 12), " 0123456789 ");
    EXPECT_EQ(console.Text(6, 0, 80), std::string(79, 'w') + " ");
    EXPECT_EQ(console.Text(7, 0, 80), std::string(79, 'v') + " ");
    EXPECT_EQ(console.At(23, 0).Character, U' ');
    EXPECT_EQ(console.At(23, 79).Character, U' ');
    EXPECT_EQ(console.At(24, 0).Character, U' ');
    int row = 0;
    int column = 0;
    console.Cursor(&row, &column);
    EXPECT_EQ(row, 3);
    EXPECT_EQ(column, 4);
    ASSERT_TRUE(console.Type("x"));
    ASSERT_TRUE(console.WaitForText(0, 0, "CLEARED"));
    EXPECT_EQ(console.Text(23, 0, 12), std::string(11, ' ') + "s");
    ASSERT_TRUE(console.Type("y"));
    EXPECT_EQ(console.Finish(), 0);
    EXPECT_EQ(console.Reports(), "refused 0xC86C0006\nkey 120 1\nkey 121 1\n");
}

TEST(ScreenPty, StatusTextWaitsForAKeyAndIsBlankedAfterIt)
{
    PtyConsole console(kShortRows, kColumns);
    ASSERT_TRUE(console.Start([] {
        return InConsole(false, [] {
            (void)QelSetCursorPosition(4, 6);
            QelPrintStatusAndWait("%s", "Press any key");
            uint8_t row = 0;
            uint8_t column = 0;
            (void)QelGetCursorPosition(&row, &column);
            Report("cursor %u %u", row, column);
            (void)QelPrintAt(0, 0, "DONE");
            WaitKey();
            return 0;
        });
    }));
    ASSERT_TRUE(console.WaitForText(23, 1, "Press any key"));
    ASSERT_TRUE(console.Type("k"));
    ASSERT_TRUE(console.WaitForText(0, 0, "DONE"));
    EXPECT_EQ(console.Text(23, 1, 13), std::string(13, ' '));
    ASSERT_TRUE(console.Type("x"));
    EXPECT_EQ(console.Finish(), 0);
    EXPECT_EQ(console.Reports(), "cursor 4 6\nkey 120 1\n");
}

int g_HotPresses = 0;

void CountHotKey(void *Context, QEL_HOT_KEY *, QEL_HOT_KEY *Entry, uint32_t Key)
{
    g_HotPresses++;
    (void)QelPrintAt(2, 0, "HOT%d %s %u %u", g_HotPresses, static_cast<const char *>(Context), Entry->Key, Key);
}

TEST(ScreenPty, HotKeysRunTheirHandlerAndNeverReachTheCaller)
{
    PtyConsole console(kShortRows, kColumns);
    ASSERT_TRUE(console.Start([] {
        return InConsole(false, [] {
            static char context[] = "ctx";
            if (QelRegisterHotKey(0x3C, CountHotKey, context) != KEP_SUCCESS) {
                return 2;
            }
            (void)QelPrintAt(0, 0, "READY");
            for (;;) {
                QEL_KEY key = WaitKey();
                if (key.Code == 'q') {
                    return 0;
                }
            }
        });
    }));
    ASSERT_TRUE(console.WaitForText(0, 0, "READY"));
    ASSERT_TRUE(console.Type(keys::kF2));
    ASSERT_TRUE(console.WaitForText(2, 0, "HOT1 ctx 60 60"));
    ASSERT_TRUE(console.Type(keys::kF2));
    ASSERT_TRUE(console.WaitForText(2, 0, "HOT2 ctx 60 60"));
    ASSERT_TRUE(console.Type(keys::kUp));
    ASSERT_TRUE(console.Type("x"));
    ASSERT_TRUE(console.Type("q"));
    EXPECT_EQ(console.Finish(), 0);
    EXPECT_EQ(console.Reports(), "key 72 0\nkey 120 1\nkey 113 1\n");
}

TEST(ScreenPty, RecordingStopsAtF1AndTheReplayDeliversTheKeysWithPauses)
{
    std::string folder = ScratchFolder("keys");
    ASSERT_FALSE(folder.empty());
    std::string path = folder + "/keys.txt";
    {
        PtyConsole console(kShortRows, kColumns);
        ASSERT_TRUE(console.Start([&path] {
            return InConsole(false, [&path] {
                if (QelStartKeyRecording(path.c_str()) != 0) {
                    return 2;
                }
                (void)QelPrintAt(0, 0, "READY");
                for (;;) {
                    QEL_KEY key = WaitKey();
                    if (key.Code == 0x3B && key.Plain == 0) {
                        Report("recording %d", _QelIsRecordingKeys() ? 1 : 0);
                        return 0;
                    }
                }
            });
        }));
        ASSERT_TRUE(console.WaitForText(0, 0, "READY"));
        ASSERT_TRUE(console.Type("a"));
        ASSERT_TRUE(console.Type(keys::kUp));
        ASSERT_TRUE(console.Type(keys::kF1));
        EXPECT_EQ(console.Finish(), 0);
        EXPECT_EQ(console.Reports(), "key 97 1\nkey 72 0\nkey 59 0\nrecording 0\n");
    }
    EXPECT_EQ(ReadFile(path), "353\n72\n");

    PtyConsole replay(kShortRows, kColumns);
    ASSERT_TRUE(replay.Start([&path] {
        return InConsole(false, [&path] {
            if (QelStartKeyReplay(path.c_str()) != 0) {
                return 2;
            }
            auto start = std::chrono::steady_clock::now();
            QEL_KEY first = {};
            QEL_KEY second = {};
            KEP_STATUS a = QelGetKey(&first);
            KEP_STATUS b = QelGetKey(&second);
            auto elapsed = std::chrono::steady_clock::now() - start;
            QEL_KEY third = {};
            KEP_STATUS c = QelGetKey(&third);
            Report("0x%X %u %u, 0x%X %u %u, end 0x%X replaying %d", a, first.Code, first.Plain, b, second.Code,
                   second.Plain, c, _QelIsReplayingKeys() ? 1 : 0);
            Report("paused %d", elapsed >= std::chrono::milliseconds(400) ? 1 : 0);
            return 0;
        });
    }));
    EXPECT_EQ(replay.Finish(), 0);
    EXPECT_EQ(replay.Reports(), "0x0 97 1, 0x0 72 0, end 0x486C0003 replaying 0\npaused 1\n");
}

TEST(ScreenPty, RecordFileThatCannotBeCreatedLeavesBothMarksClear)
{
    PtyConsole console(kShortRows, kColumns);
    ASSERT_TRUE(console.Start([] {
        return InConsole(false, [] {
            Report("%u %u %u %d %d", QelStartKeyRecording("/nonexistent-folder/keys.txt"), QelStartKeyRecording(nullptr),
                   QelStartKeyReplay("/nonexistent-folder/keys.txt"), _QelIsRecordingKeys() ? 1 : 0,
                   _QelIsReplayingKeys() ? 1 : 0);
            return 0;
        });
    }));
    EXPECT_EQ(console.Finish(), 0);
    EXPECT_EQ(console.Reports(), "1 1 1 0 0\n");
}

TEST(ScreenPty, PollKeyReportsNoKeystrokeAndRunsHotKeysOnce)
{
    PtyConsole console(kShortRows, kColumns);
    ASSERT_TRUE(console.Start([] {
        return InConsole(false, [] {
            static char context[] = "poll";
            (void)QelRegisterHotKey(0x3C, CountHotKey, context);
            QEL_KEY key = {9, 9};
            KEP_STATUS status = QelPollKey(&key);
            Report("empty 0x%X %u %u", status, key.Code, key.Plain);
            (void)QelPrintAt(0, 0, "READY");
            for (int i = 0; i < 2;) {
                if (QelPollKey(&key) == KEP_SUCCESS) {
                    Report("polled %u %u", key.Code, key.Plain);
                    i++;
                }
                usleep(5000);
            }
            return 0;
        });
    }));
    ASSERT_TRUE(console.WaitForText(0, 0, "READY"));
    ASSERT_TRUE(console.Type(keys::kF2));
    ASSERT_TRUE(console.WaitForText(2, 0, "HOT1 poll"));
    ASSERT_TRUE(console.Type("k"));
    EXPECT_EQ(console.Finish(), 0);
    EXPECT_EQ(console.Reports(), "empty 0x486C0003 0 0\npolled 60 0\npolled 107 1\n");
}

// Ctrl-C is caught and noted while the console runs; the run goes on and
// its normal end gives the terminal back.
TEST(ScreenPty, CtrlCIsNotedAndTheTerminalIsRestoredAtTheEnd)
{
    PtyConsole console(kShortRows, kColumns);
    ASSERT_TRUE(console.Start([] {
        return InConsole(false, [] {
            (void)QelPrintAt(0, 0, "READY");
            WaitKey();
            Report("interrupted %u", QelIsInterrupted());
            return 0;
        });
    }));
    ASSERT_TRUE(console.WaitForText(0, 0, "READY"));
    struct termios raw = console.SlaveSettings();
    EXPECT_EQ(raw.c_lflag & (ICANON | ECHO), 0u);
    ASSERT_TRUE(console.Type(keys::kCtrlC));
    ASSERT_TRUE(console.Type("z"));
    EXPECT_EQ(console.Finish(), 0);
    EXPECT_EQ(console.Reports(), "key 122 1\ninterrupted 1\n");
    ExpectTerminalRestored(console);
    // The terminal reset of the close leaves a cleared screen.
    EXPECT_EQ(console.Text(0, 0, 5), "     ");
}

}  // namespace
}  // namespace textconsole
