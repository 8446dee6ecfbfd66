// The markup engine on line-keyword files (configuration and messages modes):
// values of each type, version gating, required and unknown keywords,
// header sections, the DEVICE section rule and over-long lines.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "vud_markup_tables.h"

namespace {

using vudtest::kAny;
using vudtest::LogCapture;
using vudtest::MakeTable;

// Feeds short configuration and messages texts to the markup parser and checks the status, the
// stored values and the logged lines. Each fixture builds tables of keyword rows whose
// destinations are the variables the test reads afterwards, with nested sections reached through
// pointers to further tables. Parse goes over the text twice, first for the file version and then
// for the values, so section openings and handler calls count double. The version found in the
// first pass decides in the second which keywords are allowed or required. Configuration and
// messages files keep their versions in separate stores.
struct Values {
    char name[8];
    uint16_t vendor;
    uint16_t subVendor;
    uint16_t subDevice;
    uint32_t replaces;
    int32_t count;
    uint8_t flag;
    uint8_t enabled;
    uint32_t newKey;
    char oldKey[16];
    uint32_t phyId;
    uint16_t phyFamily;
    char phyImage[32];
};

// The table rows hold the addresses of these fields, so results have to land in one object that
// stays in place.
Values g_values;
std::vector<std::string> g_extra;
uint32_t g_devicesOpened = 0;
uint32_t g_phyHeadersOpened = 0;
// What ExtraHandler returns; a test sets it nonzero to see how the parser treats a failing
// handler.
uint32_t g_handlerStatus = 0;

uint32_t ExtraHandler(char **Value, uint32_t Count, void *)
{
    // Records a marker instead of failing when the call does not bring exactly one value, so a
    // wrong call shows up in the compared list.
    g_extra.push_back(Count == 1 && Value != nullptr && *Value != nullptr ? *Value : "<none>");
    return g_handlerStatus;
}

uint32_t BeginDevice(char **, uint32_t, void *)
{
    g_devicesOpened++;
    return 0;
}

uint32_t BeginPhy(char **Value, uint32_t Count, void *Destination)
{
    // A header section's opening handler is called without arguments.
    if (Value == nullptr && Count == 0 && Destination == nullptr) {
        g_phyHeadersOpened++;
    }
    // All ones stands for a missing attribute. The preset is written when the section opens,
    // before its attributes are read, so values from an earlier section or pass cannot remain.
    g_values.phyId = 0xFFFFFFFF;
    g_values.phyFamily = 0xFFFF;
    return 0;
}

class MarkupConfigTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        vudtest::ResetLibraryState();
        // Assigns in place, so the addresses stored in the rows stay valid.
        g_values = {};
        g_extra.clear();
        g_devicesOpened = 0;
        g_phyHeadersOpened = 0;
        g_handlerStatus = 0;
        // The tables are built from the innermost outwards, because each outer row takes the data
        // pointer of a finished inner vector. Adding rows to an inner table later could move its
        // storage and leave the outer row pointing at freed memory.
        phyHeader_ = MakeTable({
            {"ID", VUD_MARKUP_TYPE_HEX32, &g_values.phyId, 4},
            {"FAMILY", VUD_MARKUP_TYPE_HEX16, &g_values.phyFamily, 2},
            {"\n", VUD_MARKUP_TYPE_CLOSE_SECTION},
        });
        // The row without a keyword attaches the header table, which reads the attributes on the
        // opening line and closes at the line break.
        phy_ = MakeTable({
            {nullptr, VUD_MARKUP_TYPE_OPEN_SECTION, phyHeader_.data(), 0, {}, {}, {}, 0, nullptr, nullptr,
             VUD_MARKUP_KIND_HEADER},
            {"IMAGE", VUD_MARKUP_TYPE_TEXT, g_values.phyImage, sizeof(g_values.phyImage), {1, 12, 0}},
            {"END PHY", VUD_MARKUP_TYPE_CLOSE_SECTION},
        });
        // After destination and size, the three version triples are the first version that allows
        // the keyword, the first that requires it and the last that requires it; the number behind
        // them says whether a value must follow. OLDKEY, for example, is required from 1.0.0 to
        // 1.4.0, NEWKEY is allowed from 1.11.0, and VENDOR is required in every version from
        // 1.0.0.
        device_ = MakeTable({
            {"DEVICENAME", VUD_MARKUP_TYPE_TEXT, g_values.name, sizeof(g_values.name), {}, {}, {}, 1},
            {"VENDOR", VUD_MARKUP_TYPE_HEX16, &g_values.vendor, 2, {}, {1, 0, 0}, kAny, 1},
            {"SUBVENDOR", VUD_MARKUP_TYPE_HEX16, &g_values.subVendor, 2},
            {"SUBDEVICE", VUD_MARKUP_TYPE_HEX16, &g_values.subDevice, 2},
            {"REPLACES", VUD_MARKUP_TYPE_HEX32, &g_values.replaces, 4},
            {"COUNT", VUD_MARKUP_TYPE_INT32, &g_values.count, 4},
            {"FLAG", VUD_MARKUP_TYPE_HEX8, &g_values.flag, 1},
            {"ENABLED", VUD_MARKUP_TYPE_BOOL, &g_values.enabled, 1},
            {"NEWKEY", VUD_MARKUP_TYPE_HEX32, &g_values.newKey, 4, {1, 11, 0}},
            {"OLDKEY", VUD_MARKUP_TYPE_TEXT, g_values.oldKey, sizeof(g_values.oldKey), {}, {1, 0, 0}, {1, 4, 0}},
            {"IGNORED", VUD_MARKUP_TYPE_IGNORE, g_values.oldKey, 0},
            {"EXTRA", VUD_MARKUP_TYPE_HANDLER_TEXT, &g_extra, 0, {}, {}, {}, 0, "NEWKEY;COUNT", ExtraHandler},
            {"BEGIN PHY", VUD_MARKUP_TYPE_OPEN_SECTION, phy_.data(), 0, {1, 12, 0}, {}, {}, 0, nullptr, BeginPhy},
            {"END DEVICE", VUD_MARKUP_TYPE_CLOSE_SECTION},
        });
        top_ = MakeTable({
            {"CONFIG VERSION", VUD_MARKUP_TYPE_HANDLER_TEXT, &g_values, 0, {}, {}, {}, 0, nullptr,
             vudtest::FileVersionHandler},
            {"BEGIN DEVICE", VUD_MARKUP_TYPE_OPEN_SECTION, device_.data(), 0, {}, {}, {}, 0, nullptr, BeginDevice},
        });
    }
    void TearDown() override { vudtest::ResetLibraryState(); }

    // A configuration file of the version with one DEVICE section of the lines.
    static std::string File(const std::string &Version, const std::string &Lines)
    {
        return "; test configuration\nCONFIG VERSION: " + Version + "\nBEGIN DEVICE\n" + Lines + "END DEVICE\n";
    }
    static std::string Basic(const std::string &More = "")
    {
        return "DEVICENAME: nic\nVENDOR: 8086\nREPLACES: 0x1\n" + More;
    }
    uint32_t Parse(const std::string &Content)
    {
        return vudtest::ParseTwice(Content, top_.data(), VUD_MARKUP_MODE_CONFIG);
    }

    // The rows point into each other's storage, so all four vectors have to live as long as the
    // parsing does.
    std::vector<VUD_MARKUP> phyHeader_, phy_, device_, top_;
};

