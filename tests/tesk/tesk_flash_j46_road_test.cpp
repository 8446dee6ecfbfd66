// The J46 module update road on a test adapter with the generation's own
// layout answers over a shadow RAM model, a flash model read where the
// pointer words lead and a region writer that keeps every write: where a module lands, the
// pointer words exchanged, the partial update merged into the whole module,
// the modules of an image written in order with the option ROM left out on
// request, and the refusals that leave the flash and the words as they were.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "debug_capture.h"
#include "kepeeprom.h"
#include "kepflash.h"
#include "kepmactypes.h"
#include "tesk_flash.h"
#include "test_adapter.h"

namespace {

constexpr uint32_t kFlashBytes = 0x100000;
constexpr uint32_t kModuleBytes = 0x40000;
// Pointer words (4 KB units) and the areas they point at.
constexpr uint16_t kPhyPointer = 0x8004;      // word 4: 0x04000
constexpr uint16_t kFirmwarePointer = 0x8044; // word 15: 0x44000
constexpr uint16_t kFpaPointer = 0x8084;      // word 62: 0x84000
constexpr uint16_t kOromPointer = 0x80C4;     // word 5: 0xC4000, cut to 0x3C000 by the flash end
constexpr uint32_t kPhyAt = 0x04000;
constexpr uint32_t kFirmwareAt = 0x44000;
constexpr uint32_t kFpaAt = 0x84000;
constexpr uint32_t kOromAt = 0xC4000;

struct RegionWrite {
    uint32_t Offset;
    uint32_t Length;
};

struct Device {
    std::vector<uint8_t> Flash;
    std::vector<RegionWrite> Writes;
    bool FailWrites = false;
    uint32_t ChecksumUpdates = 0;
    uint32_t PhyReloads = 0;
    std::vector<uint16_t> SharedWords;
    uint8_t SharedSkipAddresses = 0xFF;
    uint8_t SharedSkipPointers = 0xFF;
    std::vector<uint32_t> Progress;
};
Device *gDevice = nullptr;

KEP_STATUS FlashSize(KEP_ADAPTER_HANDLE, uint32_t *Size)
{
    *Size = kFlashBytes;
    return KEP_SUCCESS;
}
KEP_STATUS FlashInfo(KEP_ADAPTER_HANDLE, KEP_FLASH_INFO *Info)
{
    *Info = {};
    Info->FlashSize = kFlashBytes;
    Info->FlashId = 0xEF14;
    return KEP_SUCCESS;
}
KEP_STATUS Own(KEP_ADAPTER_HANDLE, bool) { return KEP_SUCCESS; }
KEP_STATUS Disown(KEP_ADAPTER_HANDLE) { return KEP_SUCCESS; }
KEP_STATUS WriteRegion(KEP_ADAPTER_HANDLE, void *Data, uint32_t Length, uint32_t Offset, KEP_PROGRESS_CALLBACK)
{
    if (gDevice->FailWrites) {
        return KEP_STATUS_FLASH_WRITE_FAILED;
    }
    std::memcpy(gDevice->Flash.data() + Offset, Data, Length);
    gDevice->Writes.push_back({Offset, Length});
    return KEP_SUCCESS;
}
KEP_STATUS Checksum(KEP_ADAPTER_HANDLE)
{
    gDevice->ChecksumUpdates++;
    return KEP_SUCCESS;
}
KEP_STATUS ReloadPhy(KEP_ADAPTER_HANDLE)
{
    gDevice->PhyReloads++;
    return KEP_SUCCESS;
}
KEP_STATUS SharedEeprom(KEP_ADAPTER_HANDLE, uint16_t *Words, uint32_t Count, uint8_t SkipAddresses,
                        uint8_t SkipPointers, uint16_t *)
{
    gDevice->SharedWords.assign(Words, Words + Count);
    gDevice->SharedSkipAddresses = SkipAddresses;
    gDevice->SharedSkipPointers = SkipPointers;
    return KEP_SUCCESS;
}
// The module as the device's pointer words locate it (the mapped window
// itself is the simulated host's; its reads are tested there).
KEP_STATUS ReadModule(KEP_ADAPTER_HANDLE Handle, uint32_t Module, uint32_t Offset, void *Buffer, uint32_t Length)
{
    uint32_t at = 0;
    KEP_STATUS status = _KepJ46GetFlashModuleOffset(Handle, Module, &at);
    if (status != KEP_SUCCESS) {
        return status;
    }
    std::memcpy(Buffer, gDevice->Flash.data() + at + Offset, Length);
    return KEP_SUCCESS;
}
void Progress(uint32_t Percent) { gDevice->Progress.push_back(Percent); }

std::vector<uint8_t> Pattern(uint32_t Length, uint8_t Seed)
{
    std::vector<uint8_t> bytes(Length);
    for (uint32_t i = 0; i < Length; i++) {
        bytes[i] = static_cast<uint8_t>(Seed + i * 13 + (i >> 8));
    }
    return bytes;
}

class TeskJ46RoadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_device = Device{};
        m_device.Flash = Pattern(kFlashBytes, 0x11);
        gDevice = &m_device;
        KEP_ADAPTER_STRUCTURE *record = m_adapter.Record();
        record->MacType = KEP_MAC_TYPE_10G_J46;
        record->FlashInfo.FlashSize = kFlashBytes;
        KEP_ADAPTER_FUNCTION_TABLE &table = m_adapter.Table();
        table.IsFlashModuleSupported = _KepJ46IsFlashModuleSupported;
        table.GetFlashModulePointerOffset = _KepJ46GetFlashModulePointerOffset;
        table.GetFlashModuleOffset = _KepJ46GetFlashModuleOffset;
        table.GetFlashModuleSize = _KepJ46GetFlashModuleSize;
        table.GetFlashModuleSizeFromBuffer = _KepJ46GetFlashModuleSizeFromBuffer;
        table.GetModuleFromComboImage = _KepJ46GetModuleFromComboImage;
        table.ReadFlashModule = ReadModule;
        table.WriteSharedFlashImageEx = _KepJ46WriteSharedFlashImageEx;
        table.UpdateFlashModule = _KepJ46UpdateFlashModule;
        table.GetFlashSize = FlashSize;
        table.GetFlashInfo = FlashInfo;
        table.AcquireFlashOwnership = Own;
        table.ReleaseFlashOwnership = Disown;
        table.WriteFlashRegion = WriteRegion;
        table.UpdateEepromChecksum = Checksum;
        table.ReloadPhyFirmware = ReloadPhy;
        table.WriteSharedEepromImage = SharedEeprom;
        m_adapter.AttachEeprom(0x800);
        Words()[4] = kPhyPointer;
        Words()[5] = kOromPointer;
        Words()[15] = kFirmwarePointer;
        Words()[62] = kFpaPointer;
    }
    void TearDown() override { gDevice = nullptr; }

    std::vector<uint16_t> &Words() { return m_adapter.Eeprom(); }
    std::vector<uint8_t> FlashAt(uint32_t Offset, uint32_t Length)
    {
        return {m_device.Flash.begin() + Offset, m_device.Flash.begin() + Offset + Length};
    }
    KEP_ADAPTER_HANDLE Handle() { return m_adapter.Handle(); }

    // A combined image whose first bank locates the modules where the
    // device has them, each module filled with its own pattern.
    std::vector<uint8_t> Image(uint32_t Size)
    {
        std::vector<uint8_t> image(Size, 0xFF);
        image[0] = 0x40;
        auto put = [&](uint32_t Word, uint16_t Value) {
            image[2 * Word] = static_cast<uint8_t>(Value);
            image[2 * Word + 1] = static_cast<uint8_t>(Value >> 8);
        };
        put(4, kPhyPointer);
        put(5, kOromPointer);
        put(15, kFirmwarePointer);
        put(62, kFpaPointer);
        put(0x30, 0x1234);
        struct Body {
            uint32_t At;
            uint32_t Length;
            uint8_t Seed;
        };
        for (const Body &b : {Body{kPhyAt, kModuleBytes, 0x90}, Body{kFirmwareAt, kModuleBytes, 0xA0},
                              Body{kOromAt, kFlashBytes - kOromAt, 0xB0}}) {
            const std::vector<uint8_t> body = Pattern(b.Length, b.Seed);
            if (b.At + b.Length <= Size) {
                std::memcpy(image.data() + b.At, body.data(), b.Length);
            }
        }
        return image;
    }

    TestAdapter m_adapter;
    Device m_device;
};

