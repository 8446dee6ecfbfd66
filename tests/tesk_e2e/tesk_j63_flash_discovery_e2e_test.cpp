// flashwright finds the size of a simulated J63's flash by probing, end to
// end: through the firmware's reads on a J63 that runs an image, through the
// flash command registers on a blank one, each size as the debug log of the
// run tells it, and the run ends by its own exit path.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program_runner.h"
#include "sim_host_fixture.h"

namespace {

std::string HostText(const char *NvmSize)
{
    return std::string("[host]\nuid = 0\nvirtual_clock = yes\n"
                       "[adapter j63]\nlocation = 0000:17:00.0\ndevice = 0x57AE\ndriver = teskn\nfamily = 10g\n"
                       "nvm_size = ") +
           NvmSize + "\n";
}

TEST(TeskJ63FlashDiscoveryRun, TheInventoryFindsTheFlashSizeByProbing)
{
    const struct {
        const char *Name;
        const char *NvmSize;
        const char *Estimate;
        bool ByRegisters; // the probes went through the flash command registers
    } rows[] = {
        {"an image in a 4 MiB flash", "0x400000", "Estimated flash size: 0x400000\n", false},
        {"a blank 512 KiB flash", "0x80000", "Estimated flash size: 0x80000\n", true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        TempSimHost host(HostText(row.NvmSize));
        ASSERT_TRUE(host.Ok()) << host.Error();
        TempDirectory work;
        ProgramOptions options = FlashwrightOptions(work.Path());
        std::erase(options.UnsetVariables, std::string("MOX_DEBUG_LOG"));
        options.SetVariables.push_back({"MOX_DEBUG_LOG", "0x00080000"});
        const ProgramRun run = RunProgram(KEP_TEST_FLASHWRIGHT, {"-i", "-l", "LOG"}, options);
        ASSERT_GE(run.ExitCode, 0) << run.Out << run.Err;
        for (const char *report : {"AddressSanitizer", "LeakSanitizer", "runtime error:"}) {
            EXPECT_EQ(std::string::npos, run.Err.find(report)) << run.Err;
        }
        const std::string log = work.DebugLogs();
        EXPECT_NE(std::string::npos, log.find(row.Estimate)) << log;
        EXPECT_EQ(row.ByRegisters, log.find("ERROR: Read flash dword failed (Offset: 0x800000).\n") != std::string::npos)
            << log;
        EXPECT_NE(std::string::npos, work.Read("LOG").find("10 Gigabit Ethernet Controller J63 (57AE)\n"))
            << work.Read("LOG");
    }
}

} // namespace
