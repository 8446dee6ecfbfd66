// The 1-gigabit image writers over a word store: the device's MAC
// addresses kept (words 0-2 not even written from MAC id 66 on), MAC id
// 72's firmware-owned words never written, the alternate MAC address table
// blanked, words the device already holds skipped, the first failing word
// ending the write with no checksum or CRC update, the count clipped to the
// EEPROM, and the checksum and CRCs right after a complete write; and the
// Shadow RAM image built into a buffer without touching the device.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "fumo_mac_type.h"
#include "kepeepromcrc.h"
#include "kepmactypes.h"
#include "olvi_image.h"
#include "olvi_image_module.h"

namespace {

constexpr uint32_t kWords = 0x800;
constexpr uint16_t kAltMacTable = 0x200;
constexpr uint32_t kServerModule = 0x400;     // module of pointer word 0x50 (MAC ids 63-65)
constexpr uint32_t kFirmwareModule = 0x300;   // firmware module of pointer word 0x51 (MAC ids 67 on)
constexpr uint32_t kCommonModule = 0x410;     // its common-parameters module (P + 3)
constexpr uint16_t kUnsetCrc = 0xEE;

struct Row {
    const char *Name;
    uint64_t MacId;
    uint32_t SharedMacType;
    uint32_t MacBlocks;      // blocks kept from the device
    uint32_t AltEntries;     // alternate MAC entries blanked (0: none)
    uint32_t CrcWord;        // the module whose CRC the write recomputes (0: none)
    bool SkipsMacWords;      // words 0-2 are not written at all
    bool FirmwareOwned;      // 0x10, 0x40, 0x4A, 0x7F0, 0x7F1 never written
};

const Row kRows[] = {
    {"MAC id 63", KEP_MAC_TYPE_1G_63, fumo_Q60, 1, 0, kServerModule, false, false},
    {"MAC id 64", KEP_MAC_TYPE_1G_64, fumo_Q61, 1, 0, kServerModule, false, false},
    {"MAC id 66", KEP_MAC_TYPE_1G_66, fumo_Q64, 4, 0, 0, true, false},
    {"MAC id 67", KEP_MAC_TYPE_1G_67, fumo_Q73, 4, 4, kCommonModule, true, false},
    {"MAC id 70", KEP_MAC_TYPE_1G_70, fumo_Q70, 1, 1, kCommonModule, true, false},
    {"MAC id 72", KEP_MAC_TYPE_1G_72, fumo_Q71, 1, 1, kCommonModule, true, true},
};

constexpr uint32_t kBlockWords[] = {0x000, 0x080, 0x0C0, 0x100};
constexpr uint32_t kFirmwareOwnedWords[] = {0x10, 0x40, 0x4A, 0x7F0, 0x7F1};

bool IsFirmwareOwned(uint32_t Word)
{
    for (uint32_t w : kFirmwareOwnedWords) {
        if (w == Word) {
            return true;
        }
    }
    return false;
}

// The device's words: 0x1000 + index, with a valid checksum.
void FillDevice(OlviImageModule &M)
{
    std::vector<uint16_t> &words = M.Words();
    for (uint32_t i = 0; i < words.size(); i++) {
        words[i] = static_cast<uint16_t>(0x1000 + i);
    }
    uint16_t sum = 0;
    for (uint32_t i = 0; i < OLVI_EEPROM_CHECKSUM_WORD; i++) {
        sum = static_cast<uint16_t>(sum + words[i]);
    }
    words[OLVI_EEPROM_CHECKSUM_WORD] = static_cast<uint16_t>(OLVI_EEPROM_CHECKSUM_SUM - sum);
    M.Store().Written.clear();
}

// A new image: 0x2000 + index, no manageability mode, one module per
// generation with a CRC that does not match yet, and an alternate MAC
// address table at 0x200.
std::vector<uint16_t> NewImage(uint32_t Words)
{
    std::vector<uint16_t> image(Words);
    for (uint32_t i = 0; i < Words; i++) {
        image[i] = static_cast<uint16_t>(0x2000 + i);
    }
    if (Words < kWords) {
        return image;
    }
    for (uint32_t w = 0x50; w <= 0x5B; w++) {
        image[w] = 0;
    }
    image[0x13] = 0;
    image[OLVI_IMAGE_ALT_MAC_POINTER] = kAltMacTable;
    image[0x50] = kServerModule;
    image[kServerModule] = static_cast<uint16_t>(kUnsetCrc << 8 | 4);
    image[0x51] = kFirmwareModule;
    for (uint32_t i = 0; i < 16; i++) {
        image[kFirmwareModule + i] = 0;
    }
    image[kFirmwareModule + 3] = kCommonModule;
    image[kFirmwareModule + 12] = 0xFFFF;
    image[kCommonModule] = static_cast<uint16_t>(kUnsetCrc << 8 | 4);
    image[kCommonModule + 1] = 0;   // management mode word: not pass-through
    return image;
}

TEST(OlviImageWrite, TheDevicesMacAddressesAreKeptAndEveryOtherWordIsTheImagesWithChecksumAndCrcRight)
{
    for (const Row &row : kRows) {
        for (uint8_t flags : {uint8_t{0}, uint8_t{1}}) {
            SCOPED_TRACE(std::string(row.Name) + (flags != 0 ? ", image MAC addresses" : ", device MAC addresses"));
            OlviImageModule m(row.MacId, row.SharedMacType, kWords);
            FillDevice(m);
            const std::vector<uint16_t> device = m.Words();
            const std::vector<uint16_t> original = NewImage(kWords);
            std::vector<uint16_t> image = original;
            ASSERT_EQ(KEP_SUCCESS, KepWriteEepromImage(m.Handle(), image.data(), kWords, flags, nullptr));

            std::set<uint32_t> macWords;
            for (uint32_t b = 0; b < row.MacBlocks; b++) {
                for (uint32_t i = 0; i < 3; i++) {
                    macWords.insert(kBlockWords[b] + i);
                }
            }
            std::set<uint32_t> altWords;
            if (flags == 0) {
                for (uint32_t i = 0; i < 3 * row.AltEntries; i++) {
                    altWords.insert(kAltMacTable + i);
                }
            }
            for (uint32_t w = 0; w < kWords; w++) {
                if (w == OLVI_EEPROM_CHECKSUM_WORD || w == row.CrcWord || w == OLVI_EEPROM_SIZE_WORD) {
                    continue;
                }
                if (row.FirmwareOwned && IsFirmwareOwned(w)) {
                    ASSERT_EQ(device[w], m.Words()[w]) << "firmware-owned word " << w;
                    ASSERT_FALSE(m.WasWritten(w)) << "firmware-owned word " << w;
                } else if (macWords.count(w) != 0) {
                    ASSERT_EQ(flags != 0 ? original[w] : device[w], m.Words()[w]) << "MAC word " << w;
                } else if (altWords.count(w) != 0) {
                    ASSERT_EQ(0xFFFFu, m.Words()[w]) << "alternate MAC word " << w;
                } else {
                    ASSERT_EQ(original[w], m.Words()[w]) << "word " << w;
                }
            }
            if (row.SkipsMacWords && flags == 0) {
                for (uint32_t w = 0; w < 3; w++) {
                    EXPECT_FALSE(m.WasWritten(w)) << "word " << w;
                }
            }
            EXPECT_EQ(image[OLVI_EEPROM_SIZE_WORD], m.Words()[OLVI_EEPROM_SIZE_WORD]);
            EXPECT_TRUE(m.ChecksumValid());
            EXPECT_EQ(KEP_SUCCESS, KepValidateEepromChecksum(m.Handle()));
            if (row.CrcWord != 0) {
                EXPECT_NE(kUnsetCrc, m.Words()[row.CrcWord] >> 8) << "the module's CRC was recomputed";
                EXPECT_EQ(4u, m.Words()[row.CrcWord] & 0xFFu);
            }
            EXPECT_EQ(KEP_SUCCESS, KepValidateManageabilityCrcs(m.Handle(), nullptr, 0));
        }
    }
}

TEST(OlviImageWrite, WordsTheDeviceAlreadyHoldsAreNotWritten)
{
    for (const Row &row : {kRows[0], kRows[2]}) {
        SCOPED_TRACE(row.Name);
        OlviImageModule m(row.MacId, row.SharedMacType, kWords);
        FillDevice(m);
        std::vector<uint16_t> image = NewImage(kWords);
        // The caller's current content says word 0x30 and 0x600 already hold
        // the image's values, though the device holds others.
        std::vector<uint16_t> current = m.Words();
        current[0x30] = image[0x30];
        current[0x600] = image[0x600];
        const uint16_t before30 = m.Words()[0x30];
        const uint16_t before600 = m.Words()[0x600];
        ASSERT_EQ(KEP_SUCCESS, KepWriteEepromImage(m.Handle(), image.data(), kWords, 1, current.data()));
        EXPECT_FALSE(m.WasWritten(0x600));
        EXPECT_EQ(before600, m.Words()[0x600]);
        EXPECT_FALSE(m.WasWritten(0x30));
        EXPECT_EQ(before30, m.Words()[0x30]);
        EXPECT_TRUE(m.WasWritten(0x601));
        EXPECT_EQ(image[0x601], m.Words()[0x601]);
    }
}

TEST(OlviImageWrite, TheFirstFailingWordEndsTheWriteWithoutChecksumOrCrcUpdate)
{
    for (const Row &row : {kRows[0], kRows[3]}) {
        SCOPED_TRACE(row.Name);
        OlviImageModule m(row.MacId, row.SharedMacType, kWords);
        FillDevice(m);
        const std::vector<uint16_t> device = m.Words();
        std::vector<uint16_t> image = NewImage(kWords);
        constexpr uint32_t kFailing = 0x150;
        m.Store().FailingWrites.insert(kFailing);
        EXPECT_EQ(KEP_STATUS_EEPROM_WRITE_FAILED,
                  KepWriteEepromImage(m.Handle(), image.data(), kWords, 1, nullptr));
        // Nothing was written after the failing word: not the words behind
        // it, not the checksum, not the CRC.
        ASSERT_FALSE(m.Store().Written.empty());
        EXPECT_EQ(kFailing - 1, m.Store().Written.back().first);
        EXPECT_EQ(image[0x14F], m.Words()[0x14F]);
        EXPECT_EQ(device[0x151], m.Words()[0x151]);
        EXPECT_EQ(image[OLVI_EEPROM_CHECKSUM_WORD], m.Words()[OLVI_EEPROM_CHECKSUM_WORD]);
        EXPECT_FALSE(m.ChecksumValid());
        EXPECT_EQ(device[row.CrcWord], m.Words()[row.CrcWord]);
    }
}

TEST(OlviImageWrite, TheWordCountIsClippedToTheEepromAndAShortImageLeavesTheRest)
{
    struct Case {
        const Row *Adapter;
        uint32_t ImageWords;
    };
    const Case cases[] = {{&kRows[0], 0x40}, {&kRows[2], 0x40}, {&kRows[0], 0x1000}, {&kRows[3], 0x1000}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.Adapter->Name) + ", image of " + std::to_string(c.ImageWords) + " words");
        OlviImageModule m(c.Adapter->MacId, c.Adapter->SharedMacType, kWords);
        FillDevice(m);
        const std::vector<uint16_t> device = m.Words();
        std::vector<uint16_t> image = NewImage(c.ImageWords);
        ASSERT_EQ(KEP_SUCCESS, KepWriteEepromImage(m.Handle(), image.data(), c.ImageWords, 0, nullptr));
        for (uint32_t w = 0; w < 3; w++) {
            EXPECT_EQ(device[w], m.Words()[w]) << "word " << w;
            if (c.Adapter->SkipsMacWords) {
                EXPECT_FALSE(m.WasWritten(w)) << "word " << w;
            }
        }
        for (const auto &entry : m.Store().Written) {
            ASSERT_LT(entry.first, kWords);
        }
        if (c.ImageWords < kWords) {
            EXPECT_EQ(image[0x30], m.Words()[0x30]);
            EXPECT_EQ(device[0x40], m.Words()[0x40]) << "words beyond the image stay";
            EXPECT_EQ(device[0x700], m.Words()[0x700]);
        } else {
            EXPECT_EQ(image[0x7FE], m.Words()[0x7FE]);
        }
        EXPECT_TRUE(m.ChecksumValid());
    }
}