TEST_F(TeskJ46RoadTest, ModuleLandsInItsAreaAndThePointersAreExchanged)
{
    struct Case {
        const char *Name;
        uint32_t Module;
        uint32_t Length;
        uint32_t LandsAt;
        uint16_t Word4, Word5, Word15, Word62;
        uint32_t ChecksumUpdates;
        uint32_t PhyReloads;
    };
    const Case cases[] = {
        {"firmware into the free area", 21, kModuleBytes, kFpaAt, kPhyPointer, kOromPointer, kFpaPointer,
         kFirmwarePointer, 1, 0},
        {"PHY firmware in its own area", 9, kModuleBytes, kPhyAt, kPhyPointer, kOromPointer, kFirmwarePointer,
         kFpaPointer, 1, 1},
        {"option ROM in its own area, no pointer change", 7, 0x3C000, kOromAt, kPhyPointer, kOromPointer,
         kFirmwarePointer, kFpaPointer, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        SetUp();
        const std::vector<uint8_t> data = Pattern(c.Length, 0x5C);
        std::vector<uint8_t> copy = data;
        ASSERT_EQ(KEP_SUCCESS, KepUpdateFlashModule(Handle(), c.Module, copy.data(), c.Length));
        ASSERT_EQ(1u, m_device.Writes.size());
        EXPECT_EQ(c.LandsAt, m_device.Writes[0].Offset);
        EXPECT_EQ(c.Length, m_device.Writes[0].Length);
        EXPECT_TRUE(data == FlashAt(c.LandsAt, c.Length));
        EXPECT_EQ(c.Word4, Words()[4]);
        EXPECT_EQ(c.Word5, Words()[5]);
        EXPECT_EQ(c.Word15, Words()[15]);
        EXPECT_EQ(c.Word62, Words()[62]);
        EXPECT_EQ(c.ChecksumUpdates, m_device.ChecksumUpdates);
        EXPECT_EQ(c.PhyReloads, m_device.PhyReloads);
        // The module reads back from where its pointer now leads.
        std::vector<uint8_t> back(c.Length);
        ASSERT_EQ(KEP_SUCCESS, KepReadFlashModule(Handle(), c.Module, 0, back.data(), c.Length));
        EXPECT_TRUE(data == back);
    }
}

TEST_F(TeskJ46RoadTest, PartialUpdateRewritesTheWholeModuleWithOnlyThoseBytesChanged)
{
    const std::vector<uint8_t> before = FlashAt(kFirmwareAt, kModuleBytes);
    std::vector<uint8_t> patch = Pattern(16, 0xE7);
    ASSERT_EQ(KEP_SUCCESS, _KepJ46UpdateFlashModule(Handle(), 21, 0x100, patch.data(), 16));
    ASSERT_EQ(1u, m_device.Writes.size());
    EXPECT_EQ(kFpaAt, m_device.Writes[0].Offset);
    EXPECT_EQ(kModuleBytes, m_device.Writes[0].Length);
    std::vector<uint8_t> expected = before;
    std::memcpy(expected.data() + 0x100, patch.data(), 16);
    EXPECT_TRUE(expected == FlashAt(kFpaAt, kModuleBytes));
    EXPECT_EQ(kFpaPointer, Words()[15]);
    EXPECT_EQ(kFirmwarePointer, Words()[62]);
}

TEST_F(TeskJ46RoadTest, RefusedUpdatesLeaveFlashAndWords)
{
    struct Case {
        const char *Name;
        uint32_t Module;
        uint32_t Offset;
        uint32_t Length;
        bool FailWrites;
        KEP_STATUS Status;
        const char *Log;
    };
    const Case cases[] = {
        {"unsupported module", 12, 0, 16, false, KEP_STATUS_WRONG_MODULE_FOR_DEVICE, nullptr},
        {"offset at the module size", 21, kModuleBytes, 1, false, KEP_STATUS_FLASH_IMAGE_BAD,
         "Error: Requested Offset+BufferSize overlaps module size.\n"},
        {"length past the module end", 21, kModuleBytes - 16, 17, false, KEP_STATUS_FLASH_IMAGE_BAD,
         "Error: Requested Offset+BufferSize overlaps module size.\n"},
        {"data larger than the module", 21, 0, kModuleBytes + 1, false, KEP_STATUS_FLASH_IMAGE_BAD, nullptr},
        {"no length", 21, 0, 0, false, KEP_INVALID_PARAMETER, "ERROR: Invalid parameters.\n"},
        {"region write refused", 21, 0, kModuleBytes, true, KEP_STATUS_FLASH_WRITE_FAILED,
         "Error writing module 21.\n"},
        {"partial update with the write refused", 21, 0x100, 16, true, KEP_STATUS_FLASH_WRITE_FAILED,
         "Error: _KepJ46UpdateFlashModule returned c86a2051"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        SetUp();
        m_device.FailWrites = c.FailWrites;
        const std::vector<uint8_t> flash = m_device.Flash;
        const std::vector<uint16_t> words = Words();
        std::vector<uint8_t> data = Pattern(c.Length + 1, 0x33);
        DebugCapture log(0xFFFFFFFFu);
        EXPECT_EQ(c.Status, _KepJ46UpdateFlashModule(Handle(), c.Module, c.Offset, data.data(), c.Length));
        EXPECT_TRUE(flash == m_device.Flash);
        EXPECT_TRUE(words == Words());
        if (c.Log != nullptr) {
            EXPECT_NE(std::string::npos, log.Text().find(c.Log)) << log.Text();
        }
    }
}

TEST_F(TeskJ46RoadTest, ImageModulesAreWrittenInOrder)
{
    struct Case {
        const char *Name;
        uint32_t Flags;
        uint16_t PhyPointerInImage;
        uint32_t ImageSize;
        KEP_STATUS Status;
        std::vector<uint32_t> WrittenAt;
        std::vector<uint32_t> Progress;
    };
    const Case cases[] = {
        {"all modules", 0, kPhyPointer, kFlashBytes, KEP_SUCCESS, {kOromAt, kPhyAt, kFpaAt}, {0, 33, 66, 100}},
        {"option ROM left out", 0x4, kPhyPointer, kFlashBytes, KEP_SUCCESS, {kPhyAt, kFpaAt}, {0, 66, 100}},
        {"empty PHY pointer skipped", 0x4, 0xFFFF, kFlashBytes, KEP_SUCCESS, {kFpaAt}, {0, 100}},
        {"image cut inside the firmware module", 0x4, kPhyPointer, kFirmwareAt + kModuleBytes - 1,
         KEP_STATUS_FLASH_IMAGE_BAD, {}, {0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        SetUp();
        std::vector<uint8_t> image = Image(kFlashBytes);
        image[8] = static_cast<uint8_t>(c.PhyPointerInImage);
        image[9] = static_cast<uint8_t>(c.PhyPointerInImage >> 8);
        image.resize(c.ImageSize);
        DebugCapture log(0xFFFFFFFFu);
        EXPECT_EQ(c.Status, _KepJ46WriteProtectedFlashImageEx(Handle(), image.data(), c.ImageSize, c.Flags, Progress));
        std::vector<uint32_t> at;
        for (const RegionWrite &w : m_device.Writes) {
            at.push_back(w.Offset);
        }
        EXPECT_EQ(c.WrittenAt, at);
        EXPECT_EQ(c.Progress, m_device.Progress);
        if (c.Status != KEP_SUCCESS) {
            EXPECT_NE(std::string::npos, log.Text().find("Error: Problem updating module 15\n")) << log.Text();
        }
    }
}

TEST_F(TeskJ46RoadTest, SharedImageWritesModulesThenTheShadowRam)
{
    struct Case {
        const char *Name;
        uint32_t Flags;
        uint8_t SkipAddresses;
    };
    const Case cases[] = {
        {"addresses kept", 0x0, 0},
        {"addresses from the image", 0x2, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        SetUp();
        std::vector<uint8_t> image = Image(kFlashBytes);
        ASSERT_EQ(KEP_SUCCESS, KepWriteSharedFlashImageEx(Handle(), image.data(), kFlashBytes, c.Flags, nullptr));
        EXPECT_EQ(3u, m_device.Writes.size());
        ASSERT_EQ(2048u, m_device.SharedWords.size());
        EXPECT_EQ(0x1234u, m_device.SharedWords[0x30]);
        EXPECT_EQ(c.SkipAddresses, m_device.SharedSkipAddresses);
        EXPECT_EQ(0u, m_device.SharedSkipPointers);
    }
}

TEST_F(TeskJ46RoadTest, SharedImageWithoutAValidBankWritesNothing)
{
    std::vector<uint8_t> image = Image(kFlashBytes);
    image[0] = 0xFF;
    image[0x1000] = 0xFF;
    EXPECT_EQ(KEP_STATUS_FLASH_IMAGE_BAD, _KepJ46WriteSharedFlashImageEx(Handle(), image.data(), kFlashBytes, 0, nullptr));
    EXPECT_TRUE(m_device.Writes.empty());
    EXPECT_TRUE(m_device.SharedWords.empty());
}

} // namespace
