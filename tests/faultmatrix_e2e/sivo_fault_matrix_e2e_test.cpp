// The fault matrix of flashwright -u -b on a simulated 100-gigabit adapter:
// one whole update per fault point, the fault injected at one flash erase or
// one flash write of the update; afterwards the adapter runs its old image
// byte for byte (the update writes only the inactive banks and activates
// nothing before the last write), the next inventory reads it with a valid
// checksum, and the run ends with the flash-update failure.
//
// Which points: every erase of the update (one per module bank) and, of its
// writes (one per 4 KiB page of the NVM, option-ROM and netlist banks), the
// spread set of fault_points.h. Each point is tried with a failure of that
// command and with a power cut right after it lands (the flash left as it
// is, no command answered after it). Each point is a test of its own, so
// CTest runs them in parallel.
//
// The family keeps no rollback configuration (the update writes the inactive
// banks and the firmware keeps running the active ones), so the proof is the
// old image itself, not a restore by flashwright -r.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <utility>

#include "../sivo_e2e/sivo_update_host.h"
#include "fault_points.h"
#include "rerun_trial.h"

namespace {

using namespace faultmatrix;
using namespace sivoupdate;

constexpr uint32_t kWriteStrata = 10;

bool IsErase(const FaultPoint &Point)
{
    return std::string(Point.kind) == "erase_fail" || std::string(Point.kind) == "power_cut_erase";
}

// The inactive banks after an erase fault at Point, in the order the update
// erases them (option ROM, netlist, NVM; each right behind the bank the
// factory flash runs): the bank whose erase was refused
// is as it was, the one whose erase the power cut stopped is partly erased
// (its first half blank, the rest as it was), and no later bank changed.
void ExpectInactiveBanksAfterEraseFault(const FaultPoint &Point, const std::string &Before, const std::string &After)
{
    const std::pair<uint32_t, uint32_t> banks[] = {{SIM_FW100_OROM_POINTER, SIM_FW100_OROM_SIZE},
                                                   {SIM_FW100_NETLIST_POINTER, SIM_FW100_NETLIST_SIZE},
                                                   {SIM_FW100_NVM_POINTER, SIM_FW100_NVM_SIZE}};
    ASSERT_LE(Point.step, std::size(banks));
    for (uint32_t index = Point.step - 1; index < std::size(banks); index++) {
        SCOPED_TRACE("bank erased " + std::to_string(index + 1) + ". in the update");
        const uint32_t size = banks[index].second * 0x1000u;
        const uint32_t inactive = (banks[index].first & 0x7FFFu) * 0x1000u + size;
        if (index == Point.step - 1 && std::string(Point.kind) == "power_cut_erase") {
            EXPECT_TRUE(std::string(size / 2, '\xFF') == After.substr(inactive, size / 2)) << "first half not erased";
            EXPECT_TRUE(Before.substr(inactive + size / 2, size / 2) == After.substr(inactive + size / 2, size / 2))
                << "the power cut erased the whole bank";
        } else {
            EXPECT_TRUE(Before.substr(inactive, size) == After.substr(inactive, size)) << "bank changed";
        }
    }
}

class SivoFaultMatrix : public SivoUpdateRun, public ::testing::WithParamInterface<FaultPoint> {};

TEST_P(SivoFaultMatrix, KeepsTheOldImageAndNamesTheFailure)
{
    const FaultPoint &point = GetParam();
    MakeImage({});
    const std::string flash = Flash();
    const std::string before = RunningImage(flash);
    ASSERT_TRUE(m_host.SetFault(std::string("nic0.") + point.kind, std::to_string(point.step)));

    ProgramRun run = Run({"-u", "-b", "-c", "update.cfg", "-l", "update.log"});
    EXPECT_EQ(6, run.ExitCode) << run.Out << run.Err;  // the update of a device failed
    EXPECT_EQ(std::string::npos, run.Err.find("Sanitizer")) << run.Err;
    const std::string log = m_work.Read("update.log");
    ExpectLines(log, {"\tBackup images created.\n", "\tFlash update started.\n", "Error:   \tFlash update failed.\n",
                      "\tDevice update failed.\n"});
    EXPECT_EQ(std::string::npos, log.find("Updated from")) << log;
    EXPECT_EQ(std::string::npos, log.find("\tDevice update successful.\n")) << log;
    // The backup holds the flash as it was before the run.
    EXPECT_TRUE(flash == m_work.Read(std::string(kMac) + "/" + kMac + ".bin"));

    ASSERT_TRUE(m_host.SetFault(std::string("nic0.") + point.kind, "off"));
    const std::string after = Flash();
    EXPECT_TRUE(before == RunningImage(after));
    if (IsErase(point)) {
        ExpectInactiveBanksAfterEraseFault(point, flash, after);
    }
    ExpectLines(Inventory(51), {"\tETrackId               : 8001A2B3\n", "\t  checksum             : Valid\n",
                                "\tNVM update             : Update Required\n"});
}

INSTANTIATE_TEST_SUITE_P(Erases, SivoFaultMatrix, ::testing::ValuesIn(EveryStep("erase_fail", kUpdateErases)),
                         PointName);
INSTANTIATE_TEST_SUITE_P(FailedWrites, SivoFaultMatrix,
                         ::testing::ValuesIn(SpreadSteps("write_fail", kUpdateWrites, kWriteStrata)), PointName);
INSTANTIATE_TEST_SUITE_P(PowerCuts, SivoFaultMatrix,
                         ::testing::ValuesIn(SpreadSteps("power_cut_write", kUpdateWrites, kWriteStrata)), PointName);
INSTANTIATE_TEST_SUITE_P(ErasePowerCuts, SivoFaultMatrix,
                         ::testing::ValuesIn(EveryStep("power_cut_erase", kUpdateErases)), PointName);

class SivoRerun : public RerunTrial<SivoUpdateRun> {};

TEST_P(SivoRerun, KeepsTheBackupOfTheUnfinishedUpdate) { ExpectTheBackupKept(kMac); }

INSTANTIATE_TEST_SUITE_P(MidUpdate, SivoRerun,
                         ::testing::Values(FaultPoint{"write_fail", kUpdateWrites / 2},
                                           FaultPoint{"power_cut_write", kUpdateWrites / 2}),
                         PointName);

}  // namespace
