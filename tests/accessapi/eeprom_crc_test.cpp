// EEPROM size probe and the manageability checksums, on the device's EEPROM
// and on images.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kepeepromcrc.h"
#include "test_adapter.h"

namespace {

uint8_t Crc8OfWords(const std::vector<uint16_t> &Words)
{
    std::vector<uint8_t> bytes;
    for (uint16_t w : Words) {
        bytes.push_back(static_cast<uint8_t>(w));
        bytes.push_back(static_cast<uint8_t>(w >> 8));
    }
    return _KepCrc8(0, bytes.data(), static_cast<uint32_t>(bytes.size()));
}

std::vector<uint16_t> PatternImage(uint32_t Words)
{
    std::vector<uint16_t> image(Words);
    for (uint32_t i = 0; i < Words; i++) {
        image[i] = static_cast<uint16_t>(i * 0x9E37u + 0x1234u);
    }
    return image;
}

TEST(Crc8, CheckValue)
{
    const char digits[] = "123456789";
    EXPECT_EQ(0xF4, _KepCrc8(0, reinterpret_cast<const uint8_t *>(digits), 9));
    EXPECT_EQ(0x00, _KepCrc8(0, nullptr, 0));
}

// ---- Size probe -------------------------------------------------------------------

TEST(EepromSizeProbe, WrappingPartReportsItsSizeAndKeepsItsWords)
{
    TestAdapter adapter;
    adapter.AttachEeprom(1024);
    std::vector<uint16_t> &words = adapter.Eeprom();
    for (uint32_t i = 0; i < words.size(); i++) {
        words[i] = static_cast<uint16_t>(i);
    }
    const std::vector<uint16_t> before = words;
    DebugCapture capture(0x40000);
    uint32_t size = 0;
    ASSERT_EQ(0u, _KepGenericDetectEepromSize(adapter.Record(), &size));
    EXPECT_EQ(1024u, size);
    EXPECT_EQ(1024u, adapter.Record()->EepromInfo.SizeInWords);
    EXPECT_EQ(before, words);
    const std::string text = capture.Text();
    EXPECT_NE(std::string::npos, text.find("Testing for a 32768 word EEPROM\n"));
    EXPECT_NE(std::string::npos, text.find("Size is 1024 word\n"));
}

TEST(EepromSizeProbe, FullSizePart)
{
    TestAdapter adapter;
    adapter.AttachEeprom(0x8000);
    uint32_t size = 0;
    ASSERT_EQ(0u, _KepGenericDetectEepromSize(adapter.Record(), &size));
    EXPECT_EQ(0x8000u, size);
    EXPECT_EQ(0xFFFF, adapter.Eeprom()[0x7FFF]);
}

TEST(EepromSizeProbe, MarkedWordIsRestoredWhenTheMarkerDoesNotReadBack)
{
    // A part that does not wrap and whose top word stops answering after
    // its first read: the marker lands but never reads back.
    TestAdapter adapter;
    adapter.AttachEeprom(0x8000);
    adapter.SetWrap(false);
    adapter.Eeprom()[0x7FFF] = 0x1357;
    adapter.Eeprom()[0x3FFF] = 0x2468;
    adapter.FailReadFrom(0x7FFF, 2, KEP_STATUS_FLASH_READ_FAILED);
    uint32_t size = 0;
    ASSERT_EQ(0u, _KepGenericDetectEepromSize(adapter.Record(), &size));
    EXPECT_EQ(0x1357, adapter.Eeprom()[0x7FFF]);
    EXPECT_EQ(0x2468, adapter.Eeprom()[0x3FFF]);
}

TEST(EepromSizeProbe, UnreadableWordIsNeverMarked)
{
    TestAdapter adapter;
    adapter.AttachEeprom(1024);
    adapter.SetWrap(false);
    const std::vector<uint16_t> before = adapter.Eeprom();
    uint32_t size = 0;
    ASSERT_EQ(0u, _KepGenericDetectEepromSize(adapter.Record(), &size));
    EXPECT_EQ(1024u, size);
    EXPECT_EQ(before, adapter.Eeprom());
}

// ---- Word source ------------------------------------------------------------------

TEST(EepromWordSource, ImageBoundsAndDevice)
{
    TestAdapter adapter;
    adapter.AttachEeprom(64);
    adapter.Eeprom()[5] = 0x55AA;
    std::vector<uint16_t> image = {1, 2, 3};
    uint16_t value = 0;
    EXPECT_EQ(0u, _KepReadEepromBuffer16(adapter.Handle(), 2, image.data(), 3, &value));
    EXPECT_EQ(3, value);
    EXPECT_EQ(KEP_STATUS_EEPROM_INDEX_OUT_OF_RANGE,
              _KepReadEepromBuffer16(adapter.Handle(), 3, image.data(), 3, &value));
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepReadEepromBuffer16(adapter.Handle(), 2, image.data(), 3, nullptr));
    EXPECT_EQ(KEP_STATUS_EEPROM_INDEX_OUT_OF_RANGE,
              _KepWriteEepromOrImageWord(adapter.Handle(), 3, image.data(), 3, 9));
    EXPECT_EQ(0u, _KepReadEepromBuffer16(adapter.Handle(), 5, nullptr, 0, &value));
    EXPECT_EQ(0x55AA, value);
    EXPECT_EQ(0u, _KepWriteEepromOrImageWord(adapter.Handle(), 6, nullptr, 0, 0x1111));
    EXPECT_EQ(0x1111, adapter.Eeprom()[6]);
}

