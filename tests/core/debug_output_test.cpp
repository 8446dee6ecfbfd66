#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "kepos_debug.h"
#include "kepos_file.h"
#include "kepos_io.h"
#include "kepos_shell.h"
#include "kepos_string.h"
#include "kepos_system.h"
#include "kepos_time.h"
#include "kepos_util.h"
#include "esxinlibrary_i.h"
#include "sim_control.h"
#include "sim_host_fixture.h"

namespace {
const char kOpening[] = "-------------Opening debuglog file-------------\n";
const char kClosing[] = "-------------Closing debuglog file-------------\n";
const char kMarker[] = "echo \"--- Enabled Debug Print ---\" >> /var/log/revazoza.log";

std::string ReadFile(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool Contains(const std::string &text, const std::string &part) { return text.find(part) != std::string::npos; }

// Runs each test in its own temporary folder (DARUDA.LOG is written to the
// current directory), on the virtual clock, with the OS sink on syslog so
// nothing reaches the host's /var/log.
class DebugOutput : public ::testing::Test {
protected:
    void SetUp() override
    {
        _KepResetOsServicesStateForTest();
        unsetenv("MOX_DEBUG_LOG");
        unsetenv("MOX_DEBUG_SYSLOG");
        SimShellClearAnswers();
        SimClockUseVirtual(true);
        ASSERT_NE(nullptr, getcwd(previous_, sizeof(previous_)));
        char pattern[] = "/tmp/kepdebugXXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        folder_ = pattern;
        ASSERT_EQ(0, chdir(folder_.c_str()));
        _KepSetDebugSyslog(true);
    }

    void TearDown() override
    {
        _KepResetOsServicesStateForTest();
        unsetenv("MOX_DEBUG_LOG");
        unsetenv("MOX_DEBUG_SYSLOG");
        SimClockUseVirtual(false);
        SimShellClearAnswers();
        EXPECT_EQ(0, chdir(previous_));
        std::filesystem::remove_all(folder_);
    }

    char previous_[PATH_MAX] = {};
    std::string folder_;
};
} // namespace

TEST_F(DebugOutput, MaskFromEnvironmentFollowsTheHexadecimalTokenRules)
{
    struct Case {
        const char *Value;
        bool Valid;
        uint32_t Mask;
    } cases[] = {
        {"0x00000040", true, 0x40},      {" \t0X00000040", true, 0x40},  {"\r\n0x00000040\n", true, 0x40},
        {"0x0000zz01", true, 0x1},       {"0xFFFFffff", true, 0xFFFFFFFF}, {"0x1", false, 0},
        {"0x0000001", false, 0},         {"0x000000001", false, 0},     {"1x00000040", false, 0},
        {"00000040xx", false, 0},        {"0x00000000", false, 0},      {"", false, 0},
        {"0x000 0040", false, 0},
    };
    for (const Case &c : cases) {
        setenv("MOX_DEBUG_LOG", c.Value, 1);
        uint32_t mask = 0xDEADBEEF;
        EXPECT_EQ(c.Valid, _KepGetDebugMaskFromEnvironment(&mask)) << c.Value;
        EXPECT_EQ(c.Valid ? c.Mask : 0xDEADBEEF, mask) << c.Value;
    }
    EXPECT_TRUE(_KepGetDebugMaskFromEnvironment(nullptr) == false);
    setenv("MOX_DEBUG_LOG", "0x00000040", 1);
    EXPECT_TRUE(_KepGetDebugMaskFromEnvironment(nullptr));
    unsetenv("MOX_DEBUG_LOG");
    EXPECT_FALSE(_KepGetDebugMaskFromEnvironment(nullptr));
}

TEST_F(DebugOutput, SyslogIsRequestedOnlyByExactTrue)
{
    const struct {
        const char *Value;
        bool Requested;
    } cases[] = {{"TRUE", true}, {"true", true}, {"True", false}, {"TRUE ", false}, {"yes", false}, {"", false}};
    for (const auto &c : cases) {
        setenv("MOX_DEBUG_SYSLOG", c.Value, 1);
        EXPECT_EQ(c.Requested, _KepIsDebugSyslogRequested()) << c.Value;
    }
    unsetenv("MOX_DEBUG_SYSLOG");
    EXPECT_FALSE(_KepIsDebugSyslogRequested());
}

TEST_F(DebugOutput, MaskStackHolds255PushesAndPopStopsAtLevelZero)
{
    KepInitializeDebugPrint(0x1);
    EXPECT_EQ(0x1u, _KepPopDebugMask());
    EXPECT_EQ(0x1u, KepGetDebugMask());
    for (uint32_t i = 1; i <= 255; i++) {
        ASSERT_EQ(KEP_SUCCESS, _KepPushDebugMask(i << 1)) << i;
    }
    EXPECT_EQ(KEP_STATUS_DEBUG_STACK_FULL, _KepPushDebugMask(0x7));
    EXPECT_EQ(255u << 1, KepGetDebugMask());
    EXPECT_EQ(255u << 1, _KepPopDebugMask());
    EXPECT_EQ(254u << 1, KepGetDebugMask());
    KepInitializeDebugPrint(0x8);
    EXPECT_EQ(0x8u, _KepPopDebugMask());
    EXPECT_EQ(0x8u, KepGetDebugMask());
}

// The quick category test of the hot paths answers as the print does after
// every change of the current mask (set, push, pop, reset) or the SDK mask.
TEST_F(DebugOutput, QuickCategoryTestFollowsEveryMaskChange)
{
    struct Step {
        const char *what;
        void (*apply)();
        uint32_t on;
        uint32_t off;
    };
    const Step steps[] = {
        {"after the reset", [] {}, 0, 0x2 | 0x40 | 0x80},
        {"initialized", [] { KepInitializeDebugPrint(0x2); }, 0x2, 0x4},
        {"pushed", [] { ASSERT_EQ(KEP_SUCCESS, _KepPushDebugMask(0x4)); }, 0x4, 0x2},
        {"popped", [] { (void)_KepPopDebugMask(); }, 0x2, 0x4},
        {"SDK mask", [] { _KepEnableSdkLog(0x40); }, 0x2 | 0x40, 0x80},
        {"pushed zero", [] { ASSERT_EQ(KEP_SUCCESS, _KepPushDebugMask(0)); }, 0x40, 0x2},
        {"reset", [] { _KepResetOsServicesStateForTest(); }, 0, 0x2 | 0x40},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.what);
        step.apply();
        for (uint32_t bit = 1; bit != 0; bit <<= 1) {
            if ((step.on & bit) != 0) {
                EXPECT_TRUE(KepDebugEnabled(bit)) << std::hex << bit;
            }
            if ((step.off & bit) != 0) {
                EXPECT_FALSE(KepDebugEnabled(bit)) << std::hex << bit;
            }
        }
    }
    _KepSetDebugSyslog(true);
}

