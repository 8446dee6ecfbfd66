// Verification of a written flash against its image on the integrated-NVM
// generations: equal images pass (the device's own words, such as its MAC
// addresses, are not compared), a differing byte is found where it is, a
// failing read is reported with its offset, and bad input is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "debug_capture.h"
#include "kepdebugcategories.h"
#include "olvi_flash_update_fake.h"

namespace {

constexpr uint32_t kAllMessages = KEP_DEBUG_FAILURE;
constexpr uint32_t kNone = 0xFFFFFFFFu;

bool Contains(const std::string &Text, const std::string &Part) { return Text.find(Part) != std::string::npos; }

std::vector<uint32_t> *g_progress = nullptr;
void Record(uint32_t Percent) { g_progress->push_back(Percent); }

// A device whose flash holds the image from offset 0.
std::vector<uint8_t> Written(OlviFlashUpdateFake &Fake, uint64_t MacId)
{
    std::vector<uint8_t> image = MacId == KEP_MAC_TYPE_1G_72
                                     ? OlviQ71ComboImage(0x2000, 0x7D000, 0xF8000, 0x29)
                                     : OlviComboImage({0x20000, 0x60000, 0x40000}, 0xA0000, 0x29);
    std::copy(image.begin(), image.end(), Fake.Flash().begin());
    return image;
}

TEST(OlviFlashUpdateVerify, FindsTheFirstDifferenceThatCounts)
{
    struct Case {
        const char *Name;
        uint64_t MacId;
        uint32_t Changed;    // flash byte made different (kNone: none)
        KEP_STATUS Expected;
        uint32_t Out;
    };
    const Case cases[] = {
        {"MAC id 70 equal", KEP_MAC_TYPE_1G_70, kNone, KEP_SUCCESS, 0},
        {"MAC id 70 MAC address word", KEP_MAC_TYPE_1G_70, 0x3, KEP_SUCCESS, 0},
        {"MAC id 70 checksum word", KEP_MAC_TYPE_1G_70, 2 * 0x3F, KEP_SUCCESS, 0},
        {"MAC id 70 byte 499", KEP_MAC_TYPE_1G_70, 499, KEP_SUCCESS, 0},
        {"MAC id 70 byte 504", KEP_MAC_TYPE_1G_70, 504, KEP_SUCCESS, 0},
        {"MAC id 70 Shadow RAM byte", KEP_MAC_TYPE_1G_70, 0x100, KEP_STATUS_FLASH_READ_FAILED, 0x100},
        {"MAC id 70 byte 500", KEP_MAC_TYPE_1G_70, 500, KEP_STATUS_FLASH_READ_FAILED, 500},
        {"MAC id 70 option ROM byte", KEP_MAC_TYPE_1G_70, 0x3001, KEP_INVALID_PARAMETER, 0x3001},
        {"MAC id 70 firmware byte", KEP_MAC_TYPE_1G_70, 0x5FFFF, KEP_INVALID_PARAMETER, 0x5FFFF},
        {"MAC id 72 equal", KEP_MAC_TYPE_1G_72, kNone, KEP_SUCCESS, 0},
        {"MAC id 72 word 0x45", KEP_MAC_TYPE_1G_72, 2 * 0x45, KEP_SUCCESS, 0},
        {"MAC id 72 word 0x51", KEP_MAC_TYPE_1G_72, 2 * 0x51 + 1, KEP_SUCCESS, 0},
        {"MAC id 72 word 0x0A is compared", KEP_MAC_TYPE_1G_72, 2 * 0x0A, KEP_STATUS_FLASH_READ_FAILED, 0x14},
        {"MAC id 72 word 0x21 is compared", KEP_MAC_TYPE_1G_72, 2 * 0x21, KEP_STATUS_FLASH_READ_FAILED, 0x42},
        {"MAC id 72 word 0x7F1 (the firmware's)", KEP_MAC_TYPE_1G_72, 2 * 0x7F1, KEP_SUCCESS, 0},
        {"MAC id 72 word 0x7EF is compared", KEP_MAC_TYPE_1G_72, 2 * 0x7EF, KEP_STATUS_FLASH_READ_FAILED, 0xFDE},
        {"MAC id 72 secured module byte", KEP_MAC_TYPE_1G_72, 0x7CFFF, KEP_INVALID_PARAMETER, 0x7CFFF},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        OlviFlashUpdateFake fake(c.MacId);
        std::vector<uint8_t> image = Written(fake, c.MacId);
        if (c.Changed != kNone) {
            fake.Flash()[c.Changed] ^= 0x5A;
        }
        uint32_t out = 0xDEAD;
        std::vector<uint32_t> progress;
        g_progress = &progress;
        DebugCapture log(kAllMessages);
        EXPECT_EQ(c.Expected, KepVerifyFlash(fake.Handle(), 0, image.data(), static_cast<uint32_t>(image.size()),
                                             &out, Record));
        g_progress = nullptr;
        const std::string text = log.Text();
        if (c.Expected == KEP_SUCCESS) {
            ASSERT_FALSE(progress.empty());
            EXPECT_EQ(100u, progress.back());
            EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
            EXPECT_FALSE(Contains(text, "Flash verify error"));
        } else {
            EXPECT_EQ(c.Out, out);
            char line[64];
            std::snprintf(line, sizeof(line), "Flash verify error at offset 0x%x\n", c.Out);
            EXPECT_TRUE(Contains(text, line)) << line;
        }
    }
}

TEST(OlviFlashUpdateVerify, AreasNamedByTheDeviceWordsAreSkipped)
{
    // Word 0x2F names 1,024 bytes, word 0x37 six bytes (its alternate MAC
    // address); both in the device's Shadow RAM and the image alike.
    struct Case {
        const char *Name;
        uint32_t Changed;
        KEP_STATUS Expected;
    };
    const Case cases[] = {
        {"first byte of the 1,024", 0x400, KEP_SUCCESS},
        {"last byte of the 1,024", 0x7FF, KEP_SUCCESS},
        {"byte behind the 1,024", 0x800, KEP_STATUS_FLASH_READ_FAILED},
        {"alternate MAC address", 0x905, KEP_SUCCESS},
        {"byte behind the alternate MAC address", 0x906, KEP_STATUS_FLASH_READ_FAILED},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        OlviFlashUpdateFake fake(KEP_MAC_TYPE_1G_70);
        std::vector<uint8_t> image = Written(fake, KEP_MAC_TYPE_1G_70);
        fake.SetWord(0x2F, 0x200);
        fake.SetWord(0x37, 0x480);
        image[2 * 0x2F] = 0x00;
        image[2 * 0x2F + 1] = 0x02;
        image[2 * 0x37] = 0x80;
        image[2 * 0x37 + 1] = 0x04;
        fake.Flash()[c.Changed] ^= 0xFF;
        uint32_t out = 0;
        EXPECT_EQ(c.Expected, _KepQ70VerifyFlash(fake.Handle(), 0, image.data(), static_cast<uint32_t>(image.size()),
                                                 &out, nullptr));
        if (c.Expected != KEP_SUCCESS) {
            EXPECT_EQ(c.Changed, out);
        }
    }
}

TEST(OlviFlashUpdateVerify, AModuleTheFirmwareRunsFromTheOtherPlaceVerifiesEqual)
{
    // The device took the image's module from its free area: the module
    // pointer word and the free-area pointer hold each other's value of the
    // image, the module's bytes lie where the image has its free area.
    struct Case {
        const char *Name;
        uint64_t MacId;
        uint32_t PointerWord;  // the module the firmware runs
        uint32_t Module;       // its offset in the image
        uint32_t FreeArea;     // the image's free area, where the device runs it
        uint32_t Size;
    };
    const Case cases[] = {
        {"MAC id 70 firmware", KEP_MAC_TYPE_1G_70, OLVI_WORD_FIRMWARE_POINTER, 0x20000, 0x60000, 0x40000},
        {"MAC id 72 secured module", KEP_MAC_TYPE_1G_72, OLVI_WORD_SECURED_DEFAULT, 0x2000, 0x7D000,
         kOlviQ71ModuleSize},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        OlviFlashUpdateFake fake(c.MacId);
        std::vector<uint8_t> image = Written(fake, c.MacId);
        std::copy(image.begin() + c.Module, image.begin() + c.Module + c.Size, fake.Flash().begin() + c.FreeArea);
        std::fill(fake.Flash().begin() + c.Module, fake.Flash().begin() + c.Module + c.Size, 0xFF);
        fake.SetWord(c.PointerWord, OlviSectorPointer(c.FreeArea));
        fake.SetWord(OLVI_WORD_FREE_AREA_POINTER, OlviSectorPointer(c.Module));
        uint32_t out = 0xDEAD;
        DebugCapture log(kAllMessages);
        EXPECT_EQ(KEP_SUCCESS, KepVerifyFlash(fake.Handle(), 0, image.data(), static_cast<uint32_t>(image.size()),
                                              &out, nullptr))
            << log.Text();
        // A byte of the module where the device runs it still counts.
        fake.Flash()[c.FreeArea + c.Size / 2] ^= 0x5A;
        EXPECT_EQ(KEP_INVALID_PARAMETER, KepVerifyFlash(fake.Handle(), 0, image.data(),
                                                        static_cast<uint32_t>(image.size()), &out, nullptr));
        EXPECT_EQ(c.FreeArea + c.Size / 2, out);
    }
}

TEST(OlviFlashUpdateVerify, ImagesWithOtherMacAddressesVerifyEqual)
{
    OlviFlashUpdateFake fake(KEP_MAC_TYPE_1G_70);
    std::vector<uint8_t> image = Written(fake, KEP_MAC_TYPE_1G_70);
    for (uint32_t i = 0; i < 6; i++) {
        image[i] = static_cast<uint8_t>(0xA0 + i);
    }
    EXPECT_EQ(KEP_SUCCESS,
              _KepQ70VerifyFlash(fake.Handle(), 0, image.data(), static_cast<uint32_t>(image.size()), nullptr, nullptr));
}

TEST(OlviFlashUpdateVerify, RefusesAHandleOrRecordThatIsNotAnAdapters)
{
    OlviFlashUpdateFake fake(KEP_MAC_TYPE_1G_70);
    std::vector<uint8_t> image = Written(fake, KEP_MAC_TYPE_1G_70);
    uint32_t out = 0xDEAD;
    {
        DebugCapture log(kAllMessages);
        EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID,
                  _KepQ70VerifyFlash(UnregisteredHandle(), 0, image.data(), 0x1000, &out, nullptr));
        EXPECT_TRUE(Contains(log.Text(), "Invalid Adapter Handle\n"));
        EXPECT_EQ(0u, out);
    }
    fake.Adapter().Record()->Marker ^= 1;
    DebugCapture log(kAllMessages);
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID,
              _KepQ71VerifyFlash(fake.Handle(), 0, image.data(), 0x1000, &out, nullptr));
    EXPECT_TRUE(Contains(log.Text(), "Invalid adapter structure\n"));
    fake.Adapter().Record()->Marker ^= 1;
}

