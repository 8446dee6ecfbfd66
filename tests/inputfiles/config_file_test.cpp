// The configuration file reader: files of several versions read field by
// field, the rules of the option words, and a table of broken files with
// their messages.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "inputfiles_support.h"
#include "vud_config_file.h"
#include "vud_file.h"
#include "vud_path.h"

namespace {

using inputtest::Write;

class ConfigFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        inputtest::ResetLibrary();
        VudListInitialize(&list_);
        for (const char *image : {"nvm.bin", "phy.bin", "phy2.bin", "orom.flb", "map.txt", "net.bin", "id.bin"}) {
            Write(Path(image), std::string(64, 'x'));
        }
    }
    void TearDown() override
    {
        VudFreeConfigList(&list_);
        inputtest::ResetLibrary();
    }
    std::string Path(const std::string &Name) const { return dir_.Path() + "/" + Name; }

    // Reads the text as a configuration file with the directory as working
    // directory; the log goes to a file of its own.
    uint32_t Read(const std::string &Text, std::string *LogText = nullptr)
    {
        static int counter = 0;
        std::string logName = Path("log" + std::to_string(++counter) + ".txt");
        inputtest::Log log(logName);
        Write(Path("romsmith.cfg"), Text);
        _VudSetArchivePath(dir_.Path().c_str());
        VudFreeConfigList(&list_);
        uint32_t status = VudReadConfigFile(Path("romsmith.cfg").c_str(), &list_, VUD_CONFIG_KIND_TEXT);
        if (LogText != nullptr) {
            *LogText = log.Text();
        }
        return status;
    }
    const VUD_CONFIG_DEVICE &Entry(uint32_t Index = 0) const
    {
        return *static_cast<const VUD_CONFIG_DEVICE *>(VudListGetItemData(VudListGetNthItem(&list_, Index)));
    }
    static const VUD_CONFIG_PHY &Phy(const VUD_LIST &List, uint32_t Index)
    {
        return *static_cast<const VUD_CONFIG_PHY *>(VudListGetItemData(VudListGetNthItem(&List, Index)));
    }

    TempDirectory dir_;
    VUD_LIST list_;
};

std::string Device(const std::string &Lines) { return "BEGIN DEVICE\n" + Lines + "END DEVICE\n"; }

