// flashwright -u -b on a 40-gigabit adapter whose NVM another agent keeps
// (on the virtual clock): a grant shorter than the tool's waits is waited
// out and the update lands; one longer than the first read's wait (an ended
// process's 200 s grant, or an agent that keeps renewing it) leaves the run
// failing with the NVM-access message and the flash as it was. Either way
// the log names the device's outcome as the exit code does: never
// "Device update successful." under a failing code.
#include <gtest/gtest.h>

#include <time.h>

#include <fstream>
#include <string>

#include "dorv_update_host.h"

namespace {

const char kHeldElsewhere[] = "Error:   Cannot access the device NVM - it is busy or owned by another agent.\n";
const char kSuccessful[] = "\tDevice update successful.\n";

uint64_t MonotonicMs()
{
    struct timespec now = {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
}

class DorvNvmHeld : public DorvUpdateRun {
protected:
    // The grant a process left behind when it ended: HoldMs from now.
    void LeaveGrant(uint64_t HoldMs)
    {
        std::ofstream owner(m_host.Directory() + "/state/nic0/nvm_owner.txt");
        owner << "agent = 999999.ended/2\naccess = write\ngranted_ms = " << MonotonicMs() << "\nhold_ms = " << HoldMs
              << "\nrenews = no\n";
    }
    ProgramRun Hold(const char *Value)
    {
        return RunProgram(KEP_TEST_SIMHOST, {"hold", m_host.Directory(), "nic0", Value});
    }
};

TEST_F(DorvNvmHeld, OutcomeLineAgreesWithTheExitCodeAndTheFlash)
{
    struct Case {
        const char *Name;
        uint64_t GrantMs;    // a grant left by an ended process; 0: none
        const char *HoldMs;  // simhost hold (renewing); nullptr: none
        int ExitCode;
        bool Updated;
    };
    const Case cases[] = {
        {"an ended process's 20 s grant is waited out", 20000, nullptr, 0, true},
        {"an ended process's 200 s grant outlasts the first read", 200000, nullptr, 8, false},
        {"an agent renewing a 200 s grant", 0, "200000", 8, false},
    };
    MakeImage(kNewerImage, kNewerETrack);
    const std::string factory = Flash();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        {
            std::ofstream restore(m_host.Directory() + "/state/nic0/nvm.bin", std::ios::binary | std::ios::trunc);
            restore << factory;
        }
        if (c.GrantMs != 0) {
            LeaveGrant(c.GrantMs);
        }
        if (c.HoldMs != nullptr) {
            ASSERT_EQ(0, Hold(c.HoldMs).ExitCode);
        }
        ProgramRun run = Run({"-u", "-b", "-c", "update.cfg", "-l", "update.log"});
        const std::string log = m_work.Read("update.log");
        EXPECT_EQ(c.ExitCode, run.ExitCode) << run.Out << log;
        EXPECT_EQ(std::string::npos, run.Err.find("Sanitizer")) << run.Err;
        EXPECT_EQ(c.Updated, log.find(kSuccessful) != std::string::npos) << log;
        EXPECT_EQ(c.Updated, log.find("  Updated from 80003A2B to 80003A40\n") != std::string::npos) << log;
        EXPECT_EQ(!c.Updated, log.find(kHeldElsewhere) != std::string::npos) << log;
        if (!c.Updated) {
            EXPECT_EQ(std::string::npos, log.find("Flash update started")) << log;
            EXPECT_TRUE(factory == Flash()) << "the flash changed under a failed run";
        } else {
            EXPECT_FALSE(factory == Flash());
        }
        ASSERT_EQ(0, Hold("off").ExitCode);
    }
    // Once the agent has let go, the same update lands.
    std::ofstream(m_host.Directory() + "/state/nic0/nvm.bin", std::ios::binary | std::ios::trunc) << factory;
    ProgramRun run = Run({"-u", "-b", "-c", "update.cfg", "-l", "update.log"});
    EXPECT_EQ(0, run.ExitCode) << run.Out << m_work.Read("update.log");
    ExpectLines(m_work.Read("update.log"), {kSuccessful, "  Updated from 80003A2B to 80003A40\n"});
    ExpectLines(Inventory(0), {"\tETrackId               : 80003A40\n", "\t  checksum             : Valid\n"});
}

}  // namespace
