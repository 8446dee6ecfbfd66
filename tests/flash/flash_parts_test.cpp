#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "flash_test_folder.h"
#include "kepflashparts.h"

namespace {
bool Contains(const std::string &text, const std::string &part) { return text.find(part) != std::string::npos; }

class FlashPartFile : public ::testing::Test {
protected:
    void TearDown() override { KepDisableExternalFlashTable(); }
    FlashTestFolder folder_;
};

const char kGoodLine[] = "bf4b, 4194304, 4096, 65536, Test Part, 1, c7, 20, d8, 3, ad, 5006, 1\n";
} // namespace

TEST(FlashPartTable, HoldsItsRowsInOrder)
{
    const KEP_FLASH_PART *parts = _KepGetBuiltInFlashParts();
    struct Row {
        uint32_t Index;
        uint16_t Id;
        uint32_t Size, Small, Large;
        const char *Name;
        uint32_t Strategy;
        uint8_t Chip, SmallErase, LargeErase, Read, Program;
        uint16_t WriteEnable;
        uint8_t Unprotect;
    } rows[] = {
        {0, 0xFDFD, 0, 0x1000, 0x10000, "Generic JEDEC Flash", 0, 0xC7, 0x20, 0xD8, 0x03, 0x02, 0x0006, 1},
        {11, 0x1F27, 0x10000, 0, 0x8000, "Atmel 45DB321", 0, 0xC7, 0x50, 0x81, 0x03, 0x82, 0x0006, 0},
        {43, 0xBF41, 0x200000, 0x1000, 0x1000A, "SST 25VF016B", 1, 0xC7, 0x20, 0xD8, 0x0B, 0xAD, 0x5006, 1},
        {47, 0xBF80, 0x100000, 0x1000, 0x8000, "SST 25VF080", 1, 0x60, 0x20, 0x52, 0, 0xAF, 0x5006, 1},
        {59, 0x1C30, 0, 0x1000, 0x10000, "EON EN25Q  Family", 2, 0xC7, 0x20, 0xD8, 0x03, 0x02, 0x0006, 1},
        {65, 0xFEFE, 0, 0x1000, 0, "40G Protected Flash", 2, 0xC7, 0x20, 0, 0x03, 0x02, 0x0000, 0},
        {66, 0xC840, 0x1000000, 0x1000, 0x10000, "GigaDevice GD25Q127C", 2, 0xC7, 0x20, 0xD8, 0x03, 0x02, 0x0006, 1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.Index);
        const KEP_FLASH_PART &p = parts[row.Index];
        EXPECT_EQ(row.Id, p.FlashId);
        EXPECT_EQ(row.Size, p.FlashSize);
        EXPECT_EQ(row.Small, p.SmallSectorSize);
        EXPECT_EQ(row.Large, p.LargeSectorSize);
        EXPECT_STREQ(row.Name, p.PartName);
        EXPECT_EQ(row.Strategy, p.WriteStrategy);
        EXPECT_EQ(row.Chip, p.ChipEraseOpcode);
        EXPECT_EQ(row.SmallErase, p.SmallSectorEraseOpcode);
        EXPECT_EQ(row.LargeErase, p.LargeSectorEraseOpcode);
        EXPECT_EQ(row.Read, p.ReadOpcode);
        EXPECT_EQ(row.Program, p.ProgramOpcode);
        EXPECT_EQ(row.WriteEnable, p.WriteEnableOpcodes);
        EXPECT_EQ(row.Unprotect, p.Unprotect);
    }
    // Exactly 67 rows: the last one is the GigaDevice part and every row has a name.
    EXPECT_EQ(67u, KEP_FLASH_PART_COUNT);
    for (uint32_t i = 0; i < KEP_FLASH_PART_COUNT; i++) {
        ASSERT_NE(nullptr, parts[i].PartName) << i;
        EXPECT_LE(parts[i].WriteStrategy, 2u) << i;
    }
}

