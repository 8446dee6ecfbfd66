// The register SPI road and the bit-banged SPI road of the 100-gigabit
// flash on the simulated adapter: the operations the installer picks in
// debug and blank-flash modes, a module's sectors erased, written and read
// back through the SPI controller (checked against the NVM file and the
// firmware's own read command), the transfer rules and retries under the
// controller's fault switches, the SPI commands the bit-banged road puts on
// the chip's lines, and a blank adapter recovered with an image: bit-banged
// while nothing but the chip's lines work, then through the SPI controller,
// after which it starts normally and reports the image's versions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "kepeeprom.h"
#include "kepflash.h"
#include "kepflashquery.h"
#include "sim_fw100.h"
#include "sim_spi_flash.h"
#include "sivo_bit_bang.h"
#include "sivo_flash.h"
#include "sivo_nvm_fixture.h"

namespace {

constexpr uint32_t kFlashSize = 0x1000000u;
constexpr uint32_t kSector = 4096u;
constexpr uint32_t kOromBank0 = 0x420000u;
constexpr uint32_t kDebugRegister = 0x75750u;
constexpr uint32_t kSpiAddressRegister = 0xB70F8u;
constexpr uint16_t kW26Device = 0x1592;
constexpr uint16_t kW27Device = 0x12D3;
constexpr uint16_t kPhyControl = 0x0622;

std::vector<uint8_t> Pattern(uint32_t Length, uint8_t Seed)
{
    std::vector<uint8_t> bytes(Length);
    for (uint32_t i = 0; i < Length; i++) {
        bytes[i] = static_cast<uint8_t>(Seed + i * 13 + (i >> 7));
    }
    return bytes;
}

std::string Faults(const std::string &Lines) { return "\n[faults]\n" + Lines + "\n"; }

void EraseWholeNvm(SimDevice *Device)
{
    std::vector<uint8_t> blank(kFlashSize, 0xFF);
    ASSERT_TRUE(SimDeviceWriteNvm(Device, 0, blank.data(), kFlashSize));
}

// The synthetic image of the emulator with an ETrack of its own in the
// valid shadow-RAM copy, and that copy's checksum made good again.
std::vector<uint8_t> ImageWithETrack(const SimAdapter &Adapter, uint32_t ETrack)
{
    const std::string flash = SimFw100BuildFlash(Adapter);
    std::vector<uint8_t> image(flash.begin(), flash.end());
    std::vector<uint16_t> sr(SIM_FW100_SR_WORDS);
    for (uint32_t w = 0; w < SIM_FW100_SR_WORDS; w++) {
        sr[w] = static_cast<uint16_t>(image[2 * w] | image[2 * w + 1] << 8);
    }
    sr[SIM_FW100_SR_ETRACK_LOW] = static_cast<uint16_t>(ETrack);
    sr[SIM_FW100_SR_ETRACK_HIGH] = static_cast<uint16_t>(ETrack >> 16);
    sr[SIM_FW100_SR_CHECKSUM] = SimFw100ShadowRamChecksum(sr);
    for (uint32_t w = 0; w < SIM_FW100_SR_WORDS; w++) {
        image[2 * w] = static_cast<uint8_t>(sr[w]);
        image[2 * w + 1] = static_cast<uint8_t>(sr[w] >> 8);
    }
    return image;
}

class SivoSpiFlashTest : public SivoNvmTest {
protected:
    void OpenInDebugMode(const std::string &More = std::string())
    {
        Open(kW26Device, More, [](SimDevice *d) { ASSERT_TRUE(SimDeviceStoreRegister(d, kDebugRegister, 1)); });
    }
    void OpenBlank(uint16_t DeviceId = kW26Device) { Open(DeviceId, std::string(), EraseWholeNvm); }
    // Releases the adapter and opens it again on the same host.
    void Reopen()
    {
        ASSERT_EQ(0u, KepReleaseAdapter(handle_));
        handle_ = nullptr;
        ASSERT_EQ(0u, KepInitializeAdapter(Location(), nullptr, &handle_, kSivoNvmToolFlags)) << Debug();
        hw_ = _KepSivoGetHw(handle_);
        ASSERT_NE(nullptr, hw_);
    }
    const KEP_ADAPTER_FUNCTION_TABLE &Table() const
    {
        return static_cast<KEP_ADAPTER_STRUCTURE *>(handle_)->FunctionTable;
    }
    uint32_t SpiAddressRegister()
    {
        uint32_t value = 0;
        EXPECT_TRUE(SimDeviceReadRegister(Device(), kSpiAddressRegister, &value));
        return value;
    }
    // The first bytes of each SPI transaction the chip saw, as hex text.
    std::vector<std::string> Transactions()
    {
        std::vector<std::string> texts;
        for (const auto &bytes : SimFlashTransactions(Device())) {
            std::string text;
            for (uint8_t b : bytes) {
                char hex[4];
                snprintf(hex, sizeof(hex), "%s%02X", text.empty() ? "" : " ", b);
                text += hex;
            }
            texts.push_back(text);
        }
        return texts;
    }
};

TEST_F(SivoSpiFlashTest, DebugModeReadsAndWritesTheFlashThroughTheSpiController)
{
    OpenInDebugMode();
    ASSERT_EQ(SIVO_FLASH_MODE_DEBUG, KepGetFlashMode(handle_));
    EXPECT_EQ(_KepSivoSpiReadFlash8, Table().ReadFlash8);
    EXPECT_EQ(_KepSivoSpiReadFlash16, Table().ReadFlash16);
    EXPECT_EQ(_KepSivoSpiReadFlash32, Table().ReadFlash32);
    EXPECT_EQ(_KepSivoSpiGetFlashSize, Table().GetFlashSize);
    EXPECT_EQ(_KepSivoSpiEraseFlashImage, Table().EraseFlashImage);
    EXPECT_EQ(_KepSivoSpiWriteFlashImage, Table().WriteFlashImage);
    EXPECT_EQ(_KepSivoSpiWriteFlashImageEx, Table().WriteFlashImageEx);
    // Debug mode keeps the firmware's module engine.
    EXPECT_EQ(_KepSivoUpdateFlashModuleEx, Table().UpdateFlashModuleEx);

    // The first size query finds the flash again, once.
    uint32_t size = 0;
    ASSERT_EQ(0u, KepGetFlashSize(handle_, &size));
    EXPECT_EQ(kFlashSize, size);
    EXPECT_EQ(1, hw_->flash_size_refreshed);

    // The option ROM module's first sectors: written, read back, erased.
    uint32_t orom = 0;
    ASSERT_EQ(0u, KepGetFlashModuleOffset(handle_, SIVO_FLASH_MODULE_OROM, &orom));
    ASSERT_EQ(kOromBank0, orom);
    const std::vector<uint8_t> before = Flash(0, kFlashSize);
    for (uint32_t s = 0; s < 2; s++) {
        SCOPED_TRACE(s);
        const uint32_t sector = orom / kSector + s;
        const std::vector<uint8_t> data = Pattern(kSector, static_cast<uint8_t>(0x40 + s));
        ASSERT_EQ(0u, _KepSivoSpiWriteFlashSector(handle_, sector, data.data(), kSector));
        EXPECT_EQ(data, Flash(sector * kSector, kSector));
        std::vector<uint8_t> back(kSector);
        uint32_t length = kSector;
        ASSERT_EQ(0u, _KepSivoSpiReadFlashSector(handle_, sector, back.data(), &length));
        EXPECT_EQ(kSector, length);
        EXPECT_EQ(data, back);
        // The firmware's NVM read command sees what the controller wrote.
        std::vector<uint8_t> viaFirmware(kSector);
        ASSERT_EQ(0u, _KepSivoReadFlashBuffer(handle_, sector * kSector, viaFirmware.data(), kSector));
        EXPECT_EQ(data, viaFirmware);
    }
    uint32_t word = 0;
    ASSERT_EQ(0u, KepReadFlash32(handle_, orom + 4, &word));
    const std::vector<uint8_t> first = Pattern(kSector, 0x40);
    EXPECT_EQ(static_cast<uint32_t>(first[4] | first[5] << 8 | first[6] << 16 | static_cast<uint32_t>(first[7]) << 24),
              word);
    ASSERT_EQ(0u, _KepSivoSpiEraseFlashSector(handle_, orom / kSector + 1));
    EXPECT_EQ(std::vector<uint8_t>(kSector, 0xFF), Flash(orom + kSector, kSector));
    // Nothing outside the two sectors changed.
    const std::vector<uint8_t> after = Flash(0, kFlashSize);
    EXPECT_TRUE(std::equal(before.begin(), before.begin() + orom, after.begin()));
    EXPECT_TRUE(std::equal(before.begin() + orom + 2 * kSector, before.end(), after.begin() + orom + 2 * kSector));

    // The whole image written back through the controller, with the
    // running firmware's PHY debug mode switched on and off around it.
    const uint64_t phyControls = SimFwCommandCount(Device(), kPhyControl);
    std::vector<uint8_t> image = before;
    ASSERT_EQ(0u, KepWriteFlashImage(handle_, image.data(), kFlashSize, nullptr));
    EXPECT_EQ(before, Flash(0, kFlashSize));
    EXPECT_EQ(phyControls + 2, SimFwCommandCount(Device(), kPhyControl));
}

TEST_F(SivoSpiFlashTest, TransfersOutsideTheControllersRulesAreRefusedUntouched)
{
    OpenInDebugMode();
    struct Case {
        const char *Name;
        uint32_t Offset;
        uint32_t Count;
    };
    const Case cases[] = {
        {"crosses a 64-byte boundary", 60, 8},
        {"not whole dwords", 0x100, 6},
        {"more than 64 bytes", 0x100, 68},
        {"nothing", 0x100, 0},
    };
    uint8_t buffer[128] = {};
    const uint32_t marker = SpiAddressRegister();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(KEP_INVALID_PARAMETER, _KepSivoSpiReadFlashDwords(handle_, c.Offset, buffer, c.Count));
        EXPECT_EQ(KEP_INVALID_PARAMETER, _KepSivoSpiWriteFlashDwords(handle_, c.Offset, buffer, c.Count));
        EXPECT_EQ(marker, SpiAddressRegister());
    }
    uint16_t half = 0;
    uint32_t whole = 0;
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepSivoSpiReadFlash16(handle_, 0x101, &half));
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepSivoSpiReadFlash32(handle_, 0x102, &whole));
    EXPECT_EQ(marker, SpiAddressRegister());
    // A write whose sector is past the flash is refused before the controller.
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepSivoSpiEraseFlashSector(handle_, kFlashSize / kSector));
}

