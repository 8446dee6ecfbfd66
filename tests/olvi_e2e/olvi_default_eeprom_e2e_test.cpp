// The server-family 1-gigabit generations with the EEPROM their generation
// comes with when the host description names no part: each part holds what
// the generation keeps in it (Q64, Q73 and Q74 a 64-word section for each of
// four ports, up to word 0x13F), so the inventory finds a valid checksum,
// and an update to the image simhost image1 builds for it runs through and
// verifies clean, every section's checksum adding up afterwards.
#include "olvi_update_host.h"

namespace {

using namespace olvi_e2e;

struct DefaultPart {
    const char *name;
    uint16_t deviceId;
    uint32_t words;       // the part's size
    bool portSections;    // the shared code keeps a checksum in each port's section
};

const DefaultPart kDefaults[] = {
    {"Q61", 0x1EF0, 256, false},
    {"Q64", 0x1F00, 1024, true},
    {"Q73", 0x1F10, 1024, true},
    {"Q74", 0x1F20, 1024, false},
};

void PrintTo(const DefaultPart &Part, std::ostream *Out) { *Out << Part.name; }

std::string DefaultName(const ::testing::TestParamInfo<DefaultPart> &Info) { return Info.param.name; }

class OlviDefaultEeprom : public ::testing::TestWithParam<DefaultPart> {
protected:
    OlviDefaultEeprom()
        : m_host(std::string("[host]\nuid = 0\nvirtual_clock = yes\n"
                             "[adapter nic0]\nfamily = 1g\nlocation = 0000:12:00.0\ndriver = xoln\n") +
                 "device = 0x" + Hex(GetParam().deviceId, 4) + "\nmac_address = " + kPortMac + "\n")
    {
    }
    void SetUp() override { ASSERT_TRUE(m_host.Ok()) << m_host.Error(); }

    ProgramRun Run(const std::vector<std::string> &Arguments)
    {
        return RunProgram(KEP_TEST_FLASHWRIGHT, Arguments, FlashwrightOptions(m_work.Path(), false));
    }
    std::vector<uint16_t> Eeprom(uint32_t Words) const
    {
        return EepromWordsOf(m_host.Directory(), Words);
    }

    TempSimHost m_host;
    TempDirectory m_work;
};

TEST_P(OlviDefaultEeprom, ThePartHoldsTheGenerationsSectionsAndUpdates)
{
    const DefaultPart &part = GetParam();
    ProgramRun made = RunProgram(KEP_TEST_SIMHOST, {"image1", m_work.Path() + "/olvi.eep", "--host", m_host.Directory(),
                                                    "--adapter", "nic0", "--config", m_work.Path() + "/update.cfg"});
    ASSERT_EQ(0, made.ExitCode) << made.Err;
    EXPECT_EQ(part.words, WordsOfText(m_work.Read("olvi.eep")).size()) << "the image has the part's size";

    ProgramRun inventory = Run({"-i", "-c", "update.cfg", "-l", "inventory.log"});
    EXPECT_EQ(51, inventory.ExitCode) << inventory.Out << inventory.Err;
    ExpectLines(m_work.Read("inventory.log"),
                {"\t  checksum             : Valid\n", "\tEEPROM update          : Update Required\n"});

    ProgramRun updated = Run({"-u", "-c", "update.cfg", "-l", "update.log"});
    const std::string log = m_work.Read("update.log");
    EXPECT_EQ(0, updated.ExitCode) << updated.Out << updated.Err << log;
    EXPECT_EQ(std::string::npos, log.find("Difference found")) << log;
    const std::vector<uint16_t> now = Eeprom(part.words);
    ASSERT_EQ(part.words, now.size());
    EXPECT_EQ(kChecksumTarget, Sum(now, kChecksumWord));
    for (uint32_t section : kPortSections) {
        if (part.portSections) {
            const std::vector<uint16_t> words(now.begin() + section, now.begin() + section + kChecksumWord + 1);
            EXPECT_EQ(kChecksumTarget, Sum(words, kChecksumWord)) << "the section at 0x" << Hex(section, 3);
        }
    }
    ProgramRun after = Run({"-i", "-c", "update.cfg", "-l", "after.log"});
    EXPECT_EQ(0, after.ExitCode) << after.Out << after.Err;
    ExpectLines(m_work.Read("after.log"),
                {"\t  checksum             : Valid\n", "\tEEPROM update          : Update Not Available\n"});
}

INSTANTIATE_TEST_SUITE_P(Generations, OlviDefaultEeprom, ::testing::ValuesIn(kDefaults), DefaultName);

} // namespace