TEST(FlashPartTable, LookupTakesTheFirstEqualIdAndFallsBackToTheGenericRecord)
{
    const KEP_FLASH_PART *record = nullptr;
    uint16_t id = 0xBF00; // listed once, as a protected SST part
    EXPECT_TRUE(KepFindFlashPart(&id, &record));
    EXPECT_STREQ("Protected SST Flash", record->PartName);
    EXPECT_EQ(0xBF00, id);

    id = 0xEF40;
    EXPECT_TRUE(KepFindFlashPart(&id, &record));
    EXPECT_STREQ("Winbond W25Q Family", record->PartName);

    id = 0x1234;
    EXPECT_FALSE(KepFindFlashPart(&id, &record));
    EXPECT_EQ(0xFDFD, id);
    EXPECT_EQ(&_KepGetBuiltInFlashParts()[0], record);

    id = 0xFDFD; // the generic record itself is a table row
    EXPECT_TRUE(KepFindFlashPart(&id, &record));
    EXPECT_STREQ("Generic JEDEC Flash", record->PartName);
}

TEST_F(FlashPartFile, LoadsPartsAndLooksThemUpAfterTheBuiltInTable)
{
    ASSERT_TRUE(folder_.Ok());
    folder_.WriteFile("fparts.txt", std::string("; my parts\n\n   \t\n") + kGoodLine +
                                        "\tef40, 65536, 4096, 65536, Shadowed, 0, c7, 20, d8, 3, 2, 6, 0 trailing words\n"
                                        "1234, 1048576, 0, 32768,   Long Name With Spaces  , 2, 0, 0, 52, 0b, 2, 6, 0");
    ASSERT_EQ(KEP_SUCCESS, KepEnableExternalFlashTable());
    uint32_t count = 0;
    ASSERT_NE(nullptr, _KepGetExternalFlashTable(&count));
    EXPECT_EQ(3u, count);
    EXPECT_TRUE(Contains(folder_.DebugText(), "External Tables size is 3\n"));

    const KEP_FLASH_PART *record = nullptr;
    uint16_t id = 0xBF4B;
    ASSERT_TRUE(KepFindFlashPart(&id, &record));
    EXPECT_STREQ("Test Part", record->PartName);
    EXPECT_EQ(0x400000u, record->FlashSize);
    EXPECT_EQ(4096u, record->SmallSectorSize);
    EXPECT_EQ(65536u, record->LargeSectorSize);
    EXPECT_EQ(1u, record->WriteStrategy);
    EXPECT_EQ(0xC7, record->ChipEraseOpcode);
    EXPECT_EQ(0x20, record->SmallSectorEraseOpcode);
    EXPECT_EQ(0xD8, record->LargeSectorEraseOpcode);
    EXPECT_EQ(0x03, record->ReadOpcode);
    EXPECT_EQ(0xAD, record->ProgramOpcode);
    EXPECT_EQ(0x5006, record->WriteEnableOpcodes);
    EXPECT_EQ(1, record->Unprotect);

    id = 0x1234; // the name keeps its inner and trailing blanks, not the leading ones
    ASSERT_TRUE(KepFindFlashPart(&id, &record));
    EXPECT_STREQ("Long Name With Spaces  ", record->PartName);

    id = 0xEF40; // a built-in record always wins
    ASSERT_TRUE(KepFindFlashPart(&id, &record));
    EXPECT_STREQ("Winbond W25Q Family", record->PartName);

    KepDisableExternalFlashTable();
    EXPECT_EQ(nullptr, _KepGetExternalFlashTable(&count));
    EXPECT_EQ(0u, count);
    id = 0xBF4B;
    EXPECT_FALSE(KepFindFlashPart(&id, &record));
}

