// The XML reports end to end: flashwright writes the inventory and update
// report (-o), OEM flow 3's report (-oem d) and OEM flow 1's discovery
// report (-oem h -d) on a throw-away simulated host, reads OEM flow 1's
// input back (-oem h -u), and every file it writes is compared with the
// expected file next to this test and given to xmllint.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dorv_update_entry.h"
#include "program_runner.h"
#include "sim_host_fixture.h"
#include "two_port_40g_host.h"
#include "xml_lint.h"

namespace {

std::string Expected(const std::string &Name)
{
    std::ifstream in(std::string(KEP_TEST_SOURCE_DIR) + "/tests/xmlreport_e2e/expected/" + Name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The expected discovery report with one firmware item added to the first
// device: the input the OEM's utility hands back.
std::string InputFrom(const std::string &Discovery, const std::string &RootVersion)
{
    std::string input = Discovery;
    const std::string item = "\t\t\t<fw_item>\n\t\t\t\t<type value=\"EPROM\"/>\n"
                             "\t\t\t\t<firmware_id value=\"image.eep\"/>\n\t\t\t\t<firmware_file value=\"image.eep\"/>\n"
                             "\t\t\t\t<version value=\"0.0.80001234\"/>\n"
                             "\t\t\t\t<active_version value=\"0.0.00000000\"/>\n\t\t\t\t<action value=\"upgrade\"/>\n"
                             "\t\t\t\t<duration value=\"30\"/>\n\t\t\t\t<takes_effect value=\"deferred\"/>\n"
                             "\t\t\t\t<message value=\"\"/>\n\t\t\t\t<shared value=\"no\"/>\n\t\t\t</fw_item>\n";
    size_t end = input.find("\t\t</device>");
    if (end != std::string::npos) {
        input.insert(end, item);
    }
    size_t version = input.find("version=\"2.0.0.0\"");
    if (version != std::string::npos) {
        input.replace(version, 17, "version=\"" + RootVersion + "\"");
    }
    return input;
}

class XmlReportRun : public ::testing::Test {
protected:
    XmlReportRun() : m_host(kTwoPort40gHost) {}

    void SetUp() override
    {
        ASSERT_TRUE(m_host.Ok()) << m_host.Error();
        Write("match.cfg", kTwoPort40gMatch);
        Write("nomatch.cfg", kTwoPort40gNoMatch);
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

    struct Case {
        std::vector<std::string> Arguments;
        int ExitCode;
        const char *ExpectedFile;
    };

    // Runs each case with a fresh report file and compares the report.
    void RunCases(const std::vector<Case> &Cases, const std::string &Report = "report.xml")
    {
        for (const Case &c : Cases) {
            SCOPED_TRACE(c.ExpectedFile);
            std::remove((m_work.Path() + "/" + Report).c_str());
            ProgramRun run = Run(c.Arguments);
            EXPECT_EQ(run.ExitCode, c.ExitCode) << run.Out;
            ASSERT_TRUE(m_work.Exists(Report)) << run.Out;
            EXPECT_EQ(m_work.Read(Report), Expected(c.ExpectedFile));
            EXPECT_TRUE(XmlWellFormed(m_work.Path() + "/" + Report));
        }
    }

    TempSimHost m_host;
    TempDirectory m_work;
};

TEST_F(XmlReportRun, InventoryAndUpdateReports)
{
    RunCases({
        // The report lists both ports with what their NVM holds.
        {{"-i", "-o", "report.xml", "-c", "match.cfg"}, 0, "inventory_match.xml"},
        {{"-i", "-o", "report.xml"}, 0, "inventory_match.xml"},
        {{"-i", "-o", "report.xml", "-c", "nomatch.cfg"}, 19, "no_devices.xml"},
        {{"-u", "-o", "report.xml", "-c", "nomatch.cfg"}, 19, "no_devices.xml"},
    });
    // The update report: another root, no update attributes, and the three
    // closing indications.
    ProgramRun run = Run({"-u", "-o", "report.xml", "-c", "match.cfg"});
    EXPECT_EQ(m_work.Read("report.xml"), Expected("update_match.xml")) << run.Out;
    EXPECT_TRUE(XmlWellFormed(m_work.Path() + "/report.xml"));
}

// An image refused with the configuration (here one made for another
// device) ends the run on the exit path before any action: like every
// failure of the configuration step it writes no report, the exit code says
// why, and an older report file of that name is left as it was.
TEST_F(XmlReportRun, ARefusalWithTheConfigurationWritesNoReport)
{
    std::string error;
    ASSERT_TRUE(MakeDorvUpdate(m_work.Path(), 0x80003A40u,
                               {"--device", "0x1583", "--structure", "0x4002", "--nvm-version", "0x6002"}, "0001",
                               &error))
        << error;
    for (const char *action : {"-u", "-i"}) {
        SCOPED_TRACE(action);
        Write("report.xml", "an older report\n");
        ProgramRun run = Run({action, "-c", "update.cfg", "-l", "run.log", "-o", "report.xml"});
        EXPECT_EQ(28, run.ExitCode) << run.Out;
        EXPECT_NE(std::string::npos, m_work.Read("run.log").find("NVM image is for another device")) << run.Out;
        EXPECT_EQ("an older report\n", m_work.Read("report.xml"));
    }
}

TEST_F(XmlReportRun, ReportWithoutFileNameGoesToStandardOutput)
{
    ProgramRun run = Run({"-i", "-c", "match.cfg", "-o"});
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_NE(run.Out.find(Expected("inventory_match.xml")), std::string::npos) << run.Out;
}

// OEM flow 3 lists the devices of a clean run; it reports the error of a
// run that failed instead of the devices (here the first port's base driver
// answers every NVM request busy, so that port cannot be initialized), and a
// run that finds no device ends with 0 where the generic flow ends with 19.
TEST_F(XmlReportRun, OemFlowThreeReport)
{
    RunCases({
        {{"-oem", "d", "-i", "-o", "report.xml", "-c", "match.cfg"}, 0, "oem3_inventory.xml"},
        {{"-oem", "d", "-i", "-o", "report.xml", "-c", "nomatch.cfg"}, 0, "oem3_no_devices.xml"},
        {{"-oem", "d", "-u", "-o", "report.xml", "-c", "nomatch.cfg"}, 0, "oem3_no_devices.xml"},
    });
    std::string error;
    ASSERT_TRUE(m_host.SetFault("port0.nvm_busy", "always", &error)) << error;
    RunCases({{{"-oem", "d", "-i", "-o", "report.xml", "-c", "match.cfg"}, 8, "oem3_inventory_error.xml"}});
}

TEST_F(XmlReportRun, OemFlowOneDiscoveryAndItsInput)
{
    RunCases({{{"-d", "discovery.xml", "-c", "match.cfg", "-oem", "h"}, 0, "oem1_discovery.xml"}}, "discovery.xml");
    // Without a selected device there is no discovery; the 19 of the
    // generic flow counts as 0.
    std::remove((m_work.Path() + "/discovery.xml").c_str());
    ProgramRun none = Run({"-d", "discovery.xml", "-c", "nomatch.cfg", "-oem", "h", "-l", "none.log"});
    EXPECT_EQ(none.ExitCode, 0);
    EXPECT_FALSE(m_work.Exists("discovery.xml"));
    EXPECT_NE(m_work.Read("none.log").find("No devices to discovery.\n"), std::string::npos);
    EXPECT_EQ(Run({"-i", "-c", "nomatch.cfg"}).ExitCode, 19);
    Write("image.eep", std::string(4096, '\xFF'));
    // An input of another root version is refused whole; an accepted input
    // gives its device the EEPROM image, which is then checked (and refused:
    // the adapter keeps its NVM in a Shadow RAM, not in an EEPROM).
    Write("refused.xml", InputFrom(Expected("oem1_discovery.xml"), "2.0.0.1"));
    Write("input.xml", InputFrom(Expected("oem1_discovery.xml"), "2.0.0.0"));
    EXPECT_TRUE(XmlWellFormed(m_work.Path() + "/input.xml"));
    ProgramRun refused = Run({"-u", "refused.xml", "-oem", "h", "-c", "match.cfg", "-l", "refused.log"});
    EXPECT_EQ(refused.ExitCode, 4);
    EXPECT_EQ(m_work.Read("refused.log").find("Inventory file read."), std::string::npos);
    ProgramRun accepted = Run({"-u", "input.xml", "-oem", "h", "-c", "match.cfg", "-l", "input.log"});
    EXPECT_EQ(accepted.ExitCode, 2);
    std::string log = m_work.Read("input.log");
    EXPECT_NE(log.find("Inventory file read.\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Error:   EEPROM image is not allowed for device '40 Gigabit Ethernet Controller Z35 (1572)'.\n"),
              std::string::npos)
        << log;
}

}  // namespace
