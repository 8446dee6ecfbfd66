// The XML reports of an adapter whose branding name holds every character
// XML must escape: the test family program brands its adapter on bus 0x77
// "Test & <Adapter> "One" 'Two'". The inventory and the update report must
// be well-formed and carry the name escaped, and the text log the name as
// it is.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_family_host.h"
#include "xml_lint.h"

namespace {

using namespace testfamily;

const char kMarkupHost[] = "[host]\nuid = 0\nvirtual_clock = yes\n"
                           "[adapter port0]\nlocation = 0000:77:00.0\ndevice = 0x7E50\ndriver = teskn\nfamily = test\n"
                           "subsystem = 0x0002\n"
                           "[adapter port1]\nlocation = 0000:5e:00.0\ndevice = 0x7E50\ndriver = teskn\nfamily = test\n"
                           "subsystem = 0x0002\n";

const char kEscapedName[] = "display=\"Test &amp; &lt;Adapter&gt; &quot;One&quot; &apos;Two&apos;\"";

class MarkupName : public TestFamilyUpdate {
protected:
    MarkupName() : TestFamilyUpdate(kMarkupHost) {}
};

TEST_F(MarkupName, ReportsEscapeTheBrandingName)
{
    Configure(Nvm(0x80002000, 'b'));
    struct Case {
        std::vector<std::string> Arguments;
        int ExitCode;
    };
    const Case cases[] = {
        {{"-i", "-o", "inventory.xml"}, 51},  // an update is available
        {{"-u", "-o", "update.xml"}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Arguments[0]);
        ProgramRun run = RunConfigured(c.Arguments);
        EXPECT_EQ(c.ExitCode, run.ExitCode) << run.Out << run.Err;
        const std::string report = m_work.Path() + "/" + c.Arguments[2];
        EXPECT_TRUE(XmlWellFormed(report));
        const std::string xml = ReadFile(report);
        EXPECT_NE(xml.find(kEscapedName), std::string::npos) << xml;
        EXPECT_EQ(xml.find("Test & <Adapter>"), std::string::npos) << xml;
        EXPECT_NE(Log().find("[00:119:00:00]: Test & <Adapter> \"One\" 'Two'\n"), std::string::npos) << Log();
    }
    EXPECT_EQ(Nvm(0x80002000, 'b').substr(0x10), Device(0).substr(0x10));
}

}  // namespace
