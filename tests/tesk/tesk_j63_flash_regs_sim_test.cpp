// The J63 flash register path and flash discovery on a simulated J63 opened
// through the public entry point: the size each flash is found to have, in
// each flash mode; register reads equal to the flash; sector erase and
// write, whole-image writes and the MAC-address write in blank flash; the
// Shadow RAM checksum; retries of failed operations; waits for a flash
// that never gets idle, timed on the virtual clock; and refusals that
// leave the flash as it was.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "debug_capture.h"
#include "device_i.h"
#include "devicegen_i.h"
#include "kepbringup.h"
#include "kepbytes.h"
#include "kepeeprom.h"
#include "kepflash.h"
#include "kepos_system.h"
#include "os_state_fixture.h"
#include "sim_control.h"
#include "sim_fw10_j63.h"
#include "sim_host_fixture.h"
#include "tesk_i.h"
#include "tesk_j63_flash.h"
#include "tesk_j63_flash_regs.h"
#include "tesk_opened_adapter.h"

namespace {

constexpr uint8_t kBus = 0x61;
constexpr uint32_t kAllDebug = 0xFFFFFFFFu;
constexpr uint32_t kMiB = 0x100000u;
constexpr uint32_t kSector = 4096u;
constexpr uint64_t kWaitLimitNs = 500000ull * 1000ull;

enum class Mode { Normal, Debug, Blank };

std::string HostText(uint32_t NvmSize)
{
    char size[32];
    std::snprintf(size, sizeof(size), "0x%X", NvmSize);
    return std::string("[host]\nsysname = VMkernel\nvirtual_clock = yes\n\n[adapter j63]\nfamily = 10g\n"
                       "location = 0000:61:00.0\ndevice = 0x57AE\ndriver = teskn\nnvm_size = ") +
           size + "\n";
}

std::vector<uint8_t> ReadFile(const std::string &Path)
{
    std::ifstream in(Path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string &Path, const std::string &Bytes)
{
    std::ofstream out(Path, std::ios::binary | std::ios::trunc);
    out << Bytes;
}

size_t Count(const std::string &Text, const std::string &Part)
{
    size_t n = 0;
    for (size_t at = Text.find(Part); at != std::string::npos; at = Text.find(Part, at + 1)) {
        ++n;
    }
    return n;
}

// The addresses the discovery probed, in order.
std::vector<uint32_t> Probes(const std::string &Text)
{
    const std::string mark = "_KepJ63DiscoverFlashSize (0x";
    std::vector<uint32_t> probes;
    for (size_t at = Text.find(mark); at != std::string::npos; at = Text.find(mark, at + 1)) {
        probes.push_back(static_cast<uint32_t>(std::strtoul(Text.c_str() + at + mark.size(), nullptr, 16)));
    }
    return probes;
}

std::vector<uint8_t> Pattern(uint32_t Length, uint32_t Seed)
{
    std::vector<uint8_t> bytes(Length);
    for (uint32_t i = 0; i < Length; i++) {
        bytes[i] = static_cast<uint8_t>((i * 7u + Seed) ^ (i >> 8));
    }
    return bytes;
}

class TeskJ63FlashRegsSimTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        adapter_.reset();
        log_.reset();
        ExitOsStateForTest();
        SimClockUseVirtual(false);
        host_.reset();
    }

    // A host with one J63 whose flash has NvmSize bytes: its default image,
    // the image with the flash-mode byte set (debug), or erased (blank);
    // the adapter opened on it. Image: the default image of that size.
    void Open(uint32_t NvmSize, Mode FlashMode, std::vector<uint8_t> *Image = nullptr, const char *FaultName = nullptr,
              const char *FaultValue = nullptr)
    {
        adapter_.reset();
        log_.reset();
        ExitOsStateForTest();
        host_ = std::make_unique<TempSimHost>(HostText(NvmSize));
        ASSERT_TRUE(host_->Ok()) << host_->Error();
        KepResetLayerStateForTest();
        SimClockUseVirtual(true);
        ASSERT_EQ(0u, KepInitializeOsEx(0x01000001u));
        {
            TeskOpenedAdapter first(kBus);
            ASSERT_EQ(KEP_SUCCESS, first.Status);
        }
        if (Image != nullptr) {
            *Image = Flash();
        }
        if (FlashMode == Mode::Blank) {
            WriteFile(NvmPath(), std::string(NvmSize, '\xFF'));
        } else if (FlashMode == Mode::Debug) {
            WriteFile(host_->Directory() + "/state/j63/registers.txt", "0xB6138 = 0x2\n");
        }
        ExitOsStateForTest();
        if (FaultName != nullptr) {
            std::string error;
            ASSERT_TRUE(host_->SetFault(std::string("j63.") + FaultName, FaultValue, &error)) << error;
        }
        host_->Reload();
        KepResetLayerStateForTest();
        ASSERT_EQ(0u, KepInitializeOsEx(0x01000001u));
        log_ = std::make_unique<DebugCapture>(kAllDebug);
        adapter_ = std::make_unique<TeskOpenedAdapter>(kBus);
        ASSERT_EQ(KEP_SUCCESS, adapter_->Status);
    }

