#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include "kepos_file.h"
#include "kepos_io.h"
#include "kepos_memory.h"
#include "kepos_shell.h"
#include "kepos_string.h"
#include "kepos_system.h"
#include "kepos_thread.h"
#include "kepos_time.h"
#include "sim_control.h"

namespace {
class OsServices : public ::testing::Test {
protected:
    void SetUp() override
    {
        _KepResetOsServicesStateForTest();
        SimShellClearAnswers();
        SimClockUseVirtual(true);
        char pattern[] = "/tmp/kepossXXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        folder_ = pattern;
    }

    void TearDown() override
    {
        _KepResetOsServicesStateForTest();
        SimClockUseVirtual(false);
        SimShellClearAnswers();
        std::filesystem::remove_all(folder_);
    }

    std::string Path(const char *name) const { return folder_ + "/" + name; }

    std::string folder_;
};
} // namespace

TEST(StringHelpers, CopyFollowsStrncpyWithinTheBuffer)
{
    char buffer[9];
    std::memset(buffer, 'X', sizeof(buffer));
    EXPECT_EQ(buffer, KepStringCopySafe(buffer, 8, "abcdefghij", 20));
    EXPECT_EQ(0, std::memcmp(buffer, "abcdefgX", 8)); // seven letters, no terminator

    std::memset(buffer, 'X', sizeof(buffer));
    EXPECT_EQ(nullptr, KepStringCopySafe(buffer, 8, "abc", 0));
    EXPECT_EQ(nullptr, KepStringCopySafe(buffer, 0, "abc", 4));
    EXPECT_EQ(nullptr, KepStringCopySafe(nullptr, 8, "abc", 4));
    EXPECT_EQ(nullptr, KepStringCopySafe(buffer, 8, nullptr, 4));
    EXPECT_EQ('X', buffer[0]);

    EXPECT_EQ(buffer, KepStringCopySafe(buffer, 8, "ab", 5));
    EXPECT_EQ(0, std::memcmp(buffer, "ab\0\0\0XXX", 8)); // zero-filled up to the count
}

TEST(StringHelpers, ConcatenateNeverPassesSizeMinusOne)
{
    char buffer[7] = "abc";
    buffer[6] = 'Z';
    EXPECT_EQ(buffer, KepStringConcatenateSafe(buffer, 6, "defgh", 10));
    EXPECT_STREQ("abcde", buffer);
    EXPECT_EQ('Z', buffer[6]);

    char small[8] = "ab";
    EXPECT_STREQ("abx", KepStringConcatenateSafe(small, sizeof(small), "xyz", 1));
    EXPECT_EQ(nullptr, KepStringConcatenateSafe(small, sizeof(small), "xyz", 0));
    EXPECT_EQ(nullptr, KepStringConcatenateSafe(small, 0, "xyz", 3));
    EXPECT_EQ(nullptr, KepStringConcatenateSafe(nullptr, 8, "xyz", 3));
    EXPECT_STREQ("abx", small);

    char full[4] = {'a', 'b', 'c', 'd'}; // no terminator inside the size
    EXPECT_STREQ("abc", KepStringConcatenateSafe(full, sizeof(full), "e", 1));
}

TEST(StringHelpers, FormattingScanningAndMemoryCopies)
{
    char buffer[8];
    EXPECT_EQ(20, KepPrintStringFormattedSafe(buffer, sizeof(buffer), "%s", "abcdefghijklmnopqrst"));
    EXPECT_STREQ("abcdefg", buffer);
    EXPECT_EQ(-1, KepPrintStringFormattedSafe(nullptr, 8, "x"));
    EXPECT_EQ(-1, KepPrintStringFormattedSafe(buffer, 0, "x"));

    int value = 0;
    EXPECT_EQ(1, KepScanFormattedString("42", "%d", &value));
    EXPECT_EQ(42, value);
    EXPECT_EQ(-1, KepScanFormattedString(nullptr, "%d", &value));
    EXPECT_EQ(0, KepScanFormattedFile(nullptr, "%d", &value));

    uint8_t destination[4] = {};
    const uint8_t source[6] = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(destination, KepMemoryCopySafe(destination, sizeof(destination), source, sizeof(source)));
    EXPECT_EQ(4, destination[3]);
    uint8_t partial[4] = {9, 9, 9, 9};
    KepMemoryCopySafe(partial, sizeof(partial), source, 2);
    EXPECT_EQ(9, partial[2]);
    EXPECT_EQ(nullptr, KepMemoryCopySafe(nullptr, 4, source, 4));
    EXPECT_EQ(nullptr, KepMemoryCopySafe(destination, 4, nullptr, 4));

    char text[] = "a,b;c";
    EXPECT_STREQ("a", KepStringTokenize(text, ",;"));
    EXPECT_STREQ("b", KepStringTokenize(nullptr, ",;"));
}

