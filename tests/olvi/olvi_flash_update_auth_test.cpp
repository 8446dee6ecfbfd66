// Writing one module on the integrated-NVM generations and the firmware
// authentication handshake: the firmware image is staged in the free area,
// the update started in the status register, and the device's verdict
// (accepted, rejected, never) decides; the module update's merge of a
// partial write with the module on the device.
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
constexpr uint32_t kFirmware = 0x20000;
constexpr uint32_t kFreeArea = 0x60000;
constexpr uint32_t kAreaSize = 0x40000;

constexpr uint32_t kQ71Secured = 0x2000;
constexpr uint32_t kQ71FreeArea = 0x7D000;

// The device's layout by generation, and where its free area is.
uint32_t Lay(OlviFlashUpdateFake &Fake, uint64_t MacId)
{
    if (MacId == KEP_MAC_TYPE_1G_72) {
        OlviLayQ71Device(Fake, kQ71Secured, kQ71FreeArea);
        return kQ71FreeArea;
    }
    OlviLayDevice(Fake, {kFirmware, kFreeArea, kAreaSize});
    return kFreeArea;
}

bool Contains(const std::string &Text, const std::string &Part) { return Text.find(Part) != std::string::npos; }

std::vector<uint8_t> Pattern(uint32_t Length, uint8_t Seed)
{
    std::vector<uint8_t> data(Length);
    for (uint32_t i = 0; i < Length; i++) {
        data[i] = static_cast<uint8_t>(Seed + i * 3 + (i >> 10));
    }
    return data;
}

bool FlashHolds(OlviFlashUpdateFake &Fake, uint32_t Offset, const std::vector<uint8_t> &Data)
{
    return std::equal(Data.begin(), Data.end(), Fake.Flash().begin() + Offset);
}

