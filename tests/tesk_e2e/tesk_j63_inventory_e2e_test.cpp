// flashwright's inventory of a simulated J63 adapter, end to end: the
// program opens the adapter through its firmware's command interface (the
// tools' window and the NVM resource), checks the firmware's interface
// version with the texts a user sees in the debug log, lists the adapter
// with its branding string, location and IDs and the versions and identity
// its NVM holds (ETrack ID, NVM version, PBA, MAC address, option ROM,
// netlist), gives the firmware's NVM resource back, and ends by its own
// exit path without a sanitizer report.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "kep_platform.h"
#include "program_runner.h"
#include "sim_fw10_j63.h"
#include "sim_fw_nvm_owner.h"
#include "sim_host.h"
#include "sim_host_fixture.h"
#include "sim_orom_image.h"

namespace {

constexpr char kHost[] = "[host]\nuid = 0\nvirtual_clock = yes\n"
                         "[adapter j63]\nlocation = 0000:17:00.0\ndevice = 0x57AE\ndriver = teskn\nfamily = 10g\n";
constexpr char kBlock[] = "[00:023:00:00]: 10 Gigabit Ethernet Controller J63 (57AE)\n"
                          "\tVendor                 : 8086\n\tDevice                 : 57AE\n"
                          "\tSubvendor              : 8086\n";

class TeskJ63InventoryRun : public ::testing::Test {
protected:
    TeskJ63InventoryRun() : m_host(kHost) {}
    void SetUp() override { ASSERT_TRUE(m_host.Ok()) << m_host.Error(); }

