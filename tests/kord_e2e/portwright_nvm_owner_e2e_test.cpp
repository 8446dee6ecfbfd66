// portwright on a 40-gigabit adapter whose NVM another agent holds (simhost
// hold): the firmware keeps the owner for the whole host, so the run cannot
// reach the adapter, says so, and the flash keeps its bytes; once the agent
// gives the NVM back the same link-mode change lands.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "portwright_e2e_support.h"
#include "program_runner.h"
#include "sim_host_fixture.h"

namespace {

const char kHost[] = "[host]\nuid = 0\nvirtual_clock = yes\n"
                     "[adapter dorv0]\nlocation = 0000:18:00.0\ndevice = 0x1583\nfamily = 40g\ndriver = dorvn\n"
                     "qsfp_link_modes = yes\n";
const char kCannotAccess[] = "\nError: Cannot access the adapter.\n";
constexpr int kAccessFailed = 10;

std::string ReadFile(const std::string &Path)
{
    std::ifstream in(Path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

TEST(PortwrightNvmOwner, LinkModeChangeFailsWhileAnotherAgentHoldsTheNvmAndLandsAfterwards)
{
    TempSimHost host(kHost);
    ASSERT_TRUE(host.Ok()) << host.Error();
    TempDirectory work;
    const std::string flash = host.Directory() + "/state/dorv0/nvm.bin";
    (void)RunPortwright(work, {"-nic", "1", "-get"}); // the adapter's factory flash is made
    const std::string before = ReadFile(flash);
    ASSERT_FALSE(before.empty());

    ProgramRun held = RunProgram(KEP_TEST_SIMHOST, {"hold", host.Directory(), "dorv0", "1000"});
    ASSERT_EQ(0, held.ExitCode) << held.Err;
    ProgramRun refused = RunPortwright(work, {"-nic", "1", "-set", "4X10"});
    EXPECT_EQ(kAccessFailed, refused.ExitCode) << refused.Out;
    EXPECT_EQ(kCannotAccess, PortwrightAfterBanner(refused));
    EXPECT_TRUE(before == ReadFile(flash));

    ProgramRun released = RunProgram(KEP_TEST_SIMHOST, {"hold", host.Directory(), "dorv0", "off"});
    ASSERT_EQ(0, released.ExitCode) << released.Err;
    ProgramRun set = RunPortwright(work, {"-nic", "1", "-set", "4X10"});
    EXPECT_EQ(0, set.ExitCode) << set.Out;
    EXPECT_EQ(std::string("\nChanging the configuration...Done.\n"
                          "New configuration was set: 4X10\nRestart the system to apply the changes.\n"
                          "\nThe port options have changed for this device. You must reboot for the device to "
                          "function correctly.\n\nAll actions succeeded.\n"),
              PortwrightAfterBanner(set));
    EXPECT_FALSE(before == ReadFile(flash));
}

// simhost hold takes a hold time in milliseconds or "off", for an adapter
// of the host; anything else is refused and changes nothing.
TEST(PortwrightNvmOwner, SimhostHoldRefusesBadArguments)
{
    TempSimHost host(kHost);
    ASSERT_TRUE(host.Ok()) << host.Error();
    const std::vector<std::vector<std::string>> bad = {
        {"hold", host.Directory(), "dorv0", "0"},
        {"hold", host.Directory(), "dorv0", "10ms"},
        {"hold", host.Directory(), "dorv0", "-5"},
        {"hold", host.Directory(), "nosuch", "1000"},
    };
    for (const auto &arguments : bad) {
        SCOPED_TRACE(arguments[2] + " " + arguments[3]);
        ProgramRun run = RunProgram(KEP_TEST_SIMHOST, arguments);
        EXPECT_EQ(1, run.ExitCode);
        EXPECT_EQ(0u, run.Err.rfind("simhost: ", 0)) << run.Err;
        EXPECT_EQ("", ReadFile(host.Directory() + "/state/" + arguments[2] + "/nvm_owner.txt"));
    }
}

}  // namespace
