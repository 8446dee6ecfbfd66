// The 1-gigabit shared code's word-level NVM routines over an NVM whose
// read and write operations reach a word store: the checksum (valid,
// broken, updated, failed reads), the PBA number in its legacy and string
// forms with their buffer checks, the raw PBA copies to and from images,
// the NVM version record by MAC type, and the protected blocks (sizes,
// reads, masked merges, the table walk).
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "debug_capture.h"
#include "fumo_api.h"
#include "fumo_generic.h"
#include "fumo_nvm.h"
#include "fumo_q60_nvm.h"
#include "kepdebugcategories.h"
#include "olvi_register_model.h"

namespace {

// The NVM behind the read and write operations.
struct WordStore {
    // The contents, one entry per word. Its size is the limit that the read and write operations
    // enforce.
    std::vector<uint16_t> Words;
    // Word offsets at which an operation fails, so a multi-word request can be made to break off
    // in the middle.
    std::set<uint32_t> FailingReads;
    std::set<uint32_t> FailingWrites;
    // Each stored word as offset and value, in the order written. Tests use it to show that a
    // refused call wrote nothing, which comparing contents would miss if the same value were
    // stored again.
    std::vector<std::pair<uint32_t, uint16_t>> Written;
    // Counts words, not calls, and includes a word whose read then fails.
    uint32_t Reads = 0;
};
// The operations are plain function pointers with no room for a context, so the fixture publishes
// its store here. It is valid between SetUp and TearDown.
WordStore *g_store = nullptr;

// Stands in for the read operation and reads word by word: when a later word fails, the earlier
// ones are already in the caller's buffer.
int32_t StoreRead(fumo_hw *, uint16_t offset, uint16_t words, uint16_t *data)
{
    // The sum is computed as int, so an offset near 0xFFFF cannot wrap back into range: 0xFFFF + 1
    // is 65536, beyond the 1024 words. A request for no words fails as well.
    if (words == 0 || offset + words > g_store->Words.size()) {
        return FUMO_ERR_NVM;
    }
    for (uint16_t i = 0; i < words; i++) {
        g_store->Reads++;
        if (g_store->FailingReads.count(offset + i) != 0) {
            return FUMO_ERR_NVM;
        }
        data[i] = g_store->Words[offset + i];
    }
    return FUMO_SUCCESS;
}

// Stops at the first failing word and keeps the words before it stored and logged, as a device
// would after a write that broke off. The failing word is neither stored nor logged.
int32_t StoreWrite(fumo_hw *, uint16_t offset, uint16_t words, uint16_t *data)
{
    if (words == 0 || offset + words > g_store->Words.size()) {
        return FUMO_ERR_NVM;
    }
    for (uint16_t i = 0; i < words; i++) {
        if (g_store->FailingWrites.count(offset + i) != 0) {
            return FUMO_ERR_NVM;
        }
        g_store->Words[offset + i] = data[i];
        g_store->Written.emplace_back(offset + i, data[i]);
    }
    return FUMO_SUCCESS;
}

class OlviNvmWordsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        store_.Words.assign(1024, 0xFFFF);
        g_store = &store_;
        hw().mac.type = fumo_Q60;
        // Has to come before the two assignments below, since it fills the whole operation table
        // and puts null routines in the read and write entries.
        fumo_init_nvm_ops_generic(&hw());
        hw().nvm.word_size = 1024;
        hw().nvm.ops.read = StoreRead;
        hw().nvm.ops.write = StoreWrite;
    }
    void TearDown() override { g_store = nullptr; }

    fumo_hw &hw() { return model_.Hw(); }
    // Reaches the store directly, past the operations, so setting up a word is neither logged nor
    // subject to the failing offsets. There is no bounds check: the offset has to be below the
    // store's size.
    uint16_t &Word(uint32_t Offset) { return store_.Words[Offset]; }
    // Words 0..0x3E set to add up to Sum, word 0x3F as given.
    void SetSum(uint16_t Sum, uint16_t Checksum)
    {
        for (uint32_t i = 0; i < FUMO_NVM_CHECKSUM_REG; i++) {
            Word(i) = 0;
        }
        // With the other words zero, this one word is the sum. Which word carries it makes no
        // difference to the checksum.
        Word(3) = Sum;
        Word(FUMO_NVM_CHECKSUM_REG) = Checksum;
    }

    OlviRegisterModel model_;
    WordStore store_;
};

// ---- Checksum --------------------------------------------------------------------------------

