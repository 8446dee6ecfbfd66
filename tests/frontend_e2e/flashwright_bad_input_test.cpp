// flashwright end to end against bad inputs: files that are not regular
// files, output names that reach another file's content, command-line tokens
// and names too long for their buffers. Each is refused with the option's
// usual message and exit code, nothing is cut or truncated, and the next run
// is not held up.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "program_runner.h"
#include "sim_host_fixture.h"

namespace {

const char kNeverPrinted[] = "\x01never printed\x01";

class FlashwrightBadInput : public ::testing::Test {
protected:
    FlashwrightBadInput() : m_host("[host]\nuid = 0\n") {}

    void SetUp() override
    {
        ASSERT_TRUE(m_host.Ok()) << m_host.Error();
        ASSERT_FALSE(m_work.Path().empty());
    }

    std::string PathOf(const std::string &Name) const { return m_work.Path() + "/" + Name; }

    void Write(const std::string &Name, const std::string &Text) const { std::ofstream(PathOf(Name)) << Text; }

    ProgramOptions Options() const
    {
        ProgramOptions options = FlashwrightOptions(m_work.Path());
        return options;
    }

    ProgramRun Run(const std::vector<std::string> &Arguments) const
    {
        return RunProgram(KEP_TEST_FLASHWRIGHT, Arguments, Options());
    }

    // A run that may wait on the FIFO Name: while it is still running after
    // a time-out, the FIFO's other end is opened and closed, a few times, so
    // that the run (and a failing test) ends. A run that ended makes each
    // wait return at once.
    ProgramRun RunBesideFifo(const std::vector<std::string> &Arguments, const std::string &Name) const
    {
        RunningProgram program(KEP_TEST_FLASHWRIGHT, Arguments, Options());
        for (int round = 0; round < 10; round++) {
            program.WaitForOutput(kNeverPrinted, 3000);
            int end = open(PathOf(Name).c_str(), O_RDWR | O_NONBLOCK);
            if (end >= 0) {
                close(end);
            }
        }
        return program.Finish();
    }

    // Names in the working directory that start with Prefix.
    std::vector<std::string> NamesStartingWith(const std::string &Prefix) const
    {
        std::vector<std::string> names;
        if (DIR *directory = opendir(m_work.Path().c_str())) {
            while (struct dirent *entry = readdir(directory)) {
                if (std::string(entry->d_name).rfind(Prefix, 0) == 0) {
                    names.push_back(entry->d_name);
                }
            }
            closedir(directory);
        }
        return names;
    }

