// flashwright -u -b on a simulated 100-gigabit adapter stopped at the points
// where an administrator's run is most often cut short: killed with SIGKILL
// while the backup is still being written, at the first, a middle and the
// last write to the flash, and once every write landed but nothing was
// activated yet; and power cuts right after the first and the last write.
//
// The adapter keeps two banks of each module: the update writes the
// inactive ones and the firmware switches to them only after the write
// activate and the EMP reset that follow the last write. So whatever the
// point, what the run leaves must be safe to act on:
// - a backup file under its real name is whole (the flash backup the old
//   flash byte for byte, the others as a whole backup holds them);
// - the adapter runs its old image byte for byte, and the next inventory
//   reads it (old ETrack ID, valid checksum) and still offers the update;
// - the family keeps no rollback configuration, so -r -m MAC refuses and
//   changes nothing;
// - a run stopped before its first write left the flash untouched.
//
// A whole run takes the better part of a minute under the sanitizers (the
// flash backup is most of it), so every row runs at once on a host of its
// own. Each kill is made by the simulated host at its point, so that no row
// depends on how fast the run goes next to the test: once the first write
// of a backup file's temporary name landed (simhost fault kill.<file
// name>), or once a chosen module write landed on the adapter
// (nic0.kill_write).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../sivo_e2e/sivo_update_host.h"

