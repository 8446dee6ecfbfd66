// The update library's log, debug print, debug log and progress indicators.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "kepos_debug.h"
#include "kepos_time.h"
#include "vud_log.h"
#include "vud_test_support.h"

namespace {

using vudtest::LogCapture;
using vudtest::TempFile;

// Drives the library's message, debug and progress output and compares the exact text that reaches
// a captured log, the console or a file. Log flags, prefixes, debug masks and the progress range
// are state inside the library, so the fixture resets it before and after each test to keep one
// test's settings out of the next. LogCapture collects log text, and its argument sets the debug
// mask. DebugLogTest builds on the same reset and adds a scratch working directory and a cleared
// environment, because the debug log is created in the current directory and is controlled by
// environment variables.
class LogTest : public ::testing::Test {
protected:
    void SetUp() override { vudtest::ResetLibraryState(); }
    void TearDown() override { vudtest::ResetLibraryState(); }
};

TEST_F(LogTest, LevelsCarryTheirPrefixes)
{
    LogCapture log;
    VudLogMessage(VUD_LOG_ERROR, "Bad %d.\n", 1);
    VudLogMessage(VUD_LOG_WARNING, "Careful.\n");
    VudLogMessage(VUD_LOG_INFO, "Note.\n");
    VudLogMessage(VUD_LOG_PLAIN, "Plain.\n");
    // A level outside the known ones is still written, just without a prefix.
    VudLogMessage(9, "Other.\n");
    EXPECT_EQ(log.Text(), "Error:   Bad 1.\nWarning: Careful.\nNote.\nPlain.\nOther.\n");
}

TEST_F(LogTest, DebugPrintOnlyWithMaskBitZero)
{
    {
        LogCapture log(0);
        VudDebugPrint("hidden\n");
        EXPECT_EQ(log.Text(), "");
    }
    {
        LogCapture log(VUD_DEBUG_PRINT);
        VudDebugPrint("shown %s\n", "here");
        // The VPD variant depends on the same mask bit and puts its own tag in front.
        VudVpdDebugPrint("field %d\n", 3);
        EXPECT_EQ(log.Text(), "shown here\nVPD: field 3\n");
    }
}

TEST_F(LogTest, TimePrefixesWithMaskBit31)
{
    LogCapture log(VUD_DEBUG_PRINT | VUD_DEBUG_TIME_PREFIX);
    VudDebugPrint("step\n");
    VudLogMessage(VUD_LOG_ERROR, "failed\n");
    std::string text = log.Text();
    // rfind with position 0 is a starts-with test. The digits after the last dot differ from run
    // to run, so they are left out.
    EXPECT_EQ(text.rfind("SD00.00.00.", 0), 0u) << text;
    EXPECT_NE(text.find(": PD00.00.00."), std::string::npos) << text;
    // The level prefix comes before the time stamp, not after it.
    EXPECT_NE(text.find("Error:   SD00.00."), std::string::npos) << text;
}

TEST_F(LogTest, TimePrefixNeedsRoom)
{
    // 64 bytes is one too few and 65 is just enough, so the pair pins the exact limit.
    char small[64];
    EXPECT_EQ(_VudGetTimePrefix(VUD_TIME_SINCE_START, small, sizeof(small)), 101u);
    char room[65];
    EXPECT_EQ(_VudGetTimePrefix(VUD_TIME_SINCE_START, room, sizeof(room)), 0u);
}

TEST_F(LogTest, ElapsedTimeSplit)
{
    uint64_t perMillisecond = KepGetTimeStampsPerMillisecond();
    uint32_t h = 0, m = 0, s = 0, ms = 0;
    // The input is built from the clock's own rate, so the test holds at any rate. The factor is
    // 7,200,000 + 180,000 + 4,000 + 5 = 7,384,005 milliseconds, or 2 h 3 min 4 s 5 ms.
    _VudSplitElapsedTime(perMillisecond * (2 * 3600000ull + 3 * 60000ull + 4 * 1000ull + 5), &h, &m, &s, &ms);
    EXPECT_EQ(h, 2u);
    EXPECT_EQ(m, 3u);
    EXPECT_EQ(s, 4u);
    EXPECT_EQ(ms, 5u);
}

TEST_F(LogTest, LogFileOpenModes)
{
    TempFile file("old\n", "run.log");
    EXPECT_EQ(VudOpenLogFile(file.Path().c_str()), 1u);  // no open mode set
    VudSetLogFlags(VUD_LOG_FLAG_APPEND);
    VudSetLogPrefixes("Tool header", nullptr, nullptr, nullptr);
    ASSERT_EQ(VudOpenLogFile(file.Path().c_str()), 0u);
    EXPECT_FALSE(VudIsLogOnConsole());
    VudLogMessage(VUD_LOG_PLAIN, "new\n");
    EXPECT_EQ(VudCloseLogFile(), 0u);
    // Append mode keeps the old line. The header was set without an ending, and the library adds
    // the full stop and the line break.
    EXPECT_EQ(vudtest::ReadWhole(file.Path()), "old\nTool header.\nnew\n");

    VudSetLogFlags(VUD_LOG_FLAG_WRITE);
    ASSERT_EQ(VudOpenLogFile(file.Path().c_str()), 0u);
    EXPECT_EQ(VudCloseLogFile(), 0u);
    // Write mode drops the earlier content, and the header appears again although it was set only
    // once.
    EXPECT_EQ(vudtest::ReadWhole(file.Path()), "Tool header.\n");

    EXPECT_EQ(VudOpenLogFile((file.Directory() + "/missing/x.log").c_str()), 7u);
    EXPECT_EQ(VudOpenLogFile(""), 0u);
    EXPECT_TRUE(VudIsLogOnConsole());
    EXPECT_EQ(VudCloseLogFile(), 0u);
}

TEST_F(LogTest, LogFileIsNotOpenedThroughASymbolicLink)
{
    TempFile target("precious\n", "target.txt");
    std::string link = target.Directory() + "/link.log";
    ASSERT_EQ(symlink(target.Path().c_str(), link.c_str()), 0);
    // Write mode empties an existing file, so a link that was followed would show as lost content
    // in the target.
    VudSetLogFlags(VUD_LOG_FLAG_WRITE);
    EXPECT_EQ(VudOpenLogFile(link.c_str()), 7u);
    EXPECT_EQ(vudtest::ReadWhole(target.Path()), "precious\n");
    unlink(link.c_str());
}

TEST_F(LogTest, MessagesWithoutALogReachNoConsole)
{
    testing::internal::CaptureStdout();
    // Even an error is dropped while no log is open; it does not fall back to the console.
    VudLogMessage(VUD_LOG_ERROR, "unseen\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// The bar is 50 cells wide, one per 2 percent: 22 on each side of the six-character label. The
// percentage is first mapped into the range, so 50 percent of 50 to 100 is 75, and the arrow lands
// in cell 37, the ninth behind the label. At 50 percent cell 25 lies under the label and no arrow
// shows. Input above 100 counts as 100.
TEST_F(LogTest, ProgressBar)
{
    struct Case {
        uint32_t start, end, percent;
        std::string expected;
    } cases[] = {
        {0, 100, 0, "\r|>.....................[  0%]......................|"},
        {0, 100, 100, "\r|======================[100%]======================|"},
        {0, 100, 250, "\r|======================[100%]======================|"},
        {0, 100, 90, "\r|======================[ 90%]================>.....|"},
        {0, 100, 50, "\r|======================[ 50%]......................|"},
        {50, 100, 50, "\r|======================[ 75%]========>.............|"},
        {0, 50, 100, "\r|======================[ 50%]......................|"},
    };
    ASSERT_EQ(VudOpenLogFile(""), 0u);
    for (const Case &test : cases) {
        VudSetProgressRange(test.start, test.end);
        // Each case is captured separately, because a bar begins with a carriage return and has no
        // line break to part it from the next.
        testing::internal::CaptureStdout();
        VudShowProgress(test.percent);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), test.expected) << test.percent;
    }
    VudResetProgressRange();
    testing::internal::CaptureStdout();
    VudEndProgressLine();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\n");
}

TEST_F(LogTest, SpinnerTurnsInsteadOfConsoleMessages)
{
    ASSERT_EQ(VudOpenLogFile(""), 0u);
    testing::internal::CaptureStdout();
    VudStartProgressIndicator();
    // While the spinner runs, a message turns it one step instead of being printed. Each step ends
    // in a backspace so that the next one overwrites it; the fourth leaves a star behind and
    // starts on the following cell.
    for (int i = 0; i < 4; i++) {
        VudLogMessage(VUD_LOG_INFO, "held back\n");
    }
    VudStopProgressIndicator();
    VudLogMessage(VUD_LOG_PLAIN, "shown\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[..........]\b\b\b\b\b\b\b\b\b\b\b|\b+\b*\b*-\bshown\n");
}

TEST_F(LogTest, SystemLogSinkStaysClosedUntilOpened)
{
    LogCapture log(VUD_DEBUG_PRINT);
    VudSyslog(VUD_LOG_ERROR, nullptr);
    // The null format is reported in the normal log, even though the system log has not been
    // opened yet.
    EXPECT_EQ(log.Text(), "Invalid input parameter.");
    VudSyslog(VUD_LOG_ERROR, "nothing happens %d", 1);
    _VudOpenSyslog("flashwright");
    VudSyslog(VUD_LOG_WARNING, "written %d", 2);
    _VudCloseSyslog();
    _VudCloseSyslog();
}

class DebugLogTest : public LogTest {
protected:
    void SetUp() override
    {
        LogTest::SetUp();
        // mkdtemp writes the generated name over the X characters, so the pattern must be a
        // writable array.
        char pattern[] = "/tmp/vuddebuglogXXXXXX";
        directory_ = mkdtemp(pattern);
        // With a null buffer getcwd allocates the string itself, so it is copied and then freed.
        char *current = getcwd(nullptr, 0);
        previous_ = current;
        std::free(current);
        ASSERT_EQ(chdir(directory_.c_str()), 0);
        // Variables inherited from the shell that runs the tests would otherwise open a log of
        // their own.
        unsetenv("VUD_DEBUGLOG");
        unsetenv("MOX_DEBUG_LOG");
        // Has to equal the name the library builds, process id included. It is relative and so
        // resolves inside the scratch directory.
        logName_ = "romsmith_" + std::to_string(getpid()) + ".log";
    }
    void TearDown() override
    {
        (void)KepCloseDebugLogFile();
        unsetenv("VUD_DEBUGLOG");
        unsetenv("MOX_DEBUG_LOG");
        // The order counts: the relative name only resolves before the change back, and rmdir
        // needs an empty directory.
        unlink(logName_.c_str());
        EXPECT_EQ(chdir(previous_.c_str()), 0);
        rmdir(directory_.c_str());
        LogTest::TearDown();
    }
    bool LogExists() const
    {
        struct stat info;
        // lstat does not follow links, so a symbolic link under the log's name does not count as
        // the log.
        return lstat(logName_.c_str(), &info) == 0 && S_ISREG(info.st_mode);
    }
    std::string directory_, previous_, logName_;
};

TEST_F(DebugLogTest, NoVariableOpensNothing)
{
    EXPECT_EQ(VudOpenDebugLog(), 0u);
    EXPECT_FALSE(LogExists());
}

TEST_F(DebugLogTest, MaskFromVudDebugLog)
{
    // Blanks around the number are skipped and the digits are read as hexadecimal without 0x,
    // giving bits 31 and 0.
    setenv("VUD_DEBUGLOG", " \t80000001 ", 1);
    EXPECT_EQ(VudOpenDebugLog(), 0u);
    EXPECT_EQ(VudGetDebugMask(), 0x80000001u);
    EXPECT_TRUE(LogExists());
    // Bit 0 reaches the access layer's own mask too.
    EXPECT_NE(KepGetDebugMask() & 1u, 0u);
}

TEST_F(DebugLogTest, NotHexadecimalOpensNothing)
{
    setenv("VUD_DEBUGLOG", "zz", 1);
    EXPECT_EQ(VudOpenDebugLog(), 101u);
    EXPECT_EQ(VudGetDebugMask(), 0u);
    EXPECT_FALSE(LogExists());
}

TEST_F(DebugLogTest, AccessLayerVariableAloneOpensTheLog)
{
    // This variable opens the file but leaves the library's mask at 0, so the leveled message is
    // written there while the debug print is not.
    setenv("MOX_DEBUG_LOG", "4", 1);
    EXPECT_EQ(VudOpenDebugLog(), 0u);
    EXPECT_EQ(VudGetDebugMask(), 0u);
    EXPECT_TRUE(LogExists());
    VudSetLogPrefixes(nullptr, "Error:   ", nullptr, nullptr);
    VudLogMessage(VUD_LOG_ERROR, "leveled line\n");
    VudDebugPrint("library debug line\n");
    (void)KepCloseDebugLogFile();
    std::string text = vudtest::ReadWhole(logName_);
    EXPECT_NE(text.find("VUDLIB: Error:   leveled line"), std::string::npos) << text;
    EXPECT_EQ(text.find("library debug line"), std::string::npos) << text;
}

TEST_F(DebugLogTest, LibraryDebugLinesReachBothLogs)
{
    setenv("VUD_DEBUGLOG", "1", 1);
    ASSERT_EQ(VudOpenDebugLog(), 0u);
    TempFile runLog("", "run.log");
    VudSetLogFlags(VUD_LOG_FLAG_WRITE);
    ASSERT_EQ(VudOpenLogFile(runLog.Path().c_str()), 0u);
    VudDebugPrint("library debug line %d\n", 7);
    (void)VudCloseLogFile();
    (void)KepCloseDebugLogFile();
    // The same line gets the VUDLIB tag in the debug log only; the run log holds it bare. Both
    // files are closed before they are read, so no buffered text is missing.
    EXPECT_NE(vudtest::ReadWhole(logName_).find("VUDLIB: library debug line 7"), std::string::npos);
    EXPECT_EQ(vudtest::ReadWhole(runLog.Path()), "library debug line 7\n");
}

TEST_F(DebugLogTest, SymbolicLinkInPlaceOfTheLogIsRefused)
{
    // The target does not exist, so an open that followed the link would create it.
    std::string target = directory_ + "/target";
    { TempFile unused(""); }
    ASSERT_EQ(symlink(target.c_str(), logName_.c_str()), 0);
    setenv("VUD_DEBUGLOG", "1", 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(VudOpenDebugLog(), 104u);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Can't open debuglog file " + logName_ + ".\n");
    struct stat info;
    EXPECT_NE(stat(target.c_str(), &info), 0);  // nothing created behind the link
}

}  // namespace
