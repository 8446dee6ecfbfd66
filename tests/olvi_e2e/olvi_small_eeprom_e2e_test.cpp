// A server-family 1-gigabit adapter with the smallest SPI EEPROM, 64 words,
// which has no room for an ETrack ID (words 0x42 and 0x43): simhost image1
// builds its 64-word image, and flashwright reads no word beyond the image
// it was given: the inventory and the update run without a sanitizer report
// and end with a failure, the EEPROM left as it was.
#include "olvi_update_host.h"

namespace {

using namespace olvi_e2e;

constexpr uint32_t kSmallWords = 64;

std::string SmallHostText()
{
    return std::string("[host]\nuid = 0\nvirtual_clock = yes\n"
                       "[adapter nic0]\nfamily = 1g\nlocation = 0000:12:00.0\ndriver = xoln\n") +
           "device = 0x" + Hex(kQ61.deviceId, 4) +
           "\neeprom = spi\neeprom_words = 64\neeprom_address_bits = 8\nmac_address = " + kPortMac + "\n";
}

class OlviSmallEeprom : public ::testing::Test {
protected:
    OlviSmallEeprom() : m_host(SmallHostText()) {}
    void SetUp() override { ASSERT_TRUE(m_host.Ok()) << m_host.Error(); }

    std::vector<uint16_t> Eeprom() const
    {
        return EepromWordsOf(m_host.Directory(), kSmallWords);
    }

    TempSimHost m_host;
    TempDirectory m_work;
};

bool SanitizerSpoke(const ProgramRun &Run)
{
    return Run.Err.find("Sanitizer") != std::string::npos || Run.Out.find("Sanitizer") != std::string::npos ||
           Run.Err.find("runtime error") != std::string::npos;
}

TEST_F(OlviSmallEeprom, AnImageWithoutRoomForItsETrackIdIsReadNoFurtherThanItsLastWord)
{
    ProgramRun made = RunProgram(KEP_TEST_SIMHOST, {"image1", m_work.Path() + "/olvi.eep", "--host", m_host.Directory(),
                                                    "--adapter", "nic0", "--config", m_work.Path() + "/update.cfg"});
    ASSERT_EQ(0, made.ExitCode) << made.Out << made.Err;
    const std::vector<uint16_t> image = WordsOfText(m_work.Read("olvi.eep"));
    ASSERT_EQ(kSmallWords, image.size());
    EXPECT_EQ(kChecksumTarget, Sum(image, kChecksumWord));

    const std::vector<uint16_t> before = Eeprom();
    ASSERT_EQ(kSmallWords, before.size());
    const std::vector<std::vector<std::string>> runs = {{"-i", "-c", "update.cfg", "-l", "inventory.log"},
                                                        {"-u", "-c", "update.cfg", "-l", "update.log"}};
    for (const std::vector<std::string> &arguments : runs) {
        SCOPED_TRACE(arguments[0]);
        ProgramRun run = RunProgram(KEP_TEST_FLASHWRIGHT, arguments, FlashwrightOptions(m_work.Path(), false));
        EXPECT_FALSE(SanitizerSpoke(run)) << run.Err;
        EXPECT_EQ(1, run.ExitCode) << run.Out << run.Err;
        EXPECT_EQ(before, Eeprom()) << "the EEPROM changed";
    }
}

} // namespace
