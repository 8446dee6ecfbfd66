// Register scripts: statements of every kind parsed into lines (masks,
// defaults, the decimal delay), malformed statements refused by their line
// number with the lines before them kept, and scripts executed against a
// simulated adapter: masked and whole writes of its registers, compares of
// its registers and EEPROM words, delays on the clock.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "broxdiag_script.h"
#include "diag_sim_fixture.h"
#include "kepeeprom.h"
#include "kepos_time.h"
#include "kepregister.h"

namespace {

// The fields are all uint32_t and are filled by position, both in ParseText and in the expected
// tables, so reordering them would still compile while comparing the wrong columns. The defaulted
// equality lets whole vectors of lines be compared at once.
struct ParsedLine {
    uint32_t Operation, Kind, Offset, Value, Mask, Line;
    bool operator==(const ParsedLine &) const = default;
};

// Parses a script text into a fresh node; the lines, the status and the
// failing line number.
struct Parse {
    KEP_STATUS Status = 0;
    uint32_t FailingLine = 0;
    std::vector<ParsedLine> Lines;
};

// The parsed list stays on the node after the return. A caller that reuses a node frees its script
// first, as the malformed-statement loop and ScriptRun::Run do.
Parse ParseText(BROX_ADAPTER_NODE *Node, const std::string &Text)
{
    Parse parse;
    // fmemopen takes a writable buffer and reads from it in place, so the text is copied into a
    // local that outlives the stream, which is closed before the return.
    std::string copy = Text;
    FILE *file = fmemopen(copy.data(), copy.size(), "r");
    if (copy.empty()) {
        file = std::tmpfile();
    }
    parse.Status = _BroxParseRegisterScript(Node, file, &parse.FailingLine);
    std::fclose(file);
    // The walk does not depend on the status, so a refused script still shows the lines accepted
    // before the bad one.
    for (const BROX_REGISTER_SCRIPT_LINE *l = Node->RegisterScript; l != nullptr; l = l->Next) {
        parse.Lines.push_back({l->Operation, l->MemoryKind, l->Offset, l->Value, l->Mask, l->LineNumber});
    }
    return parse;
}

class ScriptParse : public ::testing::Test {
protected:
    // The node is a plain structure with no destructor, so the list hanging from it is released
    // here, also when a test ends early on a failed assertion.
    void TearDown() override { (void)_BroxFreeRegisterScript(&node_); }
    BROX_ADAPTER_NODE node_ = {};
};

TEST_F(ScriptParse, EveryKindOfStatement)
{
    const std::string text = "# a comment\n"
                             "\n"
                             " indented lines are skipped too\n"
                             "\r\n"
                             "read csr 5008 0\n"
                             "write csr 0x5008 0x1 mask 0x1\n"
                             "compare phy 10002 1234\n"
                             "write fifo 3 DEADBEEF\n"
                             "compare eeprom 3f BABA anything ff00\n"
                             "read flash 100 0\n"
                             "write pci 1 7\n"
                             "read msix 0 0\n"
                             "delay 250\n"
                             "delay 0x10\n";
    const Parse parse = ParseText(&node_, text);
    EXPECT_EQ(KEP_SUCCESS, parse.Status);
    // A statement without a mask gets all 32 bits. The word in front of a mask is not checked:
    // "mask" and "anything" both introduce one. A delay names no memory, yet its line carries the
    // CSR kind and offset 0, with the count in Value.
    const std::vector<ParsedLine> expected = {
        {BROX_SCRIPT_OP_READ, BROX_SCRIPT_MEMORY_CSR, 0x5008, 0, 0xFFFFFFFFu, 5},
        {BROX_SCRIPT_OP_WRITE, BROX_SCRIPT_MEMORY_CSR, 0x5008, 1, 1, 6},
        {BROX_SCRIPT_OP_COMPARE, BROX_SCRIPT_MEMORY_PHY, 0x10002, 0x1234, 0xFFFFFFFFu, 7},
        {BROX_SCRIPT_OP_WRITE, BROX_SCRIPT_MEMORY_FIFO, 3, 0xDEADBEEF, 0xFFFFFFFFu, 8},
        {BROX_SCRIPT_OP_COMPARE, BROX_SCRIPT_MEMORY_EEPROM, 0x3F, 0xBABA, 0xFF00, 9},
        {BROX_SCRIPT_OP_READ, BROX_SCRIPT_MEMORY_FLASH, 0x100, 0, 0xFFFFFFFFu, 10},
        {BROX_SCRIPT_OP_WRITE, BROX_SCRIPT_MEMORY_PCI, 1, 7, 0xFFFFFFFFu, 11},
        {BROX_SCRIPT_OP_READ, BROX_SCRIPT_MEMORY_MSIX, 0, 0, 0xFFFFFFFFu, 12},
        {BROX_SCRIPT_OP_DELAY, BROX_SCRIPT_MEMORY_CSR, 0, 250, 0xFFFFFFFFu, 13},
        // A count is decimal: 0x10 reads as 0.
        {BROX_SCRIPT_OP_DELAY, BROX_SCRIPT_MEMORY_CSR, 0, 0, 0xFFFFFFFFu, 14},
    };
    EXPECT_EQ(expected, parse.Lines);
}

TEST_F(ScriptParse, MalformedStatementsAreRefusedByLineNumber)
{
    const struct {
        const char *What;
        std::string Text;
        uint32_t Line;
        size_t Kept;
    } cases[] = {
        {"one word", "read\n", 1, 0},
        {"three items", "read csr 5008\n", 1, 0},
        {"five items", "read csr 5008 0 mask\n", 1, 0},
        {"two words, not a delay", "wait 100\n", 1, 0},
        {"an unknown command", "read csr 0 0\npoke csr 0 0\n", 2, 1},
        {"an unknown memory type", "write CSR 0 0\n", 1, 0},
        {"keywords are case-sensitive", "Read csr 0 0\n", 1, 0},
        {"an offset that is not hexadecimal", "read csr zz 0\n", 1, 0},
        {"the tenth line after nine good ones",
         "read csr 0 0\nread csr 4 0\nread csr 8 0\nread csr c 0\nread csr 10 0\n"
         "read csr 14 0\nread csr 18 0\nread csr 1c 0\nread csr 20 0\nbogus csr 0 0\n",
         10, 9},
    };
    // One node serves all the cases, so each pass ends by freeing its script; otherwise lines kept
    // from one case could be counted in the next.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.What);
        const Parse parse = ParseText(&node_, c.Text);
        EXPECT_EQ(BROX_STATUS_SCRIPT_SYNTAX_ERROR, parse.Status);
        EXPECT_EQ(c.Line, parse.FailingLine);
        EXPECT_EQ(c.Kept, parse.Lines.size());
        (void)_BroxFreeRegisterScript(&node_);
        // Freeing also clears the list head, which is why TearDown can free the same node again.
        EXPECT_EQ(nullptr, node_.RegisterScript);
    }
}

