// flashwright end to end on simulated 40-gigabit adapters with an external
// PHY: the inventory shows the version of the firmware the PHY runs, and a
// configured PHY image is backed up, written, verified and reported by the
// next inventory. The copper PHY keeps its firmware in an SPI flash, the
// Cortina PHY of a second-generation adapter in an EEPROM that the adapter
// reaches over the I2C lines of one of its ports.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "program_runner.h"
#include "sim_host_fixture.h"
#include "sim_phy.h"

namespace {

struct PhyBoard {
    const char *Name;
    friend void PrintTo(const PhyBoard &Board, std::ostream *Out) { *Out << Board.Name; }
    const char *Device;      // PCI device ID as the configuration entry writes it
    const char *AdapterKeys; // the adapter's host.ini lines past the common ones
    uint32_t NvmSize;        // bytes of the PHY's NVM
    uint32_t BackupSize;     // bytes of it the backup holds: the size the PHY's detection reports
    uint32_t ImageSize;
    std::vector<uint16_t> OldWords, NewWords; // version words at SIM_PHY_VERSION_OFFSET
    // The inventory text shows the version in the family's format: all
    // five parts (the copper PHY's version, build and patch registers).
    const char *OldText, *NewText, *NewConfigVersion;
};

const PhyBoard kBoards[] = {
    {"copper PHY with an SPI flash", "1589",
     "device = 0x1589\nexternal_phy = nvr\nphy_flash_id = 0xEF4013\n", 0x80000, 0x80000, 0x2000,
     {0x0312, 0x00A7, 0x0034}, {0x0313, 0x0012, 0x0001}, "3.18.10.7.52", "3.19.1.2.1", "3.19.1.2.1"},
    {"Cortina PHY with an I2C EEPROM behind port 2", "37D3",
     "device = 0x37D3\nexternal_phy = cortina_i2c\nphy_address = 0xBE\nphy_i2c_port = 2\n", 0x10000, 0xFFFF, 0x300,
     {0x1203}, {0x1305}, "1.2.3", "1.3.5", "1.3.5"},
};

// An image of Size bytes with the version words at their offset; byte 0
// marks it valid.
std::string Image(uint32_t Size, const std::vector<uint16_t> &Version, uint8_t Seed)
{
    std::string bytes(Size, '\0');
    for (uint32_t i = 0; i < Size; i++) {
        bytes[i] = static_cast<char>((i * 7 + Seed) & 0xFF);
    }
    bytes[0] = static_cast<char>(0xA5);
    for (size_t w = 0; w < Version.size(); w++) {
        bytes[SIM_PHY_VERSION_OFFSET + 2 * w] = static_cast<char>(Version[w] & 0xFF);
        bytes[SIM_PHY_VERSION_OFFSET + 2 * w + 1] = static_cast<char>(Version[w] >> 8);
    }
    return bytes;
}

void ExpectLines(const std::string &Text, const std::vector<std::string> &Lines)
{
    for (const std::string &line : Lines) {
        SCOPED_TRACE(line);
        EXPECT_NE(std::string::npos, Text.find(line)) << Text;
    }
}

class DorvPhyRun : public ::testing::TestWithParam<PhyBoard> {
protected:
    DorvPhyRun()
        : m_host(std::string("[host]\nuid = 0\nvirtual_clock = yes\n[adapter nic0]\nfamily = 40g\n"
                             "location = 0000:5e:00.0\ndriver = dorvn\n") +
                 GetParam().AdapterKeys)
    {
    }
    void SetUp() override
    {
        ASSERT_TRUE(m_host.Ok()) << m_host.Error();
        // The PHY left the factory with the old firmware in its NVM.
        std::string old = Image(GetParam().NvmSize, GetParam().OldWords, 3);
        std::filesystem::create_directories(m_host.Directory() + "/state/nic0");
        std::ofstream(m_host.Directory() + "/state/nic0/phy_nvm.bin", std::ios::binary) << old;
        m_old = old;
        m_new = Image(GetParam().ImageSize, GetParam().NewWords, 11);
        std::ofstream(m_work.Path() + "/phy.bin", std::ios::binary) << m_new;
        std::string entry = std::string("CONFIG VERSION: 1.26.0\n\nBEGIN DEVICE\nDEVICENAME: 40 Gigabit Ethernet "
                                        "Controller\nVENDOR: 8086\nDEVICE: ") +
                            GetParam().Device +
                            "\nSUBVENDOR: 8086\nSUBDEVICE: 0000\nBEGIN PHY\nIMAGE: phy.bin\nVERSION: " +
                            GetParam().NewConfigVersion + "\nEND PHY\nEND DEVICE\n";
        std::ofstream(m_work.Path() + "/update.cfg", std::ios::binary) << entry;
    }
    ProgramRun Run(const std::vector<std::string> &Arguments)
    {
        return RunProgram(KEP_TEST_FLASHWRIGHT, Arguments, FlashwrightOptions(m_work.Path(), false));
    }
    std::string PhyNvm() const
    {
        std::ifstream in(m_host.Directory() + "/state/nic0/phy_nvm.bin", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    TempSimHost m_host;
    TempDirectory m_work;
    std::string m_old, m_new;
};

// The inventory reads the version of the firmware the PHY started from its
// NVM and offers the configured newer image; nothing is written.
TEST_P(DorvPhyRun, InventoryShowsTheRunningFirmwareAndOffersTheImage)
{
    ProgramRun plain = Run({"-i", "-l", "plain.log"});
    EXPECT_EQ(0, plain.ExitCode) << plain.Out << plain.Err;
    ExpectLines(m_work.Read("plain.log"), {"\tPHY NVM inventory finished.\n",
                                           "\tPHY NVM update         : No config file entry\n"
                                           "\t  version              : " +
                                               std::string(GetParam().OldText) + "\n"});
    ProgramRun offered = Run({"-i", "-c", "update.cfg", "-l", "offered.log"});
    EXPECT_EQ(51, offered.ExitCode) << offered.Out << offered.Err; // update available
    ExpectLines(m_work.Read("offered.log"), {"\tPHY NVM update         : Update Required\n"
                                             "\t  version              : " +
                                                 std::string(GetParam().OldText) + "\n",
                                             "\t  PHY NVM              : " + std::string(GetParam().NewText) + "\n"});
    EXPECT_EQ(std::string::npos, m_work.Read("offered.log").find("failed"));
    EXPECT_TRUE(PhyNvm() == m_old);
}

// The update backs the whole PHY NVM up, writes and verifies the image, and
// the next run's PHY starts the new firmware: its version is reported and
// nothing is left to update.
TEST_P(DorvPhyRun, UpdateBacksUpWritesAndTheNextInventoryShowsTheNewVersion)
{
    ProgramRun updated = Run({"-u", "-b", "-c", "update.cfg", "-l", "update.log"});
    EXPECT_EQ(0, updated.ExitCode) << updated.Out << updated.Err;
    ExpectLines(m_work.Read("update.log"),
                {"\tBackup images created.\n", "\tPHY NVM update started.\n", "\tPHY NVM verification finished.\n",
                 "\tPHY NVM update successful.\n"});
    EXPECT_EQ(std::string::npos, m_work.Read("update.log").find("failed"));
    EXPECT_TRUE(m_work.Exists("00AA5E000000/00AA5E000000_phy.bin"));
    EXPECT_TRUE(m_work.Read("00AA5E000000/00AA5E000000_phy.bin") == m_old.substr(0, GetParam().BackupSize));
    const std::string nvm = PhyNvm();
    ASSERT_GE(nvm.size(), m_new.size());
    EXPECT_TRUE(nvm.compare(0, m_new.size(), m_new) == 0);

    ProgramRun next = Run({"-i", "-c", "update.cfg", "-l", "after.log"});
    EXPECT_EQ(0, next.ExitCode) << next.Out << next.Err;
    const std::string after = m_work.Read("after.log");
    ExpectLines(after, {"\t  version              : " + std::string(GetParam().NewText) + "\n"});
    EXPECT_EQ(std::string::npos, after.find("Update Required")) << after;
}

// The PHY's image named in every form the configuration file offers: a PHY
// section with or without header attributes (any ID and family, written
// with blanks and lower-case digits, in either order), blanks and comments
// inside the section, or the device-level PHY IMAGE and PHY VERSION lines.
// Each writes the image into the PHY's NVM; the PHY is given its old
// firmware again before each.
TEST_P(DorvPhyRun, EveryFormOfThePhyEntryUpdates)
{
    const std::string version = GetParam().NewConfigVersion;
    const struct {
        const char *name;
        std::string phy;
    } forms[] = {
        {"section", "BEGIN PHY\nIMAGE: phy.bin\nVERSION: " + version + "\nEND PHY\n"},
        {"section of any ID and family", "BEGIN PHY: ID=FFFFFFFF, FAMILY=FFFF\nIMAGE: phy.bin\nVERSION: " + version +
                                             "\nEND PHY\n"},
        {"attributes with blanks, lower case, other order",
         "BEGIN PHY: FAMILY = ffff , ID = ffffffff\nIMAGE: phy.bin\nVERSION: " + version + "\nEND PHY\n"},
        {"blanks and comments in the section",
         "BEGIN PHY ; the external PHY\n\tIMAGE :  phy.bin ; its image\n\tVERSION:\t" + version +
             " \n\tDOWNGRADE: FALSE\nEND PHY\n"},
        {"device-level lines", "PHY IMAGE: phy.bin\nPHY VERSION: " + version + " phy.bin\n"},
    };
    for (const auto &form : forms) {
        SCOPED_TRACE(form.name);
        std::ofstream(m_host.Directory() + "/state/nic0/phy_nvm.bin", std::ios::binary | std::ios::trunc) << m_old;
        std::ofstream(m_work.Path() + "/update.cfg", std::ios::binary | std::ios::trunc)
            << "CONFIG VERSION: 1.26.0\n\nBEGIN DEVICE\nDEVICENAME: 40 Gigabit Ethernet Controller\nVENDOR: 8086\n"
               "DEVICE: "
            << GetParam().Device << "\nSUBVENDOR: 8086\nSUBDEVICE: 0000\n"
            << form.phy << "END DEVICE\n";
        ProgramRun updated = Run({"-u", "-c", "update.cfg", "-l", "update.log"});
        EXPECT_EQ(0, updated.ExitCode) << updated.Out << updated.Err << m_work.Read("update.log");
        ExpectLines(m_work.Read("update.log"), {"\tPHY NVM update successful.\n"});
        const std::string nvm = PhyNvm();
        ASSERT_GE(nvm.size(), m_new.size());
        EXPECT_TRUE(nvm.compare(0, m_new.size(), m_new) == 0) << "the PHY's NVM does not hold the image";
    }
}

INSTANTIATE_TEST_SUITE_P(Boards, DorvPhyRun, ::testing::ValuesIn(kBoards),
                         [](const ::testing::TestParamInfo<PhyBoard> &Info) {
                             return std::string("Device") + Info.param.Device;
                         });

} // namespace
