// OS-layer bring-up and shut-down on the simulated host: the OS and root
// checks, driverless mode, and the own kernel access driver's road.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "esxinmoxdriver_i.h"
#include "esxinosstate_i.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "osbringup_host.h"
#include "sim_control.h"
#include "sim_moxdriver.h"

namespace {
constexpr uint32_t kProgramFlags = 0x01000001u; // quiet, driverless
constexpr uint32_t kOwnDriver = 0x00000000u;
constexpr uint32_t kOwnDriverWithFallback = 0x00000100u;
constexpr uint32_t kOwnDriverAnyVersion = 0x00010000u;

std::string ReadText(const std::string &path)
{
    std::ifstream stream(path);
    std::stringstream text;
    text << stream.rdbuf();
    return text.str();
}

class BringUp : public ::testing::Test {
protected:
    void SetUp() override { ResetOsLayer(); }
    void TearDown() override
    {
        (void)KepExitOs();
        (void)KepCloseDebugLogFile();
        ResetOsLayer();
    }

    // Sends the OS layer's lines to a log file in the host directory.
    std::string StartLog(const TempSimHost &host)
    {
        std::string path = host.Directory() + "/debug.log";
        KepInitializeDebugPrint(0x4000u);
        EXPECT_EQ(0u, KepOpenDebugLogFile(path.c_str()));
        return path;
    }
};

struct RefusedHost {
    const char *hostLines;
    uint32_t flags;
    KEP_STATUS status;
    const char *console;
};

TEST_F(BringUp, RefusesAWrongOsOrAUserOtherThanRoot)
{
    const RefusedHost cases[] = {
        {"sysname = Linux\nuid = 0\n", kProgramFlags, KEP_STATUS_INCORRECT_OS, ""},
        {"sysname = VMkernel2\nuid = 0\n", 0x00000001u, KEP_STATUS_INCORRECT_OS, "Attempt to Load on Incorrect OS\n"},
        {"sysname = VMkernel\nuid = 1000\n", kProgramFlags, KEP_STATUS_ACCESS_DENIED, ""},
        {"sysname = VMkernel\nuid = 1000\n", 0x00000001u, KEP_STATUS_ACCESS_DENIED,
         "Insufficient privileges. Please run this program from the root account\n"},
        {"sysname = Linux\nuid = 1000\n", 0x00000001u, KEP_STATUS_INCORRECT_OS, "Attempt to Load on Incorrect OS\n"},
    };
    for (const auto &c : cases) {
        TempSimHost host(std::string("[host]\n") + c.hostLines);
        ASSERT_TRUE(host.Ok()) << host.Error();
        testing::internal::CaptureStdout();
        EXPECT_EQ(c.status, KepInitializeOsEx(c.flags)) << c.hostLines;
        EXPECT_EQ(c.console, testing::internal::GetCapturedStdout()) << c.hostLines;
        EXPECT_EQ(KEP_OS_FLAGS_QUIET(c.flags), _KepOsSpecIsQuiet());
        ResetOsLayer();
    }
}

TEST_F(BringUp, AdministratorRightsFollowTheRealUser)
{
    const struct {
        const char *hostLines;
        KEP_STATUS status;
    } cases[] = {{"uid = 0\n", KEP_SUCCESS}, {"uid = 1000\n", KEP_STATUS_ACCESS_DENIED}};
    for (const auto &c : cases) {
        TempSimHost host(std::string("[host]\n") + c.hostLines);
        ASSERT_TRUE(host.Ok()) << host.Error();
        EXPECT_EQ(c.status, KepCheckAdministratorRights()) << c.hostLines;
    }
    EXPECT_EQ(0xC86A8009u, KEP_STATUS_ACCESS_DENIED);
}

TEST_F(BringUp, DriverlessModeComesUpWithoutAnyNativeDriver)
{
    TempSimHost host(RootHost());
    ASSERT_TRUE(host.Ok()) << host.Error();
    std::string log = StartLog(host);
    testing::internal::CaptureStdout();
    EXPECT_EQ(0u, KepInitializeOsEx(kProgramFlags));
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
    EXPECT_TRUE(_KepOsSpecIsDriverlessMode());
    EXPECT_FALSE(_KepIsMoxDriverConnected());
    EXPECT_EQ(1u, _KepOsState().PassThrough);
    EXPECT_NE(std::string::npos,
              ReadText(log).find("KepInitializeDriverlessMode: None of base drivers can be opened - using only "
                                 "Legacy Mode\n"));
    // Bring-up may be repeated; shut-down always answers 0.
    EXPECT_EQ(0u, KepInitializeOsEx(kProgramFlags));
    EXPECT_EQ(0u, KepExitOs());
    EXPECT_EQ(0u, KepExitOs());
}

TEST_F(BringUp, ShutDownWithoutBringUpAnswersZero)
{
    EXPECT_EQ(0u, KepExitOs());
    EXPECT_EQ(0u, KepExitOs());
}

TEST_F(BringUp, ModeFlagsFollowTheQueries)
{
    TempSimHost host(RootHost());
    ASSERT_EQ(0u, KepInitializeOsEx(kProgramFlags));
    EXPECT_EQ(1, KepIsDriverlessModeDefault());
    _KepOsSpecSetMoxDriverModeFlag();
    EXPECT_FALSE(_KepOsSpecIsDriverlessMode());
    _KepOsSpecRestoreDriverModeFlag();
    EXPECT_TRUE(_KepOsSpecIsDriverlessMode());
    uint8_t isVirtual = 7;
    EXPECT_EQ(KEP_STATUS_MOX_NOT_CONNECTED, KepIsVirtualMachine(&isVirtual));
    EXPECT_EQ(1u, KepIsVirtualMachine(nullptr));
}

TEST_F(BringUp, OwnDriverModeWithoutTheModuleFile)
{
    TempSimHost host(RootHost());
    ASSERT_TRUE(host.Ok()) << host.Error();
    std::string log = StartLog(host);
    testing::internal::CaptureStdout();
    EXPECT_EQ(KEP_STATUS_MOX_NOT_INSTALLED, KepInitializeOsEx(kOwnDriver));
    EXPECT_EQ("Error: Connection to Mox driver failed - please reinstall it!\n",
              testing::internal::GetCapturedStdout());
    std::string text = ReadText(log);
    EXPECT_NE(std::string::npos, text.find("KepInitializeMoxDriverConnection: Cannot load Mox driver\n"));
    EXPECT_NE(std::string::npos,
              text.find("KepInitializeOsEx: Failed to connect with Mox driver, status: 0xc86a8020\n"));
    // With the fallback byte the same host comes up in driverless mode.
    testing::internal::CaptureStdout();
    EXPECT_EQ(0u, KepInitializeOsEx(kOwnDriverWithFallback));
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(_KepOsSpecIsDriverlessMode());
}

TEST_F(BringUp, OwnDriverModeLoadsConnectsAndUnloadsTheDriver)
{
    TempSimHost host(RootHost());
    ASSERT_TRUE(host.Ok()) << host.Error();
    InstallMoxModule(host);
    ASSERT_FALSE(SimMoxIsLoaded());
    EXPECT_EQ(0u, KepInitializeOsEx(kOwnDriver));
    EXPECT_TRUE(SimMoxIsLoaded());
    EXPECT_TRUE(_KepIsMoxDriverConnected());
    EXPECT_FALSE(_KepOsSpecIsDriverlessMode());
    EXPECT_EQ(1, SimMoxOpenConnections());
    uint8_t isVirtual = 7;
    EXPECT_EQ(0u, KepIsVirtualMachine(&isVirtual));
    EXPECT_EQ(0, isVirtual);
    char version[64] = {};
    EXPECT_EQ(0u, KepGetDriverVersion(version));
    EXPECT_STREQ("1.0.0", version);
    // Delays are served by the driver's kernel wait while it is connected.
    size_t before = SimMoxMethodLog().size();
    KepDelayMicroseconds(250);
    auto log = SimMoxMethodLog();
    ASSERT_EQ(before + 1, log.size());
    EXPECT_EQ(36u, log.back().second);
    EXPECT_EQ(0u, KepExitOs());
    EXPECT_FALSE(SimMoxIsLoaded());
    EXPECT_EQ(0, SimMoxOpenConnections());
    // The module is loaded from its installed path only.
    bool loadedFromInstalledPath = false;
    for (const auto &command : SimShellHistory()) {
        EXPECT_TRUE(command.rfind("vmkload_mod ", 0) != 0 || command.find("revazoza64e") != std::string::npos);
        loadedFromInstalledPath |= command.rfind("vmkload_mod /var/log/vmware/revazoza64e.ko", 0) == 0;
    }
    EXPECT_TRUE(loadedFromInstalledPath);
}

TEST_F(BringUp, OwnDriverMillisecondWaitsAskTheDriverAsFewTimesAsTheLongestDelayAllows)
{
    TempSimHost host(RootHost());
    ASSERT_TRUE(host.Ok()) << host.Error();
    InstallMoxModule(host);
    ASSERT_EQ(0u, KepInitializeOsEx(kOwnDriver));
    ASSERT_TRUE(_KepIsMoxDriverConnected());
    // The driver's kernel wait is served by the host's clock: virtual here,
    // so the length waited shows as the distance the clock moved.
    SimClockUseVirtual(true);
    struct Case {
        uint32_t milliseconds;
        size_t driverWaits; // one delay expresses at most 4,294,967 us
    };
    const Case cases[] = {
        {0, 0}, {1, 1}, {20, 1}, {4294, 1}, {4295, 2}, {10000, 3}, {240000, 56},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.milliseconds << " ms");
        size_t before = SimMoxMethodLog().size();
        uint64_t start = SimClockNow();
        KepDelayMilliseconds(c.milliseconds);
        auto log = SimMoxMethodLog();
        ASSERT_EQ(before + c.driverWaits, log.size());
        for (size_t i = before; i < log.size(); i++) {
            EXPECT_EQ(36u, log[i].second);
        }
        // The whole length, each driver wait ending one nanosecond past its
        // deadline on the virtual clock.
        EXPECT_EQ(uint64_t{c.milliseconds} * 1000000u + c.driverWaits, SimClockNow() - start);
    }
    SimClockUseVirtual(false);
}

