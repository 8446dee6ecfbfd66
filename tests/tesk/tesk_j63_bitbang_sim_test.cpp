// Blank-flash programming of a simulated J63 by bit-banged SPI: a J63 whose
// erased flash not even its flash registers can read opens in global
// blank-flash mode with the bit-banged whole-flash operations; each SPI command reaches the chip on the lines of
// register 0x83110 and acts on the adapter's NVM file; the write-in-progress
// wait follows the chip's busy time; and a blank flash is erased,
// programmed, read and verified whole, equal to the image afterwards. Any
// other flash mode is refused before the register is touched.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device_i.h"
#include "devicegen_i.h"
#include "kepbringup.h"
#include "kepeeprom.h"
#include "kepflash.h"
#include "sim_device.h"
#include "sim_fw10_j63.h"
#include "sim_host.h"
#include "sim_spi_flash.h"
#include "tesk_i.h"
#include "tesk_init_test_host.h"
#include "tesk_j63_bitbang.h"
#include "tesk_j63_flash.h"
#include "tesk_opened_adapter.h"

namespace {

constexpr uint8_t kBlankBus = 0x61;  // a 1 MiB J63 flash, erased
constexpr uint8_t kSmallBus = 0x62;  // a 64 KiB J63 flash, erased
constexpr uint8_t kImageBus = 0x63;  // a J63 with its default image
constexpr uint8_t kRegistersBus = 0x64; // an erased 1 MiB flash its flash registers still serve
constexpr uint32_t kSector = 4096;
constexpr uint32_t kSmallFlash = 0x10000;

constexpr char kHost[] = "[host]\n"
                         "sysname = VMkernel\n"
                         "virtual_clock = yes\n"
                         "\n[adapter blank]\nfamily = 10g\nlocation = 0000:61:00.0\ndevice = 0x57AE\ndriver = teskn\n"
                         "flash_blank = global\n"
                         "\n[adapter small]\nfamily = 10g\nlocation = 0000:62:00.0\ndevice = 0x57AE\ndriver = teskn\n"
                         "flash_blank = global\nnvm_size = 0x10000\n"
                         "\n[adapter image]\nfamily = 10g\nlocation = 0000:63:00.0\ndevice = 0x57AE\ndriver = teskn\n"
                         "\n[adapter registers]\nfamily = 10g\nlocation = 0000:64:00.0\ndevice = 0x57AE\ndriver = teskn\n"
                         "flash_blank = yes\n";

std::vector<uint32_t> g_progress;
void Progress(uint32_t Percent) { g_progress.push_back(Percent); }

class TeskJ63BitBangSimTest : public TeskOnSimHost {
protected:
    TeskJ63BitBangSimTest() : TeskOnSimHost(kHost) {}
    static SimDevice *DeviceOn(uint8_t Bus)
    {
        for (const SimAdapter &adapter : SimHostCurrent().adapters) {
            if (adapter.bus == Bus) {
                return SimDeviceOf(adapter);
            }
        }
        return nullptr;
    }
    static std::vector<uint8_t> Flash(uint8_t Bus, uint32_t Offset, uint32_t Length)
    {
        std::vector<uint8_t> bytes(Length, 0);
        EXPECT_TRUE(SimDeviceReadNvm(DeviceOn(Bus), Offset, bytes.data(), Length));
        return bytes;
    }
    // The first bytes (at most four) of each SPI transaction the chip saw
    // since the last look, as hex text; status reads are left out.
    static std::vector<std::string> Commands(uint8_t Bus, uint32_t *StatusReads = nullptr)
    {
        std::vector<std::string> texts;
        uint32_t statusReads = 0;
        for (const auto &bytes : SimFlashTransactions(DeviceOn(Bus))) {
            if (bytes[0] == KEP_SPI_BIT_BANG_OP_READ_STATUS) {
                statusReads++;
                continue;
            }
            std::string text;
            for (uint8_t b : bytes) {
                char hex[4];
                snprintf(hex, sizeof(hex), "%s%02X", text.empty() ? "" : " ", b);
                text += hex;
            }
            texts.push_back(text);
        }
        SimFlashClearTransactions(DeviceOn(Bus));
        if (StatusReads != nullptr) {
            *StatusReads = statusReads;
        }
        return texts;
    }
    // The flash size that KepGetFlashSize reports from here on: the
    // probing of the flash registers knows only 4096 bytes in global blank
    // mode; the tests also run the road over a whole chip.
    static void FlashSizeIs(KEP_ADAPTER_HANDLE Handle, uint32_t Size)
    {
        _KepTeskGetAdapter(Handle)->FlashInfo.WindowSize = Size;
        _KepTeskGetInterface(Handle)->State.FlashKnown = true;
    }
};

std::vector<uint8_t> Pattern(uint32_t Length)
{
    std::vector<uint8_t> bytes(Length);
    for (uint32_t i = 0; i < Length; i++) {
        // Runs of 0xFF of several lengths between data bytes.
        bytes[i] = (i % 97) < 9 ? 0xFF : static_cast<uint8_t>(i * 7 + (i >> 8));
    }
    return bytes;
}

TEST_F(TeskJ63BitBangSimTest, AnErasedJ63OpensInGlobalBlankModeWithTheBitBangedOperations)
{
    struct Case {
        const char *Name;
        uint8_t Bus;
        uint32_t Mode;
        bool BitBanged;
    };
    const Case cases[] = {
        {"erased flash, nothing but the lines", kBlankBus, TESK_J63_FLASH_MODE_GLOBAL_BLANK, true},
        {"erased flash, the flash registers serve it", kRegistersBus, TESK_J63_FLASH_MODE_BLANK, false},
        {"default image", kImageBus, TESK_J63_FLASH_MODE_NORMAL, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TeskOpenedAdapter adapter(c.Bus);
        ASSERT_EQ(KEP_SUCCESS, adapter.Status);
        EXPECT_EQ(c.Mode, KepGetFlashMode(adapter.Handle));
        const KEP_ADAPTER_FUNCTION_TABLE &table = _KepTeskGetAdapter(adapter.Handle)->FunctionTable;
        EXPECT_EQ(c.BitBanged, table.ReadFlashImage == _KepJ63BitBangReadFlashImage);
        EXPECT_EQ(c.BitBanged, table.EraseFlashImage == _KepJ63BitBangEraseFlashImage);
        EXPECT_EQ(c.BitBanged, table.WriteFlashImage == _KepJ63BitBangWriteFlashImage);
        EXPECT_EQ(c.BitBanged, table.WriteSharedFlashImageEx == _KepJ63BitBangWriteSharedFlashImageEx);
        EXPECT_EQ(c.BitBanged, table.VerifyFlash == _KepJ63BitBangVerifyFlash);
    }
}

TEST_F(TeskJ63BitBangSimTest, CommandsActOnTheChipThroughItsLines)
{
    TeskOpenedAdapter adapter(kBlankBus);
    ASSERT_EQ(KEP_SUCCESS, adapter.Status);
    const KEP_ADAPTER_HANDLE h = adapter.Handle;
    FlashSizeIs(h, SIM_FW10_J63_FLASH_BYTES);
    (void)Commands(kBlankBus);

    // Write enable sets the chip's latch, which its status register shows.
    uint8_t status = 0xFF;
    ASSERT_EQ(KEP_SUCCESS, _KepJ63BitBangSendCommandReadStatusRegister(h, &status));
    EXPECT_EQ(0x00u, status);
    ASSERT_EQ(KEP_SUCCESS, _KepJ63BitBangSendCommandWriteEnable(h));
    ASSERT_EQ(KEP_SUCCESS, _KepJ63BitBangSendCommandReadStatusRegister(h, &status));
    EXPECT_EQ(0x02u, status);
    EXPECT_EQ((std::vector<std::string>{"06"}), Commands(kBlankBus));

    // A page program lands in the NVM file, and reads back over the lines.
    const uint8_t data[4] = {0x5A, 0x00, 0xC3, 0x81};
    ASSERT_EQ(KEP_SUCCESS, _KepJ63BitBangProgramBuffer(h, 0x23456, data, sizeof(data)));
    EXPECT_EQ((std::vector<std::string>{"06", "02 02 34 56"}), Commands(kBlankBus));
    EXPECT_EQ(std::vector<uint8_t>(data, data + 4), Flash(kBlankBus, 0x23456, 4));
    uint8_t back[6] = {};
    ASSERT_EQ(KEP_SUCCESS, _KepJ63BitBangRead(h, 0x23455, back, sizeof(back)));
    EXPECT_EQ((std::vector<uint8_t>{0xFF, 0x5A, 0x00, 0xC3, 0x81, 0xFF}), std::vector<uint8_t>(back, back + 6));
    EXPECT_EQ((std::vector<std::string>{"03 02 34 55"}), Commands(kBlankBus));
    // Programming only clears bits.
    const uint8_t over[4] = {0xFF, 0xFF, 0x3C, 0xFF};
    ASSERT_EQ(KEP_SUCCESS, _KepJ63BitBangProgramBuffer(h, 0x23456, over, sizeof(over)));
    EXPECT_EQ((std::vector<uint8_t>{0x5A, 0x00, 0x00, 0x81}), Flash(kBlankBus, 0x23456, 4));

    // Erases: a 4 KB subsector, the whole chip, and the sizes refused.
    ASSERT_EQ(KEP_SUCCESS, _KepJ63BitBangProgramBuffer(h, 0x1000, data, sizeof(data)));
    (void)Commands(kBlankBus);
    ASSERT_EQ(KEP_SUCCESS, _KepJ63BitBangErase(h, 0x1000, kSector));
    EXPECT_EQ((std::vector<std::string>{"06", "20 00 10 00"}), Commands(kBlankBus));
    EXPECT_EQ(std::vector<uint8_t>(4, 0xFF), Flash(kBlankBus, 0x1000, 4));
    EXPECT_EQ((std::vector<uint8_t>{0x5A, 0x00, 0x00, 0x81}), Flash(kBlankBus, 0x23456, 4)); // another subsector
    ASSERT_EQ(KEP_SUCCESS, _KepJ63BitBangErase(h, 0, SIM_FW10_J63_FLASH_BYTES));
    EXPECT_EQ((std::vector<std::string>{"06", "60"}), Commands(kBlankBus));
    EXPECT_EQ(std::vector<uint8_t>(4, 0xFF), Flash(kBlankBus, 0x23456, 4));
    struct Refused {
        const char *Name;
        uint32_t Address, Size;
        KEP_STATUS Status;
    };
    const Refused refused[] = {
        {"more than a subsector, less than the flash", 0, 2 * kSector, KEP_STATUS_NOT_SUPPORTED_IN_MODE},
        {"unaligned", 0x800, kSector, KEP_INVALID_PARAMETER},
        {"past 24 bits", 0x1000000, kSector, KEP_INVALID_PARAMETER},
    };
    for (const Refused &r : refused) {
        SCOPED_TRACE(r.Name);
        EXPECT_EQ(r.Status, _KepJ63BitBangErase(h, r.Address, r.Size));
        EXPECT_TRUE(Commands(kBlankBus).empty());
    }
}

TEST_F(TeskJ63BitBangSimTest, TheWaitFollowsTheChipsBusyTime)
{
    SetFault("blank.flash_busy", "5");
    TeskOpenedAdapter adapter(kBlankBus);
    ASSERT_EQ(KEP_SUCCESS, adapter.Status);
    (void)Commands(kBlankBus);
    const uint8_t data[2] = {0x12, 0x34};
    ASSERT_EQ(KEP_SUCCESS, _KepJ63BitBangProgramBuffer(adapter.Handle, 0x40, data, sizeof(data)));
    uint32_t statusReads = 0;
    EXPECT_EQ((std::vector<std::string>{"06", "02 00 00 40"}), Commands(kBlankBus, &statusReads));
    EXPECT_EQ(6u, statusReads); // five busy, then done
    EXPECT_EQ(std::vector<uint8_t>(data, data + 2), Flash(kBlankBus, 0x40, 2));
}

// The whole-flash operations over the flash size the adapter reports: the
// 4 KB that global blank mode knows on a 1 MiB chip, and a whole 64 KiB chip.
TEST_F(TeskJ63BitBangSimTest, ABlankFlashIsProgrammedReadAndVerifiedWhole)
{
    struct Case {
        const char *Name;
        uint8_t Bus;
        uint32_t FlashSize;
        uint32_t ChipSize;
        std::vector<uint8_t> Image;
    };
    const std::string flash = SimFw10J63BuildFlash(SimHostCurrent().adapters.at(0));
    const Case cases[] = {
        {"first sector of the default image", kBlankBus, kSector, SIM_FW10_J63_FLASH_BYTES,
         std::vector<uint8_t>(flash.begin(), flash.begin() + kSector)},
        {"a whole 64 KiB chip", kSmallBus, kSmallFlash, kSmallFlash, Pattern(kSmallFlash)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TeskOpenedAdapter adapter(c.Bus);
        ASSERT_EQ(KEP_SUCCESS, adapter.Status);
        const KEP_ADAPTER_HANDLE h = adapter.Handle;
        ASSERT_EQ(TESK_J63_FLASH_MODE_GLOBAL_BLANK, KepGetFlashMode(h));
        FlashSizeIs(h, c.FlashSize);
        std::vector<uint8_t> image = c.Image;

        // An image longer than the flash is refused before the chip is touched.
        std::vector<uint8_t> longer(c.FlashSize + 1, 0x00);
        (void)Commands(c.Bus);
        EXPECT_EQ(KEP_STATUS_FLASH_TOO_SMALL,
                  KepWriteFlashImage(h, longer.data(), static_cast<uint32_t>(longer.size()), nullptr));
        EXPECT_TRUE(Commands(c.Bus).empty());

        g_progress.clear();
        ASSERT_EQ(KEP_SUCCESS, KepWriteFlashImage(h, image.data(), c.FlashSize, Progress));
        EXPECT_EQ(image, Flash(c.Bus, 0, c.FlashSize));
        EXPECT_EQ(std::vector<uint8_t>(c.ChipSize - c.FlashSize, 0xFF),
                  Flash(c.Bus, c.FlashSize, c.ChipSize - c.FlashSize));
        ASSERT_FALSE(g_progress.empty());
        EXPECT_EQ(0u, g_progress.front());
        EXPECT_LT(g_progress.back(), 100u);
        EXPECT_GE(g_progress.back(), 99u);
        // Every program was preceded by a write enable.
        const std::vector<std::string> commands = Commands(c.Bus);
        for (size_t i = 0; i < commands.size(); i++) {
            if (commands[i].rfind("02", 0) == 0) {
                EXPECT_TRUE(i > 0 && commands[i - 1] == "06") << commands[i];
            }
        }

        std::vector<uint8_t> read(c.FlashSize, 0);
        uint32_t length = c.FlashSize - 1;
        EXPECT_EQ(KEP_STATUS_NOT_ENOUGH_SPACE, KepReadFlashImage(h, read.data(), &length, nullptr));
        EXPECT_EQ(c.FlashSize, length);
        ASSERT_EQ(KEP_SUCCESS, KepReadFlashImage(h, read.data(), &length, nullptr));
        EXPECT_EQ(image, read);

        uint32_t mismatch = 0xFFFFFFFF;
        EXPECT_EQ(KEP_SUCCESS, KepVerifyFlash(h, 0, image.data(), c.FlashSize, &mismatch, nullptr));
        image[70] ^= 0x10;
        EXPECT_EQ(KEP_STATUS_FLASH_IMAGE_BAD, KepVerifyFlash(h, 0, image.data(), c.FlashSize, &mismatch, nullptr));
        EXPECT_EQ(70u, mismatch);
        EXPECT_EQ(KEP_STATUS_FLASH_IMAGE_BAD,
                  KepVerifyFlash(h, 0, image.data(), c.FlashSize - 1, &mismatch, nullptr));

        ASSERT_EQ(KEP_SUCCESS, KepEraseFlashImage(h));
        EXPECT_EQ(std::vector<uint8_t>(c.ChipSize, 0xFF), Flash(c.Bus, 0, c.ChipSize));
    }
}

// Arguments are checked first, then the mode: outside global blank-flash
// mode every whole-flash operation refuses without touching the register.
TEST_F(TeskJ63BitBangSimTest, WholeFlashOperationsBelongToGlobalBlankModeOnly)
{
    TeskOpenedAdapter adapter(kImageBus);
    ASSERT_EQ(KEP_SUCCESS, adapter.Status);
    const KEP_ADAPTER_HANDLE h = adapter.Handle;
    TESK_J63_NVM_FACTS &facts = _KepTeskGetInterface(h)->State.J63Nvm;
    std::vector<uint8_t> image(kSector, 0x11);
    uint32_t length = kSector;
    uint32_t mismatch = 0;
    for (bool blank : {false, true}) {
        SCOPED_TRACE(blank ? "blank flash" : "normal");
        facts.BlankFlashDetected = blank;
        ASSERT_EQ(blank ? TESK_J63_FLASH_MODE_BLANK : TESK_J63_FLASH_MODE_NORMAL, _KepJ63GetFlashMode(h));
        (void)Commands(kImageBus);
        EXPECT_EQ(KEP_STATUS_FEATURE_NOT_ENABLED, _KepJ63BitBangWriteFlashImage(h, image.data(), kSector, nullptr));
        EXPECT_EQ(KEP_STATUS_FEATURE_NOT_ENABLED, _KepJ63BitBangReadFlashImage(h, image.data(), &length, nullptr));
        EXPECT_EQ(KEP_STATUS_FEATURE_NOT_ENABLED, _KepJ63BitBangEraseFlashImage(h));
        EXPECT_EQ(KEP_STATUS_FEATURE_NOT_ENABLED,
                  _KepJ63BitBangVerifyFlash(h, 0, image.data(), kSector, &mismatch, nullptr));
        EXPECT_EQ(KEP_INVALID_PARAMETER, _KepJ63BitBangWriteFlashImage(h, nullptr, kSector, nullptr));
        EXPECT_EQ(KEP_INVALID_PARAMETER, _KepJ63BitBangWriteFlashImage(h, image.data(), 0, nullptr));
        EXPECT_EQ(KEP_INVALID_PARAMETER, _KepJ63BitBangReadFlashImage(h, image.data(), nullptr, nullptr));
        EXPECT_EQ(KEP_INVALID_PARAMETER, _KepJ63BitBangVerifyFlash(h, 0, image.data(), 0, &mismatch, nullptr));
        EXPECT_EQ(KEP_INVALID_PARAMETER, _KepJ63BitBangVerifyFlash(h, 0, image.data(), kSector, nullptr, nullptr));
        EXPECT_TRUE(Commands(kImageBus).empty());
    }
    facts.BlankFlashDetected = false;
    EXPECT_EQ(std::vector<uint8_t>(1, 0x40), Flash(kImageBus, 0, 1)); // the image is as it was
}

} // namespace

namespace {

// A blank J63 programmed whole by bit-banged SPI with the default image
// (over a flash size that covers the chip: without firmware the module
// itself knows only the first 4 KB) starts normally at its next opening
// and reports the image's versions.
TEST_F(TeskJ63BitBangSimTest, ABlankJ63ProgrammedWithAnImageStartsWithItsVersions)
{
    const SimAdapter &blank = SimHostCurrent().adapters.at(0);
    const std::string flash = SimFw10J63BuildFlash(blank);
    std::vector<uint8_t> image(flash.begin(), flash.begin() + SIM_FW10_J63_FLASH_BYTES);
    {
        TeskOpenedAdapter adapter(kBlankBus);
        ASSERT_EQ(KEP_SUCCESS, adapter.Status);
        ASSERT_EQ(TESK_J63_FLASH_MODE_GLOBAL_BLANK, KepGetFlashMode(adapter.Handle));
        FlashSizeIs(adapter.Handle, SIM_FW10_J63_FLASH_BYTES);
        ASSERT_EQ(KEP_SUCCESS, KepWriteFlashImage(adapter.Handle, image.data(), SIM_FW10_J63_FLASH_BYTES, nullptr));
    }
    EXPECT_TRUE(image == Flash(kBlankBus, 0, SIM_FW10_J63_FLASH_BYTES));

    TeskOpenedAdapter adapter(kBlankBus);
    ASSERT_EQ(KEP_SUCCESS, adapter.Status);
    EXPECT_EQ(TESK_J63_FLASH_MODE_NORMAL, KepGetFlashMode(adapter.Handle));
    char text[64] = {};
    ASSERT_EQ(KEP_SUCCESS, KepGetNvmVersionString(adapter.Handle, text));
    EXPECT_STREQ("1.30 MAP1.10", text);
    uint32_t etrack = 0;
    ASSERT_EQ(KEP_SUCCESS, KepReadETrackId(adapter.Handle, &etrack));
    EXPECT_EQ(kSimFw10J63Factory.eTrack, etrack);
}

} // namespace

namespace {

// Without firmware the adapter knows its flash only up to the first 4 KB:
// a whole image is refused as too large before anything is erased (rather
// than cut to 4 KB and reported written), and the first sector itself is
// programmed byte for byte.
TEST_F(TeskJ63BitBangSimTest, GlobalBlankModeKnowsTheFirstSectorOnly)
{
    TeskOpenedAdapter adapter(kBlankBus);
    ASSERT_EQ(KEP_SUCCESS, adapter.Status);
    const KEP_ADAPTER_HANDLE h = adapter.Handle;
    ASSERT_EQ(TESK_J63_FLASH_MODE_GLOBAL_BLANK, KepGetFlashMode(h));
    uint32_t size = 0;
    ASSERT_EQ(KEP_SUCCESS, KepGetFlashSize(h, &size));
    EXPECT_EQ(kSector, size);
    const std::string flash = SimFw10J63BuildFlash(SimHostCurrent().adapters.at(0));
    std::vector<uint8_t> image(flash.begin(), flash.begin() + SIM_FW10_J63_FLASH_BYTES);
    (void)Commands(kBlankBus);
    EXPECT_EQ(KEP_STATUS_FLASH_TOO_SMALL, KepWriteFlashImage(h, image.data(), SIM_FW10_J63_FLASH_BYTES, nullptr));
    EXPECT_TRUE(Commands(kBlankBus).empty());
    EXPECT_TRUE(Flash(kBlankBus, 0, SIM_FW10_J63_FLASH_BYTES) == std::vector<uint8_t>(SIM_FW10_J63_FLASH_BYTES, 0xFF));
    ASSERT_EQ(KEP_SUCCESS, KepWriteFlashImage(h, image.data(), kSector, nullptr));
    EXPECT_TRUE(Flash(kBlankBus, 0, kSector) == std::vector<uint8_t>(image.begin(), image.begin() + kSector));
}

} // namespace
