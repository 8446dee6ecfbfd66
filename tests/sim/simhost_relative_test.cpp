// Host directories given relative to the working directory work like
// absolute ones: simhost create, list and fault run from another directory,
// and KEP_SIMHOST naming a relative directory.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "program_runner.h"
#include "sim_control.h"
#include "sim_device.h"
#include "sim_host_fixture.h"

namespace {
// Checks that a host directory given without a leading slash leads to the right host. One test
// runs simhost as a child inside a scratch folder and reads the results by absolute path. The
// other loads the host in this process and then changes directory; working directory and
// environment belong to the whole process, so it puts both back at its end.
const char kDescription[] = "[host]\n[adapter port0]\nlocation = 0000:3b:00.0\ndevice = 0x1572\ndriver = dorvn\n"
                            "vmnic = vmnic0\n";

std::string ReadText(const std::string &path)
{
    std::ifstream stream(path);
    std::stringstream text;
    text << stream.rdbuf();
    return text.str();
}

ProgramRun Simhost(const std::string &directory, const std::vector<std::string> &arguments)
{
    ProgramOptions options;
    options.WorkingDirectory = directory;
    // Without this, a KEP_SIMHOST inherited from the caller could reach the child; the directory
    // argument alone should name the host.
    options.UnsetVariables = {"KEP_SIMHOST"};
    return RunProgram(KEP_TEST_SIMHOST, arguments, options);
}
} // namespace

TEST(SimhostRelative, CreateListAndFaultTakeADirectoryRelativeToTheWorkingDirectory)
{
    std::string scratch = MakeTempDirectory("kep-relative-");
    ASSERT_FALSE(scratch.empty());
    std::ofstream(scratch + "/host.txt") << kDescription;
    const struct {
        // A bare name, one with a leading dot, and one whose parent folders do not exist yet, so
        // create has to make them.
        const char *directory;
    } rows[] = {{"myhost"}, {"./dotted"}, {"sub/deeper/host"}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.directory);
        ProgramRun create = Simhost(scratch, {"create", row.directory, "--description", "host.txt"});
        ASSERT_EQ(0, create.ExitCode) << create.Err;
        EXPECT_EQ(kDescription, ReadText(scratch + "/" + row.directory + "/host.ini"));
        ProgramRun list = Simhost(scratch, {"list", row.directory});
        EXPECT_EQ(0, list.ExitCode) << list.Err;
        EXPECT_EQ("port0 0000:3b:00.0 8086:1572 dorvn vmnic0 native\n", list.Out);
        ProgramRun fault = Simhost(scratch, {"fault", row.directory, "port0.nvm_busy", "2"});
        EXPECT_EQ(0, fault.ExitCode) << fault.Err;
        EXPECT_NE(std::string::npos, ReadText(scratch + "/" + row.directory + "/host.ini").find("port0.nvm_busy = 2"));
    }
    // Relies on the loop's first row having made myhost.
    ProgramRun again = Simhost(scratch, {"create", "myhost"});
    EXPECT_EQ(1, again.ExitCode);
    EXPECT_NE(std::string::npos, again.Err.find("myhost already holds a host")) << again.Err;
    RemoveTree(scratch);
}

TEST(SimhostRelative, ARelativeKepSimhostStaysTheSameHostAfterAChangeOfDirectory)
{
    std::string scratch = MakeTempDirectory("kep-relative-");
    ASSERT_FALSE(scratch.empty());
    char previous[PATH_MAX];
    ASSERT_NE(nullptr, getcwd(previous, sizeof previous));
    const char *saved = std::getenv("KEP_SIMHOST");
    // Copied because the setenv below may invalidate the pointer getenv returned; afterwards saved
    // is only compared with null.
    std::string savedValue = saved == nullptr ? "" : saved;
    ASSERT_EQ(0, chdir(scratch.c_str()));
    std::string error;
    ASSERT_TRUE(SimHostCreate("here", kDescription, &error)) << error;
    setenv("KEP_SIMHOST", "here", 1);
    // The reload must come while the scratch folder is still the working directory, since "here"
    // means nothing from "/".
    SimHostReload();
    std::string directory = SimHostDirectory();
    ASSERT_EQ(0, chdir("/"));
    // Both paths are resolved before comparing, as the temporary folder may itself lie behind a
    // symbolic link.
    char real[PATH_MAX];
    ASSERT_NE(nullptr, realpath((scratch + "/here").c_str(), real));
    char seen[PATH_MAX];
    ASSERT_NE(nullptr, realpath(directory.c_str(), seen));
    EXPECT_STREQ(real, seen);
    // Needed besides the comparison: from "/", a path that lacks just its leading slash would
    // resolve to the same place.
    EXPECT_EQ('/', directory[0]);
    // The loaded host's files are still found from "/".
    ASSERT_EQ(1u, SimHostCurrent().adapters.size());
    // Starts at 0 so that the 0xFF expected below can only come from the read.
    uint8_t byte = 0;
    EXPECT_TRUE(SimDeviceReadNvm(SimDeviceOf(SimHostCurrent().adapters[0]), 0, &byte, 1));
    EXPECT_EQ(0xFF, byte);
    EXPECT_EQ(0, chdir(previous));
    if (saved == nullptr) {
        unsetenv("KEP_SIMHOST");
    } else {
        setenv("KEP_SIMHOST", savedValue.c_str(), 1);
    }
    // Done after the variable is restored and before the folder is removed, so this process lets
    // go of the scratch host first.
    SimHostReload();
    RemoveTree(scratch);
}
