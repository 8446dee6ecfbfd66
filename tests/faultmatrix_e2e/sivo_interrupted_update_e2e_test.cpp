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
// own and the rows are watched together. A kill is timed by the
// files the run leaves: the backup's temporary names, the firmware's record
// of the banks it erased for this update, and the pages of those banks that
// hold data again. The rows that stop at or after the last write keep the
// write activate unanswered, so that a kill that comes a little late still
// finds nothing activated.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../sivo_e2e/sivo_update_host.h"
#include "interrupted_run.h"

namespace {

using namespace sivoupdate;

// What a kill waits for before it lands.
enum Trigger {
    kBackupBeingWritten,  // the backup file's temporary name exists
    kWrittenPages,        // this many pages of the erased banks hold data again
    kAllWritesAnnounced,  // every page written and the last write answered
    kNoKill,              // a power cut stops the run by itself
};

struct InterruptRow {
    const char *name;
    Trigger trigger;
    const char *backupFile;  // kBackupBeingWritten: the file's suffix after the MAC
    uint32_t pages;          // kWrittenPages
    bool holdActivation;     // the write activate gets no answer
    uint32_t powerCutWrite;  // the module write a power cut follows, 0 for none
    bool flashUntouched;     // the run cannot have written yet
};

const InterruptRow kRows[] = {
    {"killed during the flash backup", kBackupBeingWritten, ".bin", 0, false, 0, true},
    {"killed during the netlist backup", kBackupBeingWritten, "_netlist.bin", 0, false, 0, true},
    {"killed at the first write", kWrittenPages, nullptr, 1, false, 0, false},
    {"killed at a middle write", kWrittenPages, nullptr, kUpdateWrites / 2, false, 0, false},
    {"killed at the last write", kWrittenPages, nullptr, kUpdateWrites - 1, true, 0, false},
    {"killed after the writes, before activation", kAllWritesAnnounced, nullptr, 0, true, 0, false},
    {"power cut after the first write", kNoKill, nullptr, 0, false, 1, false},
    {"power cut after the last write", kNoKill, nullptr, 0, false, kUpdateWrites, false},
};

// The backup files of the adapter, after its MAC address.
const char *const kBackupFiles[] = {".bin", ".flb", "_netlist.bin"};

// The adapter of the 100-gigabit update runs with the smaller flash the
// family also comes with: the modules' banks sit where they do on the
// larger one, and the flash backup reads half as much.
constexpr uint32_t kFlashSize = 0x800000;
const std::string kSmallFlashHost = std::string(kHost) + "nvm_size = 0x800000\n";

const std::vector<std::string> kUpdate = {"-u", "-b", "-c", "update.cfg", "-l", "update.log"};

constexpr auto kWatchLimit = std::chrono::minutes(4);
constexpr useconds_t kFlashPollRest = 2000;
constexpr uint32_t kPage = 0x1000;
const char kActivateOpcode[] = "0x0707";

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
// Only those banks are read: the watch reads them many times a second.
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
    bool SetFault(const char *Name, const std::string &Value)
    {
        return host.SetFault(std::string("nic0.") + Name, Value);
    }

    TempSimHost host;
    TempDirectory work;
};

// Whether the row's point has come on Host.
bool PointReached(const InterruptRow &Row, const UpdateHost &Host)
{
    const std::string backup = std::string(kMac) + "/" + kMac;
    switch (Row.trigger) {
    case kBackupBeingWritten:
        return Host.work.Exists(backup + Row.backupFile + ".tmp");
    case kWrittenPages: {
        const uint32_t erased = FirmwareStateNumber(Host.StateFile("firmware100.txt"), "erased_banks");
        return erased != 0 && WrittenPages(Host.FlashPath(), erased) >= Row.pages;
    }
    case kAllWritesAnnounced: {
        const std::string state = Host.StateFile("firmware100.txt");
        const uint32_t erased = FirmwareStateNumber(state, "erased_banks");
        return FirmwareStateNumber(state, "reset_level") != 0 &&
               WrittenPages(Host.FlashPath(), erased) >= kUpdateWrites;
    }
    case kNoKill:
        return true;
    }
    return false;
}

