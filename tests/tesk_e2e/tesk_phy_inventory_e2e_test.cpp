// flashwright's inventory of 10-gigabit adapters with an external copper
// PHY that keeps its firmware in its own flash, end to end: the PHY is
// found on the MAC's MDIO bus and its firmware version, read from its
// vendor registers, is listed with the device's other facts.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "program_runner.h"
#include "sim_host_fixture.h"

namespace {

constexpr char kHost[] = "[host]\nuid = 0\nvirtual_clock = yes\n"
                         "[adapter j47x]\nlocation = 0000:15:00.0\ndevice = 0x15AD\ndriver = teskn\nfamily = 10g\n"
                         "external_phy = nvr\nphy_id = 0x01540250\nphy_firmware = 0x2104\n"
                         "[adapter j47a]\nlocation = 0000:16:00.0\ndevice = 0x15C8\ndriver = teskn\nfamily = 10g\n"
                         "external_phy = nvr\nphy_id = 0x01540241\nphy_firmware = 0x0312\n";

std::string ReadFile(const std::string &Path)
{
    std::ifstream in(Path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(TeskPhyInventoryRun, ExternalPhyFirmwareVersionIsListed)
{
    TempSimHost host(kHost);
    ASSERT_TRUE(host.Ok()) << host.Error();
    TempDirectory work;
    const ProgramRun run = RunProgram(KEP_TEST_FLASHWRIGHT, {"-i", "-l", "LOG"}, FlashwrightOptions(work.Path()));
    ExpectCleanExit(run);
    const std::string log = ReadFile(work.Path() + "/LOG");
    ASSERT_FALSE(log.empty());
    const struct {
        const char *Location;
        const char *Version; // firmware word major.minor, then build, patch
    } rows[] = {
        {"[00:021:00:00]: 10 Gigabit Ethernet Controller J47EM-X (15AD)", "33.4.0.0.0"},
        {"[00:022:00:00]: 10 Gigabit Ethernet Controller J47EM-A (15C8)", "3.18.0.0.0"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Location);
        const size_t block = log.rfind(row.Location);
        ASSERT_NE(std::string::npos, block) << log;
        const size_t next = log.find("\n[", block + 1);
        const std::string facts = log.substr(block, next == std::string::npos ? next : next + 1 - block);
        EXPECT_NE(std::string::npos, facts.find(std::string("\tPHY NVM update         : No config file entry\n"
                                                            "\t  version              : ") +
                                                row.Version + "\n"))
            << facts;
    }
    EXPECT_NE(std::string::npos, log.find("\tPHY NVM inventory finished.\n")) << log;
    EXPECT_EQ(std::string::npos, log.find("PHY NVM inventory failed.")) << log;
}

} // namespace
