// flashwright's inventory of a simulated host with one 10-gigabit adapter of
// each generation, end to end: the program opens every adapter through the
// family's module with the update tool's flags, ends normally without a
// sanitizer report, and its log lists each adapter the update library
// supports with its branding string, its location and its IDs.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "program_runner.h"
#include "sim_host_fixture.h"

namespace {

constexpr char kHost[] = "[host]\nuid = 0\nvirtual_clock = yes\n"
                         "[adapter j21]\nlocation = 0000:11:00.0\ndevice = 0x10C6\ndriver = teskn\nfamily = 10g\n"
                         "[adapter j23]\nlocation = 0000:12:00.0\ndevice = 0x10FB\ndriver = teskn\nfamily = 10g\n"
                         "[adapter j46]\nlocation = 0000:13:00.0\ndevice = 0x1528\ndriver = teskn\nfamily = 10g\n"
                         "[adapter j47]\nlocation = 0000:14:00.0\ndevice = 0x1563\ndriver = teskn\nfamily = 10g\n"
                         "[adapter j47x]\nlocation = 0000:15:00.0\ndevice = 0x15AB\ndriver = teskn\nfamily = 10g\n"
                         "[adapter j47a]\nlocation = 0000:16:00.0\ndevice = 0x15C4\ndriver = teskn\nfamily = 10g\n"
                         "[adapter j63]\nlocation = 0000:17:00.0\ndevice = 0x57AE\ndriver = teskn\nfamily = 10g\n";

std::string ReadFile(const std::string &Path)
{
    std::ifstream in(Path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class TeskInventoryRun : public ::testing::Test {
protected:
    TeskInventoryRun() : m_host(kHost) {}
    void SetUp() override { ASSERT_TRUE(m_host.Ok()) << m_host.Error(); }

    TempSimHost m_host;
    TempDirectory m_work;
};

TEST_F(TeskInventoryRun, EveryGenerationIsListedWithItsBrandingLocationAndIds)
{
    const ProgramRun run = RunProgram(KEP_TEST_FLASHWRIGHT, {"-i", "-l", "LOG"},
                                      FlashwrightOptions(m_work.Path()));
    // The program ends by its own exit path, with one of its exit codes.
    ASSERT_GE(run.ExitCode, 0) << run.Out << run.Err;
    EXPECT_LT(run.ExitCode, 256);
    for (const char *report : {"AddressSanitizer", "LeakSanitizer", "runtime error:"}) {
        EXPECT_EQ(std::string::npos, run.Err.find(report)) << run.Err;
        EXPECT_EQ(std::string::npos, run.Out.find(report)) << run.Out;
    }
    const std::string log = ReadFile(m_work.Path() + "/LOG");
    ASSERT_FALSE(log.empty());
    const struct {
        const char *Location;
        const char *Branding;
        const char *DeviceId;
    } rows[] = {
        {"[00:018:00:00]", "10 Gigabit Ethernet Controller J23 (10FB)", "10FB"},
        {"[00:019:00:00]", "10 Gigabit Ethernet Controller J46 (1528)", "1528"},
        {"[00:020:00:00]", "10 Gigabit Ethernet Controller J47 (1563)", "1563"},
        {"[00:021:00:00]", "10 Gigabit Ethernet Controller J47EM-X (15AB)", "15AB"},
        {"[00:022:00:00]", "10 Gigabit Ethernet Controller J47EM-A (15C4)", "15C4"},
        {"[00:023:00:00]", "10 Gigabit Ethernet Controller J63 (57AE)", "57AE"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Branding);
        const std::string block = std::string(row.Location) + ": " + row.Branding +
                                  "\n\tVendor                 : 8086\n\tDevice                 : " + row.DeviceId +
                                  "\n\tSubvendor              : 8086\n";
        EXPECT_NE(std::string::npos, log.find(block)) << log;
    }
    // No adapter failed to open, the J63 included (it talks to its firmware).
    EXPECT_EQ(std::string::npos, log.find("Adapter initialization failed")) << log;
    EXPECT_EQ(std::string::npos, log.find("Cannot initialize port")) << log;
    EXPECT_EQ(std::string::npos, log.find("Communication with base driver failed")) << log;
}

} // namespace
