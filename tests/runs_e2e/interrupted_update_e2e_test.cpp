// flashwright -u -b killed with SIGKILL at random points of its run, each
// time followed by a plain run: no adapter is left unusable and no lock of
// the killed run stops the next one.
//
// The test family writes the flat NVM in 4 KB requests, each of which the
// simulated adapter stores whole, and the first request carries the
// ETrackId. So a killed run leaves each adapter with its old NVM, the new
// one, or every byte from one of the two with the new ETrackId; the next
// plain run then finishes an update that had not begun and takes the
// adapter for current otherwise. What it leaves short of the new image
// must come back byte for byte from the backup the killed run took
// (-r -m MAC).
//
// Even rounds kill at a time drawn from the length of a whole run; the
// write of the NVM is a small part of that, so odd rounds kill at a time
// drawn after the first write reached the adapter (its ETrackId changed).
// The rounds are spread over shards that CTest runs side by side; each
// shard's kill points come from a fixed seed, printed with the round and
// the kill point when a round fails, so that the round can be replayed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <random>

#include "update_runs_host.h"

namespace updateruns {
namespace {

constexpr int kShards = 4;
constexpr unsigned kSeed = 5200;
constexpr long kAfterWriteWindow = 400;  // microseconds
constexpr long kFirstWriteWait = 20000000;  // microseconds
constexpr size_t kETrackOffset = 0x10;

enum Left { kLeftOld, kLeftNew, kLeftMixed, kLeftUnusable };

class InterruptedUpdate : public UpdateRunsHost, public ::testing::WithParamInterface<int> {
protected:
    InterruptedUpdate() : UpdateRunsHost(1) {}
    // What a killed run left on the adapter.
    Left What() const
    {
        std::string now = Device(0);
        std::string old = Old();
        const std::string &updated = New();
        if (now == old) {
            return kLeftOld;
        }
        if (now == updated) {
            return kLeftNew;
        }
        if (now.size() != old.size()) {
            return kLeftUnusable;
        }
        for (size_t i = 0; i < now.size(); i++) {
            if (now[i] != old[i] && now[i] != updated[i]) {
                return kLeftUnusable;
            }
        }
        return kLeftMixed;
    }
    // Waits until the adapter's ETrackId is no longer the old one (or the
    // program ended, or the wait ran out).
    void AwaitFirstWrite(int Pid) const
    {
        const std::string old = Old().substr(kETrackOffset, 4);
        auto start = std::chrono::steady_clock::now();
        while (kill(Pid, 0) == 0 && std::chrono::steady_clock::now() - start <
                                        std::chrono::microseconds(kFirstWriteWait)) {
            char now[4] = {};
            int descriptor = open(NvmPath(0).c_str(), O_RDONLY);
            bool read = descriptor >= 0 && pread(descriptor, now, 4, kETrackOffset) == 4;
            if (descriptor >= 0) {
                close(descriptor);
            }
            if (read && std::string(now, 4) != old) {
                return;
            }
        }
    }
    // Wall time of a whole update with backup, in microseconds.
    long WholeRun()
    {
        auto start = std::chrono::steady_clock::now();
        ProgramRun run = RunProgram(KEP_TEST_FLASHWRIGHT_FAMILY, UpdateArguments("whole.log", true), Options());
        auto end = std::chrono::steady_clock::now();
        EXPECT_EQ(0, run.ExitCode) << run.Out << m_work.Read("whole.log");
        EXPECT_EQ(New(), Device(0));
        return std::chrono::duration_cast<std::chrono::microseconds>(end - start).count();
    }
};

TEST_P(InterruptedUpdate, KilledRunLeavesEveryAdapterUsableAndTheNextRunGoesOn)
{
    const int shard = GetParam();
    const unsigned seed = kSeed + static_cast<unsigned>(shard);
    const int rounds = (Rounds() + kShards - 1 - shard) / kShards;
    // Kill points reach a little past the length of a whole run.
    const long window = WholeRun() * 11 / 10 + 1;
    std::mt19937 random(seed);
    int left[4] = {};
    for (int round = 0; round < rounds; round++) {
        const bool afterWrite = round % 2 == 1;
        const long killAt = static_cast<long>(random() % static_cast<unsigned long>(afterWrite ? kAfterWriteWindow
                                                                                            : window));
        SCOPED_TRACE("seed " + std::to_string(seed) + ", round " + std::to_string(round) + ", killed " +
                     std::to_string(killAt) + " us after " + (afterWrite ? "the first write" : "the start"));
        ResetDevices();
        {
            RunningProgram killed(KEP_TEST_FLASHWRIGHT_FAMILY, UpdateArguments("killed.log", true), Options());
            if (afterWrite) {
                AwaitFirstWrite(killed.Pid());
            }
            usleep(static_cast<useconds_t>(killAt));
            kill(killed.Pid(), SIGKILL);
            killed.Finish();
        }
        const Left was = What();
        left[was]++;
        ASSERT_NE(kLeftUnusable, was) << "a byte of neither image";

        ProgramRun plain = RunProgram(KEP_TEST_FLASHWRIGHT_FAMILY, UpdateArguments("plain.log"), Options());
        ASSERT_EQ(0, plain.ExitCode) << plain.Out << m_work.Read("plain.log");
        if (Device(0) != New()) {
            ASSERT_EQ(kLeftMixed, was);
            const std::string mac = kMac;
            ASSERT_EQ(Old(), m_work.Read(mac + "/" + mac + ".bin")) << "no whole backup";
            ProgramRun restore =
                RunProgram(KEP_TEST_FLASHWRIGHT_FAMILY, {"-r", "-m", mac, "-l", "restore.log"}, Options());
            ASSERT_EQ(0, restore.ExitCode) << restore.Out << m_work.Read("restore.log");
            ASSERT_EQ(Old(), Device(0));
        }
    }
    std::printf("shard %d (seed %u): %d rounds, adapter left old %d, new %d, part written %d\n", shard, seed,
                rounds, left[kLeftOld], left[kLeftNew], left[kLeftMixed]);
}

INSTANTIATE_TEST_SUITE_P(Shards, InterruptedUpdate, ::testing::Range(0, kShards));

// A run killed as soon as its first write reached the adapter has left the
// rollback configuration beside its whole backup already: it matches the
// device whatever part of the new image it holds, and -r -m MAC puts the old
// NVM back byte for byte.
class KilledAtTheFirstWrite : public InterruptedUpdate {};

TEST_F(KilledAtTheFirstWrite, RollbackRestoresTheOldNvm)
{
    const std::string mac = kMac;
    {
        RunningProgram killed(KEP_TEST_FLASHWRIGHT_FAMILY, UpdateArguments("killed.log", true), Options());
        AwaitFirstWrite(killed.Pid());
        kill(killed.Pid(), SIGKILL);
        killed.Finish();
    }
    ASSERT_NE(Old(), Device(0)) << "the first write never came";
    ASSERT_NE(kLeftUnusable, What()) << "a byte of neither image";
    ASSERT_EQ(Old(), m_work.Read(mac + "/" + mac + ".bin"));
    const std::string rollback = m_work.Read(mac + "/.rollback.cfg");
    ASSERT_FALSE(rollback.empty()) << "no rollback configuration after the kill";
    if (Device(0) != New()) {
        // Cut part way: the device is matched by its subsystem IDs.
        EXPECT_NE(std::string::npos, rollback.find("\tSUBVENDOR: 8086\n\tSUBDEVICE: 2\n")) << rollback;
    }
    ProgramRun restore = RunProgram(KEP_TEST_FLASHWRIGHT_FAMILY, {"-r", "-m", mac, "-l", "restore.log"}, Options());
    EXPECT_EQ(0, restore.ExitCode) << restore.Out << m_work.Read("restore.log");
    EXPECT_EQ(Old(), Device(0));
}

}  // namespace
}  // namespace updateruns
