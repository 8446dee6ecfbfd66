// The tests' throw-away simulated host: whichever way hosts are replaced,
// nested or dropped, the simulation in this process and the programs a test
// starts use the newest host still alive, never a removed one nor the
// default host; once none is left, no host is named at all.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "program_runner.h"
#include "sim_control.h"
#include "sim_host_fixture.h"

namespace {

// One 40-gigabit adapter that flashwright inventories, and a host without
// adapters, where it finds nothing.
const char kAdapterHost[] = "[host]\nuid = 0\nvirtual_clock = yes\n"
                            "[adapter port0]\nlocation = 0000:3b:00.0\ndevice = 0x1572\ndriver = dorvn\n"
                            "family = 40g\nsubsystem = 0x0001\n";
const char kEmptyHost[] = "[host]\nuid = 0\nvirtual_clock = yes\n";
const char kMatch[] = "CONFIG VERSION: 1.26.0\nBEGIN DEVICE\nVENDOR: 8086\nDEVICE: 1572\nSUBVENDOR: 8086\n"
                      "SUBDEVICE: 0001\nDEVICENAME: X710\nEND DEVICE\n";
const char kAdapterLine[] = "[00:059:00:00]: 40 Gigabit Ethernet Controller Z35 (1572)";
const char kNoDevices[] = "No devices to inventory.";

bool Exists(const std::string &Path)
{
    struct stat info = {};
    return lstat(Path.c_str(), &info) == 0;
}

// An inventory run of flashwright in Work, with its own XDG_STATE_HOME
// (Work/state) so that a run that fell back to the default host would make
// it there, where the test sees it.
ProgramRun Inventory(const TempDirectory &Work)
{
    ProgramOptions options = FlashwrightOptions(Work.Path());
    options.SetVariables.push_back({"XDG_STATE_HOME", Work.Path() + "/state"});
    std::FILE *file = std::fopen((Work.Path() + "/match.cfg").c_str(), "wb");
    if (file != nullptr) {
        std::fputs(kMatch, file);
        std::fclose(file);
    }
    return RunProgram(KEP_TEST_FLASHWRIGHT, {"-i", "-l", "inventory.log", "-c", "match.cfg"}, options);
}

// The directory of the host the simulation of this process loads now.
std::string HostInUse()
{
    SimHostReload();
    return SimHostDirectory();
}

}  // namespace

TEST(TempSimHostReplacement, TheReplacingHostStaysInUseForThisProcessAndThePrograms)
{
    struct Case {
        const char *First;
        const char *Second;
        int ExitCode;
        const char *Seen;
    } cases[] = {
        {kAdapterHost, kEmptyHost, 19, kNoDevices},
        {kEmptyHost, kAdapterHost, 0, kAdapterLine},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Seen);
        std::unique_ptr<TempSimHost> host = std::make_unique<TempSimHost>(c.First);
        ASSERT_TRUE(host->Ok()) << host->Error();
        const std::string first = host->Directory();
        // The new host is made before the old one goes.
        host = std::make_unique<TempSimHost>(c.Second);
        ASSERT_TRUE(host->Ok()) << host->Error();
        EXPECT_FALSE(Exists(first)) << "the replaced host is removed";
        EXPECT_EQ(host->Directory(), HostInUse());

        TempDirectory work;
        ProgramRun run = Inventory(work);
        EXPECT_EQ(c.ExitCode, run.ExitCode) << run.Out << run.Err;
        std::string log = work.Read("inventory.log");
        EXPECT_NE(std::string::npos, log.find(c.Seen)) << log;
        EXPECT_FALSE(work.Exists("state")) << "flashwright fell back to the default host";
    }
}

TEST(TempSimHostReplacement, DroppingHostsInAnyOrderLeavesTheNewestAliveInUse)
{
    // Three hosts made one after the other, then dropped in each order;
    // after every drop the newest host still alive is the one in use.
    std::array<size_t, 3> order = {0, 1, 2};
    do {
        std::string name = std::to_string(order[0]) + std::to_string(order[1]) + std::to_string(order[2]);
        SCOPED_TRACE("dropped in the order " + name);
        std::vector<std::unique_ptr<TempSimHost>> hosts;
        std::vector<std::string> directories;
        for (size_t i = 0; i < order.size(); i++) {
            hosts.push_back(std::make_unique<TempSimHost>(kEmptyHost));
            ASSERT_TRUE(hosts.back()->Ok()) << hosts.back()->Error();
            directories.push_back(hosts.back()->Directory());
            EXPECT_EQ(directories.back(), HostInUse());
        }
        for (size_t step = 0; step + 1 < order.size(); step++) {
            hosts[order[step]].reset();
            size_t newest = order.size();
            while (newest > 0 && hosts[newest - 1] == nullptr) {
                newest--;
            }
            ASSERT_GT(newest, 0u);
            EXPECT_EQ(directories[newest - 1], HostInUse()) << "after dropping host " << order[step];
            EXPECT_FALSE(Exists(directories[order[step]]));
        }
        // The last one goes at the end of the scope; the next test checks
        // what is named then.
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST(TempSimHostReplacement, NoHostIsNamedOnceTheLastOneIsGone)
{
    // A host named before the first TempSimHost is not brought back: tests
    // never run on a host from outside.
    TempDirectory outside;
    std::string error;
    ASSERT_TRUE(SimHostCreate(outside.Path() + "/host", kAdapterHost, &error)) << error;
    setenv("KEP_SIMHOST", (outside.Path() + "/host").c_str(), 1);
    {
        TempSimHost first(kAdapterHost);
        ASSERT_TRUE(first.Ok()) << first.Error();
        TempSimHost second(kAdapterHost);
        ASSERT_TRUE(second.Ok()) << second.Error();
    }
    // A program started now finds no host named (not the outside one, whose
    // adapter it would inventory) and makes the default host under its own
    // XDG_STATE_HOME.
    TempDirectory work;
    ProgramRun run = Inventory(work);
    unsetenv("KEP_SIMHOST");
    SimHostReload();
    EXPECT_TRUE(work.Exists("state/kep-simhost/host.ini")) << run.Out << run.Err;
    EXPECT_EQ(std::string::npos, work.Read("inventory.log").find(kAdapterLine)) << work.Read("inventory.log");
}