TEST_F(ScriptParse, CommentsAloneMakeAnEmptyScriptThatRuns)
{
    const Parse parse = ParseText(&node_, "# nothing\n\n#\n");
    EXPECT_EQ(KEP_SUCCESS, parse.Status);
    EXPECT_TRUE(parse.Lines.empty());
    // This node has no adapter opened; the run still succeeds because there is no line to execute.
    // The three result pointers may be null.
    EXPECT_EQ(KEP_SUCCESS, _BroxExecuteRegisterScript(&node_, nullptr, nullptr, nullptr));
}

TEST(ScriptBits, CompareAndMergeUnderMaskAndWidth)
{
    // The two values differ in bit 0 only. This mask leaves that bit out, and the next check's
    // mask keeps nothing else.
    EXPECT_TRUE(_BroxCompareMaskedBits(0x12345678u, 0x12345679u, 0xFFFFFFFEu, 32));
    EXPECT_FALSE(_BroxCompareMaskedBits(0x12345678u, 0x12345679u, 0x1u, 32));
    // Only bits below the width count.
    EXPECT_TRUE(_BroxCompareMaskedBits(0x00010000u, 0, 0xFFFFFFFFu, 16));
    // A width of 0 leaves no bit to compare, so even 1 and 0 match.
    EXPECT_TRUE(_BroxCompareMaskedBits(1, 0, 1, 0));
    // Bits under the mask come from the second value and the others from the first: the high
    // nibble A of 0xAA and the low nibble 5 of 0x55 give 0xA5.
    EXPECT_EQ(0xA5u, _BroxMergeMaskedBits(0xAAu, 0x55u, 0x0Fu, 8));
    // Bits from the width up are 0.
    EXPECT_EQ(0x0000FFFFu, _BroxMergeMaskedBits(0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 16));
    // The full width is an edge of its own, since shifting a 32-bit value by 32 is undefined in
    // C++.
    EXPECT_EQ(0xFFFFFFFFu, _BroxMergeMaskedBits(0, 0xFFFFFFFFu, 0xFFFFFFFFu, 32));
}

