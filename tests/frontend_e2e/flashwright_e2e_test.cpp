// flashwright end to end: the built program runs as its own process on a
// throw-away simulated host; the tests compare its console text, exit code
// and log file.
#include <gtest/gtest.h>

#include <dirent.h>

#include <string>
#include <vector>

#include "jup.h"
#include "program_runner.h"
#include "sim_host_fixture.h"
#include "vud_messages.h"

namespace {

// Starts the built tool as a child process in a temporary directory on a simulated host, then
// compares its exit code and, for most runs, its console text character for character. The base
// fixture owns the host and the directory; the derived fixtures change only the host description.
// The lock tests take the instance lock in the test process itself, so parent and child compete
// for the same lock. A bare -l, without a file name, makes the tool show its messages on the
// console, and many tests pass it only for that.
const char kBanner[] = "\nTarvo(R) Ethernet Romsmith Tool\nRomsmith version 1.43.8.0\n"
                       "Copyright (C) Tarvo Corporation. All rights reserved.\n\n";

// Compared as a whole, so spacing counts as much as wording. Descriptions start after 24
// characters, except that of -FusesRevokeSigROT, which starts after 23 (4 spaces, 18 characters of
// option, 1 space).
const char kUsage[] =
    "\nUsage:\n"
    "    -? / -h             Displays supported commands with description\n"
    "    -a <path>           Set the working directory path for all specified input\n"
    "                        and output files\n"
    "    -b                  Save a backup copy of the current NVM image(s)\n"
    "    -c <file>           Specifies the configuration database file\n"
    "    -f                  Skip binary comparison of device and file images if\n"
    "                        image versions are the same\n"
    "    -i                  Inventory mode\n"
    "    -if <interface>     Force the tool to use the specified driver interface.\n"
    "                        Supported interfaces are: 'vendor', 'devlink'\n"
    "    -l <file>           Log reporting status of tool execution\n"
    "    -location <SS:BBB>  Processes only the device at the specified PCI location\n"
    "    -m <MAC addr>       Updates only the device with specified MAC address\n"
    "    -o <file>           XML file reporting result of inventory/update\n"
    "    -optinminsrev       Set the minimum security revision enforced on the device\n"
    "    -p                  Keeps existing option-ROM image\n"
    "    -r                  Roll back mode. Must be used with -m parameter\n"
    "    -rd                 Reset user settings to default values\n"
    "    -RecoveryDevices    Recovery mode\n"
    "    -s                  Silent mode\n"
    "    -sv                 Skip images verification\n"
    "    -u                  Update mode\n"
    "    -UpdateDevices      Ignores devices in recovery mode during update\n"
    "    -v                  Print version of Mox SDK and ethernet driver installed\n"
    "                        in the system (base driver for Linux, Solaris, ESXi,\n"
    "                        FreeBSD and Mox driver for Windows)\n"
    "    -nvmsettings <file> Specifies the name of the NVM settings file\n"
    "    -FusesRevokeSigROT Revoke the Signature Root of Trust (SigROT).\n"
    "                       The revocation structure (KAK and ISK) that defines what\n"
    "                       to be revoked is assumed to be included in the current\n"
    "                       NVM of the device.\n";

// The driver host test searches this table for the row "dorvn     - unknown" and replaces it, so a
// change to that row's spacing must be made there too.
const char kVersionsNoDrivers[] = "Version:\n"
                                  "Mox SDK    - 2.43.08.00\n"
                                  "xol       - unknown\n"
                                  "tesk      - unknown\n"
                                  "dorv      - unknown\n"
                                  "xoln      - unknown\n"
                                  "teskn     - unknown\n"
                                  "dorvn     - unknown\n"
                                  "sivon     - unknown\n";

// User 0 and no adapter: the tool gets past its privilege check and an inventory then finds
// nothing, which is why exit code 19 stands for "got all the way through" in these tests.
const char kRootHost[] = "[host]\nuid = 0\n";

class FlashwrightRun : public ::testing::Test {
protected:
    // A bad description can't be reported from here, because gtest's ASSERT macros don't work in a
    // constructor; SetUp checks m_host.Ok() before a test body runs.
    explicit FlashwrightRun(const std::string &Description = kRootHost) : m_host(Description) {}

