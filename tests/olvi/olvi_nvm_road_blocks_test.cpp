// The protected blocks of an opened server-family adapter on the simulated
// host: the generation's table walked over the words the adapter holds (a
// section whose pointer word is 0xFFFF is absent), the blocks saved from the
// device and merged into a new image, and the merges the shared code refuses:
// no table on Q60, Q70 and Q71, a block whose pointer the image lacks, and a
// Q73 settings block that leaves the image's tail no room.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "debug_capture.h"
#include "fumo_api.h"
#include "fumo_hw.h"
#include "fumo_mac_type.h"
#include "fumo_nvm.h"
#include "fumo_q60_nvm.h"
#include "kepdebugcategories.h"
#include "olvi_nvm_road_fixture.h"

namespace {

constexpr uint32_t kImageWords = 1024;
constexpr const char *kLines = "eeprom = spi\neeprom_words = 1024\neeprom_address_bits = 16\n";
constexpr uint32_t kAllTypes = 0xFFFFFFFFu;
// Pointer words of the indirect blocks in the tables.
constexpr uint16_t kPbaPointer = 0x37;
constexpr uint16_t kSizedPointer = 0x3D;
constexpr uint16_t kSignedPointer = 0x3C;
constexpr uint16_t kQ73SettingsPointer = 0x2F;
constexpr uint16_t kPbaBlock = 0x200;
constexpr uint16_t kAbsent = 0xFFFF;

struct Generation {
    const char *Name;
    uint32_t SharedMacType;
    uint16_t Listed;     // blocks listed with the sized, signed and Q73 sections absent
    uint32_t PbaWords;   // the PBA block's words
};

const Generation kGenerations[] = {
    {"Q61", fumo_Q61, FUMO_PROTECTED_BLOCKS_Q61 - 2, 3},
    {"Q64", fumo_Q64, FUMO_PROTECTED_BLOCKS_Q64 - 2, 12},
    {"Q73", fumo_Q73, FUMO_PROTECTED_BLOCKS_Q73 - 3, 12},
    {"Q74", fumo_Q74, FUMO_PROTECTED_BLOCKS_Q64 - 2, 12},
};

// The listed records with a buffer of each one's words.
struct Listing {
    std::vector<fumo_protected_block> Records;
    std::vector<std::vector<uint16_t>> Buffers;
};

int32_t List(fumo_hw *Hw, uint16_t Count, Listing *Out)
{
    Out->Records.assign(Count, fumo_protected_block{});
    uint16_t count = Count;
    const int32_t status = fumo_get_protected_blocks(Hw, Out->Records.data(), &count, kAllTypes, nullptr, 0);
    Out->Records.resize(count);
    Out->Buffers.resize(count);
    for (uint16_t i = 0; i < count; i++) {
        Out->Buffers[i].assign(Out->Records[i].block_size + 1, 0);
        Out->Records[i].buffer = Out->Buffers[i].data();
    }
    return status;
}

void WriteWord(const OlviNvmRoadHost &Host, uint16_t Word, uint16_t Value)
{
    ASSERT_EQ(KEP_SUCCESS, KepWriteEeprom16(Host.Handle(), Word, Value)) << Word;
}

// The adapter with its PBA block at word 0x200 and no sized, signed or Q73
// settings section.
void Prepare(const OlviNvmRoadHost &Host, uint32_t MacType)
{
    WriteWord(Host, kPbaPointer, kPbaBlock);
    for (uint16_t i = 0; i < 12; i++) {
        WriteWord(Host, static_cast<uint16_t>(kPbaBlock + i), static_cast<uint16_t>(0xB000 + i));
    }
    WriteWord(Host, kSizedPointer, kAbsent);
    WriteWord(Host, kSignedPointer, kAbsent);
    if (MacType == fumo_Q73) {
        WriteWord(Host, kQ73SettingsPointer, kAbsent);
    }
}

TEST(OlviNvmRoad, TheDevicesProtectedBlocksAreListedAndMergedIntoANewImage)
{
    for (const Generation &g : kGenerations) {
        SCOPED_TRACE(g.Name);
        OlviNvmRoadHost host;
        ASSERT_EQ(KEP_SUCCESS, host.Open(DeviceIdOf(g.SharedMacType), kLines));
        Prepare(host, g.SharedMacType);
        fumo_hw *hw = &host.Hw();

        uint16_t count = 0;
        ASSERT_EQ(FUMO_SUCCESS, fumo_get_protected_blocks(hw, nullptr, &count, kAllTypes, nullptr, 0));
        EXPECT_EQ(g.Listed, count);
        Listing listing;
        ASSERT_EQ(FUMO_SUCCESS, List(hw, count, &listing));
        ASSERT_EQ(g.Listed, listing.Records.size());
        bool pbaListed = false;
        for (const fumo_protected_block &record : listing.Records) {
            EXPECT_NE(kSizedPointer, record.word_address) << "an absent section is not listed";
            EXPECT_NE(kSignedPointer, record.word_address);
            if (record.word_address == kPbaPointer) {
                pbaListed = true;
                EXPECT_EQ(g.PbaWords, record.block_size);
            }
        }
        EXPECT_TRUE(pbaListed);
        ASSERT_EQ(FUMO_SUCCESS, fumo_read_protected_blocks(hw, listing.Records.data(), count, nullptr, 0));

        // A new image of other words with the PBA block at the same place:
        // every protected word comes out as the adapter holds it.
        std::vector<uint16_t> image(kImageWords, 0x1111);
        image[kPbaPointer] = kPbaBlock;
        const std::vector<uint16_t> device = host.FileWords(0, kImageWords);
        ASSERT_EQ(FUMO_SUCCESS,
                  fumo_write_protected_blocks(hw, listing.Records.data(), count, image.data(), kImageWords));
        std::vector<bool> kept(kImageWords, false);
        for (const fumo_protected_block &record : listing.Records) {
            const uint32_t start = record.indirect != 0 ? kPbaBlock : record.word_address;
            for (uint32_t i = 0; i < record.block_size; i++) {
                kept[start + i] = true;
            }
        }
        for (uint32_t i = 0; i < kImageWords; i++) {
            if (i == kPbaPointer) {
                continue;
            }
            ASSERT_EQ(kept[i] ? device[i] : 0x1111u, image[i]) << "word " << i;
        }
        EXPECT_EQ(device, host.FileWords(0, kImageWords)) << "the adapter's words are untouched";
    }
}

TEST(OlviNvmRoad, MergesTheSharedCodeRefusesLeaveTheImageAsItWas)
{
    // Generations without a table.
    for (uint32_t macType : {static_cast<uint32_t>(fumo_Q60), static_cast<uint32_t>(fumo_Q70),
                             static_cast<uint32_t>(fumo_Q71)}) {
        SCOPED_TRACE(macType);
        OlviNvmRoadHost host;
        ASSERT_EQ(KEP_SUCCESS, host.Open(DeviceIdOf(macType)));
        uint16_t count = 7;
        EXPECT_EQ(FUMO_ERR_CONFIG, fumo_get_protected_blocks(&host.Hw(), nullptr, &count, kAllTypes, nullptr, 0));
        EXPECT_EQ(7u, count);
    }

    struct Case {
        const char *Name;
        uint32_t MacType;
        uint16_t SettingsPointer;  // Q73: word 0x2F of the device and the image
        uint16_t ImagePbaPointer;
        int32_t Status;
        const char *Message;
    };
    const Case cases[] = {
        {"the image lacks the PBA block", fumo_Q64, kAbsent, kAbsent, FUMO_ERR_NVM, "Error. Cannot merge record"},
        {"Q73, the image lacks the PBA block", fumo_Q73, kAbsent, kAbsent, FUMO_ERR_NVM, "Error. Cannot merge record"},
        {"Q73 settings block ending in the image's last 128 words", fumo_Q73,
         static_cast<uint16_t>(FUMO_PROTECTED_BLOCK_Q73_POINTER_FLAG | (kImageWords - 2 * 128 + 1)), kPbaBlock,
         FUMO_ERR_NO_SPACE, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        OlviNvmRoadHost host;
        ASSERT_EQ(KEP_SUCCESS, host.Open(DeviceIdOf(c.MacType), kLines));
        Prepare(host, c.MacType);
        if (c.MacType == fumo_Q73) {
            WriteWord(host, kQ73SettingsPointer, c.SettingsPointer);
        }
        fumo_hw *hw = &host.Hw();
        uint16_t count = 0;
        ASSERT_EQ(FUMO_SUCCESS, fumo_get_protected_blocks(hw, nullptr, &count, kAllTypes, nullptr, 0));
        Listing listing;
        ASSERT_EQ(FUMO_SUCCESS, List(hw, count, &listing));
        ASSERT_EQ(FUMO_SUCCESS, fumo_read_protected_blocks(hw, listing.Records.data(), count, nullptr, 0));

        std::vector<uint16_t> image(kImageWords, 0x2222);
        image[kPbaPointer] = c.ImagePbaPointer;
        image[kQ73SettingsPointer] = c.SettingsPointer;
        image[kSizedPointer] = kAbsent;
        image[kSignedPointer] = kAbsent;
        // Only the refused block: the blocks before it in the list would be
        // merged first.
        std::vector<fumo_protected_block> refused;
        for (const fumo_protected_block &record : listing.Records) {
            if (record.indirect != 0) {
                refused.push_back(record);
            }
        }
        ASSERT_FALSE(refused.empty());
        const std::vector<uint16_t> before = image;
        DebugCapture debug(KEP_DEBUG_SHARED_CODE);
        EXPECT_EQ(c.Status, fumo_write_protected_blocks(hw, refused.data(), static_cast<uint16_t>(refused.size()),
                                                        image.data(), kImageWords));
        if (c.Message != nullptr) {
            EXPECT_NE(std::string::npos, debug.Text().find(c.Message)) << debug.Text();
        }
        EXPECT_EQ(before, image);
    }
}

} // namespace
