// Both programs on a simulated host that KEP_SIMHOST names but that cannot
// be loaded: the start is refused with the host's reason on standard error,
// before any lock is taken or anything is written there.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <sys/stat.h>

#include "program_runner.h"

namespace {

struct BrokenHost {
    const char *Name;
    const char *Description; // host.ini, or null for none
    bool Directory;          // whether the host directory exists
    const char *Reason;      // what standard error names
};

const BrokenHost kBrokenHosts[] = {
    {"missing directory", nullptr, false, "/host.ini"},
    {"no description", nullptr, true, "/host.ini"},
    {"unreadable description", "[adapter nic0]\nfamily = 7g\n", true, "host.ini"},
};

ProgramOptions OnHost(const std::string &Work, const std::string &Host)
{
    ProgramOptions options = FlashwrightOptions(Work);
    options.SetVariables.push_back({"KEP_SIMHOST", Host});
    options.SetVariables.push_back({"XDG_STATE_HOME", Work + "/state"});
    return options;
}

TEST(MissingSimulatedHost, ProgramsRefuseToStartAndSayWhy)
{
    for (const BrokenHost &broken : kBrokenHosts) {
        SCOPED_TRACE(broken.Name);
        TempDirectory work;
        const std::string host = work.Path() + "/host";
        if (broken.Directory) {
            ASSERT_EQ(0, mkdir(host.c_str(), 0700));
        }
        if (broken.Description != nullptr) {
            std::ofstream(host + "/host.ini") << broken.Description;
        }
        const std::string reason = "KEP_SIMHOST names no usable simulated host: ";
        ProgramRun run = RunProgram(KEP_TEST_FLASHWRIGHT, {"-i", "-l"}, OnHost(work.Path(), host));
        EXPECT_EQ(1, run.ExitCode) << run.Out << run.Err;
        EXPECT_EQ("OS layer initialization failed.\n", run.Out);
        EXPECT_NE(std::string::npos, run.Err.find(reason)) << run.Err;
        EXPECT_NE(std::string::npos, run.Err.find(broken.Reason)) << run.Err;
        EXPECT_EQ(std::string::npos, run.Out.find("Another instance")) << run.Out;

        ProgramRun listed = RunProgram(KEP_TEST_PORTWRIGHT, {"-devices"}, OnHost(work.Path(), host));
        EXPECT_NE(0, listed.ExitCode) << listed.Out << listed.Err;
        EXPECT_EQ(std::string::npos, listed.Out.find("No supported adapters found.")) << listed.Out;
        EXPECT_NE(std::string::npos, listed.Err.find(reason)) << listed.Err;

        struct stat info = {};
        EXPECT_EQ(broken.Directory, stat(host.c_str(), &info) == 0) << "the programs create no host";
        EXPECT_FALSE(work.Exists("state/kep-simhost")) << "nor fall back to the default host";
        EXPECT_FALSE(work.Exists("host/root")) << "nor write into the broken one";
    }
}

} // namespace