    std::string NvmPath() const { return host_->Directory() + "/state/j63/nvm.bin"; }
    std::vector<uint8_t> Flash() const { return ReadFile(NvmPath()); }
    KEP_ADAPTER_HANDLE Handle() const { return adapter_->Handle; }

    // The debug log from the last opening of the adapter on; From: the
    // part after the first From characters.
    std::string Log(size_t From = 0) const
    {
        const std::string text = log_->Text();
        return From < text.size() ? text.substr(From) : std::string();
    }

    std::unique_ptr<TempSimHost> host_;
    std::unique_ptr<DebugCapture> log_;
    std::unique_ptr<TeskOpenedAdapter> adapter_;
};

TEST_F(TeskJ63FlashRegsSimTest, DiscoveryFindsTheSizeOfEachFlash)
{
    struct Case {
        const char *Name;
        uint32_t NvmSize;
        Mode FlashMode;
        uint32_t Expected;
        uint32_t Reported; // KepGetFlashMode
    };
    const Case cases[] = {
        {"normal, 1 MiB", kMiB, Mode::Normal, kMiB, TESK_J63_FLASH_MODE_NORMAL},
        {"normal, 4 MiB", 4 * kMiB, Mode::Normal, 4 * kMiB, TESK_J63_FLASH_MODE_NORMAL},
        {"normal, 16 MiB", 16 * kMiB, Mode::Normal, 16 * kMiB, TESK_J63_FLASH_MODE_NORMAL},
        {"debug, 2 MiB", 2 * kMiB, Mode::Debug, 2 * kMiB, TESK_J63_FLASH_MODE_DEBUG},
        {"blank, 512 KiB", kMiB / 2, Mode::Blank, kMiB / 2, TESK_J63_FLASH_MODE_BLANK},
        {"blank, 4 MiB", 4 * kMiB, Mode::Blank, 4 * kMiB, TESK_J63_FLASH_MODE_BLANK},
        {"blank, one sector", kSector, Mode::Blank, 0, TESK_J63_FLASH_MODE_BLANK},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Open(c.NvmSize, c.FlashMode);
        EXPECT_EQ(c.Reported, KepGetFlashMode(Handle()));
        uint32_t size = 0xDEAD;
        EXPECT_EQ(KEP_SUCCESS, KepGetFlashSize(Handle(), &size));
        EXPECT_EQ(c.Expected, size);
        uint16_t id = 0;
        EXPECT_EQ(KEP_SUCCESS, KepGetFlashId(Handle(), &id));
        EXPECT_EQ(0xFAFAu, id);
        const std::string text = Log();
        char line[64];
        std::snprintf(line, sizeof(line), "Estimated flash size: 0x%X\n", c.Expected);
        EXPECT_NE(std::string::npos, text.find(line)) << text;
        const std::vector<uint32_t> probes = Probes(text);
        ASSERT_GE(probes.size(), 12u);
        EXPECT_EQ(0x800000u, probes[0]);
        if (c.Expected == 0) {
            EXPECT_EQ(kSector, probes[11]);
        }
        if (c.NvmSize == 4 * kMiB && c.FlashMode == Mode::Normal) {
            const std::vector<uint32_t> expected = {0x800000, 0x400000, 0x200000, 0x300000, 0x380000, 0x3C0000,
                                                    0x3E0000, 0x3F0000, 0x3F8000, 0x3FC000, 0x3FE000, 0x3FF000};
            EXPECT_EQ(expected, std::vector<uint32_t>(probes.begin(), probes.begin() + 12));
        }
        // The discovery gave the flash back.
        EXPECT_FALSE(_KepTeskGetInterface(Handle())->State.J63Flash.FlashOwned);
    }
}

