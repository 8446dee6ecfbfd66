// The debug dumps the readers write after their real pass: the lines of a
// configuration entry, an NVM settings command and the EEPROM map records,
// and list nodes without data.
#include <gtest/gtest.h>

#include <string>

#include "inputfiles_support.h"
#include "vud_config_file.h"
#include "vud_eepmap_file.h"
#include "vud_log_dump.h"
#include "vud_settings_file.h"

namespace {

using inputtest::Write;

class InputDumpTest : public ::testing::Test {
protected:
    void SetUp() override { inputtest::ResetLibrary(); }
    void TearDown() override { inputtest::ResetLibrary(); }
    std::string Path(const std::string &Name) const { return dir_.Path() + "/" + Name; }

    // Runs the step with the debug print on and gives back what was logged.
    template <typename Step> std::string Logged(uint32_t Mask, Step step)
    {
        static int counter = 0;
        inputtest::Log log(Path("log" + std::to_string(++counter) + ".txt"));
        VudSetDebugMaskForTest(Mask);
        step();
        return log.Text();
    }
    static bool Has(const std::string &Text, const std::string &Part) { return Text.find(Part) != std::string::npos; }

    TempDirectory dir_;
};

TEST_F(InputDumpTest, ConfigurationEntriesAfterASuccessfulRead)
{
    Write(Path("phy.bin"), "x");
    Write(Path("id.bin"), "x");
    const std::string text = "CONFIG VERSION: 1.26.0\nBEGIN DEVICE\n"
                             "\tDEVICENAME: Tarvo X\n\tVENDOR: 8086\n\tDEVICE: 1572 1583\n"
                             "\tREPLACES: 80000A5B\n\tEEPID: 80001000\n\tCIVD: 1.2.3\n\tISCSI: 2.3.4\n"
                             "\tPBA: G12345-001\n\tRESET TYPE: PHY HICR\n\tSKIP PHY: TRUE\n"
                             "\tBEGIN PHY: ID=1A, FAMILY=2\n\t\tIMAGE: " +
                             Path("phy.bin") +
                             "\n\t\tVERSION: 1.2.3.4.5\n\tEND PHY\n"
                             "\tBEGIN IDEEPROM: ID=3\n\t\tIMAGE: " +
                             Path("id.bin") +
                             "\n\tEND IDEEPROM\n"
                             "END DEVICE\nBEGIN DEVICE\n\tVENDOR: 8086\n\tDEVICE: 10FB\n\tSUBVENDOR: 1028\n\tSUBDEVICE: 1F\nEND DEVICE\n";
    Write(Path("romsmith.cfg"), text);
    VUD_LIST list;
    VudListInitialize(&list);
    std::string log = Logged(VUD_DEBUG_PRINT, [&] {
        EXPECT_EQ(_VudReadConfigFileText(Path("romsmith.cfg").c_str(), &list), 0u);
    });
    VudFreeConfigList(&list);
    EXPECT_TRUE(Has(log, "[0]: Tarvo X\n"
                         "\tConnectionName:  \n"
                         "\tVendor:          8086\n"
                         "\tDevice:          1572 1583\n"
                         "\tSubVendor:      \n"
                         "\tSubDevice:      \n"
                         "\tRevision:        FF\n"
                         "\tSlotNumber:      FFFFFFFF\n"
                         "\tBusNumber:       FF\n"
                         "\tDeviceNumber:    FF\n"
                         "\tFunctionNumber:  0\n"
                         "\tMacAddress:      000000000000\n"
                         "\tCIVD:            1.2.3 [0x1000203]\n"
                         "\tDevice CIVD:     0.0.0 [0x0]\n"
                         "\tPXE:             0.0.0.0\n"
                         "\tEFI:             0.0.0.0\n"
                         "\tEFI AARCH:       0.0.0.0\n"
                         "\tISCSI:           2.3.4.0\n"
                         "\tFCOE:            0.0.0.0\n"
                         "\tSMCLP:           0.0.0.0\n"
                         "\tFCODE:           0.0.0.0\n"
                         "\tMode:            3\n"
                         "\tPBA:             G12345-001\n"
                         "\tNVM Image:       \n"
                         "\tEEP Image:       \n"
                         "\tOROM Image:      \n"
                         "\tNVM map:         \n"
                         "\tETrackId:        80001000\n"
                         "\tETrackIdReplace: 0x80000A5B 0x80001000 \n"
                         "\tPHY:             0\n"
                         "\t  Id:            0x1A\n"
                         "\t  Family:        0x2\n"
                         "\t  Image:         " +
                             Path("phy.bin") +
                             "\n"
                             "\t  Utility Image: \n"
                             "\t  Downgrade:     0\n"
                             "\t  Version:       1.2.3.4.5\n"
                             "\tID EEPROM:       0\n"
                             "\t  Id:            0x3\n"
                             "\t  Image:         " +
                             Path("id.bin") +
                             "\n"
                             "\t  Downgrade:     0\n"
                             "\t  Version:       0.0.0.0.0\n"
                             "\tImageDowngrade:  0\n"
                             "\tOromDowngrade:   0\n"
                             "\tSkip OROM:       0\n"
                             "\tSkip PHY:        1\n"
                             "\tReset type:      3\n"
                             "\tDevice features: 0\n"
                             "\tNVM action:      0\n"
                             "\tEEP action:      0\n"
                             "\tOROM action:     0\n"
                             "\tPHY action:      0\n"
                             "[1]: \n"
                             "\tConnectionName:  \n"
                             "\tVendor:          8086\n"
                             "\tDevice:          10FB\n"
                             "\tSubVendor:       1028\n"
                             "\tSubDevice:       1F\n"))
        << log;

    // Without the debug print, or after a failed read, nothing is dumped.
    Write(Path("bad.cfg"), "CONFIG VERSION: 1.26.0\nBEGIN DEVICE\n\tVENDOR: 8086\n\tDEVICE: XYZW1\nEND DEVICE\n");
    log = Logged(VUD_DEBUG_PRINT, [&] { EXPECT_EQ(_VudReadConfigFileText(Path("bad.cfg").c_str(), &list), 2u); });
    VudFreeConfigList(&list);
    EXPECT_FALSE(Has(log, "[0]: ")) << log;
    log = Logged(0, [&] { EXPECT_EQ(_VudReadConfigFileText(Path("romsmith.cfg").c_str(), &list), 0u); });
    VudFreeConfigList(&list);
    EXPECT_FALSE(Has(log, "[0]: ")) << log;
}

TEST_F(InputDumpTest, NvmSettingsCommands)
{
    Write(Path("settings.txt"), "EEPROM MAP FILE VERSION: 2.0.0\nBEGIN OVERWRITE\n  BEGIN TLV\n"
                                "    120 4 : 0x0001 0x00A2\n    120 6 00FF : 0x12\n"
                                "  END TLV\nEND OVERWRITE\n");
    VUD_LIST *list = nullptr;
    std::string log = Logged(VUD_DEBUG_PRINT, [&] {
        EXPECT_EQ(_VudReadNvmSettingsFile(Path("settings.txt").c_str(), &list), 0u);
    });
    _VudFreeNvmSettingsList(list);
    EXPECT_TRUE(Has(log, "NvmSettingsList item #0:\n"
                         "\tCmd:        Write\n"
                         "\tType:       0x120\n"
                         "\tOffset:     0x4\n"
                         "\tMask:       0x0\n"
                         "\tWordsCount: 2\n"
                         "\t0x1 0xA2 \n"
                         "NvmSettingsList item #1:\n"
                         "\tCmd:        Modify\n"
                         "\tType:       0x120\n"
                         "\tOffset:     0x6\n"
                         "\tMask:       0xFF\n"
                         "\tWordsCount: 1\n"
                         "\t0x12 \n"))
        << log;
}

TEST_F(InputDumpTest, EepromMapRecordsOfEachType)
{
    Write(Path("map.txt"), "EEPROM MAP FILE VERSION: 1.1.0\n"
                           "BEGIN PRESERVE\n"
                           "  BEGIN POINTER\n    1A 2 FF00 1\n  END POINTER\n"
                           "  BEGIN VPD\n    ALL\n  END VPD\n"
                           "END PRESERVE\n"
                           "BEGIN OVERWRITE\n"
                           "  BEGIN VPD\n    BEGIN WRITE\n      PN: new part\n      V2:\n    END WRITE\n  END VPD\n"
                           "  BEGIN TLV\n    11A 4: 1 0x2 FFFF3\n  END TLV\n"
                           "END OVERWRITE\n");
    VUD_LIST list;
    VudListInitialize(&list);
    std::string log = Logged(VUD_DEBUG_PRINT, [&] {
        EXPECT_EQ(_VudReadNvmMapFile(Path("map.txt").c_str(), &list), 0u);
    });
    _VudFreeNvmMapList(&list);
    EXPECT_TRUE(Has(log, "-> 0:\n"
                         "\tId: \t\tVUD_NVMMAP_ID_PRESERVE [1]\n"
                         "\tType: \t\tVUD_NVMMAP_RECORD_NVM [0]\n"
                         "\tNvm:\n"
                         "\tOffset: \t1, 0x1A, 0x2, 0x0\n"
                         "\tMask: \t\t0xFF00\n"
                         "\tSize: \t\t1\n"
                         "\tValue: \t\t0x0\n"))
        << log;
    EXPECT_TRUE(Has(log, "-> 1:\n"
                         "\tId: \t\tVUD_NVMMAP_ID_PRESERVE [1]\n"
                         "\tType: \t\tVUD_NVMMAP_RECORD_VPD [1]\n"
                         "\tVpd:\n"
                         "\tAccess: \t\tVUD_VPD_ALL [4]\n"
                         "\tKey: \t\t'  '\n"
                         "\tValue: \t\t''\n"
                         "-> 2:\n"
                         "\tId: \t\tVUD_NVMMAP_ID_OVERWRITE [3]\n"
                         "\tType: \t\tVUD_NVMMAP_RECORD_VPD [1]\n"
                         "\tVpd:\n"
                         "\tAccess: \t\tVUD_VPD_WRITE [2]\n"
                         "\tKey: \t\t'PN'\n"
                         "\tValue: \t\t'new part'\n"
                         "-> 3:\n"))
        << log;
    EXPECT_TRUE(Has(log, "-> 4:\n"
                         "\tId: \t\tVUD_NVMMAP_ID_OVERWRITE [3]\n"
                         "\tType: \t\tVUD_NVMMAP_RECORD_TLV [2]\n"
                         "\tTlv:\n"
                         "\tOffset: \t0x0004\n"
                         "\tLength: \t3\n"
                         "0x0001 0x0002 0xFFF3 \n"))
        << log;
    EXPECT_TRUE(Has(log, "\tAttribute: \t0x") && Has(log, "\tPreserveFunction: \t")) << log;
}

TEST_F(InputDumpTest, NodesWithoutData)
{
    VUD_NVM_SETTINGS_ITEM command = {};
    VUD_NVMMAP_ITEM record = {};
    VUD_LIST settings, map;
    VudListInitialize(&settings);
    VudListInitialize(&map);
    for (VUD_LIST *list : {&settings, &map}) {
        ASSERT_EQ(VudListAddItem(list, nullptr), 0u);
    }
    ASSERT_EQ(VudListAddItem(&settings, &command), 0u);
    ASSERT_EQ(VudListAddItem(&map, &record), 0u);
    std::string log = Logged(VUD_DEBUG_PRINT, [&] { VudDumpNvmSettingsList(&settings); });
    EXPECT_TRUE(Has(log, "List contains NULL data [")) << log;
    EXPECT_TRUE(Has(log, "NvmSettingsList item #0:\n\tCmd:        Write\n")) << log;
    log = Logged(VUD_DEBUG_PRINT, [&] { VudDumpNvmMapList(&map); });
    EXPECT_TRUE(Has(log, "List contains NULL data [")) << log;
    EXPECT_TRUE(Has(log, "-> 0:\n\tId: \t\tVUD_NVMMAP_ID_NONE [0]\n")) << log;
    // The configuration dump stops at the first node without data.
    log = Logged(VUD_DEBUG_PRINT, [&] { VudDumpConfigList(&map); });
    EXPECT_EQ(log, "");
    (void)VudListFree(&settings);
    (void)VudListFree(&map);
}

}  // namespace
