// The protected write of a combined image and the shared write on the
// integrated-NVM generations: where the new firmware goes, how the
// free-area pointer and size words move around it, the option ROM before
// or after it, the refusals that write nothing, and the Shadow RAM portion
// written last with the device's new pointer words.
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

bool Contains(const std::string &Text, const std::string &Part) { return Text.find(Part) != std::string::npos; }

std::vector<uint32_t> *g_progress = nullptr;
void Record(uint32_t Percent) { g_progress->push_back(Percent); }

bool Holds(OlviFlashUpdateFake &Fake, uint32_t FlashOffset, const std::vector<uint8_t> &Image, uint32_t ImageOffset,
           uint32_t Length)
{
    return std::equal(Image.begin() + ImageOffset, Image.begin() + ImageOffset + Length,
                      Fake.Flash().begin() + FlashOffset);
}

// Lays out the device of MacId for a shared write and returns the combined
// image written to it.
std::vector<uint8_t> LaySharedWrite(OlviFlashUpdateFake &Fake, uint64_t MacId)
{
    if (MacId == KEP_MAC_TYPE_1G_72) {
        OlviLayQ71Device(Fake, 0x2000, 0x7D000);
        return OlviQ71ComboImage(0x2000, 0x7D000, 0xF8000, 0x23);
    }
    OlviLayDevice(Fake, {0x20000, 0x60000, 0x40000});
    return OlviComboImage({0x20000, 0x60000, 0x40000}, 0xA0000, 0x23);
}

void SetImageWord(std::vector<uint8_t> &Image, uint32_t ByteOffset, uint16_t Value)
{
    Image[ByteOffset] = static_cast<uint8_t>(Value);
    Image[ByteOffset + 1] = static_cast<uint8_t>(Value >> 8);
}

TEST(OlviFlashUpdateCombined, Q70FirmwarePlacementAndPointerWords)
{
    struct Case {
        const char *Name;
        OlviFlashLayout Device;
        OlviFlashLayout Image;
        uint32_t NewFirmware;  // N
        uint16_t FreeAfter;    // word 0x40 after the write
    };
    const Case cases[] = {
        // The new firmware does not fit below the running one: it goes behind
        // it, and the free area starts where the image's firmware was.
        {"behind the running firmware", {0x20000, 0x60000, 0x40000}, {0x20000, 0x60000, 0x40000}, 0x60000, 0x8020},
        // It fits below (D - P >= S): at P, and the free area at P + S.
        {"below the running firmware", {0x60000, 0x20000, 0x40000}, {0x20000, 0x60000, 0x40000}, 0x20000, 0x8060},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        OlviFlashUpdateFake fake(KEP_MAC_TYPE_1G_70);
        OlviLayDevice(fake, c.Device);
        fake.Fill(c.Device.Firmware, c.Device.AreaSize, 0x77);  // the running firmware
        const std::vector<uint8_t> oldFirmware(fake.Flash().begin() + c.Device.Firmware,
                                               fake.Flash().begin() + c.Device.Firmware + c.Device.AreaSize);
        std::vector<uint8_t> image = OlviComboImage(c.Image, 0xA0000, 0x31);
        std::vector<uint32_t> progress;
        g_progress = &progress;
        DebugCapture log(kAllMessages);
        EXPECT_EQ(KEP_SUCCESS, _KepQ70WriteProtectedFlashImageEx(fake.Handle(), image.data(),
                                                                 static_cast<uint32_t>(image.size()),
                                                                 OLVI_IMAGE_WRITE_MAC_ADDRESSES, Record));
        g_progress = nullptr;
        const std::string text = log.Text();
        // The option ROM (0x1E000 bytes both) first, then the firmware.
        EXPECT_TRUE(Holds(fake, OLVI_OPTION_ROM_OFFSET, image, OLVI_OPTION_ROM_OFFSET, 0x1E000));
        EXPECT_TRUE(Holds(fake, c.NewFirmware, image, c.Image.Firmware, c.Image.AreaSize));
        char line[64];
        std::snprintf(line, sizeof(line), "New FW pointer: %x\n", c.NewFirmware);
        EXPECT_TRUE(Contains(text, line)) << line;
        // The running firmware was not written over.
        EXPECT_TRUE(std::equal(oldFirmware.begin(), oldFirmware.end(), fake.Flash().begin() + c.Device.Firmware));
        // The device now runs the new firmware; the free area moved.
        EXPECT_EQ(OlviSectorPointer(c.NewFirmware), fake.Word(OLVI_WORD_FIRMWARE_POINTER));
        EXPECT_EQ(c.FreeAfter, fake.Word(OLVI_WORD_FREE_AREA_POINTER));
        EXPECT_EQ(0x40u, fake.Word(OLVI_WORD_FREE_AREA_SIZE));
        EXPECT_EQ(1u, fake.UpdateStarts);
        EXPECT_EQ((std::vector<uint32_t>{0, 30, 70}), progress);
    }
}

