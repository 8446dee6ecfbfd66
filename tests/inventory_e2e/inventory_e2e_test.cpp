// flashwright inventory and interactive mode end to end: the built program
// runs on a throw-away simulated host with configuration files that match
// its adapter, match nothing, or match twice; the tests compare the
// inventory table, the log's text inventory and the exit code with the
// expected files next to this test.
#include <gtest/gtest.h>

#include <pty.h>
#include <termios.h>
#include <utmp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "inventory_e2e_support.h"
#include "program_runner.h"
#include "sim_host_fixture.h"
#include "two_port_40g_host.h"

namespace {

const char kEntryHead[] = "BEGIN DEVICE\nVENDOR: 8086\nDEVICE: 1572\nSUBVENDOR: 8086\nSUBDEVICE: 0001\n";

std::string Config(const std::string &Sections) { return "CONFIG VERSION: 1.26.0\n" + Sections; }

const std::string kMatch = Config(std::string(kEntryHead) + "DEVICENAME: X710\nEND DEVICE\n");
// An HICR reset asked of a 40-gigabit adapter, which cannot take it.
const std::string kHicr = Config(std::string(kEntryHead) + "DEVICENAME: X710\nRESET TYPE: HICR\nEND DEVICE\n");
const std::string kNoMatch =
    Config("BEGIN DEVICE\nDEVICENAME: Other\nVENDOR: 8086\nDEVICE: 1234\nSUBVENDOR: 8086\nSUBDEVICE: 0001\n"
           "END DEVICE\n");
// Both entries match the adapter equally; the later one is applied. Its NVM
// image is checked against the adapter's Shadow RAM and refused: it holds no
// valid bank.
const std::string kAmbiguous = Config(std::string(kEntryHead) + "DEVICENAME: X710 first\nEND DEVICE\n" + kEntryHead +
                                      "DEVICENAME: X710 second\nNVM IMAGE: image.bin\nEND DEVICE\n");
const std::string kAmbiguousReversed = Config(std::string(kEntryHead) +
                                              "DEVICENAME: X710 first\nNVM IMAGE: image.bin\nEND DEVICE\n" +
                                              kEntryHead + "DEVICENAME: X710 second\nEND DEVICE\n");

using namespace inventorye2e;

class InventoryRun : public ::testing::Test {
protected:
    InventoryRun() : m_host(kTwoPort40gHost) {}

    void SetUp() override
    {
        ASSERT_TRUE(m_host.Ok()) << m_host.Error();
        Write("match.cfg", kMatch);
        Write("nomatch.cfg", kNoMatch);
        Write("hicr.cfg", kHicr);
        Write("ambiguous.cfg", kAmbiguous);
        Write("reversed.cfg", kAmbiguousReversed);
        Write("image.bin", std::string(4096, '\xFF'));
    }

    void Write(const std::string &Name, const std::string &Text)
    {
        std::ofstream(m_work.Path() + "/" + Name, std::ios::binary) << Text;
    }

    ProgramOptions Options(const std::string &Input = std::string()) const
    {
        ProgramOptions options = FlashwrightOptions(m_work.Path());
        options.Input = Input;
        return options;
    }

    ProgramRun Run(const std::vector<std::string> &Arguments, const std::string &Input = std::string())
    {
        return RunProgram(KEP_TEST_FLASHWRIGHT, Arguments, Options(Input));
    }

    TempSimHost m_host;
    TempDirectory m_work;
};

TEST_F(InventoryRun, InventoryModeWritesTheTextInventoryToTheLog)
{
    struct Case {
        std::vector<std::string> Arguments;
        int ExitCode;
        const char *ExpectedLog;
    } cases[] = {
        {{"-i", "-l", "inventory.log"}, 0, "inventory_noconfig.log"},
        {{"-i", "-l", "inventory.log", "-c", "match.cfg"}, 0, "inventory_match.log"},
        {{"-i", "-l", "inventory.log", "-c", "nomatch.cfg"}, 19, "inventory_nomatch.log"},
        {{"-i", "-l", "inventory.log", "-c", "reversed.cfg"}, 0, "inventory_match.log"},
        {{"-i", "-l", "inventory.log", "-c", "ambiguous.cfg"}, 1, "inventory_ambiguous.log"},
        {{"-i", "-l", "inventory.log", "-c", "hicr.cfg"}, 2, "inventory_hicr.log"},
    };
    for (const Case &c : cases) {
        ProgramRun run = Run(c.Arguments);
        EXPECT_EQ(run.ExitCode, c.ExitCode) << c.ExpectedLog;
        EXPECT_EQ(LogBody(m_work.Read("inventory.log")), Expected(c.ExpectedLog)) << c.ExpectedLog;
    }
}

// An entry's OROM IMAGE is validated before the entry is applied: a name
// with an apostrophe stops the run with the configuration-file error; on
// this adapter, whose flash holds an option ROM, a file that is no FLB
// image is loaded and refused with the general error. A file that cannot be
// opened is already refused by the configuration reader.
TEST_F(InventoryRun, OptionRomImageOfTheEntryIsValidated)
{
    Write("boot.flb", std::string(4096, '\0'));
    Write("boot'.flb", std::string(4096, '\0'));
    struct Case {
        const char *Image;
        int ExitCode;
        const char *Expected;
    } cases[] = {
        {"boot.flb", 1, "\nConfig file read.\nError:   Failed to load boot.flb. Please verify if the file is valid.\n"},
        {"boot'.flb", 2,
         "\nConfig file read.\nError:   Invalid characters detected in OROM image file name [boot'.flb].\n"},
        {"missing.flb", 2,
         "\nError:   Config file line 8: File does not exist: 'missing.flb'\nError:   Cannot parse CONFIG VERSION "
         "parameter due to the mistakes in configuration file.\n"},
    };
    for (const Case &c : cases) {
        Write("orom.cfg",
              Config(std::string(kEntryHead) + "DEVICENAME: X710\nOROM IMAGE: " + c.Image + "\nEND DEVICE\n"));
        ProgramRun run = Run({"-i", "-l", "inventory.log", "-c", "orom.cfg"});
        EXPECT_EQ(run.ExitCode, c.ExitCode) << c.Image;
        EXPECT_EQ(LogBody(m_work.Read("inventory.log")), c.Expected) << c.Image;
    }
}

TEST_F(InventoryRun, InventoryModeWithoutLogPrintsOnlyTheBanner)
{
    ProgramRun run = Run({"-i", "-c", "match.cfg"});
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Out, Expected("banner.txt"));
}

