// flashwright -u -b on a simulated 40-gigabit adapter stopped at the points
// where an administrator's run is most often cut short: killed with SIGKILL
// while the backup is still being written, right after it was written and
// while its files take their real names, at the first write to the flash,
// part way and near the end of the writes, and once every write landed; and
// power cuts right after a chosen write.
//
// Whatever the point, what the run leaves must be safe to act on:
// - a backup under its real name is always whole (the old flash byte for
//   byte) and has the rollback configuration beside it, so -r finds it;
// - a flash the run changed comes back byte for byte with -r -m MAC;
// - a run stopped before its first write left the flash untouched;
// - a rollback configuration left without its backup makes -r refuse and
//   change nothing.
//
// A kill is timed by watching the files the run leaves: the backup's
// temporary name, and how many bytes of the flash already differ from the
// old flash, against what a whole update changes (measured once with a
// reference run on a host of its own); or by the simulated host itself,
// which kills the run at the rename of a chosen file (simhost fault
// rename.<file name>).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "../inventory_e2e/dorv_update_host.h"
#include "interrupted_run.h"

namespace {

// What a kill waits for before it lands.
enum Trigger {
    kBackupBeingWritten,  // the backup's temporary file exists
    kChangedBytes,        // this share (per mille) of the update's changed bytes differ
    kNoKill,              // a power cut stops the run by itself
    kRenameKill,          // the simulated host kills the run at a rename
};

// What the row's run must leave under the backup's real name.
enum BackupLeft {
    kNone,
    kWhole,
};

struct InterruptRow {
    const char *name;
    Trigger trigger;
    uint32_t perMille;      // kChangedBytes: the share of changed bytes; 0 is the first changed byte
    const char *powerCut;   // power cut fault switch, or nullptr
    uint32_t step;          // the erase or write the power cut follows
    const char *renamed;    // kRenameKill: the file ("MAC" stands for the adapter's MAC address)
    const char *killPoint;  // kRenameKill: "before" or "after" its rename
    bool flashUntouched;    // the run cannot have written yet
    BackupLeft backup;
};

// The 40-gigabit backup is the flash image (MAC.bin) and the option ROM's
// FLB (MAC.flb), then the rollback configuration.
const InterruptRow kRows[] = {
    {"killed during the backup", kBackupBeingWritten, 0, nullptr, 0, nullptr, nullptr, true, kNone},
    {"killed right after the backup", kRenameKill, 0, nullptr, 0, ".rollback.cfg", "before", true, kNone},
    {"killed once the rollback configuration took its name", kRenameKill, 0, nullptr, 0, ".rollback.cfg", "after",
     true, kNone},
    {"killed between two backup files", kRenameKill, 0, nullptr, 0, "MAC.flb", "after", true, kNone},
    {"killed once the backup took its name", kRenameKill, 0, nullptr, 0, "MAC.bin", "after", true, kWhole},
    {"killed at the first write", kChangedBytes, 0, nullptr, 0, nullptr, nullptr, false, kWhole},
    {"killed at a middle write", kChangedBytes, 500, nullptr, 0, nullptr, nullptr, false, kWhole},
    {"killed at a late write", kChangedBytes, 950, nullptr, 0, nullptr, nullptr, false, kWhole},
    {"killed once every write landed", kChangedBytes, 1000, nullptr, 0, nullptr, nullptr, false, kWhole},
    {"power cut after the first write", kNoKill, 0, "power_cut_write", 1, nullptr, nullptr, false, kWhole},
    {"power cut after a middle write", kNoKill, 0, "power_cut_write", kShadowRamWrites + kModuleWrites / 2, nullptr,
     nullptr, false, kWhole},
    {"power cut after the last write", kNoKill, 0, "power_cut_write", kUpdateWrites, nullptr, nullptr, false,
     kWhole},
};

// The row's file name with the adapter's MAC address in it.
std::string RenamedFile(const InterruptRow &Row, const std::string &Mac)
{
    std::string name = Row.renamed;
    const size_t at = name.find("MAC");
    return at == std::string::npos ? name : name.replace(at, 3, Mac);
}

constexpr auto kTriggerWait = std::chrono::seconds(60);
constexpr useconds_t kFlashPollRest = 2000;

// One adapter's host, the work folder runs start in and the update image.
struct UpdateHost {
    UpdateHost() : host(kHost) {}
    bool Make(std::string *Error)
    {
        if (!host.Ok()) {
            *Error = host.Error();
            return false;
        }
        return MakeDorvUpdate(work.Path(), kNewerETrack, kNewerImage, "0000", Error);
    }
    std::string Flash() const { return ReadFile(host.Directory() + "/state/nic0/nvm.bin"); }
    ProgramOptions Options() const { return FlashwrightOptions(work.Path(), false); }