TEST_F(DebugOutput, OutputCapabilitiesAndTheSyslogSwitch)
{
    uint32_t capabilities = 0;
    EXPECT_EQ(KEP_SUCCESS, KepGetDebugOutputCapabilities(&capabilities));
    EXPECT_EQ(27u, capabilities);
    EXPECT_EQ(KEP_DEBUG_OUTPUT_CONSOLE | KEP_DEBUG_OUTPUT_FILE | KEP_DEBUG_OUTPUT_SYSLOG,
              capabilities & (KEP_DEBUG_OUTPUT_CONSOLE | KEP_DEBUG_OUTPUT_FILE | KEP_DEBUG_OUTPUT_SYSLOG));
    EXPECT_EQ(KEP_INVALID_PARAMETER, KepGetDebugOutputCapabilities(nullptr));

    TempSimHost host;
    ASSERT_TRUE(host.Ok()) << host.Error();
    KepSetDebugSyslogOutput(true);
    _KepWriteToOsSink("a line for the system log\n");
    KepSetDebugSyslogOutput(false);
    _KepWriteToOsSink("a line for the OS log\n");
    _KepResetOsServicesStateForTest();
    KepSetDebugSyslogOutput(true);
    std::string syslog = ReadFile(host.RootPath("/var/log/syslog"));
    EXPECT_TRUE(Contains(syslog, "a line for the system log")) << syslog;
    EXPECT_FALSE(Contains(syslog, "a line for the OS log")) << syslog;
}

