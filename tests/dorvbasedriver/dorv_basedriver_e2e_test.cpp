// flashwright on an ESXi host whose 40-gigabit adapter belongs to its
// native driver: the inventory reaches the adapter through the driver and
// no longer reports the base-driver communication failure, and an update
// writes the NVM through the driver's NVM requests to the end.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "../inventory_e2e/dorv_nvm_reader.h"
#include "dorv_update_entry.h"
#include "program_runner.h"
#include "sim_host_fixture.h"

namespace {
const char kHost[] = "[host]\nuid = 0\nvirtual_clock = yes\n"
                     "[adapter port0]\nlocation = 0000:3b:00.0\ndevice = 0x1572\ndriver = dorvn\nfamily = 40g\n"
                     "subsystem = 0x0001\n";

TEST(DorvBaseDriverRun, InventoryReachesTheAdapterThroughItsDriver)
{
    TempSimHost host(kHost);
    ASSERT_TRUE(host.Ok()) << host.Error();
    TempDirectory work;
    ProgramRun run = RunProgram(KEP_TEST_FLASHWRIGHT, {"-i", "-l", "inventory.log"}, FlashwrightOptions(work.Path()));
    std::string log = work.Read("inventory.log");
    EXPECT_EQ(std::string::npos, log.find("Communication with base driver failed")) << log;
    EXPECT_NE(std::string::npos, log.find("Inventory\n[00:059:00:00]: 40 Gigabit Ethernet Controller Z35 (1572)\n"))
        << log;
    EXPECT_NE(std::string::npos, log.find("\tNVM Version            : ")) << log;
    EXPECT_NE(20, run.ExitCode);
}

void ExpectLines(const std::string &Text, const std::vector<std::string> &Lines)
{
    for (const std::string &line : Lines) {
        SCOPED_TRACE(line);
        EXPECT_NE(std::string::npos, Text.find(line)) << Text;
    }
}

constexpr uint32_t kShadowRamBanks = 0x20000; // both banks, where the kept words live
// The two small modules whose CRC-8 words the update computes afresh over
// their sections (the image the test builds does not carry them right).
constexpr uint32_t kCrcModulesStart = 0x076000;
constexpr uint32_t kCrcModulesEnd = 0x07A000;

// The same update the own-driver road runs to the end, here with no kernel
// access driver of the tool's own: every NVM byte goes through the driver.
class DorvBaseDriverUpdateRun : public ::testing::Test {
protected:
    DorvBaseDriverUpdateRun() : m_host(kHost) {}
    void SetUp() override { ASSERT_TRUE(m_host.Ok()) << m_host.Error(); }

    void MakeImage(uint32_t ETrack)
    {
        std::string error;
        ASSERT_TRUE(MakeDorvUpdate(m_work.Path(), ETrack, {"--structure", "0x4002", "--nvm-version", "0x6002"},
                                   "0001", &error))
            << error;
    }
    // A run that counts what the adapter received (KEP_SIMHOST_STATS).
    ProgramRun Run(const std::vector<std::string> &Arguments)
    {
        ProgramOptions options = FlashwrightOptions(m_work.Path());
        options.SetVariables.push_back({"KEP_SIMHOST_STATS", "1"});
        return RunProgram(KEP_TEST_FLASHWRIGHT, Arguments, options);
    }
    // "port0 runs R fw_commands C nvm_requests N" of simhost stats.
    uint64_t NvmRequests()
    {
        ProgramRun stats = RunProgram(KEP_TEST_SIMHOST, {"stats", m_host.Directory()});
        EXPECT_EQ(0, stats.ExitCode) << stats.Err;
        size_t at = stats.Out.find("nvm_requests ");
        return at == std::string::npos ? 0 : std::stoull(stats.Out.substr(at + 13));
    }
    std::string Flash() const { return ReadFile(m_host.Directory() + "/state/port0/nvm.bin"); }

    TempSimHost m_host;
    TempDirectory m_work;
};

TEST_F(DorvBaseDriverUpdateRun, UpdateThroughTheDriverRunsToTheEnd)
{
    const std::string before = Flash();
    MakeImage(0x80003A40u);
    ProgramRun updated = Run({"-u", "-b", "-c", "update.cfg", "-l", "update.log"});
    EXPECT_EQ(0, updated.ExitCode) << updated.Out << updated.Err;
    ExpectLines(m_work.Read("update.log"), {"\tFlash verification finished.\n", "\tFlash update successful.\n",
                                             "  Updated from 80003A2B to 80003A40\n"});
    // The whole image went as the driver's NVM requests: 8 MB in 4 KB pages
    // are 2048 writes alone.
    EXPECT_LT(2048u, NvmRequests());

    const std::string after = Flash();
    const std::string image = m_work.Read("dorv.bin");
    ASSERT_EQ(image.size(), after.size());
    // The Shadow RAM carries the image's versions and keeps the adapter's
    // own addresses and part number.
    const Nvm was(before);
    const Nvm now(after);
    EXPECT_EQ("80003A40", now.ETrack());
    EXPECT_EQ(Nvm(image).Version(), now.Version());
    EXPECT_EQ(was.Lan(), now.Lan());
    EXPECT_EQ(was.San(), now.San());
    EXPECT_EQ(was.Pba(), now.Pba());
    // Every other byte is the image's, but for the modules' CRC words.
    std::vector<uint32_t> foreign;
    for (uint32_t at = kShadowRamBanks; at < after.size() && foreign.size() < 8; at++) {
        if (after[at] != image[at] && (at < kCrcModulesStart || at >= kCrcModulesEnd)) {
            foreign.push_back(at);
        }
    }
    EXPECT_TRUE(foreign.empty()) << "first byte not from the image at 0x" << std::hex
                                 << (foreign.empty() ? 0 : foreign[0]);

    ProgramRun next = Run({"-i", "-c", "update.cfg", "-l", "after.log"});
    EXPECT_EQ(0, next.ExitCode) << next.Out << next.Err;
    ExpectLines(m_work.Read("after.log"), {"\tETrackId               : 80003A40\n",
                                            "\tNVM update             : Update Not Available\n"});
}
} // namespace