namespace {

using namespace sivoupdate;

// What stops the run.
enum Stop {
    kBackupWriteKill,  // killed once the first write of a backup file landed
    kAdapterKill,      // killed once the write-th module write landed
    kPowerCut,         // the power goes after the write-th module write: the run ends by itself
};

struct InterruptRow {
    const char *name;
    Stop stop;
    const char *backupFile;  // kBackupWriteKill: the file's suffix after the MAC
    uint32_t write;          // kAdapterKill, kPowerCut: the module write the stop follows
    bool flashUntouched;     // the run cannot have written yet
};

const InterruptRow kRows[] = {
    {"killed during the flash backup", kBackupWriteKill, ".bin", 0, true},
    {"killed during the netlist backup", kBackupWriteKill, "_netlist.bin", 0, true},
    {"killed at the first write", kAdapterKill, nullptr, 1, false},
    {"killed at a middle write", kAdapterKill, nullptr, kUpdateWrites / 2, false},
    {"killed at the last write", kAdapterKill, nullptr, kUpdateWrites - 1, false},
    {"killed after the writes, before activation", kAdapterKill, nullptr, kUpdateWrites, false},
    {"power cut after the first write", kPowerCut, nullptr, 1, false},
    {"power cut after the last write", kPowerCut, nullptr, kUpdateWrites, false},
};

// The backup files of the adapter, after its MAC address.
const char *const kBackupFiles[] = {".bin", ".flb", "_netlist.bin"};

// The adapter of the 100-gigabit update runs with the smaller flash the
// family also comes with: the modules' banks sit where they do on the
// larger one, and the flash backup reads half as much.
constexpr uint32_t kFlashSize = 0x800000;
const std::string kSmallFlashHost = std::string(kHost) + "nvm_size = 0x800000\n";

const std::vector<std::string> kUpdate = {"-u", "-b", "-c", "update.cfg", "-l", "update.log"};

constexpr uint32_t kPage = 0x1000;

// A number of the firmware's persisted state ("name = 0x..."); 0 when the
// file or the line is missing.
uint32_t FirmwareStateNumber(const std::string &State, const std::string &Name)
{
    const size_t at = State.find(Name + " = ");
    if (at == std::string::npos) {
        return 0;
    }
    return static_cast<uint32_t>(std::strtoul(State.c_str() + at + Name.size() + 3, nullptr, 0));
}

// Pages of the banks the firmware erased for this update (ErasedBanks, one
// bit per module in the firmware's module order) that hold data again. The
// factory flash runs the first bank of each module, so the update erases
// and writes the second; every page of the update's images holds data.
uint32_t WrittenPages(const std::string &FlashPath, uint32_t ErasedBanks)
{
    const struct {
        uint32_t pointer;
        uint32_t pages;
    } modules[] = {{SIM_FW100_NVM_POINTER, SIM_FW100_NVM_SIZE},
                   {SIM_FW100_OROM_POINTER, SIM_FW100_OROM_SIZE},
                   {SIM_FW100_NETLIST_POINTER, SIM_FW100_NETLIST_SIZE}};
    std::ifstream flash(FlashPath, std::ios::binary);
    std::vector<char> page(kPage);
    uint32_t written = 0;
    for (uint32_t module = 0; module < 3; module++) {
        if ((ErasedBanks & (1u << module)) == 0) {
            continue;
        }
        flash.seekg(((modules[module].pointer & 0x7FFFu) + modules[module].pages) * kPage);
        for (uint32_t i = 0; i < modules[module].pages && flash.read(page.data(), kPage); i++) {
            written += std::any_of(page.begin(), page.end(), [](char Byte) { return Byte != '\xFF'; }) ? 1 : 0;
        }
    }
    return written;
}

// One row's host, the work folder its runs start in and the update package.
struct UpdateHost {
    UpdateHost() : host(kSmallFlashHost) {}
    bool Make(std::string *Error)
    {
        if (!host.Ok()) {
            *Error = host.Error();
            return false;
        }
        ProgramRun made = RunProgram(KEP_TEST_SIMHOST, {"image100", work.Path() + "/sivo.bin", "--host",
                                                        host.Directory(), "--config", work.Path() + "/update.cfg"});
        *Error = made.Err;
        return made.ExitCode == 0;
    }
    std::string StateFile(const char *Name) const { return ReadFile(host.Directory() + "/state/nic0/" + Name); }
    std::string FlashPath() const { return host.Directory() + "/state/nic0/nvm.bin"; }
    std::string Flash() const { return ReadFile(FlashPath()); }
    // Every run names its own host: several hosts live at once here.
    ProgramOptions Options() const
    {
        ProgramOptions options = FlashwrightOptions(work.Path(), false);
        options.SetVariables.push_back({"KEP_SIMHOST", host.Directory()});
        return options;
    }
    TempSimHost host;
    TempDirectory work;
};

// The fault switch that stops the row's run and the value that sets it.
std::pair<std::string, std::string> StopSwitch(const InterruptRow &Row)
{
    switch (Row.stop) {
    case kBackupWriteKill:
        return {std::string("kill.") + kMac + Row.backupFile + ".tmp", "1"};
    case kAdapterKill:
        return {"nic0.kill_write", std::to_string(Row.write)};
    case kPowerCut:
        return {"nic0.power_cut_write", std::to_string(Row.write)};
    }
    return {};
}

TEST(SivoInterruptedUpdate, LeavesTheOldImageRunningAndOnlyWholeBackups)
{
    struct RowRun {
        const InterruptRow *row;
        std::unique_ptr<UpdateHost> host;
        std::string before;
        ProgramRun ended;
    };
    // Every row's host is made with its stop set, then the runs start
    // together and each is waited for.
    std::vector<std::unique_ptr<RowRun>> runs;
    for (const InterruptRow &row : kRows) {
        SCOPED_TRACE(row.name);
        auto run = std::make_unique<RowRun>();
        run->row = &row;
        run->host = std::make_unique<UpdateHost>();
        std::string error;
        ASSERT_TRUE(run->host->Make(&error)) << error;
        run->before = run->host->Flash();
        ASSERT_EQ(kFlashSize, run->before.size());
        const auto stop = StopSwitch(row);
        ASSERT_TRUE(run->host->host.SetFault(stop.first, stop.second)) << stop.first;
        runs.push_back(std::move(run));
    }
    std::vector<std::unique_ptr<RunningProgram>> programs;
    for (auto &run : runs) {
        programs.push_back(std::make_unique<RunningProgram>(KEP_TEST_FLASHWRIGHT, kUpdate, run->host->Options()));
    }
    for (size_t i = 0; i < runs.size(); i++) {
        runs[i]->ended = programs[i]->Finish();
    }

    // The option-ROM backup as a whole backup holds it: a run that wrote
    // the flash had its backup done.
    const std::string backup = std::string(kMac) + "/" + kMac;
    std::string wholeFlb;
    for (auto &run : runs) {
        if (!run->row->flashUntouched && wholeFlb.empty()) {
            wholeFlb = run->host->work.Read(backup + ".flb");
        }
    }
    EXPECT_FALSE(wholeFlb.empty());

    for (auto &run : runs) {
        const InterruptRow &row = *run->row;
        UpdateHost &host = *run->host;
        const std::string &before = run->before;
        SCOPED_TRACE(row.name);
        const ProgramRun &ended = run->ended;
        // One row's failed assertion ends that row's checks only.
        [&] {
            EXPECT_EQ(std::string::npos, ended.Err.find("Sanitizer")) << ended.Err;
            if (row.stop == kPowerCut) {
                EXPECT_EQ(6, ended.ExitCode) << ended.Out << ended.Err;  // the update of a device failed
                // The update log agrees with the exit code and the flash: the
                // adapter still runs its old image.
                const std::string log = host.work.Read("update.log");
                ExpectLines(log, {"\tDevice update failed.\n"});
                EXPECT_EQ(std::string::npos, log.find("\tDevice update successful.\n")) << log;
            } else {
                ASSERT_EQ(-1, ended.ExitCode) << "the run was not killed at its point: " << ended.Out
                                              << host.work.Read("update.log");
            }
            const auto stop = StopSwitch(row);
            ASSERT_TRUE(host.host.SetFault(stop.first, "off"));
            const std::string state = host.StateFile("firmware100.txt");
            const uint32_t written = WrittenPages(host.FlashPath(), FirmwareStateNumber(state, "erased_banks"));
            if (row.stop == kBackupWriteKill) {
                EXPECT_TRUE(host.work.Exists(backup + row.backupFile + ".tmp"))
                    << "the run was not killed while writing its backup";
            } else {
                EXPECT_EQ(row.write, written) << "pages of the update's banks written when the run stopped";
            }
            const std::string after = host.Flash();

            // A backup file under its real name is whole; a run that wrote
            // the flash had every one of them.
            if (host.work.Exists(backup + ".bin")) {
                EXPECT_TRUE(before == host.work.Read(backup + ".bin")) << "a partial flash backup under its name";
            }
            if (host.work.Exists(backup + ".flb")) {
                EXPECT_TRUE(wholeFlb == host.work.Read(backup + ".flb"))
                    << "a partial option-ROM backup under its name";
            }
            if (host.work.Exists(backup + "_netlist.bin")) {
                const uint32_t netlist = (SIM_FW100_NETLIST_POINTER & 0x7FFFu) * kPage;
                EXPECT_TRUE(before.substr(netlist, SIM_FW100_NETLIST_SIZE * kPage) ==
                            host.work.Read(backup + "_netlist.bin"))
                    << "a partial netlist backup under its name";
            }
            if (row.stop == kBackupWriteKill) {
                EXPECT_FALSE(host.work.Exists(backup + row.backupFile)) << "the backup file was whole before the kill";
            }
            if (!row.flashUntouched) {
                for (const char *file : kBackupFiles) {
                    EXPECT_TRUE(host.work.Exists(backup + file)) << "the flash was written without the backup " << file;
                }
            }
            // No rollback configuration: the family's firmware keeps the old
            // image in the banks it runs.
            EXPECT_FALSE(host.work.Exists(std::string(kMac) + "/.rollback.cfg"));

            if (row.flashUntouched) {
                EXPECT_TRUE(before == after) << "the flash was written before the backup was complete";
            } else {
                EXPECT_FALSE(before == after) << "the run stopped before its first write";
            }
            EXPECT_TRUE(RunningImage(before) == RunningImage(after)) << "the running banks changed";
            EXPECT_EQ(0u, FirmwareStateNumber(state, "pending_banks")) << state;

            // The next run finds the old image, its NVM free again.
            ProgramRun inventory = RunProgram(KEP_TEST_FLASHWRIGHT,
                                              {"-i", "-c", "update.cfg", "-l", "inventory.log"}, host.Options());
            EXPECT_EQ(51, inventory.ExitCode) << inventory.Out << inventory.Err;  // update available
            ExpectLines(host.work.Read("inventory.log"),
                        {"\tETrackId               : 8001A2B3\n", "\t  checksum             : Valid\n",
                         "\tNVM update             : Update Required\n"});

            ProgramRun rollback = RunProgram(KEP_TEST_FLASHWRIGHT, {"-r", "-m", kMac, "-l", "rollback.log"},
                                             host.Options());
            EXPECT_EQ(2, rollback.ExitCode) << rollback.Out << rollback.Err;
            ExpectLines(host.work.Read("rollback.log"),
                        {std::string("Error:   Can't open config file '") + kMac + "/.rollback.cfg'.\n"});
            EXPECT_TRUE(after == host.Flash()) << "the refused rollback changed the flash";
        }();
    }
}

}  // namespace