TEST(SivoInterruptedUpdate, LeavesTheOldImageRunningAndOnlyWholeBackups)
{
    struct RowRun {
        const InterruptRow *row;
        std::unique_ptr<UpdateHost> host;
        std::string before;
        std::string point;
        WatchedRun watched;
    };
    // A row's host made afresh, with its faults set.
    const auto prepare = [](RowRun *Run) {
        const InterruptRow &row = *Run->row;
        Run->host = std::make_unique<UpdateHost>();
        std::string error;
        ASSERT_TRUE(Run->host->Make(&error)) << error;
        Run->before = Run->host->Flash();
        ASSERT_EQ(kFlashSize, Run->before.size());
        if (row.holdActivation) {
            ASSERT_TRUE(Run->host->SetFault("fw_fault_opcode", kActivateOpcode));
            ASSERT_TRUE(Run->host->SetFault("fw_no_answer", "always"));
        }
        if (row.powerCutWrite != 0) {
            ASSERT_TRUE(Run->host->SetFault("power_cut_write", std::to_string(row.powerCutWrite)));
        }
    };
    // The row's run started on its host. The runs start once every host is
    // made, so that each is watched from its start.
    const auto launch = [](RowRun *Run) {
        const InterruptRow &row = *Run->row;
        const UpdateHost &host = *Run->host;
        Run->watched = WatchedRun();
        Run->watched.Program = std::make_unique<RunningProgram>(KEP_TEST_FLASHWRIGHT, kUpdate, host.Options());
        std::string *point = &Run->point;
        Run->watched.Reached = [&row, &host, point] {
            if (!PointReached(row, host)) {
                return false;
            }
            // What the kill found, for the messages of a failing row.
            const std::string state = host.StateFile("firmware100.txt");
            const uint32_t erased = FirmwareStateNumber(state, "erased_banks");
            *point = "at the point: " + std::to_string(WrittenPages(host.FlashPath(), erased)) +
                     " pages written; firmware state:\n" + state;
            return true;
        };
        Run->watched.KillAtPoint = row.trigger != kNoKill;
        Run->watched.Rest = row.trigger == kBackupBeingWritten || row.trigger == kNoKill ? 0 : kFlashPollRest;
    };
    std::vector<std::unique_ptr<RowRun>> runs;
    std::vector<WatchedRun *> watched;
    for (const InterruptRow &row : kRows) {
        SCOPED_TRACE(row.name);
        auto run = std::make_unique<RowRun>();
        run->row = &row;
        prepare(run.get());
        if (::testing::Test::HasFatalFailure()) {
            return;
        }
        runs.push_back(std::move(run));
    }
    for (auto &run : runs) {
        launch(run.get());
        watched.push_back(&run->watched);
    }
    WatchRuns(watched, kWatchLimit);
    // The row killed while its write activate waits for an answer depends
    // on the kill landing inside that wait, which the virtual clock keeps
    // short: on a loaded machine the look at the flash can come after the
    // tool gave up on the answer. Such a run proves nothing either way, so
    // the row runs again, alone, without the other rows beside it.
    for (auto &run : runs) {
        for (int again = 0; run->row->trigger == kAllWritesAnnounced && !run->watched.PointReached && again < 2;
             again++) {
            SCOPED_TRACE(run->row->name);
            run->watched.Program->Finish();
            prepare(run.get());
            if (::testing::Test::HasFatalFailure()) {
                return;
            }
            launch(run.get());
            WatchRuns({&run->watched}, kWatchLimit);
        }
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
        ProgramRun ended = run->watched.Program->Finish();
        // One row's failed assertion ends that row's checks only.
        [&] {
            ASSERT_TRUE(run->watched.PointReached) << "the run ended first: " << ended.ExitCode << "\n"
                                                   << ended.Out << host.work.Read("update.log");
            EXPECT_EQ(std::string::npos, ended.Err.find("Sanitizer")) << ended.Err;
            if (row.trigger == kNoKill) {
                EXPECT_EQ(6, ended.ExitCode) << ended.Out << ended.Err;  // the update of a device failed
                // The update log agrees with the exit code and the flash: the
                // adapter still runs its old image.
                const std::string log = host.work.Read("update.log");
                ExpectLines(log, {"\tDevice update failed.\n"});
                EXPECT_EQ(std::string::npos, log.find("\tDevice update successful.\n")) << log;
            }
            for (const char *fault : {"fw_fault_opcode", "fw_no_answer", "power_cut_write"}) {
                ASSERT_TRUE(host.SetFault(fault, "off"));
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
            if (row.trigger == kBackupBeingWritten) {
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
                EXPECT_FALSE(before == after) << "the run stopped before its first write; " << run->point;
            }
            EXPECT_TRUE(RunningImage(before) == RunningImage(after)) << "the running banks changed; " << run->point;
            const std::string state = host.StateFile("firmware100.txt");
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
