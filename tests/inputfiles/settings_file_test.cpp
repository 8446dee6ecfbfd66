// The NVM settings file: Write and Modify command lines, the value rules,
// and the statuses of broken files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "inputfiles_support.h"
#include "vud_settings_file.h"

namespace {

using inputtest::Write;

// Each Read replaces the list of the read before it, and Item and Values look into the latest one.
// References taken from them do not outlive the next Read.
class NvmSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { inputtest::ResetLibrary(); }
    void TearDown() override
    {
        // The list may still be null here, when no read has produced one; the release function
        // takes that, as it also does in the first Read of a test.
        _VudFreeNvmSettingsList(list_);
        inputtest::ResetLibrary();
    }
    // Wraps command lines in the headings a valid file needs, so that only the lines under test
    // can cause a refusal. Each line must bring its own line break, or the END TLV after it would
    // run into it.
    static std::string File(const std::string &Lines)
    {
        return "EEPROM MAP FILE VERSION: 2.0.0\nBEGIN OVERWRITE\n  BEGIN TLV\n" + Lines + "  END TLV\nEND OVERWRITE\n";
    }
    // Writes the text as the settings file, reads it into list_ and gives the reader's status,
    // with the log if asked for. The log is opened before the read so that it catches the reader's
    // messages.
    uint32_t Read(const std::string &Text, std::string *LogText = nullptr)
    {
        // Static, so the number goes on rising over the reads and each one logs to a file of its
        // own name.
        static int counter = 0;
        inputtest::Log log(dir_.Path() + "/log" + std::to_string(++counter) + ".txt");
        Write(dir_.Path() + "/settings.txt", Text);
        _VudFreeNvmSettingsList(list_);
        // The reader refuses a reference that already points to a list with status 101, so the
        // freed pointer must be cleared before the next call.
        list_ = nullptr;
        uint32_t status = _VudReadNvmSettingsFile((dir_.Path() + "/settings.txt").c_str(), &list_);
        if (LogText != nullptr) {
            *LogText = log.Text();
        }
        return status;
    }
    // The index must be below the size of the list; nothing here checks it, so a test asserts the
    // size first.
    const VUD_NVM_SETTINGS_ITEM &Item(uint32_t Index) const
    {
        return *static_cast<const VUD_NVM_SETTINGS_ITEM *>(VudListGetItemData(VudListGetNthItem(list_, Index)));
    }
    std::vector<uint16_t> Values(uint32_t Index) const
    {
        const VUD_NVM_SETTINGS_ITEM &item = Item(Index);
        return std::vector<uint16_t>(item.Values, item.Values + item.WordCount);
    }

    TempDirectory dir_;
    VUD_LIST *list_ = nullptr;
};

TEST_F(NvmSettingsTest, WriteAndModifyCommands)
{
    // The lines cover the accepted spellings. Type, offset and mask are hexadecimal with or
    // without a prefix, in either case, and a tab or no blank at all may stand before the colon.
    // Values are decimal unless prefixed, but in the last line the prefix of the first value also
    // covers "0002" and "0003".
    ASSERT_EQ(Read(File("    120 4 : 0x0001 0x0002\n"
                        "    0x121 0X6 00FF : 0x12\n"
                        "    122\t8: 1   2 65535\n"
                        "    123 A:0x1\n"
                        "    124 2 F : 7\n"
                        "    125 0 : 0x0001 0002 0003\n")),
              0u);
    ASSERT_NE(list_, nullptr);
    ASSERT_EQ(VudListGetSize(list_), 6u);
    EXPECT_EQ(Item(0).Command, VUD_NVM_SETTINGS_WRITE);
    EXPECT_EQ(Item(0).TlvType, 0x120);
    EXPECT_EQ(Item(0).Offset, 4);
    EXPECT_EQ(Values(0), (std::vector<uint16_t>{1, 2}));
    EXPECT_EQ(Item(1).Command, VUD_NVM_SETTINGS_MODIFY);
    EXPECT_EQ(Item(1).TlvType, 0x121);
    EXPECT_EQ(Item(1).Mask, 0xFF);
    EXPECT_EQ(Values(1), (std::vector<uint16_t>{0x12}));
    EXPECT_EQ(Values(2), (std::vector<uint16_t>{1, 2, 65535}));
    // An offset followed directly by ":" is a Write.
    EXPECT_EQ(Item(3).Command, VUD_NVM_SETTINGS_WRITE);
    EXPECT_EQ(Values(3), (std::vector<uint16_t>{1}));
    EXPECT_EQ(Values(4), (std::vector<uint16_t>{7}));  // decimal without the prefix
    EXPECT_EQ(Values(5), (std::vector<uint16_t>{1, 2, 3}));
}

