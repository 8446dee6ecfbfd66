// Blank-flash programming of the 40-gigabit module on the simulated adapter:
// an adapter whose serial flash chip is blank (its firmware does not start)
// is programmed with a whole image through the byte-programming registers
// and, after a power cycle, comes up on the firmware with the image's
// versions; the register and bit-banged roads keep their byte orders; the
// blank-mode Shadow RAM bank comes from the flash; with the flash window of
// BAR0, regions are erased and written and the whole flash is read; the
// second generation's SPI flash controller moves dwords.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dorv_flash.h"
#include "dorv_flash_program.h"
#include "dorv_module_fixture.h"
#include "dorv_nvm_fields.h"
#include "dorv_nvm_image_support.h"
#include "dorv_services.h"
#include "kepeeprom.h"
#include "kepflash.h"
#include "kepflashimage.h"
#include "sim_device.h"
#include "sim_fw40_nvm_image.h"
#include "sim_host.h"

namespace {
constexpr uint32_t kInitNvm = DORV_INIT_NVM_ANY;

SimDevice *Device() { return DorvImageTestDevice(); }

std::vector<uint8_t> DeviceBytes(uint32_t Offset, uint32_t Length) { return DorvImageTestDeviceBytes(Offset, Length); }

// The adapter's BAR0 does not expose the flash: reads go over the
// bit-banged lines.
class DorvBlankFlashTest : public DorvModuleTest {
protected:
    std::string AdapterLines() const override { return "flash_jedec = 0x20BB17\nflash_window = no\n"; }
    void SetUp() override
    {
        DorvModuleTest::SetUp();
        ASSERT_EQ(0u, Open(kInitNvm));
    }
};

TEST_F(DorvBlankFlashTest, BlankAdapterIsProgrammedAndComesUpWithTheImageVersions)
{
    ASSERT_TRUE(Hw()->nvm.blank_nvm_mode);
    EXPECT_EQ(DORV_FLASH_MODE_BLANK, _KepDorvGetFlashMode(Handle()));
    EXPECT_EQ(0x800000u, Record()->FlashInfo.FlashSize);
    SimFw40NvmImageSpec spec = SimFw40DefaultNvmImageSpec();
    spec.versions.nvmVersion = 0x7003;
    spec.versions.etrack = 0x80004444u;
    std::vector<uint8_t> image = DorvImageTestShortImage(spec);
    std::vector<uint32_t> progress;
    static std::vector<uint32_t> *seen;
    seen = &progress;
    ASSERT_EQ(0u, KepWriteFlashImage(Handle(), image.data(), static_cast<uint32_t>(image.size()),
                                     [](uint32_t Percent) { seen->push_back(Percent); }));
    Close();
    // A power cycle: the firmware starts from the programmed flash.
    SimDeviceReset();
    EXPECT_TRUE(DeviceBytes(0, static_cast<uint32_t>(image.size())) == image);
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(0u, progress.front());
    ASSERT_EQ(0u, Open(kInitNvm));
    EXPECT_FALSE(Hw()->nvm.blank_nvm_mode);
    EXPECT_EQ(DORV_FLASH_MODE_NORMAL, _KepDorvGetFlashMode(Handle()));
    const struct {
        uint32_t Word;
        uint16_t Value;
    } words[] = {{DORV_SR_NVM_VERSION, 0x7003}, {DORV_SR_ETRACK_LOW, 0x4444}, {DORV_SR_ETRACK_LOW + 1, 0x8000}};
    for (const auto &w : words) {
        SCOPED_TRACE("word " + std::to_string(w.Word));
        uint16_t value = 0;
        ASSERT_EQ(0u, KepReadEeprom16(Handle(), w.Word, &value));
        EXPECT_EQ(w.Value, value);
    }
}

// The register writes put the highest byte at the lowest offset; the
// bit-banged reads give the flash's little-endian values back.
TEST_F(DorvBlankFlashTest, RegisterWritesAndSerialReadsKeepTheirByteOrders)
{
    ASSERT_EQ(0u, _KepDorvEmpWriteFlash32(Handle(), 0x1000, 0x11223344u));
    ASSERT_EQ(0u, _KepDorvEmpWriteFlash16(Handle(), 0x1004, 0x5566));
    ASSERT_EQ(0u, _KepDorvEmpWriteFlash8(Handle(), 0x1006, 0x77));
    uint32_t dword = 0;
    uint16_t word = 0;
    uint8_t byte = 0;
    ASSERT_EQ(0u, KepReadFlash32(Handle(), 0x1000, &dword));
    ASSERT_EQ(0u, KepReadFlash16(Handle(), 0x1004, &word));
    ASSERT_EQ(0u, KepReadFlash8(Handle(), 0x1006, &byte));
    EXPECT_EQ(0x44332211u, dword);
    EXPECT_EQ(0x6655u, word);
    EXPECT_EQ(0x77u, byte);
    EXPECT_EQ((std::vector<uint8_t>{0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0xFF}), DeviceBytes(0x1000, 8));
    // Programming only clears bits; the sector erase gives them back.
    ASSERT_EQ(0u, _KepDorvEmpWriteFlash8(Handle(), 0x1006, 0xF0));
    ASSERT_EQ(0u, KepReadFlash8(Handle(), 0x1006, &byte));
    EXPECT_EQ(0x70u, byte);
    ASSERT_EQ(0u, _KepDorvEraseFlashSector(Handle(), 1));
    EXPECT_EQ(std::vector<uint8_t>(8, 0xFF), DeviceBytes(0x1000, 8));
}

TEST_F(DorvBlankFlashTest, ShadowRamBankComesFromTheFlash)
{
    std::vector<uint8_t> image = SimFw40BuildNvmImage(SimFw40DefaultNvmImageSpec());
    const uint8_t valid[2] = {image[0], image[1]};
    const uint8_t erased[2] = {0xFF, 0xFF};
    const struct {
        const char *Name;
        const uint8_t *First;
        const uint8_t *Second;
        KEP_STATUS Status;
        uint32_t Offset;
    } cases[] = {
        {"neither bank valid", erased, erased, KEP_STATUS_FLASH_INDEX_OUT_OF_RANGE, 0},
        {"first bank valid", valid, erased, KEP_SUCCESS, 0},
        {"second bank valid", erased, valid, KEP_SUCCESS, SIM_FW40_SR_BANK_SIZE},
        {"both banks valid", valid, valid, KEP_STATUS_FLASH_INDEX_OUT_OF_RANGE, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_TRUE(SimDeviceWriteNvm(Device(), 0, c.First, 2));
        ASSERT_TRUE(SimDeviceWriteNvm(Device(), SIM_FW40_SR_BANK_SIZE, c.Second, 2));
        uint32_t offset = 0xDEAD;
        EXPECT_EQ(c.Status, _KepDorvBlankFlashGetShadowRamOffset(Handle(), &offset));
        if (c.Status == KEP_SUCCESS) {
            EXPECT_EQ(c.Offset, offset);
        }
    }
    // Words are read from the valid bank.
    ASSERT_TRUE(SimDeviceWriteNvm(Device(), SIM_FW40_SR_BANK_SIZE, image.data(), SIM_FW40_SR_BANK_SIZE));
    ASSERT_TRUE(SimDeviceWriteNvm(Device(), 0, erased, 2));
    uint16_t version = 0;
    ASSERT_EQ(0u, _KepDorvBlankFlashReadShadowRamWord(Handle(), DORV_SR_NVM_VERSION, &version));
    EXPECT_EQ(SimFw40DefaultNvmImageSpec().versions.nvmVersion, version);
}

// A region that does not start on a sector of the serial chip, or leaves
// the flash, is refused before anything is erased.
TEST_F(DorvBlankFlashTest, BadRegionsAreRefusedUntouched)
{
    std::vector<uint8_t> data(0x2000);
    for (uint32_t i = 0; i < data.size(); i++) {
        data[i] = static_cast<uint8_t>(i * 7 + 1);
    }
    ASSERT_TRUE(SimDeviceWriteNvm(Device(), 0x3000, data.data(), static_cast<uint32_t>(data.size())));
    const std::vector<uint8_t> kept = DeviceBytes(0x3000, 0x2000);
    std::vector<uint8_t> ones(data.size(), 0xFF);
    const struct {
        const char *Name;
        uint32_t Offset;
        uint32_t Length;
        uint32_t Flags;
        KEP_STATUS Status;
    } refused[] = {
        {"not on a sector", 0x3100, 0x100, 0, KEP_STATUS_FLASH_INDEX_OUT_OF_RANGE},
        {"not on a sector, unerased", 0x3100, 0x100, 1, KEP_STATUS_FLASH_INDEX_OUT_OF_RANGE},
        {"beyond the flash", 0x800000 - 0x1000, 0x2000, 0, KEP_STATUS_FLASH_IMAGE_BAD},
        {"past the end", 0x801000, 0x100, 0, KEP_STATUS_FLASH_INDEX_OUT_OF_RANGE},
    };
    for (const auto &r : refused) {
        SCOPED_TRACE(r.Name);
        EXPECT_EQ(r.Status, KepWriteFlashRegionEx(Handle(), ones.data(), r.Length, r.Offset, r.Flags, nullptr));
        if (r.Flags == 0) {
            EXPECT_EQ(r.Status, KepWriteFlashRegion(Handle(), ones.data(), r.Length, r.Offset, nullptr));
        }
        EXPECT_TRUE(DeviceBytes(0x3000, 0x2000) == kept);
    }
}

// The whole flash is read through a BAR0 window only; without one (this
// adapter exposes none, and the own driver maps nothing) the flash size is
// not known and nothing is read.
TEST_F(DorvBlankFlashTest, WholeFlashReadNeedsTheWindow)
{
    std::vector<uint8_t> buffer(0x800000, 0x5A);
    uint32_t length = static_cast<uint32_t>(buffer.size());
    EXPECT_EQ(KEP_STATUS_FLASH_DOES_NOT_EXIST, KepReadFlashImage(Handle(), buffer.data(), &length, nullptr));
    EXPECT_EQ(0x800000u, length);
    EXPECT_TRUE(buffer == std::vector<uint8_t>(0x800000, 0x5A));
}

// A blank adapter whose BAR0 exposes the flash: reads go through the
// window, and so do the byte writes of the region writer.
class DorvBlankWindowTest : public DorvBlankFlashTest {
protected:
    std::string AdapterLines() const override { return "flash_jedec = 0x20BB17\n"; }
};

std::vector<uint8_t> Pattern(uint32_t Length, uint8_t Seed)
{
    std::vector<uint8_t> bytes(Length);
    for (uint32_t i = 0; i < Length; i++) {
        bytes[i] = static_cast<uint8_t>(Seed + i * 11u + (i >> 8));
    }
    return bytes;
}

TEST_F(DorvBlankWindowTest, RegionsAreErasedAndWrittenThroughTheWindow)
{
    ASSERT_NE(nullptr, Record()->FlashInfo.WindowBase);
    constexpr uint32_t kFrom = 0x2000;
    constexpr uint32_t kSpan = 0x6000; // the sectors the cases touch, and one on each side
    const struct {
        const char *Name;
        uint32_t Offset;
        uint32_t Length;
        bool Ex;        // slot 165 with the flags, else slot 164
        uint32_t Flags; // KEP_FLASH_WRITE_NO_ERASE: the region is erased by slot 156 first
    } cases[] = {
        {"one sector", 0x3000, 0x1000, false, 0},
        {"two sectors and a part of a third", 0x3000, 0x2800, false, 0},
        {"flags, erased first", 0x4000, 0x1800, true, 0},
        {"flags, no erase after a region erase", 0x3000, 0x1000, true, KEP_FLASH_WRITE_NO_ERASE},
    };
    uint8_t seed = 0x21;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        // Whatever the sectors held before: programming alone would only
        // clear bits of it.
        const std::vector<uint8_t> before = Pattern(kSpan, seed++);
        ASSERT_TRUE(SimDeviceWriteNvm(Device(), kFrom, before.data(), kSpan));
        if ((c.Flags & KEP_FLASH_WRITE_NO_ERASE) != 0) {
            ASSERT_EQ(0u, KepEraseFlashRegion(Handle(), c.Offset, c.Length));
            EXPECT_EQ(std::vector<uint8_t>(c.Length, 0xFF), DeviceBytes(c.Offset, c.Length));
        }
        std::vector<uint8_t> data = Pattern(c.Length, seed++);
        std::vector<uint8_t> sent = data;
        EXPECT_EQ(0u, c.Ex ? KepWriteFlashRegionEx(Handle(), sent.data(), c.Length, c.Offset, c.Flags, nullptr)
                           : KepWriteFlashRegion(Handle(), sent.data(), c.Length, c.Offset, nullptr));
        std::vector<uint8_t> after = DeviceBytes(kFrom, kSpan);
        const uint32_t start = c.Offset - kFrom;
        EXPECT_TRUE(std::equal(data.begin(), data.end(), after.begin() + start));
        // Outside the region's sectors nothing moved; the rest of its last
        // sector is erased.
        const uint32_t end = start + c.Length;
        const uint32_t sectorEnd = (end + 0xFFF) / 0x1000 * 0x1000;
        EXPECT_TRUE(std::equal(before.begin(), before.begin() + start, after.begin()));
        EXPECT_TRUE(std::equal(before.begin() + sectorEnd, before.end(), after.begin() + sectorEnd));
        EXPECT_TRUE(std::all_of(after.begin() + end, after.begin() + sectorEnd, [](uint8_t b) { return b == 0xFF; }));
    }
}

// The whole flash through the window: every byte of the adapter's NVM, the
// progress from 0 on, and a buffer too small refused with the size needed.
TEST_F(DorvBlankWindowTest, WholeFlashReadGivesEveryByte)
{
    const std::vector<uint8_t> pattern = Pattern(0x10000, 0x5C);
    ASSERT_TRUE(SimDeviceWriteNvm(Device(), 0x7F0000, pattern.data(), 0x10000));
    std::vector<uint8_t> small(0x1000, 0x5A);
    uint32_t length = static_cast<uint32_t>(small.size());
    EXPECT_EQ(KEP_STATUS_NOT_ENOUGH_SPACE, KepReadFlashImage(Handle(), small.data(), &length, nullptr));
    EXPECT_EQ(0x800000u, length);
    EXPECT_TRUE(small == std::vector<uint8_t>(0x1000, 0x5A));

    std::vector<uint8_t> buffer(0x800000, 0x5A);
    length = static_cast<uint32_t>(buffer.size());
    static std::vector<uint32_t> *seen;
    std::vector<uint32_t> progress;
    seen = &progress;
    ASSERT_EQ(0u, KepReadFlashImage(Handle(), buffer.data(), &length, [](uint32_t Percent) { seen->push_back(Percent); }));
    EXPECT_TRUE(buffer == DeviceBytes(0, 0x800000));
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(0u, progress.front());
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
}

// The second generation: the SPI flash controller.
class DorvSpiControllerTest : public DorvBlankFlashTest {
protected:
    uint16_t DeviceId() const override { return 0x37D0; }
};

TEST_F(DorvSpiControllerTest, ControllerMovesDwordsAndErasesSectors)
{
    const uint32_t data[4] = {0x03020100u, 0x07060504u, 0x0B0A0908u, 0x0F0E0D0Cu};
    ASSERT_EQ(0u, _KepYthWriteFlash(Handle(), 0x2000, data, sizeof(data)));
    uint32_t back[2] = {};
    ASSERT_EQ(0u, _KepYthReadFlash(Handle(), 0x2004, back, 8));
    EXPECT_EQ(data[1], back[0]);
    EXPECT_EQ(data[2], back[1]);
    uint16_t word = 0;
    ASSERT_EQ(0u, _KepYthReadFlash16(Handle(), 0x2000, &word));
    EXPECT_EQ(0x0100u, word);
    const struct {
        const char *Name;
        uint32_t Count;
    } bad[] = {{"not a multiple of 4", 6}, {"above 64", 68}, {"none", 0}};
    for (const auto &b : bad) {
        SCOPED_TRACE(b.Name);
        uint32_t buffer[17] = {};
        EXPECT_EQ(KEP_INVALID_PARAMETER, _KepYthReadFlash(Handle(), 0x2000, buffer, b.Count));
        EXPECT_EQ(KEP_INVALID_PARAMETER, _KepYthWriteFlash(Handle(), 0x2000, buffer, b.Count));
    }
    uint32_t size = 0;
    ASSERT_EQ(0u, _KepYthDiscoverFlashSize(Handle(), &size));
    EXPECT_EQ(0x800000u, size);
    ASSERT_EQ(0u, _KepYthEraseFlashSector(Handle(), 2));
    EXPECT_EQ(std::vector<uint8_t>(16, 0xFF), DeviceBytes(0x2000, 16));
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepYthEraseFlashSector(Handle(), 0x800));
}

TEST_F(DorvSpiControllerTest, BlankAdapterIsProgrammedThroughTheController)
{
    ASSERT_TRUE(Hw()->nvm.blank_nvm_mode);
    SimFw40NvmImageSpec spec = SimFw40DefaultNvmImageSpec();
    spec.deviceId = 0x37D0;
    spec.versions.nvmVersion = 0x7003;
    std::vector<uint8_t> image = DorvImageTestShortImage(spec);
    ASSERT_EQ(0u, KepWriteFlashImage(Handle(), image.data(), static_cast<uint32_t>(image.size()), nullptr));
    Close();
    SimDeviceReset();
    EXPECT_TRUE(DeviceBytes(0, static_cast<uint32_t>(image.size())) == image);
    ASSERT_EQ(0u, Open(kInitNvm));
    EXPECT_FALSE(Hw()->nvm.blank_nvm_mode);
    uint16_t value = 0;
    ASSERT_EQ(0u, KepReadEeprom16(Handle(), DORV_SR_NVM_VERSION, &value));
    EXPECT_EQ(0x7003u, value);
}
} // namespace
