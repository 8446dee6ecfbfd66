// The per-port checksum sections of the server family's NVM: one section's
// validate and update, Q64's compatibility bit that says whether the other
// three sections are in use, and Q73's four sections, with read and write
// failures and their messages.
#include <gtest/gtest.h>

#include <string>

#include "debug_capture.h"
#include "fumo_api.h"
#include "fumo_nvm.h"
#include "fumo_q60_nvm.h"
#include "fumo_q60_word_store.h"
#include "kepdebugcategories.h"
#include "olvi_register_model.h"

namespace {

constexpr uint16_t kSections[] = {0x000, 0x080, 0x0C0, 0x100};

class FumoQ60NvmChecksumTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        hw().mac.type = fumo_Q64;
        fumo_init_nvm_ops_generic(&hw());
        store_.Attach(&hw(), 0x200);
        for (uint16_t section : kSections) {
            Fill(section, static_cast<uint16_t>(section + 0x11));
        }
    }

    fumo_hw &hw() { return model_.Hw(); }
    uint16_t &Word(uint32_t Offset) { return store_.Words[Offset]; }

    // Words of the section from a seed, with no valid checksum yet.
    void Fill(uint16_t Section, uint16_t Seed)
    {
        for (uint16_t i = 0; i < FUMO_NVM_SECTION_WORDS; i++) {
            Word(Section + i) = static_cast<uint16_t>(Seed * (i + 1));
        }
    }
    uint16_t Sum(uint16_t Section)
    {
        uint16_t sum = 0;
        for (uint16_t i = 0; i < FUMO_NVM_SECTION_WORDS; i++) {
            sum = static_cast<uint16_t>(sum + Word(Section + i));
        }
        return sum;
    }
    void MakeValid(uint16_t Section)
    {
        Word(Section + FUMO_NVM_CHECKSUM_REG) = 0;
        Word(Section + FUMO_NVM_CHECKSUM_REG) = static_cast<uint16_t>(FUMO_NVM_SUM - Sum(Section));
    }

    OlviRegisterModel model_;
    FumoWordStore store_;
};

TEST_F(FumoQ60NvmChecksumTest, ASectionAddsUpToBabaAtItsOwnOffset)
{
    MakeValid(0x080);
    EXPECT_EQ(FUMO_SUCCESS, fumo_validate_nvm_checksum_with_offset(&hw(), 0x080));
    {
        DebugCapture debug(KEP_DEBUG_SHARED_CODE);
        EXPECT_EQ(FUMO_ERR_NVM, fumo_validate_nvm_checksum_with_offset(&hw(), 0x0C0));
        EXPECT_NE(std::string::npos,
                  debug.Text().find("fumo_validate_nvm_checksum_with_offset: NVM Checksum Invalid\n"));
    }
    // The word after the section is outside it.
    Word(0x0C0) = 0x4444;
    EXPECT_EQ(FUMO_SUCCESS, fumo_validate_nvm_checksum_with_offset(&hw(), 0x080));

    store_.FailingReads.insert(0x0A0);
    DebugCapture debug(KEP_DEBUG_SHARED_CODE);
    EXPECT_EQ(FUMO_ERR_NVM, fumo_validate_nvm_checksum_with_offset(&hw(), 0x080));
    EXPECT_NE(std::string::npos, debug.Text().find("fumo_validate_nvm_checksum_with_offset: NVM Read Error\n"));
}