// ---- Module CRC ---------------------------------------------------------------------

TEST(ModuleCrc, CoversTheLengthByteAZeroAndTheFollowingWords)
{
    TestAdapter adapter;
    std::vector<uint16_t> image = PatternImage(1024);
    const uint32_t pointerIndex = 0x40;
    const uint32_t start = 0x200;
    image[pointerIndex] = start;
    image[start] = 0x3A05;  // length 5, stored CRC 0x3A
    const uint8_t expected =
        Crc8OfWords({0x0005, image[start + 1], image[start + 2], image[start + 3], image[start + 4]});
    uint8_t crc = 0;
    uint32_t moduleStart = 0;
    ASSERT_EQ(0u, _KepCalculateEepromModuleCrc(adapter.Handle(), image.data(), 1024, pointerIndex, &crc,
                                               &moduleStart));
    EXPECT_EQ(expected, crc);
    EXPECT_EQ(start, moduleStart);

    image[start] = static_cast<uint16_t>(0x0005 | (expected << 8));
    EXPECT_EQ(0u, _KepEvaluateEepromModuleCrc(adapter.Handle(), image.data(), 1024, pointerIndex, false));
    image[start + 3] ^= 0x0100;
    EXPECT_EQ(KEP_STATUS_EEPROM_MODULE_CRC_MISMATCH,
              _KepEvaluateEepromModuleCrc(adapter.Handle(), image.data(), 1024, pointerIndex, false));
    EXPECT_EQ(0u, _KepEvaluateEepromModuleCrc(adapter.Handle(), image.data(), 1024, pointerIndex, true));
    EXPECT_EQ(0x05, image[start] & 0xFF);
    EXPECT_EQ(0u, _KepEvaluateEepromModuleCrc(adapter.Handle(), image.data(), 1024, pointerIndex, false));
}

TEST(ModuleCrc, AbsentModulesAndImageSizes)
{
    TestAdapter adapter;
    std::vector<uint16_t> image = PatternImage(1024);
    image[0x40] = 0x0000;
    const std::vector<uint16_t> before = image;
    EXPECT_EQ(0u, _KepEvaluateEepromModuleCrc(adapter.Handle(), image.data(), 1024, 0x40, true));
    EXPECT_EQ(before, image);
    image[0x40] = 0xFFFF;
    EXPECT_EQ(KEP_STATUS_EEPROM_READ_FAILED,
              _KepEvaluateEepromModuleCrc(adapter.Handle(), image.data(), 1024, 0x40, false));

    uint8_t crc = 0;
    uint32_t start = 0;
    image[0x40] = 0x0000;
    EXPECT_EQ(1u, _KepCalculateEepromModuleCrc(adapter.Handle(), image.data(), 510, 0x40, &crc, &start));
    EXPECT_EQ(0u, _KepCalculateEepromModuleCrc(adapter.Handle(), image.data(), 511, 0x40, &crc, &start));
    EXPECT_EQ(1u, _KepCalculateEepromModuleCrc(adapter.Handle(), image.data(), 1024, 0x40, nullptr, &start));
}

