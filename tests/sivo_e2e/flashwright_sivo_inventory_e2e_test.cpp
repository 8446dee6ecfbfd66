// flashwright -i end to end on a simulated host with one 100-gigabit
// adapter: the console shows the banner only and the run ends with 0; the
// text inventory in the log and the XML report (-o) show the NVM version,
// ETrack ID, part number and LAN MAC address the emulator's factory flash
// holds. The default host's adapter is inventoried the same way.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program_runner.h"
#include "sim_host_fixture.h"

namespace {

const char kHost[] = "[adapter nic0]\nfamily = 100g\nlocation = 0000:3b:00.0\ndevice = 0x1592\ndriver = sivon\n";

const char kBanner[] = "\nTarvo(R) Ethernet Romsmith Tool\nRomsmith version 1.43.8.0\n"
                       "Copyright (C) Tarvo Corporation. All rights reserved.\n\n";

TEST(SivoInventoryRun, CleanInventoryShowsTheFactoryFlash)
{
    TempSimHost host(kHost);
    ASSERT_TRUE(host.Ok()) << host.Error();
    TempDirectory work;
    ProgramOptions options = FlashwrightOptions(work.Path());
    options.SetVariables.push_back({"VUD_DEBUGLOG", "FFFFFFFF"});
    ProgramRun run = RunProgram(KEP_TEST_FLASHWRIGHT, {"-i", "-l", "run.log", "-o", "report.xml"}, options);
    EXPECT_EQ(0, run.ExitCode) << run.Out << run.Err;
    EXPECT_EQ(kBanner, run.Out);
    EXPECT_EQ(std::string::npos, run.Err.find("Sanitizer")) << run.Err;

    const std::string log = work.Read("run.log");
    EXPECT_EQ(std::string::npos, log.find("inventory failed")) << log;
    // Factory values of the emulator: NVM 0x4028 with map 0x0001, ETrack
    // 0x8001A2B3, PBA "G12345-000", PF 0's address 00:A0:C9:<bus 3b>:00:00.
    for (const char *line : {"[00:059:00:00]: 100 Gigabit Ethernet Controller W26 (1592)\n",
                             "\tLAN MAC                : 00A0C93B0000\n", "\tETrackId               : 8001A2B3\n",
                             "\tNVM Version            : 4.40(4.28)\n", "\tPBA                    : G12345-000\n",
                             "\t  checksum             : Valid\n", "\t  Netlist version      : 4.1.7\n"}) {
        SCOPED_TRACE(line);
        EXPECT_NE(std::string::npos, log.find(line)) << log;
    }

    const std::string report = work.Read("report.xml");
    for (const char *line :
         {"\t<Instance vendor=\"8086\" device=\"1592\" subdevice=\"0000\" subvendor=\"8086\" bus=\"59\" dev=\"0\" "
          "func=\"0\" PBA=\"G12345-000\" port_id=\"Port 1 of 1\" "
          "display=\"100 Gigabit Ethernet Controller W26 (1592)\">\n",
          "\t\t<Module type=\"NVM\" version=\"8001A2B3\" update=\"0\">\n",
          "\t\t<Module type=\"Netlist\" version=\"4.1.7.2\" update=\"0\">\n",
          "\t\t\t<MAC address=\"00A0C93B0000\">\n"}) {
        SCOPED_TRACE(line);
        EXPECT_NE(std::string::npos, report.find(line)) << report;
    }
}

// The README's first command on a fresh default host: its 100-gigabit
// adapter is inventoried cleanly.
TEST(SivoInventoryRun, DefaultHostInventoriesItsAdapter)
{
    TempDirectory work;
    ProgramRun run =
        RunProgram(KEP_TEST_FLASHWRIGHT, {"-i", "-l", "run.log"}, DefaultHostFlashwrightOptions(work.Path()));
    EXPECT_EQ(0, run.ExitCode) << run.Out << run.Err;
    EXPECT_EQ(kBanner, run.Out);
    const std::string log = work.Read("run.log");
    EXPECT_NE(std::string::npos, log.find("[00:059:00:00]: 100 Gigabit Ethernet Controller W26 (1592)\n")) << log;
    EXPECT_NE(std::string::npos, log.find("\tETrackId               : 8001A2B3\n")) << log;
}

} // namespace
