// flashwright -u end to end on a simulated J63 adapter, with update
// packages that simhost image10 builds for it: the inventory offers the
// configured image; the update with backup saves the old flash, writes the
// new image into the inactive banks only and activates it by the EMP reset,
// after which no reboot is asked for; the next inventory shows the new
// versions. With a delayed reboot the firmware is not reset: the adapter
// keeps running its image and the tool asks for the reboot.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "tesk_j63_update_host.h"

namespace {

using namespace j63update;

// Every module's active bank is as it was and its inactive bank holds the
// image's module; nothing behind the modules changed.
void ExpectOnlyInactiveBanksWritten(const std::string &Before, const std::string &After, const std::string &Image)
{
    ASSERT_EQ(Before.size(), After.size());
    ASSERT_EQ(Before.size(), Image.size());
    uint32_t end = 0;
    for (const ModuleBanks &module : Modules(Before)) {
        SCOPED_TRACE(module.name);
        EXPECT_TRUE(Before.substr(module.active, module.size) == After.substr(module.active, module.size))
            << "the running bank changed";
        // The image runs its first bank of each module.
        const uint32_t first = module.active < module.inactive ? module.active : module.inactive;
        EXPECT_TRUE(Image.substr(first, module.size) == After.substr(module.inactive, module.size))
            << "the inactive bank does not hold the image's module";
        end = std::max(end, first + 2 * module.size);
    }
    EXPECT_TRUE(Before.substr(end) == After.substr(end)) << "the flash behind the modules changed";
}

TEST_F(J63UpdateRun, UpdateWithBackupWritesTheInactiveBanksAndTheNextInventoryShowsTheNewImage)
{
    MakeImage({});
    ProgramRun offered = Run({"-i", "-c", "update.cfg", "-l", "before.log"});
    EXPECT_EQ(51, offered.ExitCode) << offered.Out << offered.Err;  // update available
    ExpectLines(m_work.Read("before.log"), {kAdapterLine, "\tETrackId               : 80004C1D\n",
                                            "\tNVM Version            : 1.48(1.30)\n",
                                            "\tNVM update             : Update Required\n",
                                            "\t  ETrackID             : 80005E2F\n"});
    const std::string before = Flash();
    ASSERT_EQ(0x800000u, before.size());

    ProgramRun update = Run({"-u", "-b", "-c", "update.cfg", "-l", "update.log", "-o", "update.xml"});
    EXPECT_EQ(0, update.ExitCode) << update.Out << update.Err;
    EXPECT_EQ(std::string::npos, update.Err.find("Sanitizer")) << update.Err;
    const std::string log = m_work.Read("update.log");
    ExpectLines(log, {std::string("\tCreating backup images in directory: ") + kMac + ".\n", "\tBackup images created.\n",
                      "\tFlash update started.\n", "\tFlash update successful.\n",
                      "  Updated from 80004C1D to 80005E2F\n", "\tDevice update successful.\n"});
    EXPECT_EQ(std::string::npos, log.find("rror")) << log;
    // The EMP reset at the end of the update started the new image: neither
    // the log nor the report asks for a reboot.
    EXPECT_EQ(std::string::npos, log.find("A reboot is required")) << log;
    EXPECT_EQ(std::string::npos, log.find("Please reboot your system now")) << log;
    ExpectLines(m_work.Read("update.xml"), {"\t<RebootRequired> 0 </RebootRequired>\n",
                                            "\t<PowerCycleRequired> 0 </PowerCycleRequired>\n"});
    // The backup is the flash the adapter held before the update.
    const std::string backup = m_work.Read(std::string(kMac) + "/" + kMac + ".bin");
    EXPECT_TRUE(backup == before) << "backup of " << backup.size() << " bytes";
    const std::string after = Flash();
    ExpectOnlyInactiveBanksWritten(before, after, ImageFlash(before.size()));
    // The reset made the other Shadow RAM bank the valid one.
    EXPECT_NE(ValidShadowRam(before), ValidShadowRam(after));

    ProgramRun next = Run({"-i", "-c", "update.cfg", "-l", "after.log"});
    EXPECT_EQ(0, next.ExitCode) << next.Out << next.Err;
    ExpectLines(m_work.Read("after.log"),
                {"\tETrackId               : 80005E2F\n", "\tNVM Version            : 1.66(1.42)\n",
                 "\tNVM update             : Update Not Available\n", "\t  checksum             : Valid\n",
                 "\t  CIVD                 : 2.306.1\n", "\t  Netlist version      : 1.3.10005\n",
                 std::string("\tLAN MAC                : ") + kMac + "\n", "\tPBA                    : H63063-002\n"});
}

// With a delayed reboot no firmware reset runs: the new image waits in the
// inactive banks, the adapter runs its image, and the tool asks for the
// reboot before the next update.
TEST_F(J63UpdateRun, DelayedRebootLeavesTheRunningImageAndAsksForTheReboot)
{
    MakeImage({});
    AddToTheEntry("RESET TYPE: DELAYED_REBOOT\n");
    const std::string before = Flash();
    ProgramRun update = Run({"-u", "-c", "update.cfg", "-l", "update.log", "-o", "update.xml"});
    EXPECT_EQ(50, update.ExitCode) << update.Out << update.Err;
    ExpectLines(m_work.Read("update.log"),
                {"\tFlash update successful.\n", "  Updated from 80004C1D to 80005E2F\n", "\tDevice update successful.\n",
                 "Please reboot your system now and run the NVM update utility again to complete the update. "
                 "Failure to do so will result in an incomplete NVM update.\n"});
    ExpectLines(m_work.Read("update.xml"), {"\t<RebootRequired> 1 </RebootRequired>\n"});
    const std::string after = Flash();
    ExpectOnlyInactiveBanksWritten(before, after, ImageFlash(before.size()));
    EXPECT_EQ(ValidShadowRam(before), ValidShadowRam(after));
    // The Shadow RAM the adapter runs still adds up.
    ExpectLines(Inventory(0), {"\tETrackId               : 80004C1D\n", "\tNVM Version            : 1.48(1.30)\n",
                               "\t  checksum             : Valid\n"});
}

// An update that stopped before the activating reset (here: the delayed
// reboot) leaves its image waiting: the next update skips the adapter for
// the pending reboot while the running Shadow RAM still adds up, and after
// the host's reboot the adapter runs the new image.
TEST_F(J63UpdateRun, APendingUpdateCompletesWithTheHostsReboot)
{
    MakeImage({});
    AddToTheEntry("RESET TYPE: DELAYED_REBOOT\n");
    const std::string before = Flash();
    ProgramRun update = Run({"-u", "-c", "update.cfg", "-l", "update.log"});
    ASSERT_EQ(50, update.ExitCode) << update.Out << update.Err;

    ProgramRun again = Run({"-u", "-c", "update.cfg", "-l", "again.log"});
    const std::string againLog = m_work.Read("again.log");
    ExpectLines(againLog, {"\tFlash: Pending reboot - skipping update.\n"});
    EXPECT_EQ(std::string::npos, againLog.find("Updated from")) << againLog;
    ExpectLines(Inventory(0), {"\tETrackId               : 80004C1D\n", "\t  checksum             : Valid\n"});

    ProgramRun reboot = RunProgram(KEP_TEST_SIMHOST, {"reboot", m_host.Directory(), "nic0"});
    ASSERT_EQ(0, reboot.ExitCode) << reboot.Err;
    // The adapter runs the banks the update wrote.
    const std::string after = Flash();
    EXPECT_NE(ValidShadowRam(before), ValidShadowRam(after));
    const std::vector<ModuleBanks> was = Modules(before);
    const std::vector<ModuleBanks> now = Modules(after);
    ASSERT_EQ(was.size(), now.size());
    for (size_t i = 0; i < was.size(); i++) {
        SCOPED_TRACE(was[i].name);
        EXPECT_EQ(was[i].inactive, now[i].active);
    }
    ExpectLines(Inventory(0), {"\tETrackId               : 80005E2F\n", "\tNVM Version            : 1.66(1.42)\n",
                               "\tNVM update             : Update Not Available\n",
                               "\t  checksum             : Valid\n"});
    // Nothing waits any more: a second reboot changes nothing.
    ProgramRun second = RunProgram(KEP_TEST_SIMHOST, {"reboot", m_host.Directory(), "nic0"});
    ASSERT_EQ(0, second.ExitCode) << second.Err;
    EXPECT_TRUE(after == Flash());
}

// simhost reboot names what it cannot reboot and changes nothing.
TEST(SimhostReboot, RefusesWhatItCannotReboot)
{
    TempSimHost host("[host]\nuid = 0\n"
                     "[adapter sivo0]\nfamily = 100g\nlocation = 0000:5e:00.0\ndevice = 0x1592\ndriver = sivon\n");
    ASSERT_TRUE(host.Ok()) << host.Error();
    const struct {
        const char *name;
        std::vector<std::string> arguments;
        int exitCode;
        const char *error;
    } cases[] = {
        {"no such adapter", {"reboot", host.Directory(), "nic9"}, 1, "simhost: no adapter nic9\n"},
        {"a family without a reboot", {"reboot", host.Directory(), "sivo0"}, 1,
         "simhost: the emulator of adapter sivo0 (family 100g) models no reboot\n"},
        {"no adapter named", {"reboot", host.Directory()}, 2, "usage: simhost"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ProgramRun run = RunProgram(KEP_TEST_SIMHOST, c.arguments);
        EXPECT_EQ(c.exitCode, run.ExitCode) << run.Err;
        EXPECT_NE(std::string::npos, run.Err.find(c.error)) << run.Err;
    }
}

// A J63 whose description gives no flash size has a flash that its update
// image fills (8 MiB): it takes the update like any other.
class J63DefaultFlashRun : public J63UpdateRun {
protected:
    J63DefaultFlashRun() : J63UpdateRun(kHostOfDefaultFlash) {}
    static constexpr char kHostOfDefaultFlash[] =
        "[host]\nuid = 0\nvirtual_clock = yes\n"
        "[adapter nic0]\nfamily = 10g\nlocation = 0000:17:00.0\ndevice = 0x57AE\ndriver = teskn\n"
        "mac_address = 00:1b:21:0a:63:00\neeprom_pba = H63063-002\n";
};

TEST_F(J63DefaultFlashRun, TakesTheUpdate)
{
    MakeImage({});
    const std::string before = Flash();
    ASSERT_EQ(0x800000u, before.size());
    ProgramRun update = Run({"-u", "-c", "update.cfg", "-l", "update.log"});
    EXPECT_EQ(0, update.ExitCode) << update.Out << update.Err;
    ExpectLines(m_work.Read("update.log"),
                {"\tFlash update successful.\n", "  Updated from 80004C1D to 80005E2F\n", "\tDevice update successful.\n"});
    ExpectOnlyInactiveBanksWritten(before, Flash(), ImageFlash(before.size()));
    ExpectLines(Inventory(0), {"\tETrackId               : 80005E2F\n", "\t  checksum             : Valid\n"});
}

// Images the adapter must refuse are refused before anything is written:
// the flash stays as it was, byte for byte, and the inventory names the
// reason by its exit code (23 the image cannot be applied over the
// device's NVM, 25 its security revision is lower, 28 the package is for
// another device ID).
TEST_F(J63UpdateRun, RefusedImagesLeaveTheFlashAsItWas)
{
    const struct {
        const char *name;
        std::vector<std::string> options;
        size_t keptBytes; // the package cut to this size; 0: whole
        int exitCode;
        const char *line; // what the update's log says
    } cases[] = {
        {"lower security revision", {"--srev", "1"}, 0, 25, "\tFlash: Rollback blocked - skipping update.\n"},
        {"damaged security header", {"--damaged-css"}, 0, 23, "\tFlash: Image validation failed for this device.\n"},
        {"image of another device", {"--device", "0x57AF"}, 0, 28,
         "Error:   NVM image is for another device (Device: device ID 0x57AE, vendor ID 0x8086; "
         "Image: device ID 0x57AF, vendor ID 0x8086).\n"},
        {"truncated package", {}, 0x400000, 23, "Error:   Incorrect image j63.bin.\n"},
    };
    MakeImage({});
    (void)Inventory(51);
    // The device's minimum security revision of the NVM becomes 2, its own
    // image's revision.
    RaiseNvmMinimumSecurityRevision(2);
    const std::string before = Flash();
    ASSERT_EQ(0x800000u, before.size());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        MakeImage(c.options);
        if (c.keptBytes != 0) {
            const std::string whole = m_work.Read("j63.bin");
            std::ofstream out(m_work.Path() + "/j63.bin", std::ios::binary | std::ios::trunc);
            out << whole.substr(0, c.keptBytes);
        }
        ProgramRun run = Run({"-u", "-c", "update.cfg", "-l", "update.log"});
        EXPECT_EQ(c.exitCode, run.ExitCode) << run.Out << run.Err;
        const std::string log = m_work.Read("update.log");
        EXPECT_NE(std::string::npos, log.find(c.line)) << log;
        EXPECT_EQ(std::string::npos, log.find("Updated from")) << log;
        EXPECT_TRUE(before == Flash());
        // The next inventory finds the image the adapter ran (a package it
        // cannot read, or one made for another device, stops the inventory
        // before the table).
        const std::string inventory = Inventory(c.exitCode);
        if (c.keptBytes == 0 && c.exitCode != 28) {
            ExpectLines(inventory, {"\tETrackId               : 80004C1D\n", "\t  checksum             : Valid\n"});
        }
    }
}

}  // namespace