// Pins the size and three offsets of the record, so a field that is added, moved or resized ahead
// of them fails here at once.
TEST_F(MarkupConfigTest, RecordLayoutIsTheFixedOne)
{
    EXPECT_EQ(sizeof(VUD_MARKUP), 120u);
    EXPECT_EQ(offsetof(VUD_MARKUP, RequiredTo), 28u);
    EXPECT_EQ(offsetof(VUD_MARKUP, ValidTo), 52u);
    EXPECT_EQ(offsetof(VUD_MARKUP, ValueRequired), 84u);
}

TEST_F(MarkupConfigTest, ValuesOfEachTypeAreStored)
{
    std::string lines = Basic("COUNT: -42\nFLAG: 0xFF\nENABLED: TRUE ; comment\nIGNORED: whatever\n"
                              "OLDKEY:  old value  \nEXTRA:  some text \nSUBVENDOR: 0x1028\nSUBDEVICE: 1f\n");
    ASSERT_EQ(Parse(File("1.5.0", lines)), 0u);
    EXPECT_STREQ(g_values.name, "nic");
    // Hexadecimal types read 8086 as 0x8086 without any prefix; SUBVENDOR shows that the 0x form
    // works too.
    EXPECT_EQ(g_values.vendor, 0x8086);
    EXPECT_EQ(g_values.replaces, 1u);
    EXPECT_EQ(g_values.count, -42);
    EXPECT_EQ(g_values.flag, 0xFF);
    EXPECT_EQ(g_values.enabled, 1);
    EXPECT_STREQ(g_values.oldKey, "old value");
    EXPECT_EQ(g_values.subVendor, 0x1028);
    EXPECT_EQ(g_values.subDevice, 0x1F);
    // The handler runs in both passes and gets the trimmed text.
    EXPECT_EQ(g_extra, (std::vector<std::string>{"some text", "some text"}));
    // One section in the file, opened once in each pass.
    EXPECT_EQ(g_devicesOpened, 2u);
    uint32_t major = 0, minor = 0, build = 0;
    _VudGetFileVersion(&major, &minor, &build);
    // Packs the three parts into one number, so 1.5.0 becomes 1,000,000 + 5,000 + 0.
    EXPECT_EQ(major * 1000000 + minor * 1000 + build, 1005000u);
}