TEST_F(FumoQ60NvmChecksumTest, UpdatingASectionWritesOnlyItsChecksumWord)
{
    EXPECT_EQ(FUMO_SUCCESS, fumo_update_nvm_checksum_with_offset(&hw(), 0x0C0));
    ASSERT_EQ(1u, store_.Written.size());
    EXPECT_EQ(0x0FFu, store_.Written[0].first);
    EXPECT_EQ(FUMO_NVM_SUM, Sum(0x0C0));

    struct Case {
        const char *Name;
        bool ReadFails;
        const char *Message;
    };
    const Case cases[] = {
        {"read", true, "fumo_update_nvm_checksum_with_offset: NVM Read Error while updating checksum.\n"},
        {"write", false, "fumo_update_nvm_checksum_with_offset: NVM Write Error while updating checksum.\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        store_.FailingReads.clear();
        store_.FailingWrites.clear();
        store_.Written.clear();
        (c.ReadFails ? store_.FailingReads : store_.FailingWrites).insert(c.ReadFails ? 0x101 : 0x13F);
        DebugCapture debug(KEP_DEBUG_SHARED_CODE);
        EXPECT_EQ(FUMO_ERR_NVM, fumo_update_nvm_checksum_with_offset(&hw(), 0x100));
        EXPECT_TRUE(store_.Written.empty());
        EXPECT_NE(std::string::npos, debug.Text().find(c.Message));
    }
}

TEST_F(FumoQ60NvmChecksumTest, Q64WithoutTheCompatibilityBitChecksOnlyPortZero)
{
    Word(FUMO_NVM_COMPAT) = 0x0000;
    MakeValid(0x000);
    EXPECT_EQ(FUMO_SUCCESS, fumo_validate_nvm_checksum_Q64(&hw())) << "the other sections are not valid";

    // With the bit every section counts, and the first bad one ends the check.
    Word(FUMO_NVM_COMPAT) = FUMO_NVM_COMPAT_ALL_SECTIONS;
    MakeValid(0x000);
    MakeValid(0x080);
    store_.Reads = 0;
    EXPECT_EQ(FUMO_ERR_NVM, fumo_validate_nvm_checksum_Q64(&hw()));
    EXPECT_EQ(1u + 3u * FUMO_NVM_SECTION_WORDS, store_.Reads) << "word 3, then sections 0, 0x80 and 0xC0";
    MakeValid(0x0C0);
    MakeValid(0x100);
    EXPECT_EQ(FUMO_SUCCESS, fumo_validate_nvm_checksum_Q64(&hw()));

    store_.FailingReads.insert(FUMO_NVM_COMPAT);
    DebugCapture debug(KEP_DEBUG_SHARED_CODE);
    EXPECT_EQ(FUMO_ERR_NVM, fumo_validate_nvm_checksum_Q64(&hw()));
    EXPECT_NE(std::string::npos, debug.Text().find("fumo_validate_nvm_checksum_Q64: NVM Read Error\n"));
}

TEST_F(FumoQ60NvmChecksumTest, UpdatingQ64SetsTheCompatibilityBitAndAllFourSections)
{
    Word(FUMO_NVM_COMPAT) = 0x1234;
    EXPECT_EQ(FUMO_SUCCESS, fumo_update_nvm_checksum_Q64(&hw()));
    EXPECT_EQ(0x1234 | FUMO_NVM_COMPAT_ALL_SECTIONS, Word(FUMO_NVM_COMPAT));
    ASSERT_EQ(5u, store_.Written.size());
    EXPECT_EQ(uint32_t{FUMO_NVM_COMPAT}, store_.Written[0].first) << "the bit is set before the checksums";
    for (uint16_t section : kSections) {
        SCOPED_TRACE(section);
        EXPECT_EQ(FUMO_NVM_SUM, Sum(section));
    }
    EXPECT_EQ(FUMO_SUCCESS, fumo_validate_nvm_checksum_Q64(&hw()));

    // With the bit already set, word 3 is not written again.
    store_.Written.clear();
    EXPECT_EQ(FUMO_SUCCESS, fumo_update_nvm_checksum_Q64(&hw()));
    EXPECT_EQ(4u, store_.Written.size());
}

TEST_F(FumoQ60NvmChecksumTest, AFailingCompatibilityWordStopsTheQ64Update)
{
    struct Case {
        const char *Name;
        bool ReadFails;
        const char *Message;
    };
    const Case cases[] = {
        {"read", true, "fumo_update_nvm_checksum_Q64: NVM Read Error while updating checksum compatibility bit.\n"},
        {"write", false,
         "fumo_update_nvm_checksum_Q64: NVM Write Error while updating checksum compatibility bit.\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        store_.FailingReads.clear();
        store_.FailingWrites.clear();
        store_.Written.clear();
        Word(FUMO_NVM_COMPAT) = 0;
        (c.ReadFails ? store_.FailingReads : store_.FailingWrites).insert(FUMO_NVM_COMPAT);
        DebugCapture debug(KEP_DEBUG_SHARED_CODE);
        EXPECT_EQ(FUMO_ERR_NVM, fumo_update_nvm_checksum_Q64(&hw()));
        EXPECT_TRUE(store_.Written.empty()) << "no section checksum is written";
        EXPECT_NE(std::string::npos, debug.Text().find(c.Message));
    }
}

TEST_F(FumoQ60NvmChecksumTest, Q73ChecksAndUpdatesAllFourSectionsStoppingAtTheFirstFailure)
{
    hw().mac.type = fumo_Q73;
    EXPECT_EQ(FUMO_ERR_NVM, fumo_validate_nvm_checksum_q73(&hw()));
    EXPECT_EQ(FUMO_SUCCESS, fumo_update_nvm_checksum_q73(&hw()));
    EXPECT_EQ(4u, store_.Written.size());
    EXPECT_EQ(FUMO_SUCCESS, fumo_validate_nvm_checksum_q73(&hw()));

    // A bad last section is found; word 3 means nothing on Q73.
    Word(FUMO_NVM_COMPAT) = 0;
    MakeValid(0x000);
    Word(0x13E) ^= 1;
    EXPECT_EQ(FUMO_ERR_NVM, fumo_validate_nvm_checksum_q73(&hw()));

    store_.Written.clear();
    store_.FailingWrites.insert(0x0BF);
    EXPECT_EQ(FUMO_ERR_NVM, fumo_update_nvm_checksum_q73(&hw()));
    ASSERT_EQ(1u, store_.Written.size()) << "section 0 only";
    EXPECT_EQ(0x03Fu, store_.Written[0].first);
}

} // namespace