TEST_F(SivoSpiFlashTest, ControllerErrorsAreRetriedFourTimes)
{
    struct Case {
        const char *Faults;
        KEP_STATUS Read;
        KEP_STATUS Write;
        KEP_STATUS Erase;
    };
    const Case cases[] = {
        {"port0.spi_error = 3", KEP_SUCCESS, KEP_SUCCESS, KEP_SUCCESS},
        {"port0.spi_error = always", KEP_STATUS_FLASH_READ_FAILED, KEP_STATUS_FLASH_WRITE_FAILED,
         KEP_STATUS_FLASH_NOT_ERASED},
        // The transfer starts and never ends.
        {"port0.flash_busy = always", KEP_STATUS_FLASH_READ_FAILED, KEP_STATUS_FLASH_WRITE_FAILED,
         KEP_STATUS_FLASH_NOT_ERASED},
    };
    const uint32_t offset = kOromBank0 + 0x40;
    const std::vector<uint8_t> data = Pattern(64, 0x21);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Faults);
        TearDown();
        OpenInDebugMode(Faults(c.Faults));
        const std::vector<uint8_t> before = Flash(kOromBank0, kSector);
        // Each call meets a fresh run of the counted switch.
        std::vector<uint8_t> back(64);
        EXPECT_EQ(c.Erase, _KepSivoSpiEraseFlashSector(handle_, kOromBank0 / kSector));
        TearDown();
        OpenInDebugMode(Faults(c.Faults));
        EXPECT_EQ(c.Write, _KepSivoSpiWriteFlashDwords(handle_, offset, data.data(), 64));
        TearDown();
        OpenInDebugMode(Faults(c.Faults));
        EXPECT_EQ(c.Read, _KepSivoSpiReadFlashDwords(handle_, offset, back.data(), 64));
        if (c.Write != KEP_SUCCESS) {
            EXPECT_EQ(before, Flash(kOromBank0, kSector));
        }
    }
}