TEST(StringHelpers, EndsWith)
{
    const struct {
        const char *Text;
        const char *Ending;
        bool Result;
    } cases[] = {{"vmnic0", "nic0", true}, {"vmnic0", "vmnic0", true}, {"vmnic0", "", false},
                 {"", "", false},          {"nic", "vmnic", false},    {"vmnic0", "nic1", false}};
    for (const auto &c : cases) {
        EXPECT_EQ(c.Result, _KepStringEndsWith(c.Text, c.Ending)) << c.Text << "/" << c.Ending;
    }
    EXPECT_FALSE(_KepStringEndsWith(nullptr, "a"));
}

TEST(Allocator, ZeroFilledBlocksAndNullFree)
{
    auto *block = static_cast<uint8_t *>(KEP_ALLOCATE(64));
    ASSERT_NE(nullptr, block);
    for (int i = 0; i < 64; i++) {
        EXPECT_EQ(0, block[i]);
    }
    KEP_FREE(block);
    KEP_FREE(nullptr);
}

TEST_F(OsServices, OpenFileRefusesDirectoriesAndSymbolicLinks)
{
    EXPECT_EQ(nullptr, KepOpenFile(folder_.c_str(), "r"));
    EXPECT_EQ(nullptr, KepOpenFile(Path("missing.txt").c_str(), "r"));
    EXPECT_EQ(nullptr, KepOpenFile(nullptr, "r"));
    EXPECT_EQ(nullptr, KepOpenFile(Path("x").c_str(), "q"));

    FILE *created = KepOpenFile(Path("new.log").c_str(), "a");
    ASSERT_NE(nullptr, created);
    std::fputs("one\n", created);
    EXPECT_EQ(0, KepCloseFile(created));
    FILE *appended = KepOpenFile(Path("new.log").c_str(), "a");
    ASSERT_NE(nullptr, appended);
    std::fputs("two\n", appended);
    KepCloseFile(appended);

    FILE *reading = KepOpenFile(Path("new.log").c_str(), "r");
    ASSERT_NE(nullptr, reading);
    char first[8] = {};
    char second[8] = {};
    EXPECT_EQ(2, KepScanFormattedFile(reading, "%7s %7s", first, second));
    EXPECT_STREQ("one", first);
    EXPECT_STREQ("two", second);
    KepCloseFile(reading);

    std::filesystem::create_symlink(Path("new.log"), Path("link.log"));
    EXPECT_EQ(nullptr, KepOpenFile(Path("link.log").c_str(), "a"));
    EXPECT_EQ(nullptr, KepOpenFile(Path("link.log").c_str(), "w"));
    std::filesystem::create_symlink(Path("absent.log"), Path("dangling.log"));
    EXPECT_EQ(nullptr, KepOpenFile(Path("dangling.log").c_str(), "a"));
    EXPECT_FALSE(std::filesystem::exists(Path("absent.log")));
    EXPECT_EQ(8u, std::filesystem::file_size(Path("new.log")));

    FILE *truncated = KepOpenFile(Path("new.log").c_str(), "w+");
    ASSERT_NE(nullptr, truncated);
    KepCloseFile(truncated);
    EXPECT_EQ(0u, std::filesystem::file_size(Path("new.log")));
    EXPECT_EQ(0, KepCloseFile(nullptr));
}

