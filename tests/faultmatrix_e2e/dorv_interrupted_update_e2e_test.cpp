// flashwright -u -b on a simulated 40-gigabit adapter stopped at the points
// where an administrator's run is most often cut short: killed with SIGKILL
// while the backup is still being written, at the first write to the flash,
// part way and near the end of the writes, and once every write landed; and
// power cuts right after a chosen write.
//
// Whatever the point, what the run leaves must be safe to act on:
// - a backup under its real name is always whole (the old flash byte for
//   byte) and has the rollback configuration beside it, so -r finds it;
// - a flash the run changed comes back byte for byte with -r -m MAC;
// - a run stopped before its first write left the flash untouched.
//
// A kill is timed by watching the files the run leaves: the backup's
// temporary name, and how many bytes of the flash already differ from the
// old flash, against what a whole update changes (measured once with a
// reference run on a host of its own).
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "../inventory_e2e/dorv_update_host.h"

namespace {

// What a kill waits for before it lands.
enum Trigger {
    kBackupBeingWritten,  // the backup's temporary file exists
    kChangedBytes,        // this share (per mille) of the update's changed bytes differ
    kNoKill,              // a power cut stops the run by itself
};

struct InterruptRow {
    const char *name;
    Trigger trigger;
    uint32_t perMille;      // kChangedBytes: the share of changed bytes; 0 is the first changed byte
    const char *powerCut;   // power cut fault switch, or nullptr
    uint32_t step;          // the erase or write the power cut follows
    bool flashUntouched;    // the run cannot have written yet
};

const InterruptRow kRows[] = {
    {"killed during the backup", kBackupBeingWritten, 0, nullptr, 0, true},
    {"killed at the first write", kChangedBytes, 0, nullptr, 0, false},
    {"killed at a middle write", kChangedBytes, 500, nullptr, 0, false},
    {"killed at a late write", kChangedBytes, 950, nullptr, 0, false},
    {"killed once every write landed", kChangedBytes, 1000, nullptr, 0, false},
    {"power cut after the first write", kNoKill, 0, "power_cut_write", 1, false},
    {"power cut after a middle write", kNoKill, 0, "power_cut_write", kShadowRamWrites + kModuleWrites / 2, false},
    {"power cut after the last write", kNoKill, 0, "power_cut_write", kUpdateWrites, false},
};

constexpr auto kTriggerWait = std::chrono::seconds(60);
constexpr useconds_t kFlashPollRest = 2000;

size_t DifferingBytes(const std::string &A, const std::string &B)
{
    size_t count = A.size() > B.size() ? A.size() - B.size() : B.size() - A.size();
    for (size_t i = 0; i < A.size() && i < B.size(); i++) {
        count += A[i] != B[i] ? 1 : 0;
    }
    return count;
}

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

// Whether the row's point came while the run was still going.
bool AwaitTrigger(const InterruptRow &Row, const UpdateHost &Host, const std::string &Backup, const std::string &Before,
                  size_t UpdateChanges, int Pid)
{
    const size_t wanted = Row.perMille == 0 ? 1 : UpdateChanges * Row.perMille / 1000;
    const auto start = std::chrono::steady_clock::now();
    while (kill(Pid, 0) == 0 && std::chrono::steady_clock::now() - start < kTriggerWait) {
        switch (Row.trigger) {
        case kBackupBeingWritten:
            if (Host.work.Exists(Backup + ".tmp")) {
                return true;
            }
            break;
        case kChangedBytes:
            if (DifferingBytes(Before, Host.Flash()) >= wanted) {
                return true;
            }
            // Reading the whole flash is slow next to a write: a short rest
            // leaves the run the processor without missing many writes.
            usleep(kFlashPollRest);
            break;
        case kNoKill:
            return true;
        }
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
        auto host = std::make_unique<UpdateHost>();
        std::string error;
        ASSERT_TRUE(host->Make(&error)) << error;
        const std::string before = host->Flash();
        const std::string mac = Nvm(before).Lan();
        const std::string backup = mac + "/" + mac + ".bin";
        if (row.powerCut != nullptr) {
            ASSERT_TRUE(host->host.SetFault(std::string("nic0.") + row.powerCut, std::to_string(row.step)));
        }
        {
            RunningProgram run(KEP_TEST_FLASHWRIGHT, kUpdate, host->Options());
            const bool reached = AwaitTrigger(row, *host, backup, before, updateChanges, run.Pid());
            if (row.trigger != kNoKill) {
                kill(run.Pid(), SIGKILL);
            }
            ProgramRun ended = run.Finish();
            ASSERT_TRUE(reached) << "the run ended first: " << ended.Out << host->work.Read("update.log");
            if (row.trigger == kNoKill) {
                EXPECT_EQ(8, ended.ExitCode) << ended.Out << ended.Err;
            }
            EXPECT_EQ(std::string::npos, ended.Err.find("Sanitizer")) << ended.Err;
        }
        if (row.powerCut != nullptr) {
            ASSERT_TRUE(host->host.SetFault(std::string("nic0.") + row.powerCut, "off"));
        }

        const bool haveBackup = host->work.Exists(backup);
        if (haveBackup) {
            EXPECT_TRUE(before == host->work.Read(backup)) << "a partial file under the backup's name";
            EXPECT_TRUE(host->work.Exists(mac + "/.rollback.cfg")) << "a backup without its rollback configuration";
        }
        if (row.trigger == kBackupBeingWritten) {
            EXPECT_FALSE(haveBackup) << "the backup was complete before the kill";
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
        }
    }
}

} // namespace
