// flashwright -i end to end on a simulated 40-gigabit adapter: the run ends
// with 0 and prints only the banner, and every field of the text inventory
// and of the XML report is what the adapter's NVM bytes hold, read here from
// its NVM file by the layout's own rules (LAN and SAN address tables, ETrack
// ID, NVM version, PBA block, VPD, option-ROM CIVD record). The default host
// shows its 40-gigabit adapter the same way.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dorv_nvm_reader.h"
#include "program_runner.h"
#include "sim_host_fixture.h"

namespace {

const char kHost[] = "[host]\nuid = 0\nvirtual_clock = yes\n"
                     "[adapter nic0]\nfamily = 40g\nlocation = 0000:5e:00.0\ndevice = 0x1572\ndriver = dorvn\n";

const char kBanner[] = "\nTarvo(R) Ethernet Romsmith Tool\nRomsmith version 1.43.8.0\n"
                       "Copyright (C) Tarvo Corporation. All rights reserved.\n\n";

TEST(DorvInventoryRun, EveryFieldIsWhatTheNvmHolds)
{
    TempSimHost host(kHost);
    ASSERT_TRUE(host.Ok()) << host.Error();
    TempDirectory work;
    ProgramRun run = RunProgram(KEP_TEST_FLASHWRIGHT, {"-i", "-l", "run.log", "-o", "report.xml"},
                                FlashwrightOptions(work.Path()));
    EXPECT_EQ(0, run.ExitCode) << run.Out << run.Err;
    EXPECT_EQ(kBanner, run.Out);

    const Nvm nvm(ReadFile(host.Directory() + "/state/nic0/nvm.bin"));
    ASSERT_EQ(12u, nvm.Lan().size());
    // The factory flash holds an address of its own in each table, a PBA, a
    // VPD and an option ROM; none of them is blank.
    for (const std::string &value : {nvm.Lan(), nvm.San()}) {
        EXPECT_NE("000000000000", value);
        EXPECT_NE("FFFFFFFFFFFF", value);
    }
    ASSERT_FALSE(nvm.Pba().empty());
    ASSERT_FALSE(nvm.VpdField("SN").empty());
    ASSERT_FALSE(nvm.Civd().empty());

    const std::string log = work.Read("run.log");
    EXPECT_EQ(std::string::npos, log.find("failed")) << log;
    const std::string lines[] = {
        "[00:094:00:00]: 40 Gigabit Ethernet Controller Z35 (1572)\n",
        "\tLAN MAC                : " + nvm.Lan() + "\n",
        "\tAlt MAC                : 000000000000\n",
        "\tSAN MAC                : " + nvm.San() + "\n",
        "\tETrackId               : " + nvm.ETrack() + "\n",
        "\tNVM Version            : " + nvm.Version() + "(" + nvm.Version() + ")\n",
        "\tPBA                    : " + nvm.Pba() + "\n",
        "\tVPD status             : Valid\n",
        "\t  checksum             : Valid\n",
        "\t  CIVD                 : " + nvm.Civd() + "\n",
    };
    for (const std::string &line : lines) {
        SCOPED_TRACE(line);
        EXPECT_NE(std::string::npos, log.find(line)) << log;
    }

    const std::string report = work.Read("report.xml");
    const std::string elements[] = {
        "\t<Instance vendor=\"8086\" device=\"1572\" subdevice=\"0000\" subvendor=\"8086\" bus=\"94\" dev=\"0\" "
        "func=\"0\" PBA=\"" +
            nvm.Pba() + "\" port_id=\"Port 1 of 1\" display=\"40 Gigabit Ethernet Controller Z35 (1572)\">\n",
        "\t\t<Module type=\"NVM\" version=\"" + nvm.ETrack() + "\" update=\"0\">\n",
        "\t\t\t<VPDField type=\"Readable\" key=\"PN\">" + nvm.VpdField("PN") + "</VPDField>\n",
        "\t\t\t<VPDField type=\"Readable\" key=\"SN\">" + nvm.VpdField("SN") + "</VPDField>\n",
        "\t\t\t<MAC address=\"" + nvm.Lan() + "\">\n",
        "\t\t\t<SAN address=\"" + nvm.San() + "\">\n",
    };
    for (const std::string &element : elements) {
        SCOPED_TRACE(element);
        EXPECT_NE(std::string::npos, report.find(element)) << report;
    }
}

// The README's first command on a fresh default host inventories its
// 40-gigabit adapter beside the 100-gigabit one, and the run ends with 0.
TEST(DorvInventoryRun, DefaultHostInventoriesItsFortyGigabitAdapter)
{
    TempDirectory work;
    ProgramRun run =
        RunProgram(KEP_TEST_FLASHWRIGHT, {"-i", "-l", "run.log"}, DefaultHostFlashwrightOptions(work.Path()));
    EXPECT_EQ(0, run.ExitCode) << run.Out << run.Err;
    const Nvm nvm(work.Read("state/kep-simhost/state/dorv0/nvm.bin"));
    const std::string log = work.Read("run.log");
    for (const std::string &line : {std::string("[00:094:00:00]: 40 Gigabit Ethernet Controller Z35 (1572)\n"),
                                    "\tLAN MAC                : " + nvm.Lan() + "\n",
                                    "\tETrackId               : " + nvm.ETrack() + "\n"}) {
        SCOPED_TRACE(line);
        EXPECT_NE(std::string::npos, log.find(line)) << log;
    }
}

} // namespace