// Only regular files open, and without blocking: a FIFO with a writer held
// open here (so that a blocking open would succeed) and a device are refused
// in every mode.
TEST_F(OsServices, OpenFileRefusesWhatIsNotARegularFile)
{
    ASSERT_EQ(0, mkfifo(Path("fifo").c_str(), 0600));
    int end = open(Path("fifo").c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(end, 0);
    for (const char *mode : {"r", "rb", "w", "a", "w+"}) {
        SCOPED_TRACE(mode);
        FILE *stream = KepOpenFile(Path("fifo").c_str(), mode);
        EXPECT_EQ(nullptr, stream);
        if (stream != nullptr) {
            KepCloseFile(stream);
        }
        EXPECT_EQ(nullptr, KepOpenFile("/dev/null", mode));
    }
    close(end);
    EXPECT_EQ(nullptr, KepOpenFile(Path("fifo").c_str(), "r"));  // no writer now: still no wait
}

// An output never reaches another name's content: a file with a second hard
// link, or of another owner, is refused for writing before anything is
// truncated, and still opens for reading.
TEST_F(OsServices, OpenFileForWritingRefusesLinkedAndForeignFiles)
{
    std::ofstream(Path("victim")) << "precious\n";
    ASSERT_EQ(0, link(Path("victim").c_str(), Path("hard.log").c_str()));
    for (const char *mode : {"w", "wb", "a", "w+"}) {
        SCOPED_TRACE(mode);
        EXPECT_EQ(nullptr, KepOpenFile(Path("hard.log").c_str(), mode));
    }
    EXPECT_EQ(9u, std::filesystem::file_size(Path("victim")));
    FILE *reading = KepOpenFile(Path("hard.log").c_str(), "r");
    EXPECT_NE(nullptr, reading);
    KepCloseFile(reading);

    std::ofstream(Path("foreign.log")) << "theirs\n";
    if (chown(Path("foreign.log").c_str(), geteuid() + 4242, static_cast<gid_t>(-1)) != 0) {
        GTEST_SKIP() << "cannot give a file to another user here";
    }
    EXPECT_EQ(nullptr, KepOpenFile(Path("foreign.log").c_str(), "w"));
    EXPECT_EQ(nullptr, KepOpenFile(Path("foreign.log").c_str(), "a"));
    EXPECT_EQ(7u, std::filesystem::file_size(Path("foreign.log")));
}

TEST_F(OsServices, EnvironmentValueIsCopiedOnlyWhenShorterThanTheBuffer)
{
    const struct {
        const char *Value;
        const char *Expected; // bytes of the 8-byte buffer, pre-filled with 'X'
    } cases[] = {
        {"abcdef", "abcdef\0X"},   // size - 2: copied with its terminator
        {"abcdefg", "abcdefgX"},   // size - 1: its characters, no terminator
        {"abcdefgh", "XXXXXXXX"},  // size: nothing copied
        {"abcdefghij", "XXXXXXXX"},
    };
    for (const auto &c : cases) {
        setenv("KEP_TEST_VALUE", c.Value, 1);
        char buffer[8];
        std::memset(buffer, 'X', sizeof(buffer));
        const char *value = KepGetEnvironmentVariable("KEP_TEST_VALUE", buffer, sizeof(buffer));
        ASSERT_NE(nullptr, value);
        EXPECT_STREQ(c.Value, value);
        EXPECT_EQ(0, std::memcmp(c.Expected, buffer, sizeof(buffer))) << c.Value;
    }
    EXPECT_STREQ("abcdefghij", KepGetEnvironmentVariable("KEP_TEST_VALUE", nullptr, 0));
    unsetenv("KEP_TEST_VALUE");
    EXPECT_EQ(nullptr, KepGetEnvironmentVariable("KEP_TEST_VALUE", nullptr, 0));
    EXPECT_EQ(nullptr, KepGetEnvironmentVariable(nullptr, nullptr, 0));

    const struct {
        const char *Value;
        bool Enabled;
    } esxcli[] = {{"TRUE", true}, {"true", false}, {"TRUE ", false}, {"TRUEXXXXXXXXXXXXXXXXXXXX", false}};
    for (const auto &c : esxcli) {
        setenv("MOX_CHECK_ESXCLI", c.Value, 1);
        EXPECT_EQ(c.Enabled, _KepIsEsxcliCheckEnabled()) << c.Value;
    }
    unsetenv("MOX_CHECK_ESXCLI");
    EXPECT_FALSE(_KepIsEsxcliCheckEnabled());
}

TEST_F(OsServices, CurrentShellSelectsTheRedirection)
{
    const struct {
        const char *Answer;
        const char *Shell;
        const char *Ran;
    } cases[] = {
        {"-tcsh\n", "/bin/tcsh", "vmkload_mod -l > & /dev/null"},
        {"sh\n", "/bin/sh", "vmkload_mod -l > /dev/null 2>&1"},
        {"-bash\n", "/bin/sh", "vmkload_mod -l > /dev/null 2>&1"},
        {"", "/bin/sh", "vmkload_mod -l > /dev/null 2>&1"},
    };
    for (const auto &c : cases) {
        SimShellClearAnswers();
        SimShellSetAnswer("echo $0", 0, c.Answer);
        SimShellSetAnswer(c.Ran, 0, "");
        EXPECT_STREQ(c.Shell, _KepGetCurrentShell()) << c.Answer;
        EXPECT_EQ(KEP_SUCCESS, _KepSilentCommand("vmkload_mod -l", KEP_STATUS_MOX_CANNOT_LOAD)) << c.Answer;
        std::vector<std::string> history = SimShellHistory();
        ASSERT_EQ(3u, history.size());
        EXPECT_EQ(c.Ran, history[2]);
    }
    // A long shell word is read within its buffer.
    SimShellClearAnswers();
    SimShellSetAnswer("echo $0", 0, std::string(300, 'a') + "\n");
    EXPECT_STREQ("/bin/sh", _KepGetCurrentShell());
}

TEST_F(OsServices, SilentCommandReportsTheCallersFailureStatus)
{
    SimShellSetAnswer("echo $0", 0, "sh\n");
    SimShellSetAnswer("vmkload_mod x > /dev/null 2>&1", 1, "");
    EXPECT_EQ(KEP_STATUS_MOX_CANNOT_LOAD, _KepSilentCommand("vmkload_mod x", KEP_STATUS_MOX_CANNOT_LOAD));
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepSilentCommand(nullptr, KEP_STATUS_MOX_CANNOT_LOAD));
}

