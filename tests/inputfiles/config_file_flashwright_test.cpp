// The configuration file through the real flashwright: broken files give
// their message in the log file and the configuration file error (exit
// code 2); image paths are taken relative to the working directory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "inputfiles_support.h"
#include "program_runner.h"
#include "sim_host_fixture.h"

namespace {

using inputtest::Write;

const std::string kIds = "VENDOR: 8086\nDEVICE: 1572\nREPLACES: 00000001\n";

// END DEVICE follows Lines directly, so Lines must end with a line break.
std::string File(const std::string &Version, const std::string &Lines)
{
    return "CONFIG VERSION: " + Version + "\nBEGIN DEVICE\n" + Lines + "END DEVICE\n";
}

// The debug variables are removed so that settings of the calling shell cannot reach the program.
ProgramRun RunFlashwright(const TempDirectory &Dir, const std::vector<std::string> &Extra)
{
    ProgramOptions options;
    options.WorkingDirectory = Dir.Path();
    options.SetVariables = {{"YUK_CONFIG", "1"}};
    options.UnsetVariables = {"VUD_DEBUGLOG", "MOX_DEBUG_LOG"};
    return RunProgram(KEP_TEST_FLASHWRIGHT, Extra, options);
}

TEST(ConfigFileFlashwright, BrokenFilesExitWithTheConfigurationFileError)
{
    TempSimHost host;
    ASSERT_TRUE(host.Ok()) << host.Error();
    TempDirectory dir;
    Write(dir.Path() + "/nvm.bin", std::string(64, 'n'));
    // Each row has a single fault. The file without END DEVICE is spelled out because File would
    // add it. 4294967297 is 2^32 + 1: cut to 32 bits it would become 1 and pass as the supported
    // 1.26.0, so it has to be refused as a format error.
    struct Case {
        const char *name;
        std::string text;
        std::string message;
    } cases[] = {
        {"unknown keyword", File("1.26.0", kIds + "BOGUS: 1\n"), "Error:   Unknown keyword 'BOGUS' in line 6.\n"},
        {"outside its versions", File("1.15.0", kIds + "SKIP PHY: TRUE\n"),
         "Error:   Keyword 'SKIP PHY' is invalid for this file version (1.15.0). The keyword is supported from "
         "1.22.0.\n"},
        {"missing required keyword", File("1.26.0", "VENDOR: 8086\nREPLACES: 00000001\n"),
         "Error:   Keyword 'DEVICE' is required.\n"},
        {"bad number", File("1.26.0", kIds + "REVISION: 0xZZ\n"),
         "Error:   Value record for keyword 'REVISION' is incorrect.\n"},
        {"missing END DEVICE", "CONFIG VERSION: 1.26.0\nBEGIN DEVICE\n" + kIds,
         "Error:   Missing end of section declaration.\n"},
        {"image file absent", File("1.26.0", kIds + "NVM IMAGE: absent.bin\n"),
         "Error:   Config file line 6: File does not exist: 'absent.bin'\n"},
        {"unsupported version", File("1.1.0", kIds), "Error:   Config file line 1: Not supported config file version.\n"},
        {"version beyond 32 bits", File("4294967297.26.0", kIds),
         "Error:   Config file line 1: Incorrect format of 'CONFIG VERSION'.\n"},
    };
    for (const Case &test : cases) {
        Write(dir.Path() + "/broken.cfg", test.text);
        ProgramRun run = RunFlashwright(dir, {"-c", "broken.cfg", "-l", "run.log"});
        EXPECT_EQ(run.ExitCode, 2) << test.name << "\n" << run.Out << run.Err;
        std::string log = dir.Read("run.log");
        // The exact message is looked for in the log, while standard output carries only the
        // general text for exit code 2.
        EXPECT_NE(log.find(test.message), std::string::npos) << test.name << "\n" << log;
        EXPECT_NE(run.Out.find("The configuration file could not be opened/read, or a syntax error was discovered in "
                               "the file."),
                  std::string::npos)
            << test.name << "\n" << run.Out;
    }
}

TEST(ConfigFileFlashwright, ImagesAreFoundRelativeToTheWorkingDirectory)
{
    TempSimHost host;
    ASSERT_TRUE(host.Ok()) << host.Error();
    TempDirectory dir;
    // Never gets an nvm.bin, so a run that finds the image must have taken it from the other
    // directory.
    TempDirectory elsewhere;
    Write(dir.Path() + "/nvm.bin", std::string(64, 'n'));
    Write(dir.Path() + "/good.cfg", File("1.26.0", kIds + "NVM IMAGE: nvm.bin\n"));
    // From the directory itself the file is read; the host has no adapters.
    ProgramRun run = RunFlashwright(dir, {"-c", "good.cfg", "-l", "run.log"});
    // With no adapters the run need not end in 0. The test only rules out the configuration error,
    // and the log line below confirms the read.
    EXPECT_NE(run.ExitCode, 2) << run.Out;
    EXPECT_NE(dir.Read("run.log").find("Config file read.\n"), std::string::npos) << dir.Read("run.log");
    // From elsewhere the working directory of -a prefixes the file and its image.
    run = RunFlashwright(elsewhere, {"-a", dir.Path(), "-c", "good.cfg", "-l", "run.log"});
    // At this point elsewhere has no good.cfg of its own; writing it earlier would let this run
    // pass without -a having any effect.
    EXPECT_NE(run.ExitCode, 2) << run.Out;
    // Without -a the same names are looked for in the process's directory.
    Write(elsewhere.Path() + "/good.cfg", File("1.26.0", kIds + "NVM IMAGE: nvm.bin\n"));
    // Now the configuration file is found, but its image exists only in the first directory. The
    // error therefore names nvm.bin and not the configuration file.
    run = RunFlashwright(elsewhere, {"-c", "good.cfg", "-l", "run.log"});
    EXPECT_EQ(run.ExitCode, 2) << run.Out;
    EXPECT_NE(elsewhere.Read("run.log").find("File does not exist: 'nvm.bin'"), std::string::npos);
    // A configuration file that is not there.
    run = RunFlashwright(elsewhere, {"-c", "none.cfg", "-l", "run.log"});
    // A missing configuration file gives the same exit code as a broken one; only the log tells
    // them apart.
    EXPECT_EQ(run.ExitCode, 2) << run.Out;
    EXPECT_NE(elsewhere.Read("run.log").find("Error:   Can't open config file 'none.cfg'.\n"), std::string::npos);
}

}  // namespace