TEST_F(FlashPartFile, NumbersUpTo32BitsAreTaken)
{
    ASSERT_TRUE(folder_.Ok());
    folder_.WriteFile("fparts.txt", "0x0000ffff, 4294967295, 0004096, +65536, Wide, 0, 0xFFFFFFFF, 20, d8, 3, 2, "
                                    "0000000000000006, 0\n");
    ASSERT_EQ(KEP_SUCCESS, KepEnableExternalFlashTable());
    const KEP_FLASH_PART *record = nullptr;
    uint16_t id = 0xFFFF;
    ASSERT_TRUE(KepFindFlashPart(&id, &record));
    EXPECT_STREQ("Wide", record->PartName);
    // Size, sectors, chip erase (cut to a byte) and write-enable pair.
    const std::vector<uint32_t> taken = {record->FlashSize, record->SmallSectorSize, record->LargeSectorSize,
                                         record->ChipEraseOpcode, record->WriteEnableOpcodes};
    EXPECT_EQ((std::vector<uint32_t>{0xFFFFFFFFu, 4096u, 65536u, 0xFFu, 0x0006u}), taken);
    KepDisableExternalFlashTable();
}

TEST_F(FlashPartFile, OnlyCommentsGiveAnEmptyTable)
{
    folder_.WriteFile("fparts.txt", "; nothing\n\n  ; indented comment\n");
    ASSERT_EQ(KEP_SUCCESS, KepEnableExternalFlashTable());
    uint32_t count = 7;
    _KepGetExternalFlashTable(&count);
    EXPECT_EQ(0u, count);
    const KEP_FLASH_PART *record = nullptr;
    uint16_t id = 0xBF4B;
    EXPECT_FALSE(KepFindFlashPart(&id, &record));
    EXPECT_STREQ("Generic JEDEC Flash", record->PartName);
}

TEST_F(FlashPartFile, AMissingFileIsReported)
{
    uint32_t count = 5;
    EXPECT_EQ(KEP_STATUS_FILE_DOES_NOT_EXIST, _KepLoadExternalFlashTable(nullptr, &count));
    EXPECT_EQ(0u, count);
    EXPECT_EQ(KEP_STATUS_FILE_DOES_NOT_EXIST, KepEnableExternalFlashTable());
    EXPECT_TRUE(Contains(folder_.DebugText(), "The file can not be open\n"));
    EXPECT_EQ(nullptr, _KepGetExternalFlashTable(nullptr));
}