// Scripts run against the simulated 1-gigabit adapter.
class ScriptRun : public DiagSimAdapters {
protected:
    // Each call replaces the node's previous script, so a test can run several in turn. The parse
    // is checked with EXPECT because gtest's ASSERT macros only work in functions returning void;
    // the status returned is that of the execution alone.
    KEP_STATUS Run(const std::string &Text, uint32_t *Offset = nullptr, uint32_t *Value = nullptr,
                   uint32_t *Line = nullptr)
    {
        (void)_BroxFreeRegisterScript(node_.get());
        const Parse parse = ParseText(node_.get(), Text);
        EXPECT_EQ(KEP_SUCCESS, parse.Status);
        return _BroxExecuteRegisterScript(node_.get(), Offset, Value, Line);
    }
    // The script is freed before the base class tears down, and the check covers a test that ended
    // before it had a node.
    void TearDown() override
    {
        if (node_) {
            (void)_BroxFreeRegisterScript(node_.get());
        }
        DiagSimAdapters::TearDown();
    }
};

// The script texts below spell this offset out as 5208, so the two must change together.
constexpr uint32_t kRegister = 0x5208; // a multicast table entry

TEST_F(ScriptRun, MaskedAndWholeWritesOfARegister)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    BROX_ADAPTER_NODE *node = OpenBare(kDiagAdapters[0]);
    ASSERT_NE(nullptr, node->AdapterHandle);
    SimDevice *device = Device(kDiagAdapters[0].Bus);
    ASSERT_EQ(KEP_SUCCESS, KepWriteMacRegister32(node->AdapterHandle, kRegister, 0xF0F0F0F0u));
    // Only bit 0 is replaced, so 0xF0F0F0F0 becomes 0xF0F0F0F1; the same write without a mask then
    // clears the other bits too.
    EXPECT_EQ(KEP_SUCCESS, Run("write csr 5208 1 mask 1\n"));
    EXPECT_EQ(0xF0F0F0F1u, SimDeviceStoredRegister(device, kRegister));
    EXPECT_EQ(KEP_SUCCESS, Run("write csr 5208 1\n"));
    EXPECT_EQ(0x1u, SimDeviceStoredRegister(device, kRegister));
    // The last compare differs from the register in its upper half, but the mask 0000FFFF leaves
    // just 5678 to match.
    EXPECT_EQ(KEP_SUCCESS, Run("write csr 5208 12345678\ncompare csr 5208 12345678\n"
                               "compare csr 5208 FFFF5678 m 0000FFFF\nread csr 5208 0\n"));
}