TEST_F(ConfigFileTest, NewestVersionIsReadFieldByField)
{
    std::string text = "; generated\nCONFIG VERSION: 1.26.0\nCURRENT FAMILY: 4.5.6\n" +
                       Device("\tDEVICENAME: Tarvo Adapter X\n"
                              "\tVENDOR: 8086\n\tDEVICE: 1572 1583\n\tREVISION: 0x02\n"
                              "\tREPLACES: 80000A5B 80000a5c\n\tEEPID: 80001000\n"
                              "\tNVM IMAGE: nvm.bin\n\tOROM IMAGE: orom.flb\n\tEEPROM MAP: map.txt\n"
                              "\tNETLIST IMAGE: net.bin\n\tNETLIST VERSION: 1.2.0x10.4\n\tNETLIST TYPE: 3\n"
                              "\tCURRENT GFID: 1-22-333-4444\n\tGFID EXACT: TRUE\n"
                              "\tCIVD: 1.2.3\n\tPXE:\n\tEFI: NONE\n\tISCSI: 2.3.4\n"
                              "\tIMAGE DOWNGRADE: TRUE\n\tSKIP PHY: TRUE\n\tMODE: RecoveryDevices\n"
                              "\tPBA: G12345-001\n\tRESET TYPE: PHY HICR\n\tFEATURES: DOUBLE_REBOOT_GPIO2\n"
                              "\tPRESERVATION: MANUFACTURING DEFAULTS\n\tVERSION COMPARE: FW\n"
                              "\tFUSES_REVOKE_SIGROT: TRUE\n"
                              "\tBEGIN PHY: ID=1A, FAMILY=2\n\t\tIMAGE: phy.bin\n\t\tUTILITY IMAGE: phy2.bin\n"
                              "\t\tVERSION: 1.2.3.4.5\n\tEND PHY\n"
                              "\tPHY IMAGE: phy2.bin 7\n\tPHY VERSION: 9.8.7 phy2.bin\n\tPHY DOWNGRADE: TRUE\n"
                              "\tBEGIN IDEEPROM: ID=3\n\t\tIMAGE: id.bin\n\t\tVERSION: 1.0x2.010.4\n\tEND IDEEPROM\n") +
                       Device("\tVENDOR: 8086\n\tDEVICE: 10FB\n\tSUBVENDOR: 1028\n\tSUBDEVICE: 1F\n");
    ASSERT_EQ(Read(text), 0u);
    ASSERT_EQ(VudListGetSize(&list_), 2u);
    const VUD_CONFIG_DEVICE &e = Entry();
    EXPECT_STREQ(e.Name, "Tarvo Adapter X");
    ASSERT_EQ(e.VendorCount, 1u);
    EXPECT_EQ(e.VendorIds[0], 0x8086);
    ASSERT_EQ(e.DeviceCount, 2u);
    EXPECT_EQ(e.DeviceIds[1], 0x1583);
    EXPECT_EQ(e.Revision, 2);
    // EEPID joins a REPLACES list of 1 to 127 entries.
    ASSERT_EQ(e.ReplacesCount, 3u);
    EXPECT_EQ(e.Replaces[1], 0x80000A5Cu);
    EXPECT_EQ(e.Replaces[2], 0x80001000u);
    EXPECT_EQ(e.ETrackId, 0x80001000u);
    EXPECT_EQ(std::string(e.NvmImagePath), Path("nvm.bin"));
    EXPECT_EQ(std::string(e.OromImagePath), Path("orom.flb"));
    EXPECT_EQ(std::string(e.EepromMapPath), Path("map.txt"));
    EXPECT_EQ(e.NetlistVersionMinor, 2u);
    EXPECT_EQ(e.NetlistVersionBuild, 16u);
    EXPECT_EQ(e.NetlistVersionRevision, 4);
    EXPECT_EQ(e.NetlistType, 3u);
    EXPECT_EQ(e.NetlistTypeSet, 1);
    EXPECT_EQ(e.CurrentGfid.Set, 1);
    EXPECT_EQ(e.CurrentGfid.Groups[3], 0x4444);
    EXPECT_EQ(e.CurrentGfid.Groups[4], 0);
    EXPECT_EQ(e.OriginalGfid.Set, 0);
    EXPECT_EQ(e.GfidExact, 1);
    EXPECT_EQ(e.Civd, 0x01000203u);
    const uint8_t any[4] = {0xFF, 0xFF, 0xFF, 0xFF}, none[4] = {0, 0, 0, 0}, iscsi[4] = {2, 3, 4, 0};
    EXPECT_EQ(std::memcmp(e.OromVersions[VUD_CONFIG_OROM_PXE], any, 4), 0);
    EXPECT_EQ(std::memcmp(e.OromVersions[VUD_CONFIG_OROM_EFI], none, 4), 0);
    EXPECT_EQ(std::memcmp(e.OromVersions[VUD_CONFIG_OROM_ISCSI], iscsi, 4), 0);
    EXPECT_EQ(std::memcmp(e.OromVersions[VUD_CONFIG_OROM_FCODE], none, 4), 0);
    const uint8_t family[4] = {4, 5, 6, 0};
    EXPECT_EQ(std::memcmp(e.CurrentFamily, family, 4), 0);
    EXPECT_EQ(e.ImageDowngrade, 1);
    EXPECT_EQ(e.SkipPhy, 1);
    EXPECT_EQ(e.Mode, VUD_CONFIG_MODE_RECOVERY);
    EXPECT_STREQ(e.Pba, "G12345-001");
    EXPECT_EQ(e.ResetType, 0x03u);
    EXPECT_EQ(e.Features, 0x04u);
    EXPECT_EQ(e.Preservation, VUD_CONFIG_PRESERVE_MANUFACTURING);
    EXPECT_EQ(e.VersionCompare, VUD_CONFIG_VERSION_COMPARE_FW);
    EXPECT_EQ(e.RevokeSigRot, 1);
    ASSERT_EQ(VudListGetSize(&e.PhyList), 2u);
    const VUD_CONFIG_PHY &section = Phy(e.PhyList, 0);
    EXPECT_EQ(section.Id, 0x1Au);
    EXPECT_EQ(section.Family, 2);
    EXPECT_EQ(std::string(section.ImagePath), Path("phy.bin"));
    EXPECT_EQ(std::string(section.UtilityImagePath), Path("phy2.bin"));
    EXPECT_EQ(section.Version[4], 5u);
    EXPECT_EQ(section.Defined, 1);
    EXPECT_EQ(section.Downgrade, 1);
    const VUD_CONFIG_PHY &line = Phy(e.PhyList, 1);
    EXPECT_EQ(line.Id, 0xFFFFFFFFu);
    EXPECT_EQ(line.Family, 7);
    EXPECT_EQ(line.Version[0], 9u);
    EXPECT_EQ(line.Version[2], 7u);
    EXPECT_EQ(line.Defined, 1);
    ASSERT_EQ(VudListGetSize(&e.IdEepromList), 1u);
    const VUD_CONFIG_PHY &id = Phy(e.IdEepromList, 0);
    EXPECT_EQ(id.Id, 3u);
    EXPECT_EQ(id.Version[1], 2u);
    EXPECT_EQ(id.Version[2], 8u);  // leading zero: octal
    // The second section keeps its own defaults.
    const VUD_CONFIG_DEVICE &second = Entry(1);
    EXPECT_EQ(second.SubVendorIds[0], 0x1028);
    EXPECT_EQ(second.SubDeviceIds[0], 0x1F);
    EXPECT_EQ(second.Revision, 0xFF);
    EXPECT_EQ(second.Mode, 3);
    EXPECT_EQ(second.SlotNumber, 0xFFFFFFFFu);
    EXPECT_EQ(VudListGetSize(&second.PhyList), 0u);
    EXPECT_EQ(std::memcmp(second.CurrentFamily, family, 4), 0);
}

