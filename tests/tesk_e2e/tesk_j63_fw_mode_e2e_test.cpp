// flashwright's inventory of a simulated J63 adapter whose firmware reports
// a recovery or rollback mode in its status registers, end to end: a
// recovery mode is shown to the user and the option ROM is not read; the
// normal and rollback modes list the adapter as usual.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "kep_platform.h"
#include "program_runner.h"
#include "sim_host_fixture.h"

namespace {

constexpr char kHost[] = "[host]\nuid = 0\nvirtual_clock = yes\n"
                         "[adapter j63]\nlocation = 0000:17:00.0\ndevice = 0x57AE\ndriver = teskn\nfamily = 10g\n";
constexpr char kRecoveryLine[] = "DEVICE IS IN RECOVERY MODE!\n";
constexpr char kOromInventory[] = "\tOROM inventory started.\n";

TEST(TeskJ63FirmwareModeRun, RecoveryModeIsShownAndRollbackIsNot)
{
    struct Case {
        const char *Name;
        const char *Registers; // the firmware's status registers as the adapter's state holds them
        bool Recovery;
    };
    const Case cases[] = {
        {"normal", "", false},
        {"recovery (firmware mode 0x30)", "0x83048 = 0x00300000\n", true},
        {"recovery (firmware mode 0x33)", "0x83048 = 0x00330000\n", true},
        {"recovery (status bit 1)", "0xB6134 = 0x2\n", true},
        {"rollback", "0xB6134 = 0x4\n", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TempSimHost host(kHost);
        ASSERT_TRUE(host.Ok()) << host.Error();
        const std::string state = host.Directory() + "/state/j63";
        std::filesystem::create_directories(state);
        std::ofstream(state + "/registers.txt") << c.Registers;
        TempDirectory work;
        const ProgramRun run = RunInventoryWithDebugLog(KEP_TEST_FLASHWRIGHT, work);
        ExpectCleanExit(run);
        EXPECT_EQ(0, run.ExitCode);
        const std::string log = work.Read("LOG");
        EXPECT_NE(std::string::npos, log.find("[00:023:00:00]: 10 Gigabit Ethernet Controller J63 (57AE)\n")) << log;
        EXPECT_EQ(c.Recovery, log.find(kRecoveryLine) != std::string::npos) << log;
        EXPECT_EQ(!c.Recovery, log.find(kOromInventory) != std::string::npos) << log;
        EXPECT_NE(std::string::npos, log.find("\tETrackId               : 80004C1D\n")) << log;
    }
}

} // namespace
