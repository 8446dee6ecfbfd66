// Reading a module out of the flash of the integrated-NVM generations,
// cutting a module out of a combined image, and flash ownership.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "debug_capture.h"
#include "kepdebugcategories.h"
#include "olvi_flash.h"
#include "olvi_flash_module_fake.h"
#include "sim_control.h"

namespace {

constexpr uint64_t kQ70 = KEP_MAC_TYPE_1G_70;
constexpr uint64_t kQ71 = KEP_MAC_TYPE_1G_72;

// Q70's firmware at 0x10000 with a free-area size of two sectors (0x2000).
void FirmwareAt64K(OlviFlashModuleFake &Fake)
{
    Fake.Word(0x10) = 0x8010;
    Fake.Word(0x41) = 0x0002;
    for (uint32_t i = 0; i < 0x2000; i++) {
        Fake.Flash()[0x10000 + i] = static_cast<uint8_t>(i * 7 + 3);
    }
}

TEST(OlviFlashModuleRead, ReadsDwordsThenBytesUnderReadOwnership)
{
    OlviFlashModuleFake fake(kQ70);
    FirmwareAt64K(fake);
    std::vector<uint8_t> buffer(7, 0);
    DebugCapture capture(KEP_DEBUG_FAILURE);
    ASSERT_EQ(KEP_SUCCESS, _KepQ70ReadFlashModule(fake.Handle(), 21, 0x10, buffer.data(), 7));
    EXPECT_EQ(std::vector<uint8_t>(fake.Flash().begin() + 0x10010, fake.Flash().begin() + 0x10017), buffer);
    EXPECT_EQ(1u, fake.Reads32);
    EXPECT_EQ(3u, fake.Reads8);
    EXPECT_EQ(1u, fake.Acquired);
    EXPECT_FALSE(fake.WriteOwnership);
    EXPECT_EQ(1u, fake.Released);
    EXPECT_NE(std::string::npos, capture.Text().find("Requested to read Module=21 of size=0x7 from offset=0x10010\n"))
        << capture.Text();
}

TEST(OlviFlashModuleRead, ARequestPastTheModuleIsShortenedAndPaddedWithFF)
{
    OlviFlashModuleFake fake(kQ70);
    FirmwareAt64K(fake);
    std::vector<uint8_t> buffer(0x20, 0);
    DebugCapture capture(KEP_DEBUG_FAILURE);
    ASSERT_EQ(KEP_SUCCESS, _KepQ70ReadFlashModule(fake.Handle(), 21, 0x1FF0, buffer.data(), 0x20));
    EXPECT_EQ(std::vector<uint8_t>(fake.Flash().begin() + 0x11FF0, fake.Flash().begin() + 0x12000),
              std::vector<uint8_t>(buffer.begin(), buffer.begin() + 0x10));
    EXPECT_EQ(std::vector<uint8_t>(0x10, 0xFF), std::vector<uint8_t>(buffer.begin() + 0x10, buffer.end()));
    EXPECT_NE(std::string::npos,
              capture.Text().find("Warning: Requested Offset+BufferSize overlaps module size.\nRead size reduced to 16\n"));
}

TEST(OlviFlashModuleRead, RefusalsAndFailures)
{
    struct Row {
        const char *Name;
        uint64_t MacId;
        uint32_t FlashSize;
        uint32_t Module;
        uint32_t Offset;
        uint32_t Length;
        uint32_t FailReadAt;
        KEP_STATUS Status;
        uint32_t Acquired;
        const char *Message;
    };
    // The free area of MAC id 70 at 0x1FE000, two sectors long: it ends at
    // 0x200000.
    const Row rows[] = {
        {"ends exactly at the end of the flash", kQ70, 0x200000, 30, 0, 0x2000, UINT32_MAX, KEP_SUCCESS, 1, nullptr},
        {"runs one byte past the flash", kQ70, 0x1FFFFF, 30, 0, 0x2000, UINT32_MAX, KEP_INVALID_PARAMETER, 0,
         "Error: Requested read region overlaps flash size!\n"},
        {"offset at the module size", kQ70, 0x200000, 30, 0x2000, 4, UINT32_MAX, KEP_INVALID_PARAMETER, 0,
         "Error: _KepQ70ReadFlashModule returned 1\n"},
        {"unsupported module", kQ70, 0x200000, 37, 0, 4, UINT32_MAX, KEP_INVALID_PARAMETER, 0, nullptr},
        {"a failing dword read", kQ70, 0x200000, 30, 0, 0x10, 0x1FE008, KEP_STATUS_FLASH_READ_FAILED, 1,
         "Error: _KepQ70ReadFlashModule returned c86a2052\n"},
        {"a failing byte read", kQ71, 0x200000, 30, 0, 0x13, 0x1FE012, KEP_STATUS_FLASH_READ_FAILED, 1,
         "Error: _KepQ71ReadFlashModule returned c86a2052\n"},
        {"nothing to read", kQ71, 0x200000, 30, 0, 0, UINT32_MAX, KEP_SUCCESS, 1, nullptr},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.Name);
        OlviFlashModuleFake fake(row.MacId, row.FlashSize);
        fake.Word(0x40) = 0x81FE;
        fake.Word(0x41) = 0x0002;
        fake.Word(0x4A) = 0x8020;
        fake.FailReadAt = row.FailReadAt;
        std::vector<uint8_t> buffer(row.Length + 1, 0);
        DebugCapture capture(KEP_DEBUG_FAILURE);
        const auto read = row.MacId == kQ70 ? _KepQ70ReadFlashModule : _KepQ71ReadFlashModule;
        EXPECT_EQ(row.Status, read(fake.Handle(), row.Module, row.Offset, buffer.data(), row.Length));
        EXPECT_EQ(row.Acquired, fake.Acquired);
        EXPECT_EQ(fake.Acquired, fake.Released) << "ownership is given back on every path";
        if (row.Message != nullptr) {
            EXPECT_NE(std::string::npos, capture.Text().find(row.Message)) << capture.Text();
        }
    }
}

