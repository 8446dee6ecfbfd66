// Two flashwright -u started together on one host: the instance lock lets
// one of them through; the other ends at once with the lock's warning and
// exit code 15, or, when it starts after the first has ended, finds the
// adapters current. No adapter is ever written by both, as the two logs
// show, and both adapters end holding the new image.
#include <gtest/gtest.h>

#include <cstdio>

#include "update_runs_host.h"

namespace updateruns {
namespace {

constexpr int kShards = 2;
const char kRefused[] = "Warning: Another instance of the Romsmith is running. Exiting.\n";
constexpr int kLockRefused = 15;

// How many times the log tells of a flash write of the adapter whose
// heading line is Heading.
int Writes(const std::string &Log, const char *Heading)
{
    const std::string written = std::string(Heading) + "\tFlash update started.\n";
    int count = 0;
    for (size_t at = Log.find(written); at != std::string::npos; at = Log.find(written, at + 1)) {
        count++;
    }
    return count;
}

class ConcurrentUpdate : public UpdateRunsHost, public ::testing::WithParamInterface<int> {
protected:
    ConcurrentUpdate() : UpdateRunsHost(2) {}
};

TEST_P(ConcurrentUpdate, OneRunWritesTheOtherRefusesOrFindsNothingToDo)
{
    const int shard = GetParam();
    const int rounds = (Rounds() + kShards - 1 - shard) / kShards;
    int refused = 0;
    for (int round = 0; round < rounds; round++) {
        SCOPED_TRACE("round " + std::to_string(round));
        ResetDevices();
        ProgramRun runs[2];
        {
            RunningProgram first(KEP_TEST_FLASHWRIGHT_FAMILY, UpdateArguments("first.log"), Options());
            RunningProgram second(KEP_TEST_FLASHWRIGHT_FAMILY, UpdateArguments("second.log"), Options());
            runs[0] = first.Finish();
            runs[1] = second.Finish();
        }
        std::string logs[2] = {m_work.Read("first.log"), m_work.Read("second.log")};
        int done = 0;
        for (int run = 0; run < 2; run++) {
            SCOPED_TRACE(run == 0 ? "first" : "second");
            if (runs[run].ExitCode == kLockRefused) {
                refused++;
                EXPECT_EQ(testfamily::kBanner, runs[run].Out);
                EXPECT_NE(std::string::npos, logs[run].find(kRefused)) << logs[run];
                EXPECT_EQ(0, Writes(logs[run], testfamily::kFirst) + Writes(logs[run], testfamily::kSecond));
            } else {
                EXPECT_EQ(0, runs[run].ExitCode) << runs[run].Out << logs[run];
                done++;
            }
        }
        EXPECT_LE(1, done) << "both runs refused";
        EXPECT_EQ(1, Writes(logs[0], testfamily::kFirst) + Writes(logs[1], testfamily::kFirst)) << logs[0] << logs[1];
        EXPECT_EQ(1, Writes(logs[0], testfamily::kSecond) + Writes(logs[1], testfamily::kSecond))
            << logs[0] << logs[1];
        EXPECT_EQ(New(), Device(0));
        EXPECT_EQ(New(), Device(1));
        std::remove((m_work.Path() + "/first.log").c_str());
        std::remove((m_work.Path() + "/second.log").c_str());
        if (HasFailure()) {
            return;
        }
    }
    std::printf("shard %d: %d rounds, %d runs refused by the instance lock\n", shard, rounds, refused);
}

INSTANTIATE_TEST_SUITE_P(Shards, ConcurrentUpdate, ::testing::Range(0, kShards));

}  // namespace
}  // namespace updateruns
