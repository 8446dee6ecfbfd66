// The markup engine's raw-line mode (EEPROM map and NVM settings files) and
// its two XML dialects.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "vud_markup_internal.h"
#include "vud_markup_tables.h"

namespace {

using vudtest::LogCapture;
using vudtest::MakeTable;

std::vector<std::string> g_rawLines;

uint32_t CollectRawLine(char **Value, uint32_t, void *)
{
    g_rawLines.push_back(Value != nullptr && *Value != nullptr ? *Value : "");
    return 0;
}

class MarkupNvmMapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        vudtest::ResetLibraryState();
        g_rawLines.clear();
        enable_ = 0;
        word_ = 0;
        section_ = MakeTable({
            {"ENABLE", VUD_MARKUP_TYPE_BOOL, &enable_, 1},
            {"WORD", VUD_MARKUP_TYPE_HEX16, &word_, 2, {1, 1, 0}},
            {nullptr, VUD_MARKUP_TYPE_HANDLER_TEXT, nullptr, 0, {}, {}, {}, 0, nullptr, CollectRawLine,
             VUD_MARKUP_KIND_RAW_LINE},
            {"END NVM", VUD_MARKUP_TYPE_CLOSE_SECTION},
        });
        top_ = MakeTable({
            {"NVMMAP VERSION", VUD_MARKUP_TYPE_HANDLER_TEXT, &enable_, 0, {}, {}, {}, 0, nullptr,
             vudtest::FileVersionHandler},
            {"BEGIN NVM", VUD_MARKUP_TYPE_OPEN_SECTION, section_.data()},
        });
    }
    void TearDown() override { vudtest::ResetLibraryState(); }
    uint32_t Parse(const std::string &Content)
    {
        return vudtest::ParseTwice(Content, top_.data(), VUD_MARKUP_MODE_NVM_MAP);
    }
    uint8_t enable_;
    uint16_t word_;
    std::vector<VUD_MARKUP> section_, top_;
};

TEST_F(MarkupNvmMapTest, RawLinesGoWholeToTheRawRecord)
{
    ASSERT_EQ(Parse("NVMMAP VERSION: 1.1.0\nBEGIN NVM\n  0x10  0xFFFF 2 0x1234  ; words\nENABLE: true\n"
                    "WORD: 0x1a\nEND NVM\n"),
              0u);
    EXPECT_EQ(g_rawLines, (std::vector<std::string>{"0x10  0xFFFF 2 0x1234", "0x10  0xFFFF 2 0x1234"}));
    EXPECT_EQ(enable_, 1);  // booleans in any case in this mode
    EXPECT_EQ(word_, 0x1A);
}

TEST_F(MarkupNvmMapTest, FailuresOfTheRawLineMode)
{
    struct Case {
        const char *body;
        uint32_t status;
        const char *message;
    } cases[] = {
        {"ENABLE: maybe\n", 131, "Error:   Incorrect value record for keyword 'ENABLE'.\n"},
        {"WORD: 10000\n", 131, "Error:   Value record for keyword 'WORD' is incorrect.\n"},
        {"END NVM\nEND NVM\n", 130, "Error:   Unknown keyword 'END NVM' in line 4.\n"},
    };
    for (const Case &test : cases) {
        LogCapture log;
        EXPECT_EQ(Parse(std::string("NVMMAP VERSION: 1.1.0\nBEGIN NVM\n") + test.body + "END NVM\n"), test.status)
            << test.body;
        EXPECT_TRUE(log.Contains(test.message)) << log.Text();
    }
    LogCapture log;
    EXPECT_EQ(Parse("NVMMAP VERSION: 1.1.0\nBEGIN NVM\n1 2 3\n"), 104u);
    EXPECT_TRUE(log.Contains("Error:   Section closed incorrectly.\n"));
    EXPECT_EQ(Parse("NVMMAP VERSION: 1.0.0\nBEGIN NVM\nWORD: 1\nEND NVM\n"), 2u);
}

