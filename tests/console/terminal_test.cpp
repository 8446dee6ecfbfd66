// Terminal back end: key decoding, colour and cursor sequences, printing
// with frame characters, the screen image, and console start and close.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "qelesxin_i.h"
#include "qelos_i.h"

namespace {

constexpr const char *kEsc = "\x1b";

// Puts a pipe holding the given bytes (write end closed) or /dev/null on
// standard input for the lifetime of the object.
class StandardInput {
public:
    explicit StandardInput(const std::string *bytes = nullptr)
    {
        Saved = dup(STDIN_FILENO);
        int fd = -1;
        if (bytes == nullptr) {
            fd = open("/dev/null", O_RDONLY);
        } else {
            int fds[2];
            EXPECT_EQ(pipe(fds), 0);
            EXPECT_EQ(write(fds[1], bytes->data(), bytes->size()), static_cast<ssize_t>(bytes->size()));
            close(fds[1]);
            fd = fds[0];
        }
        dup2(fd, STDIN_FILENO);
        close(fd);
    }
    ~StandardInput()
    {
        dup2(Saved, STDIN_FILENO);
        close(Saved);
    }

private:
    int Saved = -1;
};

class TerminalTest : public ::testing::Test {
protected:
    void SetUp() override { QelResetLayerStateForTest(); }
    void TearDown() override
    {
        QelInstallInterruptHook(false);
        QelResetLayerStateForTest();
        unsetenv("TERM");
    }

    // Starts a 25-row full-screen console; standard input is no terminal,
    // so the settings cannot be read and start-up reports that.
    std::string StartConsole(const char *term, bool fullScreen = true)
    {
        if (term != nullptr) {
            setenv("TERM", term, 1);
        } else {
            unsetenv("TERM");
        }
        StandardInput input;
        testing::internal::CaptureStdout();
        EXPECT_EQ(_QelOsInitializeConsole(false, fullScreen), QEL_STATUS_INITIALIZATION_FAILED);
        return testing::internal::GetCapturedStdout();
    }
};

std::string Captured(void (*action)())
{
    testing::internal::CaptureStdout();
    action();
    return testing::internal::GetCapturedStdout();
}

}  // namespace

TEST(KeyDecoding, ByteSequences)
{
    struct Case {
        const char *Bytes;
        uint8_t Code;
        uint8_t Plain;
    };
    const Case cases[] = {
        {"a", 'a', 1},           {"\x7f", 8, 1},          {"\x1b", 27, 0},         {"\x1b[A", 0x48, 0},
        {"\x1bOA", 0x48, 0},     {"\x1b[[A", 0x3B, 0},    {"\x1b[[E", 0x3F, 0},    {"\x1b[15~", 0x3F, 0},
        {"\x1b[17~", 0x40, 0},   {"\x1b[18~", 0x41, 0},   {"\x1b[19~", 0x42, 0},   {"\x1b[20~", 0x43, 0},
        {"\x1b[21~", 0x44, 0},   {"\x1b[23~", 0x85, 0},   {"\x1b[24~", 0x86, 0},   {"\x1b[2~", 0x52, 0},
        {"\x1b[3~", 27, 0},      {"\x1b[1~", 0x47, 0},    {"\x1b[4~", 0x4F, 0},    {"\x1b[5~", 0x49, 0},
        {"\x1b[6~", 0x51, 0},    {"\x1b[B", 0x50, 0},     {"\x1b[C", 0x4D, 0},     {"\x1b[D", 0x4B, 0},
        {"\x1b[H", 0x47, 0},     {"\x1b[F", 0x4F, 0},     {"\x1bOB", 0x50, 0},     {"\x1bOC", 0x4D, 0},
        {"\x1bOD", 0x4B, 0},     {"\x1bOH", 0x47, 0},     {"\x1bOF", 0x4F, 0},     {"\x1bOP", 0x3B, 0},
        {"\x1bOS", 0x3E, 0},     {"\x1bOZ", 27, 0},       {"\r", '\r', 1},         {"ab", 'a', 1},
        {"\x1b[A\x1b[B", 0x48, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.Bytes)));
        QEL_KEY key = {0xEE, 0xEE};
        _QelDecodeKey(reinterpret_cast<const uint8_t *>(c.Bytes), static_cast<uint32_t>(std::strlen(c.Bytes)),
                      &key);
        EXPECT_EQ(key.Code, c.Code);
        EXPECT_EQ(key.Plain, c.Plain);
    }
}