TEST_F(SivoSpiFlashTest, ABlankFlashWhoseControllerWorksIsModeFour)
{
    // A valid shadow RAM but no code in the NVM module: the firmware does not start.
    Open(kW26Device, std::string(), [](SimDevice *d) {
        std::vector<uint8_t> blank(kSector, 0xFF);
        ASSERT_TRUE(SimDeviceWriteNvm(d, 0x20000, blank.data(), kSector));
    });
    ASSERT_EQ(SIVO_FLASH_MODE_BLANK, KepGetFlashMode(handle_));
    EXPECT_EQ(_KepSivoSpiReadFlash16, Table().ReadFlash16);
    EXPECT_EQ(_KepSivoSpiUpdateChecksum, Table().UpdateEepromChecksum);
    EXPECT_EQ(_KepSivoSpiWriteMacAddressByIndex, Table().WriteMacAddressByIndex);
    EXPECT_EQ(_KepSivoSpiWriteFlashImageEx, Table().WriteSharedFlashImageEx);
    // The size is found through the controller.
    EXPECT_EQ(kFlashSize, static_cast<KEP_ADAPTER_STRUCTURE *>(handle_)->FlashInfo.FlashSize);
    uint32_t bank = 1;
    ASSERT_EQ(0u, _KepSivoSpiGetShadowRamValidBankOffset(handle_, &bank));
    EXPECT_EQ(0u, bank);

    // A broken checksum word is made good again in place.
    const std::vector<uint8_t> good = Flash(2 * SIM_FW100_SR_CHECKSUM, 2);
    const uint8_t broken[2] = {static_cast<uint8_t>(good[0] ^ 0x5A), good[1]};
    ASSERT_TRUE(SimDeviceWriteNvm(Device(), 2 * SIM_FW100_SR_CHECKSUM, broken, 2));
    uint16_t checksum = 0;
    ASSERT_EQ(0u, _KepSivoSpiCalculateChecksum(handle_, &checksum));
    EXPECT_EQ(static_cast<uint16_t>(good[0] | good[1] << 8), checksum);
    ASSERT_EQ(0u, KepUpdateEepromChecksum(handle_));
    EXPECT_EQ(good, Flash(2 * SIM_FW100_SR_CHECKSUM, 2));

    // SAN addresses are not written by this road.
    uint8_t mac[6] = {0x00, 0xA0, 0xC9, 0x01, 0x02, 0x03};
    EXPECT_EQ(KEP_INVALID_PARAMETER, KepWriteMacAddressByIndex(handle_, 1, mac, 0));
    EXPECT_EQ(KEP_INVALID_PARAMETER, KepWriteMacAddressByIndex(handle_, 8, mac, 0));

    // Every bit-banged operation belongs to mode 5 only.
    std::vector<uint8_t> image(kSector, 0x11);
    uint32_t length = kFlashSize;
    uint32_t mismatch = 0;
    EXPECT_EQ(KEP_STATUS_FEATURE_NOT_ENABLED, _KepSivoBitBangWriteFlashImage(handle_, image.data(), kSector, nullptr));
    EXPECT_EQ(KEP_STATUS_FEATURE_NOT_ENABLED, _KepSivoBitBangReadFlashImage(handle_, image.data(), &length, nullptr));
    EXPECT_EQ(KEP_STATUS_FEATURE_NOT_ENABLED, _KepSivoBitBangEraseFlashImage(handle_));
    EXPECT_EQ(KEP_STATUS_FEATURE_NOT_ENABLED,
              _KepSivoBitBangVerifyFlash(handle_, 0, image.data(), kSector, &mismatch, nullptr));
    EXPECT_EQ(KEP_STATUS_FEATURE_NOT_ENABLED,
              _KepSivoBitBangWriteSharedFlashImageEx(handle_, image.data(), kSector, 0, nullptr));
}

