// flashwright end to end on a simulated server-family 1-gigabit adapter whose
// EEPROM holds the words of the configured image but a checksum that does
// not add up, the state an update stopped between its last data write and
// its checksum write leaves: the inventory reports the EEPROM update as
// required (the versions are equal, but the part is not up to date), and
// -u writes it again so that the checksum adds up and the next inventory has
// nothing to do. The Q64, whose checksum update also marks all four port
// sections in use, verifies clean after an update and a rollback.
#include "olvi_update_host.h"

namespace {

using namespace olvi_e2e;

class OlviChecksumRun : public OlviUpdateRun {
protected:
    // Puts one word of the adapter's EEPROM file as it stands.
    void PutEepromWord(uint32_t Word, uint16_t Value)
    {
        std::fstream file(m_host.Directory() + "/state/nic0/nvm.bin", std::ios::binary | std::ios::in | std::ios::out);
        ASSERT_TRUE(file.good());
        file.seekp(2 * Word);
        const char bytes[2] = {static_cast<char>(Value & 0xFF), static_cast<char>(Value >> 8)};
        file.write(bytes, 2);
        ASSERT_TRUE(file.good());
    }
};

TEST_P(OlviChecksumRun, AnEepromWithTheImagesVersionButABadChecksumIsUpdatedAgain)
{
    MakeImage();
    ProgramRun updated = Run({"-u", "-c", "update.cfg", "-l", "update.log"});
    ASSERT_EQ(0, updated.ExitCode) << updated.Out << updated.Err << m_work.Read("update.log");
    const std::vector<uint16_t> written = Eeprom();
    ASSERT_EQ(kChecksumTarget, Sum(written, kChecksumWord));
    ExpectLines(Inventory(0), {"\tEEPROM update          : Update Not Available\n"});

    // The checksum word as an update stopped before writing it leaves it.
    ASSERT_NO_FATAL_FAILURE(PutEepromWord(kChecksumWord, static_cast<uint16_t>(written[kChecksumWord] ^ 0x5A5A)));
    const std::string inventory = Inventory(51);
    ExpectLines(inventory, {m_gen.adapterLine, "\tEEPROM update          : Update Required\n"});
    EXPECT_EQ(std::string::npos, inventory.find("EEPROM is up to date")) << inventory;

    ProgramRun again = Run({"-u", "-c", "update.cfg", "-l", "again.log"});
    ASSERT_EQ(0, again.ExitCode) << again.Out << again.Err << m_work.Read("again.log");
    ExpectLines(m_work.Read("again.log"), {"\tEEPROM update started.\n"});
    const std::vector<uint16_t> mended = Eeprom();
    EXPECT_EQ(kChecksumTarget, Sum(mended, kChecksumWord));
    const std::vector<uint32_t> differences = Differences(written, mended);
    EXPECT_TRUE(differences.empty()) << "not as the first update wrote it:" << HexList(differences);
    ExpectLines(Inventory(0), {"\tEEPROM update          : Update Not Available\n"});
}

INSTANTIATE_TEST_SUITE_P(Generations, OlviChecksumRun, ::testing::Values(&kQ61, &kQ73, &kQ64), PrintName);

// The Q64's checksum update sets bit 15 of word 3 whatever the words written
// held: an update from an image with the bit clear, and the rollback to the
// old EEPROM (whose bit is clear too), both verify clean and end with the
// bit set, every section's checksum adding up and the other words as
// written; the inventory after the update has nothing to do.
class OlviQ64Run : public OlviHost {
protected:
    OlviQ64Run() : OlviHost(kQ64) {}
};

constexpr uint32_t kCompatWord = 0x03;
constexpr uint16_t kAllSections = 0x8000;

void ExpectAllSectionsInUse(const std::vector<uint16_t> &Words)
{
    ASSERT_GT(Words.size(), 0x13Fu);
    EXPECT_EQ(kAllSections, Words[kCompatWord] & kAllSections);
    EXPECT_EQ(kChecksumTarget, Sum(Words, kChecksumWord));
    for (uint32_t section : kPortSections) {
        const std::vector<uint16_t> words(Words.begin() + section, Words.begin() + section + kChecksumWord + 1);
        EXPECT_EQ(kChecksumTarget, Sum(words, kChecksumWord)) << "the section at 0x" << Hex(section, 3);
    }
}

TEST_F(OlviQ64Run, UpdateAndRollbackVerifyCleanWithAllSectionsInUse)
{
    MakeImage();
    const std::vector<uint16_t> old = Eeprom();
    ASSERT_EQ(0, old[kCompatWord] & kAllSections) << "the adapter starts with port 0's section only";
    ASSERT_EQ(0, Image()[kCompatWord] & kAllSections) << "and so does the image";

    ProgramRun updated = Run({"-u", "-b", "-c", "update.cfg", "-l", "update.log"});
    const std::string log = m_work.Read("update.log");
    EXPECT_EQ(0, updated.ExitCode) << updated.Out << updated.Err << log;
    EXPECT_EQ(std::string::npos, log.find("Difference found")) << log;
    ExpectLines(log, {"\tEEPROM update started.\n"});
    ExpectAllSectionsInUse(Eeprom());
    const std::string after = Inventory(0);
    EXPECT_EQ(std::string::npos, after.find("Update Required")) << after;

    ProgramRun rollback = Run({"-r", "-m", kPortMac0, "-l", "rollback.log"});
    const std::string back = m_work.Read("rollback.log");
    EXPECT_EQ(0, rollback.ExitCode) << rollback.Out << rollback.Err << back;
    EXPECT_EQ(std::string::npos, back.find("Difference found")) << back;
    const std::vector<uint16_t> restored = Eeprom();
    ExpectAllSectionsInUse(restored);
    // The old words but the bit and the checksums the checksum update wrote.
    std::vector<uint16_t> expected = old;
    expected[kCompatWord] = static_cast<uint16_t>(expected[kCompatWord] | kAllSections);
    expected[kChecksumWord] = restored[kChecksumWord];
    for (uint32_t section : kPortSections) {
        expected[section + kChecksumWord] = restored[section + kChecksumWord];
    }
    const std::vector<uint32_t> differences = Differences(expected, restored);
    EXPECT_TRUE(differences.empty()) << "not restored:" << HexList(differences);
}

} // namespace
