// flashwright -r -m MAC end to end on a simulated 1-gigabit adapter whose
// MAC address changed after its backup (its EEPROM's address words written
// over, the checksum made right again): the rollback finds the device by
// the MAC address the backup was taken with, the record of the backup
// naming the device, and puts the old EEPROM back.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "olvi_update_host.h"

namespace {

using namespace olvi_e2e;

constexpr uint32_t kChecksumWord = 0x3F;
constexpr uint16_t kChecksumSum = 0xBABA;

class OlviRollbackMac : public OlviHost {
protected:
    OlviRollbackMac() : OlviHost(kQ61) {}

    // Writes Words over the start of the adapter's NVM file.
    void WriteEeprom(const std::vector<uint16_t> &Words)
    {
        const std::string path = m_host.Directory() + "/state/nic0/nvm.bin";
        std::string bytes;
        {
            std::ifstream in(path, std::ios::binary);
            std::stringstream all;
            all << in.rdbuf();
            bytes = all.str();
        }
        for (size_t i = 0; i < Words.size(); i++) {
            bytes[2 * i] = static_cast<char>(Words[i] & 0xFF);
            bytes[2 * i + 1] = static_cast<char>(Words[i] >> 8);
        }
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }
};

TEST_F(OlviRollbackMac, FindsTheDeviceByTheMacOfItsBackup)
{
    MakeImage();
    const std::vector<uint16_t> old = Eeprom();
    ProgramRun update = Run({"-u", "-b", "-c", "update.cfg", "-l", "update.log"});
    ASSERT_EQ(0, update.ExitCode) << update.Out << update.Err << m_work.Read("update.log");
    ASSERT_EQ(old, Backup());

    // Another MAC address in the EEPROM, with a valid checksum.
    std::vector<uint16_t> changed = Eeprom();
    changed[1] ^= 0x00FF;
    uint16_t sum = 0;
    for (uint32_t w = 0; w < kChecksumWord; w++) {
        sum = static_cast<uint16_t>(sum + changed[w]);
    }
    changed[kChecksumWord] = static_cast<uint16_t>(kChecksumSum - sum);
    WriteEeprom(changed);
    ProgramRun moved = Run({"-i", "-m", kPortMac0, "-l", "moved.log"});
    EXPECT_NE(0, moved.ExitCode) << "the adapter still reports the old MAC address";

    ProgramRun rollback = Run({"-r", "-m", kPortMac0, "-l", "rollback.log"});
    EXPECT_EQ(0, rollback.ExitCode) << rollback.Out << rollback.Err << m_work.Read("rollback.log");
    EXPECT_EQ(old, Eeprom());
}

}  // namespace
