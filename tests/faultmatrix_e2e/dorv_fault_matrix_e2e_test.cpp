// The fault matrix of flashwright -u -b on a simulated 40-gigabit adapter:
// one whole update per fault point, the fault injected at one erase of a
// free provision area or one module write of the update. The family's NVM
// has a single bank written in place (the Shadow RAM image first, then the
// modules), so a stopped update leaves a partly written flash; the proof is
// that flashwright -r -m MAC brings the old flash back byte for byte from
// the backup the update made, after which the inventory reads the old
// image with a valid checksum and offers the update again. The failed run
// names the failure: a refused erase or write is a failed module update
// (exit code 6); a power cut leaves a device that no longer answers
// (exit code 8).
//
// Which points: every erase of the update and, of its module writes, the
// spread set of fault_points.h; each tried with a failure of that command
// and with a power cut right after it lands. Of the Shadow RAM writes that
// come first, a spread set is tried with a failure of that write and with a
// power cut right after it lands.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "../inventory_e2e/dorv_update_host.h"
#include "fault_points.h"

namespace {

using faultmatrix::FaultPoint;

// Erases of a whole update of the factory flash (one free provision area
// per module written); its writes (kUpdateWrites: the Shadow RAM image's
// first, then the modules') are the update host's.
constexpr uint32_t kUpdateErases = 8;
constexpr uint32_t kWriteStrata = 6;
constexpr uint32_t kShadowRamStrata = 3;
constexpr size_t kShadowRamBanks = 0x20000; // the two 64 KiB Shadow RAM banks at the start of the flash

struct Outcome {
    const char *kind;
    int exitCode;
};
const Outcome kOutcomes[] = {
    {"erase_fail", 6},      // an error occurred when updating a firmware module
    {"write_fail", 6},      //
    {"power_cut_erase", 8}, // an error occurred accessing the device
    {"power_cut_write", 8}, //
};

const Outcome &OutcomeOf(const FaultPoint &Point)
{
    for (const Outcome &outcome : kOutcomes) {
        if (std::string(outcome.kind) == Point.kind) {
            return outcome;
        }
    }
    ADD_FAILURE() << "no outcome for " << Point.kind;
    return kOutcomes[0];
}

class DorvFaultMatrix : public DorvUpdateRun, public ::testing::WithParamInterface<FaultPoint> {};

TEST_P(DorvFaultMatrix, RestoresTheOldFlashAndNamesTheFailure)
{
    const FaultPoint &point = GetParam();
    const Outcome &outcome = OutcomeOf(point);
    MakeImage(kNewerImage, kNewerETrack);
    const std::string before = Flash();
    const std::string mac = Nvm(before).Lan();
    ASSERT_TRUE(m_host.SetFault(std::string("nic0.") + point.kind, std::to_string(point.step)));

    ProgramRun run = Run({"-u", "-b", "-c", "update.cfg", "-l", "update.log"});
    EXPECT_EQ(outcome.exitCode, run.ExitCode) << run.Out << run.Err;
    EXPECT_EQ(std::string::npos, run.Err.find("Sanitizer")) << run.Err;
    const std::string log = m_work.Read("update.log");
    ExpectLines(log, {"\tBackup images created.\n", "\tFlash update started.\n", "Error:   \tFlash update failed.\n",
                      "\tDevice update failed.\n"});
    EXPECT_EQ(std::string::npos, log.find("\tDevice update successful.\n")) << log;
    // The backup holds the flash as it was before the run.
    EXPECT_TRUE(before == m_work.Read(mac + "/" + mac + ".bin"));

    ASSERT_TRUE(m_host.SetFault(std::string("nic0.") + point.kind, "off"));
    if (std::string(point.kind) == "erase_fail" || std::string(point.kind) == "power_cut_erase") {
        // An erase refused or cut short touched only a free provision area,
        // and no module was written past it: beyond the two Shadow RAM banks
        // the flash is the old one byte for byte. The Shadow RAM, written
        // first, holds the new versions with a valid checksum, and the next
        // inventory reports what the flash holds.
        const std::string after = Flash();
        EXPECT_TRUE(before.substr(kShadowRamBanks) == after.substr(kShadowRamBanks)) << "a module changed";
        EXPECT_TRUE(Image().substr(kShadowRamBanks) == after.substr(kShadowRamBanks));
        ExpectLines(Inventory(0), {"\tETrackId               : " + Nvm(after).ETrack() + "\n",
                                   "\t  checksum             : Valid\n"});
    }
    ProgramRun rollback = Run({"-r", "-m", mac, "-l", "rollback.log"});
    EXPECT_EQ(0, rollback.ExitCode) << rollback.Out << rollback.Err << m_work.Read("rollback.log");
    EXPECT_TRUE(before == Flash());
    ExpectLines(Inventory(51), {"\tETrackId               : 80003A2B\n", "\t  checksum             : Valid\n",
                                "\tNVM update             : Update Required\n"});
}

using faultmatrix::EveryStep;
using faultmatrix::PointName;
using faultmatrix::SpreadSteps;

INSTANTIATE_TEST_SUITE_P(Erases, DorvFaultMatrix, ::testing::ValuesIn(EveryStep("erase_fail", kUpdateErases)),
                         PointName);
// The spread set of the module writes, counted after the Shadow RAM writes.
std::vector<FaultPoint> ModuleWrites(const char *Kind)
{
    std::vector<FaultPoint> points = SpreadSteps(Kind, kModuleWrites, kWriteStrata);
    for (FaultPoint &point : points) {
        point.step += kShadowRamWrites;
    }
    return points;
}

INSTANTIATE_TEST_SUITE_P(FailedWrites, DorvFaultMatrix, ::testing::ValuesIn(ModuleWrites("write_fail")), PointName);
INSTANTIATE_TEST_SUITE_P(PowerCuts, DorvFaultMatrix, ::testing::ValuesIn(ModuleWrites("power_cut_write")), PointName);
INSTANTIATE_TEST_SUITE_P(ShadowRamPowerCuts, DorvFaultMatrix,
                         ::testing::ValuesIn(SpreadSteps("power_cut_write", kShadowRamWrites, kShadowRamStrata)),
                         PointName);
INSTANTIATE_TEST_SUITE_P(ShadowRamFailedWrites, DorvFaultMatrix,
                         ::testing::ValuesIn(SpreadSteps("write_fail", kShadowRamWrites, kShadowRamStrata)),
                         PointName);
INSTANTIATE_TEST_SUITE_P(ErasePowerCuts, DorvFaultMatrix,
                         ::testing::ValuesIn(EveryStep("power_cut_erase", kUpdateErases)), PointName);

// A failed or cut update, then a second, forced run with a backup (which
// the fault no longer stops): that run keeps the backup of the update that
// did not finish rather than copying the half-written flash over it, and
// -r then puts the flash of before the first run back, byte for byte.
class DorvRerun : public DorvUpdateRun, public ::testing::WithParamInterface<FaultPoint> {};

TEST_P(DorvRerun, KeepsTheBackupOfTheUnfinishedUpdate)
{
    MakeImage(kNewerImage, kNewerETrack);
    const std::string before = Flash();
    const std::string mac = Nvm(before).Lan();
    ASSERT_TRUE(m_host.SetFault(std::string("nic0.") + GetParam().kind, std::to_string(GetParam().step)));
    ProgramRun failed = Run({"-u", "-b", "-c", "update.cfg", "-l", "update.log"});
    EXPECT_NE(0, failed.ExitCode) << failed.Out << failed.Err;
    ASSERT_TRUE(m_host.SetFault(std::string("nic0.") + GetParam().kind, "off"));
    ASSERT_FALSE(before == Flash()) << "the first run wrote nothing";

    // The Shadow RAM, written first, already names the new image: -f has
    // the flash written again.
    ProgramRun again = Run({"-u", "-b", "-f", "-c", "update.cfg", "-l", "again.log"});
    EXPECT_EQ(0, again.ExitCode) << again.Out << again.Err << m_work.Read("again.log");
    ExpectLines(m_work.Read("again.log"), {"kept: the update they were taken for did not finish.\n",
                                           "\tDevice update successful.\n"});
    EXPECT_TRUE(before == m_work.Read(mac + "/" + mac + ".bin")) << "the backup is still the old flash";

    ProgramRun rollback = Run({"-r", "-m", mac, "-l", "rollback.log"});
    EXPECT_EQ(0, rollback.ExitCode) << rollback.Out << rollback.Err << m_work.Read("rollback.log");
    EXPECT_TRUE(before == Flash());
}

INSTANTIATE_TEST_SUITE_P(MidUpdate, DorvRerun,
                         ::testing::Values(FaultPoint{"write_fail", kShadowRamWrites + kModuleWrites / 2},
                                           FaultPoint{"power_cut_write", kShadowRamWrites + kModuleWrites / 2}),
                         PointName);

// The counts above are the update's: a fault one step past its last erase
// or write is never reached and the update runs to the end.
class DorvFaultPastTheEnd : public DorvUpdateRun, public ::testing::WithParamInterface<FaultPoint> {};

TEST_P(DorvFaultPastTheEnd, IsNeverReached)
{
    MakeImage(kNewerImage, kNewerETrack);
    ASSERT_TRUE(m_host.SetFault(std::string("nic0.") + GetParam().kind, std::to_string(GetParam().step)));
    ProgramRun run = Run({"-u", "-b", "-c", "update.cfg", "-l", "update.log"});
    EXPECT_EQ(0, run.ExitCode) << run.Out << run.Err;
    ExpectLines(m_work.Read("update.log"), {"  Updated from 80003A2B to 80003A40\n"});
}

INSTANTIATE_TEST_SUITE_P(Counts, DorvFaultPastTheEnd,
                         ::testing::Values(FaultPoint{"erase_fail", kUpdateErases + 1},
                                           FaultPoint{"write_fail", kUpdateWrites + 1}),
                         PointName);

// A -u -b run killed as soon as its first write changed the flash has left
// the rollback configuration beside its whole backup already: -r -m MAC
// finds the adapter and brings the old flash back byte for byte.
class DorvKilledRun : public DorvUpdateRun {};

TEST_F(DorvKilledRun, RollbackRestoresTheOldFlash)
{
    MakeImage(kNewerImage, kNewerETrack);
    const std::string before = Flash();
    const std::string mac = Nvm(before).Lan();
    {
        RunningProgram killed(KEP_TEST_FLASHWRIGHT, {"-u", "-b", "-c", "update.cfg", "-l", "killed.log"},
                              FlashwrightOptions(m_work.Path(), false));
        const auto start = std::chrono::steady_clock::now();
        while (kill(killed.Pid(), 0) == 0 && Flash() == before &&
               std::chrono::steady_clock::now() - start < std::chrono::seconds(60)) {
        }
        kill(killed.Pid(), SIGKILL);
        killed.Finish();
    }
    ASSERT_NE(before, Flash()) << "the first write never came";
    ASSERT_TRUE(before == m_work.Read(mac + "/" + mac + ".bin")) << "no whole backup";
    ASSERT_TRUE(m_work.Exists(mac + "/.rollback.cfg")) << m_work.Read("killed.log");

    ProgramRun rollback = Run({"-r", "-m", mac, "-l", "rollback.log"});
    EXPECT_EQ(0, rollback.ExitCode) << rollback.Out << rollback.Err << m_work.Read("rollback.log");
    EXPECT_TRUE(before == Flash());
}

} // namespace