// The inventory reads the netlist of the running image through the size
// the discovery found.
TEST_F(TeskJ63FlashRegsSimTest, TheNetlistVersionIsReadOnTheDiscoveredFlash)
{
    Open(2 * kMiB, Mode::Normal);
    char text[64] = {};
    ASSERT_EQ(KEP_SUCCESS, KepGetNetlistVersion(Handle(), nullptr, 0, text));
    EXPECT_EQ(SimFw10J63NetlistVersionText(kSimFw10J63Factory), text);
}

TEST_F(TeskJ63FlashRegsSimTest, RegisterReadsEqualTheFlash)
{
    Open(kMiB, Mode::Debug);
    const std::vector<uint8_t> flash = Flash();
    ASSERT_EQ(kMiB, flash.size());
    // The debug mode probes the size once, on the first question.
    uint32_t size = 0;
    ASSERT_EQ(KEP_SUCCESS, KepGetFlashSize(Handle(), &size));
    ASSERT_EQ(KEP_SUCCESS, KepGetFlashSize(Handle(), &size));
    EXPECT_EQ(kMiB, size);
    EXPECT_EQ(1u, Count(Log(), "Flash size updated to: 0x100000 (debug mode ON).\n"));
    for (uint32_t offset : {0u, 0x7Eu, 0x400u, 0x20004u, 0xE0000u, kMiB - 4}) {
        SCOPED_TRACE(offset);
        uint8_t b = 0;
        uint16_t w = 0;
        uint32_t d = 0;
        ASSERT_EQ(KEP_SUCCESS, KepReadFlash8(Handle(), offset + 1, &b));
        EXPECT_EQ(flash[offset + 1], b);
        ASSERT_EQ(KEP_SUCCESS, KepReadFlash16(Handle(), offset + 2, &w));
        EXPECT_EQ(KepGetLe16(&flash[offset + 2]), w);
        ASSERT_EQ(KEP_SUCCESS, KepReadFlash32(Handle(), offset & ~3u, &d));
        EXPECT_EQ(KepGetLe32(&flash[offset & ~3u]), d);
    }
    uint8_t block[64] = {};
    ASSERT_EQ(KEP_SUCCESS, _KepJ63ReadFlashDwords(Handle(), 0x20040, block, sizeof(block)));
    EXPECT_EQ(std::vector<uint8_t>(flash.begin() + 0x20040, flash.begin() + 0x20080),
              std::vector<uint8_t>(block, block + 64));

    struct Refusal {
        const char *Name;
        KEP_STATUS (*Read)(KEP_ADAPTER_HANDLE);
        KEP_STATUS Status;
    };
    static uint8_t buffer[64];
    const Refusal refusals[] = {
        {"16 bits at an odd offset",
         [](KEP_ADAPTER_HANDLE h) {
             uint16_t v = 0;
             return _KepJ63ReadFlash16ByRegisters(h, 3, &v);
         },
         KEP_INVALID_PARAMETER},
        {"32 bits at offset 2",
         [](KEP_ADAPTER_HANDLE h) {
             uint32_t v = 0;
             return _KepJ63ReadFlash32ByRegisters(h, 2, &v);
         },
         KEP_INVALID_PARAMETER},
        {"64 bytes across a block", [](KEP_ADAPTER_HANDLE h) { return _KepJ63ReadFlashDwords(h, 0x30, buffer, 64); },
         KEP_INVALID_PARAMETER},
        {"a part of a word", [](KEP_ADAPTER_HANDLE h) { return _KepJ63ReadFlashDwords(h, 0, buffer, 6); },
         KEP_INVALID_PARAMETER},
        {"no buffer", [](KEP_ADAPTER_HANDLE h) { return _KepJ63ReadFlashDwords(h, 0, nullptr, 4); },
         KEP_INVALID_PARAMETER},
        {"past the flash",
         [](KEP_ADAPTER_HANDLE h) {
             uint32_t v = 0;
             return _KepJ63ReadFlash32ByRegisters(h, kMiB, &v);
         },
         KEP_STATUS_FLASH_READ_FAILED},
    };
    for (const Refusal &r : refusals) {
        SCOPED_TRACE(r.Name);
        const size_t mark = Log().size();
        EXPECT_EQ(r.Status, r.Read(Handle()));
        if (r.Status == KEP_STATUS_FLASH_READ_FAILED) {
            const std::string text = Log(mark);
            EXPECT_EQ(4u, Count(text, "ERROR: Read flash dword failed (Offset: 0x100000).\n")) << text;
            EXPECT_EQ(1u, Count(text, "Maximum read trials achieved\n"));
        }
    }
}