// ---- Combined images ------------------------------------------------------------------------

struct ComboRow {
    const char *Name;
    uint64_t MacId;
    uint32_t Module;
    uint32_t Length;
    std::map<uint32_t, uint16_t> ImageWords;
    KEP_STATUS Status;
    int64_t Offset;   // of the out pointer into the image; -1 for a null pointer
    uint32_t Size;
    const char *Message;
};

TEST(OlviFlashModuleCombo, CutsTheModulesOutOfACombinedImage)
{
    const std::vector<ComboRow> rows = {
        {"Q70 Shadow RAM, bank 0", kQ70, 0, 0x2000, {{0x12, 0x4000}}, KEP_SUCCESS, 0, 0x1000, nullptr},
        {"Q70 Shadow RAM, image of 8191 bytes", kQ70, 0, 0x1FFF, {{0x12, 0x4000}}, KEP_STATUS_FLASH_IMAGE_BAD, -1,
         0x1000, "Given image is too small!\n"},
        {"Q70 option ROM", kQ70, 7, 0x20000, {{0x10, 0x8010}, {0x40, 0x8018}}, KEP_SUCCESS, 0x2000, 0xE000, nullptr},
        {"Q70 image without option ROM", kQ70, 7, 0x20000, {{0x10, 0x8002}, {0x40, 0x8018}},
         KEP_STATUS_FLASH_REGION_EMPTY, 0x2000, 0, "Error: _KepQ70GetModuleFromComboImage returned c86a2036\n"},
        {"Q70 firmware", kQ70, 21, 0x20000, {{0x10, 0x8010}, {0x41, 0x0010}}, KEP_SUCCESS, 0x10000, 0x10000, nullptr},
        {"Q70 firmware past the image", kQ70, 21, 0x1F000, {{0x10, 0x8010}, {0x41, 0x0010}},
         KEP_STATUS_FLASH_IMAGE_BAD, -1, 0, "Corrupted image detected!\nModuleOffset + ModuleSize exceeds buffer size\n"},
        {"Q70 firmware, empty pointer", kQ70, 21, 0x20000, {{0x10, 0}, {0x41, 0x0010}}, KEP_STATUS_FLASH_REGION_EMPTY,
         -1, 0x10000, "Pointer for module 21 is empty\n"},
        {"Q70 secured module", kQ70, 37, 0x20000, {}, KEP_INVALID_PARAMETER, -1, 0, nullptr},
        // MAC id 72's firmware sits at the device's firmware offset: its
        // pointer 0x100000 less 0x20000 (no option ROM on the device).
        {"Q71 firmware at the device's offset", kQ71, 21, 0x200000, {{0x10, 0x8100}, {0x40, 0x8180}, {0x4A, 0}},
         KEP_SUCCESS, 0xE0000, 0x7B000, nullptr},
        {"Q71 image without option ROM", kQ71, 21, 0x200000, {{0x10, 0x8002}, {0x40, 0x8180}, {0x4A, 0}},
         KEP_STATUS_FLASH_REGION_EMPTY, 0xE0000, 0x7B000, nullptr},
        {"Q71 firmware past the image", kQ71, 21, 0x150000, {{0x10, 0x8100}, {0x40, 0x8180}, {0x4A, 0}},
         KEP_STATUS_FLASH_IMAGE_BAD, -1, 0, "Error: _KepQ71GetModuleFromComboImage returned c86a2010\n"},
        {"Q71 secured module from the image's pointer", kQ71, 37, 0x200000,
         {{0x40, 0x8180}, {0x4A, 0x8020}, {0x7F0, 0x8001}}, KEP_SUCCESS, 0x20000, 0xFB000, nullptr},
        {"Q71 option ROM", kQ71, 7, 0x200000, {{0x4A, 0x8020}}, KEP_INVALID_PARAMETER, -1, 0, nullptr},
    };
    for (const ComboRow &row : rows) {
        SCOPED_TRACE(row.Name);
        OlviFlashModuleFake fake(row.MacId);
        // The device: firmware pointer 0x100000, no option ROM, secured
        // module pointer in word 0x4A.
        fake.Word(0x10) = 0x8100;
        fake.Word(0x4A) = row.Module == 37 ? 0x8020 : 0;
        std::vector<uint8_t> image = OlviModuleImage(0x2000, row.ImageWords);
        image.resize(row.Length, 0xFF);
        DebugCapture capture(KEP_DEBUG_FAILURE);
        void *start = &fake;
        uint32_t size = 0xDEADBEEF;
        const auto cut = row.MacId == kQ70 ? _KepQ70GetModuleFromComboImage : _KepQ71GetModuleFromComboImage;
        EXPECT_EQ(row.Status, cut(fake.Handle(), row.Module, image.data(), row.Length, &start, &size));
        if (row.Offset < 0) {
            if (row.Status != KEP_INVALID_PARAMETER) {
                EXPECT_EQ(nullptr, start);
            }
        } else {
            EXPECT_EQ(image.data() + row.Offset, start);
        }
        if (row.Status == KEP_SUCCESS || row.Offset >= 0 || row.Status == KEP_STATUS_FLASH_IMAGE_BAD) {
            EXPECT_EQ(row.Size, size);
        }
        if (row.Message != nullptr) {
            EXPECT_NE(std::string::npos, capture.Text().find(row.Message)) << capture.Text();
        }
    }
}