TEST_F(DebugOutput, PushAndPopIfEnabledCheckTheRequiredBits)
{
    KepInitializeDebugPrint(0x800);
    uint32_t level = 99;
    EXPECT_EQ(KEP_INVALID_PARAMETER, KepPushDebugMaskIfEnabled(0x800, 0x40, nullptr, true));
    EXPECT_EQ(KEP_SUCCESS, KepPushDebugMaskIfEnabled(0x1000, 0x40, &level, true));
    EXPECT_EQ(99u, level);
    EXPECT_EQ(0x800u, KepGetDebugMask());

    EXPECT_EQ(KEP_SUCCESS, KepPushDebugMaskIfEnabled(0x800, 0x40, &level, true));
    EXPECT_EQ(1u, level);
    EXPECT_EQ(0x840u, KepGetDebugMask());
    EXPECT_EQ(KEP_SUCCESS, KepPushDebugMaskIfEnabled(0x40, 0x2, &level, false));
    EXPECT_EQ(2u, level);
    EXPECT_EQ(0x2u, KepGetDebugMask());

    EXPECT_EQ(0u, KepPopDebugMaskIfEnabled(0x40, 3)); // above the current level
    // The push to level 2 was made under 0x840, which lacks 0x1000.
    EXPECT_EQ(0u, KepPopDebugMaskIfEnabled(0x1000, 2));
    EXPECT_EQ(0x2u, KepGetDebugMask());
    // Popped with the bits its push required, though the pushed mask 0x2
    // does not hold them.
    EXPECT_EQ(0x2u, KepPopDebugMaskIfEnabled(0x40, 2));
    EXPECT_EQ(0x840u, KepPopDebugMaskIfEnabled(0x800, 1));
    EXPECT_EQ(0x800u, KepGetDebugMask());
    EXPECT_EQ(0u, KepPopDebugMaskIfEnabled(0x800, 0)); // level 0 is no push
    EXPECT_EQ(0x800u, KepGetDebugMask());
}

// The family pattern: a sub-step narrows the output to one category
// without merging, and the pop with the same required bits restores the
// caller's mask instead of leaving the narrowed one in force.
TEST_F(DebugOutput, ANarrowingPushIsPoppedWithTheBitsItRequired)
{
    KepInitializeDebugPrint(0x800 | 0x18);
    uint32_t level = 0;
    ASSERT_EQ(KEP_SUCCESS, KepPushDebugMaskIfEnabled(0x800, 0x40, &level, false));
    EXPECT_EQ(0x40u, KepGetDebugMask());
    EXPECT_EQ(0x40u, KepPopDebugMaskIfEnabled(0x800, level));
    EXPECT_EQ(0x818u, KepGetDebugMask());
}

TEST_F(DebugOutput, PushIfEnabledOnAFullStackReportsTheUnchangedLevel)
{
    KepInitializeDebugPrint(0x800);
    for (int i = 0; i < 255; i++) {
        ASSERT_EQ(KEP_SUCCESS, _KepPushDebugMask(0x800));
    }
    uint32_t level = 0;
    EXPECT_EQ(KEP_STATUS_DEBUG_STACK_FULL, KepPushDebugMaskIfEnabled(0x800, 0x40, &level, true));
    EXPECT_EQ(255u, level);
    EXPECT_EQ(0x800u, KepPopDebugMaskIfEnabled(0x800, level));
}

