// Kill trials of the foreign-image case (foreign_image_cases.h), on every
// family and image format: flashwright -u -b with an image made for another
// device, killed at each step up to its refusal. The steps a run logs are
// reached by the simulated host, which kills the run once the Nth write of
// its log landed (simhost fault kill.update.log N), for N = 1, 2, ... until
// a run ends by itself; the steps between two lines by a SIGKILL at times
// spread over the length of a whole run. Whatever the point, the adapter's
// NVM is byte for byte as it was, and the next run refuses the image the
// same way: exit 28 and the error line naming both device IDs, nothing
// updated.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "foreign_image_cases.h"

namespace {

using namespace foreignimage;

constexpr int kKilled = -1;            // the exit code of a run ended by a signal
constexpr uint32_t kMostLogWrites = 200;
constexpr uint32_t kFewestLogWrites = 4; // banner, command line, configuration, refusal
constexpr int kTimedKills = 8;

const std::vector<std::string> kUpdate = {"-u", "-b", "-c", "update.cfg", "-l", "update.log"};

class ForeignImageKilled : public ForeignImage {
protected:
    // The run after a killed one: refused as the image always is, the NVM
    // as Before.
    void ExpectRefusedAlike(const std::string &Before)
    {
        ProgramRun again = Run({"-u", "-b", "-c", "update.cfg", "-l", "again.log"});
        const std::string log = m_work.Read("again.log");
        EXPECT_EQ(28, again.ExitCode) << again.Out << again.Err << log;
        EXPECT_NE(std::string::npos, log.find(RefusalLine())) << log;
        EXPECT_EQ(std::string::npos, log.find("Updated from")) << log;
        EXPECT_EQ(std::string::npos, log.find("update successful.")) << log;
        EXPECT_TRUE(Before == Nvm()) << "the adapter's NVM changed";
    }
};

TEST_P(ForeignImageKilled, AtEachStepUpToTheRefusalLeavesTheNvmAndTheNextRunRefusesAlike)
{
    ASSERT_TRUE(m_host.Ok()) << m_host.Error();
    MakeImage(GetParam().otherDevice);
    const std::string before = Nvm();
    ASSERT_FALSE(before.empty());

    uint32_t write = 1;
    for (; write <= kMostLogWrites; write++) {
        SCOPED_TRACE("killed once log write " + std::to_string(write) + " landed");
        ASSERT_TRUE(m_host.SetFault("kill.update.log", std::to_string(write)));
        ProgramRun killed = Run(kUpdate);
        ASSERT_TRUE(m_host.SetFault("kill.update.log", "off"));
        EXPECT_EQ(std::string::npos, killed.Err.find("Sanitizer")) << killed.Err;
        EXPECT_TRUE(before == Nvm()) << "the adapter's NVM changed";
        if (killed.ExitCode != kKilled) {
            // Fewer writes than that: the run got to its end, refusing.
            EXPECT_EQ(28, killed.ExitCode) << killed.Out << killed.Err << m_work.Read("update.log");
            EXPECT_NE(std::string::npos, m_work.Read("update.log").find(RefusalLine()));
            break;
        }
        ExpectRefusedAlike(before);
    }
    EXPECT_GT(write, kFewestLogWrites) << "the run was stopped at too few of its steps";
    EXPECT_LE(write, kMostLogWrites) << "the run never got to its end";

    const auto start = std::chrono::steady_clock::now();
    ProgramRun whole = Run(kUpdate);
    const auto length = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                              start)
                            .count();
    EXPECT_EQ(28, whole.ExitCode) << whole.Out << whole.Err;
    for (int k = 0; k < kTimedKills; k++) {
        const auto at = static_cast<useconds_t>(length * k / kTimedKills);
        SCOPED_TRACE("killed " + std::to_string(at) + " us after the start");
        {
            RunningProgram killed(KEP_TEST_FLASHWRIGHT, kUpdate, FlashwrightOptions(m_work.Path(), false));
            usleep(at);
            kill(killed.Pid(), SIGKILL);
            ProgramRun ended = killed.Finish();
            EXPECT_TRUE(ended.ExitCode == kKilled || ended.ExitCode == 28) << ended.Out << ended.Err;
        }
        EXPECT_TRUE(before == Nvm()) << "the adapter's NVM changed";
        ExpectRefusedAlike(before);
    }
}

INSTANTIATE_TEST_SUITE_P(Families, ForeignImageKilled, ::testing::ValuesIn(kCases), CaseName);

} // namespace