TEST_F(SivoSpiFlashTest, BitBangedCommandsOnTheChipsLines)
{
    for (uint16_t device : {kW26Device, kW27Device}) {
        SCOPED_TRACE(device);
        TearDown();
        OpenBlank(device);
        debug_.reset(); // every bit of this road logs its entry
        ASSERT_EQ(SIVO_FLASH_MODE_GLOBAL_BLANK, KepGetFlashMode(handle_));
        EXPECT_EQ(_KepSivoBitBangWriteFlashImage, Table().WriteFlashImage);
        EXPECT_EQ(_KepSivoBitBangVerifyFlash, Table().VerifyFlash);
        uint32_t size = 0;
        ASSERT_EQ(0u, KepGetFlashSize(handle_, &size));
        EXPECT_EQ(kSector, size);

        SimFlashClearTransactions(Device());
        ASSERT_EQ(0u, _KepSivoBitBangErase(handle_, 0x1000, kSector));
        std::vector<std::string> seen = Transactions();
        ASSERT_LE(2u, seen.size());
        EXPECT_EQ("06", seen[0]);
        EXPECT_EQ("20 00 10 00", seen[1]);
        EXPECT_EQ(KEP_STATUS_NOT_SUPPORTED_IN_MODE, _KepSivoBitBangErase(handle_, 0, 2 * kSector));
        EXPECT_EQ(KEP_INVALID_PARAMETER, _KepSivoBitBangErase(handle_, 0x800, kSector));

        const uint8_t spans[] = {0x11, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x22};
        SimFlashClearTransactions(Device());
        ASSERT_EQ(0u, _KepSivoBitBangProgramBlank(handle_, 0x100, spans, sizeof(spans)));
        std::vector<std::string> programs;
        for (const std::string &t : Transactions()) {
            if (t.rfind("02", 0) == 0) {
                programs.push_back(t);
            }
        }
        EXPECT_EQ((std::vector<std::string>{"02 00 01 00", "02 00 01 07"}), programs);
        EXPECT_EQ(std::vector<uint8_t>(spans, spans + sizeof(spans)), Flash(0x100, sizeof(spans)));

        const std::vector<uint8_t> blankPage(256, 0xFF);
        SimFlashClearTransactions(Device());
        ASSERT_EQ(0u, _KepSivoBitBangProgramBlank(handle_, 0x200, blankPage.data(), 256));
        EXPECT_TRUE(Transactions().empty());
        std::vector<uint8_t> sixteen(16, 0x33);
        EXPECT_EQ(KEP_INVALID_PARAMETER, _KepSivoBitBangProgramBlank(handle_, 0xF8, sixteen.data(), 16));

        uint8_t byte = 0;
        EXPECT_EQ(0u, _KepSivoBitBangRead(handle_, 0xFFFFFF, &byte, 1));
        EXPECT_EQ(KEP_INVALID_PARAMETER, _KepSivoBitBangRead(handle_, 0x1000000, &byte, 1));
        uint8_t back[8] = {};
        ASSERT_EQ(0u, _KepSivoBitBangRead(handle_, 0x100, back, sizeof(back)));
        EXPECT_EQ(0, std::memcmp(spans, back, sizeof(back)));
    }
}