TEST_F(DebugOutput, DebugLogFileHasOpeningAndClosingLinesAndRefusesASecondOpen)
{
    KepInitializeDebugPrint(0x40);
    EXPECT_EQ(KEP_STATUS_RESOURCE_UNAVAILABLE, KepOpenDebugLogFile(nullptr));
    EXPECT_EQ(KEP_STATUS_RESOURCE_UNAVAILABLE, KepOpenDebugLogFile("missing/dir/x.log"));
    EXPECT_FALSE(KepIsDebugLogFileOpen());
    ASSERT_EQ(KEP_SUCCESS, KepOpenDebugLogFile("debug.log"));
    EXPECT_TRUE(KepIsDebugLogFileOpen());
    EXPECT_EQ(KEP_STATUS_RESOURCE_UNAVAILABLE, KepOpenDebugLogFile("other.log"));
    EXPECT_EQ(KEP_SUCCESS, KepDebugPrint(0x40, "hello %d\n", 7));
    EXPECT_EQ(KEP_SUCCESS, KepDebugPrint(0x80, "hidden\n"));
    EXPECT_EQ(KEP_SUCCESS, KepCloseDebugLogFile());
    EXPECT_FALSE(KepIsDebugLogFileOpen());
    EXPECT_EQ(KEP_SUCCESS, KepCloseDebugLogFile());

    std::string log = ReadFile("debug.log");
    EXPECT_EQ(0u, log.find(kOpening));
    EXPECT_TRUE(Contains(log, "ffffffff:00000: =========== ENVIRONMENTAL INFO ===========\n"));
    EXPECT_TRUE(Contains(log, "     DBG mask            : 0x00000040                  \n"));
    EXPECT_TRUE(Contains(log, "     OS Type             : ESXI64E         (CORRECT)                 \n"));
    EXPECT_TRUE(Contains(log, "00000040:00000: hello 7\n"));
    EXPECT_FALSE(Contains(log, "hidden"));
    EXPECT_EQ(log.size() - (sizeof(kClosing) - 1), log.rfind(kClosing));
    EXPECT_FALSE(std::filesystem::exists("other.log"));
}

TEST_F(DebugOutput, WithBothMasksZeroNothingPrintsAndNoCalibrationRuns)
{
    ASSERT_EQ(KEP_SUCCESS, KepOpenDebugLogFile("debug.log"));
    EXPECT_EQ(KEP_SUCCESS, KepDebugPrint(0xFFFFFFFF, "never\n"));
    EXPECT_EQ(0u, SimClockWaitCount());
    (void)KepCloseDebugLogFile();
    EXPECT_EQ(std::string(kOpening) + kClosing, ReadFile("debug.log"));
}

TEST_F(DebugOutput, SdkMaskAloneEnablesALine)
{
    _KepEnableSdkLog(0x40); // switch on, but no DARUDA.LOG stream
    ASSERT_EQ(KEP_SUCCESS, KepOpenDebugLogFile("debug.log"));
    KepDebugPrint(0x40, "shared code\n");
    KepDebugPrint(0x2, "register\n");
    (void)KepCloseDebugLogFile();
    std::string log = ReadFile("debug.log");
    EXPECT_TRUE(Contains(log, "00000040:00000: shared code\n"));
    EXPECT_TRUE(Contains(log, "     SDK mask            : 0x00000040                  \n"));
    EXPECT_FALSE(Contains(log, "register"));
    EXPECT_FALSE(std::filesystem::exists("DARUDA.LOG"));
}

TEST_F(DebugOutput, ElapsedMillisecondsStartAtZeroAndWrapAt65536)
{
    KepInitializeDebugPrint(0x40);
    ASSERT_EQ(KEP_SUCCESS, KepOpenDebugLogFile("debug.log"));
    KepDebugPrint(0x40, "first\n");
    KepDelayMilliseconds(70000);
    KepDebugPrint(0x40, "later\n");
    (void)KepCloseDebugLogFile();
    std::string log = ReadFile("debug.log");
    EXPECT_TRUE(Contains(log, "00000040:00000: first\n"));
    EXPECT_TRUE(Contains(log, "00000040:04464: later\n"));
}