TEST_F(OsServices, ScanResponseReadsTheCommandOutput)
{
    SimShellSetAnswer("esxcli network nic list | grep 0000:03:00.0", 0, "vmnic3 0000:03:00.0 teskn Up\n");
    char name[16] = {};
    char driver[16] = {};
    EXPECT_EQ(KEP_SUCCESS,
              _KepScanResponseOfCommand("esxcli network nic list | grep 0000:03:00.0",
                                        KEP_STATUS_INTERFACE_NAME_NOT_FOUND, "%15s %*s %15s", name, driver));
    EXPECT_STREQ("vmnic3", name);
    EXPECT_STREQ("teskn", driver);

    SimShellSetAnswer("empty", 1, "");
    EXPECT_EQ(KEP_STATUS_INTERFACE_NAME_NOT_FOUND,
              _KepScanResponseOfCommand("empty", KEP_STATUS_INTERFACE_NAME_NOT_FOUND, "%15s", name));
    SimShellSetAnswer("words", 0, "abc\n");
    int number = -1;
    EXPECT_EQ(KEP_SUCCESS, _KepScanResponseOfCommand("words", KEP_STATUS_INTERFACE_NAME_NOT_FOUND, "%d", &number));
    EXPECT_EQ(-1, number);
    EXPECT_EQ(KEP_INVALID_PARAMETER,
              _KepScanResponseOfCommand(nullptr, KEP_STATUS_INTERFACE_NAME_NOT_FOUND, "%d", &number));
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepScanResponseOfCommand("words", KEP_STATUS_INTERFACE_NAME_NOT_FOUND, nullptr));
}