TEST_F(BringUp, DriverVersionChecks)
{
    struct VersionCase {
        const char *version;
        uint32_t flags;
        KEP_STATUS status;
        bool versionAsked;
    };
    const VersionCase cases[] = {
        {"1.0.2", kOwnDriver, 0u, true},
        {"1.05", kOwnDriver, 0u, true},
        {"2.0", kOwnDriver, KEP_STATUS_MOX_WRONG_VERSION, true},
        {"2.0", kOwnDriverAnyVersion, 0u, false},
    };
    for (const auto &c : cases) {
        TempSimHost host(RootHost("drivers = revazoza64e\n"));
        ASSERT_TRUE(host.Ok()) << host.Error();
        InstallMoxModule(host);
        SimMoxSetVersion(c.version);
        testing::internal::CaptureStdout();
        EXPECT_EQ(c.status, KepInitializeOsEx(c.flags)) << c.version;
        testing::internal::GetCapturedStdout();
        bool asked = false;
        for (const auto &[callback, method] : SimMoxMethodLog()) {
            asked |= callback == 19 && method == 9;
        }
        EXPECT_EQ(c.versionAsked, asked) << c.version;
        (void)KepExitOs();
        ResetOsLayer();
    }
}

TEST_F(BringUp, ADriverOtherProcessesHoldStaysLoaded)
{
    TempSimHost host(RootHost("drivers = revazoza64e\n"));
    ASSERT_TRUE(host.Ok()) << host.Error();
    InstallMoxModule(host);
    SimMoxSetOtherUsers(1);
    ASSERT_EQ(0u, KepInitializeOsEx(kOwnDriver));
    EXPECT_EQ(KEP_STATUS_MOX_IN_USE, _KepUnloadMoxDriver());
    EXPECT_TRUE(SimMoxIsLoaded());
    EXPECT_FALSE(_KepIsMoxDriverConnected());
}