TEST(OlviImageWrite, ANullImageOrAForeignHandleIsRefusedWithNothingWritten)
{
    for (const Row &row : {kRows[0], kRows[2]}) {
        SCOPED_TRACE(row.Name);
        OlviImageModule m(row.MacId, row.SharedMacType, kWords);
        FillDevice(m);
        std::vector<uint16_t> image = NewImage(kWords);
        const auto writer = row.MacId >= KEP_MAC_TYPE_1G_66 ? _KepOlviWriteEepromImage2 : _KepOlviWriteEepromImage;
        EXPECT_EQ(KEP_STATUS_EEPROM_IMAGE_BAD, writer(m.Handle(), nullptr, kWords, 0, nullptr));
        EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, writer(UnregisteredHandle(), image.data(), kWords, 0, nullptr));
        EXPECT_TRUE(m.Store().Written.empty());
    }
}

TEST(OlviImageWrite, AnUnreadableDeviceMacAddressStopsTheWriteBeforeAnyWord)
{
    OlviImageModule m(KEP_MAC_TYPE_1G_63, fumo_Q60, kWords);
    FillDevice(m);
    m.Store().FailingReads.insert(1);
    std::vector<uint16_t> image = NewImage(kWords);
    EXPECT_EQ(KEP_STATUS_EEPROM_READ_FAILED, KepWriteEepromImage(m.Handle(), image.data(), kWords, 0, nullptr));
    EXPECT_TRUE(m.Store().Written.empty());
}