TEST_F(MarkupConfigTest, TextIsCutToTheDestination)
{
    ASSERT_EQ(Parse(File("1.5.0", "DEVICENAME: abcdefghijkl\nVENDOR: 1\nREPLACES: 2\n")), 0u);
    // The field has 8 bytes, so 7 of the 12 letters fit before the terminating zero. The cut is no
    // error.
    EXPECT_STREQ(g_values.name, "abcdefg");
}

// The values sit just outside what each type takes. Booleans are case-sensitive, so true fails
// where TRUE passes. 2147483648 is one above the 32-bit signed maximum, and COUNT takes decimal
// digits only. FLAG reads 100 as hexadecimal 256, too large for 8 bits, and SUBVENDOR reads 10000
// as 65536, too large for 16.
TEST_F(MarkupConfigTest, BadValuesFailWithTheirMessages)
{
    struct Case {
        const char *line;
        uint32_t status;
        const char *message;
    } cases[] = {
        {"ENABLED: true\n", 131, "Error:   Incorrect value record for keyword 'ENABLED'.\n"},
        {"ENABLED: yes\n", 131, "Error:   Incorrect value record for keyword 'ENABLED'.\n"},
        {"COUNT: 2147483648\n", 131, "Error:   Value record for keyword 'COUNT' is incorrect.\n"},
        {"COUNT: 0x10\n", 131, "Error:   Value record for keyword 'COUNT' is incorrect.\n"},
        {"FLAG: 100\n", 131, "Error:   Value record for keyword 'FLAG' is incorrect.\n"},
        {"SUBVENDOR: 10000\n", 131, "Error:   Value record for keyword 'SUBVENDOR' is incorrect.\n"},
        {"REPLACES: 1G\n", 131, "Error:   Value record for keyword 'REPLACES' is incorrect.\n"},
        {"UNLISTED: 1\n", 130, "Error:   Unknown keyword 'UNLISTED' in line 7.\n"},
    };
    for (const Case &test : cases) {
        LogCapture log;
        EXPECT_EQ(Parse(File("1.5.0", Basic(test.line))), test.status) << test.line;
        // Looks for the message rather than comparing the whole log, since the REPLACES case
        // repeats a keyword that Basic already gave.
        EXPECT_TRUE(log.Contains(test.message)) << test.line << log.Text();
    }
}