TEST_F(DebugOutput, LongLinesAreCutAndLocatedAndRawFormsKeepTheirLimits)
{
    KepInitializeDebugPrint(0x41);
    ASSERT_EQ(KEP_SUCCESS, KepOpenDebugLogFile("debug.log"));
    std::string text(700, 'a');
    KepDebugPrint(0x40, "%s", text.c_str());
    KepDebugPrint(0x40, "\n");
    KepDebugPrintWithLocation(0x40, "flash.c", 12, "step %d\n", 3);
    KepDebugPrintRaw("%s", text.c_str());
    KepDebugPrintRaw("\nraw line\n");
    (void)KepCloseDebugLogFile();
    std::string log = ReadFile("debug.log");
    EXPECT_TRUE(Contains(log, "00000040:00000: " + std::string(533, 'a') + "00000040:00000: \n"));
    EXPECT_TRUE(Contains(log, "00000040:00000: flash.c:12: step 3\n"));
    EXPECT_TRUE(Contains(log, "\n" + std::string(499, 'a') + "\nraw line\n"));
}

TEST_F(DebugOutput, RawPrintNeedsBitZeroOfTheDebugMaskAndSkipsTheSdkLog)
{
    ASSERT_EQ(KEP_SUCCESS, _KepOpenSdkLog());
    _KepEnableSdkLog(0x1);
    ASSERT_EQ(KEP_SUCCESS, KepOpenDebugLogFile("debug.log")); // closes DARUDA.LOG
    EXPECT_EQ(KEP_SUCCESS, KepDebugPrintRaw("not with the SDK mask\n"));
    KepInitializeDebugPrint(0x1);
    EXPECT_EQ(KEP_SUCCESS, KepDebugPrintRaw("raw %s\n", "text"));
    (void)KepCloseDebugLogFile();
    std::string log = ReadFile("debug.log");
    EXPECT_FALSE(Contains(log, "not with the SDK mask"));
    EXPECT_TRUE(Contains(log, "\nraw text\n"));
    EXPECT_FALSE(Contains(ReadFile("DARUDA.LOG"), "raw text"));
}

TEST_F(DebugOutput, OpeningTheDebugLogClosesTheSdkLog)
{
    ASSERT_EQ(KEP_SUCCESS, _KepOpenSdkLog());
    EXPECT_EQ(KEP_STATUS_RESOURCE_UNAVAILABLE, _KepOpenSdkLog());
    _KepEnableSdkLog(0x40);
    EXPECT_TRUE(_KepIsSdkLogOpen());
    KepDebugPrint(0x40, "before\n");
    ASSERT_EQ(KEP_SUCCESS, KepOpenDebugLogFile("debug.log"));
    EXPECT_FALSE(_KepIsSdkLogOpen());
    KepDebugPrint(0x40, "after\n");
    (void)KepCloseDebugLogFile();
    EXPECT_EQ(KEP_SUCCESS, _KepCloseSdkLog());

    std::string sdk = ReadFile("DARUDA.LOG");
    EXPECT_EQ(0u, sdk.find(kOpening));
    EXPECT_TRUE(Contains(sdk, "00000040:00000: before\n"));
    EXPECT_FALSE(Contains(sdk, "after"));
    EXPECT_EQ(sdk.size() - (sizeof(kClosing) - 1), sdk.rfind(kClosing));
    EXPECT_TRUE(Contains(ReadFile("debug.log"), "00000040:00000: after\n"));
}

TEST_F(DebugOutput, OsLogMarkerRunsOnlyWithoutADebugLogFile)
{
    KepInitializeDebugPrint(0x40);
    EXPECT_TRUE(SimShellHistory().empty());
    KepInitializeDebugPrint(0x20000);
    ASSERT_EQ(1u, SimShellHistory().size());
    EXPECT_EQ(kMarker, SimShellHistory()[0]);
    ASSERT_EQ(KEP_SUCCESS, KepOpenDebugLogFile("debug.log"));
    SimShellClearAnswers();
    _KepEnableSdkLog(0x20000);
    KepInitializeDebugPrint(0x20000);
    EXPECT_TRUE(SimShellHistory().empty());
}