TEST(ModuleCrc, OnTheDevice)
{
    TestAdapter adapter;
    adapter.AttachEeprom(1024);
    std::vector<uint16_t> &words = adapter.Eeprom();
    words = PatternImage(1024);
    words[0x30] = 0x100;
    words[0x100] = 0x0003;
    EXPECT_EQ(0u, _KepEvaluateEepromModuleCrc(adapter.Handle(), nullptr, 0, 0x30, true));
    EXPECT_EQ(Crc8OfWords({0x0003, words[0x101], words[0x102]}), words[0x100] >> 8);
    EXPECT_EQ(0u, _KepEvaluateEepromModuleCrc(adapter.Handle(), nullptr, 0, 0x30, false));
}

// ---- Sideband CRC ---------------------------------------------------------------

TEST(SidebandCrc, BlockAfterItsLengthAndStoreWord)
{
    TestAdapter adapter;
    std::vector<uint16_t> image = PatternImage(1024);
    image[0x20] = 0x180;
    image[0x180] = 4;  // N
    const uint8_t expected = Crc8OfWords({image[0x182], image[0x183], image[0x184], image[0x185]});
    EXPECT_EQ(0u, _KepEvaluateEepromSidebandCrc(adapter.Handle(), image.data(), 1024, 0x20, true));
    EXPECT_EQ(expected, image[0x181]);
    EXPECT_EQ(0u, _KepEvaluateEepromSidebandCrc(adapter.Handle(), image.data(), 1024, 0x20, false));
    image[0x185] ^= 1;
    EXPECT_EQ(KEP_STATUS_EEPROM_MODULE_CRC_MISMATCH,
              _KepEvaluateEepromSidebandCrc(adapter.Handle(), image.data(), 1024, 0x20, false));

    uint8_t crc = 0;
    uint32_t start = 0;
    EXPECT_EQ(1u, _KepCalculateEepromSidebandCrc(adapter.Handle(), image.data(), 510, 0x20, &crc, &start));
    EXPECT_EQ(0u, _KepCalculateEepromSidebandCrc(adapter.Handle(), image.data(), 511, 0x20, &crc, &start));
    EXPECT_EQ(1u, _KepCalculateEepromSidebandCrc(UnregisteredHandle(), image.data(), 1024, 0x20, &crc, &start));
    image[0x20] = 0;
    EXPECT_EQ(0u, _KepEvaluateEepromSidebandCrc(adapter.Handle(), image.data(), 1024, 0x20, false));
}

// ---- Firmware section CRC ---------------------------------------------------------

TEST(FirmwareCrc, SectionWithItsLengthWordAndLimits)
{
    TestAdapter adapter;
    std::vector<uint16_t> image = PatternImage(1024);
    image[0x300] = 3;
    const uint8_t expected = Crc8OfWords({image[0x300], image[0x301], image[0x302]});
    EXPECT_EQ(0u, _KepEvaluateEepromFwCrc(adapter.Handle(), image.data(), 1024, 0x300, true));
    EXPECT_EQ(expected << 8, image[0x303]);
    EXPECT_EQ(0u, _KepEvaluateEepromFwCrc(adapter.Handle(), image.data(), 1024, 0x300, false));
    image[0x303] |= 1;
    EXPECT_EQ(KEP_STATUS_EEPROM_FW_CRC_MISMATCH,
              _KepEvaluateEepromFwCrc(adapter.Handle(), image.data(), 1024, 0x300, false));

    uint8_t crc = 0;
    uint32_t end = 0;
    image[0x300] = 0x100;  // ends at 0x400 = the image size
    EXPECT_EQ(KEP_STATUS_EEPROM_IMAGE_BAD,
              _KepCalculateEepromFwCrc(adapter.Handle(), image.data(), 1024, 0x300, &crc, &end));
    EXPECT_EQ(1u, _KepCalculateEepromFwCrc(adapter.Handle(), image.data(), 0, 0x300, &crc, &end));
    EXPECT_EQ(1u, _KepCalculateEepromFwCrc(adapter.Handle(), image.data(), 1024, 1024, &crc, &end));
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID,
              _KepCalculateEepromFwCrc(UnregisteredHandle(), image.data(), 1024, 0x300, &crc, &end));
}

// ---- ASF1 and ASF2 --------------------------------------------------------------------