TEST_F(TeskJ63FlashRegsSimTest, SectorsAndImagesAreWrittenInBlankFlash)
{
    std::vector<uint8_t> image;
    Open(kMiB, Mode::Blank, &image);
    ASSERT_EQ(TESK_J63_FLASH_MODE_BLANK, KepGetFlashMode(Handle()));
    ASSERT_EQ(kMiB, image.size());

    // One sector written, read back and erased again.
    const std::vector<uint8_t> pattern = Pattern(kSector, 5);
    ASSERT_EQ(KEP_SUCCESS, _KepJ63SpiWriteFlashSector(Handle(), 5, pattern.data(), kSector));
    std::vector<uint8_t> flash = Flash();
    EXPECT_EQ(pattern, std::vector<uint8_t>(flash.begin() + 5 * kSector, flash.begin() + 6 * kSector));
    std::vector<uint8_t> back(kSector, 0);
    uint32_t length = kSector;
    ASSERT_EQ(KEP_SUCCESS, _KepJ63SpiReadFlashSector(Handle(), 5, back.data(), &length));
    EXPECT_EQ(pattern, back);
    ASSERT_EQ(KEP_SUCCESS, _KepJ63SpiEraseFlashSector(Handle(), 5));
    EXPECT_EQ(std::vector<uint8_t>(kMiB, 0xFF), Flash());

    // Out of the flash, or too short: refused, nothing written.
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepJ63SpiEraseFlashSector(Handle(), kMiB / kSector));
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepJ63SpiWriteFlashSector(Handle(), kMiB / kSector, pattern.data(), kSector));
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepJ63SpiWriteFlashSector(Handle(), 1, pattern.data(), kSector - 1));
    length = kSector - 1;
    EXPECT_EQ(KEP_STATUS_FLASH_READ_FAILED, _KepJ63SpiReadFlashSector(Handle(), 1, back.data(), &length));
    std::vector<uint8_t> tooLarge(kMiB + kSector, 0x00);
    EXPECT_EQ(KEP_INVALID_PARAMETER, KepWriteFlashImage(Handle(), tooLarge.data(), kMiB + kSector, nullptr));
    EXPECT_EQ(std::vector<uint8_t>(kMiB, 0xFF), Flash());

    // The whole image; its erased blocks are not written.
    uint32_t erasedBlock = 0;
    for (uint32_t at = 64; at < kMiB && erasedBlock == 0; at += 64) {
        bool erased = true;
        for (uint32_t i = 0; i < 64; i++) {
            erased = erased && image[at + i] == 0xFF;
        }
        erasedBlock = erased ? at : 0;
    }
    ASSERT_NE(0u, erasedBlock);
    static uint32_t lastProgress = 0;
    lastProgress = 0;
    {
        const size_t mark = Log().size();
        ASSERT_EQ(KEP_SUCCESS,
                  KepWriteFlashImage(Handle(), image.data(), kMiB, [](uint32_t percent) { lastProgress = percent; }));
        const std::string text = Log(mark);
        EXPECT_EQ(1u, Count(text, "Write flash: offset 0x0, size 64B.\n"));
        char line[64];
        std::snprintf(line, sizeof(line), "Write flash: offset 0x%X, size 64B.\n", erasedBlock);
        EXPECT_EQ(0u, Count(text, line));
        EXPECT_EQ(1u, Count(text, "Flash write done.\n"));
    }
    EXPECT_EQ(100u, lastProgress);
    EXPECT_EQ(image, Flash());

    // A flash that holds an image takes a new one whole when its MAC
    // addresses are not to be kept.
    std::vector<uint8_t> second = image;
    second[0x20010] = 0x5A;
    ASSERT_EQ(KEP_SUCCESS, KepWriteFlashImageEx(Handle(), second.data(), kMiB, TESK_J63_SPI_WRITE_NO_MAC_PRESERVE,
                                                nullptr));
    EXPECT_EQ(second, Flash());
}

