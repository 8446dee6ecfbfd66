// flashwright signature root-of-trust key revocation end to end on
// throw-away simulated hosts: which devices the option and the
// configuration entry send to the revocation, the lines of the log, the
// exit code, and the adapters' NVM left as it was. The W27 adapter's NVM
// here holds no revocation structure, so the firmware refuses its
// revocation; the successful one is covered in tests/sivo_e2e.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "program_runner.h"
#include "sim_host_fixture.h"

namespace {

const char kHostHead[] = "[host]\nuid = 0\nvirtual_clock = yes\n";
const char kDorv[] = "[adapter dorv]\nfamily = 40g\nlocation = 0000:18:00.0\ndevice = 0x1572\ndriver = dorvn\n";
const char kW27[] = "[adapter sivo]\nfamily = 100g\nlocation = 0000:3b:00.0\ndevice = 0x12D1\ndriver = sivon\n";
const char kW26[] = "[adapter sivo]\nfamily = 100g\nlocation = 0000:3b:00.0\ndevice = 0x1592\ndriver = sivon\n"
                    "subsystem = 0x0002\n";

// An entry that asks the revocation of the W26 adapter of kW26.
const char kRevokeEntry[] = "CONFIG VERSION: 1.26.0\nBEGIN DEVICE\nDEVICENAME: E810\nVENDOR: 8086\nDEVICE: 1592\n"
                            "SUBVENDOR: 8086\nSUBDEVICE: 0002\nFUSES_REVOKE_SIGROT: TRUE\nEND DEVICE\n";

std::string FailedBlock(const std::string &Name)
{
    return "SigROT fuses revocation\n[00:059:00:00]: " + Name +
           "\n"
           "\tSigROT fuses revocation started.\n"
           "\tSigROT fuses revocation failed.\n"
           "\tDevice update failed.\n";
}

std::string ReadFile(const std::string &Path)
{
    std::ifstream in(Path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(SigRotRun, RevocationOfTheMarkedDevicesAndItsExitCode)
{
    struct Case {
        const char *Name;
        std::string Adapters;
        std::vector<std::string> Arguments;
        int ExitCode;
        std::string Block;  // empty: no revocation line at all
    } cases[] = {
        {"option, W27 and 40G", std::string(kW27) + kDorv, {"-FusesRevokeSigROT", "-l", "run.log"}, 44,
         FailedBlock("100 Gigabit Ethernet Controller W27 (12D1)")},
        {"option, 40G and another 100G", std::string(kDorv) + kW26, {"-FusesRevokeSigROT", "-l", "run.log"}, 0, ""},
        {"entry marks another 100G", std::string(kDorv) + kW26, {"-i", "-l", "run.log", "-c", "revoke.cfg"}, 44,
         FailedBlock("100 Gigabit Ethernet Controller W26 (1592)")},
        // The inventory alone revokes nothing; both adapters are inventoried
        // cleanly.
        {"inventory alone", std::string(kW27) + kDorv, {"-i", "-l", "run.log"}, 0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TempSimHost host(kHostHead + c.Adapters);
        ASSERT_TRUE(host.Ok()) << host.Error();
        TempDirectory work;
        std::ofstream(work.Path() + "/revoke.cfg", std::ios::binary) << kRevokeEntry;
        // The files are made on the first load; the run must leave them as they are.
        const std::string sivoNvm = host.Directory() + "/state/sivo/nvm.bin";
        const std::string dorvNvm = host.Directory() + "/state/dorv/nvm.bin";
        std::string sivoBefore = ReadFile(sivoNvm);
        std::string dorvBefore = ReadFile(dorvNvm);

        ProgramOptions options = FlashwrightOptions(work.Path());
        ProgramRun run = RunProgram(KEP_TEST_FLASHWRIGHT, c.Arguments, options);
        EXPECT_EQ(c.ExitCode, run.ExitCode) << run.Out << run.Err;
        std::string log = work.Read("run.log");
        if (c.Block.empty()) {
            EXPECT_EQ(std::string::npos, log.find("SigROT fuses")) << log;
        } else {
            size_t at = log.find(c.Block);
            EXPECT_NE(std::string::npos, at) << log;
            EXPECT_EQ(at, log.rfind("SigROT fuses revocation\n")) << log;  // the header once
        }
        EXPECT_FALSE(sivoBefore.empty());
        EXPECT_EQ(sivoBefore, ReadFile(sivoNvm));
        EXPECT_EQ(dorvBefore, ReadFile(dorvNvm));
    }
}

}  // namespace
