// The EEPROM map file: every section and data-line form read into items,
// and the broken files with their messages.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "inputfiles_support.h"
#include "vud_eepmap_file.h"

namespace {

using inputtest::Write;

class EepromMapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        inputtest::ResetLibrary();
        VudListInitialize(&list_);
    }
    void TearDown() override
    {
        _VudFreeNvmMapList(&list_);
        inputtest::ResetLibrary();
    }
    uint32_t Read(const std::string &Text, std::string *LogText = nullptr)
    {
        static int counter = 0;
        inputtest::Log log(dir_.Path() + "/log" + std::to_string(++counter) + ".txt");
        Write(dir_.Path() + "/map.txt", Text);
        _VudFreeNvmMapList(&list_);
        uint32_t status = _VudReadNvmMapFile((dir_.Path() + "/map.txt").c_str(), &list_);
        if (LogText != nullptr) {
            *LogText = log.Text();
        }
        return status;
    }
    const VUD_NVMMAP_ITEM &Item(uint32_t Index) const
    {
        return *static_cast<const VUD_NVMMAP_ITEM *>(VudListGetItemData(VudListGetNthItem(&list_, Index)));
    }

    TempDirectory dir_;
    VUD_LIST list_;
};

TEST_F(EepromMapTest, EverySectionAndLineForm)
{
    const std::string text = "EEPROM MAP FILE VERSION: 1.1.0\n"
                             "BEGIN PRESERVE\n"
                             "  BEGIN DIRECT\n    0x10 FFFF 3 ; words\n  END DIRECT\n"
                             "  BEGIN POINTER\n    1A 2 FF00 1\n  END POINTER\n"
                             "  BEGIN DOUBLE POINTER\n    1 2 3 F 12\n  END DOUBLE POINTER\n"
                             "  BEGIN VPD\n    PN\n    ALL\n    BEGIN READ\n      SN\n    END READ\n    V1\n  END VPD\n"
                             "  BEGIN TLV\n    120\n  END TLV\n"
                             "END PRESERVE\n"
                             "BEGIN VERIFICATION EXCLUDED\n  BEGIN DIRECT\n    20 1 1\n  END DIRECT\nEND VERIFICATION EXCLUDED\n"
                             "BEGIN OVERWRITE\n"
                             "  BEGIN DIRECT\n    30\n    31 : ABCD\n  END DIRECT\n"
                             "  BEGIN POINTER\n    5 6 : 7\n  END POINTER\n"
                             "  BEGIN VPD\n    BEGIN WRITE\n      PN: new part\n      V2:\n    END WRITE\n  END VPD\n"
                             "  BEGIN TLV\n    11A 4: 1 0x2 FFFF3\n  END TLV\n"
                             "END OVERWRITE\n";
    ASSERT_EQ(Read(text), 0u);
    ASSERT_EQ(VudListGetSize(&list_), 15u);
    const VUD_NVMMAP_NVM_BODY &direct = Item(0).Body.Nvm;
    EXPECT_EQ(Item(0).Id, VUD_NVMMAP_ID_PRESERVE);
    EXPECT_EQ(Item(0).Type, VUD_NVMMAP_RECORD_NVM);
    EXPECT_EQ(direct.LocationKind, VUD_NVMMAP_LOCATION_DIRECT);
    EXPECT_EQ(direct.FirstOffset, 0x10u);
    EXPECT_EQ(direct.Mask, 0xFFFFu);
    EXPECT_EQ(direct.Size, 3u);
    const VUD_NVMMAP_NVM_BODY &pointer = Item(1).Body.Nvm;
    EXPECT_EQ(pointer.LocationKind, VUD_NVMMAP_LOCATION_POINTER);
    EXPECT_EQ(pointer.FirstOffset, 0x1Au);
    EXPECT_EQ(pointer.SecondOffset, 2u);
    EXPECT_EQ(pointer.Mask, 0xFF00u);
    const VUD_NVMMAP_NVM_BODY &dpointer = Item(2).Body.Nvm;
    EXPECT_EQ(dpointer.ThirdOffset, 3u);
    EXPECT_EQ(dpointer.Mask, 0xFu);
    EXPECT_EQ(dpointer.Size, 12u);  // the count is decimal
    EXPECT_EQ(Item(3).Body.Vpd.Access, VUD_VPD_READ_WRITE);
    EXPECT_EQ(std::memcmp(Item(3).Body.Vpd.Keyword, "PN", 2), 0);
    EXPECT_EQ(Item(4).Body.Vpd.Access, VUD_VPD_ALL);
    EXPECT_EQ(Item(4).Body.Vpd.Keyword[0], 0);
    EXPECT_EQ(Item(5).Body.Vpd.Access, VUD_VPD_READ);
    EXPECT_EQ(Item(6).Body.Vpd.Access, VUD_VPD_READ_WRITE);  // back after END READ
    EXPECT_EQ(Item(7).Type, VUD_NVMMAP_RECORD_TLV);
    EXPECT_EQ(Item(7).Body.Tlv.Type, 0x120);
    EXPECT_EQ(Item(7).Body.Tlv.Count, 0);
    EXPECT_EQ(Item(8).Id, VUD_NVMMAP_ID_EXCLUDE);
    EXPECT_EQ(Item(9).Id, VUD_NVMMAP_ID_OVERWRITE);
    EXPECT_EQ(Item(9).Body.Nvm.Overwrite, 0);
    EXPECT_EQ(Item(10).Body.Nvm.Overwrite, 1);
    EXPECT_EQ(Item(10).Body.Nvm.OverwriteValue, 0xABCD);
    EXPECT_EQ(Item(11).Body.Nvm.SecondOffset, 6u);
    EXPECT_EQ(Item(11).Body.Nvm.OverwriteValue, 7);
    EXPECT_EQ(Item(12).Body.Vpd.Access, VUD_VPD_WRITE);
    EXPECT_STREQ(Item(12).Body.Vpd.ValueText, "new part");
    EXPECT_EQ(Item(13).Body.Vpd.ValueText, nullptr);
    EXPECT_EQ(std::memcmp(Item(13).Body.Vpd.Keyword, "V2", 2), 0);
    const VUD_NVMMAP_TLV_BODY &tlv = Item(14).Body.Tlv;
    EXPECT_EQ(tlv.Type, 0x11A);
    EXPECT_EQ(tlv.Offset, 4);
    ASSERT_EQ(tlv.Count, 3);
    EXPECT_EQ(tlv.Values[2], 0xFFF3);  // the low 16 bits
}