TEST_F(OsServices, DelaysWaitThroughTheClockAndCalibrationIsCached)
{
    uint64_t start = SimClockNow();
    KepDelayMicroseconds(5000000); // 5e9 ns taken modulo 2^32
    EXPECT_EQ(705032704ull + 1, SimClockNow() - start);
    start = SimClockNow();
    KepDelayMilliseconds(0);
    EXPECT_EQ(1u, SimClockWaitCount());
    EXPECT_EQ(start, SimClockNow());
    // A millisecond wait is one step of the clock, to one deadline.
    KepDelayMilliseconds(3);
    EXPECT_EQ(2u, SimClockWaitCount());
    EXPECT_EQ(3000000ull + 1, SimClockNow() - start);

    EXPECT_EQ(1000000u, KepGetTimeStampsPerMillisecond());
    uint64_t waits = SimClockWaitCount();
    EXPECT_EQ(1000000u, KepGetTimeStampsPerMillisecond());
    EXPECT_EQ(1000u, KepGetTimeStampsPerMicrosecond());
    EXPECT_EQ(waits + 1, SimClockWaitCount());
    EXPECT_EQ(SimClockNow(), KepGetTimeStamp());
}

namespace {
int g_firstCalls = 0;
int g_secondCalls = 0;
void FirstCallback(void *data) { g_firstCalls += *static_cast<int *>(data); }
void SecondCallback(void *) { g_secondCalls++; }

itimerval ProcessTimer(void)
{
    itimerval value = {};
    getitimer(ITIMER_REAL, &value);
    return value;
}
} // namespace

TEST_F(OsServices, TimerSlotsShareTheProcessTimer)
{
    uint32_t period = 1500;
    uint32_t id = 0;
    int step = 5;
    EXPECT_EQ(KEP_INVALID_PARAMETER, KepRegisterTimerCallback(nullptr, &period, nullptr, &id));
    EXPECT_EQ(KEP_INVALID_PARAMETER, KepRegisterTimerCallback(FirstCallback, nullptr, nullptr, &id));
    EXPECT_EQ(KEP_INVALID_PARAMETER, KepRegisterTimerCallback(FirstCallback, &period, nullptr, nullptr));

    ASSERT_EQ(KEP_SUCCESS, KepRegisterTimerCallback(FirstCallback, &period, &step, &id));
    EXPECT_EQ(1u, id);
    EXPECT_EQ(1, ProcessTimer().it_interval.tv_sec);
    EXPECT_EQ(500000, ProcessTimer().it_interval.tv_usec);

    uint32_t second = 250;
    uint32_t secondId = 0;
    ASSERT_EQ(KEP_SUCCESS, KepRegisterTimerCallback(SecondCallback, &second, nullptr, &secondId));
    EXPECT_EQ(1u, secondId);
    EXPECT_EQ(0, ProcessTimer().it_interval.tv_sec);
    EXPECT_EQ(250000, ProcessTimer().it_interval.tv_usec);
    EXPECT_EQ(KEP_STATUS_TIMER_CALLBACK_FAILED, KepRegisterTimerCallback(SecondCallback, &second, nullptr, &id));

    g_firstCalls = 0;
    g_secondCalls = 0;
    raise(SIGALRM);
    EXPECT_EQ(5, g_firstCalls);
    EXPECT_EQ(0, g_secondCalls);

    // Unregistering frees slot 0 first and waits its 500 ms part + 11 ms.
    uint64_t waits = SimClockWaitCount();
    uint64_t start = SimClockNow();
    EXPECT_EQ(KEP_SUCCESS, KepUnregisterTimerCallback(1));
    EXPECT_EQ(waits + 1, SimClockWaitCount());
    EXPECT_EQ(511000000ull + 1, SimClockNow() - start);
    EXPECT_EQ(0, ProcessTimer().it_value.tv_sec);
    EXPECT_EQ(0, ProcessTimer().it_value.tv_usec);
    raise(SIGALRM); // the empty handler takes it
    EXPECT_EQ(5, g_firstCalls);

    EXPECT_EQ(KEP_STATUS_TIMER_CALLBACK_FAILED, KepUnregisterTimerCallback(0));
    EXPECT_EQ(KEP_STATUS_TIMER_CALLBACK_FAILED, KepUnregisterTimerCallback(2));
    waits = SimClockWaitCount();
    start = SimClockNow();
    EXPECT_EQ(KEP_SUCCESS, KepUnregisterTimerCallback(1));
    EXPECT_EQ(waits + 1, SimClockWaitCount());
    EXPECT_EQ(261000000ull + 1, SimClockNow() - start);
    EXPECT_EQ(KEP_STATUS_TIMER_CALLBACK_FAILED, KepUnregisterTimerCallback(1));
}