TEST_F(BringUp, LoadedCheckFallsBackToEsxcliOnlyWhenAskedExactly)
{
    TempSimHost host(RootHost());
    ASSERT_TRUE(host.Ok()) << host.Error();
    SimShellSetAnswer("esxcli software vib list | grep revazoza64e", 0, "revazoza64e 1.0.0\n");
    for (const char *value : {"true", "TRUE"}) {
        setenv("MOX_CHECK_ESXCLI", value, 1);
        EXPECT_EQ(std::string(value) == "TRUE", KepIsMoxDriverLoaded()) << value;
    }
    unsetenv("MOX_CHECK_ESXCLI");
}

TEST_F(BringUp, MethodsWithoutAConnectionGiveTheirPresets)
{
    TempSimHost host(RootHost());
    uint64_t mapped = 5;
    EXPECT_EQ(1u, _KepMoxMapAddress(0xE0000, 16, &mapped, nullptr));
    EXPECT_EQ(0u, mapped);
    KEP_MOX_METHOD record;
    _KepMoxMethodInit(&record, 1, 2);
    EXPECT_EQ(1u, _KepOsSpecInvokeMgmtMoxDriverMethod(&_KepOsState().MoxHandle, 15, &record));
    EXPECT_EQ(1u, _KepOsSpecInvokeMgmtMoxDriverMethod(&_KepOsState().MoxHandle, 16, nullptr));
    EXPECT_EQ(KEP_STATUS_MOX_NOT_CONNECTED, _KepOsSpecInvokeMgmtMoxDriverMethod(&_KepOsState().MoxHandle, 17, &record));
    EXPECT_EQ(KEP_STATUS_MOX_NOT_LOADED, _KepConnectToMoxDriver());
    EXPECT_EQ(KEP_STATUS_INVALID_DRIVER_HANDLE, _KepOsSpecDisconnectFromMoxDriver(&_KepOsState().MoxHandle));
}
} // namespace

