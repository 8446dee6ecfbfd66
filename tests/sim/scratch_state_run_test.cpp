// The launcher CTest runs every test through (support/scratch_state_run.sh):
// the program it starts sees no KEP_SIMHOST from the caller and a HOME and
// XDG_STATE_HOME of its own below the scratch base, leaves the caller's
// folders and host alone, and its exit code comes back unchanged.
#include <gtest/gtest.h>

#include <dirent.h>

#include <cstdio>

#include <string>
#include <vector>

#include "program_runner.h"
#include "sim_control.h"

namespace {

const std::string kLauncher = std::string(KEP_TEST_SOURCE_DIR) + "/tests/support/scratch_state_run.sh";

// One 40-gigabit adapter that the configuration below matches.
const char kAdapterHost[] = "[host]\nuid = 0\nvirtual_clock = yes\n"
                            "[adapter port0]\nlocation = 0000:3b:00.0\ndevice = 0x1572\ndriver = dorvn\n"
                            "family = 40g\nsubsystem = 0x0001\n";
const char kMatch[] = "CONFIG VERSION: 1.26.0\nBEGIN DEVICE\nVENDOR: 8086\nDEVICE: 1572\nSUBVENDOR: 8086\n"
                      "SUBDEVICE: 0001\nDEVICENAME: X710\nEND DEVICE\n";

// The names in a directory, "." and ".." left out; empty when it is missing.
std::vector<std::string> Entries(const std::string &Path)
{
    std::vector<std::string> names;
    DIR *directory = opendir(Path.c_str());
    if (directory == nullptr) {
        return names;
    }
    while (struct dirent *entry = readdir(directory)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") {
            names.push_back(name);
        }
    }
    closedir(directory);
    return names;
}

// The caller's side of a launched run: its own HOME, XDG_STATE_HOME and
// named host, and the scratch base given to the launcher.
struct Caller {
    TempDirectory home;
    TempDirectory state;
    TempDirectory hostBase;
    TempDirectory base;

    ProgramOptions Options(const std::string &WorkingDirectory) const
    {
        ProgramOptions options;
        options.WorkingDirectory = WorkingDirectory;
        options.UnsetVariables = {"VUD_DEBUGLOG", "MOX_DEBUG_LOG", "MOX_DEBUG_SYSLOG"};
        options.SetVariables = {{"HOME", home.Path()},
                                {"XDG_STATE_HOME", state.Path()},
                                {"KEP_SIMHOST", hostBase.Path() + "/host"},
                                {"YUK_CONFIG", "1"}};
        return options;
    }
};

}  // namespace

TEST(ScratchStateRun, TheProgramSeesItsOwnStateAndItsExitCodeComesBack)
{
    struct Case {
        const char *Name;
        const char *Script;  // run by /bin/sh under the launcher
        int ExitCode;
        std::string Out;     // with the scratch base replaced by "BASE"
    } cases[] = {
        // The scratch folders are new and empty, and named from the base.
        {"environment",
         "printf '%s|' \"${KEP_SIMHOST-unset}\"; find \"$HOME\" \"$XDG_STATE_HOME\" -mindepth 1 | wc -l | tr -d ' \\n'; "
         "case \"$HOME\" in \"$BASE\"/run.*/home) printf '|home';; esac; "
         "case \"$XDG_STATE_HOME\" in \"$BASE\"/run.*/state) printf '|state';; esac",
         0, "unset|0|home|state"},
        // What the program writes there is gone afterwards; its exit code
        // is the launcher's.
        {"writes and fails", "touch \"$HOME/file\" \"$XDG_STATE_HOME/file\"; exit 3", 3, ""},
        {"signalled", "kill -TERM $$", 143, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Caller caller;
        TempDirectory work;
        ProgramOptions options = caller.Options(work.Path());
        options.SetVariables.push_back({"BASE", caller.base.Path() + "/scratch"});
        ProgramRun run = RunProgram("/bin/sh", {kLauncher, caller.base.Path() + "/scratch", "/bin/sh", "-c", c.Script},
                                    options);
        EXPECT_EQ(c.ExitCode, run.ExitCode) << run.Err;
        EXPECT_EQ(c.Out, run.Out);
        EXPECT_EQ(std::vector<std::string>{}, Entries(caller.base.Path() + "/scratch")) << "scratch left behind";
        EXPECT_EQ(std::vector<std::string>{}, Entries(caller.home.Path()));
        EXPECT_EQ(std::vector<std::string>{}, Entries(caller.state.Path()));
    }
}

TEST(ScratchStateRun, FlashwrightUnderTheLauncherNeverReachesTheCallersHosts)
{
    // The caller names a host whose adapter the configuration matches; under
    // the launcher flashwright finds no host named and makes a fresh default
    // host in the scratch state, whose adapters the configuration does not
    // name, so there is nothing to inventory.
    Caller caller;
    std::string error;
    ASSERT_TRUE(SimHostCreate(caller.hostBase.Path() + "/host", kAdapterHost, &error)) << error;
    TempDirectory work;
    std::FILE *file = std::fopen((work.Path() + "/match.cfg").c_str(), "wb");
    ASSERT_NE(nullptr, file);
    std::fputs(kMatch, file);
    std::fclose(file);
    ProgramRun run = RunProgram("/bin/sh",
                                {kLauncher, caller.base.Path() + "/scratch", KEP_TEST_FLASHWRIGHT, "-i", "-l",
                                 "inventory.log", "-c", "match.cfg"},
                                caller.Options(work.Path()));
    EXPECT_EQ(19, run.ExitCode) << run.Out << run.Err;
    std::string log = work.Read("inventory.log");
    EXPECT_NE(std::string::npos, log.find("No devices to inventory.")) << log;
    EXPECT_EQ(std::vector<std::string>{}, Entries(caller.base.Path() + "/scratch"));
    EXPECT_EQ(std::vector<std::string>{}, Entries(caller.home.Path()));
    EXPECT_EQ(std::vector<std::string>{}, Entries(caller.state.Path()));

    // The same run without the launcher does use the named host, so the
    // check above can tell the two apart.
    run = RunProgram(KEP_TEST_FLASHWRIGHT, {"-i", "-l", "inventory.log", "-c", "match.cfg"},
                     caller.Options(work.Path()));
    EXPECT_EQ(0, run.ExitCode) << run.Out << run.Err;
    log = work.Read("inventory.log");
    EXPECT_NE(std::string::npos, log.find("[00:059:00:00]: 40 Gigabit Ethernet Controller Z35 (1572)")) << log;
}
