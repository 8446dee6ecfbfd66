// The whole-flash erase of the integrated-NVM generations with its
// fallbacks, the raw image write, and the region writes that keep off the
// Shadow RAM banks and the running firmware, against the FLSW model.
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
constexpr uint32_t kDeviceErase = KEP_FLSW_DEVICE_ERASE;

bool Contains(const std::string &Text, const std::string &Part) { return Text.find(Part) != std::string::npos; }

TEST(OlviFlashUpdateErase, WholeEraseAndEachFallback)
{
    struct Case {
        const char *Name;
        bool FirmwareValid;
        uint32_t HangingErases;
        bool HangAtStart;
        bool Refuse;
        KEP_STATUS Expected;
        uint32_t Commands;
        bool Erased;
        bool RetryBitCleared;
        std::vector<const char *> Lines;
        std::vector<const char *> Absent;
    };
    const Case cases[] = {
        {"first erase", true, 0, false, false, KEP_SUCCESS, 1, true, false,
         {"Entering _KepQ70EraseFlashmage\n", "Flash erased successfully.\n"},
         {"Retrying", "Bit-banging"}},
        {"retry after a time-out", true, 1, false, false, KEP_SUCCESS, 2, true, true,
         {"Flash erase timed out Retrying.\n"},
         {"Flash erased successfully.\n", "Bit-banging"}},
        {"corrupted firmware: retry at once", false, 0, false, false, KEP_SUCCESS, 1, true, true,
         {"Firmware is corrupted!.\n"},
         {"Flash erased successfully.\n", "Bit-banging"}},
        {"corrupted firmware, retry times out", false, 1, false, false, KEP_STATUS_FLASH_DOES_NOT_EXIST, 1, false,
         true, {"Firmware is corrupted!.\n", "Flash erase timed out.\n",
                "Erase operation failed using FLSW! Trying to erase using Bit-banging\n"},
         {}},
        {"command refused: straight to bit-banging", true, 0, false, true, KEP_STATUS_FLASH_DOES_NOT_EXIST, 1, false,
         false, {"Command not valid!\n", "Erase operation failed using FLSW! Trying to erase using Bit-banging\n"},
         {"Retrying"}},
        {"controller never ready", true, 0, true, false, KEP_STATUS_FLASH_DOES_NOT_EXIST, 0, false, false,
         {"Flash not ready!\n", "Erase operation failed using FLSW! Trying to erase using Bit-banging\n"},
         {"Retrying"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        OlviFlashUpdateFake fake(KEP_MAC_TYPE_1G_70, 0x10000);
        fake.Fill(0, 0x10000, 0x21);
        if (!c.FirmwareValid) {
            fake.Registers[OLVI_REGISTER_FIRMWARE_STATE] = 0;
        }
        fake.HangingErases = c.HangingErases;
        fake.Hanging = c.HangAtStart;
        fake.RefuseCommands = c.Refuse;
        DebugCapture log(kAllMessages);
        EXPECT_EQ(c.Expected, KepEraseFlashImage(fake.Handle()));
        const std::string text = log.Text();
        EXPECT_EQ(c.Commands, fake.Commands.size());
        for (uint32_t command : fake.Commands) {
            EXPECT_EQ(kDeviceErase, command);
        }
        EXPECT_EQ(c.Erased, fake.Flash() == std::vector<uint8_t>(0x10000, 0xFF));
        EXPECT_EQ(c.RetryBitCleared,
                  (fake.Registers[OLVI_REGISTER_FLASH_ERASE_CONTROL] & OLVI_FLASH_ERASE_CONTROL_BIT19) == 0);
        // The other bits of the erase control register are kept.
        EXPECT_EQ(0x1u, fake.Registers[OLVI_REGISTER_FLASH_ERASE_CONTROL] & 0x1u);
        for (const char *line : c.Lines) {
            EXPECT_TRUE(Contains(text, line)) << line;
        }
        for (const char *line : c.Absent) {
            EXPECT_FALSE(Contains(text, line)) << line;
        }
    }
}

TEST(OlviFlashUpdateRawWrite, WritesTheImageFromOffsetZeroAfterTheErase)
{
    OlviFlashUpdateFake fake(KEP_MAC_TYPE_1G_70, 0x4000);
    fake.Fill(0, 0x4000, 0x40);
    // An odd length: the last bytes go one by one.
    std::vector<uint8_t> image(0x1003);
    for (uint32_t i = 0; i < image.size(); i++) {
        image[i] = static_cast<uint8_t>(i * 5 + 1);
    }
    std::vector<uint32_t> progress;
    static std::vector<uint32_t> *s_progress = nullptr;
    s_progress = &progress;
    EXPECT_EQ(KEP_SUCCESS, KepWriteFlashImage(fake.Handle(), image.data(), static_cast<uint32_t>(image.size()),
                                              [](uint32_t Percent) { s_progress->push_back(Percent); }));
    s_progress = nullptr;
    EXPECT_EQ(1u, fake.DeviceErases);
    EXPECT_TRUE(std::equal(image.begin(), image.end(), fake.Flash().begin()));
    // Behind the image the flash stays erased.
    EXPECT_TRUE(std::all_of(fake.Flash().begin() + 0x1003, fake.Flash().end(), [](uint8_t b) { return b == 0xFF; }));
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(100u, progress.back());
    // Ownership is taken and given back in pairs.
    EXPECT_EQ(fake.Acquired, fake.Released);
}

TEST(OlviFlashUpdateRawWrite, RefusesBeforeTouchingTheFlash)
{
    struct Case {
        const char *Name;
        uint32_t Length;
        bool NullImage;
        uint32_t Flags;
        KEP_STATUS Expected;
        const char *Line;
    };
    const Case cases[] = {
        {"null image", 0x100, true, OLVI_IMAGE_WRITE_MAC_ADDRESSES, KEP_STATUS_FLASH_IMAGE_BAD,
         "Flash image doesn't fit flash device\n"},
        {"empty image", 0, false, OLVI_IMAGE_WRITE_MAC_ADDRESSES, KEP_STATUS_FLASH_IMAGE_BAD,
         "Flash image doesn't fit flash device\n"},
        {"larger than the flash", 0x4001, false, OLVI_IMAGE_WRITE_MAC_ADDRESSES, KEP_STATUS_FLASH_IMAGE_BAD,
         "Flash image doesn't fit flash device\n"},
        {"MAC addresses to keep", 0x100, false, 0, KEP_STATUS_NOT_IMPLEMENTED,
         "MAC address preservation not supported.\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        OlviFlashUpdateFake fake(KEP_MAC_TYPE_1G_70, 0x4000);
        fake.Fill(0, 0x4000, 0x40);
        const std::vector<uint8_t> before = fake.Flash();
        std::vector<uint8_t> image(0x4001, 0x11);
        DebugCapture log(kAllMessages);
        EXPECT_EQ(c.Expected, _KepQ70WriteFlashImage(fake.Handle(), c.NullImage ? nullptr : image.data(), c.Length,
                                                     c.Flags, nullptr));
        EXPECT_TRUE(Contains(log.Text(), c.Line));
        EXPECT_TRUE(fake.Commands.empty());
        EXPECT_EQ(before, fake.Flash());
    }
}

TEST(OlviFlashUpdateRawWrite, AlreadyErasedFlashIsNotErasedAgain)
{
    OlviFlashUpdateFake fake(KEP_MAC_TYPE_1G_72, 0x4000);
    std::vector<uint8_t> image(0x800, 0x5A);
    EXPECT_EQ(KEP_SUCCESS, _KepQ70WriteFlashImage(fake.Handle(), image.data(), 0x800,
                                                  OLVI_IMAGE_WRITE_ERASED | OLVI_IMAGE_WRITE_MAC_ADDRESSES, nullptr));
    EXPECT_EQ(0u, fake.DeviceErases);
    EXPECT_TRUE(std::equal(image.begin(), image.end(), fake.Flash().begin()));
}

TEST(OlviFlashUpdateRegionWrite, RefusesTheBanksAndTheFirmwareAndWritesTheRest)
{
    // Firmware at 0x20000, 0x40000 bytes (its free-area size).
    const OlviFlashLayout layout = {0x20000, 0x60000, 0x40000};
    struct Case {
        const char *Name;
        uint64_t MacId;
        uint32_t Offset;
        uint32_t Length;
        bool Refused;
        const char *Line;
    };
    const Case cases[] = {
        {"Shadow RAM bank", KEP_MAC_TYPE_1G_70, 0x1000, 0x100, true, nullptr},
        {"just below the firmware", KEP_MAC_TYPE_1G_70, 0x1F000, 0x1000, false, nullptr},
        {"last byte overlaps the firmware's first", KEP_MAC_TYPE_1G_70, 0x1F000, 0x1001, true,
         "Tried to write to protected region!\n"},
        {"inside the firmware", KEP_MAC_TYPE_1G_70, 0x30000, 0x10, true, "Tried to write to protected region!\n"},
        {"first byte on the firmware's last", KEP_MAC_TYPE_1G_70, 0x5FFFF, 0x10, true,
         "Tried to write to protected region!\n"},
        {"just behind the firmware", KEP_MAC_TYPE_1G_70, 0x60000, 0x2000, false, nullptr},
        // MAC id 72: the firmware module starts 0x20000 before the firmware
        // pointer (0x22000) and covers 0x7B000 bytes.
        {"MAC id 72 secured area", KEP_MAC_TYPE_1G_72, 0x3000, 0x100, true, "Tried to write to protected region!\n"},
        {"MAC id 72 free area", KEP_MAC_TYPE_1G_72, 0x7D000, 0x100, false, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        OlviFlashUpdateFake fake(c.MacId, 0x200000);
        if (c.MacId == KEP_MAC_TYPE_1G_72) {
            OlviLayQ71Device(fake, 0x2000, 0x7D000);
        } else {
            OlviLayDevice(fake, layout);
        }
        const std::vector<uint8_t> before = fake.Flash();
        std::vector<uint8_t> data(c.Length);
        for (uint32_t i = 0; i < c.Length; i++) {
            data[i] = static_cast<uint8_t>(0x80 + i);
        }
        DebugCapture log(kAllMessages);
        const KEP_STATUS status = KepWriteFlashRegion(fake.Handle(), data.data(), c.Length, c.Offset, nullptr);
        const std::string text = log.Text();
        if (c.Refused) {
            EXPECT_EQ(KEP_STATUS_FLASH_REGION_PROTECTED, status);
            EXPECT_TRUE(Contains(text, "ERROR: Trying to write to protected region\n"));
            EXPECT_EQ(before, fake.Flash());
            EXPECT_TRUE(fake.Commands.empty());
        } else {
            EXPECT_EQ(KEP_SUCCESS, status);
            EXPECT_TRUE(std::equal(data.begin(), data.end(), fake.Flash().begin() + c.Offset));
            EXPECT_FALSE(Contains(text, "protected region"));
        }
        if (c.Line != nullptr) {
            EXPECT_TRUE(Contains(text, c.Line));
        }
        if (c.Offset >= OLVI_PROTECTED_REGION_END && c.MacId == KEP_MAC_TYPE_1G_70) {
            EXPECT_TRUE(Contains(text, "Protected module Start 0x20000, End 0x5ffff\n"));
            char line[80];
            std::snprintf(line, sizeof(line), "Tried to write from 0x%x to 0x%x\n", c.Offset, c.Offset + c.Length - 1);
            EXPECT_TRUE(Contains(text, line)) << line;
        }
    }
}

TEST(OlviFlashUpdateRegionWrite, AnUnlocatableFirmwareProtectsEverything)
{
    OlviFlashUpdateFake fake(KEP_MAC_TYPE_1G_70, 0x200000);
    OlviLayDevice(fake, {0x20000, 0x60000, 0x40000});
    fake.SetWord(OLVI_WORD_FREE_AREA_SIZE, 0xFFFF);  // the firmware's size word is corrupted
    std::vector<uint8_t> data(0x100, 0x33);
    DebugCapture log(kAllMessages);
    EXPECT_EQ(KEP_STATUS_FLASH_REGION_PROTECTED,
              _KepQ70WriteFlashRegionProtected(fake.Handle(), data.data(), 0x100, 0x100000, nullptr));
    EXPECT_TRUE(Contains(log.Text(), "Error reading FLASH module size"));
    EXPECT_TRUE(fake.Commands.empty());
}

} // namespace
