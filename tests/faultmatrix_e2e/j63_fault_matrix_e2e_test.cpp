// The fault matrix of flashwright -u -b on a simulated J63 adapter: one
// whole update per fault point; afterwards the adapter runs its old image
// byte for byte (the update writes only the inactive banks and activates
// nothing before the last write), the next inventory reads it with a valid
// checksum and still offers the update, and the run names the failure.
//
// Which points: every erase of the update (one inactive bank per module)
// and, of its writes (one per 4 KiB page of the NVM, option-ROM and netlist
// banks), the spread set of fault_points.h, each with a refused command and
// with a power cut right after it lands; then the firmware's command road:
// an erase, page write or write-activate never answered, an erase whose
// completion event never comes, and a refused write-activate.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "../tesk_e2e/tesk_j63_update_host.h"
#include "fault_points.h"
#include "rerun_trial.h"

namespace {

using namespace faultmatrix;
using namespace j63update;

constexpr uint32_t kWriteStrata = 6;
// One erase per module's inactive bank; one page write per 4 KiB of them.
constexpr uint32_t kUpdateErases = 3;
constexpr uint32_t kUpdateWrites =
    (SIM_FW10_J63_NVM_BANK_BYTES + SIM_FW10_J63_OROM_BANK_BYTES + SIM_FW10_J63_NETLIST_BANK_BYTES) / 4096u;

class J63FaultRun : public J63UpdateRun {
protected:
    // A fault switch of the adapter, turned off again before the checks of
    // the next run.
    void SetFault(const std::string &Name, const std::string &Value)
    {
        ASSERT_TRUE(m_host.SetFault("nic0." + Name, Value));
        m_set.push_back(Name);
    }
    // The update under the faults set, and what must hold after it.
    void UpdateAndExpectTheOldImage(const char *Failure)
    {
        MakeImage({});
        const std::string flash = Flash();
        const std::string before = RunningImage(flash);
        ProgramRun run = Run({"-u", "-b", "-c", "update.cfg", "-l", "update.log"});
        EXPECT_EQ(6, run.ExitCode) << run.Out << run.Err;  // the update of a device failed
        EXPECT_EQ(std::string::npos, run.Err.find("Sanitizer")) << run.Err;
        const std::string log = m_work.Read("update.log");
        ExpectLines(log, {"\tBackup images created.\n", "\tFlash update started.\n", Failure,
                          "\tDevice update failed.\n"});
        EXPECT_EQ(std::string::npos, log.find("\tDevice update successful.\n")) << log;
        // The backup holds the flash as it was before the run.
        EXPECT_TRUE(flash == m_work.Read(std::string(kMac) + "/" + kMac + ".bin"));
        for (const std::string &name : m_set) {
            ASSERT_TRUE(m_host.SetFault("nic0." + name, "off"));
        }
        EXPECT_TRUE(before == RunningImage(Flash()));
        ExpectLines(Inventory(51), {"\tETrackId               : 80004C1D\n", "\t  checksum             : Valid\n",
                                    "\tNVM update             : Update Required\n"});
    }

    std::vector<std::string> m_set;
};

class J63FaultMatrix : public J63FaultRun, public ::testing::WithParamInterface<FaultPoint> {};

TEST_P(J63FaultMatrix, KeepsTheOldImageAndNamesTheFailure)
{
    const FaultPoint &point = GetParam();
    SetFault(point.kind, std::to_string(point.step));
    UpdateAndExpectTheOldImage("Error:   \tFlash update failed.\n");
}

class J63Rerun : public faultmatrix::RerunTrial<J63FaultRun> {};

TEST_P(J63Rerun, KeepsTheBackupOfTheUnfinishedUpdate) { ExpectTheBackupKept(kMac); }

INSTANTIATE_TEST_SUITE_P(MidUpdate, J63Rerun,
                         ::testing::Values(FaultPoint{"write_fail", kUpdateWrites / 2},
                                           FaultPoint{"power_cut_write", kUpdateWrites / 2}),
                         PointName);

INSTANTIATE_TEST_SUITE_P(Erases, J63FaultMatrix, ::testing::ValuesIn(EveryStep("erase_fail", kUpdateErases)),
                         PointName);
INSTANTIATE_TEST_SUITE_P(ErasePowerCuts, J63FaultMatrix,
                         ::testing::ValuesIn(EveryStep("power_cut_erase", kUpdateErases)), PointName);
INSTANTIATE_TEST_SUITE_P(FailedWrites, J63FaultMatrix,
                         ::testing::ValuesIn(SpreadSteps("write_fail", kUpdateWrites, kWriteStrata)), PointName);
INSTANTIATE_TEST_SUITE_P(PowerCuts, J63FaultMatrix,
                         ::testing::ValuesIn(SpreadSteps("power_cut_write", kUpdateWrites, kWriteStrata)), PointName);

// The firmware's command road: the fault switches and values, and the
// failure the run names.
struct CommandFault {
    const char *name;
    const char *fault;
    const char *value;
    const char *opcode; // the one command the fault applies to, or null
    const char *failure;
};

void PrintTo(const CommandFault &Fault, std::ostream *Out) { *Out << Fault.name; }

class J63CommandFault : public J63FaultRun, public ::testing::WithParamInterface<CommandFault> {};

TEST_P(J63CommandFault, KeepsTheOldImageAndNamesTheFailure)
{
    const CommandFault &c = GetParam();
    if (c.opcode != nullptr) {
        SetFault("aci_fault_opcode", c.opcode);
    }
    SetFault(c.fault, c.value);
    UpdateAndExpectTheOldImage(c.failure);
}

const CommandFault kCommandFaults[] = {
    {"EraseNeverAnswered", "aci_no_answer", "1", "0x0702", "Error:   \tFlash update failed.\n"},
    {"PageWriteNeverAnswered", "aci_no_answer", "1", "0x0703", "Error:   \tFlash update failed.\n"},
    {"EraseCompletionNeverComes", "no_completion_event", "1", nullptr, "Error:   \tFlash update failed.\n"},
    // The inactive banks are written; the activation that fails is named by
    // the device's failure alone.
    {"WriteActivateNeverAnswered", "aci_no_answer", "1", "0x0707", "\tFlash update successful.\n"},
    {"WriteActivateRefused", "aci_activate_fail", "1", nullptr, "\tFlash update successful.\n"},
};

INSTANTIATE_TEST_SUITE_P(CommandRoad, J63CommandFault, ::testing::ValuesIn(kCommandFaults),
                         [](const ::testing::TestParamInfo<CommandFault> &Info) { return Info.param.name; });

}  // namespace