TEST_F(InventoryRun, InteractiveModeShowsTheTable)
{
    struct Case {
        std::vector<std::string> Arguments;
        int ExitCode;
        const char *ExpectedTable;
    } cases[] = {
        {{"-c", "match.cfg"}, 0, "interactive_match.txt"},
        {{"-c", "nomatch.cfg"}, 19, "interactive_nomatch.txt"},
        {{"-c", "reversed.cfg"}, 0, "interactive_match.txt"},
        {{"-c", "ambiguous.cfg"}, 1, "interactive_ambiguous.txt"},
    };
    for (const Case &c : cases) {
        // Nothing can be updated, so the mode asks nothing: the answer on
        // standard input stays unread.
        ProgramRun run = Run(c.Arguments, "1\n");
        EXPECT_EQ(run.ExitCode, c.ExitCode) << c.ExpectedTable;
        EXPECT_EQ(TableOrEnd(run.Out), Expected(c.ExpectedTable))
            << c.ExpectedTable << "\n"
            << run.Out;
        EXPECT_EQ(run.Out.find("Enter selection"), std::string::npos);
    }
}

TEST_F(InventoryRun, InteractiveModeReadsTheDefaultConfigurationFile)
{
    ProgramRun run = Run({});
    EXPECT_EQ(run.ExitCode, 2);
    EXPECT_EQ(run.Out.find("Num Description"), std::string::npos);
    Write("romsmith.cfg", kMatch);
    run = Run({});
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(TableOrEnd(run.Out), Expected("interactive_match.txt"));
}

TEST_F(InventoryRun, InteractiveModeUnderATerminalWaitsForAKey)
{
    // The terminal does not echo: the key may arrive before the program has
    // switched echo off for its key wait, and an echoed key would land in
    // the output compared below.
    int master = -1;
    int slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    struct termios settings;
    ASSERT_EQ(tcgetattr(slave, &settings), 0);
    settings.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    ASSERT_EQ(tcsetattr(slave, TCSANOW, &settings), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(master);
        if (login_tty(slave) != 0) {
            _exit(125);
        }
        if (chdir(m_work.Path().c_str()) != 0) {
            _exit(126);
        }
        unsetenv("YUK_CONFIG");
        unsetenv("VUD_DEBUGLOG");
        execl(KEP_TEST_FLASHWRIGHT, KEP_TEST_FLASHWRIGHT, "-c", "match.cfg", static_cast<char *>(nullptr));
        _exit(127);
    }
    close(slave);
    std::string out;
    bool keySent = false;
    char buffer[4096];
    for (;;) {
        ssize_t got = read(master, buffer, sizeof(buffer));
        if (got <= 0) {
            if (got < 0 && errno == EINTR) {
                continue;
            }
            break;  // EIO once the program has ended
        }
        out.append(buffer, static_cast<size_t>(got));
        if (!keySent && out.find("Press any key to exit.") != std::string::npos) {
            ASSERT_EQ(write(master, "k", 1), 1);
            keySent = true;
        }
    }
    close(master);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(keySent);
    std::string text;
    for (char c : out) {
        if (c != '\r') {
            text += c;
        }
    }
    EXPECT_EQ(From(text, "\n\nNum Description"), Expected("interactive_match.txt") + "Press any key to exit.");
}

// A 10-gigabit adapter (MAC type of the HICR table) takes the HICR reset the
// 40-gigabit one refuses: the entry passes its checks.
TEST(InventoryHicr, TenGigabitAdapterTakesTheHicrReset)
{
    TempSimHost host("[host]\nuid = 0\nvirtual_clock = yes\n"
                     "[adapter tesk]\nlocation = 0000:af:00.0\ndevice = 0x1563\ndriver = teskn\nfamily = 10g\n"
                     "subsystem = 0x0001\n");
    ASSERT_TRUE(host.Ok()) << host.Error();
    TempDirectory work;
    std::ofstream(work.Path() + "/hicr.cfg", std::ios::binary)
        << Config("BEGIN DEVICE\nVENDOR: 8086\nDEVICE: 1563\nSUBVENDOR: 8086\nSUBDEVICE: 0001\n"
                  "DEVICENAME: X550\nRESET TYPE: HICR\nEND DEVICE\n");
    ProgramOptions options = FlashwrightOptions(work.Path());
    ProgramRun run = RunProgram(KEP_TEST_FLASHWRIGHT, {"-i", "-l", "inventory.log", "-c", "hicr.cfg"}, options);
    std::string log = work.Read("inventory.log");
    EXPECT_NE(run.ExitCode, 2) << log;
    EXPECT_EQ(std::string::npos, log.find("HICR reset not supported")) << log;
    EXPECT_NE(std::string::npos, log.find("Inventory\n")) << log;
}

}  // namespace