TEST_F(FlashPartFile, ABadLineIsRefusedWithItsNumberAndNothingOfTheFileIsKept)
{
    std::string fortyNine(49, 'N');
    struct Case {
        std::string Line;
        KEP_STATUS Status;
        const char *Message;
    } cases[] = {
        {"bf4b, 4194304, 4096, 65536, Bad, 3, c7, 20, d8, 3, 2, 6, 1", KEP_INVALID_PARAMETER,
         "Error: In line 4 in the file the External Flash Table: Strategy.\n3 Aborting table load\n"},
        {"bf4b, 4194304, 4096, 65536, Bad, 0, c7, 20, d8, 3, 2, 6, 2", KEP_INVALID_PARAMETER,
         "Error: In line 4 in txt file the External Flash Table:Unprotect is out of bounds.\n2 Aborting table load\n"},
        {"bf4b, 4194304, 4096, 65536, Bad, 0, c7, 20, d8, 3, 2, 6", KEP_STATUS_FLASH_DEVICES_FILE_INCORRECT,
         "Error: In line 4 of the txt file has been incorrectly read.\nThere are 12 parameters have been read and "
         "should be read 13\n"},
        {"bf4b, 4194304, 4096, 65536, " + fortyNine + "XXXXXXXXXXX, 0, c7, 20, d8, 3, 2, 6, 0",
         KEP_STATUS_FLASH_DEVICES_FILE_INCORRECT,
         "Error: In line 4 of the txt file has been incorrectly read.\nThere are 5 parameters have been read and "
         "should be read 13\n"},
        {"zz", KEP_STATUS_FLASH_DEVICES_FILE_INCORRECT,
         "Error: In line 4 of the txt file has been incorrectly read.\nThere are 0 parameters have been read and "
         "should be read 13\n"},
        // Numbers too large for 32 bits end the scan where they stand.
        {"100000000, 4194304, 4096, 65536, Bad, 0, c7, 20, d8, 3, 2, 6, 0", KEP_STATUS_FLASH_DEVICES_FILE_INCORRECT,
         "Error: In line 4 of the txt file has been incorrectly read.\nThere are 0 parameters have been read and "
         "should be read 13\n"},
        {"bf4b, 4294967296, 4096, 65536, Bad, 0, c7, 20, d8, 3, 2, 6, 0", KEP_STATUS_FLASH_DEVICES_FILE_INCORRECT,
         "Error: In line 4 of the txt file has been incorrectly read.\nThere are 1 parameters have been read and "
         "should be read 13\n"},
        {"bf4b, 4194304, 4096, 65536, Bad, 0, c7, 20, d8, 3, 2, 6, " + std::string(40, '9'),
         KEP_STATUS_FLASH_DEVICES_FILE_INCORRECT,
         "Error: In line 4 of the txt file has been incorrectly read.\nThere are 12 parameters have been read and "
         "should be read 13\n"},
        {"bf4b, 4194304, 4096, 65536, Bad, 0, c7, 20, d8, 3, 2, 0x1ffffffff, 0", KEP_STATUS_FLASH_DEVICES_FILE_INCORRECT,
         "Error: In line 4 of the txt file has been incorrectly read.\nThere are 11 parameters have been read and "
         "should be read 13\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Line);
        folder_.ClearDebugText();
        folder_.WriteFile("fparts.txt", std::string("; parts\n") + kGoodLine + "\n" + c.Line + "\n" + kGoodLine);
        uint32_t count = 0;
        EXPECT_EQ(c.Status, _KepLoadExternalFlashTable(nullptr, &count));
        EXPECT_EQ(1u, count); // the good line before the bad one
        EXPECT_EQ(c.Status, KepEnableExternalFlashTable());
        EXPECT_TRUE(Contains(folder_.DebugText(), c.Message)) << folder_.DebugText();
        EXPECT_EQ(nullptr, _KepGetExternalFlashTable(&count));
        EXPECT_EQ(0u, count);
    }
}

TEST_F(FlashPartFile, AFailedLoadLeavesTheTableInForceUntouched)
{
    folder_.WriteFile("fparts.txt", kGoodLine);
    ASSERT_EQ(KEP_SUCCESS, KepEnableExternalFlashTable());
    folder_.WriteFile("fparts.txt", std::string(kGoodLine) + kGoodLine + "broken line\n");
    EXPECT_EQ(KEP_STATUS_FLASH_DEVICES_FILE_INCORRECT, KepEnableExternalFlashTable());
    uint32_t count = 0;
    const KEP_EXTERNAL_FLASH_PART *table = _KepGetExternalFlashTable(&count);
    ASSERT_NE(nullptr, table);
    EXPECT_EQ(1u, count);
    EXPECT_STREQ("Test Part", table[0].PartName);
}

TEST_F(FlashPartFile, ASecondPassWithMoreLinesThanCountedFails)
{
    folder_.WriteFile("fparts.txt", std::string(kGoodLine) + kGoodLine);
    KEP_EXTERNAL_FLASH_PART entries[1];
    uint32_t count = 1;
    EXPECT_EQ(KEP_STATUS_FLASH_DEVICES_FILE_INCORRECT, _KepLoadExternalFlashTable(entries, &count));
    EXPECT_EQ(1u, count);
    EXPECT_STREQ("Test Part", entries[0].PartName);
    EXPECT_TRUE(Contains(folder_.DebugText(),
                         "Error: The second function call has a larger number (1) of good lines than current (1)\n"));
}