TEST(OlviFlashUpdateCombined, Q70NewFirmwareAboveTheRunningOneNeverOverlapsIt)
{
    // The image's firmware lies above the device's (P > D). With the plain
    // region writer of the flash modes other than 0 nothing else would keep
    // the write off the running firmware.
    struct Case {
        const char *Name;
        OlviFlashLayout Image;
        uint32_t NewFirmware;
        uint16_t FreeAfter;
    };
    const Case cases[] = {
        {"overlapping the running firmware: behind it", {0x40000, 0x80000, 0x40000}, 0x80000, 0x8040},
        {"wholly behind the running firmware: in place", {0x60000, 0xA0000, 0x40000}, 0x60000, 0x80A0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        OlviFlashUpdateFake fake(KEP_MAC_TYPE_1G_70);
        fake.Adapter().Table().WriteFlashRegion = _KepFlswWriteFlashRegion;
        OlviLayDevice(fake, {0x20000, 0x60000, 0x40000});
        fake.Fill(0x20000, 0x40000, 0x77);
        const std::vector<uint8_t> running(fake.Flash().begin() + 0x20000, fake.Flash().begin() + 0x60000);
        std::vector<uint8_t> image = OlviComboImage(c.Image, 0xE0000, 0x3C);
        EXPECT_EQ(KEP_SUCCESS, _KepQ70WriteProtectedFlashImageEx(fake.Handle(), image.data(), 0xE0000,
                                                                 OLVI_IMAGE_WRITE_KEEP_OPTION_ROM, nullptr));
        EXPECT_TRUE(std::equal(running.begin(), running.end(), fake.Flash().begin() + 0x20000));
        EXPECT_TRUE(Holds(fake, c.NewFirmware, image, c.Image.Firmware, 0x40000));
        EXPECT_EQ(OlviSectorPointer(c.NewFirmware), fake.Word(OLVI_WORD_FIRMWARE_POINTER));
        EXPECT_EQ(c.FreeAfter, fake.Word(OLVI_WORD_FREE_AREA_POINTER));
    }
}

TEST(OlviFlashUpdateCombined, Q70LargerOptionRomWaitsForTheFirmware)
{
    OlviFlashUpdateFake fake(KEP_MAC_TYPE_1G_70);
    // The device's option ROM is 0x1E000 bytes; the image's 0x5E000, with
    // its firmware where the device's free area is.
    OlviLayDevice(fake, {0x20000, 0x60000, 0x40000});
    std::vector<uint8_t> image = OlviComboImage({0x60000, 0xA0000, 0x40000}, 0xA0000, 0x52);
    std::vector<uint32_t> progress;
    g_progress = &progress;
    EXPECT_EQ(KEP_SUCCESS, _KepQ70WriteProtectedFlashImageEx(fake.Handle(), image.data(),
                                                             static_cast<uint32_t>(image.size()), 0, Record));
    g_progress = nullptr;
    // 0 %, then the firmware (40 % with the option ROM pending), then the option ROM.
    EXPECT_EQ((std::vector<uint32_t>{0, 40, 70}), progress);
    EXPECT_TRUE(Holds(fake, OLVI_OPTION_ROM_OFFSET, image, OLVI_OPTION_ROM_OFFSET, 0x5E000));
    EXPECT_TRUE(Holds(fake, 0x60000, image, 0x60000, 0x40000));
    EXPECT_EQ(OlviSectorPointer(0x60000), fake.Word(OLVI_WORD_FIRMWARE_POINTER));
    EXPECT_EQ(OlviSectorPointer(0xA0000), fake.Word(OLVI_WORD_FREE_AREA_POINTER));
}

TEST(OlviFlashUpdateCombined, Q70FlashTooSmallWritesNothing)
{
    // 1 MB flash: the option ROM is not a module; the running firmware at
    // 0x40000 (0x60000 bytes), the new one 0x60000 bytes from 0x20000 does
    // not fit below it: N = 0xA0000 and N + S is the flash's end exactly.
    struct Case {
        const char *Name;
        uint16_t Mdns;  // word 0x29 of the new firmware
        KEP_STATUS Expected;
        const char *Line;
    };
    const Case cases[] = {
        {"mDNS area does not fit", 0x1000, KEP_STATUS_FLASH_TOO_SMALL, "Flash device too small\n"},
        {"mDNS size unset", 0xFFFF, KEP_SUCCESS, "mDNS size is incorrect\n"},
        {"mDNS size zero", 0x0000, KEP_SUCCESS, "mDNS size is incorrect\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        OlviFlashUpdateFake fake(KEP_MAC_TYPE_1G_70, 0x100000);
        OlviLayDevice(fake, {0x40000, 0xA0000, 0x60000});
        std::vector<uint8_t> image = OlviComboImage({0x20000, 0x80000, 0x60000}, 0x80000, 0x19);
        SetImageWord(image, 0x20000 + 2 * OLVI_FIRMWARE_WORD_MDNS_SIZE, c.Mdns);
        const std::vector<uint8_t> before = fake.Flash();
        DebugCapture log(kAllMessages);
        EXPECT_EQ(c.Expected, _KepQ70WriteProtectedFlashImageEx(fake.Handle(), image.data(), 0x80000, 0, nullptr));
        const std::string text = log.Text();
        EXPECT_TRUE(Contains(text, c.Line));
        if (c.Expected != KEP_SUCCESS) {
            EXPECT_EQ(before, fake.Flash());
            EXPECT_TRUE(Contains(text, "Error: _KepQ70WriteProtectedFlashImageEx returned c86a203f\n"));
        } else {
            EXPECT_TRUE(Holds(fake, 0xA0000, image, 0x20000, 0x60000));
        }
    }
}

TEST(OlviFlashUpdateCombined, Q70ImageWithoutFirmwareWritesNothingMore)
{
    OlviFlashUpdateFake fake(KEP_MAC_TYPE_1G_70);
    OlviLayDevice(fake, {0x20000, 0x60000, 0x40000});
    std::vector<uint8_t> image = OlviComboImage({0x20000, 0x60000, 0x40000}, 0xA0000, 0x31);
    SetImageWord(image, 2 * OLVI_WORD_FIRMWARE_POINTER, 0xFFFF);
    const std::vector<uint8_t> before = fake.Flash();
    std::vector<uint32_t> progress;
    g_progress = &progress;
    DebugCapture log(kAllMessages);
    EXPECT_EQ(KEP_SUCCESS, _KepQ70WriteProtectedFlashImageEx(fake.Handle(), image.data(), 0xA0000,
                                                             OLVI_IMAGE_WRITE_KEEP_OPTION_ROM, Record));
    g_progress = nullptr;
    EXPECT_TRUE(Contains(log.Text(), "Warning: Empty module pointer 15\n"));
    EXPECT_EQ(before, fake.Flash());
    EXPECT_EQ((std::vector<uint32_t>{0, 30}), progress);
}

TEST(OlviFlashUpdateCombined, RejectedFirmwareLeavesThePointerAtTheNewPlace)
{
    struct Case {
        const char *Name;
        OlviFlashUpdateFake::Verdict Verdict;
        KEP_STATUS Expected;
        const char *Failed;
    };
    const Case cases[] = {
        {"rejected", OlviFlashUpdateFake::Verdict::Reject, KEP_STATUS_FLASH_AUTHENTICATION_FAILED,
         "_KepQ70WriteProtectedFlashImageEx failed - C86A2039\n"},
        {"timed out", OlviFlashUpdateFake::Verdict::Never, KEP_STATUS_FIRMWARE_AUTHENTICATION_TIMEOUT,
         "_KepQ70WriteProtectedFlashImageEx failed - C86A203B\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        OlviFlashUpdateFake fake(KEP_MAC_TYPE_1G_70);
        OlviLayDevice(fake, {0x20000, 0x60000, 0x40000});
        fake.Fill(0x20000, 0x40000, 0x66);
        const std::vector<uint8_t> running(fake.Flash().begin() + 0x20000, fake.Flash().begin() + 0x60000);
        fake.AuthVerdict = c.Verdict;
        std::vector<uint8_t> image = OlviComboImage({0x20000, 0x60000, 0x40000}, 0xA0000, 0x31);
        DebugCapture log(kAllMessages);
        EXPECT_EQ(c.Expected, KepWriteSharedFlashImageEx(fake.Handle(), image.data(), 0xA0000,
                                                         OLVI_IMAGE_WRITE_MAC_ADDRESSES, nullptr));
        const std::string text = log.Text();
        EXPECT_TRUE(Contains(text, c.Failed));
        // The old firmware still runs and is intact; the free-area pointer
        // names the place of the refused image; no Shadow RAM was written.
        EXPECT_EQ(OlviSectorPointer(0x20000), fake.Word(OLVI_WORD_FIRMWARE_POINTER));
        EXPECT_TRUE(std::equal(running.begin(), running.end(), fake.Flash().begin() + 0x20000));
        EXPECT_EQ(OlviSectorPointer(0x60000), fake.Word(OLVI_WORD_FREE_AREA_POINTER));
        EXPECT_TRUE(fake.EepromImage.empty());
    }
}

TEST(OlviFlashUpdateShared, ShadowRamPortionTakesTheDevicesNewPointerWords)
{
    struct Case {
        const char *Name;
        uint64_t MacId;
        uint32_t Flags;
        uint8_t MacFlag;
    };
    const Case cases[] = {
        {"MAC id 70, image MAC addresses", KEP_MAC_TYPE_1G_70, OLVI_IMAGE_WRITE_MAC_ADDRESSES, 1},
        {"MAC id 70, device MAC addresses", KEP_MAC_TYPE_1G_70, 0, 0},
        {"MAC id 72, image MAC addresses", KEP_MAC_TYPE_1G_72, OLVI_IMAGE_WRITE_MAC_ADDRESSES, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        OlviFlashUpdateFake fake(c.MacId);
        std::vector<uint8_t> image = LaySharedWrite(fake, c.MacId);
        std::vector<uint32_t> progress;
        g_progress = &progress;
        DebugCapture log(kAllMessages);
        EXPECT_EQ(KEP_SUCCESS, KepWriteSharedFlashImageEx(fake.Handle(), image.data(),
                                                          static_cast<uint32_t>(image.size()), c.Flags, Record));
        g_progress = nullptr;
        EXPECT_TRUE(Contains(log.Text(), "Writing EEPROM portion of shared flash image.\n"));
        ASSERT_EQ(OLVI_SHADOW_RAM_BANK_BYTES / 2, fake.EepromImage.size());
        EXPECT_EQ(c.MacFlag, fake.EepromImageFlags);
        for (uint32_t w = 0; w < fake.EepromImage.size(); w++) {
            const bool devices = w == OLVI_WORD_FIRMWARE_POINTER || w == OLVI_WORD_FREE_AREA_POINTER ||
                                 w == OLVI_WORD_FREE_AREA_SIZE;
            const uint16_t expected =
                devices ? fake.Word(w) : static_cast<uint16_t>(image[2 * w] | image[2 * w + 1] << 8);
            ASSERT_EQ(expected, fake.EepromImage[w]) << "word " << w;
        }
        if (c.MacId == KEP_MAC_TYPE_1G_70) {
            // The new firmware did not fit below the running one and went
            // behind it, not where the image keeps it: the bank names the
            // place the firmware runs it from.
            EXPECT_EQ(OlviSectorPointer(0x60000), fake.EepromImage[OLVI_WORD_FIRMWARE_POINTER]);
            EXPECT_EQ(OlviSectorPointer(0x20000), fake.EepromImage[OLVI_WORD_FREE_AREA_POINTER]);
        }
        ASSERT_FALSE(progress.empty());
        EXPECT_EQ(100u, progress.back());
        EXPECT_EQ(1u, fake.UpdateStarts);
    }
}

TEST(OlviFlashUpdateShared, FailuresAndTheirMessages)
{
    struct Case {
        const char *Name;
        uint64_t MacId;
        bool NullImage;
        KEP_STATUS EepromStatus;
        KEP_STATUS Expected;
        std::vector<const char *> Lines;
    };
    const Case cases[] = {
        {"no image", KEP_MAC_TYPE_1G_70, true, KEP_SUCCESS, KEP_INVALID_PARAMETER, {"Invalid input\n"}},
        {"Shadow RAM write fails, MAC id 70", KEP_MAC_TYPE_1G_70, false, KEP_STATUS_EEPROM_WRITE_FAILED,
         KEP_STATUS_EEPROM_WRITE_FAILED, {"Error: Problem updating module 0 Status C86A"}},
        {"Shadow RAM write fails, MAC id 72", KEP_MAC_TYPE_1G_72, false, KEP_STATUS_EEPROM_WRITE_FAILED,
         KEP_STATUS_EEPROM_WRITE_FAILED,
         {"Error: Problem updating module 0\n", "Error: _KepQ71WriteSharedFlashImageEx returned c86a"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        OlviFlashUpdateFake fake(c.MacId);
        std::vector<uint8_t> image = LaySharedWrite(fake, c.MacId);
        fake.EepromImageStatus = c.EepromStatus;
        const auto write = c.MacId == KEP_MAC_TYPE_1G_72 ? _KepQ71WriteSharedFlashImageEx : _KepQ70WriteSharedFlashImageEx;
        DebugCapture log(kAllMessages);
        EXPECT_EQ(c.Expected, write(fake.Handle(), c.NullImage ? nullptr : image.data(),
                                    static_cast<uint32_t>(image.size()), OLVI_IMAGE_WRITE_MAC_ADDRESSES, nullptr));
        const std::string text = log.Text();
        for (const char *line : c.Lines) {
            EXPECT_TRUE(Contains(text, line)) << line;
        }
    }
}

TEST(OlviFlashUpdateCombined, Q71SecuredModule)
{
    struct Case {
        const char *Name;
        uint16_t DeviceWord4A;   // 0xFFFF: no option ROM
        uint16_t ImageSecured;   // the image's word 0x7F0
        KEP_STATUS Expected;
        const char *Line;
    };
    const Case cases[] = {
        {"written behind the running module", 0xFFFF, 0x8002, KEP_SUCCESS, "New FW pointer: 7d000\n"},
        // 0xFB000 bytes on the device against 0x7B000 in the image.
        {"size mismatch", 0x8002, 0x8002, KEP_STATUS_FLASH_INDEX_OUT_OF_RANGE,
         "Error: Secured module size from buffer does not match Current secured module size\n"},
        {"empty secured module", 0xFFFF, 0xFFFF, KEP_STATUS_NVM_UPDATE_FAILED, "Warning: Empty module pointer 25\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        OlviFlashUpdateFake fake(KEP_MAC_TYPE_1G_72);
        OlviLayQ71Device(fake, 0x2000, 0x7D000);
        fake.SetWord(OLVI_WORD_SECURED_POINTER, c.DeviceWord4A);
        std::vector<uint8_t> image = OlviQ71ComboImage(0x2000, 0x7D000, 0xF8000, 0x47);
        SetImageWord(image, 2 * OLVI_WORD_SECURED_DEFAULT, c.ImageSecured);
        const std::vector<uint8_t> before = fake.Flash();
        std::vector<uint32_t> progress;
        g_progress = &progress;
        DebugCapture log(kAllMessages);
        EXPECT_EQ(c.Expected, _KepQ71WriteProtectedFlashImageEx(fake.Handle(), image.data(), 0xF8000, 0, Record));
        g_progress = nullptr;
        const std::string text = log.Text();
        EXPECT_TRUE(Contains(text, c.Line));
        if (c.Expected == KEP_SUCCESS) {
            EXPECT_TRUE(Holds(fake, 0x7D000, image, 0x2000, kOlviQ71ModuleSize));
            EXPECT_EQ(OlviSectorPointer(0x7D000), fake.Word(OLVI_WORD_SECURED_DEFAULT));
            EXPECT_EQ(OlviSectorPointer(0x2000), fake.Word(OLVI_WORD_FREE_AREA_POINTER));
            EXPECT_EQ(kOlviQ71ModuleSize >> 12, fake.Word(OLVI_WORD_FREE_AREA_SIZE));
            EXPECT_EQ((std::vector<uint32_t>{0, 30, 70}), progress);
        } else {
            EXPECT_EQ(before, fake.Flash());
            EXPECT_EQ(0u, fake.UpdateStarts);
            EXPECT_TRUE(Contains(text, "Error: _KepQ71WriteProtectedFlashImageEx returned"));
        }
    }
}

} // namespace
