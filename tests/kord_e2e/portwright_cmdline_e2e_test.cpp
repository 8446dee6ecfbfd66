// portwright end to end on a simulated host: every command-line problem
// prints its line and ends with "Error: Incorrect command line parameter."
// and exit code 5; the usage texts; the -location forms; the debug log
// kord.log under KORD_DEBUG_LOG.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "portwright_e2e_support.h"
#include "program_runner.h"
#include "sim_host_fixture.h"

namespace {

// Runs the built program as a child process and compares its output, exit code and log files with
// fixed texts. The fixture supplies a simulated host without adapters and a fresh working
// directory; Options() prepares the environment, Run() starts the program and AfterBanner()
// removes the banner before the comparison. As the host is empty, a command line that passes all
// checks still ends with an error, and that error is the proof that it was accepted. The last test
// uses a host of its own with an ordinary user.
const char kBadCommandLine[] = "\nError: Incorrect command line parameter.\n";
constexpr int kBadCommandLineExit = 5;
const char kNoAdapters[] = "\nNo supported adapters found.\n";
constexpr int kNoAdaptersExit = 1;
// With -debug_mox_driver the run stops here, before the search for adapters, so this text replaces
// kNoAdapters.
const char kNoMoxDriver[] =
    "\nError: Cannot use Mox driver.\n"
    "\nError: Mox driver is not available for this adapter. Please ensure the driver is correctly attached to the "
    "device.\n";
constexpr int kNoMoxDriverExit = 3;
const char kGetUsageFirst[] = "Usage:\n Get available port options for specified device:\n";
// Includes the final success message, because a help request ends like any successful run.
const char kSetUsageLast[] =
    "  Segment:Bus  - PCIe Address in one of following formats: X:X, X:XX, X:XXX, XX:X, XX:XX, XX:XXX\n"
    "\nAll actions succeeded.\n";

class PortwrightCommandLine : public ::testing::Test {
protected:
    // User id 0 gets past the administrator check, and the missing adapter sections leave the host
    // without devices.
    PortwrightCommandLine() : m_host("[host]\nuid = 0\n") {}

    void SetUp() override
    {
        ASSERT_TRUE(m_host.Ok()) << m_host.Error();
        ASSERT_FALSE(m_work.Path().empty());
    }

    ProgramOptions Options() const
    {
        ProgramOptions options;
        // The logs are looked for in this directory, so each test starts without a log from
        // another one.
        options.WorkingDirectory = m_work.Path();
        // Variables inherited from the shell that runs the tests could otherwise switch on logs
        // that the tests expect to be absent.
        options.UnsetVariables = {"KORD_DEBUG_LOG", "MOX_DEBUG_LOG", "MOX_DEBUG_SYSLOG"};
        return options;
    }

    ProgramRun Run(const std::vector<std::string> &Arguments, const ProgramOptions &Options) const
    {
        return RunProgram(KEP_TEST_PORTWRIGHT, Arguments, Options);
    }
    ProgramRun Run(const std::vector<std::string> &Arguments) const { return Run(Arguments, Options()); }

    // What the run printed after the banner (its first four lines).
    static std::string AfterBanner(const ProgramRun &Run) { return PortwrightAfterBanner(Run); }

