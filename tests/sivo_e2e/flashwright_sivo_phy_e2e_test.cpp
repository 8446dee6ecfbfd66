// flashwright end to end on simulated 100-gigabit adapters with an external
// PHY programmed by the firmware and a PHY ID EEPROM: the update package
// carries a newer PHY firmware module and the configuration entry names an
// ID EEPROM image; the inventory offers both, -u programs the PHY after the
// new NVM is active and writes the ID EEPROM, and the next inventory shows
// their new versions. An update whose NVM is not written leaves the PHY and
// the ID EEPROM as they were. On an adapter whose PHY firmware is
// downloaded over MDIO the configuration names the firmware image and its
// helper program, and the tool writes them whether or not the NVM changes.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "sivo_update_host.h"

namespace {

using namespace sivoupdate;

const char kPhyHost[] = "[host]\nuid = 0\nvirtual_clock = yes\n"
                        "[adapter nic0]\nfamily = 100g\nlocation = 0000:3b:00.0\ndevice = 0x1592\ndriver = sivon\n"
                        "external_phy = nvr\nphy_id_eeprom = yes\n";

class SivoPhyRun : public SivoUpdateRun {
protected:
    SivoPhyRun() : SivoUpdateRun(kPhyHost) {}
    explicit SivoPhyRun(const char *Host) : SivoUpdateRun(Host) {}
    // The package and its entry, with an ID EEPROM image "idee.bin".
    void MakeImage(std::vector<std::string> Options)
    {
        Options.insert(Options.end(), {"--ideeprom", m_work.Path() + "/idee.bin"});
        SivoUpdateRun::MakeImage(Options);
    }
};

TEST_F(SivoPhyRun, PhyNvmAndIdEepromUpdatedAndShownByTheNextInventory)
{
    MakeImage({"--phy-version", "3.4.0.0", "--ideeprom-version", "1.2.5.4"});
    ProgramRun offered = Run({"-i", "-c", "update.cfg", "-l", "before.log"});
    EXPECT_EQ(51, offered.ExitCode) << offered.Out << offered.Err;
    // The PHY is still blank (no version: "N/A"); the ID EEPROM holds the
    // board's factory image. PHY versions show in the family's four hex words.
    ExpectLines(m_work.Read("before.log"), {"\tPHY NVM update         : Update Required\n",
                                            "\t  version              : N/A\n",
                                            "\tID EEPROM update       : Update Required\n",
                                            "\t  ID EEPROM version    : 1.2.3.4.0\n",
                                            "\t  PHY NVM              : 0003.0004.0000.0000\n",
                                            "\t  ID EEPROM Version    : 1.2.5.4.0\n"});

    ProgramRun update = Run({"-u", "-c", "update.cfg", "-l", "update.log"});
    EXPECT_EQ(0, update.ExitCode) << update.Out << update.Err;
    const std::string log = m_work.Read("update.log");
    ExpectLines(log, {"\tFlash update successful.\n", "\tPHY NVM update started.\n", "\tPHY NVM update successful.\n",
                      "\tID EEPROM update successful.\n", "  Updated from 1.2.3.4 to 1.2.5.4\n",
                      "\tDevice update successful.\n"});
    // The PHY is programmed after the NVM that carries its firmware.
    EXPECT_LT(log.find("\tFlash update successful.\n"), log.find("\tPHY NVM update started.\n"));

    // The PHY holds the firmware module: its version words at bytes 4-11.
    const std::string phy = State("phy_nvm.bin");
    ASSERT_LE(12u, phy.size());
    EXPECT_EQ(std::string("\x04\x00\x03\x00\x00\x00\x00\x00", 8), phy.substr(4, 8));
    EXPECT_EQ(m_work.Read("idee.bin"), State("id_eeprom.bin"));

    ProgramRun next = Run({"-i", "-c", "update.cfg", "-l", "after.log"});
    EXPECT_EQ(0, next.ExitCode) << next.Out << next.Err;
    ExpectLines(m_work.Read("after.log"), {"\tPHY NVM update         : Update Not Available\n",
                                           "\t  version              : 0003.0004.0000.0000\n",
                                           "\tID EEPROM update       : Update Not Available\n",
                                           "\t  ID EEPROM version    : 1.2.5.4.0\n"});
}

// The PHY and the ID EEPROM follow the version rules of the other modules:
// once they hold the package's versions, -f writes them again and -sv skips
// them without reading the ID EEPROM back.
TEST_F(SivoPhyRun, SameVersionsAreWrittenAgainWithForceAndSkippedWithSkipVerify)
{
    MakeImage({"--phy-version", "3.4.0.0", "--ideeprom-version", "1.2.5.4"});
    ProgramRun first = Run({"-u", "-c", "update.cfg", "-l", "first.log"});
    ASSERT_EQ(0, first.ExitCode) << first.Out << first.Err;

    ProgramRun skipped = Run({"-i", "-sv", "-c", "update.cfg", "-l", "skipped.log"});
    EXPECT_EQ(0, skipped.ExitCode) << skipped.Out << skipped.Err;
    ExpectLines(m_work.Read("skipped.log"), {"\tPHY NVM update         : Update Not Available\n",
                                             "\tID EEPROM update       : Update Not Available\n"});

    ProgramRun forced = Run({"-u", "-f", "-c", "update.cfg", "-l", "forced.log"});
    EXPECT_EQ(0, forced.ExitCode) << forced.Out << forced.Err;
    ExpectLines(m_work.Read("forced.log"), {"\tPHY NVM update successful.\n", "\tID EEPROM update successful.\n"});
    EXPECT_EQ(m_work.Read("idee.bin"), State("id_eeprom.bin"));
}

// With -b the update first backs up the PHY's flash whole, as it was, beside
// the NVM backup (the adapter has two PHYs, so the file is named for the
// function); the update then runs as without it. The PHY's flash is the
// smallest the detection knows (256 KiB): it is read four bytes a command.
const std::string kPhyBackupHost = std::string(kPhyHost) + "phy_flash_id = 0x1F0300\n";

class SivoPhyBackupRun : public SivoPhyRun {
protected:
    SivoPhyBackupRun() : SivoPhyRun(kPhyBackupHost.c_str()) {}
};

TEST_F(SivoPhyBackupRun, BackupHoldsTheOldPhyFlashAndTheUpdateGoesOn)
{
    MakeImage({"--phy-version", "3.4.0.0", "--ideeprom-version", "1.2.5.4"});
    ProgramRun offered = Run({"-i", "-c", "update.cfg", "-l", "before.log"});
    EXPECT_EQ(51, offered.ExitCode) << offered.Out << offered.Err;
    const std::string oldPhy = State("phy_nvm.bin");
    ASSERT_FALSE(oldPhy.empty());

    ProgramRun update = Run({"-u", "-b", "-c", "update.cfg", "-l", "update.log"});
    EXPECT_EQ(0, update.ExitCode) << update.Out << update.Err;
    EXPECT_EQ(std::string::npos, update.Err.find("Sanitizer")) << update.Err;
    ExpectLines(m_work.Read("update.log"),
                {std::string("\tCreating backup images in directory: ") + kMac + ".\n", "\tBackup images created.\n",
                 "\tFlash update successful.\n", "\tPHY NVM update successful.\n", "\tDevice update successful.\n"});
    const std::string backup = std::string(kMac) + "/" + kMac + "_phy0.bin";
    ASSERT_TRUE(m_work.Exists(backup));
    EXPECT_TRUE(oldPhy == m_work.Read(backup));
    // The PHY holds the new firmware module afterwards.
    const std::string phy = State("phy_nvm.bin");
    ASSERT_LE(12u, phy.size());
    EXPECT_EQ(std::string("\x04\x00\x03\x00\x00\x00\x00\x00", 8), phy.substr(4, 8));
}

// The PHY is programmed only over an NVM written and activated in the same
// run: when the NVM is already the image's, the PHY step fails, the ID
// EEPROM step is skipped, and nothing of the adapter changes; a package
// made for another device is refused before any step (exit 28), and
// nothing changes either.
TEST_F(SivoPhyRun, WithoutANewNvmThePhyAndTheIdEepromStayAsTheyWere)
{
    struct Case {
        const char *Name;
        std::vector<std::string> Options;
        int Exit;
        std::vector<std::string> Lines;
        const char *Log;
    } cases[] = {
        {"the NVM the adapter runs",
         {"--nvm-version", "0x4028", "--etrack", "0x8001A2B3"},
         6,
         {"\tFlash: Requested image is same as on the NIC - skipping update.\n", "Error:   \tPHY NVM update failed.\n",
          "\tID EEPROM: One of the module updates failed - skipping update.\n", "\tDevice update failed.\n"},
         "same.log"},
        {"an image of another device",
         {"--device", "0x1593"},
         28,
         {"Error:   NVM image is for another device (Device: device ID 0x1592, vendor ID 0x8086; "
          "Image: device ID 0x1593, vendor ID 0x8086).\n"},
         "other.log"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<std::string> options = c.Options;
        options.insert(options.end(), {"--phy-version", "3.4.0.0"});
        MakeImage(options);
        ProgramRun inventory = Run({"-i", "-c", "update.cfg", "-l", "before.log"});
        EXPECT_NE(0, inventory.ExitCode);
        const std::string flash = State("nvm.bin");
        const std::string phy = State("phy_nvm.bin");
        const std::string idEeprom = State("id_eeprom.bin");

        ProgramRun update = Run({"-u", "-c", "update.cfg", "-l", c.Log});
        EXPECT_EQ(c.Exit, update.ExitCode) << update.Out << update.Err;
        ExpectLines(m_work.Read(c.Log), c.Lines);
        EXPECT_TRUE(flash == State("nvm.bin"));
        EXPECT_TRUE(phy == State("phy_nvm.bin"));
        EXPECT_TRUE(idEeprom == State("id_eeprom.bin"));
    }
}

const char kMrvlHost[] = "[host]\nuid = 0\nvirtual_clock = yes\n"
                         "[adapter nic0]\nfamily = 100g\nlocation = 0000:3b:00.0\ndevice = 0x1592\ndriver = sivon\n"
                         "external_phy = mrvl\n";

// An adapter whose PHY firmware is downloaded over MDIO: the configuration
// names the PHY firmware image and the helper program; the tool downloads
// the helper into the PHY's RAM, writes the firmware into the PHY's flash
// through it, and the next inventory reads the new version back.
class SivoMrvlRun : public SivoUpdateRun {
protected:
    SivoMrvlRun() : SivoUpdateRun(kMrvlHost) {}
    void MakeImage(std::vector<std::string> Options)
    {
        Options.insert(Options.end(), {"--mrvl-image", m_work.Path() + "/mrvl.bin", "--mrvl-helper",
                                       m_work.Path() + "/helper.bin"});
        SivoUpdateRun::MakeImage(Options);
    }
    std::string PhyFlash() const { return State("phy_nvm.bin"); }
};

TEST_F(SivoMrvlRun, FirmwareDownloadedAndItsVersionReadBack)
{
    // The second run goes on from the first one's PHY firmware. Marvell
    // PHYs show their version as four decimal parts.
    struct Case {
        const char *Name;
        std::vector<std::string> Options;
        const char *FlashLine;
        const char *Before;
        const char *After;
    } cases[] = {
        {"with a new NVM", {"--mrvl-version", "1.2.3.4"}, "\tFlash update successful.\n", "1.0.0.0", "1.2.3.4"},
        // The PHY firmware does not travel in the NVM: it is written even
        // when the NVM is the one the adapter runs.
        {"alone", {"--mrvl-version", "1.3.0.0", "--nvm-version", "0x4032", "--etrack", "0x8001B2C3"},
         "\tFlash: Requested image is same as on the NIC - skipping update.\n", "1.2.3.4", "1.3.0.0"},
    };
    const std::string version = "\t  version              : ";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        MakeImage(c.Options);
        const std::string suffix = std::string(c.After) + ".log";
        ProgramRun offered = Run({"-i", "-c", "update.cfg", "-l", "before" + suffix});
        EXPECT_EQ(51, offered.ExitCode) << offered.Out << offered.Err;
        ExpectLines(m_work.Read("before" + suffix),
                    {"\tPHY NVM update         : Update Required\n", version + c.Before + "\n",
                     std::string("\t  PHY NVM              : ") + c.After + "\n"});

        ProgramRun update = Run({"-u", "-c", "update.cfg", "-l", "update" + suffix});
        EXPECT_EQ(0, update.ExitCode) << update.Out << update.Err;
        ExpectLines(m_work.Read("update" + suffix),
                    {c.FlashLine, "\tPHY NVM update started.\n", "Start writing helper FW\n",
                     "\tPHY NVM verification skipped.\n", "\tPHY NVM update successful.\n",
                     "\tDevice update successful.\n"});
        // The PHY's flash holds the firmware image.
        const std::string written = m_work.Read("mrvl.bin");
        EXPECT_TRUE(written == PhyFlash().substr(0, written.size()));

        ProgramRun next = Run({"-i", "-c", "update.cfg", "-l", "after" + suffix});
        EXPECT_EQ(0, next.ExitCode) << next.Out << next.Err;
        ExpectLines(m_work.Read("after" + suffix),
                    {"\tPHY NVM update         : Update Not Available\n",
                     version + c.After + "\n"});
    }
}

// A helper program the PHY refuses (its section header is damaged) stops the
// PHY update before the PHY's flash is erased.
TEST_F(SivoMrvlRun, DamagedHelperLeavesThePhyFlashAsItWas)
{
    MakeImage({"--nvm-version", "0x4028", "--etrack", "0x8001A2B3"});
    std::string helper = m_work.Read("helper.bin");
    helper[16] = static_cast<char>(helper[16] + 1);
    std::ofstream(m_work.Path() + "/helper.bin", std::ios::binary | std::ios::trunc) << helper;
    ProgramRun offered = Run({"-i", "-c", "update.cfg", "-l", "before.log"});
    EXPECT_EQ(51, offered.ExitCode) << offered.Out << offered.Err;
    const std::string phy = PhyFlash();

    ProgramRun update = Run({"-u", "-c", "update.cfg", "-l", "update.log"});
    EXPECT_NE(0, update.ExitCode);
    ExpectLines(m_work.Read("update.log"), {"Start writing helper FW\n", "Error:   \tPHY NVM update failed.\n"});
    EXPECT_TRUE(phy == PhyFlash());
    ProgramRun next = Run({"-i", "-c", "update.cfg", "-l", "after.log"});
    ExpectLines(m_work.Read("after.log"), {"\t  version              : 1.0.0.0\n"});
}

}  // namespace