    // flashwright -i -l LOG with the library's debug log on: the run, and
    // the debug log it wrote.
    ProgramRun Inventory(std::string *DebugLog)
    {
        const ProgramRun run = RunInventoryWithDebugLog(KEP_TEST_FLASHWRIGHT, m_work);
        *DebugLog = m_work.DebugLogs();
        return run;
    }
    TempSimHost m_host;
    TempDirectory m_work;
};

TEST_F(TeskJ63InventoryRun, TheAdapterOpensThroughItsFirmwareAndIsListed)
{
    std::string debugLog;
    const ProgramRun run = Inventory(&debugLog);
    ExpectCleanExit(run);
    const std::string log = m_work.Read("LOG");
    EXPECT_NE(std::string::npos, log.find(kBlock)) << log;
    for (const char *failure : {"Adapter initialization failed", "Cannot initialize port",
                                "Communication with base driver failed", "Mox SDK initialization failed"}) {
        SCOPED_TRACE(failure);
        EXPECT_EQ(std::string::npos, log.find(failure)) << log;
    }
    EXPECT_NE(std::string::npos,
              debugLog.find("Mox SDK initialization successful: [00:023:00:00] 10 Gigabit Ethernet Controller J63 "
                            "(57AE)\n"))
        << debugLog;
    // The firmware answered its version through the tools' window.
    EXPECT_NE(std::string::npos, debugLog.find("Detected ACI API version: 1.7, SW supported version: 1.7.\n"))
        << debugLog;
    // Every grant of the firmware's NVM resource was given back.
    uint64_t now = 0;
    (void)KepPlatGetClock(KEP_PLAT_CLOCK_MONOTONIC, &now);
    const SimFwNvmOwner owner = SimFwLoadNvmOwner(SimHostCurrent().adapters.at(0), now / 1000000u);
    EXPECT_TRUE(owner.agent.empty()) << owner.agent;
}

// The inventory table shows what the simulated image holds, read through
// the firmware: no line of it is an error, and the run succeeds.
TEST_F(TeskJ63InventoryRun, TheTableShowsTheImagesVersionsAndIdentity)
{
    ProgramOptions options = FlashwrightOptions(m_work.Path());
    const ProgramRun run = RunProgram(KEP_TEST_FLASHWRIGHT, {"-i", "-l", "LOG"}, options);
    ExpectCleanExit(run);
    EXPECT_EQ(0, run.ExitCode) << run.Out << run.Err;
    const std::string log = m_work.Read("LOG");
    const SimFw10J63Facts &facts = kSimFw10J63Factory;
    char eTrack[16];
    std::snprintf(eTrack, sizeof eTrack, "%08X", facts.eTrack);
    // The version word in decimal, then as it is written in hexadecimal.
    char nvm[32];
    std::snprintf(nvm, sizeof nvm, "%u.%u(%X.%02X)", facts.nvmVersion >> 12, facts.nvmVersion & 0xFFu,
                  facts.nvmVersion >> 12, facts.nvmVersion & 0xFFu);
    uint8_t mac[6];
    SimFw10J63LanMac(SimHostCurrent().adapters.at(0), 0, mac);
    char lan[16];
    std::snprintf(lan, sizeof lan, "%02X%02X%02X%02X%02X%02X", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
    const uint32_t civd = kSimOromFactory.civd;
    // The netlist's identification block: major and minor version, its
    // build (the customer version field, in hexadecimal) and its revision.
    char netlist[64];
    std::snprintf(netlist, sizeof netlist, "\t  Netlist version      : %u.%u.%X\n", facts.netlistMajor,
                  facts.netlistMinor, facts.netlistCustomerVersion);
    char customer[64];
    std::snprintf(customer, sizeof customer, "\t  Customer version     : %X\n", facts.netlistHash16);
    const std::string expected[] = {
        std::string("\tLAN MAC                : ") + lan + "\n",
        std::string("\tETrackId               : ") + eTrack + "\n",
        std::string("\tNVM Version            : ") + nvm + "\n",
        std::string("\tPBA                    : ") + facts.pba + "\n",
        "\tNVM update             : No config file entry\n",
        "\t  checksum             : Valid\n",
        "\t  CIVD                 : " + std::to_string(civd >> 24) + "." + std::to_string((civd >> 8) & 0xFFFF) + "." +
            std::to_string(civd & 0xFF) + "\n",
        netlist,
        customer,
    };
    for (const std::string &line : expected) {
        SCOPED_TRACE(line);
        EXPECT_NE(std::string::npos, log.find(line)) << log;
    }
    for (const char *failure : {"Error", "error", "failed"}) {
        SCOPED_TRACE(failure);
        EXPECT_EQ(std::string::npos, log.find(failure)) << log;
    }
}

TEST_F(TeskJ63InventoryRun, TheFirmwareInterfaceVersionIsCheckedWithTheUsersTexts)
{
    const struct {
        const char *Version;
        const char *Text;
    } rows[] = {
        {"1.4", "Detected ACI API version: 1.4, SW supported version: 1.7.\n"
                "The application for the device detected an older version of the NVM image than expected.\n"
                "Please update the NVM image.\n"},
        {"1.10", "Detected ACI API version: 1.10, SW supported version: 1.7.\n"
                 "The application for the device detected a newer version of the NVM image than expected.\n"
                 "Please install the most recent version of the network software.\n"},
        {"2.0", "Detected ACI API version: 2.0, SW supported version: 1.7.\n"
                "The application for the device stopped because the NVM image is newer than the expected.\n"
                "You must install the most recent version of the network software.\n"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Version);
        ASSERT_TRUE(m_host.SetFault("j63.aci_api_version", row.Version));
        std::string debugLog;
        const ProgramRun run = Inventory(&debugLog);
        ExpectCleanExit(run);
        EXPECT_NE(std::string::npos, debugLog.find(row.Text)) << debugLog;
        // The update tool's flags turn a refused version into a warning: the
        // adapter is still listed.
        EXPECT_NE(std::string::npos, m_work.Read("LOG").find(kBlock));
    }
}

TEST_F(TeskJ63InventoryRun, AnotherToolsOwnerOrABusyFirmware)
{
    const struct {
        const char *Name;
        const char *Value;
        bool Listed;
    } rows[] = {
        {"tools_aci_owner", "foreign", false}, // another tool holds the tools' window now
        {"tools_aci_owner", "stale", true},    // its ownership ran out: taken over
        {"aci_busy", "5", true},               // five busy answers are waited for
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string(row.Name) + " = " + row.Value);
        ASSERT_TRUE(m_host.SetFault(std::string("j63.") + row.Name, row.Value));
        std::string debugLog;
        const ProgramRun run = Inventory(&debugLog);
        ExpectCleanExit(run);
        const std::string log = m_work.Read("LOG");
        EXPECT_EQ(row.Listed, log.find(kBlock) != std::string::npos) << log;
        EXPECT_EQ(row.Listed, debugLog.find("Detected ACI API version: 1.7") != std::string::npos) << debugLog;
        if (!row.Listed) {
            EXPECT_EQ(8, run.ExitCode);
            EXPECT_NE(std::string::npos, debugLog.find("Could not get FW version.")) << debugLog;
            EXPECT_NE(std::string::npos,
                      log.find("Warning: Cannot initialize port: [00:023:00:00] 10 Gigabit Ethernet Controller J63 "
                               "(57AE)\n"))
                << log;
        }
        ASSERT_TRUE(m_host.SetFault(std::string("j63.") + row.Name, "off"));
    }
}

} // namespace