TEST(OlviImageWrite, MacId20WritesALockedWord12ThroughTheFirmwarePatchAndNotInTheLoop)
{
    for (bool locked : {true, false}) {
        SCOPED_TRACE(locked ? "locked" : "not locked");
        OlviImageModule m(KEP_MAC_TYPE_1G_20, fumo_Q36, kWords);
        FillDevice(m);
        m.FirmwareAppliesWord12Patch(true);
        if (locked) {
            m.Register(OLVI_REGISTER_EECD) = OLVI_EECD_PRESENT;
        }
        std::vector<uint16_t> image = NewImage(kWords);
        image[OLVI_EEPROM_SIZE_WORD] = 0x5A5A;
        ASSERT_EQ(KEP_SUCCESS, KepWriteEepromImage(m.Handle(), image.data(), kWords, 1, nullptr));
        ASSERT_NE(0x1012u, image[OLVI_EEPROM_SIZE_WORD]);
        bool loopWroteWord12 = false;
        for (const auto &entry : m.Store().Written) {
            loopWroteWord12 = loopWroteWord12 || (entry.first == OLVI_EEPROM_SIZE_WORD &&
                                                  entry.second == image[OLVI_EEPROM_SIZE_WORD]);
        }
        EXPECT_EQ(!locked, loopWroteWord12);
        EXPECT_EQ(locked, m.Register(OLVI_REGISTER_HICR) == OLVI_HICR_PATCH_START) << "the patch ran";
        EXPECT_EQ(image[0x13], m.Words()[0x13]) << "the loop went on behind word 0x12";
        EXPECT_TRUE(m.ChecksumValid());
    }
}

