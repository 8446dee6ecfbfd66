// The word and byte accessors of image handles refuse what lies outside
// the data and what the kind does not allow; the buffer readers name the
// failing step.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "vud_image_access.h"
#include "../vud/vud_test_support.h"

namespace {

VUD_IMAGE_HANDLE Over(std::vector<uint8_t> &Bytes, uint32_t Kind, uint32_t Size)
{
    VUD_IMAGE_HANDLE handle{};
    handle.Kind = Kind;
    handle.Buffer = handle.Data = Bytes.data();
    handle.BufferSize = handle.DataSize = Size;
    return handle;
}

TEST(ImageAccess, SixteenBitIndexesByKind)
{
    std::vector<uint8_t> bytes = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};
    struct Case {
        uint32_t Kind;
        uint32_t Size;
        uint32_t Index;
        uint32_t Status;
    } cases[] = {
        {VUD_IMAGE_UNSET, 8, 0, 101},      {VUD_IMAGE_EEPROM, 4, 3, 0},     {VUD_IMAGE_EEPROM, 4, 4, 109},
        {VUD_IMAGE_SHADOW_RAM, 8, 3, 0},   {VUD_IMAGE_FLASH, 8, 3, 0},      {VUD_IMAGE_FLASH, 8, 4, 109},
        {VUD_IMAGE_FLASH, 7, 3, 109},      {VUD_IMAGE_OROM, 8, 0, 101},     {VUD_IMAGE_IDEEPROM, 8, 3, 0},
        {7, 8, 0, 101},                    {VUD_IMAGE_PFA, 8, 3, 0},        {11, 8, 0, 101},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.Kind << " index " << c.Index);
        VUD_IMAGE_HANDLE handle = Over(bytes, c.Kind, c.Size);
        uint16_t value = 0;
        EXPECT_EQ(_VudGetImageValue16(&handle, c.Index, &value), c.Status);
        EXPECT_EQ(_VudSetImageValue16(&handle, c.Index, value), c.Status);
        if (c.Status == 0) {
            EXPECT_EQ(value, 0x0807);
        }
    }
    uint16_t value = 0;
    EXPECT_EQ(_VudGetImageValue16(nullptr, 0, &value), 101u);
}

TEST(ImageAccess, WritesLowByteFirst)
{
    std::vector<uint8_t> bytes(4, 0);
    VUD_IMAGE_HANDLE handle = Over(bytes, VUD_IMAGE_FLASH, 4);
    ASSERT_EQ(_VudSetImageValue16(&handle, 1, 0xA1B2), 0u);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0, 0, 0xB2, 0xA1}));
}

TEST(ImageAccess, BytePositionsAndTheBigEndianTriple)
{
    std::vector<uint8_t> bytes = {0x01, 0x20, 0x00, 0x7F};
    struct Case {
        const char *Name;
        uint32_t Kind;
        VUD_IMAGE_POSITION Position;
        uint32_t Status8;
        uint32_t Status24;
    } cases[] = {
        {"flash at 0", VUD_IMAGE_FLASH, {0, 0}, 0, 0},
        {"flash at 1", VUD_IMAGE_FLASH, {0, 1}, 0, 0},
        {"triple past the end", VUD_IMAGE_FLASH, {0, 2}, 0, 109},
        {"beyond the data", VUD_IMAGE_FLASH, {0, 4}, 109, 109},
        {"location type 1", VUD_IMAGE_FLASH, {1, 0}, 109, 109},
        {"ID EEPROM reads bytes", VUD_IMAGE_IDEEPROM, {0, 3}, 0, 101},
        {"shadow RAM has no bytes", VUD_IMAGE_SHADOW_RAM, {0, 0}, 101, 101},
        {"banked NVM has no bytes", VUD_IMAGE_BANKED_NVM, {0, 0}, 101, 101},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        VUD_IMAGE_HANDLE handle = Over(bytes, c.Kind, 4);
        uint8_t byte = 0;
        uint32_t triple = 0;
        EXPECT_EQ(_VudGetImageValue8(&handle, c.Position, &byte), c.Status8);
        EXPECT_EQ(_VudGetImageValue24(&handle, c.Position, &triple), c.Status24);
        if (c.Status8 == 0) {
            EXPECT_EQ(byte, bytes[c.Position.Offset]);
        }
    }
    VUD_IMAGE_HANDLE flash = Over(bytes, VUD_IMAGE_FLASH, 4);
    uint32_t triple = 0;
    ASSERT_EQ(_VudGetImageValue24(&flash, {0, 0}, &triple), 0u);
    EXPECT_EQ(triple, 0x012000u);
    EXPECT_EQ(_VudSetImageValue8(&flash, {0, 3}, 0x55), 0u);
    EXPECT_EQ(bytes[3], 0x55);
    EXPECT_EQ(_VudSetImageValue8(&flash, {0, 4}, 0x55), 109u);
    VUD_IMAGE_HANDLE id = Over(bytes, VUD_IMAGE_IDEEPROM, 4);
    EXPECT_EQ(_VudSetImageValue8(&id, {0, 0}, 0x55), 101u);
}

TEST(ImageAccess, BufferReadsStopAtTheFirstFailure)
{
    std::vector<uint8_t> bytes = {1, 2, 3, 4, 5, 6};
    VUD_IMAGE_HANDLE handle = Over(bytes, VUD_IMAGE_FLASH, 6);
    uint8_t out8[6] = {};
    EXPECT_EQ(_VudGetImageBuffer8(&handle, 2, 4, out8), 0u);
    EXPECT_EQ(out8[3], 6);
    EXPECT_EQ(_VudGetImageBuffer8(&handle, 0, 0, out8), 101u);
    EXPECT_EQ(_VudGetImageBuffer8(&handle, 0, 1, nullptr), 101u);
    uint16_t out16[4] = {};
    EXPECT_EQ(_VudGetImageBuffer16(&handle, 0, 0, out16), 0u);
    EXPECT_EQ(_VudGetImageBuffer16(&handle, 1, 2, out16), 0u);
    EXPECT_EQ(out16[1], 0x0605);
    vudtest::LogCapture log(0xFFFFFFFFu);
    EXPECT_EQ(_VudGetImageBuffer8(&handle, 4, 3, out8), 109u);
    EXPECT_EQ(_VudGetImageBuffer16(&handle, 1, 3, out16), 109u);
    EXPECT_TRUE(log.Contains("_VudGetImageValue8 error: 0x6D, iteration: 2\n")) << log.Text();
    EXPECT_TRUE(log.Contains("_VudGetImageValue16 error: 0x6D, iteration: 2\n")) << log.Text();
}

TEST(ImageAccess, WordOrderHelpersKeepLittleEndianWords)
{
    const uint8_t raw[4] = {0x34, 0x12, 0x78, 0x56};
    uint16_t words[2];
    std::memcpy(words, raw, sizeof(raw));
    _VudConvertWordsFromLittleEndian(words, 2);
    EXPECT_EQ(words[0], 0x1234);
    EXPECT_EQ(words[1], 0x5678);
    _VudConvertWordsToLittleEndian(words, 2);
    EXPECT_EQ(std::memcmp(words, raw, sizeof(raw)), 0);
    _VudConvertWordsToCpuOrder(words, 4);
    EXPECT_EQ(_VudConvertWordsToCpuOrderInPlace(words, 4), words);
    EXPECT_EQ(words[1], 0x5678);
}

}  // namespace