TEST_F(TerminalTest, ReadsKeysFromStandardInput)
{
    {
        std::string bytes = "\x1b[A";
        StandardInput input(&bytes);
        QEL_KEY key = {};
        EXPECT_EQ(_QelOsPollKey(&key), 0u);
        EXPECT_EQ(key.Code, QEL_KEY_UP);
        EXPECT_EQ(key.Plain, 0);
        key = {5, 5};
        EXPECT_EQ(_QelOsPollKey(&key), QEL_STATUS_NO_KEYSTROKE);
        EXPECT_EQ(key.Code, 0);
        EXPECT_EQ(key.Plain, 0);
    }
    std::string bytes = "q";
    StandardInput input(&bytes);
    QEL_KEY key = {};
    EXPECT_EQ(_QelOsWaitForKey(&key), 0u);
    EXPECT_EQ(key.Code, 'q');
    EXPECT_EQ(key.Plain, 1);
}

TEST_F(TerminalTest, StartUpResetsTheTerminalAndFailsWithoutOne)
{
    std::string out = StartConsole("xterm");
    EXPECT_EQ(out, std::string(kEsc) + "c" + kEsc + "%@");
    EXPECT_EQ(_QelOsGetScreenRows(), 25u);
    EXPECT_EQ(QelIsInterrupted(), 0);
}

TEST_F(TerminalTest, ColoursAndCursorBounds)
{
    EXPECT_EQ(QelSetCursorPosition(0, 0), QEL_STATUS_OUT_OF_RANGE);  // not initialized
    StartConsole("xterm");
    testing::internal::CaptureStdout();
    EXPECT_EQ(QelSetBackgroundColor(8), QEL_STATUS_FOREGROUND_AS_BACKGROUND);
    EXPECT_EQ(QelSetBackgroundColor(16), KEP_INVALID_PARAMETER);
    EXPECT_EQ(QelSetForegroundColor(16), KEP_INVALID_PARAMETER);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    testing::internal::CaptureStdout();
    EXPECT_EQ(QelSetForegroundColor(9), 0u);
    EXPECT_EQ(QelSetBackgroundColor(6), 0u);
    EXPECT_EQ(QelSetCursorPosition(24, 79), 0u);
    EXPECT_EQ(QelSetCursorPosition(25, 0), QEL_STATUS_OUT_OF_RANGE);
    EXPECT_EQ(QelSetCursorPosition(0, 80), QEL_STATUS_OUT_OF_RANGE);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              std::string(kEsc) + "[1;34m" + kEsc + "[43m" + kEsc + "[25;80H");
    uint8_t row = 0;
    uint8_t column = 0;
    EXPECT_EQ(QelGetCursorPosition(&row, &column), 0u);
    EXPECT_EQ(row, 24);
    EXPECT_EQ(column, 79);
    EXPECT_EQ(QelGetCursorPosition(nullptr, &column), KEP_INVALID_PARAMETER);

    testing::internal::CaptureStdout();
    EXPECT_EQ(QelSetCursorPosition(256 + 3, 0), 0u);  // taken as a byte
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(0u, QelGetCursorPosition(&row, &column));
    EXPECT_EQ(row, 3);
}

TEST_F(TerminalTest, PrintCutsAtTheRowEndAndKeepsTheScreenImage)
{
    StartConsole("xterm");
    Captured([] { QelClearScreen(); });
    testing::internal::CaptureStdout();
    EXPECT_EQ(0u, QelSetCursorPosition(2, 70));
    QelPrint("%s", std::string(100, 'z').c_str());
    std::string out = testing::internal::GetCapturedStdout();
    std::string expected = std::string(kEsc) + "[3;71H" + kEsc + "[0;37m" + kEsc + "[40m" + std::string(10, 'z');
    EXPECT_EQ(out, expected);
    uint8_t row = 0;
    uint8_t column = 0;
    EXPECT_EQ(0u, QelGetCursorPosition(&row, &column));
    EXPECT_EQ(column, 80);
    const QEL_SCREEN_CELL *image = _QelOsGetScreenImage();
    EXPECT_EQ(image[2 * 80 + 79].Character, 'z');
    EXPECT_EQ(image[2 * 80 + 69].Character, ' ');
    testing::internal::CaptureStdout();
    QelPrint("more");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string(kEsc) + "[0;37m" + kEsc + "[40m");
}