TEST(OlviImageWrite, AFailedWord12PatchEndsTheWriteBeforeTheWordLoop)
{
    OlviImageModule m(KEP_MAC_TYPE_1G_20, fumo_Q36, kWords);
    FillDevice(m);
    m.Register(OLVI_REGISTER_EECD) = OLVI_EECD_PRESENT;
    const std::vector<uint16_t> device = m.Words();
    std::vector<uint16_t> image = NewImage(kWords);
    EXPECT_EQ(KEP_STATUS_EEPROM_SIZE_WRITE_FAILED, KepWriteEepromImage(m.Handle(), image.data(), kWords, 1, nullptr));
    EXPECT_EQ(device[0x13], m.Words()[0x13]);
    EXPECT_EQ(device[0x700], m.Words()[0x700]);
    EXPECT_EQ(device[OLVI_EEPROM_SIZE_WORD], m.Words()[OLVI_EEPROM_SIZE_WORD]);
}

TEST(OlviImageWrite, MacIds30And31WithAnEmulatedEepromClearEecdBit20)
{
    for (uint64_t macId : {KEP_MAC_TYPE_1G_30, KEP_MAC_TYPE_1G_31}) {
        SCOPED_TRACE(macId);
        OlviImageModule m(macId, macId == KEP_MAC_TYPE_1G_30 ? fumo_Q38 : fumo_Q39, kWords);
        FillDevice(m);
        m.Record()->EepromInfo.Kind = KEP_EEPROM_KIND_SHADOW_RAM;
        m.Register(OLVI_REGISTER_EECD) = OLVI_EECD_EMULATION_BIT | OLVI_EECD_PRESENT;
        std::vector<uint16_t> image = NewImage(kWords);
        ASSERT_EQ(KEP_SUCCESS, KepWriteEepromImage(m.Handle(), image.data(), kWords, 1, nullptr));
        EXPECT_EQ(OLVI_EECD_PRESENT, m.Register(OLVI_REGISTER_EECD));
        EXPECT_EQ(image[0x200], m.Words()[0x200]);
    }
}