TEST_F(MarkupConfigTest, KeywordWithoutItsRequiredValue)
{
    LogCapture log;
    // The DEVICENAME row asks for a value, so an empty one fails with 133, the status a missing
    // required keyword also gives.
    EXPECT_EQ(Parse(File("1.5.0", "DEVICENAME:\nVENDOR: 1\nREPLACES: 2\n")), 133u);
    EXPECT_TRUE(log.Contains("Error:   Value for keyword 'DEVICENAME' is required.\n"));
}

TEST_F(MarkupConfigTest, EmptyHexValueIsReportedAndParsingGoesOn)
{
    LogCapture log;
    // The REPLACES row does not ask for a value, so the empty second line is logged as an error
    // but neither stops the parse nor overwrites the 1 stored before.
    EXPECT_EQ(Parse(File("1.5.0", Basic("REPLACES:\n"))), 0u);
    EXPECT_TRUE(log.Contains("Error:   Value record for keyword 'REPLACES' is NULL.\n"));
    EXPECT_EQ(g_values.replaces, 1u);
}

TEST_F(MarkupConfigTest, DuplicateKeywordKeepsTheSecondValue)
{
    LogCapture log;
    // Written out by hand because File makes only one section, and the test needs a second one to
    // show that duplicates are counted per section.
    std::string text = "CONFIG VERSION: 1.5.0\nBEGIN DEVICE\n" + Basic("VENDOR: 1234\n") + "END DEVICE\nBEGIN DEVICE\n" +
                       Basic() + "END DEVICE\n";
    ASSERT_EQ(Parse(text), 0u);
    std::string logged = log.Text();
    std::string warning =
        "Warning: Found duplicated keyword in configuration file: 'VENDOR' - using last found value.\n";
    size_t first = logged.find(warning);
    ASSERT_NE(first, std::string::npos) << logged;
    // Once (the version pass sets no found flags); the second DEVICE section is no duplicate.
    EXPECT_EQ(logged.find(warning, first + 1), std::string::npos);
    EXPECT_EQ(logged.find("'BEGIN DEVICE'"), std::string::npos);
    // This value comes from the second section, which writes over the 0x1234 of the first in the
    // same destination.
    EXPECT_EQ(g_values.vendor, 0x8086);
}

TEST_F(MarkupConfigTest, KeywordOutsideItsValidVersions)
{
    LogCapture log;
    EXPECT_EQ(Parse(File("1.10.1", Basic("NEWKEY: 5\n"))), 2u);
    EXPECT_TRUE(log.Contains("Error:   Keyword 'NEWKEY' is invalid for this file version (1.10.1). The keyword is "
                             "supported from 1.11.0.\n"))
        << log.Text();
    // The first supported version is itself included.
    EXPECT_EQ(Parse(File("1.11.0", Basic("NEWKEY: 5\n"))), 0u);
    EXPECT_EQ(g_values.newKey, 5u);
}

TEST_F(MarkupConfigTest, RequiredRangeOfAMissingKeyword)
{
    {
        LogCapture log;
        // 1.4.0 is the last version that requires OLDKEY and still counts; 1.5.0 below is past the
        // range and passes without it.
        EXPECT_EQ(Parse(File("1.4.0", Basic())), 133u);
        EXPECT_TRUE(log.Contains("Error:   Keyword 'OLDKEY' is required.\n"));
    }
    EXPECT_EQ(Parse(File("1.5.0", Basic())), 0u);
    EXPECT_EQ(Parse(File("1.4.0", Basic("OLDKEY: x\n"))), 0u);
}