TEST(OlviFlashUpdateVerify, RefusalsAndReadFailures)
{
    struct Case {
        const char *Name;
        uint64_t MacId;
        bool NullImage;
        uint32_t Length;     // 0xFFFFFFFF: the image's own
        bool RefuseCommands; // every flash read fails
        bool SecuredLarger;  // MAC id 72: the image's secured module is 0xFB000 bytes
        bool OptionRomSize;  // MAC id 70: the image's option ROM is larger than the device's
        KEP_STATUS Expected;
        uint32_t Out;
        const char *Line;
    };
    const Case cases[] = {
        {"null image", KEP_MAC_TYPE_1G_70, true, 0x1000, false, false, false, KEP_INVALID_PARAMETER, 0,
         "Buffer is null pointer\n"},
        {"empty image", KEP_MAC_TYPE_1G_70, false, 0, false, false, false, KEP_INVALID_PARAMETER, 0,
         "Invalid buffer length\n"},
        {"image larger than the flash", KEP_MAC_TYPE_1G_72, false, 0x200001, false, false, false,
         KEP_INVALID_PARAMETER, 0, "Invalid buffer length\n"},
        {"image shorter than the bank it names", KEP_MAC_TYPE_1G_70, false, 0x800, false, false, false,
         KEP_INVALID_PARAMETER, 0, "Invalid buffer length\n"},
        {"flash unreadable", KEP_MAC_TYPE_1G_70, false, 0xFFFFFFFF, true, false, false, KEP_STATUS_FLASH_READ_FAILED,
         0x24, "Flash read error at offset 0x24\n"},
        {"option ROM of another size", KEP_MAC_TYPE_1G_70, false, 0xFFFFFFFF, false, false, true,
         KEP_INVALID_PARAMETER, 0x2000, "Option ROM in file has different size than Option ROM in NVM!\n"},
        {"secured module of another size", KEP_MAC_TYPE_1G_72, false, 0xFFFFFFFF, false, true, false,
         KEP_INVALID_PARAMETER, 0, "Secured module in Platform NVM is defferent from the NVM on the file.\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        OlviFlashUpdateFake fake(c.MacId);
        std::vector<uint8_t> image = Written(fake, c.MacId);
        fake.RefuseCommands = c.RefuseCommands;
        if (c.SecuredLarger) {
            image[2 * OLVI_WORD_SECURED_POINTER] = 0x02;
            image[2 * OLVI_WORD_SECURED_POINTER + 1] = 0x80;
        }
        if (c.OptionRomSize) {
            // The device's free area below its firmware shrinks its option ROM.
            fake.SetWord(OLVI_WORD_FREE_AREA_POINTER, OlviSectorPointer(0x10000));
        }
        if (c.Length > image.size() && c.Length != 0xFFFFFFFF) {
            image.resize(c.Length, 0xFF);
        }
        const uint32_t length = c.Length == 0xFFFFFFFF ? static_cast<uint32_t>(image.size()) : c.Length;
        uint32_t out = 0xDEAD;
        DebugCapture log(kAllMessages);
        const auto verify = c.MacId == KEP_MAC_TYPE_1G_72 ? _KepQ71VerifyFlash : _KepQ70VerifyFlash;
        EXPECT_EQ(c.Expected, verify(fake.Handle(), 0, c.NullImage ? nullptr : image.data(), length, &out, nullptr));
        EXPECT_EQ(c.Out, out);
        EXPECT_TRUE(Contains(log.Text(), c.Line)) << c.Line;
    }
}

} // namespace
