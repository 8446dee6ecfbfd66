// flashwright end to end on a simulated 1-gigabit adapter: a log (-l) or a
// result file (-o) that names one of the run's own input files (the image
// the configuration names, the configuration itself, also through another
// name of the same file) is refused before anything is written: the input
// keeps its bytes, the adapter its EEPROM, and the run ends with the exit
// code of an output file that cannot be opened.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "olvi_update_host.h"

namespace {

using namespace olvi_e2e;

class OlviOutputNamesInput : public OlviHost {
protected:
    OlviOutputNamesInput() : OlviHost(kQ61) {}
};

TEST_F(OlviOutputNamesInput, IsRefusedBeforeAnythingIsWritten)
{
    MakeImage();
    ASSERT_EQ(0, link((m_work.Path() + "/olvi.eep").c_str(), (m_work.Path() + "/second.name").c_str()));
    const std::string image = m_work.Read("olvi.eep");
    const std::string config = m_work.Read("update.cfg");
    const std::vector<uint16_t> eeprom = Eeprom();
    const struct {
        std::vector<std::string> Arguments;
        const char *Name;  // the output the run names
        int ExitCode;
        const char *Refusal;
    } cases[] = {
        {{"-u", "-c", "update.cfg", "-l", "olvi.eep"}, "olvi.eep", 7, "Can't open log file ("},
        {{"-u", "-c", "update.cfg", "-l", "update.cfg"}, "update.cfg", 7, "Can't open log file ("},
        {{"-u", "-c", "update.cfg", "-o", "olvi.eep"}, "olvi.eep", 4, "Can't open result file '"},
        {{"-i", "-c", "update.cfg", "-o", "update.cfg"}, "update.cfg", 4, "Can't open result file '"},
        {{"-u", "-c", "update.cfg", "-l", "second.name"}, "second.name", 7, "Can't open log file ("},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Arguments[0] + " " + c.Arguments[3] + " " + c.Arguments[4]);
        ProgramRun run = Run(c.Arguments);
        EXPECT_EQ(c.ExitCode, run.ExitCode) << run.Out << run.Err;
        EXPECT_NE(std::string::npos,
                  run.Out.find(std::string("Output file ") + c.Name + " is an input file of this run.\n"))
            << run.Out;
        EXPECT_NE(std::string::npos, run.Out.find(std::string(c.Refusal) + c.Name)) << run.Out;
        EXPECT_EQ(image, m_work.Read("olvi.eep"));
        EXPECT_EQ(config, m_work.Read("update.cfg"));
        EXPECT_EQ(eeprom, Eeprom()) << "the adapter was written";
    }
    // Other names are taken as before.
    ProgramRun run = Run({"-u", "-c", "update.cfg", "-l", "update.log", "-o", "update.xml"});
    EXPECT_EQ(0, run.ExitCode) << run.Out << run.Err;
    EXPECT_NE(eeprom, Eeprom()) << "the adapter was not updated";
}

}  // namespace
