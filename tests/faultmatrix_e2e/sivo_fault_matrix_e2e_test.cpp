// The fault matrix of flashwright -u -b on a simulated 100-gigabit adapter:
// one whole update per fault point, the fault injected at one flash erase or
// one flash write of the update; afterwards the adapter runs its old image
// byte for byte (the update writes only the inactive banks and activates
// nothing before the last write), the next inventory reads it with a valid
// checksum, and the run ends with the flash-update failure.
//
// Which points: every erase of the update (one per module bank); of its
// writes (one per 4 KiB page of the NVM, option-ROM and netlist banks, far
// too many for one ASan run each), the first, the last and one drawn from
// each of kWriteStrata equal ranges between them by a fixed-seed generator,
// so the set is spread evenly, the same on every run, and a failing point
// is replayed by its test name (the step number). Each point is tried with
// a failure of that command and with a power cut right after it lands
// (the flash left as it is, no command answered after it). Each point is a
// test of its own, so CTest runs them in parallel.
//
// The family keeps no rollback configuration (the update writes the inactive
// banks and the firmware keeps running the active ones), so the proof is the
// old image itself, not a restore by flashwright -r.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "../sivo_e2e/sivo_update_host.h"

namespace {

using namespace sivoupdate;

constexpr uint32_t kWriteStrata = 10;
constexpr uint32_t kWriteSeed = 52;

struct FaultPoint {
    const char *kind;  // the fault switch
    uint32_t step;     // the erase or write it hits, counted from 1
};

void PrintTo(const FaultPoint &Point, std::ostream *Out) { *Out << Point.kind << " at step " << Point.step; }

std::string PointName(const ::testing::TestParamInfo<FaultPoint> &Info)
{
    std::string name;
    for (const char *c = Info.param.kind; *c != '\0'; c++) {
        if (*c != '_') {
            name += *c;
        }
    }
    return name + "_Step" + std::to_string(Info.param.step);
}

std::vector<FaultPoint> ErasePoints()
{
    std::vector<FaultPoint> points;
    for (uint32_t step = 1; step <= kUpdateErases; step++) {
        points.push_back({"erase_fail", step});
    }
    return points;
}

// The first and the last write, and one step of each stratum between them.
std::vector<uint32_t> WriteSteps()
{
    std::mt19937 generator(kWriteSeed);
    std::vector<uint32_t> steps = {1};
    const uint32_t inner = kUpdateWrites - 2;  // steps 2 .. kUpdateWrites - 1
    for (uint32_t stratum = 0; stratum < kWriteStrata; stratum++) {
        const uint32_t low = 2 + inner * stratum / kWriteStrata;
        const uint32_t high = 2 + inner * (stratum + 1) / kWriteStrata;  // exclusive
        steps.push_back(low + static_cast<uint32_t>(generator() % (high - low)));
    }
    steps.push_back(kUpdateWrites);
    return steps;
}

std::vector<FaultPoint> WritePoints(const char *Kind)
{
    std::vector<FaultPoint> points;
    for (uint32_t step : WriteSteps()) {
        points.push_back({Kind, step});
    }
    return points;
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
    EXPECT_TRUE(before == RunningImage(Flash()));
    ExpectLines(Inventory(51), {"\tETrackId               : 8001A2B3\n", "\t  checksum             : Valid\n",
                                "\tNVM update             : Update Required\n"});
}

INSTANTIATE_TEST_SUITE_P(Erases, SivoFaultMatrix, ::testing::ValuesIn(ErasePoints()), PointName);
INSTANTIATE_TEST_SUITE_P(FailedWrites, SivoFaultMatrix, ::testing::ValuesIn(WritePoints("write_fail")), PointName);
INSTANTIATE_TEST_SUITE_P(PowerCuts, SivoFaultMatrix, ::testing::ValuesIn(WritePoints("power_cut_write")),
                         PointName);

}  // namespace