TEST_F(OlviNvmWordsTest, TheChecksumWordMakesTheFirst64WordsAddUpToBaba)
{
    struct Case {
        const char *Name;
        uint16_t Sum;
        uint16_t Checksum;
        int32_t Expected;
        const char *Message;
    };
    // 0x1234 + 0xA886 is 0xBABA, and 0xF000 + 0xCABA is 0x1BABA, which is 0xBABA once cut to 16
    // bits. The erased case adds up to 0xFFFE and has to fail, so a blank part is not taken for a
    // valid one.
    const Case cases[] = {
        {"valid", 0x1234, 0xA886, FUMO_SUCCESS, nullptr},
        {"valid, the sum wraps", 0xF000, 0xCABA, FUMO_SUCCESS, nullptr},
        {"broken by one", 0x1234, 0xA887, FUMO_ERR_NVM, "fumo_validate_nvm_checksum_generic: NVM Checksum Invalid\n"},
        {"erased", 0xFFFF, 0xFFFF, FUMO_ERR_NVM, "fumo_validate_nvm_checksum_generic: NVM Checksum Invalid\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        SetSum(c.Sum, c.Checksum);
        DebugCapture debug(KEP_DEBUG_SHARED_CODE);
        EXPECT_EQ(c.Expected, fumo_validate_nvm_checksum_generic(&hw()));
        if (c.Message != nullptr) {
            EXPECT_NE(std::string::npos, debug.Text().find(c.Message));
        }
    }
    // Word 0x40 is outside the run.
    SetSum(0x1234, 0xA886);
    // Were the run one word too long, this value would spoil the sum.
    Word(0x40) = 0x1111;
    EXPECT_EQ(FUMO_SUCCESS, fumo_validate_nvm_checksum_generic(&hw()));
}

TEST_F(OlviNvmWordsTest, TheUpdateWritesOnlyTheChecksumWordAndNothingAfterAFailedRead)
{
    SetSum(0x1234, 0x0000);
    // The update reads words 0 to 0x3E and stores the difference to 0xBABA: 0xBABA - 0x1234 is
    // 0xA886.
    ASSERT_EQ(FUMO_SUCCESS, fumo_update_nvm_checksum_generic(&hw()));
    ASSERT_EQ(1u, store_.Written.size());
    EXPECT_EQ(FUMO_NVM_CHECKSUM_REG, store_.Written[0].first);
    EXPECT_EQ(0xA886, store_.Written[0].second);
    EXPECT_EQ(FUMO_SUCCESS, fumo_validate_nvm_checksum_generic(&hw()));

    struct Case {
        const char *Name;
        bool FailRead;
        const char *Message;
    };
    const Case cases[] = {
        {"read of word 0x20 fails", true,
         "fumo_update_nvm_checksum_generic: NVM Read Error while updating checksum.\n"},
        {"write fails", false, "fumo_update_nvm_checksum_generic: NVM Write Error while updating checksum.\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        store_.Written.clear();
        // Also resets the checksum word to zero, so the check after the call can tell that it was
        // left alone.
        SetSum(0x2222, 0x0000);
        // Both sets are emptied, so each case has the one fault it names and the message can be
        // tied to it.
        store_.FailingReads.clear();
        store_.FailingWrites.clear();
        (c.FailRead ? store_.FailingReads : store_.FailingWrites).insert(c.FailRead ? 0x20 : FUMO_NVM_CHECKSUM_REG);
        DebugCapture debug(KEP_DEBUG_SHARED_CODE);
        EXPECT_EQ(FUMO_ERR_NVM, fumo_update_nvm_checksum_generic(&hw()));
        // After a failed read the sum is incomplete. Writing it would store a wrong checksum that
        // hides the failure, so the routine has to leave before its write.
        EXPECT_TRUE(store_.Written.empty());
        EXPECT_EQ(0x0000, Word(FUMO_NVM_CHECKSUM_REG));
        EXPECT_NE(std::string::npos, debug.Text().find(c.Message));
    }
    // Validation reads the checksum word too, so a failure on the last word of the run has to be
    // reported as a read error and not as a wrong sum.
    store_.FailingReads = {0x3F};
    DebugCapture debug(KEP_DEBUG_SHARED_CODE);
    EXPECT_EQ(FUMO_ERR_NVM, fumo_validate_nvm_checksum_generic(&hw()));
    EXPECT_NE(std::string::npos, debug.Text().find("fumo_validate_nvm_checksum_generic: NVM Read Error\n"));
}

// ---- PBA -------------------------------------------------------------------------------------

TEST_F(OlviNvmWordsTest, ALegacyPbaNumberPrintsAsTenCharactersAndNeedsElevenBytes)
{
    struct Case {
        uint16_t Word8;
        uint16_t Word9;
        const char *Text;
    };
    // Word 8 gives the first four digits, the high byte of word 9 the next two, then come a dash,
    // a fixed 0 and the low byte: 0x1234 and 0xABCD print as 1234AB-0CD.
    const Case cases[] = {
        {0x1234, 0xABCD, "1234AB-0CD"},
        {0x0000, 0x0000, "000000-000"},
        {0xFAFB, 0x00FF, "FAFB00-0FF"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Text);
        Word(8) = c.Word8;
        Word(9) = c.Word9;
        uint8_t text[16];
        // Filled with a visible character, so the string comparison passes only if the routine
        // writes the terminator itself.
        std::memset(text, 'x', sizeof(text));
        // 11 is the smallest size accepted: ten characters and the terminator.
        ASSERT_EQ(FUMO_SUCCESS, fumo_read_pba_string(&hw(), text, 11));
        EXPECT_STREQ(c.Text, reinterpret_cast<char *>(text));
        uint32_t length = 0;
        ASSERT_EQ(FUMO_SUCCESS, fumo_read_pba_length(&hw(), &length));
        EXPECT_EQ(11u, length);
        uint32_t number = 0;
        ASSERT_EQ(FUMO_SUCCESS, fumo_read_pba_num(&hw(), &number));
        // The number is the two words side by side, 0x1234ABCD for the first case, without the
        // dash and 0 that the text form adds.
        EXPECT_EQ((static_cast<uint32_t>(c.Word8) << 16) | c.Word9, number);
    }
    DebugCapture debug(KEP_DEBUG_SHARED_CODE);
    uint8_t small[10];
    std::memset(small, 'x', sizeof(small));
    // Words 8 and 9 still hold the last legacy case, so it is the size that causes the refusal.
    EXPECT_EQ(FUMO_ERR_NO_SPACE, fumo_read_pba_string_generic(&hw(), small, 10));
    EXPECT_EQ('x', small[0]) << "nothing written";
    EXPECT_NE(std::string::npos, debug.Text().find("fumo_read_pba_string_generic: PBA string buffer too small\n"));
    EXPECT_NE(std::string::npos,
              debug.Text().find("fumo_read_pba_string_generic: NVM PBA number is not stored as string\n"));
}

TEST_F(OlviNvmWordsTest, AStringPbaComesFromTheBlockWordZeroNinePointsTo)
{
    struct Case {
        const char *Name;
        // The length word counts itself: 4 means three words of text, that is six characters, and
        // 7 bytes with the terminator. The high byte of a word comes first, so 0x4731 reads as G1.
        std::vector<uint16_t> Block;  // length word first
        uint32_t BufferSize;
        int32_t Expected;
        const char *Text;
        uint32_t Length;
    };
    const Case cases[] = {
        {"six characters", {4, 0x4731, 0x3233, 0x342D}, 7, FUMO_SUCCESS, "G1234-", 7},
        {"length 1: an empty string", {1}, 1, FUMO_SUCCESS, "", 1},
        {"buffer one byte short", {4, 0x4731, 0x3233, 0x342D}, 6, FUMO_ERR_NO_SPACE, nullptr, 7},
        {"length 0", {0}, 64, FUMO_ERR_NVM_PBA_SECTION, nullptr, 0},
        {"length 0xFFFF", {0xFFFF}, 64, FUMO_ERR_NVM_PBA_SECTION, nullptr, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // The guard value in word 8 marks the string form and turns word 9 from digits into the
        // address of the block.
        Word(8) = FUMO_NVM_PBA_PTR_GUARD;
        Word(9) = 0x0100;
        for (size_t i = 0; i < c.Block.size(); i++) {
            Word(0x100 + i) = c.Block[i];
        }
        uint8_t text[64];
        std::memset(text, 'x', sizeof(text));
        DebugCapture debug(KEP_DEBUG_SHARED_CODE);
        EXPECT_EQ(c.Expected, fumo_read_pba_string_generic(&hw(), text, c.BufferSize));
        uint32_t length = 0;
        // Asked without a buffer, so the case with the short buffer still gets its length of 7. A
        // caller can use it to find the size it needs.
        const int32_t lengthStatus = fumo_read_pba_length_generic(&hw(), &length);
        if (c.Expected == FUMO_SUCCESS) {
            EXPECT_STREQ(c.Text, reinterpret_cast<char *>(text));
        } else {
            // The checks come before the copy, so a refused call leaves the buffer as it was.
            EXPECT_EQ('x', text[0]);
        }
        // Lengths 0 and 0xFFFF cannot be real: the first would not even count the length word, and
        // the second is what erased words read as.
        if (c.Expected == FUMO_ERR_NVM_PBA_SECTION) {
            EXPECT_EQ(FUMO_ERR_NVM_PBA_SECTION, lengthStatus);
            EXPECT_NE(std::string::npos,
                      debug.Text().find("fumo_read_pba_string_generic: NVM PBA number section invalid length\n"));
        } else {
            EXPECT_EQ(FUMO_SUCCESS, lengthStatus);
            EXPECT_EQ(c.Length, length);
        }
        uint32_t number = 0;
        // A string PBA has no numeric form, so the number routine declines rather than return the
        // guard and the pointer as digits.
        EXPECT_EQ(FUMO_NOT_IMPLEMENTED, fumo_read_pba_num_generic(&hw(), &number));
    }
}

TEST_F(OlviNvmWordsTest, PbaRoutinesRefuseMissingBuffersFailedReadsAndFlashlessParts)
{
    uint8_t text[32];
    uint32_t length = 0;
    EXPECT_EQ(FUMO_ERR_INVALID_ARGUMENT, fumo_read_pba_string_generic(&hw(), nullptr, 32));
    EXPECT_EQ(FUMO_ERR_INVALID_ARGUMENT, fumo_read_pba_length_generic(&hw(), nullptr));
    // The first of the two PBA words fails, before the routines can tell which form is stored.
    store_.FailingReads = {FUMO_NVM_PBA_OFFSET_1};
    {
        DebugCapture debug(KEP_DEBUG_SHARED_CODE);
        EXPECT_EQ(FUMO_ERR_NVM, fumo_read_pba_string_generic(&hw(), text, 32));
        EXPECT_EQ(FUMO_ERR_NVM, fumo_read_pba_length_generic(&hw(), &length));
        EXPECT_NE(std::string::npos, debug.Text().find("fumo_read_pba_string_generic: NVM Read Error\n"));
        EXPECT_NE(std::string::npos, debug.Text().find("fumo_read_pba_length_generic: NVM Read Error\n"));
    }
    // Left in place, the failing offset would turn the MAC cases below into read errors.
    store_.FailingReads.clear();

    // The integrated-NVM MACs without a flash have no PBA.
    struct Case {
        uint32_t MacType;
        bool Flash;
        int32_t Expected;
    };
    // On Q70 the flash-present bit of EECD decides. Q71 succeeds without it, so the check must
    // stay limited to the MAC types that need it.
    const Case cases[] = {
        {fumo_Q70, false, FUMO_ERR_NVM_PBA_SECTION},
        {fumo_Q70_flashless, false, FUMO_ERR_NVM_PBA_SECTION},
        {fumo_Q70, true, FUMO_SUCCESS},
        {fumo_Q71, false, FUMO_SUCCESS},
    };
    Word(8) = 0x1234;
    Word(9) = 0xABCD;
    for (const Case &c : cases) {
        SCOPED_TRACE("MAC type " + std::to_string(c.MacType) + (c.Flash ? " with flash" : " without flash"));
        hw().mac.type = c.MacType;
        model_.Register(FUMO_EECD) = c.Flash ? FUMO_EECD_FLASH_PRESENT : 0;
        DebugCapture debug(KEP_DEBUG_SHARED_CODE);
        EXPECT_EQ(c.Expected, fumo_read_pba_string_generic(&hw(), text, 32));
        // Ties the message to the refusal in both directions: it must appear when the call fails
        // and must be absent when it succeeds.
        EXPECT_EQ(c.Expected != FUMO_SUCCESS,
                  debug.Text().find("fumo_read_pba_string_generic: Flashless no PBA string\n") != std::string::npos);
    }
}

TEST_F(OlviNvmWordsTest, RawPbaCopiesCheckTheImageAndTheBlockBeforeTheyTouchAnything)
{
    // A string-form image: the block at 0x20, four words.
    std::vector<uint16_t> image(0x40, 0);
    image[8] = FUMO_NVM_PBA_PTR_GUARD;
    image[9] = 0x20;
    const uint16_t block[] = {4, 0x4131, 0x4232, 0x4333};
    std::memcpy(&image[0x20], block, sizeof(block));

    uint16_t size = 0;
    EXPECT_EQ(FUMO_SUCCESS, fumo_get_pba_block_size(&hw(), image.data(), 0x40, &size));
    EXPECT_EQ(4u, size);
    // Words 8 and 9 are both needed, so 10 words is the smallest image. With 9, the pointer itself
    // would be read from beyond the end.
    EXPECT_EQ(FUMO_ERR_PARAM, fumo_get_pba_block_size(&hw(), image.data(), 9, &size)) << "image under 10 words";
    // The block starts at index 0x20, which is the first one outside an image of 0x20 words, so
    // not even its length word can be read.
    EXPECT_EQ(FUMO_ERR_PARAM, fumo_get_pba_block_size(&hw(), image.data(), 0x20, &size)) << "pointer beyond the image";

    uint16_t buffer[8] = {};
    fumo_pba_record record{{0, 0}, buffer};
    // The 8 is the room in the record's buffer, in words. The block's own length, 4, decides how
    // many are copied.
    ASSERT_EQ(FUMO_SUCCESS, fumo_read_pba_raw(&hw(), image.data(), 0x40, 8, &record));
    EXPECT_EQ(FUMO_NVM_PBA_PTR_GUARD, record.word[0]);
    EXPECT_EQ(0x20, record.word[1]);
    EXPECT_EQ(0, std::memcmp(buffer, block, sizeof(block)));
    EXPECT_EQ(FUMO_ERR_PARAM, fumo_read_pba_raw(&hw(), image.data(), 0x40, 3, &record))
        << "block longer than the buffer";
    EXPECT_EQ(FUMO_ERR_PARAM, fumo_read_pba_raw(&hw(), image.data(), 0x24, 8, &record))
        << "block ends at the image end";
    fumo_pba_record noBuffer{{0, 0}, nullptr};
    EXPECT_EQ(FUMO_ERR_PARAM, fumo_read_pba_raw(&hw(), image.data(), 0x40, 8, &noBuffer));
    EXPECT_EQ(FUMO_ERR_PARAM, fumo_read_pba_raw(&hw(), image.data(), 0x40, 8, nullptr));

    // The record written to the device: words 8 and 9, then the block.
    ASSERT_EQ(FUMO_SUCCESS, fumo_write_pba_raw(&hw(), nullptr, 0, &record));
    EXPECT_EQ(FUMO_NVM_PBA_PTR_GUARD, Word(8));
    EXPECT_EQ(0x20, Word(9));
    EXPECT_EQ(0x4333, Word(0x23));
    // The word after the block is untouched, so just the four words that the block's length gives
    // were written, not the whole 8-word buffer.
    EXPECT_EQ(0xFFFF, Word(0x24));
    // And read back from the device.
    uint16_t again[8] = {};
    fumo_pba_record fromDevice{{0, 0}, again};
    ASSERT_EQ(FUMO_SUCCESS, fumo_read_pba_raw(&hw(), nullptr, 0, 8, &fromDevice));
    EXPECT_EQ(0, std::memcmp(again, block, sizeof(block)));

    // Refused records leave the device and the image as they were.
    struct Refusal {
        const char *Name;
        uint16_t *Image;
        uint32_t ImageSize;
        fumo_pba_record Record;
    };
    std::vector<uint16_t> target(0x30, 0x5A5A);
    // Each record fails on one check. In the third, the block's four words from 0x2C would reach
    // 0x30, the size of the image.
    const Refusal refusals[] = {
        {"no block buffer, device", nullptr, 0, {{FUMO_NVM_PBA_PTR_GUARD, 0x40}, nullptr}},
        {"no block buffer, image", target.data(), 0x30, {{FUMO_NVM_PBA_PTR_GUARD, 0x10}, nullptr}},
        {"block beyond the image", target.data(), 0x30, {{FUMO_NVM_PBA_PTR_GUARD, 0x2C}, buffer}},
        {"image under 10 words", target.data(), 9, {{0x1234, 0x5678}, nullptr}},
    };
    for (const Refusal &r : refusals) {
        SCOPED_TRACE(r.Name);
        store_.Written.clear();
        const std::vector<uint16_t> before = target;
        // The routine takes a pointer it may write through, and the table is const, so each case
        // works on a copy.
        fumo_pba_record copy = r.Record;
        EXPECT_EQ(FUMO_ERR_PARAM, fumo_write_pba_raw(&hw(), r.Image, r.ImageSize, &copy));
        EXPECT_TRUE(store_.Written.empty());
        // A partial write would show here: words 8 and 9 must not be stored before the block has
        // passed its checks, or the image would point to a block that is not there.
        EXPECT_EQ(before, target);
    }
    // A legacy record needs no block.
    fumo_pba_record legacy{{0x1234, 0xABCD}, nullptr};
    ASSERT_EQ(FUMO_SUCCESS, fumo_write_pba_raw(&hw(), target.data(), 0x30, &legacy));
    EXPECT_EQ(0x1234, target[8]);
    EXPECT_EQ(0xABCD, target[9]);
    EXPECT_EQ(FUMO_SUCCESS, fumo_get_pba_block_size(&hw(), target.data(), 0x30, &size));
    // Without the guard in word 8 there is no block, which counts as success with a size of 0
    // rather than as an error.
    EXPECT_EQ(0u, size);
}

// ---- Version -----------------------------------------------------------------------------------

TEST_F(OlviNvmWordsTest, TheVersionRecordIsDecodedTheWayTheMacTypeStoresIt)
{
    struct Case {
        const char *Name;
        uint32_t MacType;
        // The layout depends on the MAC type. In the first Q64 case 0x2A35 splits into major 2,
        // minor 0xA3 and build 5. In the second the minor's digits are read as decimal, 10 * 10 +
        // 3 = 103, and no build is given.
        uint16_t Word5;
        uint16_t Word42;
        // The top bit says which of the two words is the high half: 0x8001 here with 0x0001 in
        // word 0x42 gives 0x80010001, while 0x1234 here is the low half and gives 0x00011234.
        uint16_t Word43;
        uint16_t OromPointer;
        // The two option-ROM words are decoded across their border. With 0x0507 here and 0x0102 in
        // the other, major is 0x01, build joins 0x02 and 0x05 to 0x0205, and patch is 0x07.
        uint16_t OromA;  // pointer + 0x84
        uint16_t OromB;  // pointer + 0x83
        fumo_fw_version Expected;
    };
    const Case cases[] = {
        {"Q64, plain ETrack", fumo_Q64, 0x2A35, 0x0001, 0x1234, 0, 0, 0,
         {0x00011234, 2, 0xA3, 5, 0, 0, 0, 0, 0, 0, 0}},
        {"Q64, ETrack with the high word in 0x43", fumo_Q64, 0x2A35, 0x0001, 0x8001, 0, 0, 0,
         {0x80010001, 2, 103, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"Q60, decimal minor from the low byte", fumo_Q60, 0x1012, 0x5678, 0x8000, 0, 0, 0,
         {0x80005678, 1, 12, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"Q61, no ETrack", fumo_Q61, 0x3105, 0x0001, 0xC000, 0, 0, 0, {0, 3, 0x10, 5, 0, 0, 0, 0, 0, 0, 0}},
        {"Q73 with an option ROM", fumo_Q73, 0x1230, 0x4444, 0x8003, 0x0200, 0x0507, 0x0102,
         {0x80034444, 1, 23, 0, 0, 0, 0, 1, 0x01, 0x0205, 0x07}},
        {"Q71, option-ROM words erased", fumo_Q71, 0x1230, 0x4444, 0x0003, 0x0200, 0xFFFF, 0x0102,
         {0x44440003, 1, 23, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"Q73, no option-ROM pointer", fumo_Q73, 0x1230, 0x4444, 0x0003, 0xFFFF, 0x0507, 0x0102,
         {0x44440003, 1, 23, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"older MACs keep the record zero", fumo_Q36, 0x2A35, 0x0001, 0x1234, 0, 0, 0,
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"virtual functions keep the record zero", fumo_Q61_vf, 0x2A35, 0x0001, 0x1234, 0, 0, 0,
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // Erases the store for each case, or the option-ROM words of one would still be found by
        // the next.
        store_.Words.assign(1024, 0xFFFF);
        hw().mac.type = c.MacType;
        model_.Register(FUMO_EECD) = FUMO_EECD_FLASH_PRESENT;
        Word(FUMO_NVM_VERSION) = c.Word5;
        Word(FUMO_NVM_ETRACK_WORD) = c.Word42;
        Word(FUMO_NVM_ETRACK_HIWORD) = c.Word43;
        Word(FUMO_NVM_COMB_VER_PTR) = c.OromPointer;
        // 0 and 0xFFFF stand for no option ROM. Skipping them also keeps Word() inside the store,
        // as 0xFFFF + 0x84 is far beyond its 1024 words.
        if (c.OromPointer != 0 && c.OromPointer != 0xFFFF) {
            Word(c.OromPointer + 0x84) = c.OromA;
            Word(c.OromPointer + 0x83) = c.OromB;
        }
        fumo_fw_version version;
        // A zero found in the record later must have been written by the routine, including for
        // the MAC types it does not decode.
        std::memset(&version, 0xEE, sizeof(version));
        fumo_get_fw_version(&hw(), &version);
        EXPECT_EQ(c.Expected.etrack_id, version.etrack_id);
        EXPECT_EQ(c.Expected.eep_major, version.eep_major);
        EXPECT_EQ(c.Expected.eep_minor, version.eep_minor);
        EXPECT_EQ(c.Expected.eep_build, version.eep_build);
        EXPECT_EQ(0, version.invm_major);
        EXPECT_EQ(0, version.invm_minor);
        EXPECT_EQ(0, version.invm_img_type);
        EXPECT_EQ(c.Expected.or_valid, version.or_valid);
        EXPECT_EQ(c.Expected.or_major, version.or_major);
        EXPECT_EQ(c.Expected.or_build, version.or_build);
        EXPECT_EQ(c.Expected.or_patch, version.or_patch);
    }
}

// ---- Protected blocks --------------------------------------------------------------------------

fumo_protected_block Block(uint32_t Offset, uint32_t Type, bool Indirect, uint32_t Adjust, uint32_t Size,
                           uint16_t Mask, uint16_t *Buffer)
{
    // Value-initialised, so any field not set below starts as zero.
    fumo_protected_block block{};
    block.word_address = Offset;
    block.block_type = Type;
    block.indirect = Indirect ? 1 : 0;
    block.pointer_adjust = Adjust;
    block.block_size = Size;
    block.mask = Mask;
    block.buffer = Buffer;
    return block;
}

TEST_F(OlviNvmWordsTest, ASizedBlockTakesItsWordCountFromItsSecondWord)
{
    // Pointer word 0x30 names a block at 0x100 whose second word is 0x0A00.
    Word(0x30) = 0x100;
    Word(0x101) = 0x0A00;
    Word(0x31) = 0xFFFF;
    std::vector<uint16_t> image(0x200, 0);
    // The image points to a different place with a different size than the device, so a routine
    // that mixed the two sources would come out with the wrong number.
    image[0x30] = 0x180;
    image[0x181] = 0x0040;
    struct Case {
        const char *Name;
        fumo_protected_block Block;
        bool UseImage;
        uint32_t ImageSize;
        int32_t Expected;
        uint32_t Size;
    };
    // The same size word gives different counts by type: 0x0A00 bytes are 0x500 words, while for a
    // signed block 0x0A00 / 512 is 5. The image's 0x0040 bytes are 0x20 words. A pointer of 0xFFFF
    // means the section is absent, which is a success with size 0, and a size that is already set
    // is kept.
    const Case cases[] = {
        {"bytes, device", Block(0x30, FUMO_PROTECTED_BLOCK_SIZED_BY_BYTES, true, 0, 0, 0, nullptr), false, 0,
         FUMO_SUCCESS, 0x500},
        {"512-byte units, device", Block(0x30, FUMO_PROTECTED_BLOCK_SIGNED, true, 0, 0, 0, nullptr), false, 0,
         FUMO_SUCCESS, 5},
        {"bytes, image", Block(0x30, FUMO_PROTECTED_BLOCK_SIZED_BY_BYTES, true, 0, 0, 0, nullptr), true, 0x200,
         FUMO_SUCCESS, 0x20},
        {"absent section", Block(0x31, FUMO_PROTECTED_BLOCK_SIGNED, true, 0, 0, 0, nullptr), false, 0, FUMO_SUCCESS,
         0},
        {"already sized", Block(0x30, 0x0004, true, 0, 7, 0, nullptr), false, 0, FUMO_SUCCESS, 7},
        {"unsized type without a rule", Block(0x30, 0x0004, true, 0, 0, 0, nullptr), false, 0,
         FUMO_ERR_INVALID_ARGUMENT, 0},
        {"pointer word beyond the image", Block(0x30, FUMO_PROTECTED_BLOCK_SIGNED, true, 0, 0, 0, nullptr), true,
         0x30, FUMO_ERR_INVALID_ARGUMENT, 0},
        {"size word beyond the image", Block(0x30, FUMO_PROTECTED_BLOCK_SIGNED, true, 0, 0, 0, nullptr), true,
         0x181, FUMO_ERR_INVALID_ARGUMENT, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // The size is written back into the block, so each case needs its own copy of the const
        // entry.
        fumo_protected_block block = c.Block;
        EXPECT_EQ(c.Expected,
                  fumo_get_protected_block_size(&hw(), &block, c.UseImage ? image.data() : nullptr, c.ImageSize));
        EXPECT_EQ(c.Size, block.block_size);
    }
    EXPECT_EQ(FUMO_ERR_INVALID_ARGUMENT, fumo_get_protected_block_size_generic(&hw(), nullptr, nullptr, 0));
}

TEST_F(OlviNvmWordsTest, BlocksAreReadFromTheirOffsetOrFromTheirPointerPlusTheAdjustment)
{
    for (uint32_t i = 0; i < 0x20; i++) {
        // Device words start with 7 and image words with 9, so each value read shows its source
        // and its offset.
        Word(0x200 + i) = static_cast<uint16_t>(0x7000 + i);
    }
    Word(0x40) = 0x1FE;  // pointer; the adjustment of 2 makes it 0x200
    // Starts as a copy of the device, so the pointer at 0x40 is in the image as well.
    std::vector<uint16_t> image(store_.Words);
    for (uint32_t i = 0; i < 0x20; i++) {
        image[0x200 + i] = static_cast<uint16_t>(0x9000 + i);
    }
    uint16_t a[4] = {};
    uint16_t b[4] = {};
    fumo_protected_block blocks[] = {
        Block(0x204, 0x0001, false, 0, 4, 0xFFFF, a),
        Block(0x40, 0x0002, true, 2, 4, 0xFFFF, b),
    };
    ASSERT_EQ(FUMO_SUCCESS, fumo_read_protected_blocks(&hw(), blocks, 2, nullptr, 0));
    EXPECT_EQ(0x7004, a[0]);
    EXPECT_EQ(0x7007, a[3]);
    EXPECT_EQ(0x7000, b[0]);
    EXPECT_EQ(0x7003, b[3]);
    // With an image given, both the pointer and the data come from it and the device is not
    // consulted.
    ASSERT_EQ(FUMO_SUCCESS, fumo_read_protected_blocks(&hw(), blocks, 2, image.data(), 0x400));
    EXPECT_EQ(0x9004, a[0]);
    EXPECT_EQ(0x9000, b[0]);
    // The first block covers 0x204 to 0x207, so the image would have to hold at least 0x208 words.
    EXPECT_EQ(FUMO_ERR_INVALID_ARGUMENT, fumo_read_protected_blocks(&hw(), blocks, 2, image.data(), 0x207))
        << "the first block does not fit";

    // One record without a buffer refuses the whole array before any read.
    fumo_protected_block noBuffer[] = {blocks[0], Block(0x210, 0x0001, false, 0, 2, 0xFFFF, nullptr)};
    store_.Reads = 0;
    // The first record is complete, yet it must not be read either: the whole array is checked up
    // front, so a refused call leaves no half-filled set of buffers.
    EXPECT_EQ(FUMO_ERR_INVALID_ARGUMENT, fumo_read_protected_blocks(&hw(), noBuffer, 2, nullptr, 0));
    EXPECT_EQ(0u, store_.Reads);
    // With a count of zero no record is looked at, so the missing buffer does not matter.
    EXPECT_EQ(FUMO_SUCCESS, fumo_read_protected_blocks(&hw(), noBuffer, 0, nullptr, 0));
    EXPECT_EQ(FUMO_ERR_INVALID_ARGUMENT, fumo_read_protected_blocks(&hw(), nullptr, 1, nullptr, 0));
}

TEST_F(OlviNvmWordsTest, AMergeTakesTheMaskedBitsFromTheSavedCopyAndTheRestFromTheDevice)
{
    Word(0x300) = 0x1234;
    Word(0x301) = 0xABCD;
    Word(0x50) = 0x0300;
    // One word of ones and one of zeros, so the mask is tested both for setting and for clearing
    // bits.
    uint16_t saved[2] = {0xFFFF, 0x0000};
    struct Case {
        const char *Name;
        fumo_protected_block Block;
        bool IntoImage;
    };
    const Case cases[] = {
        {"direct, into the device", Block(0x300, 0x0001, false, 0, 2, 0x00F0, saved), false},
        {"indirect, into the device", Block(0x50, 0x0002, true, 0, 2, 0x00F0, saved), false},
        {"direct, into an image", Block(0x300, 0x0001, false, 0, 2, 0x00F0, saved), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // The device cases write their result back, so both words are restored first. Otherwise a
        // later case would merge into data that is already merged and pass without doing anything.
        Word(0x300) = 0x1234;
        Word(0x301) = 0xABCD;
        // The image's own words play no part in the merge.
        std::vector<uint16_t> image(0x400, 0x0000);
        image[0x50] = 0x0300;
        fumo_protected_block block = c.Block;
        ASSERT_EQ(FUMO_SUCCESS,
                  fumo_write_protected_blocks(&hw(), &block, 1, c.IntoImage ? image.data() : nullptr, 0x400));
        const uint16_t first = c.IntoImage ? image[0x300] : Word(0x300);
        const uint16_t second = c.IntoImage ? image[0x301] : Word(0x301);
        // With mask 0x00F0, 0xFFFF gives 0x00F0 and the device's 0x1234 gives 0x1204, together
        // 0x12F4. In the second word, 0xABCD loses the masked digit and becomes 0xAB0D.
        EXPECT_EQ(0x12F4, first);
        EXPECT_EQ(0xAB0D, second);
        if (c.IntoImage) {
            EXPECT_EQ(0x1234, Word(0x300)) << "the device is left alone";
        }
    }

    // A missing section cannot be merged; a block beyond the image is refused.
    Word(0x51) = 0xFFFF;
    // Its pointer word is erased, so there is no address to merge into. Reading treats an absent
    // section differently from writing: the size query above succeeds with 0, the merge has to
    // fail.
    fumo_protected_block absent = Block(0x51, 0x0002, true, 0, 2, 0xFFFF, saved);
    store_.Written.clear();
    {
        DebugCapture debug(KEP_DEBUG_SHARED_CODE);
        EXPECT_EQ(FUMO_ERR_NVM, fumo_write_protected_block_generic(&hw(), &absent, nullptr, 0));
        EXPECT_NE(std::string::npos,
                  debug.Text().find("fumo_write_protected_block_generic: Error. Cannot merge record 81"));
    }
    // 0x301 words hold the block's first word but not its second, so this fails only if the whole
    // block is measured and not just its start.
    std::vector<uint16_t> image(0x301, 0);
    fumo_protected_block beyond = Block(0x300, 0x0001, false, 0, 2, 0xFFFF, saved);
    EXPECT_EQ(FUMO_ERR_INVALID_ARGUMENT, fumo_write_protected_block_generic(&hw(), &beyond, image.data(), 0x301));
    EXPECT_TRUE(store_.Written.empty());

    // A failing device read stops the merge with the earlier words written.
    store_.FailingReads = {0x301};
    // The merge reads, combines and writes one word at a time. Word 0x300 is therefore already
    // stored when the read of 0x301 fails, and a caller cannot take an error to mean that nothing
    // changed.
    fumo_protected_block two = Block(0x300, 0x0001, false, 0, 2, 0xFFFF, saved);
    EXPECT_EQ(FUMO_ERR_NVM, fumo_write_protected_block_generic(&hw(), &two, nullptr, 0));
    ASSERT_EQ(1u, store_.Written.size());
    EXPECT_EQ(0x300u, store_.Written[0].first);
}

TEST_F(OlviNvmWordsTest, TheTableWalkKeepsPresentValidBlocksOfTheWantedTypes)
{
    // Signed block at 0x100 (valid), signed block at 0x180 (bad signature),
    // absent section behind 0x32, a plain block at 0x10.
    Word(0x30) = 0x100;
    Word(0x100) = FUMO_PROTECTED_BLOCK_SIGNATURE;
    // 0x0400 / 512 is 2, the size expected in the results.
    Word(0x101) = 0x0400;  // 2 words
    Word(0x31) = 0x180;
    // Present and sized like the first block, so nothing but the signature check can keep it out.
    Word(0x180) = 0x1234;
    Word(0x181) = 0x0400;
    Word(0x32) = 0xFFFF;
    const fumo_protected_block table[] = {
        Block(0x30, FUMO_PROTECTED_BLOCK_SIGNED, true, 0, 0, 0xFFFF, nullptr),
        Block(0x31, FUMO_PROTECTED_BLOCK_SIGNED, true, 0, 0, 0xFFFF, nullptr),
        Block(0x32, FUMO_PROTECTED_BLOCK_SIZED_BY_BYTES, true, 0, 0, 0xFFFF, nullptr),
        Block(0x10, 0x0001, false, 0, 3, 0x00FF, nullptr),
    };
    struct Case {
        const char *Name;
        // Compared with each block's type, so 0xFFFF lets every type through and 0 lets none.
        uint32_t Mask;
        uint16_t Count;
        std::vector<uint32_t> Offsets;
        std::vector<uint32_t> Sizes;
    };
    const Case cases[] = {
        {"every type", 0xFFFF, 2, {0x30, 0x10}, {2, 3}},
        {"signed blocks only", FUMO_PROTECTED_BLOCK_SIGNED, 1, {0x30}, {2}},
        {"plain blocks only", 0x0001, 1, {0x10}, {3}},
        {"no type", 0x0000, 0, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        uint16_t count = 0;
        // Without an output array the routine just counts, which lets a caller size its array
        // before a second call.
        ASSERT_EQ(FUMO_SUCCESS, fumo_get_protected_blocks_from_table(&hw(), table, 4, nullptr, &count, c.Mask,
                                                                     nullptr, 0));
        EXPECT_EQ(c.Count, count) << "counted without records";
        fumo_protected_block out[4] = {};
        // The count works both ways: going in it is the room in the array, coming back it is the
        // number of records filled. It has to be set again before each call.
        count = 4;
        ASSERT_EQ(FUMO_SUCCESS,
                  fumo_get_protected_blocks_from_table(&hw(), table, 4, out, &count, c.Mask, nullptr, 0));
        ASSERT_EQ(c.Count, count);
        for (uint16_t i = 0; i < count; i++) {
            // The record keeps the offset from the table, here the pointer word 0x30, and not the
            // address 0x100 it leads to. Order follows the table.
            EXPECT_EQ(c.Offsets[i], out[i].word_address);
            EXPECT_EQ(c.Sizes[i], out[i].block_size);
        }
    }
    fumo_protected_block out[1] = {};
    uint16_t count = 1;
    // Two blocks qualify. A short array is reported as an error, so a caller cannot mistake a
    // cut-off list for the complete one.
    EXPECT_EQ(FUMO_ERR_NO_SPACE, fumo_get_protected_blocks_from_table(&hw(), table, 4, out, &count, 0xFFFF, nullptr, 0))
        << "two blocks for room for one";
}

TEST_F(OlviNvmWordsTest, Q73BlocksAreHandledByTheirOwnVariant)
{
    // Q73 keeps its blocks its own way: the generic routines hand them to
    // its variant, which drops the flag bit of a settings pointer and
    // refuses an absent pointer instead of reading from word 0xFFFF.
    hw().mac.type = fumo_Q73;
    // With the top bit dropped, 0x8300 is the block address 0x300. Taken as it is, it would lie
    // far beyond the 1024-word store and the read would fail.
    Word(0x2F) = 0x8300;
    Word(0x300) = 0x1234;
    Word(0x301) = 0x5678;
    uint16_t saved[2] = {0xFFFF, 0xFFFF};
    fumo_protected_block block = Block(0x2F, FUMO_PROTECTED_BLOCK_Q73_POINTER, true, 0, 2, 0xFFFF, saved);
    EXPECT_EQ(FUMO_SUCCESS, fumo_read_protected_blocks(&hw(), &block, 1, nullptr, 0));
    EXPECT_EQ(0x1234, saved[0]);
    EXPECT_EQ(0x5678, saved[1]);

    // New values in the saved copy, because writing back what was just read could not be told from
    // not writing at all. The mask is 0xFFFF, so both words are replaced in full.
    saved[0] = 0x4321;
    saved[1] = 0x8765;
    EXPECT_EQ(FUMO_SUCCESS, fumo_write_protected_blocks(&hw(), &block, 1, nullptr, 0));
    EXPECT_EQ(0x4321, Word(0x300));
    EXPECT_EQ(0x8765, Word(0x301));

    Word(0x2F) = 0xFFFF;
    // Clears the log of the successful write, so the empty log at the end speaks for the refused
    // one.
    store_.Written.clear();
    EXPECT_EQ(FUMO_ERR_NVM, fumo_read_protected_blocks(&hw(), &block, 1, nullptr, 0));
    EXPECT_EQ(FUMO_ERR_NVM, fumo_write_protected_blocks(&hw(), &block, 1, nullptr, 0));
    EXPECT_TRUE(store_.Written.empty());
}

TEST_F(OlviNvmWordsTest, TheDefaultTableCarriesTheGenericProtectedBlockRoutines)
{
    // A separate record, because the fixture has already replaced the read and write entries in
    // its own.
    fumo_hw fresh{};
    fumo_init_nvm_ops_generic(&fresh);
    EXPECT_EQ(fumo_get_protected_block_size_generic, fresh.nvm.ops.get_protected_block_size);
    EXPECT_EQ(fumo_read_protected_blocks_generic, fresh.nvm.ops.read_protected_blocks);
    EXPECT_EQ(fumo_write_protected_blocks_generic, fresh.nvm.ops.write_protected_blocks);
    // This entry has no generic routine and stays null, so code that calls through the table has
    // to test it first.
    EXPECT_EQ(nullptr, fresh.nvm.ops.get_protected_blocks);
    EXPECT_EQ(fumo_reload_nvm_generic, fresh.nvm.ops.reload);
    EXPECT_EQ(fumo_null_read_nvm, fresh.nvm.ops.read);
    EXPECT_EQ(fumo_null_write_nvm, fresh.nvm.ops.write);
}

} // namespace
