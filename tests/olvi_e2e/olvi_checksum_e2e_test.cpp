// flashwright end to end on a simulated server-family 1-gigabit adapter whose
// EEPROM holds the words of the configured image but a checksum that does
// not add up, the state an update stopped between its last data write and
// its checksum write leaves: the inventory reports the EEPROM update as
// required (the versions are equal, but the part is not up to date), and
// -u writes it again so that the checksum adds up and the next inventory has
// nothing to do.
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

INSTANTIATE_TEST_SUITE_P(Generations, OlviChecksumRun, ::testing::Values(&kQ61, &kQ73), PrintName);

} // namespace