TEST_F(MarkupConfigTest, RequiredKeywordMissingInEveryVersion)
{
    LogCapture log;
    // DEVICENAME and REPLACES are there, so the missing VENDOR is the only reason to fail.
    EXPECT_EQ(Parse(File("1.5.0", "DEVICENAME: nic\nREPLACES: 1\n")), 133u);
    EXPECT_TRUE(log.Contains("Error:   Keyword 'VENDOR' is required.\n"));
}

TEST_F(MarkupConfigTest, CompanionKeywordWarningDoesNotFail)
{
    LogCapture log;
    EXPECT_EQ(Parse(File("1.5.0", Basic("EXTRA: x\n"))), 0u);
    // The companions in the row are alternatives: either one is enough, which is why COUNT alone
    // silences the warning below.
    EXPECT_TRUE(log.Contains("Warning: Keyword EXTRA requires keyword NEWKEY or COUNT\n")) << log.Text();
    // A new capture is needed because the first one already holds the warning.
    LogCapture quiet;
    EXPECT_EQ(Parse(File("1.5.0", Basic("EXTRA: x\nCOUNT: 1\n"))), 0u);
    EXPECT_FALSE(quiet.Contains("requires keyword"));
}

// A device section needs either REPLACES or the pair SUBVENDOR and SUBDEVICE. Half a pair and
// neither of the two both end in 131, so the messages tell them apart; the full pair passes
// without REPLACES.
TEST_F(MarkupConfigTest, DeviceSectionRule)
{
    {
        LogCapture log;
        EXPECT_EQ(Parse(File("1.5.0", "DEVICENAME: nic\nVENDOR: 1\nSUBVENDOR: 2\n")), 131u);
        EXPECT_TRUE(log.Contains("Error:   SUBVENDOR and SUBDEVICE are required both to be present or both to be "
                                 "removed from config file.\n"));
    }
    {
        LogCapture log;
        EXPECT_EQ(Parse(File("1.5.0", "DEVICENAME: nic\nVENDOR: 1\n")), 131u);
        EXPECT_TRUE(log.Contains("Error:   Config file should contain REPLACES keyword or combination of SUBVENDOR "
                                 "and SUBDEVICE keywords.\n"));
    }
    EXPECT_EQ(Parse(File("1.5.0", "DEVICENAME: nic\nVENDOR: 1\nSUBVENDOR: 2\nSUBDEVICE: 3\n")), 0u);
}

TEST_F(MarkupConfigTest, SectionEndsAreChecked)
{
    {
        LogCapture log;
        EXPECT_EQ(Parse(File("1.5.0", Basic()) + "CONFIG VERSION: 1.5.0\n"), 131u);
        EXPECT_TRUE(log.Contains("Error:   Missing end of section declaration.\n"));
    }
    {
        LogCapture log;
        // The text ends while the DEVICE section is still open.
        EXPECT_EQ(Parse("CONFIG VERSION: 1.5.0\nBEGIN DEVICE\n" + Basic()), 131u);
        EXPECT_TRUE(log.Contains("Error:   Missing end of section declaration.\n"));
    }
    {
        LogCapture log;
        EXPECT_EQ(Parse(File("1.5.0", Basic()) + "END DEVICE\n"), 130u);
        EXPECT_TRUE(log.Contains("Error:   Unknown keyword 'END DEVICE' in line 8.\n")) << log.Text();
    }
}

TEST_F(MarkupConfigTest, KeywordsAreMatchedInTheCurrentSectionOnly)
{
    LogCapture log;
    // VENDOR exists in the device table, but no section is open and the search does not look into
    // nested tables.
    EXPECT_EQ(Parse("CONFIG VERSION: 1.5.0\nVENDOR: 1\n"), 130u);
    EXPECT_TRUE(log.Contains("Error:   Unknown keyword 'VENDOR' in line 2.\n"));
}