TEST_F(ScriptRun, AFailingCompareReportsOffsetValueAndLine)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    BROX_ADAPTER_NODE *node = OpenBare(kDiagAdapters[0]);
    ASSERT_NE(nullptr, node->AdapterHandle);
    uint32_t offset = 0, value = 0, line = 0;
    EXPECT_EQ(BROX_STATUS_REGISTER_TEST_FAILED,
              Run("write csr 5208 000000A5\n# a comment keeps its line\ncompare csr 5208 000000A4 m 1\n"
                  "write csr 5208 0\n",
                  &offset, &value, &line));
    EXPECT_EQ(kRegister, offset);
    // The value reported is the whole register, not the single bit the mask selected.
    EXPECT_EQ(0xA5u, value);
    EXPECT_EQ(3u, line);
    // The run ended at the compare: the last write did not happen.
    EXPECT_EQ(0xA5u, SimDeviceStoredRegister(Device(kDiagAdapters[0].Bus), kRegister));
}

TEST_F(ScriptRun, EepromWordsCompareWholeOrUnderTheMaskOfTheirSixteenBits)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    BROX_ADAPTER_NODE *node = OpenBare(kDiagAdapters[0]);
    ASSERT_NE(nullptr, node->AdapterHandle);
    uint16_t word = 0;
    // The expected word is read from the adapter first, so the test does not depend on particular
    // EEPROM contents.
    ASSERT_EQ(KEP_SUCCESS, KepReadEeprom16(node->AdapterHandle, 0x3F, &word));
    char text[160];
    std::snprintf(text, sizeof text, "compare eeprom 3f %x\n", word);
    EXPECT_EQ(KEP_SUCCESS, Run(text));
    // Without a mask the whole 32-bit script value counts.
    std::snprintf(text, sizeof text, "compare eeprom 3f %x\n", 0x10000u | word);
    // Bit 16 lies above anything a 16-bit word can hold, so this compare fails although the low
    // half matches.
    EXPECT_EQ(BROX_STATUS_REGISTER_TEST_FAILED, Run(text));
    // With one, only its bits among the low 16.
    std::snprintf(text, sizeof text, "compare eeprom 3f %x m FFFF00FF\n", 0xFFFF0000u | (word & 0xFFu));
    // For a word of 0xBABA the script value would be FFFF00BA: the mask's upper half is dropped,
    // its low half 00FF picks BA on both sides, and the differing second byte is ignored.
    EXPECT_EQ(KEP_SUCCESS, Run(text));
}

TEST_F(ScriptRun, DelaysWaitOnTheClockAndKindsWithoutAccessTouchNothing)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    BROX_ADAPTER_NODE *node = OpenBare(kDiagAdapters[0]);
    ASSERT_NE(nullptr, node->AdapterHandle);
    const uint64_t before = KepGetTimeStamp();
    EXPECT_EQ(KEP_SUCCESS, Run("delay 250\n"));
    // The difference in time stamps is divided down to microseconds, the unit of the script's
    // delay. Only a lower bound is checked, as the run itself may add time.
    EXPECT_GE((KepGetTimeStamp() - before) / KepGetTimeStampsPerMicrosecond(), 250u);
    // An MSI-X line neither reads nor writes: its compare sees the value the
    // line before it read.
    ASSERT_EQ(KEP_SUCCESS, KepWriteMacRegister32(node->AdapterHandle, kRegister, 0x77u));
    // The count is taken after the register has been set up, so that write is not mistaken for an
    // access by the script.
    const uint64_t accesses = Device(kDiagAdapters[0].Bus)->registerAccesses;
    // The compare against 0 passes although 5 was "written" just before, since no line of this run
    // has read a value.
    EXPECT_EQ(KEP_SUCCESS, Run("write msix 0 5\ncompare msix 0 0\n"));
    EXPECT_EQ(accesses, Device(kDiagAdapters[0].Bus)->registerAccesses);
    // Here the read leaves 0x77 behind, and the MSI-X compare matches it. Both lines have to be in
    // the same script for the value to carry over.
    EXPECT_EQ(KEP_SUCCESS, Run("read csr 5208 0\ncompare msix 0 77\n"));
}

} // namespace
