// flashwright -u end to end on a simulated 100-gigabit adapter, with update
// packages that simhost image100 builds for the adapter: the inventory
// offers the configured image, the update with backup writes it into the
// inactive banks and activates it, the next inventory shows the new
// versions; images the adapter must refuse, and faults of the firmware
// during the writes, leave the image the adapter runs as it was.
#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "sivo_update_host.h"

namespace {

using namespace sivoupdate;

const char kAdapterLine[] = "[00:059:00:00]: 100 Gigabit Ethernet Controller W26 (1592)\n";

// The configured image is offered, written with a backup, activated and
// inventoried; the next run shows its versions and offers nothing more.
TEST_F(SivoUpdateRun, UpdateWithBackupAndTheNextInventory)
{
    MakeImage({});
    ProgramRun offered = Run({"-i", "-c", "update.cfg", "-l", "before.log", "-o", "before.xml"});
    EXPECT_EQ(51, offered.ExitCode) << offered.Out << offered.Err;  // update available
    ExpectLines(m_work.Read("before.log"), {kAdapterLine, "\tETrackId               : 8001A2B3\n",
                                            "\tNVM Version            : 4.40(4.28)\n",
                                            "\tNVM update             : Update Required\n",
                                            "\t  ETrackID             : 8001B2C3\n"});
    ExpectLines(m_work.Read("before.xml"), {"<DeviceInventory lang=\"en\">\n",
                                            "\t\t<Module type=\"NVM\" version=\"8001A2B3\" update=\"1\">\n",
                                            "\t\t<Module type=\"Netlist\" version=\"4.1.7.2\" update=\"0\">\n"});

    ProgramRun update = Run({"-u", "-b", "-c", "update.cfg", "-l", "update.log", "-o", "update.xml"});
    EXPECT_EQ(0, update.ExitCode) << update.Out << update.Err;
    EXPECT_EQ(std::string::npos, update.Err.find("Sanitizer")) << update.Err;
    const std::string log = m_work.Read("update.log");
    ExpectLines(log, {std::string("\tCreating backup images in directory: ") + kMac + ".\n", "\tBackup images created.\n",
                      "\tFlash update started.\n", "\tFlash update successful.\n",
                      "  Updated from 8001A2B3 to 8001B2C3\n", "\tDevice update successful.\n",
                      "Post update inventory\n"});
    for (const char *name : {"00A0C93B0000/00A0C93B0000.bin", "00A0C93B0000/00A0C93B0000.flb",
                             "00A0C93B0000/00A0C93B0000_netlist.bin"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(m_work.Exists(name));
    }
    // The backup is the flash the adapter held before the update.
    EXPECT_EQ(0x1000000u, m_work.Read("00A0C93B0000/00A0C93B0000.bin").size());
    ExpectLines(m_work.Read("update.xml"),
                {"<DeviceUpdate lang=\"en\">\n",
                 "\t\t<Module type=\"NVM\" version=\"8001B2C3\" previous_version=\"8001A2B3\">\n",
                 "\t\t<Module type=\"Netlist\" version=\"4.2.7.2\" previous_version=\"4.1.7.2\">\n",
                 "\t\t\t<Status result=\"Success\" id=\"0\">All operations completed successfully.</Status>\n"});

    ProgramRun next = Run({"-i", "-c", "update.cfg", "-l", "after.log", "-o", "after.xml"});
    EXPECT_EQ(0, next.ExitCode) << next.Out << next.Err;
    ExpectLines(m_work.Read("after.log"), {"\tETrackId               : 8001B2C3\n",
                                           "\tNVM Version            : 4.50(4.32)\n",
                                           "\tNVM update             : Update Not Available\n",
                                           "\t  checksum             : Valid\n", "\t  Netlist version      : 4.2.7\n",
                                           "\tLAN MAC                : 00A0C93B0000\n"});
    ExpectLines(m_work.Read("after.xml"), {"\t\t<Module type=\"NVM\" version=\"8001B2C3\" update=\"0\">\n"});

    // The family keeps no rollback configuration (its firmware keeps the
    // previous image in the other banks): -r refuses and changes nothing.
    const std::string updated = Flash();
    ProgramRun rollback = Run({"-r", "-m", kMac, "-l", "rollback.log"});
    EXPECT_NE(0, rollback.ExitCode);
    EXPECT_TRUE(updated == Flash());
}

// The EMP reset at the end of the update starts the new image: the report
// and the log ask for no reboot. With DELAYED_REBOOT configured no EMP reset
// runs, and the reboot the firmware asks for is reported.
TEST(SivoUpdateReset, EmpResetLeavesNoRebootToAskFor)
{
    struct Case {
        const char *Name;
        const char *ConfigLine; // added to the device's entry
        int ExitCode;
        const char *Reboot;     // the report's RebootRequired line
        bool AsksForReboot;     // the closing line and the debug line of the log
    };
    const Case cases[] = {
        {"EMP reset ran", "", 0, "\t<RebootRequired> 0 </RebootRequired>\n", false},
        // The adapter still runs its image: the next update waits for the reboot.
        {"DELAYED_REBOOT: no EMP reset", "RESET TYPE: DELAYED_REBOOT\n", 50,
         "\t<RebootRequired> 1 </RebootRequired>\n", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TempSimHost host(kHost);
        ASSERT_TRUE(host.Ok()) << host.Error();
        TempDirectory work;
        ProgramRun made = RunProgram(KEP_TEST_SIMHOST, {"image100", work.Path() + "/sivo.bin", "--host",
                                                        host.Directory(), "--config", work.Path() + "/update.cfg"});
        ASSERT_EQ(0, made.ExitCode) << made.Err;
        std::string config = work.Read("update.cfg");
        const size_t end = config.find("END DEVICE");
        ASSERT_NE(std::string::npos, end) << config;
        config.insert(end, c.ConfigLine);
        {
            std::ofstream out(work.Path() + "/update.cfg", std::ios::binary | std::ios::trunc);
            out << config;
        }
        // With debug lines: the device that needs a reset is named in one.
        ProgramOptions options = FlashwrightOptions(work.Path(), false);
        options.SetVariables.push_back({"VUD_DEBUGLOG", "1"});
        ProgramRun update = RunProgram(KEP_TEST_FLASHWRIGHT,
                                       {"-u", "-c", "update.cfg", "-l", "update.log", "-o", "report.xml"}, options);
        EXPECT_EQ(c.ExitCode, update.ExitCode) << update.Out << update.Err;
        EXPECT_EQ(std::string::npos, update.Err.find("Sanitizer")) << update.Err;
        const std::string log = work.Read("update.log");
        ExpectLines(log, {"\tFlash update successful.\n", "  Updated from 8001A2B3 to 8001B2C3\n",
                          "\tDevice update successful.\n"});
        ExpectLines(work.Read("report.xml"),
                    {"<DeviceUpdate lang=\"en\">\n", c.Reboot, "\t<PowerCycleRequired> 0 </PowerCycleRequired>\n"});
        EXPECT_EQ(c.AsksForReboot, log.find("] device requires reboot\n") != std::string::npos) << log;
        EXPECT_EQ(c.AsksForReboot, log.find("Please reboot your system now") != std::string::npos) << log;
        EXPECT_EQ(std::string::npos, log.find("A reboot is required")) << log;
    }
}

// The README's sample on a fresh default host: the inventory table offers
// the sample image for the 100-gigabit adapter.
TEST(SivoSampleRun, DefaultHostOffersTheSampleImage)
{
    TempDirectory work;
    ProgramRun made = RunProgram(KEP_TEST_SIMHOST, {"sample", work.Path() + "/sample"});
    ASSERT_EQ(0, made.ExitCode) << made.Err;
    ExpectLines(work.Read("sample/romsmith.cfg"), {"DEVICE: 1592\n", "NVM IMAGE: sivo0_4.50.bin\n"});
    ProgramOptions options = FlashwrightOptions(work.Path(), false);
    options.UnsetVariables.push_back("KEP_SIMHOST");
    options.SetVariables.push_back({"XDG_STATE_HOME", work.Path() + "/state"});
    options.Input = "X\n\n";
    ProgramRun run = RunProgram(KEP_TEST_FLASHWRIGHT, {"-a", work.Path() + "/sample/"}, options);
    EXPECT_EQ(51, run.ExitCode) << run.Out << run.Err;
    ExpectLines(run.Out, {"01) 100 Gigabit Ethernet Controller     4.40(4.28)   1592 00:059 Update        \n",
                          "    W26 (1592)                                                   available     \n",
                          "Tool execution completed with the following status: Update available for one or more "
                          "adapters.\n"});
}

// Images the adapter must refuse are refused before anything is written:
// the flash stays as it was, byte for byte.
TEST_F(SivoUpdateRun, RefusedImagesLeaveTheFlashAsItWas)
{
    // The inventory names the reason by its exit code: 23 the image cannot
    // be applied over the device's NVM, 25 the security revision is lower,
    // and shows the image the adapter runs; a package for another device
    // ID is refused with the configuration (28), before any inventory.
    const std::string running = "\tETrackId               : 8001A2B3\n";
    const struct {
        const char *name;
        std::vector<std::string> options;
        int inventoryExit;
        std::string inventoryLine;
    } cases[] = {
        {"image of another device", {"--device", "0x1593"}, 28,
         "Error:   NVM image is for another device (Device: device ID 0x1592, vendor ID 0x8086; "
         "Image: device ID 0x1593, vendor ID 0x8086).\n"},
        {"lower security revision", {"--srev", "0"}, 25, running},
        {"damaged security header", {"--damaged-css"}, 23, running},
    };
    const std::string before = Flash();
    ASSERT_EQ(0x1000000u, before.size());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        MakeImage(c.options);
        ProgramRun run = Run({"-u", "-c", "update.cfg", "-l", "update.log"});
        EXPECT_NE(std::string::npos, run.Out.find("Tarvo(R) Ethernet Romsmith Tool")) << run.Out << run.Err;
        const std::string log = m_work.Read("update.log");
        EXPECT_EQ(std::string::npos, log.find("Flash update started.")) << log;
        EXPECT_EQ(std::string::npos, log.find("Updated from")) << log;
        EXPECT_TRUE(before == Flash());
        ExpectLines(Inventory(c.inventoryExit), {c.inventoryLine});
    }
}

// A firmware fault during the writes stops the update before anything is
// activated: the adapter keeps running its image, and the next inventory
// still shows it with a valid checksum.
struct FaultCase {
    const char *name;
    const char *fault;
    uint32_t at;
    const char *opcode = nullptr; // the one command the fault applies to, when it is a command-road fault
};

void PrintTo(const FaultCase &Case, std::ostream *Out) { *Out << Case.name; }

class SivoUpdateFault : public SivoUpdateRun, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(SivoUpdateFault, LeavesTheRunningImage)
{
    const FaultCase &c = GetParam();
    MakeImage({});
    const std::string before = RunningImage(Flash());
    if (c.opcode != nullptr) {
        ASSERT_TRUE(m_host.SetFault("nic0.fw_fault_opcode", c.opcode));
    }
    ASSERT_TRUE(m_host.SetFault(std::string("nic0.") + c.fault, std::to_string(c.at)));
    ProgramRun run = Run({"-u", "-c", "update.cfg", "-l", "update.log"});
    EXPECT_NE(0, run.ExitCode) << run.Out << run.Err;
    EXPECT_EQ(std::string::npos, m_work.Read("update.log").find("Updated from")) << m_work.Read("update.log");
    ASSERT_TRUE(m_host.SetFault(std::string("nic0.") + c.fault, "off"));
    EXPECT_TRUE(before == RunningImage(Flash()));
    ExpectLines(Inventory(51), {"\tETrackId               : 8001A2B3\n", "\t  checksum             : Valid\n"});
}

// Every write lands but the firmware never answers the write activate: the
// written banks never become the running ones, so the adapter keeps its
// image and the run must not tell the administrator the device was updated.
TEST_F(SivoUpdateRun, UnansweredActivationEndsInAFailedDeviceUpdate)
{
    MakeImage({});
    const std::string before = RunningImage(Flash());
    ASSERT_TRUE(m_host.SetFault("nic0.fw_fault_opcode", "0x0707"));
    ASSERT_TRUE(m_host.SetFault("nic0.fw_no_answer", "always"));
    ProgramRun run = Run({"-u", "-c", "update.cfg", "-l", "update.log", "-o", "update.xml"});
    EXPECT_EQ(6, run.ExitCode) << run.Out << run.Err;
    EXPECT_EQ(std::string::npos, run.Err.find("Sanitizer")) << run.Err;
    const std::string log = m_work.Read("update.log");
    ExpectLines(log, {"\tFlash update successful.\n", "\tDevice update failed.\n"});
    EXPECT_EQ(std::string::npos, log.find("\tDevice update successful.\n")) << log;
    ASSERT_TRUE(m_host.SetFault("nic0.fw_no_answer", "off"));
    ASSERT_TRUE(m_host.SetFault("nic0.fw_fault_opcode", "off"));
    EXPECT_TRUE(before == RunningImage(Flash()));
    ExpectLines(Inventory(51), {"\tETrackId               : 8001A2B3\n", "\t  checksum             : Valid\n"});
    // The report agrees: the modules the activation would have made the
    // running ones fail as a failed write does, and the NVM shows the image
    // the adapter still runs.
    const std::string xml = m_work.Read("update.xml");
    const char *const modules[] = {
        "\t\t<Module type=\"Netlist\" version=\"4.1.7.2\" previous_version=\"4.1.7.2\">\n"
        "\t\t\t<Status result=\"Fail\" id=\"6\">An error occurred when updating a firmware module.</Status>\n"
        "\t\t</Module>\n",
        "\t\t<Module type=\"NVM\" version=\"8001A2B3\" previous_version=\"8001A2B3\">\n"
        "\t\t\t<Status result=\"Fail\" id=\"6\">An error occurred when updating a firmware module.</Status>\n"
        "\t\t</Module>\n",
    };
    for (const char *module : modules) {
        EXPECT_NE(std::string::npos, xml.find(module)) << xml;
    }
    EXPECT_EQ(std::string::npos, xml.find("result=\"Success\"")) << xml;
    EXPECT_EQ(std::string::npos, xml.find("version=\"00000000\"")) << xml;
}

INSTANTIATE_TEST_SUITE_P(Writes, SivoUpdateFault,
                         ::testing::Values(FaultCase{"FirstWriteFails", "write_fail", 1},
                                           FaultCase{"MiddleWriteFails", "write_fail", kUpdateWrites / 2},
                                           FaultCase{"LastWriteFails", "write_fail", kUpdateWrites},
                                           FaultCase{"PowerCutAtFirstWrite", "power_cut_write", 1},
                                           FaultCase{"PowerCutAtMiddleWrite", "power_cut_write", kUpdateWrites / 2},
                                           FaultCase{"PowerCutAtLastWrite", "power_cut_write", kUpdateWrites},
                                           FaultCase{"FirstEraseFails", "erase_fail", 1},
                                           FaultCase{"LastEraseFails", "erase_fail", kUpdateErases},
                                           FaultCase{"FirmwareBusyOnEveryWrite", "fw_busy", 100000, "0x0703"}),
                         [](const ::testing::TestParamInfo<FaultCase> &info) { return info.param.name; });

} // namespace
