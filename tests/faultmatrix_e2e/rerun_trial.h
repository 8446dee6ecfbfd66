// The second run after an update that a fault stopped part way, for the
// families whose update writes the inactive banks: the fault point's switch
// fails or cuts the first run, then a run with a backup (which the fault no
// longer stops) updates the adapter and keeps the backup of the update that
// did not finish rather than copying the half-written flash over it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "fault_points.h"
#include "sim_update_run.h"

namespace faultmatrix {

// Base: a fixture with MakeImage, Flash, Run, m_host and m_work.
template <typename Base>
class RerunTrial : public Base, public ::testing::WithParamInterface<FaultPoint> {
protected:
    // Mac: the adapter's backup directory.
    void ExpectTheBackupKept(const std::string &Mac)
    {
        const FaultPoint &point = this->GetParam();
        this->MakeImage({});
        const std::string flash = this->Flash();
        ASSERT_TRUE(this->m_host.SetFault(std::string("nic0.") + point.kind, std::to_string(point.step)));
        ProgramRun failed = this->Run({"-u", "-b", "-c", "update.cfg", "-l", "update.log"});
        EXPECT_EQ(6, failed.ExitCode) << failed.Out << failed.Err;
        ASSERT_TRUE(this->m_host.SetFault(std::string("nic0.") + point.kind, "off"));
        ASSERT_FALSE(flash == this->Flash()) << "the first run wrote nothing";

        ProgramRun again = this->Run({"-u", "-b", "-c", "update.cfg", "-l", "again.log"});
        EXPECT_EQ(0, again.ExitCode) << again.Out << again.Err << this->m_work.Read("again.log");
        ExpectLines(this->m_work.Read("again.log"),
                    {"kept: the update they were taken for did not finish.\n", "\tDevice update successful.\n"});
        EXPECT_TRUE(flash == this->m_work.Read(Mac + "/" + Mac + ".bin")) << "the backup is still the old flash";
    }
};

}  // namespace faultmatrix