    void SetUp() override
    {
        ASSERT_TRUE(m_host.Ok()) << m_host.Error();
        ASSERT_FALSE(m_work.Path().empty());
    }

    // Runs the tool to its end and returns its output and exit code. The four variables are unset
    // so that the developer's own environment can't change the output. Variables may name one of
    // them again, as the debug log test does with VUD_DEBUGLOG, and the value set here has to win
    // over the unset list.
    ProgramRun Run(const std::vector<std::string> &Arguments,
                   std::vector<std::pair<std::string, std::string>> Variables = {})
    {
        ProgramOptions options;
        options.WorkingDirectory = m_work.Path();
        options.UnsetVariables = {"VUD_DEBUGLOG", "MOX_DEBUG_LOG", "MOX_DEBUG_SYSLOG", "YUK_CONFIG"};
        options.SetVariables = std::move(Variables);
        return RunProgram(KEP_TEST_FLASHWRIGHT, Arguments, options);
    }

    TempSimHost m_host;
    TempDirectory m_work;
};

// The host's lock file taken by this test process, as a running instance
// would hold it.
class HeldLock {
public:
    // Without a location it takes the lock of the whole host, with one such as "1:2" only that
    // location's. A failure is only recorded, so a test must check Status() for 0 before it relies
    // on the lock. The destructor releases through a call that takes no argument, so keep one
    // HeldLock alive at a time.
    explicit HeldLock(const char *Location = nullptr) : m_status(JupLockInstance(Location)) {}
    ~HeldLock() { (void)JupUnlockInstance(); }
    uint32_t Status() const { return m_status; }

private:
    uint32_t m_status;
};

TEST_F(FlashwrightRun, HelpAndVersionEndWithZeroWithoutTheLock)
{
    // Held during every run of this test: a run that asked for the lock would end with 15 instead
    // of 0.
    HeldLock lock;
    ASSERT_EQ(0u, lock.Status());
    // The last spelling shows that a slash and an upper-case letter are accepted as well.
    for (const char *help : {"-h", "-?", "/H"}) {
        ProgramRun run = Run({help});
        EXPECT_EQ(0, run.ExitCode) << help;
        EXPECT_EQ(std::string(kBanner) + kUsage, run.Out) << help;
    }
    ProgramRun run = Run({"-v"});
    EXPECT_EQ(0, run.ExitCode);
    EXPECT_EQ(std::string(kBanner) + kVersionsNoDrivers, run.Out);
    EXPECT_EQ("", run.Err);
}

TEST_F(FlashwrightRun, MoxDriverOptionWithoutTheDriverEndsWith5)
{
    // The version table is missing from the expected text: the failed driver connection ends the
    // run before it is printed.
    ProgramRun run = Run({"-v", "-debug_mox_driver", "-l"});
    EXPECT_EQ(5, run.ExitCode);
    EXPECT_EQ(std::string(kBanner) + "Warning: Cannot connect to Mox driver. Verify if driver is installed.\n",
              run.Out);
}

TEST_F(FlashwrightRun, OemFlowOneHasItsOwnUsage)
{
    // The -h comes before -oem and still prints the other usage text, so help has to wait until
    // the whole command line has been parsed.
    ProgramRun run = Run({"-h", "-u", "inventory.xml", "-oem", "h"});
    EXPECT_EQ(0, run.ExitCode);
    EXPECT_EQ(std::string(kBanner) +
                  "\nUsage:\n"
                  "    -? / -h        Displays supported commands with description\n"
                  "    -a <path>      Set the working directory path for all specified input and\n"
                  "                   output files\n"
                  "    -c <file>      Specifies the configuration database file\n"
                  "    -d             Discovery mode\n"
                  "    -f             Skip binary comparison of device and file images if image\n"
                  "                   versions are the same\n"
                  "    -l <file>      Log reporting status of tool execution\n"
                  "    -m <MAC addr>  Updates only the device with specified MAC address.\n"
                  "    -o <file>      XML file reporting result of inventory/update\n"
                  "    -u <file>      Update mode\n"
                  "    -p             Keeps existing option-ROM image\n"
                  "    -rd            Reset user settings to default values.\n"
                  "    -v             Print version of Mox SDK and ethernet driver installed in\n"
                  "                   the system (base driver for Linux, Solaris, ESXi, FreeBSD\n"
                  "                   and Mox driver for Windows)\n",
              run.Out);
}

TEST_F(FlashwrightRun, DebugLogOfTheProcessReceivesTheLibraryLines)
{
    // No -l is given, so the "No devices to inventory." line expected below can't be seen on the
    // console; it reaches only the debug log.
    ProgramRun run = Run({"-i"}, {{"VUD_DEBUGLOG", "1"}});
    EXPECT_EQ(19, run.ExitCode);
    std::string log;
    // Only the start of the log's name is fixed, so the directory is searched for it. If no file
    // matches, log stays empty and the three checks below fail.
    if (DIR *directory = opendir(m_work.Path().c_str())) {
        while (struct dirent *entry = readdir(directory)) {
            std::string name = entry->d_name;
            if (name.rfind("romsmith_", 0) == 0) {
                log = m_work.Read(name);
            }
        }
        closedir(directory);
    }
    EXPECT_NE(std::string::npos, log.find("Process PID: ")) << log;
    EXPECT_NE(std::string::npos, log.find("VUDLIB: No devices to inventory.\n")) << log;
    // 0x13 is 19, the exit code checked above.
    EXPECT_NE(std::string::npos, log.find("Romsmith exit code error [0x13]")) << log;
}

// One refused command line. Message leaves out the empty line that follows it on the console; the
// test adds that newline.
struct OptionError {
    std::vector<std::string> Arguments;
    int ExitCode;
    const char *Message;
};

TEST_F(FlashwrightRun, OptionErrorsPrintTheBannerAndTheMessage)
{
    // The -s with a bare -l conflicts because one silences the console and the other writes to it;
    // -s with a named log file is accepted in the log file test. The -s alone is refused since no
    // mode option means interactive mode. The missing messages file name is the one case with its
    // own exit code, 27 instead of 5.
    const OptionError cases[] = {
        {{"-x"}, 5, "Bad command line parameter '-x'.\n"},
        {{"-i", "-u"}, 5, "Conflicting command line parameters detected 'u', 'i'.\n"},
        {{"-i", "-c"}, 5, "Additional parameter is required for 'c'.\n"},
        {{"-i", "-i"}, 5, "Duplicated line parameter detected '-i'.\n"},
        {{"-u", "-oem", "h", "d"}, 5, "Parsing command line error.\n"},
        {{"-r"}, 5, "Additional command line parameter is required for 'r'.\n"},
        {{"-i", "-ziv"}, 5, "Command line parameter '-ziv' is not allowed for VMware"},
        {{"-s", "-i", "-l"}, 5, "Conflicting command line parameters detected 's', 'l'.\n"},
        {{"-s"}, 5, "Command line parameter 's' cannot be used with interactive mode.\n"},
        {{"-i", "-messages"}, 27, "The name of custom messages configuration file is required for 'messages'.\n"},
    };
    for (const OptionError &error : cases) {
        ProgramRun run = Run(error.Arguments);
        EXPECT_EQ(error.ExitCode, run.ExitCode) << error.Message;
        EXPECT_EQ(std::string(kBanner) + error.Message + "\n", run.Out) << error.Message;
    }
}

TEST_F(FlashwrightRun, RefusedCommandLineUnderSilentModeStillShowsTheBanner)
{
    // With an accepted command line -s suppresses the banner too; here the refusal of -x comes
    // first and everything is shown.
    ProgramRun run = Run({"-s", "-i", "-x"});
    EXPECT_EQ(5, run.ExitCode);
    EXPECT_EQ(std::string(kBanner) + "Bad command line parameter '-x'.\n\n", run.Out);
}

TEST_F(FlashwrightRun, MissingMessagesFileNameInInteractiveModeReportsTheFinalStatus)
{
    // No mode option is given, so the run is interactive and closes with a status line, which the
    // -i -messages case above doesn't have. YUK_CONFIG=1 keeps the key prompt out, so the text can
    // be compared whole.
    ProgramRun run = Run({"-messages"}, {{"YUK_CONFIG", "1"}});
    EXPECT_EQ(27, run.ExitCode);
    EXPECT_EQ(std::string(kBanner) +
                  "The name of custom messages configuration file is required for 'messages'.\n\n" +
                  "\nTool execution completed with the following status: " +
                  VudGetMessage(VUD_MESSAGE_KIND_ERROR, 27) + ".\n",
              run.Out);
    // Without the YUK_CONFIG bit the tool asks for a key (standard input ends).
    run = Run({"-messages"});
    EXPECT_EQ(27, run.ExitCode);
    EXPECT_NE(std::string::npos, run.Out.find(".\nPress any key to exit."));
}

TEST_F(FlashwrightRun, InventoryOfAHostWithoutAdaptersEndsWith19)
{
    ProgramRun run = Run({"-i"});
    EXPECT_EQ(19, run.ExitCode);
    EXPECT_EQ(kBanner, run.Out);

    // The same run as above, but the bare -l brings the messages to the console.
    run = Run({"-i", "-l"});
    EXPECT_EQ(19, run.ExitCode);
    EXPECT_EQ(std::string(kBanner) + "Config file will not be read.\nNo devices to inventory.\n", run.Out);

    run = Run({"-s", "-i", "-l"});
    EXPECT_EQ(5, run.ExitCode);
}

TEST_F(FlashwrightRun, LogFileReceivesTheHeaderTheCommandLineAndTheMessages)
{
    // With a file name the messages go to the file only, so the console shows just the banner.
    ProgramRun run = Run({"-i", "-l", "run.log"});
    EXPECT_EQ(19, run.ExitCode);
    EXPECT_EQ(kBanner, run.Out);
    // The file begins with the banner minus its leading newline. The command line follows with a
    // space after each argument, the last one included, hence the space before the newlines.
    EXPECT_EQ(std::string("Tarvo(R) Ethernet Romsmith Tool\nRomsmith version 1.43.8.0\n"
                          "Copyright (C) Tarvo Corporation. All rights reserved.\n\n") +
                  KEP_TEST_FLASHWRIGHT + " -i -l run.log \n\n" + "Config file will not be read.\n" +
                  "No devices to inventory.\n",
              m_work.Read("run.log"));

    // A second run starts the file again; -a puts the working directory in front.
    ASSERT_EQ(0, system(("mkdir -p " + m_work.Path() + "/logs").c_str()));
    run = Run({"-i", "-s", "-a", "logs", "-l", "run.log"});
    EXPECT_EQ(19, run.ExitCode);
    EXPECT_EQ("", run.Out);
    EXPECT_NE(std::string::npos, m_work.Read("logs/run.log").find("No devices to inventory.\n"));
}

TEST_F(FlashwrightRun, ConfigurationFileChoiceAndAMissingFile)
{
    // The -u falls back to romsmith.cfg, while -i reads no configuration unless -c names one, so
    // its case needs -c. None of these files exists, and the error message reveals which path was
    // chosen.
    const std::pair<std::vector<std::string>, const char *> cases[] = {
        {{"-u", "-l"}, "romsmith.cfg"},
        {{"-u", "-l", "-a", "work"}, "work/romsmith.cfg"},
        {{"-i", "-l", "-c", "other.cfg"}, "other.cfg"},
        {{"-r", "-m", "001122334455", "-l"}, "001122334455/.rollback.cfg"},
        // The backup directory carries the MAC in upper case, whatever case -m uses.
        {{"-r", "-m", "00aa5e0000fF", "-l"}, "00AA5E0000FF/.rollback.cfg"},
    };
    for (const auto &[arguments, name] : cases) {
        ProgramRun run = Run(arguments);
        EXPECT_EQ(2, run.ExitCode) << name;
        EXPECT_EQ(std::string(kBanner) + "Error:   Can't open config file '" + name + "'.\n", run.Out) << name;
    }
}

TEST_F(FlashwrightRun, LogFileThatCannotBeOpenedEndsWith7)
{
    // The directory doesn't exist and the tool doesn't create it. The error goes to the console
    // although -l names a file.
    ProgramRun run = Run({"-i", "-l", "missing/run.log"});
    EXPECT_EQ(7, run.ExitCode);
    EXPECT_EQ(std::string(kBanner) + "Can't open log file (missing/run.log).\n", run.Out);
}

TEST_F(FlashwrightRun, SecondInstanceIsRefusedWhileTheFirstHoldsTheLock)
{
    {
        // The inner block releases the lock before the last run, which must get through with 19.
        HeldLock lock;
        ASSERT_EQ(0u, lock.Status());
        ProgramRun run = Run({"-i", "-l"});
        EXPECT_EQ(15, run.ExitCode);
        EXPECT_EQ(std::string(kBanner) + "Warning: Another instance of the Romsmith is running. Exiting.\n", run.Out);
        EXPECT_EQ(15, Run({"-i"}).ExitCode);
    }
    // Released: the next run gets through to the device list.
    EXPECT_EQ(19, Run({"-i"}).ExitCode);
}

TEST_F(FlashwrightRun, RunningInstanceKeepsTheLockUntilItEnds)
{
    // An interactive run holds the lock while it waits for the final key.
    ProgramOptions options;
    // Run() returns only after the program has ended, so this test sets up the same options itself
    // and keeps the first program running.
    options.WorkingDirectory = m_work.Path();
    options.UnsetVariables = {"VUD_DEBUGLOG", "MOX_DEBUG_LOG", "MOX_DEBUG_SYSLOG", "YUK_CONFIG"};
    RunningProgram first(KEP_TEST_FLASHWRIGHT, {}, options);
    // The prompt proves that the first program is up and past taking its lock. Without this wait
    // the second could start earlier and win the lock.
    ASSERT_TRUE(first.WaitForOutput("Press any key to exit.", 20000));

    ProgramRun second = Run({"-i", "-l"});
    EXPECT_EQ(15, second.ExitCode);
    EXPECT_EQ(std::string(kBanner) + "Warning: Another instance of the Romsmith is running. Exiting.\n",
              second.Out);

    ProgramRun ended = first.Finish();
    // The first run's own result is left open; it only must not be the refusal code.
    EXPECT_NE(15, ended.ExitCode);
    EXPECT_EQ(0u, ended.Out.find(std::string(kBanner) +
                                 "\nWARNING: To avoid damage to your device, do not stop the update or reboot or "
                                 "power off the system during this update.\nInventory in progress. Please wait "));
    EXPECT_EQ(19, Run({"-i"}).ExitCode);
}

TEST_F(FlashwrightRun, LocationRunsLockOnlyTheirBus)
{
    // Holding 1:2 blocks a run for 1:2 and also a run for the whole host, but not one for 1:3,
    // which goes on to look for its device.
    HeldLock lock("1:2");
    ASSERT_EQ(0u, lock.Status());
    EXPECT_EQ(15, Run({"-i", "-location", "1:2"}).ExitCode);
    EXPECT_EQ(15, Run({"-i"}).ExitCode);
    ProgramRun run = Run({"-i", "-location", "1:3", "-l"});
    EXPECT_EQ(19, run.ExitCode);
    EXPECT_EQ(std::string(kBanner) + "Warning: No device was found at the specified location.\n", run.Out);
}

TEST_F(FlashwrightRun, LocationInABadFormatEndsWith5)
{
    // In order: three digits before the colon, four after it, no colon, a second colon, nothing
    // after the colon. The accepted 12:345 below has two and three digits, as the SS:BBB of the
    // usage text.
    for (const char *location : {"123:4", "1:2345", "1-2", "1:2:3", "12:"}) {
        ProgramRun run = Run({"-i", "-location", location, "-l"});
        EXPECT_EQ(5, run.ExitCode) << location;
        EXPECT_EQ(std::string(kBanner) + "Warning: Incorrect format of location parameter.\n", run.Out) << location;
    }
    ProgramRun run = Run({"-i", "-location", "12:345"});
    EXPECT_EQ(19, run.ExitCode);
    EXPECT_EQ(kBanner, run.Out);
}

TEST_F(FlashwrightRun, InterfaceOptionsOfOtherSystemsEndWith5)
{
    const std::pair<const char *, const char *> cases[] = {
        {"ioctl", "Warning: Please note that 'ioctl' interface has been changed to 'vendor'.\n"},
        {"vendor", "Warning: Vendor interface is available only under Linux & FreeBSD OSes.\n"},
        {"devlink", "Warning: Devlink interface is available only under Linux OS.\n"},
    };
    for (const auto &[interface, message] : cases) {
        ProgramRun run = Run({"-i", "-if", interface, "-l"});
        EXPECT_EQ(5, run.ExitCode) << interface;
        EXPECT_EQ(std::string(kBanner) + message, run.Out) << interface;
    }
    // An -if without a value is not refused, unlike -c without one, which ends with 5.
    EXPECT_EQ(19, Run({"-i", "-if"}).ExitCode);
}

TEST_F(FlashwrightRun, MacFilterOnAHostWithoutAdapters)
{
    // The X is no hexadecimal digit. The configuration line comes first, so the address is checked
    // after that step, whereas a bad location is refused before it.
    ProgramRun run = Run({"-i", "-m", "00112233445X", "-l"});
    EXPECT_EQ(5, run.ExitCode);
    EXPECT_EQ(std::string(kBanner) + "Config file will not be read.\nError:   MAC address format is incorrect.\n",
              run.Out);
    // A well-formed address without a device ends with 19, like an empty inventory, and is
    // reported in upper case.
    run = Run({"-i", "-m", "00aa22334455", "-l"});
    EXPECT_EQ(19, run.ExitCode);
    EXPECT_EQ(std::string(kBanner) +
                  "Config file will not be read.\nWarning: Device with MAC address 00AA22334455 not found.\n",
              run.Out);
}

class FlashwrightNonRootRun : public FlashwrightRun {
protected:
    FlashwrightNonRootRun() : FlashwrightRun("[host]\nuid = 1000\n") {}
};

TEST_F(FlashwrightNonRootRun, RefusesToRun)
{
    // No banner is expected: the privilege check comes before it, and even -h is refused.
    ProgramRun run = Run({"-i"});
    EXPECT_EQ(1, run.ExitCode);
    EXPECT_EQ("Administrator privileges are needed to run application.\n", run.Out);
    EXPECT_EQ(1, Run({"-h"}).ExitCode);
}

class FlashwrightDriverHostRun : public FlashwrightRun {
protected:
    FlashwrightDriverHostRun()
        : FlashwrightRun("[host]\nuid = 0\n\n[adapter a0]\nlocation = 0000:03:00.0\ndevice = 0x1572\n"
                         "driver = dorvn\ndriver_version = 2.1.5.0\n")
    {
    }
};

TEST_F(FlashwrightDriverHostRun, VersionsListTheInstalledBaseDriver)
{
    ProgramRun run = Run({"-v"});
    EXPECT_EQ(0, run.ExitCode);
    std::string expected = std::string(kBanner) + kVersionsNoDrivers;
    // Both texts are 19 characters long. If the row were not found, replace would throw
    // std::out_of_range, so a changed table can't pass unnoticed.
    expected.replace(expected.find("dorvn     - unknown"), 19, "dorvn     - 2.1.5.0");
    EXPECT_EQ(expected, run.Out);
}

class FlashwrightOtherOsRun : public FlashwrightRun {
protected:
    FlashwrightOtherOsRun() : FlashwrightRun("[host]\nuid = 0\nsysname = Linux\n") {}
};

TEST_F(FlashwrightOtherOsRun, RefusesToRun)
{
    // Even -v, which needs neither lock nor adapter, is refused, and without a banner: the system
    // check precedes both.
    ProgramRun run = Run({"-v"});
    EXPECT_EQ(1, run.ExitCode);
    EXPECT_EQ("OS layer initialization failed.\n", run.Out);
}

}  // namespace
