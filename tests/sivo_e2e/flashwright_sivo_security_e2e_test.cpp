// flashwright on a simulated host with one W27 100-gigabit adapter, whose
// minimal security revisions are raised through the firmware's revision
// control command and whose signing root-of-trust keys are revoked by the
// firmware: what the runs print and return, what the next inventory shows,
// and that a revocation, once burnt, is refused the second time.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "program_runner.h"
#include "sim_host_fixture.h"

namespace {

const char kHead[] = "[host]\nuid = 0\nvirtual_clock = yes\n"
                     "[adapter sivo]\nfamily = 100g\nlocation = 0000:3b:00.0\ndevice = 0x12D1\ndriver = sivon\n";
const char kEntry[] = "CONFIG VERSION: 1.26.0\nBEGIN DEVICE\nDEVICENAME: W27\nVENDOR: 8086\nDEVICE: 12D1\n"
                      "SUBVENDOR: 8086\nSUBDEVICE: 0000\nEND DEVICE\n";

std::string ReadFile(const std::string &Path)
{
    std::ifstream in(Path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The NVM module's lines of the security-revision block of the inventory.
std::string NvmRevisionLines(const std::string &Minimal)
{
    return "\t  Flat NVM\n\t      MinSREV          : " + Minimal + "\n\t      SREV             : 0x1\n";
}

TEST(SivoSecurityRun, OptInRaisesTheMinimalRevisionAndTheNextInventoryShowsIt)
{
    TempSimHost host(std::string(kHead) + "min_srev = 0\n");
    ASSERT_TRUE(host.Ok()) << host.Error();
    TempDirectory work;
    std::ofstream(work.Path() + "/w27.cfg", std::ios::binary) << kEntry;
    ProgramOptions options = FlashwrightOptions(work.Path());
    auto inventory = [](const char *Log) {
        return std::vector<std::string>{"-i", "-optinminsrev", "-c", "w27.cfg", "-l", Log};
    };

    ProgramRun before = RunProgram(KEP_TEST_FLASHWRIGHT, inventory("before.log"), options);
    std::string log = work.Read("before.log");
    EXPECT_NE(std::string::npos, log.find("\tMinSREV update         : Update Required\n")) << log;
    EXPECT_NE(std::string::npos, log.find(NvmRevisionLines("0x0"))) << log;
    EXPECT_NE(std::string::npos, log.find("\t  Flat NVM MinSREV     : 0x1\n")) << log;

    const std::string nvm = host.Directory() + "/state/sivo/nvm.bin";
    const std::string flashBefore = ReadFile(nvm);
    ProgramRun raise = RunProgram(KEP_TEST_FLASHWRIGHT, {"-optinminsrev", "-c", "w27.cfg", "-l", "optin.log"}, options);
    EXPECT_EQ(0, raise.ExitCode) << raise.Out << raise.Err;
    log = work.Read("optin.log");
    EXPECT_NE(std::string::npos,
              log.find("Update security revisions\n[00:059:00:00]: 100 Gigabit Ethernet Controller W27 (12D1)\n"
                       "\tMinimum security revision update successful.\n"))
        << log;
    // The firmware keeps the raised revision in the NVM.
    EXPECT_NE(flashBefore, ReadFile(nvm));

    ProgramRun after = RunProgram(KEP_TEST_FLASHWRIGHT, inventory("after.log"), options);
    EXPECT_EQ(0, after.ExitCode) << after.Out << after.Err;
    log = work.Read("after.log");
    EXPECT_NE(std::string::npos, log.find("\tMinSREV update         : Update Not Available\n")) << log;
    EXPECT_NE(std::string::npos, log.find(NvmRevisionLines("0x1"))) << log;

    // Nothing is left to raise.
    ProgramRun again = RunProgram(KEP_TEST_FLASHWRIGHT, {"-optinminsrev", "-c", "w27.cfg", "-l", "again.log"}, options);
    EXPECT_EQ(0, again.ExitCode) << again.Out << again.Err;
    EXPECT_NE(std::string::npos, work.Read("again.log").find("\tSkipping update minimum security revisions.\n"));
    EXPECT_NE(0, before.ExitCode); // an update was available
}

TEST(SivoSecurityRun, SigningKeysAreRevokedOnceWhereTheNvmHoldsTheStructure)
{
    const std::string block = "SigROT fuses revocation\n[00:059:00:00]: 100 Gigabit Ethernet Controller W27 (12D1)\n"
                              "\tSigROT fuses revocation started.\n";
    struct Case {
        const char *Name;
        const char *Lines;
        std::vector<int> ExitCodes; // of the runs one after the other
    } cases[] = {
        {"structure in the NVM: revoked, then refused", "rot_revocation = yes\n", {0, 44}},
        {"no structure: refused", "", {44}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TempSimHost host(std::string(kHead) + c.Lines);
        ASSERT_TRUE(host.Ok()) << host.Error();
        TempDirectory work;
        ProgramOptions options = FlashwrightOptions(work.Path());
        for (size_t run = 0; run < c.ExitCodes.size(); run++) {
            SCOPED_TRACE(run);
            const std::string name = "run" + std::to_string(run) + ".log";
            ProgramRun result = RunProgram(KEP_TEST_FLASHWRIGHT, {"-FusesRevokeSigROT", "-l", name}, options);
            EXPECT_EQ(c.ExitCodes[run], result.ExitCode) << result.Out << result.Err;
            const std::string ending = c.ExitCodes[run] == 0
                                           ? "\tSigROT fuses revocation successful.\n\tDevice update successful.\n"
                                           : "\tSigROT fuses revocation failed.\n\tDevice update failed.\n";
            EXPECT_NE(std::string::npos, work.Read(name).find(block + ending)) << work.Read(name);
        }
    }
}

// Minimal revisions kept in fuses, raised by the opt-in to the running
// revision 1, while the NVM's own minimal-revision record still says 0: the
// update tool compares an image with that record and lets a package of
// revision 0 through, and the firmware refuses the first module of it it
// is given whole (the option ROM). The update fails, nothing is activated
// and the banks the adapter runs stay as they were, byte for byte; a
// package of revision 1 updates the same adapter.
TEST(SivoSecurityRun, APackageBelowTheFusedMinimalRevisionIsRefusedByTheFirmware)
{
    struct Case {
        const char *Name;
        const char *Srev;
        int ExitCode;
        const char *Ending; // of the device's update block
    } cases[] = {
        {"revision 0, below the fused minimum", "0", 6, "Error:   \tFlash update failed.\n\tDevice update failed.\n"},
        {"revision 1, at the fused minimum", "1", 0, "\tFlash update successful.\n"},
    };
    const size_t kShadowRam = 0x10000;
    const struct {
        const char *Name;
        size_t First; // the first bank, which the adapter runs
        size_t Bytes;
    } running[] = {{"NVM", 0x20000, 0x200000}, {"option ROM", 0x420000, 0x100000}, {"netlist", 0x620000, 0x80000}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TempSimHost host(std::string(kHead) + "min_srev = 0\nsrev_location = fuses\n");
        ASSERT_TRUE(host.Ok()) << host.Error();
        TempDirectory work;
        std::ofstream(work.Path() + "/w27.cfg", std::ios::binary) << kEntry;
        ProgramOptions options = FlashwrightOptions(work.Path());
        ProgramRun optin = RunProgram(KEP_TEST_FLASHWRIGHT, {"-optinminsrev", "-c", "w27.cfg", "-l", "optin.log"}, options);
        ASSERT_EQ(0, optin.ExitCode) << optin.Out << optin.Err;
        ProgramRun made = RunProgram(KEP_TEST_SIMHOST, {"image100", work.Path() + "/sivo.bin", "--host", host.Directory(),
                                                        "--config", work.Path() + "/update.cfg", "--srev", c.Srev,
                                                        "--etrack", "0x8001B2C4"});
        ASSERT_EQ(0, made.ExitCode) << made.Err;

        const std::string nvm = host.Directory() + "/state/sivo/nvm.bin";
        const std::string before = ReadFile(nvm);
        ASSERT_GT(before.size(), 0x6A0000u);
        ProgramRun update = RunProgram(KEP_TEST_FLASHWRIGHT, {"-u", "-c", "update.cfg", "-l", "update.log"}, options);
        EXPECT_EQ(c.ExitCode, update.ExitCode) << update.Out << update.Err;
        EXPECT_EQ(std::string::npos, update.Err.find("Sanitizer")) << update.Err;
        const std::string log = work.Read("update.log");
        EXPECT_NE(std::string::npos,
                  log.find("Update\n[00:059:00:00]: 100 Gigabit Ethernet Controller W27 (12D1)\n"
                           "\tFlash update started.\n"))
            << log;
        EXPECT_NE(std::string::npos, log.find(c.Ending)) << log;

        const std::string after = ReadFile(nvm);
        ASSERT_EQ(before.size(), after.size());
        if (c.ExitCode == 0) {
            EXPECT_NE(before.substr(0, kShadowRam), after.substr(0, kShadowRam)); // the new banks run
            continue;
        }
        EXPECT_TRUE(before.substr(0, kShadowRam) == after.substr(0, kShadowRam)) << "the shadow RAM changed";
        for (const auto &bank : running) {
            SCOPED_TRACE(bank.Name);
            EXPECT_TRUE(before.substr(bank.First, bank.Bytes) == after.substr(bank.First, bank.Bytes))
                << "the running bank changed";
        }
        // The next run finds the update still to do.
        ProgramRun inventory = RunProgram(KEP_TEST_FLASHWRIGHT, {"-i", "-c", "update.cfg", "-l", "after.log"}, options);
        EXPECT_NE(std::string::npos, work.Read("after.log").find("8001A2B3")) << work.Read("after.log");
    }
}

} // namespace
