// The server family's protected-block tables (Q61; Q64, also Q74; Q73) row
// by row, the blocks each yields from a device's NVM (absent sections,
// sized blocks of another length), and Q73's block read and write with its
// flagged settings pointer and the image tail it must leave free.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "debug_capture.h"
#include "fumo_api.h"
#include "fumo_nvm.h"
#include "fumo_q60_nvm.h"
#include "fumo_q60_word_store.h"
#include "kepdebugcategories.h"
#include "olvi_register_model.h"

namespace {

struct Row {
    uint32_t Offset;
    uint32_t Type;
    uint8_t Indirect;
    uint32_t Count;
    uint16_t Mask;
};

void ExpectTable(const fumo_protected_block *Table, const std::vector<Row> &Rows)
{
    for (size_t i = 0; i < Rows.size(); i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Rows[i].Offset, Table[i].word_address);
        EXPECT_EQ(Rows[i].Type, Table[i].block_type);
        EXPECT_EQ(Rows[i].Indirect, Table[i].indirect);
        EXPECT_EQ(0u, Table[i].pointer_adjust);
        EXPECT_EQ(Rows[i].Count, Table[i].block_size);
        EXPECT_EQ(Rows[i].Mask, Table[i].mask);
        EXPECT_EQ(nullptr, Table[i].buffer);
    }
}

const std::vector<Row> kQ64Rows = {
    {0x000, 0x0001, 0, 3, 0xFFFF}, {0x080, 0x0001, 0, 3, 0xFFFF}, {0x0C0, 0x0001, 0, 3, 0xFFFF},
    {0x100, 0x0001, 0, 3, 0xFFFF}, {0x024, 0x0008, 0, 1, 0x0480}, {0x0A4, 0x0008, 0, 1, 0x0480},
    {0x0E4, 0x0008, 0, 1, 0x0480}, {0x124, 0x0008, 0, 1, 0x0480}, {0x030, 0x0040, 0, 7, 0xFFFF},
    {0x038, 0x0040, 0, 4, 0xFFFF}, {0x037, 0x0002, 1, 12, 0xFFFF}, {0x03D, 0x0080, 1, 0, 0xFFFF},
    {0x00F, 0x0100, 0, 1, 0x0720}, {0x03C, 0x1000, 1, 0, 0xFFFF},
};

TEST(FumoQ60BlockTablesTest, EachGenerationsTableHoldsItsRowsInOrder)
{
    ASSERT_EQ(11u, FUMO_PROTECTED_BLOCKS_Q61);
    ExpectTable(fumo_protected_blocks_table_Q61, {
                                                     {0x00, 0x0001, 0, 3, 0xFFFF},
                                                     {0x14, 0x0008, 0, 1, 0x0480},
                                                     {0x24, 0x0008, 0, 1, 0x0480},
                                                     {0x30, 0x0040, 0, 7, 0xFFFF},
                                                     {0x38, 0x0040, 0, 4, 0xFFFF},
                                                     {0x37, 0x0002, 1, 3, 0xFFFF},
                                                     {0x3D, 0x0080, 1, 0, 0xFFFF},
                                                     {0x14, 0x0100, 0, 1, 0x2000},
                                                     {0x24, 0x0100, 0, 1, 0x2000},
                                                     {0x0F, 0x0100, 0, 1, 0x0700},
                                                     {0x3C, 0x1000, 1, 0, 0xFFFF},
                                                 });
    ASSERT_EQ(14u, FUMO_PROTECTED_BLOCKS_Q64);
    ExpectTable(fumo_protected_blocks_table_Q64, kQ64Rows);

    // Q73: the four address rows, its two own rows, then the rest of Q64's.
    ASSERT_EQ(16u, FUMO_PROTECTED_BLOCKS_Q73);
    std::vector<Row> q73(kQ64Rows.begin(), kQ64Rows.begin() + 4);
    q73.push_back({0x025, 0x4000, 0, 1, 0x0001});
    q73.push_back({0x02F, 0x2000, 1, 128, 0xFFFF});
    q73.insert(q73.end(), kQ64Rows.begin() + 4, kQ64Rows.end());
    ExpectTable(fumo_protected_blocks_table_q73, q73);
}