TEST_F(MarkupConfigTest, HeaderAttributesOnTheOpeningLine)
{
    // Attributes follow the colon as name=value pairs separated by commas, and 0x is optional for
    // them too.
    ASSERT_EQ(Parse(File("1.12.0", Basic("BEGIN PHY: ID=1A, FAMILY=0x2\nIMAGE: phy.bin\nEND PHY\n"))), 0u);
    EXPECT_EQ(g_values.phyId, 0x1Au);
    EXPECT_EQ(g_values.phyFamily, 2u);
    EXPECT_STREQ(g_values.phyImage, "phy.bin");
    EXPECT_EQ(g_phyHeadersOpened, 2u);

    ASSERT_EQ(Parse(File("1.12.0", Basic("BEGIN PHY\nIMAGE: other.bin\nEND PHY\n"))), 0u);
    // The first parse left 0x1A here, so this also shows that BeginPhy presets the field when no
    // attributes follow.
    EXPECT_EQ(g_values.phyId, 0xFFFFFFFFu);
    EXPECT_STREQ(g_values.phyImage, "other.bin");
}

TEST_F(MarkupConfigTest, HeaderLeftOpenByATrailingColon)
{
    LogCapture log;
    EXPECT_EQ(Parse(File("1.12.0", Basic("BEGIN PHY:\nIMAGE: phy.bin\nEND PHY\n"))), 130u);
    // The colon announces attributes but none follow, so the header stays open into the next line.
    // That line is then taken whole as an attribute name, which is why the message quotes the
    // value as well.
    EXPECT_TRUE(log.Contains("Error:   Unknown keyword 'IMAGE: phy.bin' in line 8.\n")) << log.Text();
}

TEST_F(MarkupConfigTest, SectionOnlyValidInLaterVersions)
{
    LogCapture log;
    // BEGIN PHY and IMAGE are both supported from 1.12.0 only, and the message names the keyword
    // inside the section.
    EXPECT_EQ(Parse(File("1.11.0", Basic("BEGIN PHY\nIMAGE: phy.bin\nEND PHY\n"))), 2u);
    EXPECT_TRUE(log.Contains("Keyword 'IMAGE' is invalid for this file version (1.11.0)")) << log.Text();
}

TEST_F(MarkupConfigTest, OverLongLineIsReadAsTwoLines)
{
    LogCapture log;
    std::string longValue(1200, 'x');
    EXPECT_EQ(Parse(File("1.5.0", Basic("OLDKEY: " + longValue + "\n"))), 130u);
    // The piece after the 1,075th character becomes a keyword of its own.
    EXPECT_TRUE(log.Contains("Unknown keyword '" + std::string(1200 - (1074 - 8) - 1, 'x') + "'")) << log.Text();
}

TEST_F(MarkupConfigTest, LineAtTheLimitIsReadWhole)
{
    // Eight characters of keyword and 1,066 of value make exactly 1,074, the longest line read in
    // one piece. The value is then cut to the 15 characters that fit the destination.
    std::string value(1074 - 8, 'y');
    ASSERT_EQ(Parse(File("1.5.0", Basic("OLDKEY: " + value + "\n"))), 0u);
    EXPECT_STREQ(g_values.oldKey, std::string(15, 'y').c_str());
}

TEST_F(MarkupConfigTest, HandlerStatusPassesThrough)
{
    // 77 is none of the statuses the other tests here expect from the parser, so seeing it proves
    // that the handler's own status comes back unchanged.
    g_handlerStatus = 77;
    EXPECT_EQ(Parse(File("1.5.0", Basic("EXTRA: x\n"))), 77u);
}

// The section also lacks VENDOR and REPLACES, which the value pass would refuse with 133 or 131.
// The answer 2 shows that the missing version is noticed first.
TEST_F(MarkupConfigTest, VersionPassDoesNotValidate)
{
    // Without a version keyword the reader refuses the file after the pass.
    EXPECT_EQ(Parse("BEGIN DEVICE\nDEVICENAME: n\nEND DEVICE\n"), 2u);
}