TEST_F(SivoSpiFlashTest, BitBangedVerifyFindsTheFirstDifference)
{
    OpenBlank();
    debug_.reset();
    std::vector<uint8_t> image = Pattern(kSector, 0x77);
    ASSERT_EQ(0u, KepWriteFlashImage(handle_, image.data(), kSector, nullptr));
    EXPECT_EQ(image, Flash(0, kSector));
    uint32_t mismatch = 0;
    EXPECT_EQ(0u, KepVerifyFlash(handle_, 0, image.data(), kSector, &mismatch, nullptr));
    image[0x345] ^= 0x01;
    EXPECT_EQ(KEP_STATUS_FLASH_IMAGE_BAD, KepVerifyFlash(handle_, 0, image.data(), kSector, &mismatch, nullptr));
    EXPECT_EQ(0x345u, mismatch);
    std::vector<uint8_t> read(kSector - 1);
    uint32_t length = kSector - 1;
    EXPECT_EQ(KEP_STATUS_NOT_ENOUGH_SPACE, KepReadFlashImage(handle_, read.data(), &length, nullptr));
    EXPECT_EQ(kSector, length);
}

// Without firmware the bit-banged road knows the flash only up to its first
// sector: a longer image is refused as too large for the flash before
// anything is erased or programmed (the plain and the shared write alike),
// where it used to be cut to that sector and reported written; the
// sector itself still lands byte for byte.
TEST_F(SivoSpiFlashTest, BitBangedWriteRefusesAnImageLongerThanTheFlashUntouched)
{
    struct Case {
        uint16_t device;
        bool shared;
    };
    for (const Case &c : {Case{kW26Device, false}, Case{kW26Device, true}, Case{kW27Device, false},
                          Case{kW27Device, true}}) {
        SCOPED_TRACE(std::to_string(c.device) + (c.shared ? " shared write" : " write"));
        TearDown();
        OpenBlank(c.device);
        debug_.reset();
        ASSERT_EQ(SIVO_FLASH_MODE_GLOBAL_BLANK, KepGetFlashMode(handle_));
        std::vector<uint8_t> image = ImageWithETrack(SimHostCurrent().adapters.at(0), 0x8004C0DEu);
        ASSERT_EQ(kFlashSize, image.size());
        auto write = [&](uint32_t Length) {
            return c.shared ? KepWriteSharedFlashImageEx(handle_, image.data(), Length, 0, nullptr)
                            : KepWriteFlashImage(handle_, image.data(), Length, nullptr);
        };
        for (uint32_t length : {kFlashSize, kSector + 1}) {
            SCOPED_TRACE(length);
            SimFlashClearTransactions(Device());
            EXPECT_EQ(KEP_STATUS_FLASH_TOO_SMALL, write(length));
            EXPECT_TRUE(Transactions().empty()); // no erase, no program
        }
        const std::vector<uint8_t> erased(kFlashSize, 0xFF);
        EXPECT_TRUE(Flash(0, kFlashSize) == erased);

        ASSERT_EQ(0u, write(kSector));
        EXPECT_TRUE(std::equal(image.begin(), image.begin() + kSector, Flash(0, kSector).begin()));
        EXPECT_TRUE(Flash(kSector, kFlashSize - kSector) == std::vector<uint8_t>(kFlashSize - kSector, 0xFF));
    }
}