TEST_F(OsServices, ResetStopsARunningTimer)
{
    uint32_t period = 2000;
    uint32_t id = 0;
    ASSERT_EQ(KEP_SUCCESS, KepRegisterTimerCallback(SecondCallback, &period, nullptr, &id));
    _KepResetOsServicesStateForTest();
    EXPECT_EQ(0, ProcessTimer().it_value.tv_sec);
    EXPECT_EQ(0, ProcessTimer().it_value.tv_usec);
    ASSERT_EQ(KEP_SUCCESS, KepRegisterTimerCallback(SecondCallback, &period, nullptr, &id));
    uint32_t other = 0;
    ASSERT_EQ(KEP_SUCCESS, KepRegisterTimerCallback(SecondCallback, &period, nullptr, &other));
    _KepClearOsServiceState();
    ASSERT_EQ(KEP_SUCCESS, KepRegisterTimerCallback(SecondCallback, &period, nullptr, &id));
}

namespace {
int g_routineCalls = 0;
void Routine(void *argument)
{
    g_routineCalls++;
    EXPECT_EQ(0, KepIsThreadRunning(static_cast<KEP_THREAD *>(argument)));
}
} // namespace

TEST_F(OsServices, MutexesThreadsAndSystemQueries)
{
    KEP_MUTEX mutex;
    KepInitializeMutex(&mutex);
    EXPECT_EQ(KEP_SUCCESS, KepAcquireMutex(&mutex));
    KepReleaseMutex(&mutex);
    KepUninitializeMutex(&mutex);
    EXPECT_EQ(KEP_INVALID_PARAMETER, KepAcquireMutex(nullptr));

    KEP_THREAD thread = {};
    thread.Running = 1;
    g_routineCalls = 0;
    EXPECT_EQ(KEP_SUCCESS, KepCreateThread(Routine, &thread, &thread));
    EXPECT_EQ(1, g_routineCalls);
    EXPECT_EQ(&thread, thread.Argument);
    EXPECT_EQ(0, KepIsThreadRunning(&thread));
    EXPECT_EQ(0, KepIsThreadRunning(nullptr));
    EXPECT_EQ(KEP_INVALID_PARAMETER, KepCreateThread(nullptr, nullptr, &thread));
    EXPECT_EQ(KEP_INVALID_PARAMETER, KepCreateThread(Routine, nullptr, nullptr));

    uint32_t capabilities = 0;
    EXPECT_EQ(KEP_SUCCESS, KepGetConsoleCapabilities(&capabilities));
    EXPECT_EQ(0x1Bu, capabilities);
    EXPECT_EQ(KEP_SUCCESS, KepGetConsoleCapabilities(nullptr));
    EXPECT_GE(KepGetProcessorCount(), 1u);

    EXPECT_EQ(0u, KepReadPort8(0x3F8));
    EXPECT_EQ(0u, KepReadPort16(0x3F8));
    EXPECT_EQ(0u, KepReadPort32(0x3F8));
    KepWritePort32(0x3F8, 1);
    EXPECT_FALSE(KepIsIoPortAccessSupported());
    EXPECT_EQ(KEP_SUCCESS, KepCheckIoPortAddress(0x3F8));
}

TEST_F(OsServices, ClearScreenWritesTheEscapeSequenceAndRebootGoesThroughTheShell)
{
    testing::internal::CaptureStdout();
    _KepClearScreen();
    EXPECT_EQ("\033[H\033[2J", testing::internal::GetCapturedStdout());
    EXPECT_TRUE(SimShellHistory().empty());
    _KepRebootSystem();
    ASSERT_EQ(1u, SimShellHistory().size());
    EXPECT_EQ("reboot", SimShellHistory()[0]);
}
