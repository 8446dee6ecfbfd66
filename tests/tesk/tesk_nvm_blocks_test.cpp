// The board's own NVM contents against the fake EEPROM: the PBA in its
// string and legacy formats with the buffer sizes they need, the raw PBA
// words of an image, and the protected blocks of the J47 table: which
// entries a filter resolves to and with which sizes, the signature check,
// the list that is too short, reading blocks from the device and merging
// them into an image or the device under their word masks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "debug_capture.h"
#include "tesk_api.h"
#include "tesk_eeprom.h"
#include "tesk_fake_nvm.h"
#include "tesk_nvm_blocks.h"

namespace {

bool Contains(const std::string &text, const std::string &line) { return text.find(line) != std::string::npos; }

// A 1024-word EEPROM read through EERD, every word 0xFFFF (so every
// pointer word is absent) until a test writes it.
TeskFakeNvm::Config Kilo()
{
    TeskFakeNvm::Config cfg;
    cfg.Words = 1024;
    cfg.SizeExponent = 4;
    return cfg;
}

TEST(TeskPba, StringAndLegacyFormats)
{
    struct Case {
        const char *Name;
        uint16_t Word15;
        uint16_t Word16;
        std::vector<uint16_t> Block; // at 0x200 when Word16 points there
        uint32_t BufferSize;
        int32_t Expected;
        const char *Text;            // expected string (on success)
        const char *Line;
    };
    const Case cases[] = {
        {"legacy, 11 characters", 0x1234, 0x5678, {}, 11, TESK_SUCCESS, "123456-078", nullptr},
        {"legacy, upper-case digits", 0xABCD, 0xEF01, {}, 32, TESK_SUCCESS, "ABCDEF-001", nullptr},
        {"legacy, 10 characters", 0x1234, 0x5678, {}, 10, TESK_ERR_NO_SPACE, nullptr,
         "tesk_read_pba_string_generic: PBA string buffer too small\n"},
        {"string of block length 6, 11 characters", 0xFAFA, 0x200, {6, 0x4731, 0x3233, 0x3435, 0x2D36, 0x3738}, 11,
         TESK_SUCCESS, "G12345-678", nullptr},
        {"string of block length 6, 10 characters", 0xFAFA, 0x200, {6, 0x4731, 0x3233, 0x3435, 0x2D36, 0x3738}, 10,
         TESK_ERR_NO_SPACE, nullptr, "tesk_read_pba_string_generic: PBA string buffer too small\n"},
        {"string of block length 1", 0xFAFA, 0x200, {1}, 1, TESK_SUCCESS, "", nullptr},
        {"string of block length 0", 0xFAFA, 0x200, {0}, 32, TESK_ERR_PBA_SECTION, nullptr,
         "tesk_read_pba_string_generic: NVM PBA number section invalid length\n"},
        {"string of block length 0xFFFF", 0xFAFA, 0x200, {0xFFFF}, 32, TESK_ERR_PBA_SECTION, nullptr,
         "tesk_read_pba_string_generic: NVM PBA number section invalid length\n"},
        {"string longer than the EEPROM", 0xFAFA, 0x200, {1025}, 4096, TESK_ERR_PBA_SECTION, nullptr,
         "tesk_read_pba_string_generic: NVM PBA number section invalid length\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        DebugCapture capture(0x40);
        TeskNvmRig rig(Kilo());
        rig.Nvm.SetWords(TESK_PBANUM0_PTR, {c.Word15, c.Word16});
        rig.Nvm.SetWords(0x200, c.Block);
        std::vector<uint8_t> buffer(4096, 0xEE);
        EXPECT_EQ(c.Expected, tesk_read_pba_string(rig.Hw(), buffer.data(), c.BufferSize));
        if (c.Expected == TESK_SUCCESS) {
            const size_t length = std::strlen(c.Text);
            EXPECT_EQ(std::string(c.Text), std::string(reinterpret_cast<const char *>(buffer.data())));
            // Nothing past the terminator.
            EXPECT_EQ(0xEE, buffer[length + 1]);
        } else {
            EXPECT_EQ(0xEE, buffer[0]);
        }
        if (c.Line != nullptr) {
            EXPECT_TRUE(Contains(capture.Text(), c.Line));
        }
        if (c.Word15 != TESK_PBANUM_PTR_GUARD) {
            EXPECT_TRUE(Contains(capture.Text(),
                                 "tesk_read_pba_string_generic: NVM PBA number is not stored as string\n"));
        }
    }
}

TEST(TeskPba, NullBufferAndReadErrors)
{
    DebugCapture capture(0x40);
    TeskNvmRig rig(Kilo());
    EXPECT_EQ(TESK_ERR_INVALID_ARGUMENT, tesk_read_pba_string(rig.Hw(), nullptr, 11));
    EXPECT_TRUE(Contains(capture.Text(), "tesk_read_pba_string_generic: PBA string buffer was null\n"));
    rig.Nvm.EerdCompletions = 0;
    uint8_t buffer[16] = {};
    EXPECT_EQ(TESK_ERR_EEPROM, tesk_read_pba_string(rig.Hw(), buffer, sizeof(buffer)));
    uint32_t number = 0;
    EXPECT_EQ(TESK_ERR_EEPROM, tesk_read_pba_num(rig.Hw(), &number));
    EXPECT_TRUE(Contains(capture.Text(), "tesk_read_pba_string_generic: NVM Read Error\n"));
    EXPECT_TRUE(Contains(capture.Text(), "tesk_read_pba_num_generic: NVM Read Error\n"));
}

TEST(TeskPba, NumberOnlyInTheLegacyFormat)
{
    struct Case {
        const char *Name;
        uint16_t Word15;
        uint16_t Word16;
        int32_t Expected;
        uint32_t Number;
    };
    const Case cases[] = {
        {"legacy", 0x1234, 0x5678, TESK_SUCCESS, 0x12345678},
        {"string", 0xFAFA, 0x0200, TESK_NOT_IMPLEMENTED, 0xDEADBEEF},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        DebugCapture capture(0x40);
        TeskNvmRig rig(Kilo());
        rig.Nvm.SetWords(TESK_PBANUM0_PTR, {c.Word15, c.Word16});
        uint32_t number = 0xDEADBEEF;
        EXPECT_EQ(c.Expected, tesk_read_pba_num(rig.Hw(), &number));
        EXPECT_EQ(c.Number, number);
        if (c.Expected == TESK_NOT_IMPLEMENTED) {
            EXPECT_TRUE(Contains(capture.Text(), "tesk_read_pba_num_generic: NVM Not supported\n"));
        }
    }
}

TEST(TeskPba, RawWordsOfAnImage)
{
    struct Case {
        const char *Name;
        uint32_t ImageSize;
        uint16_t Word15;
        uint16_t Word16;
        uint16_t Length;     // the block's first word at Word16
        uint16_t MaxBlock;
        int32_t SizeStatus;  // tesk_get_pba_block_size
        uint16_t Size;
        int32_t ReadStatus;  // tesk_read_pba_words
    };
    const Case cases[] = {
        {"legacy", 64, 0x1234, 0x5678, 0, 8, TESK_SUCCESS, 0, TESK_SUCCESS},
        {"string", 64, 0xFAFA, 0x30, 4, 8, TESK_SUCCESS, 4, TESK_SUCCESS},
        {"image without word 0x16", 22, 0x1234, 0x5678, 0, 8, TESK_ERR_PARAM, 0, TESK_ERR_PARAM},
        {"pointer past the image", 64, 0xFAFA, 64, 4, 8, TESK_ERR_PARAM, 0, TESK_ERR_PARAM},
        {"block length 0xFFFF", 64, 0xFAFA, 0x30, 0xFFFF, 8, TESK_ERR_PBA_SECTION, 0, TESK_ERR_PBA_SECTION},
        {"block larger than the caller takes", 64, 0xFAFA, 0x30, 4, 3, TESK_SUCCESS, 4, TESK_ERR_PARAM},
        {"block reaching the image's end", 64, 0xFAFA, 0x3C, 4, 8, TESK_SUCCESS, 4, TESK_ERR_PARAM},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TeskNvmRig rig(Kilo());
        std::vector<uint16_t> image(64, 0);
        image[TESK_PBANUM0_PTR] = c.Word15;
        image[TESK_PBANUM1_PTR] = c.Word16;
        if (c.Word16 < image.size()) {
            image[c.Word16] = c.Length;
            for (uint32_t i = 1; i < c.Length && c.Word16 + i < image.size(); i++) {
                image[c.Word16 + i] = static_cast<uint16_t>(0x4100 + i);
            }
        }
        uint16_t size = 0x7777;
        EXPECT_EQ(c.SizeStatus, tesk_get_pba_block_size(rig.Hw(), image.data(), c.ImageSize, &size));
        if (c.SizeStatus == TESK_SUCCESS) {
            EXPECT_EQ(c.Size, size);
        }
        uint16_t block[8] = {};
        tesk_pba pba = {{0, 0}, block};
        EXPECT_EQ(c.ReadStatus, tesk_read_pba_words(rig.Hw(), image.data(), c.ImageSize, c.MaxBlock, &pba));
        if (c.ReadStatus != TESK_SUCCESS) {
            continue;
        }
        // Written into a blank image, the raw words give the same PBA back.
        std::vector<uint16_t> copy(64, 0);
        EXPECT_EQ(TESK_SUCCESS, tesk_write_pba_words(rig.Hw(), copy.data(), 64, &pba));
        EXPECT_EQ(c.Word15, copy[TESK_PBANUM0_PTR]);
        EXPECT_EQ(c.Word16, copy[TESK_PBANUM1_PTR]);
        for (uint32_t i = 0; i < c.Size; i++) {
            EXPECT_EQ(image[c.Word16 + i], copy[c.Word16 + i]) << "block word " << i;
        }
    }
}

TEST(TeskPba, RawWordsRefusedLeaveTheImageAlone)
{
    TeskNvmRig rig(Kilo());
    uint16_t block[4] = {8, 1, 2, 3}; // claims 8 words: past a 32-word image at 0x1C
    tesk_pba pba = {{0xFAFA, 0x1C}, block};
    std::vector<uint16_t> image(32, 0x1111);
    EXPECT_EQ(TESK_ERR_PARAM, tesk_write_pba_words(rig.Hw(), image.data(), 32, &pba));
    EXPECT_EQ(std::vector<uint16_t>(32, 0x1111), image);
    tesk_pba no_block = {{0xFAFA, 0x10}, nullptr};
    EXPECT_EQ(TESK_ERR_PARAM, tesk_write_pba_words(rig.Hw(), image.data(), 32, &no_block));
    EXPECT_EQ(TESK_ERR_PARAM, tesk_write_pba_words(rig.Hw(), nullptr, 0, &no_block));
    EXPECT_EQ(0xFFFF, rig.Nvm.Word(TESK_PBANUM0_PTR));
}

// Sections of the J47 table's pointer words on the device: the MAC
// address sections behind words 0x09 and 0x0A, the section of word 0x17
// (its size from its first word), the signed section of word 0x20, and the
// sections of words 0x07 and 0x08 with their masked words.
struct J47Nvm {
    uint16_t Lan0 = 0x100;
    uint16_t Lan1 = 0x110;
    uint16_t Pointer17 = 0x180;
    uint16_t First17 = 9;        // (9 + 1) >> 1 = 5 words
    uint16_t Pointer20 = 0x200;
    uint16_t First20 = 0x4C56;   // the signature: (0x4C56 + 1) >> 9 = 38 words
    uint16_t Pointer07 = 0x140;
    uint16_t Pointer08 = 0xFFFF;

    void Apply(TeskFakeNvm &Nvm) const
    {
        Nvm.SetWord(0x09, Lan0);
        Nvm.SetWord(0x0A, Lan1);
        Nvm.SetWord(0x17, Pointer17);
        Nvm.SetWord(0x20, Pointer20);
        Nvm.SetWord(0x07, Pointer07);
        Nvm.SetWord(0x08, Pointer08);
        Nvm.SetWords(Lan0, {0x0003, 0x1B21, 0x3C4D, 0x5E6F});
        Nvm.SetWords(Lan1, {0x0003, 0x1B21, 0x3C4D, 0x5E70});
        Nvm.SetWord(Pointer17, First17);
        Nvm.SetWord(Pointer20, First20);
        Nvm.SetWords(0x38, {0xFFFF});
        Nvm.SetWords(0x01, {0x1234});
        Nvm.SetWords(0x25, {0xAAAA, 0xBBBB});
    }
};

struct Resolved {
    int32_t Status;
    uint32_t Count;
    std::vector<tesk_protected_block> List;
};

// Counts, then fetches a list of Length entries (the count when 0).
Resolved Resolve(tesk_hw *Hw, uint32_t Filter, uint32_t Length = 0, uint16_t *Image = nullptr,
                 uint32_t ImageSize = 0)
{
    Resolved r{};
    uint32_t count = 0;
    r.Status = tesk_get_protected_blocks_J47(Hw, nullptr, &count, Filter, Image, ImageSize);
    if (r.Status != TESK_SUCCESS) {
        return r;
    }
    r.Count = count;
    const uint32_t length = Length != 0 ? Length : count;
    r.List.assign(length, tesk_protected_block{});
    uint32_t in_out = length;
    r.Status = tesk_get_protected_blocks_J47(Hw, r.List.data(), &in_out, Filter, Image, ImageSize);
    if (r.Status == TESK_SUCCESS) {
        r.Count = in_out;
    }
    return r;
}

TEST(TeskProtectedBlocksJ47, FiltersResolveToEntriesWithTheirSizes)
{
    struct Block {
        uint32_t Index;
        uint32_t Offset;
        uint32_t Size;
        uint16_t Mask;
    };
    struct Case {
        const char *Name;
        uint32_t Filter;
        void (*Change)(J47Nvm &);
        std::vector<Block> Blocks;
    };
    const Case cases[] = {
        {"MAC addresses", 0x1, nullptr, {{0x09, 1, 3, 0xFFFF}, {0x0A, 1, 3, 0xFFFF}}},
        {"MAC address of a port without section", 0x1, [](J47Nvm &n) { n.Lan1 = 0xFFFF; }, {{0x09, 1, 3, 0xFFFF}}},
        {"signed section", 0x1000, nullptr, {{0x20, 0, 38, 0xFFFF}}},
        {"signed section without signature", 0x1000, [](J47Nvm &n) { n.First20 = 0x4C57; }, {}},
        {"half-length section", 0x80, nullptr, {{0x17, 0, 5, 0xFFFF}}},
        {"masked bits of the sections of words 7 and 8", 0x8000, nullptr,
         {{0x07, 2, 1, 0x0008}, {0x07, 0, 2, 0xFFFF}}},
        {"configuration words", 0x20, nullptr,
         {{0x38, 0, 1, 0x01EF}, {0x01, 0, 1, 0x8F0A}, {0x09, 0, 1, 0xFFFF}, {0x0A, 0, 1, 0xFFFF}, {0x25, 0, 2, 0xFFFF}}},
        {"two filter bits", 0x1 | 0x80, nullptr, {{0x09, 1, 3, 0xFFFF}, {0x0A, 1, 3, 0xFFFF}, {0x17, 0, 5, 0xFFFF}}},
        {"nothing selected", 0, nullptr, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TeskNvmRig rig(Kilo());
        J47Nvm nvm;
        if (c.Change != nullptr) {
            c.Change(nvm);
        }
        nvm.Apply(rig.Nvm);
        const Resolved r = Resolve(rig.Hw(), c.Filter);
        ASSERT_EQ(TESK_SUCCESS, r.Status);
        ASSERT_EQ(c.Blocks.size(), r.Count);
        for (size_t i = 0; i < c.Blocks.size(); i++) {
            SCOPED_TRACE("block " + std::to_string(i));
            EXPECT_EQ(c.Blocks[i].Index, r.List[i].index);
            EXPECT_EQ(c.Blocks[i].Offset, r.List[i].offset);
            EXPECT_EQ(c.Blocks[i].Size, r.List[i].size);
            EXPECT_EQ(c.Blocks[i].Mask, r.List[i].word_mask);
            EXPECT_EQ(nullptr, r.List[i].data);
        }
    }
}

TEST(TeskProtectedBlocksJ47, EveryRowWhenEverySectionExists)
{
    TeskNvmRig rig(Kilo());
    const struct {
        uint16_t Word;
        uint16_t Section;
    } pointers[] = {{0x06, 0x100}, {0x07, 0x140}, {0x08, 0x150}, {0x09, 0x160}, {0x0A, 0x170}, {0x17, 0x180},
                    {0x20, 0x1C0}, {0x27, 0x1F0}, {0x28, 0x1FA}, {0x2F, 0x200}, {0x37, 0x0C0}};
    for (const auto &p : pointers) {
        rig.Nvm.SetWord(p.Word, p.Section);
    }
    rig.Nvm.SetWord(0x180, 9);
    rig.Nvm.SetWord(0x1C0, 0x4C56);
    const Resolved r = Resolve(rig.Hw(), 0xFFFFFFFFu);
    ASSERT_EQ(TESK_SUCCESS, r.Status);
    ASSERT_EQ(TESK_PROTECTED_BLOCKS_J47_COUNT, r.Count);
    const struct {
        size_t Row;
        uint32_t Index;
        uint32_t Category;
        bool Pointer;
        uint32_t Offset;
        uint32_t Size;
        uint16_t Mask;
    } rows[] = {
        {0, 0x09, 0x1, true, 0x01, 3, 0xFFFF},       {2, 0x17, 0x80, true, 0x00, 5, 0xFFFF},
        {5, 0x30, 0x40, false, 0x00, 7, 0xFFFF},     {7, 0x38, 0x20, false, 0x00, 1, 0x01EF},
        {8, 0x20, 0x1000, true, 0x00, 38, 0xFFFF},   {9, 0x01, 0x20, false, 0x00, 1, 0x8F0A},
        {13, 0x07, 0x8000, true, 0x02, 1, 0x0008},   {21, 0x2F, 0x100000, true, 0x00, 512, 0xFFFF},
        {22, 0x06, 0x200000, true, 0x08, 1, 0x0001}, {23, 0x06, 0x2000, true, 0x0A, 1, 0x0020},
        {30, 0x25, 0x20, false, 0x00, 2, 0xFFFF},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE("row " + std::to_string(row.Row));
        const tesk_protected_block &b = r.List[row.Row];
        EXPECT_EQ(row.Index, b.index);
        EXPECT_EQ(row.Category, b.category);
        EXPECT_EQ(row.Pointer, b.pointer);
        EXPECT_EQ(row.Offset, b.offset);
        EXPECT_EQ(row.Size, b.size);
        EXPECT_EQ(row.Mask, b.word_mask);
    }
    // A device that stops answering fails the resolution with its status.
    rig.Nvm.EerdCompletions = 0;
    uint32_t count = 0;
    EXPECT_EQ(TESK_ERR_EEPROM, tesk_get_protected_blocks_J47(rig.Hw(), nullptr, &count, 0x1, nullptr, 0));
}

TEST(TeskProtectedBlocksJ47, MacAddressBlocksReadFromTheDevice)
{
    TeskNvmRig rig(Kilo());
    J47Nvm nvm;
    nvm.Apply(rig.Nvm);
    Resolved r = Resolve(rig.Hw(), 0x1);
    ASSERT_EQ(TESK_SUCCESS, r.Status);
    ASSERT_EQ(2u, r.Count);
    uint16_t lan0[3] = {}, lan1[3] = {};
    r.List[0].data = lan0;
    r.List[1].data = lan1;
    EXPECT_EQ(TESK_SUCCESS, tesk_read_protected_blocks(rig.Hw(), r.List.data(), 2, nullptr, 0));
    // One word after the sections that words 0x09 and 0x0A point to.
    EXPECT_EQ(rig.Nvm.Words(0x101, 3), std::vector<uint16_t>(lan0, lan0 + 3));
    EXPECT_EQ(rig.Nvm.Words(0x111, 3), std::vector<uint16_t>(lan1, lan1 + 3));
}

TEST(TeskProtectedBlocksJ47, ListOneEntryTooShort)
{
    TeskNvmRig rig(Kilo());
    J47Nvm nvm;
    nvm.Apply(rig.Nvm);
    const Resolved all = Resolve(rig.Hw(), 0x20);
    ASSERT_EQ(TESK_SUCCESS, all.Status);
    ASSERT_EQ(5u, all.Count);
    const Resolved shorter = Resolve(rig.Hw(), 0x20, 4);
    EXPECT_EQ(TESK_ERR_NO_SPACE, shorter.Status);
    // Every entry the list holds was filled before the refusal.
    for (size_t i = 0; i < 4; i++) {
        SCOPED_TRACE("block " + std::to_string(i));
        EXPECT_EQ(all.List[i].index, shorter.List[i].index);
        EXPECT_EQ(all.List[i].size, shorter.List[i].size);
    }
    uint32_t count = 0;
    EXPECT_EQ(TESK_ERR_INVALID_ARGUMENT, tesk_get_protected_blocks_J47(rig.Hw(), nullptr, nullptr, 0x1, nullptr, 0));
    EXPECT_EQ(TESK_SUCCESS, tesk_get_protected_blocks_J47(rig.Hw(), nullptr, &count, 0x1, nullptr, 0));
    EXPECT_EQ(2u, count);
}

TEST(TeskProtectedBlocksJ47, EveryResolutionSizesFromItsOwnNvm)
{
    TeskNvmRig rig(Kilo());
    J47Nvm nvm;
    nvm.Apply(rig.Nvm);
    Resolved first = Resolve(rig.Hw(), 0x80);
    ASSERT_EQ(1u, first.Count);
    EXPECT_EQ(5u, first.List[0].size);
    // The same table resolved against an NVM with a longer section (another
    // adapter, or this one after an update) takes that section's size.
    rig.Nvm.SetWord(nvm.Pointer17, 19);
    Resolved second = Resolve(rig.Hw(), 0x80);
    ASSERT_EQ(1u, second.Count);
    EXPECT_EQ(10u, second.List[0].size);
    // And against an image, the image's section.
    std::vector<uint16_t> image = rig.Nvm.Words(0, 1024);
    image[nvm.Pointer17] = 29;
    Resolved third = Resolve(rig.Hw(), 0x80, 0, image.data(), 1024);
    ASSERT_EQ(1u, third.Count);
    EXPECT_EQ(15u, third.List[0].size);
}

TEST(TeskProtectedBlocksJ47, MaskedMergeIntoAnImage)
{
    struct Case {
        const char *Name;
        uint16_t Device;   // the word at section + 2 of word 0x07 on the device
        uint16_t Image;    // the same word in the new image
        uint16_t Merged;
    };
    const Case cases[] = {
        {"bit 3 set on the device", 0xFFFF, 0x1230, 0x1238},
        {"bit 3 clear on the device", 0x0000, 0xFFFF, 0xFFF7},
        {"bit 3 the same", 0x0008, 0x5A5A, 0x5A5A},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TeskNvmRig rig(Kilo());
        J47Nvm nvm;
        nvm.Apply(rig.Nvm);
        rig.Nvm.SetWords(nvm.Pointer07, {0x0101, 0x0202, c.Device});
        // The new image moves the section of word 0x07.
        std::vector<uint16_t> image(1024, 0x7E7E);
        image[0x07] = 0x150;
        image[0x08] = 0xFFFF;
        image[0x152] = c.Image;
        Resolved r = Resolve(rig.Hw(), 0x8000);
        ASSERT_EQ(2u, r.Count);
        // Only the masked entry: section + 2, mask 0x0008.
        tesk_protected_block entry = r.List[0];
        uint16_t saved = 0;
        entry.data = &saved;
        EXPECT_EQ(TESK_SUCCESS, tesk_read_protected_blocks(rig.Hw(), &entry, 1, nullptr, 0));
        EXPECT_EQ(c.Device, saved);
        std::vector<uint16_t> expected = image;
        expected[0x152] = c.Merged;
        EXPECT_EQ(TESK_SUCCESS, tesk_write_protected_blocks(rig.Hw(), &entry, 1, image.data(), 1024));
        EXPECT_EQ(expected, image);
    }
}

TEST(TeskProtectedBlocksJ47, MaskedMergeIntoTheDevice)
{
    TeskNvmRig rig(Kilo());
    J47Nvm nvm;
    nvm.Apply(rig.Nvm);
    rig.Nvm.SetWord(0x38, 0xF0F0);
    // Configuration word 0x38 (mask 0x01EF) saved from an image, merged into the device.
    tesk_protected_block entry = {0x38, 0x20, false, 0, 1, 0x01EF, nullptr};
    std::vector<uint16_t> image(64, 0);
    image[0x38] = 0x0F0F;
    uint16_t saved = 0;
    entry.data = &saved;
    EXPECT_EQ(TESK_SUCCESS, tesk_read_protected_blocks(rig.Hw(), &entry, 1, image.data(), 64));
    EXPECT_EQ(0x0F0F, saved);
    const std::vector<uint16_t> before = rig.Nvm.Words(0, 1024);
    EXPECT_EQ(TESK_SUCCESS, tesk_write_protected_blocks(rig.Hw(), &entry, 1, nullptr, 0));
    std::vector<uint16_t> expected = before;
    expected[0x38] = static_cast<uint16_t>((0xF0F0 & ~0x01EF) | (0x0F0F & 0x01EF));
    EXPECT_EQ(expected, rig.Nvm.Words(0, 1024));
    EXPECT_EQ(0u, rig.Nvm.Violations);
}

TEST(TeskProtectedBlocks, RefusalsLoseNothing)
{
    struct Case {
        const char *Name;
        tesk_protected_block Entry;
        bool WithData;
        uint32_t ImageSize;
        int32_t Read;
        int32_t Write;
    };
    const Case cases[] = {
        {"no data buffer", {0x30, 0x40, false, 0, 2, 0xFFFF, nullptr}, false, 64, TESK_ERR_INVALID_ARGUMENT,
         TESK_ERR_INVALID_ARGUMENT},
        {"plain block past the image", {0x3E, 0x40, false, 0, 4, 0xFFFF, nullptr}, true, 64,
         TESK_ERR_INVALID_ARGUMENT, TESK_ERR_INVALID_ARGUMENT},
        {"pointer word past the image", {0x50, 0x40, true, 0, 1, 0xFFFF, nullptr}, true, 64,
         TESK_ERR_INVALID_ARGUMENT, TESK_ERR_INVALID_ARGUMENT},
        {"pointed block past the image", {0x09, 0x1, true, 1, 3, 0xFFFF, nullptr}, true, 64,
         TESK_ERR_INVALID_ARGUMENT, TESK_ERR_INVALID_ARGUMENT},
        {"block up to the image's end", {0x3C, 0x40, false, 0, 4, 0xFFFF, nullptr}, true, 64, TESK_SUCCESS,
         TESK_SUCCESS},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TeskNvmRig rig(Kilo());
        std::vector<uint16_t> image(64, 0x2222);
        image[0x09] = 0x3E; // the pointed section starts two words before the end
        uint16_t data[4] = {0x9999, 0x9999, 0x9999, 0x9999};
        tesk_protected_block entry = c.Entry;
        entry.data = c.WithData ? data : nullptr;
        EXPECT_EQ(c.Read, tesk_read_protected_blocks(rig.Hw(), &entry, 1, image.data(), c.ImageSize));
        const std::vector<uint16_t> before = image;
        for (uint16_t &w : data) {
            w = 0x9999;
        }
        EXPECT_EQ(c.Write, tesk_write_protected_blocks(rig.Hw(), &entry, 1, image.data(), c.ImageSize));
        if (c.Write != TESK_SUCCESS) {
            EXPECT_EQ(before, image);
        }
    }
    // A list with one entry lacking its buffer is refused before any entry is read.
    TeskNvmRig rig(Kilo());
    rig.Nvm.SetWord(0x30, 0x4444);
    uint16_t first = 0x9999;
    tesk_protected_block list[2] = {{0x30, 0x40, false, 0, 1, 0xFFFF, &first}, {0x31, 0x40, false, 0, 1, 0xFFFF, nullptr}};
    EXPECT_EQ(TESK_ERR_INVALID_ARGUMENT, tesk_read_protected_blocks(rig.Hw(), list, 2, nullptr, 0));
    EXPECT_EQ(0x9999, first);
    EXPECT_EQ(TESK_ERR_INVALID_ARGUMENT, tesk_read_protected_blocks(rig.Hw(), nullptr, 0, nullptr, 0));
    EXPECT_EQ(TESK_SUCCESS, tesk_read_protected_blocks(rig.Hw(), list, 0, nullptr, 0));
}

TEST(TeskProtectedBlocks, MergeSkipsASectionTheTargetLacks)
{
    DebugCapture capture(0x40);
    TeskNvmRig rig(Kilo());
    std::vector<uint16_t> image(64, 0x3333);
    image[0x09] = 0xFFFF;
    uint16_t saved[3] = {1, 2, 3};
    tesk_protected_block entry = {0x09, 0x1, true, 1, 3, 0xFFFF, saved};
    const std::vector<uint16_t> before = image;
    EXPECT_EQ(TESK_SUCCESS, tesk_write_protected_blocks(rig.Hw(), &entry, 1, image.data(), 64));
    EXPECT_EQ(before, image);
    EXPECT_TRUE(Contains(capture.Text(), "tesk_write_eeprom_protected_block_generic: Cannot merge record 9"));
}

TEST(TeskProtectedBlocks, SizeFromTheSectionsFirstWord)
{
    struct Case {
        const char *Name;
        uint32_t Category;
        bool Pointer;
        uint16_t First;
        int32_t Expected;
        uint32_t Size;
    };
    const Case cases[] = {
        {"length word", 0x200, true, 5, TESK_SUCCESS, 6},
        {"signed section", 0x1000, true, 0x4C56, TESK_SUCCESS, 38},
        {"half length", 0x80, true, 9, TESK_SUCCESS, 5},
        {"plain entry sized from its own word", 0x200, false, 7, TESK_SUCCESS, 8},
        {"category without a size rule", 0x40, true, 5, TESK_ERR_INVALID_ARGUMENT, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TeskNvmRig rig(Kilo());
        std::vector<uint16_t> image(0x80, 0);
        image[0x10] = 0x60;
        image[c.Pointer ? 0x60 : 0x10] = c.First;
        tesk_protected_block entry = {0x10, c.Category, c.Pointer, 0, 0, 0xFFFF, nullptr};
        EXPECT_EQ(c.Expected, tesk_get_protected_block_size(rig.Hw(), &entry, image.data(), 0x80));
        EXPECT_EQ(c.Size, entry.size);
        // The device gives the same answer as the same words in an image.
        rig.Nvm.SetWords(0, image);
        tesk_protected_block from_device = {0x10, c.Category, c.Pointer, 0, 0, 0xFFFF, nullptr};
        EXPECT_EQ(c.Expected, tesk_get_protected_block_size(rig.Hw(), &from_device, nullptr, 0));
        EXPECT_EQ(c.Size, from_device.size);
    }
    TeskNvmRig rig(Kilo());
    tesk_protected_block absent = {0x10, 0x200, true, 0, 0, 0xFFFF, nullptr};
    EXPECT_EQ(TESK_SUCCESS, tesk_get_protected_block_size(rig.Hw(), &absent, nullptr, 0));
    EXPECT_EQ(0u, absent.size);
    tesk_protected_block known = {0x10, 0x200, true, 0, 4, 0xFFFF, nullptr};
    EXPECT_EQ(TESK_SUCCESS, tesk_get_protected_block_size(rig.Hw(), &known, nullptr, 0));
    EXPECT_EQ(4u, known.size);
    EXPECT_EQ(TESK_ERR_INVALID_ARGUMENT, tesk_get_protected_block_size(rig.Hw(), nullptr, nullptr, 0));
}

} // namespace