TEST_F(TeskJ63FlashRegsSimTest, ChecksumAndMacAddressInBlankFlash)
{
    std::vector<uint8_t> image;
    Open(kMiB, Mode::Blank, &image);
    ASSERT_EQ(KEP_SUCCESS, KepWriteFlashImageEx(Handle(), image.data(), kMiB, TESK_J63_SPI_WRITE_NO_MAC_PRESERVE,
                                                nullptr));
    uint16_t checksum = 0;
    ASSERT_EQ(KEP_SUCCESS, _KepJ63SpiCalculateChecksum(Handle(), &checksum));
    EXPECT_EQ(KepGetLe16(&image[2 * SIM_FW10_J63_SR_CHECKSUM]), checksum);

    // A changed word, then the checksum written for it.
    std::vector<uint8_t> sector(image.begin(), image.begin() + kSector);
    sector[2 * SIM_FW10_J63_SR_ETRACK_LOW] ^= 0x11;
    ASSERT_EQ(KEP_SUCCESS, _KepJ63SpiWriteFlashSector(Handle(), 0, sector.data(), kSector));
    ASSERT_EQ(KEP_SUCCESS, KepUpdateEepromChecksum(Handle()));
    std::vector<uint8_t> flash = Flash();
    std::vector<uint16_t> words(SIM_FW10_J63_SR_WORDS);
    for (uint32_t i = 0; i < SIM_FW10_J63_SR_WORDS; i++) {
        words[i] = KepGetLe16(&flash[2 * i]);
    }
    EXPECT_EQ(SimFw10J63Checksum(words.data(), SIM_FW10_J63_SR_WORDS), words[SIM_FW10_J63_SR_CHECKSUM]);
    EXPECT_NE(KepGetLe16(&image[2 * SIM_FW10_J63_SR_CHECKSUM]), words[SIM_FW10_J63_SR_CHECKSUM]);

    // A LAN MAC address written into its place in the PFA.
    const uint32_t kLan = 0;
    uint32_t word = 0;
    ASSERT_EQ(KEP_SUCCESS, _KepJ63GetMacAddressOffset(Handle(), kLan, 1, &word, nullptr, 0));
    uint8_t mac[6] = {0x00, 0x1B, 0x21, 0xAB, 0xCD, 0xEF};
    ASSERT_EQ(KEP_SUCCESS, KepWriteMacAddressByIndex(Handle(), kLan, mac, 1));
    flash = Flash();
    EXPECT_EQ(std::vector<uint8_t>(mac, mac + 6), std::vector<uint8_t>(flash.begin() + 2 * word,
                                                                     flash.begin() + 2 * word + 6));
    // The types the flash keeps no address of are refused.
    EXPECT_EQ(KEP_INVALID_PARAMETER, KepWriteMacAddressByIndex(Handle(), 1, mac, 0));
    EXPECT_EQ(flash, Flash());
}

