// flashwright -i on an ESXi host whose 40-gigabit adapter belongs to its
// native driver: the inventory reaches the adapter through the driver and
// no longer reports the base-driver communication failure.
#include <gtest/gtest.h>

#include "program_runner.h"
#include "sim_host_fixture.h"

namespace {
const char kHost[] = "[host]\nuid = 0\nvirtual_clock = yes\n"
                     "[adapter port0]\nlocation = 0000:3b:00.0\ndevice = 0x1572\ndriver = dorvn\nfamily = 40g\n"
                     "subsystem = 0x0001\n";

TEST(DorvBaseDriverRun, InventoryReachesTheAdapterThroughItsDriver)
{
    TempSimHost host(kHost);
    ASSERT_TRUE(host.Ok()) << host.Error();
    TempDirectory work;
    ProgramRun run = RunProgram(KEP_TEST_FLASHWRIGHT, {"-i", "-l", "inventory.log"}, FlashwrightOptions(work.Path()));
    std::string log = work.Read("inventory.log");
    EXPECT_EQ(std::string::npos, log.find("Communication with base driver failed")) << log;
    EXPECT_NE(std::string::npos, log.find("Inventory\n[00:059:00:00]: 40 Gigabit Ethernet Controller Z35 (1572)\n"))
        << log;
    EXPECT_NE(std::string::npos, log.find("\tNVM Version            : ")) << log;
    EXPECT_NE(20, run.ExitCode);
}
} // namespace