    TempSimHost m_host;
    TempDirectory m_work;
};

TEST_F(PortwrightCommandLine, PrintsItsBanner)
{
    ProgramRun run = Run({"-help"});
    // rfind with position 0 can match only at the start, so this is a prefix check; the same form
    // is used for the usage texts below.
    EXPECT_EQ(run.Out.rfind("Kord Tool\nKORD version: v1.43.8.0\n", 0), 0u) << run.Out;
}

// Every problem the parser or the tool's checks find: the specific line,
// then the final message, exit code 5.
TEST_F(PortwrightCommandLine, ProblemsPrintTheirLineAndExitWith5)
{
    // In a conflict the parameter that comes later is named: "-devices -nic 1" blames nic, "-nic 1
    // -devices" blames devices. Option names ignore case and take a slash for the dash, so "/GET"
    // repeats "-get", whereas arguments are compared exactly and "Branding" is refused. A bad
    // feature value has no line of its own: "max_pwr 1.2.3" with a cage prints just the final
    // message, but "max_pwr 12.5" without one names the missing cage.
    const struct {
        std::vector<std::string> Arguments;
        const char *Line;  // empty: no line of its own
    } cases[] = {
        // Parser statuses.
        {{"-xyz"}, "Error: Bad command line parameter \"-xyz\".\n"},
        {{"-nic", "1", "-get", "siov", "stray"}, "Error: Bad command line parameter \"stray\".\n"},
        {{"-nic", "zz", "-get"}, "Error: Bad command line parameter \"zz\".\n"},
        {{"-nic", "1", "-cage", "12z", "-set", "x"}, "Error: Bad command line parameter \"12z\".\n"},
        {{"-nic"}, "Error: Additional parameters were expected for \"nic\".\n"},
        {{"-nic", "1", "-set"}, "Error: Additional parameters were expected for \"set\".\n"},
        {{"-devices", "-nic", "1"}, "Error: Two conflicting parameters were detected.\nError in parameter \"nic\".\n"},
        {{"-nic", "1", "-devices"},
         "Error: Two conflicting parameters were detected.\nError in parameter \"devices\".\n"},
        {{"-nic", "1", "-get", "-set", "x"},
         "Error: Two conflicting parameters were detected.\nError in parameter \"set\".\n"},
        {{"-location", "1:2", "-nic", "1", "-get"},
         "Error: Two conflicting parameters were detected.\nError in parameter \"nic\".\n"},
        {{"-nic", "1", "-get", "/GET"}, "Error: Parameter \"get\" was found on the command line more than once.\n"},
        // Allowed arguments.
        {{"-devices", "foo"}, "Error: Invalid argument for parameter 'devices'.\n"},
        {{"-devices", "Branding"}, "Error: Invalid argument for parameter 'devices'.\n"},
        {{"-nic", "1", "-get", "port"}, "Error: Invalid argument for parameter 'get'.\n"},
        // Requirements, in checking order.
        {{"-get"}, "Error: Parameter 'get' requires 'nic' or 'location' parameter.\n"},
        {{"-set", "x"}, "Error: Parameter 'set' requires 'nic' or 'location' parameter.\n"},
        {{"-cage", "1", "-set", "max_pwr 1"}, "Error: Parameter 'set' requires 'nic' or 'location' parameter.\n"},
        {{"-nic", "1"}, "Error: Parameter 'nic' requires 'get' or 'set' parameter.\n"},
        {{"-location", "1:2"}, "Error: Parameter 'location' requires 'get' or 'set' parameter.\n"},
        {{"-cage", "1"}, "Error: Parameter 'cage' requires 'nic' or 'set' parameter.\n"},
        {{"-debug_mox_driver"}, "Error: Parameter 'debug_mox_driver' requires 'devices' or 'get' or 'set' parameter.\n"},
        // Features of -set.
        {{"-nic", "1", "-set", "max_pwr 12.5"}, "Error: Parameter 'max_pwr' requires 'cage' parameter.\n"},
        {{"-nic", "1", "-set", "max_pwr"}, "Error: Parameter 'max_pwr' requires 'cage' parameter.\n"},
        {{"-nic", "1", "-set", "siov maybe"}, ""},
        {{"-nic", "1", "-set", "tx_balancing Enable"}, ""},
        {{"-nic", "1", "-set", "xsiovx on"}, ""},
        {{"-nic", "1", "-cage", "1", "-set", "max_pwr 1.2.3"}, ""},
        // A feature takes one word after its name.
        {{"-nic", "1", "-cage", "1", "-set", "max_pwr 5 6"}, ""},
        {{"-nic", "1", "-set", "siov enable disable"}, ""},
        {{"-nic", "1", "-set", "tx_balancing disable now"}, ""},
        // Help topics.
        {{"-help", "foo"}, "Incorrect parameter for -help switch.\n"},
        {{"-?", "GET"}, "Incorrect parameter for -help switch.\n"},
    };
    for (const auto &c : cases) {
        std::string line;
        for (const std::string &argument : c.Arguments) {
            line += " " + argument;
        }
        // Names the whole command line in a failure, since many rows share the same first words.
        SCOPED_TRACE(line);
        ProgramRun run = Run(c.Arguments);
        EXPECT_EQ(run.ExitCode, kBadCommandLineExit);
        // Compares the complete text, so an extra line fails as well. kBadCommandLine begins with
        // the line break that forms the empty line after the specific message.
        EXPECT_EQ(AfterBanner(run), std::string(c.Line) + kBadCommandLine);
    }
}

// Command lines that pass; without the device list the run then ends as
// not implemented.
TEST_F(PortwrightCommandLine, AcceptedCommandLinesPassTheChecks)
{
    // The value of -set is not matched against known port options at this stage, so "x" and "2x50
    // and more" pass, while "xsiovx on", which contains a feature's name, is refused above. A
    // feature name without a word after it, as in "siov", passes too. Indexes may be hexadecimal,
    // as in "0x1A".
    const std::vector<std::vector<std::string>> accepted = {
        {"-devices"},
        {"/DEVICES", "tx_balancing"},
        {"-Devices", "branding", "-debug_mox_driver"},
        {"-nic", "1", "-get"},
        {"-NIC", "0x1A", "-get", "max_pwr"},
        {"-nic", "1", "-set", "2x50 and more"},
        {"-nic", "1", "-set", "siov"},
        {"-nic", "1", "-set", "siov enable"},
        {"-nic", "1", "-set", "tx_balancing disable"},
        {"-nic", "1", "-cage", "0x2", "-set", "max_pwr 12.5"},
        {"-cage", "1", "-nic", "1", "-get"},
        {"-location", "0:24", "-get"},
        {"-location", "12:", "-set", "x"},
    };
    // Past the checks the run looks for adapters, of which this host has
    // none (with -debug_mox_driver it first looks for the Mox driver).
    for (const auto &arguments : accepted) {
        // Some rows have a single argument, so the second is added to the trace only if it exists.
        SCOPED_TRACE(arguments.front() + (arguments.size() > 1 ? " " + arguments[1] : std::string()));
        ProgramRun run = Run(arguments);
        // Looks for this exact spelling; a row that writes the option in other case or with a
        // slash would be checked against the wrong message.
        if (std::find(arguments.begin(), arguments.end(), "-debug_mox_driver") != arguments.end()) {
            EXPECT_EQ(AfterBanner(run), kNoMoxDriver);
            EXPECT_EQ(run.ExitCode, kNoMoxDriverExit);
        } else {
            EXPECT_EQ(AfterBanner(run), kNoAdapters);
            EXPECT_EQ(run.ExitCode, kNoAdaptersExit);
        }
    }
}

TEST_F(PortwrightCommandLine, LocationFormsAcceptedAndRefused)
{
    // Repeats the syntax cases of the location routine through the whole program, to show that its
    // answer really decides whether the run goes on.
    const struct {
        const char *Location;
        bool Accepted;
    } cases[] = {
        {"0:24", true},   {"1:175", true},  {"12:3", true},    {"123:456", true}, {"12:", true},
        {"1:1234", false}, {"1234:1", false}, {"1:2:3", false}, {"0x1:2", false},  {":12", false},
        {"1:", false},    {"12", false},     {"1a:2", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Location);
        ProgramRun run = Run({"-location", c.Location, "-get"});
        // An accepted location gets as far as the empty adapter search and exit code 1. A refused
        // one stops earlier with code 5 and, unlike most parser problems, no line naming the
        // parameter.
        if (c.Accepted) {
            EXPECT_EQ(run.ExitCode, kNoAdaptersExit);
            EXPECT_EQ(AfterBanner(run), kNoAdapters);
        } else {
            EXPECT_EQ(run.ExitCode, kBadCommandLineExit);
            EXPECT_EQ(AfterBanner(run), kBadCommandLine);
        }
    }
}

TEST_F(PortwrightCommandLine, UsageTexts)
{
    // No arguments at all count as a request for the general help, not as an error. This text then
    // serves as the reference for "-help" and "/H".
    ProgramRun none = Run({});
    EXPECT_EQ(none.ExitCode, 0);
    std::string general = AfterBanner(none);
    EXPECT_EQ(general.rfind("Options:\n    -? [get | set] | -h [get | set] | -help [get | set]\n", 0), 0u) << general;
    // Searches for the last option together with the final message, which ties the end of the help
    // text to it without listing everything between.
    EXPECT_NE(general.find("    -location <Segment:Bus>\n      Selects device with specified PCIe Address.\n"
                           "\nAll actions succeeded.\n"),
              std::string::npos)
        << general;
    EXPECT_EQ(AfterBanner(Run({"-help"})), general);
    EXPECT_EQ(AfterBanner(Run({"/H"})), general);

    // The first element is spelled out as a vector so that the type of the list can be deduced;
    // the shorter ones are converted to it.
    for (const std::vector<std::string> &arguments :
         {std::vector<std::string>{"-help", "get"}, {"-h", "get"}, {"/?", "get"}}) {
        SCOPED_TRACE(arguments.front());
        ProgramRun get = Run(arguments);
        EXPECT_EQ(get.ExitCode, 0);
        std::string text = AfterBanner(get);
        EXPECT_EQ(text.rfind(kGetUsageFirst, 0), 0u) << text;
        EXPECT_NE(text.find("  kord -nic <device_index> -get max_pwr\nWhere:\n"), std::string::npos) << text;
    }

    ProgramRun set = Run({"-help", "set"});
    EXPECT_EQ(set.ExitCode, 0);
    std::string text = AfterBanner(set);
    EXPECT_EQ(text.rfind("Usage:\n Set port option for specified device:\n", 0), 0u) << text;
    EXPECT_NE(text.find("  kord -nic <device_index> -cage <cage_index> -set 'max_pwr <power>'\n"),
              std::string::npos)
        << text;
    // Without this stop a text shorter than the expected ending would make the subtraction below
    // wrap around and substr throw. The minus one leaves out the terminating zero of the array.
    ASSERT_GE(text.size(), sizeof(kSetUsageLast) - 1);
    EXPECT_EQ(text.substr(text.size() - (sizeof(kSetUsageLast) - 1)), kSetUsageLast);
    // Sixteen lines of text, then the empty line and the final message.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 18);
}

TEST_F(PortwrightCommandLine, DebugLogOpensKordLog)
{
    ProgramOptions options = Options();
    // Options() also lists this variable among those to unset, so the test needs the value set
    // here to win.
    options.SetVariables = {{"KORD_DEBUG_LOG", "1"}};
    ProgramRun run = Run({"-help"}, options);
    EXPECT_EQ(run.ExitCode, 0);
    // Compares the complete file: a help run writes nothing between the opening and the closing
    // line.
    EXPECT_EQ(m_work.Read("kord.log"),
              "---------- Opening debug log file ----------\n"
              "---------- Closing debug log file ----------\n\n");
    // The log is appended to.
    run = Run({"-get"}, options);
    // This run fails on its command line, yet the log below ends with a closing line, so the error
    // path has to close the log as well.
    EXPECT_EQ(run.ExitCode, kBadCommandLineExit);
    EXPECT_EQ(m_work.Read("kord.log"),
              "---------- Opening debug log file ----------\n"
              "---------- Closing debug log file ----------\n\n"
              "---------- Opening debug log file ----------\n"
              "---------- Closing debug log file ----------\n\n");
    // Belongs to the second run, because run was assigned again above.
    EXPECT_EQ(run.Err, "");
}

TEST_F(PortwrightCommandLine, AccessLayerLogTakesTheRoutineEntries)
{
    ProgramOptions options = Options();
    // A different variable and a different file from the tool's own log; the last check of this
    // test makes sure that setting it does not create kord.log.
    options.SetVariables = {{"MOX_DEBUG_LOG", "8000"}};
    ProgramRun run = Run({"-help", "get"}, options);
    EXPECT_EQ(run.ExitCode, 0);
    std::string log = m_work.Read("DARUDA.LOG");
    EXPECT_NE(log.find("KORD version: v1.43.08.00"), std::string::npos) << log;
    EXPECT_NE(log.find("Entering KordMain"), std::string::npos) << log;
    EXPECT_NE(log.find("Entering KordPrintUsage"), std::string::npos) << log;
    EXPECT_FALSE(m_work.Exists("kord.log"));
}

TEST_F(PortwrightCommandLine, DebugLogValueOfSixteenCharactersIsIgnored)
{
    ProgramOptions options = Options();
    // As a number this is the same 1 that opens the log in the tests above; the length alone makes
    // the difference. The run itself goes on normally.
    options.SetVariables = {{"KORD_DEBUG_LOG", "0000000000000001"}};
    ProgramRun run = Run({"-help"}, options);
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_FALSE(m_work.Exists("kord.log"));
}

TEST_F(PortwrightCommandLine, DebugLogRefusesASymbolicLink)
{
    const std::string target = m_work.Path() + "/target.txt";
    // The temporary stream is closed at the end of this statement, so the text is in the file
    // before the program starts.
    std::ofstream(target) << "kept\n";
    // The link takes the name of the log before the run. If it could not be made, the program
    // would open an ordinary file and the checks below would mean nothing, hence ASSERT.
    ASSERT_EQ(symlink(target.c_str(), (m_work.Path() + "/kord.log").c_str()), 0);
    ProgramOptions options = Options();
    options.SetVariables = {{"KORD_DEBUG_LOG", "1"}};
    ProgramRun run = Run({"-help", "set"}, options);
    EXPECT_EQ(run.Err, "Can't open debuglog file kord.log.\n");
    // The run goes on without its log.
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(AfterBanner(run).rfind("Usage:\n", 0), 0u);
    // The message alone would not show that the file was left untouched; its content must be
    // exactly what was written before the run.
    EXPECT_EQ(m_work.Read("target.txt"), "kept\n");
}

TEST_F(PortwrightCommandLine, DebugLogInAFolderThatCannotBeWritten)
{
    const std::string folder = m_work.Path() + "/locked";
    // Permissions do not stop a user with full rights, such as root, and then the open could not
    // fail, so the test is skipped instead of failing.
    if (!MakeReadOnlyFolder(folder)) {
        GTEST_SKIP() << "this user can write into any folder";
    }
    ProgramOptions options = Options();
    // The log is opened relative to the working directory, so the run has to start inside the
    // locked folder.
    options.WorkingDirectory = folder;
    options.SetVariables = {{"KORD_DEBUG_LOG", "1"}};
    ProgramRun run = Run({"-help"}, options);
    // Unlocks the folder before the checks, so that it does not stay locked when m_work is
    // destroyed.
    ReleaseReadOnlyFolder(folder);
    EXPECT_EQ(run.Err, "Can't open debuglog file kord.log.\n");
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_FALSE(m_work.Exists("locked/kord.log"));
}

// Another user gets the administrator message and exit code 2, before the
// banner and before any option is looked at.
TEST(PortwrightNonRoot, RefusesToRun)
{
    // Needs its own host because the fixture's one has user id 0; the simulated id decides,
    // whoever runs the tests.
    TempSimHost host("[host]\nuid = 1000\n");
    ASSERT_TRUE(host.Ok()) << host.Error();
    // No arguments and "-help" would end with exit code 0 for an administrator, so code 2 shows
    // that the user check comes first.
    for (const std::vector<std::string> &arguments : {std::vector<std::string>{}, {"-devices"}, {"-help"}}) {
        ProgramRun run = RunProgram(KEP_TEST_PORTWRIGHT, arguments);
        EXPECT_EQ(2, run.ExitCode);
        // Compares the whole output, without AfterBanner, so a banner printed before the refusal
        // would fail here.
        EXPECT_EQ("\nError: Administrator privileges are required to run the tool.\n", run.Out);
    }
}

}  // namespace