TEST_F(NvmSettingsTest, BadCommandLinesFailTheRead)
{
    // A command line and the message it must log. Single hexadecimal values may be short, as "0x1"
    // is accepted elsewhere, but a series such as "0x1 0x2" is refused because each needs four
    // digits. A mask allows one value only, and FFFFF is refused as it needs 20 bits where a word
    // has 16.
    struct Case {
        const char *line;
        const char *message;
    } cases[] = {
        {"120 4 : 0x1 0x2\n", "Error:   Failed to update NVM settings. Buffer is not word aligned.\n"},
        {"120 4 : 0x0001 0002 0x0003\n", "Error:   Failed to update NVM settings. Invalid parameters for selected command.\n"},
        {"120 4 : 0x0001 0x0002 0003\n", "Error:   Failed to update NVM settings. Invalid parameters for selected command.\n"},
        {"120 4 : 65536\n", "Error:   Failed to update NVM settings. Invalid parameters for selected command.\n"},
        {"120 4 : 1 65536\n", "Error:   Failed to update NVM settings. Buffer is not word aligned.\n"},
        {"120 4 F : 1 2\n", "Error:   Failed to update NVM settings. Invalid parameters for selected command.\n"},
        {"120 4 FFFFF : 1\n", "Error:   Failed to update NVM settings. Size of value or mask exceeds size of word.\n"},
        {"12345 4 : 1\n", "Error:   Failed to update NVM settings. TLV type out of scope.\n"},
        {"120 12345 : 1\n", "Error:   Failed to update NVM settings. Offset out of TLV range.\n"},
        {"120 4 F : 0x10000\n", "Error:   Failed to update NVM settings. Size of value or mask exceeds size of word.\n"},
        {"120 4 :\n", "Error:   Failed to update NVM settings. Invalid parameters for selected command.\n"},
        {"12G 4 : 1\n", "Error:   Failed to update NVM settings. Invalid parameters for selected command.\n"},
    };
    for (const Case &test : cases) {
        std::string log;
        // Lines run in both passes: the version pass reports the line's status.
        EXPECT_EQ(Read(File(std::string("    ") + test.line), &log), 43u) << test.line;
        EXPECT_NE(log.find(test.message), std::string::npos) << test.line << "\n---\n" << log;
    }
    // A head without the separator.
    EXPECT_EQ(Read(File("    120 4 F 1\n")), 43u);
    // A colon straight after the type leaves no offset in the head, so the second colon does not
    // rescue the line.
    EXPECT_EQ(Read(File("    120:4 : 1\n")), 43u);
}

TEST_F(NvmSettingsTest, VersionsAndFiles)
{
    std::string log;
    EXPECT_EQ(Read("EEPROM MAP FILE VERSION: 1.0.0\n", &log), 104u);
    size_t unsupported = log.find("Error:   Unsupported EEPROM MAP version.\n");
    size_t missing = log.find("Error:   Cannot find markup 'EEPROM MAP FILE VERSION' with correct format.\n");
    EXPECT_NE(unsupported, std::string::npos) << log;
    EXPECT_NE(missing, std::string::npos) << log;
    // The order matters too: the version line is refused first, and only then does the search for
    // a usable one report that it found none.
    EXPECT_LT(unsupported, missing);
    // The long numbers test for overflow. Cut to 32 bits, 4294967298 would become 2 and 4294967296
    // would become 0, so both versions would pass as the supported 2.0.0.
    for (const char *version : {"2.0", "4294967298.0.0", "2.4294967296.0"}) {
        SCOPED_TRACE(version);
        EXPECT_EQ(Read(std::string("EEPROM MAP FILE VERSION: ") + version + "\n", &log), 104u);
        EXPECT_NE(log.find("Error:   NVM Settings file line 1: Incorrect format of 'EEPROM MAP FILE VERSION'.\n"),
                  std::string::npos);
    }
    // A failure of the real pass (TLV outside OVERWRITE is unknown) keeps the items before it.
    EXPECT_EQ(Read("EEPROM MAP FILE VERSION: 2.0.0\nBEGIN OVERWRITE\nBEGIN TLV\n1 2 : 3\nEND TLV\nEND OVERWRITE\n"
                   "END TLV\n"),
              130u);
    // The reference must be empty, the path given.
    VUD_LIST dummy;
    // The list behind this pointer is not initialized, so the reader must refuse the reference
    // without looking into it.
    VUD_LIST *set = &dummy;
    EXPECT_EQ(_VudReadNvmSettingsFile((dir_.Path() + "/settings.txt").c_str(), &set), 101u);
    VUD_LIST *none = nullptr;
    EXPECT_EQ(_VudReadNvmSettingsFile(nullptr, &none), 101u);
    inputtest::Log open(dir_.Path() + "/open.txt");
    // The status 104 also shows that the refused call above left the reference null; otherwise
    // this one would end with 101.
    EXPECT_EQ(_VudReadNvmSettingsFile((dir_.Path() + "/absent.txt").c_str(), &none), 104u);
    EXPECT_TRUE(open.Has("Error:   Can't open NVM settings file '" + dir_.Path() + "/absent.txt'.\n"));
}

TEST_F(NvmSettingsTest, UnclosedSectionFailsTheVersionPass)
{
    std::string log;
    // END OVERWRITE is left out. The command itself is good, so the open section at the end of the
    // file is the only reason for the refusal.
    const std::string text = "EEPROM MAP FILE VERSION: 2.0.0\nBEGIN OVERWRITE\nBEGIN TLV\n1 2 : 3\nEND TLV\n";
    EXPECT_EQ(Read(text, &log), 104u);
    EXPECT_NE(log.find("Error:   Section closed incorrectly.\n"), std::string::npos);
}

}  // namespace