// A blank adapter brought back with an image: the first sector by
// bit-banged SPI (all the bare chip allows; the whole image is refused
// there), which lets the SPI controller
// come up at the next start; then the whole image through the controller;
// then the adapter starts normally and reports the image's versions.
TEST_F(SivoSpiFlashTest, ABlankAdapterIsProgrammedAndThenStartsWithTheImagesVersions)
{
    constexpr uint32_t kETrack = 0x8004C0DEu;
    for (uint16_t device : {kW26Device, kW27Device}) {
        SCOPED_TRACE(device);
        TearDown();
        OpenBlank(device);
        debug_.reset();
        std::vector<uint8_t> image = ImageWithETrack(SimHostCurrent().adapters.at(0), kETrack);
        ASSERT_EQ(kFlashSize, image.size());
        ASSERT_EQ(SIVO_FLASH_MODE_GLOBAL_BLANK, KepGetFlashMode(handle_));
        EXPECT_EQ(KEP_STATUS_FLASH_TOO_SMALL, KepWriteFlashImage(handle_, image.data(), kFlashSize, nullptr));
        ASSERT_EQ(0u, KepWriteFlashImage(handle_, image.data(), kSector, nullptr));
        EXPECT_TRUE(std::equal(image.begin(), image.begin() + kSector, Flash(0, kSector).begin()));

        Reopen();
        ASSERT_EQ(SIVO_FLASH_MODE_BLANK, KepGetFlashMode(handle_));
        ASSERT_EQ(0u, KepWriteFlashImage(handle_, image.data(), kFlashSize, nullptr));
        EXPECT_EQ(image, Flash(0, kFlashSize));

        Reopen();
        ASSERT_EQ(SIVO_FLASH_MODE_NORMAL, KepGetFlashMode(handle_));
        EXPECT_EQ(1, hw_->adminq_running);
        uint32_t etrack = 0;
        ASSERT_EQ(0u, KepReadETrackId(handle_, &etrack));
        EXPECT_EQ(kETrack, etrack);
        uint16_t nvmVersion = 0;
        ASSERT_EQ(0u, KepReadEeprom16(handle_, SIM_FW100_SR_NVM_VERSION, &nvmVersion));
        EXPECT_EQ(static_cast<uint16_t>(image[2 * SIM_FW100_SR_NVM_VERSION] |
                                        image[2 * SIM_FW100_SR_NVM_VERSION + 1] << 8),
                  nvmVersion);
    }
}

} // namespace