// The register operations run on a J63 in any flash mode; in the normal
// mode the flash size is found through the firmware, so the switches of
// the flash registers count only the operations of the test.
TEST_F(TeskJ63FlashRegsSimTest, FailedOperationsAreTriedFourTimes)
{
    struct Case {
        const char *Name;
        const char *Errors; // flash_cmd_error
        KEP_STATUS (*Run)(KEP_ADAPTER_HANDLE);
        KEP_STATUS Status;
        const char *Retry;
        size_t Retries;
        const char *Last;
        bool Writes; // the bytes at 0x100 programmed with kData
    };
    static const uint8_t kData[4] = {0x12, 0x34, 0x56, 0x78};
    const Case cases[] = {
        {"a write failing three times", "3",
         [](KEP_ADAPTER_HANDLE h) { return _KepJ63SpiWriteFlash32(h, 0x100, kData); }, KEP_SUCCESS,
         "ERROR: Write flash failed - error on SPI. Index = ", 3, nullptr, true},
        {"a write failing four times", "4",
         [](KEP_ADAPTER_HANDLE h) { return _KepJ63SpiWriteFlash32(h, 0x100, kData); }, KEP_STATUS_FLASH_WRITE_FAILED,
         "ERROR: Write flash failed - error on SPI. Index = ", 4, "Maximum write trials achieved\n", false},
        {"an erase failing four times", "4", [](KEP_ADAPTER_HANDLE h) { return _KepJ63SpiEraseFlashSector(h, 0); },
         KEP_STATUS_FLASH_NOT_ERASED, "ERROR: Erase flash sector failed, try one more time (Offset: 0x0).\n", 4,
         "Maximum erase trials achieved\n", false},
        {"a read failing three times", "3",
         [](KEP_ADAPTER_HANDLE h) {
             uint32_t v = 0;
             return _KepJ63ReadFlash32ByRegisters(h, 0x100, &v);
         },
         KEP_SUCCESS, "ERROR: Read flash dword failed (Offset: 0x100).\n", 3, nullptr, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<uint8_t> image;
        Open(kMiB, Mode::Normal, &image, "flash_cmd_error", c.Errors);
        const size_t mark = Log().size();
        EXPECT_EQ(c.Status, c.Run(Handle()));
        const std::string text = Log(mark);
        EXPECT_EQ(c.Retries, Count(text, c.Retry)) << text;
        if (c.Last != nullptr) {
            EXPECT_EQ(1u, Count(text, c.Last));
        }
        std::vector<uint8_t> expected = image;
        for (uint32_t i = 0; c.Writes && i < 4; i++) {
            expected[0x100 + i] &= kData[i];
        }
        EXPECT_EQ(expected, Flash());
    }
}

TEST_F(TeskJ63FlashRegsSimTest, AFlashThatNeverGetsIdleTimesOut)
{
    struct Case {
        const char *Name;
        KEP_STATUS (*Run)(KEP_ADAPTER_HANDLE);
        KEP_STATUS Started; // the operation started and never ended
        const char *StartedText;
        KEP_STATUS NotStarted; // the next one finds the flash busy
        const char *NotStartedText;
    };
    static const uint8_t kZeros[4] = {0x00, 0x00, 0x00, 0x00};
    const Case cases[] = {
        {"read",
         [](KEP_ADAPTER_HANDLE h) {
             uint32_t v = 0;
             return _KepJ63ReadFlash32ByRegisters(h, 0x200, &v);
         },
         KEP_STATUS_FLASH_READ_FAILED, "ERROR: Flash is busy. Read flash dword failed (Offset: 0x200).\n",
         KEP_STATUS_RESOURCE_UNAVAILABLE, "ERROR: Flash is busy. Read did not succeed.\n"},
        {"write", [](KEP_ADAPTER_HANDLE h) { return _KepJ63SpiWriteFlash32(h, 0x200, kZeros); },
         KEP_STATUS_FLASH_WRITE_FAILED, "ERROR: Write flash failed - flash is busy. Index = 0\n",
         KEP_STATUS_RESOURCE_UNAVAILABLE, "ERROR: Write flash not started - flash is busy.\n"},
        {"erase", [](KEP_ADAPTER_HANDLE h) { return _KepJ63SpiEraseFlashSector(h, 0); }, KEP_STATUS_FLASH_NOT_ERASED,
         "ERROR: Flash is busy. Erase failed in the middle of operation (Offset: 0x0).\n", KEP_STATUS_FLASH_NOT_ERASED,
         "ERROR: Flash is busy. Erase did not succeed.\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<uint8_t> image;
        Open(kMiB, Mode::Normal, &image, "flash_busy", "always");
        const size_t mark = Log().size();
        uint64_t before = SimClockNow();
        EXPECT_EQ(c.Started, c.Run(Handle()));
        EXPECT_GE(SimClockNow() - before, kWaitLimitNs);
        before = SimClockNow();
        EXPECT_EQ(c.NotStarted, c.Run(Handle()));
        EXPECT_GE(SimClockNow() - before, kWaitLimitNs);
        const std::string text = Log(mark);
        EXPECT_EQ(1u, Count(text, c.StartedText)) << text;
        EXPECT_EQ(1u, Count(text, c.NotStartedText)) << text;
        EXPECT_EQ(image, Flash());
    }
    // A flash busy for a few polls is waited for.
    std::vector<uint8_t> image;
    Open(kMiB, Mode::Normal, &image, "flash_busy", "3");
    EXPECT_EQ(KEP_SUCCESS, _KepJ63SpiWriteFlash32(Handle(), 0x200, kZeros));
    EXPECT_EQ(0x00, Flash()[0x200]);
}

} // namespace
