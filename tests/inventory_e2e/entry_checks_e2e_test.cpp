// The checks of a matched configuration entry end to end: flashwright
// inventories a simulated 40-gigabit adapter with entries whose netlist
// image, netlist type or version, or PHY sections do not fit, and the test
// compares the log, the final console line and the exit code with the
// expected files.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "inventory_e2e_support.h"
#include "program_runner.h"
#include "sim_host_fixture.h"
#include "two_port_40g_host.h"

namespace {

using namespace inventorye2e;

std::string Entry(const std::string &Lines)
{
    return "CONFIG VERSION: 1.26.0\nBEGIN DEVICE\nDEVICENAME: X710\nVENDOR: 8086\nDEVICE: 1572\nSUBVENDOR: 8086\n"
           "SUBDEVICE: 0001\n" +
           Lines + "END DEVICE\n";
}

void PutLe16(std::string &Bytes, size_t Offset, uint16_t Value)
{
    Bytes[Offset] = static_cast<char>(Value & 0xFF);
    Bytes[Offset + 1] = static_cast<char>(Value >> 8);
}

// A netlist image behind a TLV header: map version 2, no entries before the
// ID block, version 1.2 (build 0x30, revision 4) and type 5.
std::string NetlistImage()
{
    std::string netlist(8 + 96, '\0');
    netlist[5] = 2;
    PutLe16(netlist, 8 + 2 * 2, 0x0001);   // major, low four digits
    PutLe16(netlist, 8 + 2 * 4, 0x0002);   // minor
    PutLe16(netlist, 8 + 2 * 6, 0x0005);   // type
    PutLe16(netlist, 8 + 2 * 8, 0x0030);   // build, low word
    PutLe16(netlist, 8 + 2 * 47, 0x0004);  // revision
    return std::string("\x1B\x01\x68\x00", 4) + netlist;
}

class EntryCheckRun : public ::testing::Test {
protected:
    EntryCheckRun() : m_host(kTwoPort40gHost) {}

    void SetUp() override
    {
        ASSERT_TRUE(m_host.Ok()) << m_host.Error();
        Write("netlist.bin", NetlistImage());
        Write("phy.bin", std::string(4096, '\x33'));
        Write("short.bin", std::string("\x1B\x01\x00\x00\x00", 5));
    }

    void Write(const std::string &Name, const std::string &Text)
    {
        std::ofstream(m_work.Path() + "/" + Name, std::ios::binary) << Text;
    }

    ProgramRun Run(const std::vector<std::string> &Arguments)
    {
        ProgramOptions options = FlashwrightOptions(m_work.Path());
        return RunProgram(KEP_TEST_FLASHWRIGHT, Arguments, options);
    }

    TempSimHost m_host;
    TempDirectory m_work;
};

TEST_F(EntryCheckRun, NetlistAndPhyEntriesThatDoNotFit)
{
    struct Case {
        const char *Name;
        std::string Config;
        int ExitCode;
        const char *ExpectedLog;
    } cases[] = {
        {"netlist image without type", Entry("NETLIST IMAGE: netlist.bin\n"), 2, "entry_netlist_no_type.log"},
        {"netlist of another type", Entry("NETLIST IMAGE: netlist.bin\nNETLIST TYPE: 6\n"), 2,
         "entry_netlist_type.log"},
        {"netlist of another version",
         Entry("NETLIST IMAGE: netlist.bin\nNETLIST TYPE: 5\nNETLIST VERSION: 1.2.48.5\n"), 2,
         "entry_netlist_version.log"},
        {"netlist that fits", Entry("NETLIST IMAGE: netlist.bin\nNETLIST TYPE: 5\nNETLIST VERSION: 1.2.48.4\n"), 0,
         "inventory_match.log"},
        {"PHY section on an adapter without PHY NVM", Entry("BEGIN PHY\nIMAGE: phy.bin\nEND PHY\n"), 2,
         "entry_phy_unsupported.log"},
        // A netlist file too short to hold its map version fails the match
        // with a general error.
        {"netlist image cut short", Entry("NETLIST IMAGE: short.bin\nNETLIST TYPE: 5\n"), 1,
         "entry_netlist_short.log"},
    };
    for (const Case &c : cases) {
        Write("entry.cfg", c.Config);
        ProgramRun run = Run({"-i", "-l", "inventory.log", "-c", "entry.cfg"});
        EXPECT_EQ(run.ExitCode, c.ExitCode) << c.Name;
        EXPECT_EQ(LogBody(m_work.Read("inventory.log")), Expected(c.ExpectedLog)) << c.Name;
        // Without a log file the console shows only the final status.
        run = Run({"-c", "entry.cfg"});
        EXPECT_EQ(run.ExitCode, c.ExitCode) << c.Name;
        if (c.ExitCode == 2) {
            EXPECT_EQ(TableOrEnd(run.Out), Expected("entry_config_error.txt")) << c.Name;
        } else if (c.ExitCode == 1) {
            EXPECT_EQ(TableOrEnd(run.Out), Expected("entry_general_error.txt")) << c.Name;
        }
    }
}

}  // namespace