TEST_F(EepromMapTest, SixteenTlvValuesAreTheLimit)
{
    std::string values;
    for (int i = 0; i < 16; i++) {
        values += " " + std::to_string(i);
    }
    const std::string head = "EEPROM MAP FILE VERSION: 1.1.0\nBEGIN OVERWRITE\nBEGIN TLV\n1 0:";
    const std::string tail = "\nEND TLV\nEND OVERWRITE\n";
    ASSERT_EQ(Read(head + values + tail), 0u);
    EXPECT_EQ(Item(0).Body.Tlv.Count, 16);
    std::string log;
    EXPECT_EQ(Read(head + values + " 10" + tail, &log), 12u);
    EXPECT_NE(log.find("Error:   EEPROM map file line 4: Too many values to write to TLV.\n"), std::string::npos);
}

TEST_F(EepromMapTest, BrokenFilesGiveTheirMessages)
{
    const std::string v10 = "EEPROM MAP FILE VERSION: 1.0.0\n";
    const std::string v11 = "EEPROM MAP FILE VERSION: 1.1.0\n";
    struct Case {
        std::string text;
        const char *message;
    } cases[] = {
        {"EEPROM MAP FILE VERSION: 1.2.0\n", "Error:   Unsupported EEPROM MAP version.\n"},
        {"EEPROM MAP FILE VERSION: 1.1\n",
         "Error:   EEPROM map file line 1: Incorrect format of 'EEPROM MAP FILE VERSION'.\n"},
        {"EEPROM MAP FILE VERSION: 4294967297.1.0\n",
         "Error:   EEPROM map file line 1: Incorrect format of 'EEPROM MAP FILE VERSION'.\n"},
        {"BEGIN PRESERVE\nEND PRESERVE\n", "Error:   Cannot find markup 'EEPROM MAP FILE VERSION' with correct format.\n"},
        {v10 + "BEGIN PRESERVE\nBEGIN TLV\n12\nEND TLV\nEND PRESERVE\n",
         "Error:   Keyword 'BEGIN TLV' is invalid for this file version (1.0.0). The keyword is supported from 1.1.0.\n"},
        {v11 + "BEGIN OVERWRITE\nBEGIN DIRECT\n10 : 1FFFF\nEND DIRECT\nEND OVERWRITE\n",
         "Error:   EEPROM map file line 4: 'DIRECT' value incorrect.\n"},
        {v11 + "BEGIN PRESERVE\nBEGIN POINTER\n10 1 2\nEND POINTER\nEND PRESERVE\n",
         "Error:   EEPROM map file line 4: 'POINTER' value incorrect.\n"},
        {v11 + "BEGIN PRESERVE\nBEGIN DOUBLE POINTER\n1 2 3 4 5 6\nEND DOUBLE POINTER\nEND PRESERVE\n",
         "Error:   EEPROM map file line 4: 'DOUBLE POINTER' value incorrect.\n"},
        {v11 + "BEGIN PRESERVE\nBEGIN VPD\nPNX1\nEND VPD\nEND PRESERVE\n",
         "Error:   EEPROM map file line 4: VPD value incorrect.\n"},
        {v11 + "BEGIN PRESERVE\nBEGIN TLV\nXYZ\nEND TLV\nEND PRESERVE\n",
         "Error:   EEPROM map file line 4: Incorrect value.\n"},
        {v11 + "BEGIN OVERWRITE\nBEGIN TLV\n1 2: 3 G\nEND TLV\nEND OVERWRITE\n",
         "Error:   EEPROM map file line 4: Incorrect value in buffer to write.\n"},
        {v11 + "BEGIN PRESERVE\n10 FFFF 1\nEND PRESERVE\n", "Error:   Unknown keyword '10 FFFF 1' in line 3.\n"},
        {v11 + "BEGIN PRESERVE\nBEGIN DIRECT\n10 FFFF 1\nEND DIRECT\n", "Error:   Section closed incorrectly.\n"},
    };
    for (const Case &test : cases) {
        std::string log;
        EXPECT_EQ(Read(test.text, &log), 12u) << test.text;
        EXPECT_NE(log.find(test.message), std::string::npos) << test.text << "\n---\n" << log;
    }
}