TEST_F(DebugOutput, EnvironmentSetUpOpensTheSdkLogOrSelectsSyslog)
{
    setenv("MOX_DEBUG_LOG", "0x00004000", 1);
    _KepApplyDebugEnvironment();
    EXPECT_EQ(0x4000u, _KepGetSdkMask());
    EXPECT_TRUE(_KepIsSdkLogOpen());
    (void)_KepCloseSdkLog();
    std::string sdk = ReadFile("DARUDA.LOG");
    EXPECT_EQ(0u, sdk.find(kOpening));
    EXPECT_TRUE(Contains(sdk, "00004000:00000: Debug print enabled by system variable\n"));
    EXPECT_FALSE(Contains(sdk, "ENVIRONMENTAL INFO")); // no sink was enabled yet

    _KepResetOsServicesStateForTest();
    _KepSetDebugSyslog(true);
    std::filesystem::remove("DARUDA.LOG");
    setenv("MOX_DEBUG_SYSLOG", "true", 1);
    _KepApplyDebugEnvironment();
    EXPECT_EQ(0x4000u, _KepGetSdkMask());
    EXPECT_FALSE(_KepIsSdkLogOpen());
    EXPECT_FALSE(std::filesystem::exists("DARUDA.LOG"));

    _KepResetOsServicesStateForTest();
    _KepSetDebugSyslog(true);
    setenv("MOX_DEBUG_LOG", "0x0000004", 1);
    _KepApplyDebugEnvironment();
    EXPECT_EQ(0u, _KepGetSdkMask());
}

namespace {
KEP_STATUS VersionById(uint32_t id, char *buffer, uint32_t size)
{
    if (id == 8 || id == 3) {
        KepPrintStringFormattedSafe(buffer, size, "ver-%u", id);
        return KEP_SUCCESS;
    }
    return KEP_INVALID_PARAMETER;
}
bool Yes(void) { return true; }
bool No(void) { return false; }
KEP_STATUS MoxVersion(char *buffer, uint32_t size)
{
    KepStringCopySafe(buffer, size, "1.0.5", 6);
    return KEP_SUCCESS;
}
} // namespace

TEST_F(DebugOutput, EnvironmentBlockReportsDriversThroughTheInstalledQueries)
{
    KepInitializeDebugPrint(0x1);
    ASSERT_EQ(KEP_SUCCESS, KepOpenDebugLogFile("plain.log"));
    (void)KepCloseDebugLogFile();
    std::string plain = ReadFile("plain.log");
    EXPECT_TRUE(Contains(plain, "     Mox Driver           : NOT INSTALLED, NOT LOADED, NOT CONNECTED              \n"));
    EXPECT_FALSE(Contains(plain, "Mox driver version :"));
    EXPECT_FALSE(Contains(plain, "Legacy")); // MOX_DEBUG_LOG not set
    EXPECT_TRUE(Contains(plain, "     DORV-ENS  Version   : "));

    KEP_ENVIRONMENT_QUERIES queries = {};
    queries.IsMoxDriverInstalled = Yes;
    queries.IsMoxDriverLoaded = Yes;
    queries.IsMoxDriverConnected = No;
    queries.GetMoxDriverVersion = MoxVersion;
    queries.IsMoxDriverVersionCorrect = Yes;
    queries.GetBaseDriverVersionById = VersionById;
    _KepSetEnvironmentQueries(&queries);
    setenv("MOX_DEBUG_LOG", "0x00000001", 1);
    ASSERT_EQ(KEP_SUCCESS, KepOpenDebugLogFile("drivers.log"));
    (void)KepCloseDebugLogFile();
    std::string log = ReadFile("drivers.log");
    EXPECT_TRUE(Contains(log, "     Mox Driver           : INSTALLED, LOADED, NOT CONNECTED              \n"));
    EXPECT_TRUE(Contains(log, "     Expected Mox driver version  : 1.0.x.x       \n"));
    EXPECT_TRUE(Contains(log, "     Mox driver version : 1.0.5 (CORRECT)                   \n"));
    EXPECT_TRUE(Contains(log, "     DORV      Version   : ver-3                      \n"));
    EXPECT_TRUE(Contains(log, "     DORV  Legacy Version: A parameter was invalid                      \n"));
    EXPECT_TRUE(Contains(log, "     TESK Legacy Version: ver-8                      \n"));
    EXPECT_TRUE(Contains(log, "==========================================\n"));

    queries.GetBaseDriverVersionById = nullptr;
    _KepSetEnvironmentQueries(&queries);
    ASSERT_EQ(KEP_SUCCESS, KepOpenDebugLogFile("none.log"));
    (void)KepCloseDebugLogFile();
    EXPECT_TRUE(Contains(ReadFile("none.log"), "     Legacy drivers not available\n"));
}