TEST_F(MarkupConfigTest, ClearFlagsReachesNestedTables)
{
    // One flag is set by hand at each depth, and only the top table is passed to the clearing
    // call, so it has to follow the section rows down. Found flags left from an earlier parse
    // would make a first occurrence look like a duplicate.
    device_[1].Found = 1;
    phy_[1].ValuePresent = 1;
    phyHeader_[0].Found = 1;
    _VudClearMarkupFlags(top_.data());
    EXPECT_EQ(device_[1].Found, 0);
    EXPECT_EQ(phy_[1].ValuePresent, 0);
    EXPECT_EQ(phyHeader_[0].Found, 0);
}

// The messages mode reads the messages reader's version store.
class MarkupMessagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        vudtest::ResetLibraryState();
        // The buffers are plain members without initial values, so they are cleared before a test
        // compares them.
        std::memset(error_, 0, sizeof(error_));
        std::memset(pending_, 0, sizeof(pending_));
        // MESSAGES VERSION is required in every version from 1.0.0 and needs a value;
        // PENDING_REBOOT is allowed only from 1.1.0.
        top_ = MakeTable({
            {"MESSAGES VERSION", VUD_MARKUP_TYPE_HANDLER_TEXT, error_, 0, {}, {1, 0, 0}, kAny, 1, nullptr,
             vudtest::MessagesVersionHandler},
            {"ERROR_1", VUD_MARKUP_TYPE_TEXT, error_, sizeof(error_), {1, 0, 0}},
            {"PENDING_REBOOT", VUD_MARKUP_TYPE_TEXT, pending_, sizeof(pending_), {1, 1, 0}},
        });
    }
    void TearDown() override { vudtest::ResetLibraryState(); }
    uint32_t Parse(const std::string &Content)
    {
        return vudtest::ParseTwice(Content, top_.data(), VUD_MARKUP_MODE_MESSAGES);
    }
    char error_[32];
    char pending_[32];
    std::vector<VUD_MARKUP> top_;
};

TEST_F(MarkupMessagesTest, VersionLineAloneIsAValidFile)
{
    EXPECT_EQ(Parse("MESSAGES VERSION: 1.0.0\n"), 0u);
    // Starts at 9, so the 0 checked below must have been written by the call. The other two
    // outputs may be null.
    uint32_t major = 9;
    _VudGetFileVersion(&major, nullptr, nullptr);
    EXPECT_EQ(major, 0u);  // the configuration store is untouched
}

TEST_F(MarkupMessagesTest, KeywordGatedByTheMessagesVersion)
{
    LogCapture log;
    // The limit is checked against the version in the messages file: 1.0.0 is below 1.1.0, so the
    // keyword is refused with 2.
    EXPECT_EQ(Parse("MESSAGES VERSION: 1.0.0\nPENDING_REBOOT: Reboot now\n"), 2u);
    EXPECT_TRUE(log.Contains("(1.0.0). The keyword is supported from 1.1.0.\n"));
    EXPECT_EQ(Parse("MESSAGES VERSION: 1.1.0\nPENDING_REBOOT: Reboot now\nERROR_1: Bad thing\n"), 0u);
    EXPECT_STREQ(pending_, "Reboot now");
    EXPECT_STREQ(error_, "Bad thing");
}

TEST_F(MarkupMessagesTest, InvalidArguments)
{
    EXPECT_EQ(_VudParseMarkupFile(nullptr, top_.data(), VUD_MARKUP_MODE_MESSAGES), 101u);
    vudtest::TempFile input("x\n");
    FILE *file = input.Open();
    EXPECT_EQ(_VudParseMarkupFile(file, nullptr, VUD_MARKUP_MODE_CONFIG), 101u);
    // A mode number the parser does not know is refused like a null file or a null table.
    EXPECT_EQ(_VudParseMarkupFile(file, top_.data(), 6), 101u);
    // The stream still belongs to the test after the refused calls, so it is closed here.
    std::fclose(file);
}

}  // namespace