    TempSimHost host;
    TempDirectory work;
};

const std::vector<std::string> kUpdate = {"-u", "-b", "-c", "update.cfg", "-l", "update.log"};

// Whether the row's point has come.
bool PointReached(const InterruptRow &Row, const UpdateHost &Host, const std::string &Backup,
                  const std::string &Before, size_t UpdateChanges)
{
    switch (Row.trigger) {
    case kBackupBeingWritten:
        return Host.work.Exists(Backup + ".tmp");
    case kChangedBytes:
        return DifferingBytes(Before, Host.Flash()) >= (Row.perMille == 0 ? 1 : UpdateChanges * Row.perMille / 1000);
    case kNoKill:
    case kRenameKill:
        return true;
    }
    return false;
}

TEST(DorvInterruptedUpdate, LeavesAWholeBackupTheRollbackFindsOrAnUntouchedFlash)
{
    // What a whole update changes on the factory flash.
    size_t updateChanges = 0;
    {
        UpdateHost reference;
        std::string error;
        ASSERT_TRUE(reference.Make(&error)) << error;
        const std::string before = reference.Flash();
        ProgramRun run = RunProgram(KEP_TEST_FLASHWRIGHT, kUpdate, reference.Options());
        ASSERT_EQ(0, run.ExitCode) << run.Out << run.Err;
        updateChanges = DifferingBytes(before, reference.Flash());
        ASSERT_LT(0u, updateChanges);
    }

    for (const InterruptRow &row : kRows) {
        SCOPED_TRACE(row.name);
        std::unique_ptr<UpdateHost> host;
        std::string before;
        std::string mac;
        std::string backup;
        std::string renameFault;
        // A kill timed by the changed bytes depends on a look at the flash
        // landing inside the write phase, which on a loaded machine can
        // come after the whole update: such a run proves nothing either
        // way, so the row runs again on a fresh host, at most twice more.
        for (int attempt = 0;; attempt++) {
            host.reset();
            host = std::make_unique<UpdateHost>();
            std::string error;
            ASSERT_TRUE(host->Make(&error)) << error;
            before = host->Flash();
            mac = Nvm(before).Lan();
            backup = mac + "/" + mac + ".bin";
            if (row.powerCut != nullptr) {
                ASSERT_TRUE(host->host.SetFault(std::string("nic0.") + row.powerCut, std::to_string(row.step)));
            }
            renameFault = row.renamed != nullptr ? "rename." + RenamedFile(row, mac) : "";
            if (row.trigger == kRenameKill) {
                ASSERT_TRUE(host->host.SetFault(renameFault, row.killPoint));
            }
            WatchedRun run;
            run.Program = std::make_unique<RunningProgram>(KEP_TEST_FLASHWRIGHT, kUpdate, host->Options());
            run.Reached = [&] { return PointReached(row, *host, backup, before, updateChanges); };
            run.KillAtPoint = row.trigger != kNoKill && row.trigger != kRenameKill;
            // Reading the whole flash is slow next to a write: a short rest
            // leaves the run the processor without missing many writes.
            run.Rest = row.trigger == kChangedBytes ? kFlashPollRest : 0;
            WatchRuns({&run}, kTriggerWait);
            ProgramRun ended = run.Program->Finish();
            EXPECT_EQ(std::string::npos, ended.Err.find("Sanitizer")) << ended.Err;
            if (!run.PointReached && row.trigger == kChangedBytes && attempt < 2) {
                continue;
            }
            ASSERT_TRUE(run.PointReached) << "the run ended first: " << ended.Out << host->work.Read("update.log");
            if (row.trigger == kNoKill) {
                EXPECT_EQ(8, ended.ExitCode) << ended.Out << ended.Err;
            }
            if (row.trigger == kRenameKill) {
                EXPECT_EQ(-1, ended.ExitCode) << "the run was not killed at the rename: " << ended.Out
                                              << host->work.Read("update.log");
            }
            break;
        }
        if (row.powerCut != nullptr) {
            ASSERT_TRUE(host->host.SetFault(std::string("nic0.") + row.powerCut, "off"));
        }
        if (row.trigger == kRenameKill) {
            ASSERT_TRUE(host->host.SetFault(renameFault, "off"));
        }

        const bool haveBackup = host->work.Exists(backup);
        if (haveBackup) {
            EXPECT_TRUE(before == host->work.Read(backup)) << "a partial file under the backup's name";
            EXPECT_TRUE(host->work.Exists(mac + "/.rollback.cfg")) << "a backup without its rollback configuration";
        }
        if (row.backup == kNone) {
            EXPECT_FALSE(haveBackup) << "a backup under its real name before it was complete";
        }
        if (row.backup == kWhole) {
            EXPECT_TRUE(haveBackup) << "no backup under its real name";
        }
        if (row.flashUntouched) {
            EXPECT_TRUE(before == host->Flash()) << "the flash was written before the backup was complete";
        }
        if (before != host->Flash()) {
            ASSERT_TRUE(haveBackup) << "the flash was written without a backup";
        }
        if (haveBackup) {
            ProgramRun rollback = RunProgram(KEP_TEST_FLASHWRIGHT, {"-r", "-m", mac, "-l", "rollback.log"},
                                             host->Options());
            EXPECT_EQ(0, rollback.ExitCode) << rollback.Out << rollback.Err << host->work.Read("rollback.log");
            EXPECT_TRUE(before == host->Flash()) << "the rollback did not restore the old flash";
        } else if (host->work.Exists(mac + "/.rollback.cfg")) {
            // The configuration alone: -r says which image it misses and
            // writes nothing.
            ProgramRun rollback = RunProgram(KEP_TEST_FLASHWRIGHT, {"-r", "-m", mac, "-l", "rollback.log"},
                                             host->Options());
            EXPECT_EQ(2, rollback.ExitCode) << rollback.Out << rollback.Err;
            EXPECT_NE(std::string::npos, host->work.Read("rollback.log")
                                             .find("Error:   Config file line 10: File does not exist: '" + backup +
                                                   "'\n"))
                << host->work.Read("rollback.log");
            EXPECT_TRUE(before == host->Flash()) << "a rollback without its backup wrote the flash";
        }
    }
}

} // namespace