class FumoQ60BlocksTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        hw().mac.type = fumo_Q61;
        fumo_init_nvm_ops_generic(&hw());
        store_.Attach(&hw(), 0x400);
    }

    fumo_hw &hw() { return model_.Hw(); }
    uint16_t &Word(uint32_t Offset) { return store_.Words[Offset]; }

    OlviRegisterModel model_;
    FumoWordStore store_;
};

TEST_F(FumoQ60BlocksTest, ANullCountIsRefusedByEveryTable)
{
    using Get = int32_t (*)(fumo_hw *, fumo_protected_block *, uint16_t *, uint32_t, uint16_t *, uint32_t);
    const Get gets[] = {fumo_get_protected_blocks_Q61, fumo_get_protected_blocks_Q64, fumo_get_protected_blocks_q73};
    for (Get get : gets) {
        fumo_protected_block blocks[4] = {};
        EXPECT_EQ(FUMO_ERR_INVALID_ARGUMENT, get(&hw(), blocks, nullptr, 0xFFFF, nullptr, 0));
    }
}

TEST_F(FumoQ60BlocksTest, AbsentSectionsAreLeftOutAndSizedBlocksTakeTheirOwnLength)
{
    // Word 0xFFFF in the pointer words: no PBA, option-ROM or signed block.
    uint16_t count = 0;
    EXPECT_EQ(FUMO_SUCCESS, fumo_get_protected_blocks_Q61(&hw(), nullptr, &count, 0xFFFF, nullptr, 0));
    EXPECT_EQ(8u, count);

    // Now a PBA block, a 40-byte sized block and a signed block of 1024 bytes.
    Word(0x37) = 0x0200;
    Word(0x3D) = 0x0210;
    Word(0x211) = 40;
    Word(0x3C) = 0x0300;
    Word(0x300) = FUMO_PROTECTED_BLOCK_SIGNATURE;
    Word(0x301) = 1024;
    count = 0;
    EXPECT_EQ(FUMO_SUCCESS, fumo_get_protected_blocks_Q61(&hw(), nullptr, &count, 0xFFFF, nullptr, 0));
    EXPECT_EQ(11u, count);

    fumo_protected_block blocks[3] = {};
    count = 3;
    EXPECT_EQ(FUMO_SUCCESS,
              fumo_get_protected_blocks_Q61(&hw(), blocks, &count,
                                            FUMO_PROTECTED_BLOCK_PBA | FUMO_PROTECTED_BLOCK_SIZED_BY_BYTES |
                                                FUMO_PROTECTED_BLOCK_SIGNED,
                                            nullptr, 0));
    ASSERT_EQ(3u, count);
    EXPECT_EQ(3u, blocks[0].block_size);
    EXPECT_EQ(20u, blocks[1].block_size) << "40 bytes";
    EXPECT_EQ(2u, blocks[2].block_size) << "1024 bytes in 512-byte units";

    // A signed block without its signature is not kept.
    Word(0x300) = 0x1234;
    count = 0;
    EXPECT_EQ(FUMO_SUCCESS,
              fumo_get_protected_blocks_Q61(&hw(), nullptr, &count, FUMO_PROTECTED_BLOCK_SIGNED, nullptr, 0));
    EXPECT_EQ(0u, count);
}

