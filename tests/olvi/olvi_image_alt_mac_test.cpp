// Blanking of the alternate MAC address table, in an image (both Shadow
// RAM banks, words beyond the image untouched) and on the device (the
// first failing write ends it), per MAC id.
#include <gtest/gtest.h>

#include <vector>

#include "fumo_mac_type.h"
#include "kepmactypes.h"
#include "olvi_image.h"
#include "olvi_image_module.h"

namespace {

struct Row {
    uint64_t MacId;
    uint32_t Words;   // blanked words of the table (0: none)
};
const Row kRows[] = {
    {KEP_MAC_TYPE_1G_66, 0}, {KEP_MAC_TYPE_1G_67, 12}, {KEP_MAC_TYPE_1G_69, 12},
    {KEP_MAC_TYPE_1G_70, 3}, {KEP_MAC_TYPE_1G_72, 3},
};

TEST(OlviImageAltMac, TheTableIsBlankedInBothBanksOfAnImage)
{
    for (const Row &row : kRows) {
        SCOPED_TRACE(row.MacId);
        OlviImageModule m(row.MacId, fumo_Q60, 0x1000);
        std::vector<uint16_t> image(0x1000, 0x1234);
        image[0x37] = 0x200;
        image[0x837] = 0x210;   // its table at 0x210 + 0x800
        ASSERT_EQ(KEP_SUCCESS, _KepOlviClearAltMacAddressesInImage(m.Handle(), image.data(), 0x1000));
        for (uint32_t i = 0; i < 16; i++) {
            EXPECT_EQ(i < row.Words ? 0xFFFFu : 0x1234u, image[0x200 + i]) << "bank 0 word " << i;
            EXPECT_EQ(i < row.Words ? 0xFFFFu : 0x1234u, image[0xA10 + i]) << "bank 1 word " << i;
        }
        EXPECT_TRUE(m.Store().Written.empty());
    }
}

TEST(OlviImageAltMac, AnImageIsBlankedOnlyWithinItsWordsAndOnlyBehindAPointer)
{
    struct Case {
        const char *Name;
        uint32_t Words;
        uint16_t Pointer;
        uint32_t Blanked;   // words from 0x30 on that read 0xFFFF
    };
    const Case cases[] = {
        {"table crossing the image's end", 0x34, 0x30, 0},     // shorter than 56 words: untouched
        {"table at the image's end", 0x3A, 0x38, 2},
        {"no pointer", 0x100, 0x0000, 0},
        {"erased pointer", 0x100, 0xFFFF, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        OlviImageModule m(KEP_MAC_TYPE_1G_67, fumo_Q73, 0x1000);
        std::vector<uint16_t> image(c.Words + 8, 0x1234);
        image[0x37] = c.Pointer;
        ASSERT_EQ(KEP_SUCCESS, _KepOlviClearAltMacAddressesInImage(m.Handle(), image.data(), c.Words));
        uint32_t blanked = 0;
        for (uint32_t w = 0; w < image.size(); w++) {
            blanked += image[w] == 0xFFFF && w != 0x37 ? 1 : 0;
        }
        EXPECT_EQ(c.Blanked, blanked);
        for (uint32_t w = c.Words; w < image.size(); w++) {
            if (w == 0x37) {
                continue;
            }
            EXPECT_EQ(0x1234u, image[w]) << "beyond the image, word " << w;
        }
    }
}

TEST(OlviImageAltMac, TheDevicesTableIsBlankedAndAFailingWriteEndsIt)
{
    for (const Row &row : kRows) {
        SCOPED_TRACE(row.MacId);
        OlviImageModule m(row.MacId, fumo_Q60, 0x800);
        m.Words().assign(0x800, 0x1234);
        m.Words()[0x37] = 0x200;
        ASSERT_EQ(KEP_SUCCESS, _KepOlviClearAltMacAddressesInEeprom(m.Handle()));
        for (uint32_t i = 0; i < 16; i++) {
            EXPECT_EQ(i < row.Words ? 0xFFFFu : 0x1234u, m.Words()[0x200 + i]) << "word " << i;
        }
        EXPECT_EQ(row.Words, m.Store().Written.size());
    }
    OlviImageModule m(KEP_MAC_TYPE_1G_67, fumo_Q73, 0x800);
    m.Words().assign(0x800, 0x1234);
    m.Words()[0x37] = 0x200;
    m.Store().FailingWrites.insert(0x204);
    EXPECT_EQ(KEP_STATUS_EEPROM_WRITE_FAILED, _KepOlviClearAltMacAddressesInEeprom(m.Handle()));
    EXPECT_EQ(0xFFFFu, m.Words()[0x203]);
    EXPECT_EQ(0x1234u, m.Words()[0x205]);
    EXPECT_EQ(4u, m.Store().Written.size());
}

} // namespace