    TempSimHost m_host;
    TempDirectory m_work;
};

struct Refusal {
    const char *What;
    std::vector<std::string> Arguments;
    int ExitCode;
    std::string Message;
};

TEST_F(FlashwrightBadInput, FifoNamedAsAnInputFileIsRefusedWithoutWaiting)
{
    ASSERT_EQ(0, mkfifo(PathOf("fifo").c_str(), 0600));
    Write("image.cfg", "CONFIG VERSION: 1.26.0\nBEGIN DEVICE\nVENDOR: 8086\nDEVICE: 1572\nREPLACES: 00000001\n"
                       "NVM IMAGE: fifo\nEND DEVICE\n");
    const Refusal cases[] = {
        {"configuration file", {"-u", "-c", "fifo", "-l"}, 2, "Error:   Can't open config file 'fifo'.\n"},
        // The reader only asks whether the image is there (a FIFO is); with
        // no adapter on this host no entry is validated, so nothing opens
        // the FIFO and the run ends at once. An adapter's refusal of it is
        // in the update runs' outcomes.
        {"image of the configuration", {"-i", "-c", "image.cfg", "-l"}, 19,
         "Config file read.\nNo devices to inventory.\n"},
        {"messages file", {"-i", "-messages", "fifo", "-l"}, 27, "Error:   Can't open config file 'fifo'.\n"},
        {"log file", {"-i", "-l", "fifo"}, 7, "Can't open log file (fifo).\n"},
    };
    for (const Refusal &refusal : cases) {
        SCOPED_TRACE(refusal.What);
        ProgramRun run = RunBesideFifo(refusal.Arguments, "fifo");
        EXPECT_EQ(refusal.ExitCode, run.ExitCode) << run.Out;
        EXPECT_NE(std::string::npos, run.Out.find(refusal.Message)) << run.Out;
        // The instance lock went with the run.
        EXPECT_EQ(19, Run({"-i"}).ExitCode);
    }
}

TEST_F(FlashwrightBadInput, LogFileWithAnotherNameOrOwnerIsNotTruncated)
{
    Write("victim", "precious\n");
    ASSERT_EQ(0, link(PathOf("victim").c_str(), PathOf("hard.log").c_str()));
    ProgramRun run = Run({"-i", "-l", "hard.log"});
    EXPECT_EQ(7, run.ExitCode);
    EXPECT_NE(std::string::npos, run.Out.find("Can't open log file (hard.log).\n")) << run.Out;
    EXPECT_EQ("precious\n", m_work.Read("victim"));

    Write("foreign.log", "theirs\n");
    if (chown(PathOf("foreign.log").c_str(), geteuid() + 4242, static_cast<gid_t>(-1)) != 0) {
        GTEST_SKIP() << "cannot give a file to another user here";
    }
    run = Run({"-i", "-l", "foreign.log"});
    EXPECT_EQ(7, run.ExitCode);
    EXPECT_NE(std::string::npos, run.Out.find("Can't open log file (foreign.log).\n")) << run.Out;
    EXPECT_EQ("theirs\n", m_work.Read("foreign.log"));
}

TEST_F(FlashwrightBadInput, TooLongTokenIsNamedByItsFirst255Characters)
{
    const std::string token(9000, 'x');
    const std::string named = "Bad command line parameter '" + std::string(255, 'x') + "'.\n";
    for (const std::vector<std::string> &arguments : {std::vector<std::string>{token},
                                                      std::vector<std::string>{"-i", token}}) {
        SCOPED_TRACE(arguments.size());
        ProgramRun run = Run(arguments);
        EXPECT_EQ(5, run.ExitCode);
        EXPECT_NE(std::string::npos, run.Out.find(named)) << run.Out.substr(0, 400);
        EXPECT_EQ(std::string::npos, run.Out.find(KEP_TEST_FLASHWRIGHT)) << run.Out.substr(0, 400);
    }
}

TEST_F(FlashwrightBadInput, NamesThatDoNotFitAreRefusedNotCut)
{
    const std::string longLog = std::string(296, 'l') + ".log";
    const std::string longDirectory(5000, 'd');
    const std::string longConfig = std::string(296, 'c') + ".cfg";
    const Refusal cases[] = {
        {"long log name", {"-i", "-l", longLog}, 7, "Can't open log file (" + longLog.substr(0, 255) + ").\n"},
        {"long working directory", {"-i", "-a", longDirectory, "-l", "run.log"}, 7, "Can't open log file ("},
        {"long configuration name", {"-i", "-c", longConfig, "-l"}, 2,
         "Error:   Can't open config file '" + longConfig.substr(0, 255) + "'.\n"},
        {"long messages name", {"-i", "-messages", longConfig, "-l"}, 27,
         "Error:   Can't open config file '" + longConfig.substr(0, 255) + "'.\n"},
    };
    for (const Refusal &refusal : cases) {
        SCOPED_TRACE(refusal.What);
        ProgramRun run = Run(refusal.Arguments);
        EXPECT_EQ(refusal.ExitCode, run.ExitCode) << run.Out;
        EXPECT_NE(std::string::npos, run.Out.find(refusal.Message)) << run.Out;
    }
    // No file was made under a cut name.
    EXPECT_TRUE(NamesStartingWith("l").empty());
    EXPECT_TRUE(NamesStartingWith("d").empty());
}

}  // namespace
