// The keep-configuration image write on a server-family adapter with the
// shared code's block table: the device's (or the current image's)
// protected blocks land in the new image before it is written, a block the
// new image lacks is dropped, a block of another size stops everything with
// nothing written, the caller's own records, the write flag, and a MAC id
// whose shared code has no table.
#include <gtest/gtest.h>

#include <vector>

#include "fumo_mac_type.h"
#include "fumo_q60_nvm.h"
#include "kepmactypes.h"
#include "kepos_memory.h"
#include "olvi_image.h"
#include "olvi_image_module.h"

namespace {

constexpr uint32_t kWords = 0x800;
constexpr uint16_t kDevicePba = 0x200;
constexpr uint16_t kImagePba = 0x300;
constexpr uint16_t kDeviceSigned = 0x400;
constexpr uint16_t kImageSigned = 0x500;

class OlviImageKeep : public ::testing::Test {
protected:
    OlviImageKeep() : m(KEP_MAC_TYPE_1G_66, fumo_Q64, kWords)
    {
        fumo_hw &hw = m.Hw();
        hw.nvm.ops.get_protected_blocks = fumo_get_protected_blocks_Q64;
        hw.nvm.ops.get_protected_block_size = fumo_get_protected_block_size_generic;
        hw.nvm.ops.read_protected_blocks = fumo_read_protected_blocks_generic;
        hw.nvm.ops.write_protected_blocks = fumo_write_protected_blocks_generic;
        std::vector<uint16_t> &words = m.Words();
        for (uint32_t i = 0; i < kWords; i++) {
            words[i] = static_cast<uint16_t>(0x1000 + i);
        }
        words[0x37] = kDevicePba;
        words[0x3D] = 0xFFFF;
        words[0x3C] = kDeviceSigned;
        words[kDeviceSigned] = FUMO_PROTECTED_BLOCK_SIGNATURE;
        words[kDeviceSigned + 1] = 4u << 9;   // four words
        SealChecksum(words);
        m.Store().Written.clear();
        m_device = words;
        m_image.resize(kWords);
        for (uint32_t i = 0; i < kWords; i++) {
            m_image[i] = static_cast<uint16_t>(0x2000 + i);
        }
        for (uint32_t w = 0x50; w <= 0x5B; w++) {
            m_image[w] = 0;
        }
        m_image[0x37] = kImagePba;
        m_image[0x3D] = 0xFFFF;
        m_image[0x3C] = kImageSigned;
        m_image[kImageSigned] = FUMO_PROTECTED_BLOCK_SIGNATURE;
        m_image[kImageSigned + 1] = 4u << 9;
    }
    static void SealChecksum(std::vector<uint16_t> &Words)
    {
        uint16_t sum = 0;
        for (uint32_t i = 0; i < OLVI_EEPROM_CHECKSUM_WORD; i++) {
            sum = static_cast<uint16_t>(sum + Words[i]);
        }
        Words[OLVI_EEPROM_CHECKSUM_WORD] = static_cast<uint16_t>(OLVI_EEPROM_CHECKSUM_SUM - sum);
    }
    KEP_STATUS Write(uint8_t WriteFlag, uint16_t *Current = nullptr)
    {
        return KepWriteEepromImageKeepConfig(m.Handle(), m_image.data(), kWords, WriteFlag, Current,
                                             OLVI_PROTECTED_BLOCKS_ALL, nullptr, 0);
    }

