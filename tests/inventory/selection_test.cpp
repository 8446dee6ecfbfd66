// The prompts of interactive mode: keywords, index lists, invalid answers
// and the end of input.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "yuk_selection.h"

namespace {

// Feeds the prompt reader from a temporary stream and captures the console.
class SelectionTest : public ::testing::Test {
protected:
    // The rewind is needed twice over: reading starts at the first line, and C requires a
    // reposition between writing and reading one stream. The old value of input_ is overwritten,
    // so a test that answers repeatedly closes the previous stream first.
    void Answer(const std::string &Text)
    {
        input_ = std::tmpfile();
        std::fputs(Text.c_str(), input_);
        std::rewind(input_);
        _SetInteractiveInputForTest(input_);
    }
    // The reader is detached before the stream is closed, so it is not left with a closed file.
    void TearDown() override
    {
        _SetInteractiveInputForTest(nullptr);
        if (input_ != nullptr) {
            std::fclose(input_);
        }
    }
    // Reads one answer; the console text goes to Output.
    bool Read(YUK_SELECTION_ENTRY *Table)
    {
        // The result is kept until the capture has ended, so output_ is filled for failed reads as
        // well.
        testing::internal::CaptureStdout();
        bool read = ReadInteractiveSelection("Enter selection: ", Table);
        output_ = testing::internal::GetCapturedStdout();
        return read;
    }
    FILE *input_ = nullptr;
    std::string output_;
};

TEST_F(SelectionTest, TablesHoldTheirRows)
{
    // Long and short spelling have rows of their own, in pairs, followed by the index-list row and
    // the end mark.
    const char *full[] = {"all", "a", "exit", "x", "recover", "r", "update", "u"};
    YUK_SELECTION_ENTRY *table = _GetFullSelectionTable();
    for (uint32_t i = 0; i < 8; i++) {
        EXPECT_STREQ(table[i].Keyword, full[i]);
        EXPECT_EQ(table[i].Kind, YUK_SELECTION_KEYWORD);
    }
    EXPECT_EQ(table[8].Kind, YUK_SELECTION_INDEX_LIST);
    EXPECT_EQ(table[9].Kind, YUK_SELECTION_END);
    YUK_SELECTION_ENTRY *brief = _GetShortSelectionTable();
    EXPECT_STREQ(brief[3].Keyword, "x");
    // Both tables share one index buffer, so numbers end up in the same place whichever table was
    // used for reading.
    EXPECT_EQ(brief[4].IndexBuffer, table[8].IndexBuffer);
    EXPECT_EQ(brief[5].Kind, YUK_SELECTION_END);
    // The end mark follows directly on the keywords: this table has no row for numbers.
    YUK_SELECTION_ENTRY *yesNo = _GetYesNoSelectionTable();
    EXPECT_STREQ(yesNo[3].Keyword, "n");
    EXPECT_EQ(yesNo[4].Kind, YUK_SELECTION_END);
}

TEST_F(SelectionTest, KeywordsIgnoreCase)
{
    Answer("U\n");
    ASSERT_TRUE(Read(_GetFullSelectionTable()));
    // Just the row of the spelling typed is marked. Code asking for an update has to test both "u"
    // and "update".
    EXPECT_TRUE(IsSelectionChosen(_GetFullSelectionTable(), "u"));
    EXPECT_FALSE(IsSelectionChosen(_GetFullSelectionTable(), "update"));
    EXPECT_EQ(output_, "Enter selection: ");
    // A null buffer tells the caller that a keyword was chosen and not a list.
    EXPECT_EQ(_GetChosenIndexBuffer(_GetFullSelectionTable()), nullptr);
}

TEST_F(SelectionTest, IndexLists)
{
    // The "7" has no newline, so a last line ended by the end of input still counts. An empty line
    // is a valid list with Count 0, which callers must expect. In "10,0,3" the order is kept and 0
    // is accepted: range checks are not made here.
    struct Case {
        const char *Line;
        uint32_t Count;
        uint32_t First, Last;
    } cases[] = {{"2,3\n", 2, 2, 3}, {"7", 1, 7, 7}, {"\n", 0, 0, 0}, {"10,0,3\n", 3, 10, 3}};
    for (const Case &c : cases) {
        Answer(c.Line);
        ASSERT_TRUE(Read(_GetFullSelectionTable())) << c.Line;
        YUK_INDEX_BUFFER *buffer = _GetChosenIndexBuffer(_GetFullSelectionTable());
        ASSERT_NE(buffer, nullptr) << c.Line;
        // A null keyword asks whether the index-list row was chosen.
        EXPECT_TRUE(IsSelectionChosen(_GetFullSelectionTable(), nullptr));
        ASSERT_EQ(buffer->Count, c.Count) << c.Line;
        if (c.Count != 0) {
            EXPECT_EQ(buffer->Indexes[0], c.First);
            EXPECT_EQ(buffer->Indexes[c.Count - 1], c.Last);
        }
        std::fclose(input_);
        // Cleared so that TearDown does not close the stream a second time.
        input_ = nullptr;
    }
}

TEST_F(SelectionTest, InvalidAnswersAskAgain)
{
    // Twenty numbers are one too many and nineteen just fit. The lines are read in turn: "1, 2"
    // fails for its space, "yes" is no keyword of this table, the list of twenty is too long, and
    // the last line is accepted.
    std::string twenty;
    std::string nineteen;
    for (int i = 1; i <= 20; i++) {
        twenty += std::to_string(i) + (i < 20 ? "," : "\n");
        if (i < 20) {
            nineteen += std::to_string(i) + (i < 19 ? "," : "\n");
        }
    }
    Answer("1, 2\nyes\n" + twenty + nineteen);
    ASSERT_TRUE(Read(_GetFullSelectionTable()));
    EXPECT_EQ(output_, "Enter selection: Not valid input\n"
                       "Enter selection: Not valid input\n"
                       "Enter selection: Too many input parameters\nNot valid input\n"
                       "Enter selection: ");
    YUK_INDEX_BUFFER *buffer = _GetChosenIndexBuffer(_GetFullSelectionTable());
    ASSERT_NE(buffer, nullptr);
    // A count of 19 also shows that nothing of the refused list of twenty was left in the buffer.
    EXPECT_EQ(buffer->Count, 19u);
    EXPECT_EQ(buffer->Indexes[18], 19u);
}

// Every piece between commas is a number: an empty piece before, between or
// after the numbers makes the whole answer invalid.
TEST_F(SelectionTest, EmptyPiecesMakeTheListInvalid)
{
    for (const char *line : {"1,,2\n", "1,\n", ",1\n", ",\n"}) {
        SCOPED_TRACE(line);
        // The extra line "4" gives the reader a valid answer to finish with; without it the input
        // would end and Read would return false.
        Answer(std::string(line) + "4\n");
        ASSERT_TRUE(Read(_GetFullSelectionTable()));
        EXPECT_EQ(output_, "Enter selection: Not valid input\nEnter selection: ");
        YUK_INDEX_BUFFER *buffer = _GetChosenIndexBuffer(_GetFullSelectionTable());
        ASSERT_NE(buffer, nullptr);
        ASSERT_EQ(buffer->Count, 1u);
        EXPECT_EQ(buffer->Indexes[0], 4u);
        std::fclose(input_);
        input_ = nullptr;
    }
}

TEST_F(SelectionTest, ShortTableRefusesUpdateKeyword)
{
    YUK_SELECTION_ENTRY *table = _GetFullSelectionTable();
    testing::internal::CaptureStdout();
    // The table is passed by address because the call may exchange it. Reading must go on with the
    // table handed back, so that the accepted words agree with the options printed.
    PrintInteractiveOptions(true, false, &table);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Options: Adapter Index List (comma-separated), [A]ll, e[X]it\n");
    EXPECT_EQ(table, _GetShortSelectionTable());
    Answer("u\nx\n");
    ASSERT_TRUE(Read(table));
    EXPECT_EQ(output_, "Enter selection: Not valid input\nEnter selection: ");
    EXPECT_TRUE(IsSelectionChosen(table, "x"));

    table = _GetFullSelectionTable();
    testing::internal::CaptureStdout();
    PrintInteractiveOptions(true, true, &table);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Options: Adapter Index List (comma-separated), [A]ll, [U]pdate, [R]ecover, e[X]it\n");
    EXPECT_EQ(table, _GetFullSelectionTable());
}

TEST_F(SelectionTest, EndOfInputChoosesNothing)
{
    Answer("bogus\n");  // one invalid answer, then the input ends
    // After the invalid answer the prompt appears once more and the end of input is met. No
    // message marks it, so the return value is what tells the caller.
    EXPECT_FALSE(Read(_GetYesNoSelectionTable()));
    EXPECT_EQ(output_, "Enter selection: Not valid input\nEnter selection: ");
    // Neither answer may be assumed: "no" is left unchosen as well.
    for (const char *keyword : {"yes", "y", "no", "n"}) {
        EXPECT_FALSE(IsSelectionChosen(_GetYesNoSelectionTable(), keyword));
    }
}

TEST(DecimalNumber, Runs)
{
    // Digits alone count, leading zeros included. Refusing an empty text and a leading space
    // agrees with the lists "1,,2" and "1, 2" being invalid above.
    EXPECT_TRUE(IsDecimalNumber("0"));
    EXPECT_TRUE(IsDecimalNumber("019"));
    EXPECT_FALSE(IsDecimalNumber(""));
    EXPECT_FALSE(IsDecimalNumber(" 2"));
    EXPECT_FALSE(IsDecimalNumber("2a"));
    EXPECT_FALSE(IsDecimalNumber("-1"));
    EXPECT_FALSE(IsDecimalNumber(nullptr));
}

}  // namespace