// A PHY section needs no utility image: the section is read and kept, and
// its absence is only noted as information.
TEST_F(ConfigFileTest, PlainPhySectionNeedsNoUtilityImage)
{
    std::string log;
    ASSERT_EQ(Read("CONFIG VERSION: 1.26.0\n" + Device("VENDOR: 8086\nDEVICE: 1589\nSUBVENDOR: 8086\nSUBDEVICE: 0\n"
                                                        "BEGIN PHY\nIMAGE: phy.bin\nVERSION: 3.19.1.2.1\nEND PHY\n"),
                   &log),
              0u)
        << log;
    ASSERT_EQ(VudListGetSize(&list_), 1u);
    const VUD_CONFIG_DEVICE &e = Entry();
    ASSERT_EQ(VudListGetSize(&e.PhyList), 1u);
    const VUD_CONFIG_PHY &section = Phy(e.PhyList, 0);
    EXPECT_EQ(std::string(section.ImagePath), Path("phy.bin"));
    EXPECT_EQ(std::string(section.UtilityImagePath), "");
    EXPECT_EQ(section.Defined, 1);
    EXPECT_EQ(section.Id, 0xFFFFFFFFu);
    EXPECT_EQ(std::vector<uint32_t>(section.Version, section.Version + VUD_CONFIG_PHY_VERSION_PARTS),
              (std::vector<uint32_t>{3, 19, 1, 2, 1}));
    EXPECT_NE(log.find("Config file line 10: UTILITY is not defined in PHY section.\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("Error:"), std::string::npos) << log;
}

TEST_F(ConfigFileTest, OlderVersionsAreRead)
{
    std::string log;
    // 1.0.0: CURRENT VERSION, EEPLAYOUT, SUBVENDOR and SUBDEVICE are required.
    ASSERT_EQ(Read("CURRENT VERSION: 1.0.0\n" + Device("VENDOR: 8086\nDEVICE: 105E\nSUBVENDOR: 8086\n"
                                                      "SUBDEVICE: 0\nEEPLAYOUT: J46\nEEP IMAGE: nvm.bin\n"
                                                      "EEP SETTINGS: settings.txt\n"),
                   &log),
              0u);
    EXPECT_NE(log.find("Warning: CURRENT VERSION is depreciated - use CONFIG VERSION instead.\n\n"),
              std::string::npos);
    EXPECT_EQ(Entry().EepromLayout, 7u);
    // The user-settings file is not looked for, only prefixed.
    EXPECT_EQ(std::string(Entry().EepSettingsPath), Path("settings.txt"));

    // 1.10.1 sits between 1.10.0 and 1.11.0.
    ASSERT_EQ(Read("CONFIG VERSION: 1.10.1\n" + Device("VENDOR: 8086\nDEVICE: 1572\nREPLACES: 00000001\n"
                                                      "FEATURES: DOUBLE_REBOOT_GPIO5\n")),
              0u);
    EXPECT_EQ(Entry().Features, 0x20u);

    // 1.15.0 accepts more than one ID.
    ASSERT_EQ(Read("CONFIG VERSION: 1.15.0\n" + Device("VENDOR: 8086 8087\nDEVICE: 1572\nREPLACES: 00000001\n")), 0u);
    EXPECT_EQ(Entry().VendorCount, 2u);
}

TEST_F(ConfigFileTest, EverySupportedVersionIsRead)
{
    std::vector<std::string> versions = {"1.0.0", "1.10.1"};
    for (int minor = 2; minor <= 26; minor++) {
        versions.push_back("1." + std::to_string(minor) + ".0");
    }
    for (const std::string &version : versions) {
        int minor = std::stoi(version.substr(2));
        std::string lines = "DEVICENAME: Adapter " + version + "\nVENDOR: 8086\nDEVICE: 1572\nREVISION: 1\n"
                            "EEP IMAGE: nvm.bin\nRESET TYPE: REBOOT\n";
        // Older files name the subsystem and the EEPROM layout; newer ones the images they replace.
        lines += minor <= 4 ? "SUBVENDOR: 1028\nSUBDEVICE: 1F\n" : "REPLACES: 80000A5B\n";
        if (minor <= 5) {
            lines += "EEPLAYOUT: Q64\n";
        }
        if (minor >= 2) {
            lines += "EEPROM MAP: map.txt\n";
        }
        if (minor >= 7) {
            lines += "PHY IMAGE: phy.bin\n";
        }
        if (minor >= 16) {
            lines += "NETLIST IMAGE: net.bin\nNETLIST TYPE: 2\n";
        }
        if (minor >= 21) {
            lines += "BEGIN IDEEPROM\nIMAGE: id.bin\nEND IDEEPROM\n";
        }
        std::string head = version == "1.0.0" ? "CURRENT VERSION: " : "CONFIG VERSION: ";
        std::string log;
        ASSERT_EQ(Read(head + version + "\n" + Device(lines), &log), 0u) << version << "\n" << log;
        ASSERT_EQ(VudListGetSize(&list_), 1u) << version;
        const VUD_CONFIG_DEVICE &e = Entry();
        EXPECT_EQ(std::string(e.Name), "Adapter " + version);
        EXPECT_EQ(e.VendorIds[0], 0x8086) << version;
        EXPECT_EQ(e.DeviceIds[0], 0x1572) << version;
        EXPECT_EQ(e.Revision, 1) << version;
        EXPECT_EQ(std::string(e.EepImagePath), Path("nvm.bin")) << version;
        EXPECT_EQ(e.ResetType, 0x08u) << version;
        EXPECT_EQ(e.ReplacesCount, minor <= 4 ? 0u : 1u) << version;
        EXPECT_EQ(e.SubVendorCount, minor <= 4 ? 1u : 0u) << version;
        EXPECT_EQ(e.EepromLayout, minor <= 5 ? 2u : 0u) << version;
        EXPECT_EQ(std::string(e.EepromMapPath), minor >= 2 ? Path("map.txt") : std::string()) << version;
        EXPECT_EQ(VudListGetSize(&e.PhyList), minor >= 7 ? 1u : 0u) << version;
        EXPECT_EQ(e.NetlistTypeSet, minor >= 16 ? 1 : 0) << version;
        EXPECT_EQ(VudListGetSize(&e.IdEepromList), minor >= 21 ? 1u : 0u) << version;
    }
    for (const char *version : {"1.1.0", "1.27.0", "2.0.0", "1.10.2"}) {
        std::string log;
        EXPECT_EQ(Read(std::string("CONFIG VERSION: ") + version + "\n" +
                           Device("VENDOR: 1\nDEVICE: 2\nREPLACES: 00000001\n"),
                       &log),
                  2u)
            << version;
        EXPECT_NE(log.find("Not supported config file version."), std::string::npos) << version;
    }
}

TEST_F(ConfigFileTest, ValueWordsFollowTheirRules)
{
    struct Case {
        const char *line;
        uint32_t resetType;
        uint32_t replacesCount;
    } cases[] = {
        {"RESET TYPE: REBOOT PHY\n", 0x08, 1},
        {"RESET TYPE: POWER REBOOT\n", 0x20, 1},
        {"RESET TYPE: PHY HICR\n", 0x03, 1},
        {"RESET TYPE: NONE REBOOT\n", 0, 1},
        {"RESET TYPE: DELAYED_REBOOT BMC\n", 0x44, 1},
    };
    for (const Case &test : cases) {
        ASSERT_EQ(Read("CONFIG VERSION: 1.17.0\n" + Device(std::string("VENDOR: 1\nDEVICE: 2\nREPLACES: 00000001\n") +
                                                          test.line)),
                  0u)
            << test.line;
        EXPECT_EQ(Entry().ResetType, test.resetType) << test.line;
    }
    // EEPID without REPLACES leaves the list empty.
    ASSERT_EQ(Read("CONFIG VERSION: 1.17.0\n" +
                   Device("VENDOR: 1\nDEVICE: 2\nSUBVENDOR: 3\nSUBDEVICE: 4\nEEPID: 12345678\nNVM IMAGE: nvm.bin\n")),
              0u);
    EXPECT_EQ(Entry().ReplacesCount, 0u);
}

TEST_F(ConfigFileTest, BrokenFilesGiveTheirMessages)
{
    const std::string ids = "VENDOR: 8086\nDEVICE: 1572\nREPLACES: 00000001\n";
    struct Case {
        std::string text;
        const char *message;
    } cases[] = {
        {"CONFIG VERSION: 1.26.0\n" + Device(ids + "BOGUS: 1\n"), "Error:   Unknown keyword 'BOGUS' in line 6.\n"},
        {"CONFIG VERSION: 1.1.0\n" + Device(ids), "Error:   Config file line 1: Not supported config file version.\n"},
        {"CONFIG VERSION: 1.26\n" + Device(ids),
         "Error:   Config file line 1: Incorrect format of 'CONFIG VERSION'.\n"},
        {Device(ids), "Error:   Cannot find markup 'CONFIG VERSION' with correct format.\n"},
        {"CONFIG VERSION: 1.0.0\n" + Device(ids + "SUBVENDOR: 1\nSUBDEVICE: 2\nEEPLAYOUT: Q61\n"),
         "Error:   Keyword 'CONFIG VERSION' is invalid for this file version (1.0.0). The keyword is supported from "
         "1.2.0.\n"},
        {"CONFIG VERSION: 1.10.1\n" + Device(ids + "PHY DOWNGRADE: TRUE\n"),
         "Error:   Keyword 'PHY DOWNGRADE' is invalid for this file version (1.10.1). The keyword is supported from "
         "1.11.0.\n"},
        {"CONFIG VERSION: 1.26.0\n" + Device("VENDOR: 8086\nREPLACES: 00000001\n"),
         "Error:   Keyword 'DEVICE' is required.\n"},
        {"CONFIG VERSION: 1.4.0\n" + Device(ids + "EEPLAYOUT: Q61\n"), "Error:   Keyword 'SUBVENDOR' is required.\n"},
        {"CONFIG VERSION: 1.26.0\n" + Device(ids + "REVISION: 1FF\n"),
         "Error:   Value record for keyword 'REVISION' is incorrect.\n"},
        {"CONFIG VERSION: 1.26.0\n" + Device(ids + "SKIP OROM: true\n"),
         "Error:   Incorrect value record for keyword 'SKIP OROM'.\n"},
        {"CONFIG VERSION: 1.26.0\n" + Device("VENDOR: 80861\nDEVICE: 1\nREPLACES: 00000001\n"),
         "Error:   Config file line 3: Incorrect format of 'VENDOR'.\n"},
        {"CONFIG VERSION: 1.14.0\n" + Device("VENDOR: 8086 8087\nDEVICE: 1\nREPLACES: 00000001\n"),
         "Error:   This file version (1.14.0) does not support more than one entry in VENDOR, DEVICE, SUBVENDOR and "
         "SUBDEVICE keywords.\n"},
        {"CONFIG VERSION: 1.26.0\n" + Device("VENDOR: 1\nDEVICE: 1\nREPLACES: 0000001\n"),
         "Error:   Config file line 5: Incorrect format of 'REPLACES'.\n"},
        {"CONFIG VERSION: 1.26.0\n" + Device("VENDOR: 1\nDEVICE: 1\nSUBVENDOR: 1\n"),
         "Error:   SUBVENDOR and SUBDEVICE are required both to be present or both to be removed from config file.\n"},
        {"CONFIG VERSION: 1.26.0\n" + Device("VENDOR: 1\nDEVICE: 1\n"),
         "Error:   Config file should contain REPLACES keyword or combination of SUBVENDOR and SUBDEVICE keywords.\n"},
        {"CONFIG VERSION: 1.26.0\nBEGIN DEVICE\n" + ids, "Error:   Missing end of section declaration.\n"},
        {"CONFIG VERSION: 1.26.0\n" + Device(ids) + "DEVICENAME: x\n", "Error:   Unknown keyword 'DEVICENAME' in line 7.\n"},
        {"CONFIG VERSION: 1.26.0\n" + Device(ids + "NVM IMAGE: absent.bin\n"),
         "Error:   Config file line 6: File does not exist: '"},
        {"CONFIG VERSION: 1.26.0\n" + Device(ids + "PHY VERSION: 1.2.3 phy.bin\n"),
         "Error:   Config file line 7: Incorrect definition of PHY IMAGE ("},
        {"CONFIG VERSION: 1.26.0\n" + Device(ids + "PHY VERSION: 1.256.3 phy.bin\n"),
         "Error:   Config file line 6: Incorrect format of PHY version value.\n"},
        {"CONFIG VERSION: 1.26.0\n" + Device(ids + "RESET TYPE: LINK\n"),
         "Error:   Config file line 6: Link reset is not supported in this version of the Romsmith tool. Please use "
         "version 1.32.19.0 or older with this config file.\n"},
        {"CONFIG VERSION: 1.16.0\n" + Device(ids + "RESET TYPE: DELAYED_REBOOT\n"),
         "Error:   Reset type 'DELAYED_REBOOT' is supported from config file version 1.17.0.\n"},
        {"CONFIG VERSION: 1.9.0\n" + Device(ids + "FEATURES: DOUBLE_REBOOT_GPIO2\n"),
         "Error:   Config file line 6: 'FEATURES' value is incorrect for this configuration file version (1.9.0).\n"},
        {"CONFIG VERSION: 1.26.0\n" + Device(ids + "PBA: 12345\n"), "Error:   Config file line 6: 'PBA' size incorrect.\n"},
        {"CONFIG VERSION: 1.26.0\n" + Device(ids + "PBA: 1234567890\n"),
         "Error:   Config file line 6: 'PBA' format incorrect.\n"},
        {"CONFIG VERSION: 1.26.0\n" + Device(ids + "MODE: Update\n"), "Error:   Config file line 6: 'MODE' value incorrect.\n"},
        {"CONFIG VERSION: 1.26.0\n" + Device(ids + "CIVD: 1.2\n"), "Error:   Config file line 6: Incorrect format of 'CIVD'.\n"},
        {"CONFIG VERSION: 1.26.0\n" + Device(ids + "PXE: x\n"),
         "Error:   Config file line 6: Incorrect format of version value.\n"},
        {"CONFIG VERSION: 1.26.0\n" + Device(ids + "CURRENT GFID: 1-12345\n"),
         "Error:   Config file line 6: GFID value incorrect.\n"},
        {"CONFIG VERSION: 1.26.0\n" + Device(ids + "PRESERVATION: SOME\n"),
         "Error:   Config file line 6: 'PRESERVATION' value incorrect.\n"},
        {"CONFIG VERSION: 1.26.0\n" + Device(ids + "VERSION COMPARE: NVM\n"),
         "Error:   Config file line 6: 'VERSION COMPARE' value incorrect. Allowed values: FW\n"},
        {"CONFIG VERSION: 1.26.0\n" + Device(ids + "NETLIST TYPE: 1 2\n"),
         "Error:   Config file line 6: NETLIST TYPE value incorrect.\n"},
        {"CONFIG VERSION: 1.26.0\n" + Device(ids + "BEGIN PHY\nDOWNGRADE: TRUE\nEND PHY\n"),
         "Error:   Config file line 8: IMAGE is not defined in PHY section.\n"},
        {"CONFIG VERSION: 1.26.0\n" + Device(ids + "EEPID: 1234\n"),
         "Error:   Config file line 6: Incorrect format of 'EEPID'.\n"},
        {"CONFIG VERSION: 1.26.0\n" + Device(ids + "NVM IMAGE:\n"), "Error:   Value for keyword 'NVM IMAGE' is required.\n"},
        {"CONFIG VERSION: 1.26.0\n" + Device(ids + ": 1\n"), "Error:   Read config file error. Incorrect line 6.\n"},
        {"CONFIG VERSION: 1.26.0\n" + Device(ids + "BEGIN PHY:\nIMAGE: phy.bin\nEND PHY\n"),
         "Error:   Unknown keyword 'IMAGE: phy.bin' in line 7.\n"},
    };
    for (const Case &test : cases) {
        std::string log;
        EXPECT_EQ(Read(test.text, &log), 2u) << test.text;
        EXPECT_NE(log.find(test.message), std::string::npos) << test.text << "\n---\n" << log;
        EXPECT_EQ(VudListGetSize(&list_), 0u) << test.text;
    }
}

// The four bytes of an option-ROM or family version as one number, first byte highest.
uint64_t FourBytes(const uint8_t *Field)
{
    return (uint64_t{Field[0]} << 24) | (uint64_t{Field[1]} << 16) | (uint64_t{Field[2]} << 8) | Field[3];
}

// Every number of a version keyword must fit the field it is kept in: an int
// field takes -2^31..2^31-1 as before, a byte or 16-bit field its own width
// (signed or unsigned). A larger number is the keyword's format error, never
// a wrapped value (4294967297 once read as 1). Signs and blanks before a
// number, and text after the third "%d" number, are taken as they always were.
TEST_F(ConfigFileTest, VersionNumbersMustFitTheirField)
{
    // Where a keyword's line goes (before the DEVICE section or in it, with
    // the lines it needs) and the field that keeps its value.
    struct Keyword {
        bool global;
        const char *before;
        const char *after;
        uint64_t (*kept)(const VUD_CONFIG_DEVICE &);
    };
    const Keyword civd = {false, "CIVD: ", "\n", [](const VUD_CONFIG_DEVICE &E) -> uint64_t { return E.Civd; }};
    const Keyword pxe = {false, "PXE: ", "\n",
                         [](const VUD_CONFIG_DEVICE &E) { return FourBytes(E.OromVersions[VUD_CONFIG_OROM_PXE]); }};
    const Keyword family = {true, "CURRENT FAMILY: ", "\n",
                            [](const VUD_CONFIG_DEVICE &E) { return FourBytes(E.CurrentFamily); }};
    const Keyword netlistMajor = {false, "NETLIST IMAGE: net.bin\nNETLIST TYPE: 1\nNETLIST VERSION: ", "\n",
                                  [](const VUD_CONFIG_DEVICE &E) -> uint64_t { return E.NetlistVersionMajor; }};
    const Keyword netlistRevision = {false, netlistMajor.before, "\n",
                                     [](const VUD_CONFIG_DEVICE &E) -> uint64_t { return E.NetlistVersionRevision; }};
    const Keyword netlistType = {false, "NETLIST IMAGE: net.bin\nNETLIST TYPE: ", "\n",
                                 [](const VUD_CONFIG_DEVICE &E) -> uint64_t { return E.NetlistType; }};
    const Keyword idEepromLast = {
        false, "BEGIN IDEEPROM\nIMAGE: id.bin\nVERSION: ", "\nEND IDEEPROM\n",
        [](const VUD_CONFIG_DEVICE &E) -> uint64_t { return Phy(E.IdEepromList, 0).Version[3]; }};
    struct Case {
        const Keyword *keyword;
        std::string value;
        const char *message;  // nullptr: accepted and kept as expected
        uint64_t expected;
    } cases[] = {
        {&civd, "1.2.3", nullptr, 0x01000203u},
        {&civd, "255.65535.255", nullptr, 0xFFFFFFFFu},
        {&civd, "+1. +2.3x", nullptr, 0x01000203u},
        {&civd, "-1.0.0", nullptr, 0xFF000000u},
        {&civd, "0.-1.0", nullptr, 0x00FFFF00u},
        {&civd, "4294967297.26.0", "Incorrect format of 'CIVD'.\n", 0},
        {&civd, "256.0.0", "Incorrect format of 'CIVD'.\n", 0},
        {&civd, "0.65536.0", "Incorrect format of 'CIVD'.\n", 0},
        {&civd, "0.0.256", "Incorrect format of 'CIVD'.\n", 0},
        {&civd, "2147483648.0.0", "Incorrect format of 'CIVD'.\n", 0},
        {&civd, "-129.0.0", "Incorrect format of 'CIVD'.\n", 0},
        {&pxe, "255.0.255", nullptr, 0xFF00FF00u},
        {&pxe, "-1.2.3", nullptr, 0xFF020300u},
        {&pxe, "1.256.3", "Incorrect format of version value.\n", 0},
        {&pxe, "4294967297.2.3", "Incorrect format of version value.\n", 0},
        {&pxe, "1.2.99999999999999999999", "Incorrect format of version value.\n", 0},
        {&family, "255.1.0", nullptr, 0xFF010000u},
        {&family, "4294967300.5.6", "Incorrect format of 'CURRENT FAMILY'.\n", 0},
        {&family, "4.5.256", "Incorrect format of 'CURRENT FAMILY'.\n", 0},
        {&netlistMajor, "2147483647.0.0.0", nullptr, 2147483647u},
        {&netlistMajor, "0x7FFFFFFF.0.0.0", nullptr, 2147483647u},
        {&netlistMajor, "-2147483648.0.0.0", nullptr, 0x80000000u},
        {&netlistMajor, "-1.0.0.0", nullptr, 0xFFFFFFFFu},
        {&netlistMajor, "+7. 0.0.0", nullptr, 7u},
        {&netlistMajor, "2147483648.0.0.0", "NETLIST VERSION value incorrect.\n", 0},
        {&netlistMajor, "4294967297.0.0.0", "NETLIST VERSION value incorrect.\n", 0},
        {&netlistMajor, "0x80000000.0.0.0", "NETLIST VERSION value incorrect.\n", 0},
        {&netlistMajor, "-2147483649.0.0.0", "NETLIST VERSION value incorrect.\n", 0},
        {&netlistRevision, "1.2.3.65535", nullptr, 0xFFFFu},
        {&netlistRevision, "1.2.3.-1", nullptr, 0xFFFFu},
        {&netlistRevision, "1.2.3.65536", "NETLIST VERSION value incorrect.\n", 0},
        {&netlistType, "2147483647", nullptr, 2147483647u},
        {&netlistType, "+3", nullptr, 3u},
        {&netlistType, "2147483648", "NETLIST TYPE value incorrect.\n", 0},
        {&netlistType, "4294967299", "NETLIST TYPE value incorrect.\n", 0},
        {&idEepromLast, "1.2.3.2147483647", nullptr, 2147483647u},
        {&idEepromLast, "1.2.3.2147483648", "ID EEPROM VERSION value incorrect.\n", 0},
        {&idEepromLast, "1.2.3.4294967297", "ID EEPROM VERSION value incorrect.\n", 0},
    };

    const std::string ids = "VENDOR: 8086\nDEVICE: 1572\nREPLACES: 00000001\nOROM IMAGE: orom.flb\n";
    for (const Case &test : cases) {
        const Keyword &keyword = *test.keyword;
        std::string line = keyword.before + test.value + keyword.after;
        SCOPED_TRACE(line);
        std::string log;
        uint32_t status = Read("CONFIG VERSION: 1.26.0\n" + (keyword.global ? line : std::string()) +
                                   Device(ids + (keyword.global ? std::string() : line)),
                               &log);
        if (test.message != nullptr) {
            EXPECT_EQ(status, 2u);
            EXPECT_NE(log.find("Error:   Config file line "), std::string::npos) << log;
            EXPECT_NE(log.find(test.message), std::string::npos) << log;
            EXPECT_EQ(VudListGetSize(&list_), 0u);
            continue;
        }
        ASSERT_EQ(status, 0u) << log;
        EXPECT_EQ(keyword.kept(Entry()), test.expected);
    }
}

TEST_F(ConfigFileTest, DuplicateKeywordKeepsTheLastValue)
{
    std::string log;
    ASSERT_EQ(Read("CONFIG VERSION: 1.26.0\n" +
                       Device("VENDOR: 1\nDEVICE: 2\nREPLACES: 00000001\nREVISION: 1\nREVISION: 2\n") +
                       Device("VENDOR: 3\nDEVICE: 4\nREPLACES: 00000002\n"),
                   &log),
              0u);
    EXPECT_EQ(Entry().Revision, 2);
    EXPECT_EQ(Entry(1).Revision, 0xFF);
    EXPECT_NE(log.find("Warning: Found duplicated keyword in configuration file: 'REVISION' - using last found value.\n"),
              std::string::npos)
        << log;
    // Two DEVICE sections are not duplicates.
    EXPECT_EQ(log.find("'BEGIN DEVICE' - using"), std::string::npos);
}

TEST_F(ConfigFileTest, MissingFileAndOtherKinds)
{
    inputtest::Log log(Path("log.txt"));
    EXPECT_EQ(VudReadConfigFile(Path("none.cfg").c_str(), &list_, VUD_CONFIG_KIND_TEXT), 2u);
    EXPECT_TRUE(log.Has("Error:   Can't open config file '" + Path("none.cfg") + "'.\n"));
    EXPECT_EQ(VudReadConfigFile(Path("none.cfg").c_str(), &list_, 2), 1u);
}

}  // namespace
