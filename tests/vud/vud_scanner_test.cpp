// The line and word scanner.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vud_scanner.h"
#include "vud_test_support.h"

namespace {

using vudtest::TempFile;

class ScannerTest : public ::testing::Test {
protected:
    void SetUp() override { vudtest::ResetLibraryState(); }
    void TearDown() override
    {
        if (file_ != nullptr) {
            std::fclose(file_);
        }
        vudtest::ResetLibraryState();
    }
    void Open(const std::string &Content)
    {
        input_ = std::make_unique<TempFile>(Content);
        file_ = input_->Open();
        ASSERT_NE(file_, nullptr);
        _VudResetScanner();
    }
    uint32_t Next(const char *Delimiters, std::string &Word, char *Delimiter = nullptr, bool AllowColon = false,
                  uint32_t *Counter = nullptr)
    {
        char word[VUD_SCAN_LINE_SIZE] = "";
        uint32_t status = _VudGetWord(file_, Delimiters, word, sizeof(word), Counter, Delimiter, AllowColon);
        Word = word;
        return status;
    }
    std::unique_ptr<TempFile> input_;
    FILE *file_ = nullptr;
};

TEST_F(ScannerTest, KeywordAndValueWithComment)
{
    _VudSetCommentMarker(";");
    Open("  VENDOR: 1A2B ; the vendor\n");
    std::string word;
    char delimiter = 0;
    ASSERT_EQ(Next(":\n", word, &delimiter), 0u);
    EXPECT_EQ(word, "VENDOR");
    EXPECT_EQ(delimiter, ':');
    ASSERT_EQ(Next("\n", word, &delimiter), 0u);
    EXPECT_EQ(word, " 1A2B ");
    EXPECT_EQ(delimiter, '\n');
    EXPECT_EQ(Next(":\n", word), 132u);
    EXPECT_EQ(_VudGetLineNumber(), 1u);
}

TEST_F(ScannerTest, LastLineWithoutLineEndAndCarriageReturns)
{
    Open("A: 1\r\nB: 2");
    std::vector<std::string> words;
    std::string word;
    char delimiter = 0;
    while (Next(":\n", word, &delimiter) == 0) {
        words.push_back(word + delimiter);
    }
    // The carriage return of the first line ends the value as a line end, and
    // its line feed yields an empty word.
    EXPECT_EQ(words, (std::vector<std::string>{"A:", " 1\n", "\n", "B:", " 2\n"}));
}

TEST_F(ScannerTest, LongLinesAreCutIntoPieces)
{
    std::string exact(1074, 'a');
    std::string longLine(1075, 'b');
    longLine += std::string(925, 'c');
    Open(exact + "\n" + longLine + "\n");
    std::string word;
    ASSERT_EQ(Next("\n", word), 0u);
    EXPECT_EQ(word, exact);
    ASSERT_EQ(Next("\n", word), 0u);
    EXPECT_EQ(word, std::string(1074, 'b'));  // the 1,075th character is lost
    ASSERT_EQ(Next("\n", word), 0u);
    EXPECT_EQ(word, std::string(925, 'c'));
    EXPECT_EQ(_VudGetLineNumber(), 3u);
}

TEST_F(ScannerTest, LeadingColonIsRefusedUnlessAllowed)
{
    vudtest::LogCapture log;
    Open("   : value\n");
    std::string word;
    uint32_t counter = 41;
    EXPECT_EQ(Next(":\n", word, nullptr, false, &counter), 131u);
    EXPECT_EQ(counter, 42u);
    EXPECT_TRUE(log.Contains("Error:   Read config file error. Incorrect line 42.\n"));

    Open("   : value\n");
    ASSERT_EQ(Next(":\n", word, nullptr, true), 0u);
    EXPECT_EQ(word, "");
}

TEST_F(ScannerTest, OnlyTheFirstThreeDelimitersCount)
{
    Open("abc;def|ghi\n");
    std::string word;
    char delimiter = 0;
    ASSERT_EQ(Next(",.\n|", word, &delimiter), 0u);
    EXPECT_EQ(word, "abc;def|ghi");
    EXPECT_EQ(delimiter, '\n');
}

TEST_F(ScannerTest, UngetReturnsTheWordAgain)
{
    Open("1 2 3 4\nKEY: v\n");
    std::string word;
    ASSERT_EQ(Next(":\n", word), 0u);
    EXPECT_EQ(word, "1 2 3 4");
    EXPECT_EQ(_VudUngetWord("1 2 3 4"), 0u);
    ASSERT_EQ(Next(" \n", word), 0u);
    EXPECT_EQ(word, "1");
    EXPECT_EQ(_VudUngetWord("2"), 131u);  // not the word just read
    ASSERT_EQ(Next("\n", word), 0u);
    EXPECT_EQ(word, "2 3 4");
    _VudResetScanner();
    EXPECT_EQ(_VudUngetWord("x"), 131u);
}

TEST_F(ScannerTest, NullArgumentsAreSyntaxErrors)
{
    Open("x\n");
    char word[8];
    EXPECT_EQ(_VudGetWord(nullptr, "\n", word, sizeof(word), nullptr, nullptr, false), 131u);
    EXPECT_EQ(_VudGetWord(file_, nullptr, word, sizeof(word), nullptr, nullptr, false), 131u);
    EXPECT_EQ(_VudGetWord(file_, "\n", word, 0, nullptr, nullptr, false), 131u);
}

TEST_F(ScannerTest, XmlElementsSpanLinesAndTooLargeOnesAreSkipped)
{
    Open("<?xml version=\"1.0\"?>\ntext <Device\n  id=\"1\"><x/>\n<Huge attribute=\"0123456789abcdefghij\"/> rest <b/>\n<c/>\n");
    char tag[32];
    ASSERT_EQ(_VudGetXmlTag(file_, tag, sizeof(tag)), 0u);
    EXPECT_STREQ(tag, "<?xml version=\"1.0\"?>");
    ASSERT_EQ(_VudGetXmlTag(file_, tag, sizeof(tag)), 0u);
    EXPECT_STREQ(tag, "<Device\n  id=\"1\">");
    ASSERT_EQ(_VudGetXmlTag(file_, tag, sizeof(tag)), 0u);
    EXPECT_STREQ(tag, "<x/>");
    // The huge element and the rest of its line go; the next element reports it.
    ASSERT_EQ(_VudGetXmlTag(file_, tag, sizeof(tag)), 137u);
    EXPECT_STREQ(tag, "<c/>");
    EXPECT_EQ(_VudGetXmlTag(file_, tag, sizeof(tag)), 132u);
}

TEST_F(ScannerTest, NestedAnglesStayInsideTheElement)
{
    Open("<!DOCTYPE a <b> c> <d>\n");
    char tag[64];
    ASSERT_EQ(_VudGetXmlTag(file_, tag, sizeof(tag)), 0u);
    EXPECT_STREQ(tag, "<!DOCTYPE a <b> c>");
    ASSERT_EQ(_VudGetXmlTag(file_, tag, sizeof(tag)), 0u);
    EXPECT_STREQ(tag, "<d>");
}

TEST(VudWordFromString, WordsOutOfAString)
{
    char word[64];
    EXPECT_EQ(_VudGetWordFromString("<Component name=\"abc\" v=\"\"/>", nullptr, " \t", 0, word, sizeof(word)), 0u);
    EXPECT_STREQ(word, "<Component");
    EXPECT_EQ(_VudGetWordFromString(nullptr, nullptr, "=", 0, word, sizeof(word)), 0u);
    EXPECT_STREQ(word, "name");
    EXPECT_EQ(_VudGetWordFromString(nullptr, "\"", "\"", 0, word, sizeof(word)), 0u);
    EXPECT_STREQ(word, "abc");
    EXPECT_EQ(_VudGetWordFromString(nullptr, "\"", "\"", VUD_SCAN_KEEP_DELIMITERS, word, sizeof(word)), 0u);
    EXPECT_STREQ(word, "\"\"");
    EXPECT_EQ(_VudGetWordFromString(nullptr, nullptr, "\"", 0, word, sizeof(word)), 136u);
    EXPECT_STREQ(word, "/>");
    EXPECT_EQ(_VudGetWordFromString(nullptr, nullptr, "\"", 0, word, sizeof(word)), 135u);

    EXPECT_EQ(_VudGetWordFromString("no start here", "\"", "\"", 0, word, sizeof(word)), 135u);
    EXPECT_EQ(_VudGetWordFromString("abcdef", nullptr, nullptr, 0, word, 6), 137u);
    EXPECT_STREQ(word, "");
    EXPECT_EQ(_VudGetWordFromString("abcd", nullptr, nullptr, 0, word, 6), 0u);
    EXPECT_STREQ(word, "abcd");
}

}  // namespace