TEST_F(MarkupNvmMapTest, OverLongRawLineBecomesTwoRecords)
{
    std::string line(1074, '1');
    line += "2345";
    ASSERT_EQ(Parse("NVMMAP VERSION: 1.1.0\nBEGIN NVM\n" + line + "\nEND NVM\n"), 0u);
    ASSERT_EQ(g_rawLines.size(), 4u);
    EXPECT_EQ(g_rawLines[2], std::string(1074, '1'));
    EXPECT_EQ(g_rawLines[3], "345");  // the 1,075th character is lost
}

class MarkupOemXmlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        vudtest::ResetLibraryState();
        std::memset(name_, 0, sizeof(name_));
        id_ = 0;
        count_ = 0;
        device_ = MakeTable({
            {"<Name", VUD_MARKUP_TYPE_TEXT, name_, sizeof(name_)},
            {"<Id", VUD_MARKUP_TYPE_HEX32, &id_, 4},
            {"<Count", VUD_MARKUP_TYPE_INT32, &count_, 4, {2, 0, 0}},
            {"<Serial", VUD_MARKUP_TYPE_TEXT, name_, sizeof(name_), {}, {1, 5, 0}, {1, 9, 0}},
            {"</Device>", VUD_MARKUP_TYPE_CLOSE_SECTION},
        });
        list_ = MakeTable({
            {"<Device>", VUD_MARKUP_TYPE_OPEN_SECTION, device_.data()},
            {"</DeviceList>", VUD_MARKUP_TYPE_CLOSE_SECTION},
        });
        top_ = MakeTable({
            {"<DeviceList>", VUD_MARKUP_TYPE_OPEN_SECTION, list_.data()},
        });
    }
    void TearDown() override { vudtest::ResetLibraryState(); }
    uint32_t Parse(const std::string &Content)
    {
        return vudtest::ParseOnce(Content, top_.data(), VUD_MARKUP_MODE_OEM_XML);
    }
    char name_[16];
    uint32_t id_;
    int32_t count_;
    std::vector<VUD_MARKUP> device_, list_, top_;
};

TEST_F(MarkupOemXmlTest, ElementsAndQuotedValues)
{
    _VudSetFileVersion(2, 0, 0);
    ASSERT_EQ(Parse("<DeviceList>\n  <Device>\n    <Name value=\"eth0\"/>\n    <Id value=\"0x1A\"/>\n"
                    "    <Count value=\"-3\"/>\n  </Device>\n</DeviceList>\n"),
              0u);
    EXPECT_STREQ(name_, "eth0");
    EXPECT_EQ(id_, 0x1Au);
    EXPECT_EQ(count_, -3);
}

TEST_F(MarkupOemXmlTest, UnlistedElementsAndBadValuesFail)
{
    EXPECT_EQ(Parse("<DeviceList>\n<Device>\n<Other value=\"1\"/>\n</Device>\n</DeviceList>\n"), 130u);
    LogCapture log;
    EXPECT_EQ(Parse("<DeviceList>\n<Device>\n<Id value=\"xyz\"/>\n</Device>\n</DeviceList>\n"), 131u);
    EXPECT_TRUE(log.Contains("Error:   Value record for keyword '<Id' is incorrect.\n"));
}

TEST_F(MarkupOemXmlTest, SectionsAreValidatedAgainstTheFileVersion)
{
    const std::string file = "<DeviceList>\n<Device>\n<Count value=\"1\"/>\n</Device>\n</DeviceList>\n";
    _VudSetFileVersion(1, 0, 0);
    {
        LogCapture log;
        EXPECT_EQ(Parse(file), 2u);
        EXPECT_TRUE(log.Contains("Keyword '<Count' is invalid for this file version (1.0.0). The keyword is "
                                 "supported from 2.0.0.\n"));
    }
    _VudSetFileVersion(2, 0, 0);
    EXPECT_EQ(Parse(file), 0u);
    EXPECT_EQ(count_, 1);
    _VudSetFileVersion(1, 6, 0);
    LogCapture log;
    EXPECT_EQ(Parse("<DeviceList>\n<Device>\n</Device>\n</DeviceList>\n"), 133u);
    EXPECT_TRUE(log.Contains("Error:   Keyword '<Serial' is required.\n"));
}

class MarkupComponentXmlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        vudtest::ResetLibraryState();
        names_.clear();
        std::memset(name_, 0, sizeof(name_));
        std::memset(version_, 0, sizeof(version_));
        attributes_ = MakeTable({
            {"name", VUD_MARKUP_TYPE_TEXT, name_, sizeof(name_), {}, {}, {}, 0, nullptr, Collect},
            {"version", VUD_MARKUP_TYPE_TEXT, version_, sizeof(version_)},
            {"/>", VUD_MARKUP_TYPE_CLOSE_SECTION},
        });
        components_ = MakeTable({
            {"<Component", VUD_MARKUP_TYPE_OPEN_SECTION, attributes_.data()},
            {"</Components>", VUD_MARKUP_TYPE_CLOSE_SECTION},
        });
        top_ = MakeTable({
            {"<Components>", VUD_MARKUP_TYPE_OPEN_SECTION, components_.data()},
        });
    }
    void TearDown() override { vudtest::ResetLibraryState(); }
    static uint32_t Collect(char **, uint32_t, void *Destination)
    {
        names_.push_back(static_cast<char *>(Destination));
        return 0;
    }
    uint32_t Parse(const std::string &Content)
    {
        return vudtest::ParseOnce(Content, top_.data(), VUD_MARKUP_MODE_COMPONENT_XML);
    }
    static std::vector<std::string> names_;
    char name_[16];
    char version_[16];
    std::vector<VUD_MARKUP> attributes_, components_, top_;
};

std::vector<std::string> MarkupComponentXmlTest::names_;

TEST_F(MarkupComponentXmlTest, UnlistedElementsAreSkippedToTheirEnd)
{
    ASSERT_EQ(Parse("<?xml version=\"1.0\"?>\n<!-- a comment -->\n<Components>\n"
                    "  <Unknown a=\"1\"><Component name=\"hidden\" version=\"0\"/></Unknown>\n"
                    "  <Lonely/>\n"
                    "  <Component name=\"fw\" version=\"1.2\"/>\n"
                    "  <Component\n     name=\"orom\" version=\"\"/>\n"
                    "</Components>\n"),
              0u);
    EXPECT_EQ(names_, (std::vector<std::string>{"fw", "orom"}));
    EXPECT_STREQ(version_, "");
}

// Where the skip of an element the component tables do not list ends.
TEST(MarkupSkippedSection, EndsAtItsOwnClosingOrSelfClosingElement)
{
    struct Case {
        const char *Skipped;
        const char *Element;
        bool Ends;
    };
    const Case cases[] = {
        {"<?xml", "<?xml version=\"1.0\"?>", true},
        {"<?xml", "<Components>", false},
        {"<!--", "<!-- a comment -->", true},
        {"<!DOCTYPE", "<Other>", true},  // any element ending in ">"
        {"<Unknown", "<Unknown a=\"1\"/>", true},
        {"<Unknown", "<Unknown/>", true},
        {"<Unknown", "<Unknown a=\"1\">", false},
        {"<Unknown", "</Unknown>", true},
        {"<Unknown", "</Unknown >", false},
        {"<Unknown", "</UnknownMore>", false},
        {"<Unknown", "<UnknownMore/>", false},
        {"<Unknown", "<Component name=\"x\"/>", false},
        {"", "</>", false},
        {nullptr, "</Unknown>", false},
        {"<Unknown", nullptr, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.Skipped ? c.Skipped : "(null)") << " / "
                                        << (c.Element ? c.Element : "(null)"));
        EXPECT_EQ(c.Ends, _VudIsSkippedSectionEnd(c.Skipped, c.Element));
    }
}

}  // namespace