// The offsets, mask and size of a location line are kept in 32 bits: a
// longer number is the section's value error, never a wrapped value. Signs
// stay refused.
TEST_F(EepromMapTest, LocationNumbersMustFitThirtyTwoBits)
{
    struct Case {
        const char *line;
        bool accepted;
        uint32_t offset, mask, size;
    } cases[] = {
        {"FFFFFFFF 0xFFFFFFFF 4294967295", true, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu},
        {"7FFFFFFF 1 2147483647", true, 0x7FFFFFFFu, 1u, 0x7FFFFFFFu},
        {"100000000 1 1", false, 0, 0, 0},
        {"10 1FFFFFFFF 1", false, 0, 0, 0},
        {"10 1 4294967296", false, 0, 0, 0},
        {"10 1 18446744073709551617", false, 0, 0, 0},
        {"10 1 -1", false, 0, 0, 0},
        {"+10 1 1", false, 0, 0, 0},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.line);
        std::string log;
        uint32_t status = Read(std::string("EEPROM MAP FILE VERSION: 1.1.0\nBEGIN PRESERVE\nBEGIN DIRECT\n") +
                                   test.line + "\nEND DIRECT\nEND PRESERVE\n",
                               &log);
        if (!test.accepted) {
            EXPECT_EQ(status, 12u);
            EXPECT_NE(log.find("Error:   EEPROM map file line 4: 'DIRECT' value incorrect.\n"), std::string::npos)
                << log;
            continue;
        }
        ASSERT_EQ(status, 0u) << log;
        ASSERT_EQ(VudListGetSize(&list_), 1u);
        const VUD_NVMMAP_NVM_BODY &direct = Item(0).Body.Nvm;
        EXPECT_EQ(direct.FirstOffset, test.offset);
        EXPECT_EQ(direct.Mask, test.mask);
        EXPECT_EQ(direct.Size, test.size);
    }
}

TEST_F(EepromMapTest, PartialListAndValidationOnly)
{
    // The TLV section fails only when PRESERVE closes in the real pass.
    const std::string text = "EEPROM MAP FILE VERSION: 1.0.0\nBEGIN PRESERVE\nBEGIN DIRECT\n10 FFFF 1\nEND DIRECT\n"
                             "BEGIN TLV\n5\nEND TLV\nEND PRESERVE\n";
    EXPECT_EQ(Read(text), 12u);
    EXPECT_EQ(VudListGetSize(&list_), 2u);
    Write(dir_.Path() + "/map.txt", text);
    EXPECT_EQ(_VudReadNvmMapFile((dir_.Path() + "/map.txt").c_str(), nullptr), 12u);
    inputtest::Log log(dir_.Path() + "/log.txt");
    EXPECT_EQ(_VudReadNvmMapFile((dir_.Path() + "/absent.txt").c_str(), nullptr), 12u);
    EXPECT_TRUE(log.Has("Error:   Can't open NVM map file '" + dir_.Path() + "/absent.txt'.\n"));
}

}  // namespace