TEST(DebugUtilities, OsTypeNamesArePaddedAndUnknownCodesAreNot)
{
    EXPECT_STREQ("DOS            ", _KepGetOsTypeName(1));
    EXPECT_STREQ("ESXI64E        ", _KepGetOsTypeName(18));
    EXPECT_STREQ("LINUXPPC64     ", _KepGetOsTypeName(23));
    EXPECT_STREQ("COUNT          ", _KepGetOsTypeName(25));
    EXPECT_STREQ("SOLARIS_SPARC64", _KepGetOsTypeName(29));
    int known = 0;
    for (uint32_t type = 0; type <= 40; type++) {
        std::string name = _KepGetOsTypeName(type);
        if (name != "Unknown") {
            EXPECT_EQ(15u, name.size()) << type;
            known++;
        }
    }
    EXPECT_EQ(28, known);
    EXPECT_STREQ("Unknown", _KepGetOsTypeName(0));
    EXPECT_STREQ("Unknown", _KepGetOsTypeName(24));
    EXPECT_STREQ("Unknown", _KepGetOsTypeName(30));
}

TEST(DebugUtilities, ReverseBitsRandomNumbersAndBannerYear)
{
    EXPECT_EQ(0x80u, KepReverseBits(0x1, 8));
    EXPECT_EQ(0x3u, KepReverseBits(0x6, 3));
    EXPECT_EQ(0x1u, KepReverseBits(0x80000000u, 32));
    EXPECT_EQ(0x0u, KepReverseBits(0xFF00, 8));
    for (int i = 0; i < 100; i++) {
        EXPECT_LE(KepGetRandomNumber(), 0x7FFFFFFFu);
    }
    EXPECT_STREQ("2025", KepGetBannerYear());
    EXPECT_NEAR(static_cast<double>(time(nullptr)), static_cast<double>(KepGetSystemTime()), 2.0);
}

TEST_F(DebugOutput, OsServiceFailuresAreLoggedUnderTheOsLayerCategory)
{
    KepInitializeDebugPrint(0x4000);
    ASSERT_EQ(KEP_SUCCESS, KepOpenDebugLogFile("debug.log"));
    EXPECT_EQ(0, KepCloseFile(nullptr));
    EXPECT_EQ(0u, KepReadPort16(0x3F8));
    SimShellSetAnswer("echo $0", 0, "-zsh\n");
    EXPECT_EQ(KEP_STATUS_MOX_CANNOT_LOAD, _KepSilentCommand("vmkload_mod x", KEP_STATUS_MOX_CANNOT_LOAD));
    (void)KepCloseDebugLogFile();
    std::string log = ReadFile("debug.log");
    EXPECT_TRUE(Contains(log, "00004000:00000: There was an attempt to close NULL Stream\n"));
    EXPECT_TRUE(Contains(log, "00004000:00000: KepReadPort16: Function is not supported in the OS\n"));
    EXPECT_TRUE(Contains(log, "00004000:00000: _KepGetCurrentShell: ERROR - unknown shell: -zsh\n"));
    EXPECT_TRUE(Contains(log, "_KepGetCurrentShell: ERROR, cannot determine current shell - returning default - "
                              "/bin/sh\n"));
    EXPECT_TRUE(Contains(log, "00004000:00000: _KepSilentCommand: Cannot execute command vmkload_mod x - errno "));
}