namespace {
TEST_F(BringUp, DebugOutputFromTheEnvironmentCoversTheChecks)
{
    TempSimHost host("[host]\nsysname = Linux\nuid = 0\n");
    ASSERT_TRUE(host.Ok()) << host.Error();
    setenv("MOX_DEBUG_LOG", "0x00004000", 1);
    setenv("MOX_DEBUG_SYSLOG", "TRUE", 1);
    EXPECT_EQ(KEP_STATUS_INCORRECT_OS, KepInitializeOsEx(kProgramFlags));
    unsetenv("MOX_DEBUG_LOG");
    unsetenv("MOX_DEBUG_SYSLOG");
    std::string syslog = ReadText(host.RootPath("/var/log/syslog"));
    size_t enabled = syslog.find("Debug print enabled by system variable");
    size_t refused = syslog.find("Attempt to Load on Incorrect OS");
    ASSERT_NE(std::string::npos, enabled) << syslog;
    ASSERT_NE(std::string::npos, refused) << syslog;
    EXPECT_LT(enabled, refused);
}
} // namespace

namespace {
TEST_F(BringUp, ARefusedConnectionReloadsTheDriverAndConnectsAgain)
{
    TempSimHost host(RootHost("drivers = revazoza64e\n"));
    ASSERT_TRUE(host.Ok()) << host.Error();
    InstallMoxModule(host);
    std::string log = StartLog(host);
    // The first connection and the reference-counter query of the unload
    // are refused; the connection after the reload is accepted.
    SimMoxRefuseConnections(2);
    EXPECT_EQ(0u, KepInitializeOsEx(kOwnDriverAnyVersion));
    EXPECT_TRUE(_KepIsMoxDriverConnected());
    std::string text = ReadText(log);
    EXPECT_NE(std::string::npos, text.find("KepInitializeMoxDriverConnection: Connection to Mox driver failed: "
                                           "Connection to driver failed\n"));
    EXPECT_NE(std::string::npos, text.find("KepInitializeMoxDriverConnection: Connection to Mox driver success\n"));
    bool unloaded = false;
    bool loaded = false;
    for (const auto &command : SimShellHistory()) {
        unloaded |= command.rfind("vmkload_mod -u revazoza64e", 0) == 0;
        loaded |= unloaded && command.rfind("vmkload_mod /var/log/vmware/revazoza64e.ko", 0) == 0;
    }
    EXPECT_TRUE(unloaded);
    EXPECT_TRUE(loaded);
}

TEST_F(BringUp, ConnectionsRefusedAfterTheReloadFailBringUp)
{
    TempSimHost host(RootHost("drivers = revazoza64e\n"));
    ASSERT_TRUE(host.Ok()) << host.Error();
    InstallMoxModule(host);
    SimMoxRefuseConnections(100);
    testing::internal::CaptureStdout();
    EXPECT_EQ(KEP_STATUS_CONNECTION_FAILED, KepInitializeOsEx(kOwnDriverAnyVersion));
    EXPECT_EQ("Error: Connection to Mox driver failed - please reinstall it!\n",
              testing::internal::GetCapturedStdout());
    EXPECT_FALSE(_KepIsMoxDriverConnected());
}
} // namespace
