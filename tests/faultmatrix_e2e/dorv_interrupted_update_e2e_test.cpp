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
// Each kill is made by the simulated host at its point, so that no row
// depends on how fast the run goes next to the test: once the first write
// of the backup's temporary file landed (simhost fault kill.<file name>),
// at the rename of a chosen file (rename.<file name>), or once a chosen
// Shadow RAM or module write landed on the adapter (nic0.kill_write).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>

#include "../inventory_e2e/dorv_update_host.h"

namespace {

// What stops the run.
enum Stop {
    kFileWriteKill,  // killed once the first write of a file landed
    kRenameKill,     // killed at the rename onto a file
    kAdapterKill,    // killed once the step-th Shadow RAM or module write landed
    kPowerCut,       // the power goes after the step-th write: the run ends by itself
};

// What the row's run must leave under the backup's real name.
enum BackupLeft {
    kNone,
    kWhole,
};

struct InterruptRow {
    const char *name;
    Stop stop;
    const char *file;       // kFileWriteKill, kRenameKill: the file ("MAC" stands for the adapter's MAC address)
    const char *killPoint;  // kRenameKill: "before" or "after" its rename
    uint32_t step;          // kAdapterKill, kPowerCut: the write the stop follows
    bool flashUntouched;    // the run cannot have written yet
    BackupLeft backup;
};

// The 40-gigabit backup is the flash image (MAC.bin) and the option ROM's
// FLB (MAC.flb), then the rollback configuration.
const InterruptRow kRows[] = {
    {"killed during the backup", kFileWriteKill, "MAC.bin.tmp", nullptr, 0, true, kNone},
    {"killed right after the backup", kRenameKill, ".rollback.cfg", "before", 0, true, kNone},
    {"killed once the rollback configuration took its name", kRenameKill, ".rollback.cfg", "after", 0, true, kNone},
    {"killed between two backup files", kRenameKill, "MAC.flb", "after", 0, true, kNone},
    {"killed once the backup took its name", kRenameKill, "MAC.bin", "after", 0, true, kWhole},
    {"killed at the first write", kAdapterKill, nullptr, nullptr, 1, false, kWhole},
    {"killed after the Shadow RAM writes", kAdapterKill, nullptr, nullptr, kShadowRamWrites, false, kWhole},
    {"killed at a middle write", kAdapterKill, nullptr, nullptr, kShadowRamWrites + kModuleWrites / 2, false, kWhole},
    {"killed at a late write", kAdapterKill, nullptr, nullptr, kShadowRamWrites + kModuleWrites * 95 / 100, false,
     kWhole},
    {"killed once every write landed", kAdapterKill, nullptr, nullptr, kUpdateWrites, false, kWhole},
    {"power cut after the first write", kPowerCut, nullptr, nullptr, 1, false, kWhole},
    {"power cut after a middle write", kPowerCut, nullptr, nullptr, kShadowRamWrites + kModuleWrites / 2, false,
     kWhole},
    {"power cut after the last write", kPowerCut, nullptr, nullptr, kUpdateWrites, false, kWhole},
};

// The row's file name with the adapter's MAC address in it.
std::string RowFile(const InterruptRow &Row, const std::string &Mac)
{
    std::string name = Row.file;
    const size_t at = name.find("MAC");
    return at == std::string::npos ? name : name.replace(at, 3, Mac);
}

// The fault switch that stops the row's run and the value that sets it.
std::pair<std::string, std::string> StopSwitch(const InterruptRow &Row, const std::string &Mac)
{
    switch (Row.stop) {
    case kFileWriteKill:
        return {"kill." + RowFile(Row, Mac), "1"};
    case kRenameKill:
        return {"rename." + RowFile(Row, Mac), Row.killPoint};
    case kAdapterKill:
        return {"nic0.kill_write", std::to_string(Row.step)};
    case kPowerCut:
        return {"nic0.power_cut_write", std::to_string(Row.step)};
    }
    return {};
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

TEST(DorvInterruptedUpdate, LeavesAWholeBackupTheRollbackFindsOrAnUntouchedFlash)
{
    for (const InterruptRow &row : kRows) {
        SCOPED_TRACE(row.name);
        UpdateHost host;
        std::string error;
        ASSERT_TRUE(host.Make(&error)) << error;
        const std::string before = host.Flash();
        const std::string mac = Nvm(before).Lan();
        const std::string backup = mac + "/" + mac + ".bin";
        const auto stop = StopSwitch(row, mac);
        ASSERT_TRUE(host.host.SetFault(stop.first, stop.second)) << stop.first;

        ProgramRun ended = RunProgram(KEP_TEST_FLASHWRIGHT, kUpdate, host.Options());
        EXPECT_EQ(std::string::npos, ended.Err.find("Sanitizer")) << ended.Err;
        if (row.stop == kPowerCut) {
            EXPECT_EQ(8, ended.ExitCode) << ended.Out << ended.Err;
        } else {
            ASSERT_EQ(-1, ended.ExitCode) << "the run was not killed at its point: " << ended.Out
                                          << host.work.Read("update.log");
        }
        if (row.stop == kFileWriteKill) {
            EXPECT_TRUE(host.work.Exists(backup + ".tmp")) << "the run was not killed while writing its backup";
        }
        ASSERT_TRUE(host.host.SetFault(stop.first, "off"));

        const bool haveBackup = host.work.Exists(backup);
        if (haveBackup) {
            EXPECT_TRUE(before == host.work.Read(backup)) << "a partial file under the backup's name";
            EXPECT_TRUE(host.work.Exists(mac + "/.rollback.cfg")) << "a backup without its rollback configuration";
        }
        if (row.backup == kNone) {
            EXPECT_FALSE(haveBackup) << "a backup under its real name before it was complete";
        }
        if (row.backup == kWhole) {
            EXPECT_TRUE(haveBackup) << "no backup under its real name";
        }
        if (row.flashUntouched) {
            EXPECT_TRUE(before == host.Flash()) << "the flash was written before the backup was complete";
        }
        if (row.stop == kAdapterKill && row.step > kShadowRamWrites) {
            EXPECT_FALSE(before == host.Flash()) << "the run was killed before its module writes";
        }
        if (before != host.Flash()) {
            ASSERT_TRUE(haveBackup) << "the flash was written without a backup";
        }
        if (haveBackup) {
            ProgramRun rollback = RunProgram(KEP_TEST_FLASHWRIGHT, {"-r", "-m", mac, "-l", "rollback.log"},
                                             host.Options());
            EXPECT_EQ(0, rollback.ExitCode) << rollback.Out << rollback.Err << host.work.Read("rollback.log");
            EXPECT_TRUE(before == host.Flash()) << "the rollback did not restore the old flash";
        } else if (host.work.Exists(mac + "/.rollback.cfg")) {
            // The configuration alone: -r says which image it misses and
            // writes nothing.
            ProgramRun rollback = RunProgram(KEP_TEST_FLASHWRIGHT, {"-r", "-m", mac, "-l", "rollback.log"},
                                             host.Options());
            EXPECT_EQ(2, rollback.ExitCode) << rollback.Out << rollback.Err;
            EXPECT_NE(std::string::npos, host.work.Read("rollback.log")
                                             .find("Error:   Config file line 10: File does not exist: '" + backup +
                                                   "'\n"))
                << host.work.Read("rollback.log");
            EXPECT_TRUE(before == host.Flash()) << "a rollback without its backup wrote the flash";
        }
    }
}

} // namespace