TEST(OlviFlashUpdateAuthentication, VerdictsOfTheDevice)
{
    struct Case {
        const char *Name;
        uint64_t MacId;
        uint32_t Module;
        OlviFlashUpdateFake::Verdict Verdict;
        KEP_STATUS Expected;
        bool MacReverted;
        std::vector<const char *> Lines;
    };
    using V = OlviFlashUpdateFake::Verdict;
    const Case cases[] = {
        {"accepted, MAC id 70", KEP_MAC_TYPE_1G_70, OLVI_MODULE_FIRMWARE, V::Accept, KEP_SUCCESS, true,
         {"Upgrading EMP Image - redirecting writes to 1st free area\n", "Previous FW update succeeded.\n",
          "Previous EEPROM dump succeeded.\n", "Storing current MAC address.\n", "Writing new image to free area\n",
          "Triggering the update\n", "Waiting for authentication\n", "FW Image authentication finished.\n",
          "FW image authenticated.\n", "Reverting MAC Address\n"}},
        {"accepted, MAC id 72 secured module", KEP_MAC_TYPE_1G_72, OLVI_MODULE_SECURED, V::Accept, KEP_SUCCESS,
         false, {"FW image authenticated.\n"}},
        {"rejected", KEP_MAC_TYPE_1G_70, OLVI_MODULE_FIRMWARE, V::Reject, KEP_STATUS_FLASH_AUTHENTICATION_FAILED,
         false, {"FW Image authentication finished.\n", "Bad FW image!\n",
                 "Error: _KepQ70WriteFlashModule returned c86a2039\n"}},
        {"never finished", KEP_MAC_TYPE_1G_72, OLVI_MODULE_FIRMWARE, V::Never,
         KEP_STATUS_FIRMWARE_AUTHENTICATION_TIMEOUT, false,
         {"FW authentication timeout.\n", "Error: _KepQ70WriteFlashModule returned c86a203b\n"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        OlviFlashUpdateFake fake(c.MacId);
        const uint32_t area = Lay(fake, c.MacId);
        fake.AuthVerdict = c.Verdict;
        const std::vector<uint8_t> data = Pattern(0x3000, 0x17);
        std::vector<uint8_t> copy = data;
        DebugCapture log(kAllMessages);
        const uint64_t start = SimClockNow();
        EXPECT_EQ(c.Expected, _KepQ70WriteFlashModule(fake.Handle(), c.Module, area, copy.data(),
                                                      static_cast<uint32_t>(copy.size())));
        const uint64_t elapsedMs = (SimClockNow() - start) / 1000000u;
        const std::string text = log.Text();
        for (const char *line : c.Lines) {
            EXPECT_TRUE(Contains(text, line)) << line;
        }
        // The new image lands in the free area whatever the verdict; the
        // running firmware is untouched.
        EXPECT_TRUE(FlashHolds(fake, area, data));
        const uint32_t running = c.MacId == KEP_MAC_TYPE_1G_72 ? kQ71Secured : kFirmware;
        EXPECT_TRUE(std::all_of(fake.Flash().begin() + running + 0x1000, fake.Flash().begin() + running + 0x3000,
                                [](uint8_t b) { return b == 0xFF; }));
        EXPECT_EQ(1u, fake.UpdateStarts);
        EXPECT_EQ(c.MacReverted ? 1u : 0u, fake.MacWrites);
        if (c.MacReverted) {
            EXPECT_EQ(std::vector<uint8_t>(fake.Flash().begin(), fake.Flash().begin() + 6), fake.WrittenMac);
        }
        EXPECT_EQ(c.Expected == KEP_SUCCESS ? 1u : 0u, fake.ChecksumUpdates);
        if (c.Verdict == V::Never) {
            // A 200 ms pause, then 25 polls 200 ms apart: about 5 s.
            EXPECT_EQ(5000u, elapsedMs);
        } else {
            EXPECT_LT(elapsedMs, 1500u);
        }
    }
}

TEST(OlviFlashUpdateAuthentication, RefusedWhileThePreviousUpdateOrDumpIsPending)
{
    struct Case {
        const char *Name;
        bool PreviousDone;
        bool DumpDone;
        KEP_STATUS MacReadStatus;
        KEP_STATUS Expected;
        const char *Line;
    };
    const Case cases[] = {
        {"previous update not done", false, true, KEP_SUCCESS, KEP_STATUS_FIRMWARE_AUTHENTICATION_FAILED,
         "Previous FW update not succeeded.\n"},
        {"previous dump not done", true, false, KEP_SUCCESS, OLVI_STATUS_EEPROM_DUMP_PENDING,
         "Previous EEPROM dump not succeeded.\n"},
        {"MAC address unreadable", true, true, KEP_STATUS_EEPROM_READ_FAILED, KEP_STATUS_EEPROM_READ_FAILED,
         "Error: Cannot read MAC address!\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        OlviFlashUpdateFake fake(KEP_MAC_TYPE_1G_70);
        OlviLayDevice(fake, {kFirmware, kFreeArea, kAreaSize});
        if (!c.PreviousDone) {
            // The status register shows no finished update.
            ASSERT_EQ(KEP_SUCCESS, KepWriteMacRegister32(fake.Handle(), OLVI_REGISTER_FW_UPDATE, 0));
        }
        if (!c.DumpDone) {
            fake.Registers[OLVI_REGISTER_EECD] = 0;
        }
        fake.MacReadStatus = c.MacReadStatus;
        const std::vector<uint8_t> before = fake.Flash();
        std::vector<uint8_t> data = Pattern(0x1000, 0x44);
        DebugCapture log(kAllMessages);
        const KEP_STATUS status = _KepQ70WriteFlashModule(fake.Handle(), OLVI_MODULE_FIRMWARE, kFreeArea, data.data(),
                                                          0x1000);
        EXPECT_EQ(c.Expected, status);
        EXPECT_NE(KEP_SUCCESS, status);
        const std::string text = log.Text();
        EXPECT_TRUE(Contains(text, c.Line));
        char line[64];
        std::snprintf(line, sizeof(line), "Error: _KepQ70WriteFlashModule returned %x\n", c.Expected);
        EXPECT_TRUE(Contains(text, line));
        // Nothing was written and no update started.
        EXPECT_EQ(before, fake.Flash());
        EXPECT_EQ(0u, fake.UpdateStarts);
    }
}

TEST(OlviFlashUpdateModuleWrite, PlainModulesAreWrittenWithoutHandshake)
{
    OlviFlashUpdateFake fake(KEP_MAC_TYPE_1G_70);
    OlviLayDevice(fake, {kFirmware, kFreeArea, kAreaSize});
    std::vector<uint8_t> rom = Pattern(0x1800, 0x61);
    EXPECT_EQ(KEP_SUCCESS, _KepQ70WriteFlashModule(fake.Handle(), OLVI_MODULE_OPTION_ROM, OLVI_OPTION_ROM_OFFSET,
                                                   rom.data(), 0x1800));
    EXPECT_TRUE(FlashHolds(fake, OLVI_OPTION_ROM_OFFSET, rom));
    EXPECT_EQ(0u, fake.UpdateStarts);

    struct Bad {
        const char *Name;
        uint32_t Module;
        bool NullData;
        uint32_t Length;
    };
    const Bad bad[] = {
        {"secured module on MAC id 70", OLVI_MODULE_SECURED, false, 0x100},
        {"unknown module", 12, false, 0x100},
        {"null data", OLVI_MODULE_FIRMWARE, true, 0x100},
        {"no length", OLVI_MODULE_FIRMWARE, false, 0},
    };
    for (const Bad &b : bad) {
        SCOPED_TRACE(b.Name);
        DebugCapture log(kAllMessages);
        EXPECT_EQ(KEP_INVALID_PARAMETER, _KepQ70WriteFlashModule(fake.Handle(), b.Module, kFreeArea,
                                                                 b.NullData ? nullptr : rom.data(), b.Length));
        EXPECT_TRUE(Contains(log.Text(), "Flash module not supported.\n"));
    }
}

TEST(OlviFlashUpdateModuleUpdate, TargetsAndMerges)
{
    struct Case {
        const char *Name;
        uint64_t MacId;
        uint32_t Module;
        uint32_t Offset;
        uint32_t Length;
        uint32_t Target;       // where the write lands
        uint32_t WrittenSize;  // bytes written there
    };
    const Case cases[] = {
        {"firmware goes to the free area", KEP_MAC_TYPE_1G_70, OLVI_MODULE_FIRMWARE, 0, 0x2000, kFreeArea, 0x2000},
        {"secured module goes to the free area", KEP_MAC_TYPE_1G_72, OLVI_MODULE_SECURED, 0, 0x2000, kQ71FreeArea,
         0x2000},
        {"MAC id 72 firmware goes to the free area", KEP_MAC_TYPE_1G_72, OLVI_MODULE_FIRMWARE, 0, 0x2000,
         kQ71FreeArea, 0x2000},
        {"option ROM in place", KEP_MAC_TYPE_1G_70, OLVI_MODULE_OPTION_ROM, 0, 0x1000, OLVI_OPTION_ROM_OFFSET,
         0x1000},
        // Offset 0x400 inside the option ROM (0x1E000 bytes on the device):
        // the whole module is rewritten with the data merged in.
        {"option ROM merged at an offset", KEP_MAC_TYPE_1G_70, OLVI_MODULE_OPTION_ROM, 0x400, 0x800,
         OLVI_OPTION_ROM_OFFSET, 0x1E000},
        {"a patch shorter than its offset", KEP_MAC_TYPE_1G_70, OLVI_MODULE_OPTION_ROM, 0x1000, 0x200,
         OLVI_OPTION_ROM_OFFSET, 0x1E000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        OlviFlashUpdateFake fake(c.MacId);
        (void)Lay(fake, c.MacId);
        const std::vector<uint8_t> current = Pattern(c.WrittenSize, 0x90);
        std::copy(current.begin(), current.end(), fake.Flash().begin() + c.Target);
        std::vector<uint8_t> data = Pattern(c.Length, 0x05);
        const auto update = c.MacId == KEP_MAC_TYPE_1G_72 ? _KepQ71UpdateFlashModule : _KepQ70UpdateFlashModule;
        EXPECT_EQ(KEP_SUCCESS, update(fake.Handle(), c.Module, c.Offset, data.data(), c.Length));
        std::vector<uint8_t> expected = current;
        if (c.Offset == 0) {
            expected = data;
        } else {
            std::copy(data.begin(), data.end(), expected.begin() + c.Offset);
        }
        EXPECT_TRUE(FlashHolds(fake, c.Target, expected));
        // Nothing past the written bytes: the next byte is still erased.
        EXPECT_EQ(0xFF, fake.Flash()[c.Target + c.WrittenSize]);
        const bool firmware = c.Module == OLVI_MODULE_FIRMWARE || c.Module == OLVI_MODULE_SECURED;
        EXPECT_EQ(firmware ? 1u : 0u, fake.UpdateStarts);
    }
}

TEST(OlviFlashUpdateModuleUpdate, RefusalsNameTheirRoutine)
{
    struct Case {
        const char *Name;
        uint64_t MacId;
        uint32_t Module;
        uint32_t Offset;
        KEP_STATUS Expected;
        const char *Line;
        const char *Returned;
    };
    const Case cases[] = {
        {"secured module on MAC id 70", KEP_MAC_TYPE_1G_70, OLVI_MODULE_SECURED, 0, KEP_INVALID_PARAMETER,
         "Error: Flash module not supported.\n", "Error: _KepQ70UpdateFlashModule returned 1\n"},
        {"unknown module on MAC id 72", KEP_MAC_TYPE_1G_72, 9, 0, KEP_INVALID_PARAMETER,
         "Error: Flash module not supported.\n", "Error: _KepQ71UpdateFlashModule returned 1\n"},
        {"offset at the module size", KEP_MAC_TYPE_1G_70, OLVI_MODULE_OPTION_ROM, 0x1E000, KEP_INVALID_PARAMETER,
         "Error: Requested Offset is bigger than BufferSize.\n", "Error: _KepQ70UpdateFlashModule returned 1\n"},
        {"firmware rejected", KEP_MAC_TYPE_1G_72, OLVI_MODULE_SECURED, 0, KEP_STATUS_FLASH_AUTHENTICATION_FAILED,
         "Error writing module 37.\n", "Error: _KepQ71UpdateFlashModule returned c86a2039\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        OlviFlashUpdateFake fake(c.MacId);
        (void)Lay(fake, c.MacId);
        fake.AuthVerdict = OlviFlashUpdateFake::Verdict::Reject;
        std::vector<uint8_t> data = Pattern(0x100, 0x05);
        const auto update = c.MacId == KEP_MAC_TYPE_1G_72 ? _KepQ71UpdateFlashModule : _KepQ70UpdateFlashModule;
        DebugCapture log(kAllMessages);
        EXPECT_EQ(c.Expected, update(fake.Handle(), c.Module, c.Offset, data.data(), 0x100));
        const std::string text = log.Text();
        EXPECT_TRUE(Contains(text, c.Line));
        EXPECT_TRUE(Contains(text, c.Returned));
    }
}

} // namespace