TEST(OlviFlashModuleCombo, NullArgumentsAreRefused)
{
    OlviFlashModuleFake fake(kQ70);
    std::vector<uint8_t> image(0x2000, 0xFF);
    void *start = nullptr;
    uint32_t size = 0;
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepQ70GetModuleFromComboImage(fake.Handle(), 0, nullptr, 0x2000, &start, &size));
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepQ70GetModuleFromComboImage(fake.Handle(), 0, image.data(), 0x2000, nullptr, &size));
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepQ71GetModuleFromComboImage(fake.Handle(), 0, image.data(), 0x2000, &start, nullptr));
}

// ---- Flash ownership ------------------------------------------------------------------------

class OlviFlashOwnership : public ::testing::Test {
protected:
    void SetUp() override
    {
        SimClockUseVirtual(true);
        s_failures = 0;
        s_acquires = 0;
        s_releases = 0;
        m_interface = std::make_unique<KEP_OLVI_ADAPTER_INTERFACE>();
        m_interface->Hw.nvm.ops.acquire = [](fumo_hw *) -> int32_t {
            s_acquires++;
            return s_acquires <= s_failures ? -1 : FUMO_SUCCESS;
        };
        m_interface->Hw.nvm.ops.release = [](fumo_hw *) { s_releases++; };
        m_fake.Adapter().Record()->AdapterInterface = m_interface.get();
    }
    void TearDown() override
    {
        m_fake.Adapter().Record()->AdapterInterface = nullptr;
        SimClockUseVirtual(false);
    }

    static inline uint32_t s_failures = 0;
    static inline uint32_t s_acquires = 0;
    static inline uint32_t s_releases = 0;
    OlviFlashModuleFake m_fake{kQ70};
    std::unique_ptr<KEP_OLVI_ADAPTER_INTERFACE> m_interface;
};

TEST_F(OlviFlashOwnership, ReadAccessTakesNothingAndWriteAccessRetries)
{
    EXPECT_EQ(KEP_SUCCESS, _KepOlviAcquireFlashOwnership(m_fake.Handle(), false));
    EXPECT_EQ(0u, s_acquires);

    struct Row {
        uint32_t Failures;
        KEP_STATUS Status;
        uint32_t Acquires;
        uint64_t PausedMs;
    };
    const Row rows[] = {
        {0, KEP_SUCCESS, 1, 0},
        {3, KEP_SUCCESS, 4, 3 * 800},
        {9, KEP_SUCCESS, 10, 9 * 800},
        {10, KEP_STATUS_TIMEOUT, 10, 9 * 800},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(::testing::Message() << row.Failures << " failures");
        s_failures = row.Failures;
        s_acquires = 0;
        DebugCapture capture(KEP_DEBUG_FAILURE);
        const uint64_t start = SimClockNow();
        EXPECT_EQ(row.Status, _KepOlviAcquireFlashOwnership(m_fake.Handle(), true));
        EXPECT_EQ(row.Acquires, s_acquires);
        EXPECT_EQ(row.PausedMs, (SimClockNow() - start) / 1000000u);
        EXPECT_EQ(row.Status != KEP_SUCCESS,
                  capture.Text().find("Error: Unable to acquire SW semaphore\n") != std::string::npos);
    }
    EXPECT_EQ(KEP_SUCCESS, _KepOlviReleaseFlashOwnership(m_fake.Handle()));
    EXPECT_EQ(1u, s_releases);
}

} // namespace