TEST_F(TerminalTest, FrameCharactersFollowTheTerminalType)
{
    struct Case {
        const char *Term;
        std::string Corner;
        std::string Side;
    };
    const Case cases[] = {
        {"ansi", "-", "|"},
        {"xterm", std::string(kEsc) + "(0l" + kEsc + "(B", std::string(kEsc) + "(0x" + kEsc + "(B"},
        {nullptr, std::string(kEsc) + "(0l" + kEsc + "(B", std::string(kEsc) + "(0x" + kEsc + "(B"},
        {"ansi-long", std::string(kEsc) + "(0l" + kEsc + "(B", std::string(kEsc) + "(0x" + kEsc + "(B"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Term == nullptr ? "no TERM" : c.Term);
        QelResetLayerStateForTest();
        StartConsole(c.Term);
        Captured([] { QelClearScreen(); });
        testing::internal::CaptureStdout();
        QelPrint("%c%c", 0xC9, 0xBA);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out, std::string(kEsc) + "[0;37m" + kEsc + "[40m" + c.Corner + c.Side);
        EXPECT_EQ(_QelOsGetScreenImage()[0].Character, 0xC9);  // kept untranslated
    }
}

TEST_F(TerminalTest, ClearScreenWritesTheEscapeSequence)
{
    StartConsole("xterm", false);
    EXPECT_EQ(Captured([] { QelClearScreen(); }), std::string(kEsc) + "[H" + kEsc + "[2J");
    QelResetLayerStateForTest();
    StartConsole("xterm");
    EXPECT_EQ(0u, QelSetForegroundColor(2));
    std::string out = Captured([] {
        EXPECT_EQ(0u, QelSetForegroundColor(2));
        QelClearScreen();
    });
    EXPECT_EQ(out, std::string(kEsc) + "[0;32m" + kEsc + "[2J" + kEsc + "[1;1H");
    EXPECT_EQ(_QelOsGetScreenImage()[49 * 80 + 79].Foreground, 2u);
    EXPECT_EQ(_QelOsGetScreenImage()[49 * 80 + 79].Character, ' ');
}

TEST_F(TerminalTest, RestoreScreenRedrawsEveryCell)
{
    StartConsole("xterm");
    EXPECT_EQ(QelRestoreScreen(nullptr), KEP_INVALID_PARAMETER);
    std::vector<QEL_SCREEN_CELL> image(25 * 80);
    for (size_t i = 0; i < image.size(); i++) {
        image[i] = {static_cast<uint32_t>(i % 16), static_cast<uint32_t>(i % 8), static_cast<uint8_t>('A' + i % 26)};
    }
    testing::internal::CaptureStdout();
    EXPECT_EQ(QelRestoreScreen(image.data()), 0u);
    std::string out = testing::internal::GetCapturedStdout();
    // The last cell drawn is the first row's last column.
    EXPECT_NE(out.rfind(std::string(kEsc) + "[1;80H"), std::string::npos);
    EXPECT_GT(out.rfind(std::string(kEsc) + "[1;80H"), out.rfind(std::string(kEsc) + "[25;1H"));
    const QEL_SCREEN_CELL *kept = _QelOsGetScreenImage();
    for (size_t i = 0; i < image.size(); i++) {
        ASSERT_EQ(kept[i].Character, image[i].Character) << i;
        ASSERT_EQ(kept[i].Foreground, image[i].Foreground) << i;
        ASSERT_EQ(kept[i].Background, image[i].Background) << i;
    }
}

TEST_F(TerminalTest, CloseSendsTheExitColours)
{
    StartConsole("xterm");
    EXPECT_EQ(0u, QelSetForegroundColor(4));
    testing::internal::CaptureStdout();
    EXPECT_EQ(QelCloseConsole(true), 0u);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string(kEsc) + "[0;37m" + kEsc + "[40m" + kEsc + "c");
}