TEST_F(FumoQ60BlocksTest, TheInitializerInstallsEachTableForTheDispatch)
{
    struct Case {
        const char *Name;
        uint32_t MacType;
        uint16_t AddressBlocks;
        uint16_t Pba;
    };
    const Case cases[] = {
        {"Q61", fumo_Q61, 1, 3},
        {"Q64", fumo_Q64, 4, 12},
        {"Q74", fumo_Q74, 4, 12},
        {"Q73", fumo_Q73, 4, 12},
    };
    Word(0x37) = 0x0200;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        hw().mac.type = c.MacType;
        ASSERT_EQ(FUMO_SUCCESS, fumo_init_nvm_params_Q60(&hw()));
        hw().nvm.ops.read = FumoWordStore::Read;
        fumo_protected_block blocks[4] = {};
        uint16_t count = 4;
        EXPECT_EQ(FUMO_SUCCESS,
                  fumo_get_protected_blocks(&hw(), blocks, &count, FUMO_PROTECTED_BLOCK_MAC_ADDRESS, nullptr, 0));
        EXPECT_EQ(c.AddressBlocks, count);
        count = 1;
        EXPECT_EQ(FUMO_SUCCESS, fumo_get_protected_blocks(&hw(), blocks, &count, FUMO_PROTECTED_BLOCK_PBA, nullptr, 0));
        EXPECT_EQ(1u, count);
        EXPECT_EQ(c.Pba, blocks[0].block_size);
    }
}

class FumoQ73BlocksTest : public FumoQ60BlocksTest {
protected:
    void SetUp() override
    {
        FumoQ60BlocksTest::SetUp();
        hw().mac.type = fumo_Q73;
        // The settings pointer carries its flag; the block is at 0x100.
        Word(0x2F) = 0x8100;
        for (uint32_t i = 0; i < 128; i++) {
            Word(0x100 + i) = static_cast<uint16_t>(0x5000 + i);
        }
        settings_ = fumo_protected_blocks_table_q73[5];
        settings_.buffer = buffer_;
    }

    // An image whose words are their own offsets.
    std::vector<uint16_t> Image(uint32_t Size)
    {
        std::vector<uint16_t> image(Size);
        for (uint32_t i = 0; i < Size; i++) {
            image[i] = static_cast<uint16_t>(i);
        }
        image[0x2F] = 0x8100;
        return image;
    }

    fumo_protected_block settings_{};
    uint16_t buffer_[128] = {};
};

TEST_F(FumoQ73BlocksTest, TheSettingsPointerLosesItsFlagBitOnTheDevice)
{
    uint16_t count = 1;
    fumo_protected_block found[1] = {};
    EXPECT_EQ(FUMO_SUCCESS,
              fumo_get_protected_blocks_q73(&hw(), found, &count, FUMO_PROTECTED_BLOCK_Q73_POINTER, nullptr, 0));
    ASSERT_EQ(1u, count);
    EXPECT_EQ(0x2Fu, found[0].word_address);
    EXPECT_EQ(128u, found[0].block_size);

    EXPECT_EQ(FUMO_SUCCESS, fumo_read_protected_block_q73(&hw(), &settings_, nullptr, 0));
    EXPECT_EQ(0x5000, buffer_[0]);
    EXPECT_EQ(0x507F, buffer_[127]);
    // The generic routine hands Q73 to it.
    buffer_[0] = 0;
    EXPECT_EQ(FUMO_SUCCESS, fumo_read_protected_blocks(&hw(), &settings_, 1, nullptr, 0));
    EXPECT_EQ(0x5000, buffer_[0]);
}