namespace {

// The checksum TLV of an image's PFA is made good after the image was changed.
TEST_F(SivoSpiFlashTest, ImageChecksumTlvFollowsThePfa)
{
    Open();
    // The shadow-RAM layer checks PFA lengths against the size it reported.
    uint32_t words = 0;
    ASSERT_EQ(0u, KepGetEepromSize(handle_, &words));
    constexpr uint32_t kPfaWord = 0x100;
    struct Case {
        const char *Name;
        uint16_t Pointer;
        std::vector<uint16_t> Pfa;
        KEP_STATUS Status;
        uint16_t Checksum; // stored at the checksum TLV's data word
    };
    const std::vector<uint16_t> pfa = {8, 0x20, 2, 0x1111, 0x2222, 0x3F, 1, 0xDEAD};
    const uint16_t sum = static_cast<uint16_t>(8 + 0x20 + 2 + 0x1111 + 0x2222 + 0x3F + 1);
    const Case cases[] = {
        {"checksum TLV present", kPfaWord, pfa, KEP_SUCCESS, static_cast<uint16_t>(0xBABA - sum)},
        {"no checksum TLV", kPfaWord, {6, 0x20, 2, 0x1111, 0x2222, 0x0000}, KEP_STATUS_EEPROM_IMAGE_BAD, 0},
        {"PFA pointer not set", 0, pfa, KEP_STATUS_EEPROM_IMAGE_BAD, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<uint8_t> image(0x20000, 0xFF);
        auto put = [&image](uint32_t Word, uint16_t Value) {
            image[2 * Word] = static_cast<uint8_t>(Value);
            image[2 * Word + 1] = static_cast<uint8_t>(Value >> 8);
        };
        put(0, 0x0040); // the first shadow-RAM bank is the valid one
        put(0x40, c.Pointer);
        for (uint32_t i = 0; i < c.Pfa.size(); i++) {
            put(kPfaWord + i, c.Pfa[i]);
        }
        EXPECT_EQ(c.Status, _KepSivoUpdateChecksumInBuffer(handle_, image.data(), image.size()));
        if (c.Status == KEP_SUCCESS) {
            const uint32_t at = kPfaWord + 7;
            EXPECT_EQ(c.Checksum, static_cast<uint16_t>(image[2 * at] | image[2 * at + 1] << 8));
        }
    }
}

} // namespace