TEST(Asf1Crc, ThreeHundredSixtySevenBytes)
{
    TestAdapter adapter;
    std::vector<uint16_t> image = PatternImage(512);
    const uint32_t byteOffset = 0x100;       // word 0x80
    const uint32_t crcWord = 0x80 + 183;     // its low byte is the last covered byte
    std::vector<uint8_t> bytes;
    for (uint32_t w = 0x80; w < crcWord; w++) {
        bytes.push_back(static_cast<uint8_t>(image[w]));
        bytes.push_back(static_cast<uint8_t>(image[w] >> 8));
    }
    bytes.push_back(static_cast<uint8_t>(image[crcWord]));
    ASSERT_EQ(367u, bytes.size());
    const uint8_t expected = _KepCrc8(0, bytes.data(), 367);
    uint8_t crc = 0;
    ASSERT_EQ(0u, _KepCalculateEepromAsf1Crc(adapter.Handle(), image.data(), 512, byteOffset, &crc));
    EXPECT_EQ(expected, crc);
    EXPECT_EQ(0u, _KepEvaluateEepromAsf1Crc(adapter.Handle(), image.data(), 512, crcWord, byteOffset, true));
    EXPECT_EQ(expected, image[crcWord] >> 8);
    EXPECT_EQ(0u, _KepEvaluateEepromAsf1Crc(adapter.Handle(), image.data(), 512, crcWord, byteOffset, false));
    image[0x90] ^= 0x8000;
    EXPECT_EQ(KEP_STATUS_EEPROM_ASF1_MISMATCH,
              _KepEvaluateEepromAsf1Crc(adapter.Handle(), image.data(), 512, crcWord, byteOffset, false));
    EXPECT_EQ(1u, _KepCalculateEepromAsf1Crc(adapter.Handle(), image.data(), 255, byteOffset, &crc));
    EXPECT_EQ(1u, _KepCalculateEepromAsf1Crc(adapter.Handle(), nullptr, 512, byteOffset, &crc));
}

TEST(Asf2Checksum, PointerWordDesignatesTheSecondRange)
{
    TestAdapter adapter;
    std::vector<uint16_t> image = PatternImage(1024);
    // P = 0x0110 puts the checksum into word 0x016C.
    image[0xF8] = 0x1001;
    const uint16_t untouched = image[0x16C];
    std::vector<uint16_t> before = image;
    ASSERT_EQ(0u, _KepEvaluateEepromAsf2Checksum(adapter.Handle(), image.data(), 1024, true));
    before[0x16C] = image[0x16C];
    EXPECT_EQ(before, image);
    EXPECT_NE(untouched, image[0x16C]);

    // P = 0x0200 (outside the first range): checksum at 0x025C.
    image[0xF8] = 0x0002;
    ASSERT_EQ(0u, _KepEvaluateEepromAsf2Checksum(adapter.Handle(), image.data(), 1024, true));
    auto swap = [](uint16_t w) { return static_cast<uint16_t>((w << 8) | (w >> 8)); };
    uint16_t sum = 0;
    for (uint32_t i = 256; i <= 400; i++) {
        sum = static_cast<uint16_t>(sum + swap(image[i]));
    }
    for (uint32_t i = 0x200; i <= 0x200 + 91; i++) {
        sum = static_cast<uint16_t>(sum + swap(image[i]));
    }
    EXPECT_EQ(0, static_cast<uint16_t>(sum + swap(image[0x25C])));
    EXPECT_EQ(0u, _KepEvaluateEepromAsf2Checksum(adapter.Handle(), image.data(), 1024, false));
    image[300] ^= 1;
    EXPECT_EQ(KEP_STATUS_EEPROM_ASF2_MISMATCH,
              _KepEvaluateEepromAsf2Checksum(adapter.Handle(), image.data(), 1024, false));

    image[0xF8] = 0;
    EXPECT_EQ(0u, _KepEvaluateEepromAsf2Checksum(adapter.Handle(), image.data(), 1024, false));
    image[0xF8] = 0xFFFF;
    EXPECT_EQ(KEP_STATUS_EEPROM_READ_FAILED,
              _KepEvaluateEepromAsf2Checksum(adapter.Handle(), image.data(), 1024, false));
    image[0xF8] = 0xF003;  // P = 0x03F0: P + 92 beyond the image
    EXPECT_EQ(KEP_STATUS_EEPROM_INDEX_OUT_OF_RANGE,
              _KepEvaluateEepromAsf2Checksum(adapter.Handle(), image.data(), 1024, false));
}

} // namespace