// MAC id 31 with a flash-backed NVM: word 0x0F's bits 11-8 take the flash
// size code of the identified part; a code that does not fit in them (no
// size bit, or a part of 8 MiB and more) leaves the image's word whole.
TEST(OlviImageWrite, MacId31FlashSizeCodeStaysInsideItsField)
{
    const struct {
        uint32_t FlashSize;
        uint16_t Word0F; // the image's word 0x0F is 0x6A5C
    } rows[] = {
        {0x100000, 0x6D5C},  // 1 MiB: code 13
        {0x80, 0x605C},      // code 0
        {0x400000, 0x6F5C},  // 4 MiB: code 15, the largest that fits
        {0x800000, 0x6A5C},  // 8 MiB: code 16
        {0x1000000, 0x6A5C}, // 16 MiB: code 17
        {0, 0x6A5C},         // no size bit: code 32
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.FlashSize);
        OlviImageModule m(KEP_MAC_TYPE_1G_31, fumo_Q39, kWords);
        FillDevice(m);
        m.Hw().nvm.type = FUMO_NVM_FLASH_HW;
        KEP_ADAPTER_STRUCTURE *record = m.Record();
        record->InitFlags |= OLVI_INIT_FLASH;
        static uint8_t window[16];
        record->FlashInfo.WindowBase = window; // mapped and identified already
        record->FlashInfo.WindowSize = sizeof(window);
        record->FlashInfo.FlashSize = row.FlashSize;
        record->FlashInfo.SmallSectorSize = 4096;
        std::vector<uint16_t> image = NewImage(kWords);
        image[OLVI_IMAGE_FLASH_SIZE_WORD] = 0x6A5C;
        ASSERT_EQ(KEP_SUCCESS, KepWriteEepromImage(m.Handle(), image.data(), kWords, 1, nullptr));
        EXPECT_EQ(row.Word0F, m.Words()[OLVI_IMAGE_FLASH_SIZE_WORD]);
        record->FlashInfo.WindowBase = nullptr;
    }
}

TEST(OlviImageWrite, TheShadowRamImageGoesIntoTheBufferAsTheShadowRamWouldTakeIt)
{
    struct Case {
        const char *Name;
        uint8_t Flags;
        uint32_t DestinationWords;
        bool MacWordsCopied;      // words 0-2
        bool PortBlocksCopied;    // 0x80, 0xC0, 0x100
    };
    const Case cases[] = {
        {"device MAC addresses", 0, kWords, false, false},
        {"image MAC addresses, port blocks", 1, kWords, true, true},
        {"image MAC addresses without port blocks", 2, kWords, true, false},
        {"larger destination", 1, kWords + 0x100, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        OlviImageModule m(KEP_MAC_TYPE_1G_70, fumo_Q70, kWords);
        FillDevice(m);
        const std::vector<uint16_t> device = m.Words();
        std::vector<uint16_t> source = NewImage(kWords);
        const std::vector<uint16_t> original = source;
        std::vector<uint16_t> destination(c.DestinationWords, 0xAAAA);
        ASSERT_EQ(KEP_SUCCESS, KepWriteShadowRamImageToBuffer(m.Handle(), source.data(), kWords, c.Flags,
                                                              destination.data(), c.DestinationWords));
        EXPECT_TRUE(m.Store().Written.empty()) << "the device is not written";
        for (uint32_t w = 0; w < 3; w++) {
            EXPECT_EQ(c.MacWordsCopied ? original[w] : 0xAAAAu, destination[w]) << "word " << w;
        }
        if (!c.MacWordsCopied) {
            EXPECT_EQ(device[0], source[0]) << "the device's address went into the source";
        }
        for (uint32_t block : {0x80u, 0xC0u, 0x100u}) {
            for (uint32_t i = 0; i < 3; i++) {
                EXPECT_EQ(c.PortBlocksCopied ? source[block + i] : 0xAAAAu, destination[block + i])
                    << "word " << block + i;
            }
            EXPECT_EQ(source[block + 3], destination[block + 3]);
        }
        EXPECT_EQ(source[0x30], destination[0x30]);
        EXPECT_EQ(source[kWords - 1], destination[kWords - 1]);
        for (uint32_t w = kWords; w < c.DestinationWords; w++) {
            ASSERT_EQ(0xAAAAu, destination[w]) << "beyond the source";
        }
    }
}

TEST(OlviImageWrite, TheShadowRamBufferRefusesMissingArguments)
{
    OlviImageModule m(KEP_MAC_TYPE_1G_70, fumo_Q70, kWords);
    std::vector<uint16_t> buffer(16, 0);
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepOlviWriteShadowRamImageToBuffer(nullptr, buffer.data(), 16, 0, buffer.data(), 16));
    EXPECT_EQ(KEP_STATUS_EEPROM_IMAGE_BAD,
              _KepOlviWriteShadowRamImageToBuffer(m.Handle(), nullptr, 16, 0, buffer.data(), 16));
    EXPECT_EQ(KEP_STATUS_EEPROM_IMAGE_BAD,
              _KepOlviWriteShadowRamImageToBuffer(m.Handle(), buffer.data(), 16, 0, nullptr, 16));
}

} // namespace