TEST_F(FumoQ73BlocksTest, InAnImageTheSettingsBlockMustEnd128WordsBeforeItsEnd)
{
    struct Case {
        const char *Name;
        uint32_t ImageSize;
        int32_t Expected;
    };
    const Case cases[] = {
        {"room for the tail", 0x200, FUMO_SUCCESS},
        {"one word short of the tail", 0x1FF, FUMO_ERR_NO_SPACE},
        {"ends at the image end", 0x180, FUMO_ERR_NO_SPACE},
        {"runs past the image end", 0x17F, FUMO_ERR_INVALID_ARGUMENT},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<uint16_t> image = Image(c.ImageSize);
        const std::vector<uint16_t> before = image;
        uint16_t count = 1;
        fumo_protected_block found[1] = {};
        EXPECT_EQ(FUMO_SUCCESS, fumo_get_protected_blocks_q73(&hw(), found, &count, FUMO_PROTECTED_BLOCK_Q73_POINTER,
                                                              image.data(), c.ImageSize));
        EXPECT_EQ(1u, count);

        buffer_[0] = 0xEEEE;
        EXPECT_EQ(c.Expected, fumo_read_protected_block_q73(&hw(), &settings_, image.data(), c.ImageSize));
        EXPECT_EQ(c.Expected == FUMO_SUCCESS ? 0x0100 : 0xEEEE, buffer_[0]) << "read from the image";

        for (uint32_t i = 0; i < 128; i++) {
            buffer_[i] = 0xA000;
        }
        EXPECT_EQ(c.Expected, fumo_write_protected_block_q73(&hw(), &settings_, image.data(), c.ImageSize));
        if (c.Expected == FUMO_SUCCESS) {
            EXPECT_EQ(0xA000, image[0x100]);
            EXPECT_EQ(0xA000, image[0x17F]);
            EXPECT_EQ(0x0180, image[0x180]);
        } else {
            EXPECT_EQ(before, image) << "a refused merge leaves the image alone";
        }
        EXPECT_TRUE(store_.Written.empty()) << "the device is not written";
    }
}

TEST_F(FumoQ73BlocksTest, AMergeTakesTheUnmaskedBitsFromTheDevice)
{
    // The one-bit settings word at 0x25 into an image, then onto the device.
    fumo_protected_block block = fumo_protected_blocks_table_q73[4];
    uint16_t saved = 0x0001;
    block.buffer = &saved;
    Word(0x25) = 0x1230;
    std::vector<uint16_t> image = Image(0x200);
    EXPECT_EQ(FUMO_SUCCESS, fumo_write_protected_block_q73(&hw(), &block, image.data(), 0x200));
    EXPECT_EQ(0x1231, image[0x25]);
    EXPECT_TRUE(store_.Written.empty());
    EXPECT_EQ(FUMO_SUCCESS, fumo_write_protected_block_q73(&hw(), &block, nullptr, 0));
    EXPECT_EQ(0x1231, Word(0x25));

    // The settings block onto the device.
    for (uint32_t i = 0; i < 128; i++) {
        buffer_[i] = static_cast<uint16_t>(0x7000 + i);
    }
    store_.Written.clear();
    EXPECT_EQ(FUMO_SUCCESS, fumo_write_protected_block_q73(&hw(), &settings_, nullptr, 0));
    EXPECT_EQ(128u, store_.Written.size());
    EXPECT_EQ(0x7000, Word(0x100));
    EXPECT_EQ(0x707F, Word(0x17F));
    EXPECT_EQ(0x8100, Word(0x2F)) << "the pointer itself is not part of the block";
}

TEST_F(FumoQ73BlocksTest, AnAbsentPointerIsRefusedWithItsAddress)
{
    Word(0x2F) = 0xFFFF;
    {
        DebugCapture debug(KEP_DEBUG_SHARED_CODE);
        EXPECT_EQ(FUMO_ERR_NVM, fumo_read_protected_block_q73(&hw(), &settings_, nullptr, 0));
        EXPECT_NE(std::string::npos,
                  debug.Text().find("fumo_read_protected_block_q73: Error. Pointer is invalid from address 47"));
    }
    std::vector<uint16_t> image = Image(0x200);
    image[0x2F] = 0xFFFF;
    DebugCapture debug(KEP_DEBUG_SHARED_CODE);
    EXPECT_EQ(FUMO_ERR_NVM, fumo_write_protected_block_q73(&hw(), &settings_, image.data(), 0x200));
    EXPECT_NE(std::string::npos, debug.Text().find("fumo_write_protected_block_q73: Error. Cannot merge record 47"));
    EXPECT_EQ(FUMO_ERR_INVALID_ARGUMENT, fumo_read_protected_block_q73(&hw(), nullptr, nullptr, 0));
    settings_.buffer = nullptr;
    EXPECT_EQ(FUMO_ERR_INVALID_ARGUMENT, fumo_write_protected_block_q73(&hw(), &settings_, nullptr, 0));
}

} // namespace