    OlviImageModule m;
    std::vector<uint16_t> m_device;
    std::vector<uint16_t> m_image;
};

// The words the Q64 table keeps: the four MAC blocks, the init-control and
// LED words, the two OEM blocks.
std::vector<uint32_t> KeptDirectWords()
{
    std::vector<uint32_t> words;
    for (uint32_t block : {0x000u, 0x080u, 0x0C0u, 0x100u}) {
        for (uint32_t i = 0; i < 3; i++) {
            words.push_back(block + i);
        }
    }
    for (uint32_t w : {0x024u, 0x0A4u, 0x0E4u, 0x124u, 0x00Fu}) {
        words.push_back(w);
    }
    for (uint32_t i = 0; i < 7; i++) {
        words.push_back(0x30 + i);
    }
    for (uint32_t i = 0; i < 4; i++) {
        words.push_back(0x38 + i);
    }
    return words;
}

TEST_F(OlviImageKeep, TheDevicesProtectedBlocksAreKeptAndEveryOtherWordIsTheImages)
{
    const std::vector<uint16_t> original = m_image;
    ASSERT_EQ(KEP_SUCCESS, Write(1));
    const std::vector<uint16_t> &device = m.Words();
    std::vector<bool> kept(kWords, false);
    for (uint32_t w : KeptDirectWords()) {
        kept[w] = true;
        EXPECT_EQ(m_device[w], device[w]) << "word " << w;
    }
    // The PBA block moves to where the new image keeps it, with the device's words.
    for (uint32_t i = 0; i < 12; i++) {
        kept[kImagePba + i] = true;
        EXPECT_EQ(m_device[kDevicePba + i], device[kImagePba + i]) << "PBA word " << i;
    }
    for (uint32_t i = 0; i < 4; i++) {
        kept[kImageSigned + i] = true;
        EXPECT_EQ(m_device[kDeviceSigned + i], device[kImageSigned + i]) << "signed block word " << i;
    }
    for (uint32_t w = 0; w < kWords; w++) {
        if (!kept[w] && w != OLVI_EEPROM_CHECKSUM_WORD && w != OLVI_EEPROM_SIZE_WORD) {
            ASSERT_EQ(original[w], device[w]) << "word " << w;
        }
    }
    EXPECT_TRUE(m.ChecksumValid());
}

TEST_F(OlviImageKeep, ABlockTheNewImageLacksIsDroppedSilently)
{
    m_image[kImageSigned] = 0x1111;   // no signed block in the new image
    const std::vector<uint16_t> original = m_image;
    ASSERT_EQ(KEP_SUCCESS, Write(1));
    for (uint32_t i = 0; i < 4; i++) {
        EXPECT_EQ(original[kImageSigned + i], m.Words()[kImageSigned + i]) << "word " << i;
    }
    EXPECT_EQ(m_device[0x30], m.Words()[0x30]) << "the other blocks are kept";
}

TEST_F(OlviImageKeep, ABlockOfAnotherSizeStopsTheWriteWithNothingWritten)
{
    m_image[kImageSigned + 1] = 5u << 9;
    EXPECT_EQ(KEP_STATUS_CANNOT_MERGE_EEPROM_IMAGES, Write(1));
    EXPECT_TRUE(m.Store().Written.empty());
    EXPECT_EQ(m_device, m.Words());
}

TEST_F(OlviImageKeep, WithoutTheWriteFlagOnlyTheImageIsMerged)
{
    ASSERT_EQ(KEP_SUCCESS, Write(0));
    EXPECT_TRUE(m.Store().Written.empty());
    EXPECT_EQ(m_device[0x31], m_image[0x31]);
    EXPECT_EQ(m_device[kDevicePba + 2], m_image[kImagePba + 2]);
    EXPECT_EQ(0x2040u, m_image[0x40]);
}

TEST_F(OlviImageKeep, TheBlocksComeFromTheCurrentImageWhenOneIsGiven)
{
    std::vector<uint16_t> current = m_device;
    current[0x32] = 0x7777;
    ASSERT_EQ(KEP_SUCCESS, Write(0, current.data()));
    EXPECT_EQ(0x7777u, m_image[0x32]) << "the current image's block";
    EXPECT_EQ(m_device[0x33], m_image[0x33]);
    EXPECT_TRUE(m.Store().Written.empty());
    // Written with the current image as the device's content: the words it
    // already holds are not written again.
    current = m_device;
    ASSERT_EQ(KEP_SUCCESS, Write(1, current.data()));
    EXPECT_FALSE(m.WasWritten(0x33));
    EXPECT_FALSE(m.WasWritten(0x00));
    EXPECT_TRUE(m.WasWritten(0x40));
    EXPECT_EQ(m_image[0x40], m.Words()[0x40]);
}

TEST_F(OlviImageKeep, TheCallersRecordsAreTheOnlyBlocksKept)
{
    auto *records = static_cast<fumo_protected_block *>(KEP_ALLOCATE(sizeof(fumo_protected_block)));
    ASSERT_NE(nullptr, records);
    records[0] = fumo_protected_block{0x30, FUMO_PROTECTED_BLOCK_OEM, 0, 0, 7, 0xFFFF, nullptr};
    const std::vector<uint16_t> original = m_image;
    ASSERT_EQ(KEP_SUCCESS, KepWriteEepromImageKeepConfig(m.Handle(), m_image.data(), kWords, 1, nullptr,
                                                         OLVI_PROTECTED_BLOCKS_ALL, records, 1));
    EXPECT_EQ(m_device[0x30], m.Words()[0x30]);
    EXPECT_EQ(m_device[0x36], m.Words()[0x36]);
    EXPECT_EQ(original[0x38], m.Words()[0x38]);
    EXPECT_EQ(original[0x00], m.Words()[0x00]) << "the image's MAC address is written";
}

TEST_F(OlviImageKeep, ASharedCodeWithoutABlockTableRefusesWithNothingWritten)
{
    m.Hw().nvm.ops.get_protected_blocks = nullptr;
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, Write(1));
    EXPECT_TRUE(m.Store().Written.empty());
}

TEST_F(OlviImageKeep, AnUnreadableDeviceBlockRefusesWithNothingWritten)
{
    m.Store().FailingReads.insert(kDevicePba + 3);
    EXPECT_EQ(KEP_STATUS_EEPROM_READ_FAILED, Write(1));
    EXPECT_TRUE(m.Store().Written.empty());
}

TEST_F(OlviImageKeep, TheMergeDropsMissingBlocksInPlace)
{
    fumo_protected_block records[3] = {
        {0x30, FUMO_PROTECTED_BLOCK_OEM, 0, 0, 7, 0xFFFF, nullptr},
        {0x70, FUMO_PROTECTED_BLOCK_OEM, 0, 0, 2, 0xFFFF, nullptr},   // not in the table
        {0x38, FUMO_PROTECTED_BLOCK_OEM, 0, 0, 4, 0xFFFF, nullptr},
    };
    uint16_t count = 3;
    ASSERT_EQ(KEP_SUCCESS, _KepOlviMergeEepromConfigBlocks(m.Handle(), records, &count, m_image.data(), kWords));
    ASSERT_EQ(2u, count);
    EXPECT_EQ(0x30u, records[0].word_address);
    EXPECT_EQ(0x38u, records[1].word_address);
    records[1].block_size = 5;
    count = 2;
    EXPECT_EQ(KEP_STATUS_CANNOT_MERGE_EEPROM_IMAGES,
              _KepOlviMergeEepromConfigBlocks(m.Handle(), records, &count, m_image.data(), kWords));
}

} // namespace
