// Generic image and region writes and range reads over the bit-banged lines,
// against the simulated chip.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flash_test_adapter.h"
#include "flash_test_folder.h"
#include "kepflashimage.h"
#include "kepflashlayer.h"
#include "kepflashspi.h"

namespace {
using Bytes = std::vector<uint8_t>;

bool Contains(const std::string &text, const std::string &part) { return text.find(part) != std::string::npos; }

// An adapter whose flash slots are the serial flash operations (no window).
void UseSerialSlots(FlashTestAdapter &adapter)
{
    KEP_ADAPTER_FUNCTION_TABLE &table = adapter.Table();
    table.ReadFlash8 = KepSerialReadFlash8;
    table.WriteFlash8 = KepSerialWriteFlash8;
    table.EraseFlashImage = KepSerialEraseFlashImage;
    table.EraseFlashRegion = KepSerialEraseFlashRegion;
    table.SerialFlashWriteStatusRegister = _KepSerialFlashWriteStatusRegister;
}

class SerialImage : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(adapter_.Ok()) << adapter_.Error(); }
    void Identify()
    {
        UseSerialSlots(adapter_);
        ASSERT_EQ(KEP_SUCCESS, KepIdentifySerialFlash(adapter_.Record()));
        folder_.ClearDebugText();
    }
    FlashTestFolder folder_;
    FlashTestAdapter adapter_;
};
} // namespace

TEST_F(SerialImage, TheImageWriteRefusesWhatItCannotDo)
{
    Identify();
    Bytes image(0x10001, 0x11);
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, KepGenericWriteFlashImageEx(adapter_.Handle(), image.data(), 16, 0, nullptr));
    EXPECT_TRUE(Contains(folder_.DebugText(), "MAC address preservation not supported in generic function.\n"));
    EXPECT_EQ(KEP_STATUS_FLASH_IMAGE_BAD,
              KepGenericWriteFlashImage(adapter_.Handle(), image.data(), 0x10001, nullptr));
    EXPECT_TRUE(Contains(folder_.DebugText(), "ERROR: Bad flash image.\n"));
    EXPECT_EQ(KEP_INVALID_PARAMETER, KepGenericWriteFlashImage(adapter_.Handle(), nullptr, 16, nullptr));
    EXPECT_EQ(KEP_INVALID_PARAMETER, KepGenericWriteFlashImage(adapter_.Handle(), image.data(), 0, nullptr));
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID,
              KepGenericWriteFlashImage(reinterpret_cast<KEP_ADAPTER_HANDLE>(0x10), image.data(), 16, nullptr));
    EXPECT_EQ(Bytes(16, 0xFF), adapter_.Flash(0, 16));
}

TEST_F(SerialImage, ARegionIsErasedSectorBySectorAndProgrammed)
{
    Identify();
    adapter_.FillFlash(0, Bytes(0x10000, 0x00));
    Bytes data = FlashTestPattern(0x1234, 2);
    ASSERT_EQ(KEP_SUCCESS, KepGenericWriteFlashRegion(adapter_.Handle(), data.data(), 0x1234, 0x3000, 0, nullptr));
    EXPECT_EQ(data, adapter_.Flash(0x3000, 0x1234));
    EXPECT_EQ(Bytes(0x5000 - 0x4234, 0xFF), adapter_.Flash(0x4234, 0x5000 - 0x4234)); // the last sector's rest
    EXPECT_EQ(Bytes(0x3000, 0x00), adapter_.Flash(0, 0x3000));
    EXPECT_EQ(Bytes(0x1000, 0x00), adapter_.Flash(0x5000, 0x1000));

    // The slot form writes without flags as well.
    Bytes more = FlashTestPattern(0x100, 4);
    ASSERT_EQ(KEP_SUCCESS, _KepGenericWriteFlashRegionSlot(adapter_.Handle(), more.data(), 0x100, 0x8000, nullptr));
    EXPECT_EQ(more, adapter_.Flash(0x8000, 0x100));
}

TEST_F(SerialImage, RegionChecks)
{
    Identify();
    Bytes data(0x100, 0x22);
    EXPECT_EQ(KEP_STATUS_FLASH_INDEX_OUT_OF_RANGE,
              KepGenericWriteFlashRegion(adapter_.Handle(), data.data(), 0x100, 0x1800, 0, nullptr));
    EXPECT_TRUE(Contains(folder_.DebugText(), "Flash region offset does not align to Flash sector size.  Sector size "
                                              "= 0x1000 and requested Region Offset = 0x1800\n"));
    EXPECT_EQ(KEP_STATUS_FLASH_INDEX_OUT_OF_RANGE,
              KepGenericWriteFlashRegion(adapter_.Handle(), data.data(), 0x100, 0x10001, 0, nullptr));
    EXPECT_TRUE(Contains(folder_.DebugText(), "Incorrect Region Offset 0x10001\n"));
    EXPECT_EQ(KEP_STATUS_FLASH_IMAGE_BAD,
              KepGenericWriteFlashRegion(adapter_.Handle(), data.data(), 0x1001, 0xF000, 0, nullptr));
    EXPECT_EQ(KEP_STATUS_FLASH_IMAGE_BAD,
              KepGenericWriteFlashRegion(adapter_.Handle(), nullptr, 0x10, 0, 0, nullptr));
    EXPECT_EQ(Bytes(0x100, 0xFF), adapter_.Flash(0x1800, 0x100));
}

TEST(SerialImageParts, AnImageIsErasedProgrammedReadBackAndVerified)
{
    FlashTestFolder folder;
    FlashTestAdapter adapter({0xEF400E, 0, 0x4000}); // a 16 KiB "Winbond W25Q Family" part
    ASSERT_TRUE(adapter.Ok());
    UseSerialSlots(adapter);
    ASSERT_EQ(KEP_SUCCESS, KepIdentifySerialFlash(adapter.Record()));
    ASSERT_EQ(0x4000u, adapter.Info().FlashSize);
    adapter.FillFlash(0, Bytes(0x4000, 0x00));
    Bytes image = FlashTestPattern(0x4000, 5);
    static std::vector<uint32_t> progress;
    progress.clear();
    ASSERT_EQ(KEP_SUCCESS,
              KepGenericWriteFlashImage(adapter.Handle(), image.data(), 0x4000, [](uint32_t p) { progress.push_back(p); }));
    EXPECT_EQ(image, adapter.Flash(0, 0x4000));
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(100u, progress.back());

    Bytes read(0x4000);
    ASSERT_EQ(KEP_SUCCESS, KepMemReadFlashData(adapter.Handle(), 0, 0x4000, read.data(), nullptr));
    EXPECT_EQ(image, read);
    EXPECT_TRUE(Contains(folder.DebugText(), "Flash not mapped! Using bit-banging."));

    uint32_t mismatch = 0xFFFFFFFF;
    EXPECT_EQ(KEP_SUCCESS, KepGenericVerifyFlash(adapter.Handle(), 0, image.data(), 0x4000, &mismatch, nullptr));
    image[0x123] ^= 1;
    EXPECT_EQ(KEP_STATUS_FLASH_IMAGE_BAD,
              KepGenericVerifyFlash(adapter.Handle(), 0, image.data(), 0x4000, &mismatch, nullptr));
    EXPECT_EQ(0x123u, mismatch);
}

TEST(SerialImageParts, APartWithoutSectorSizesIsWrittenOnlyFromOffsetZero)
{
    FlashTestFolder folder;
    FlashTestAdapter adapter({0x202018, 0, 0x10000}); // "Numonyx M25P Family": no sector sizes
    ASSERT_TRUE(adapter.Ok());
    UseSerialSlots(adapter);
    ASSERT_EQ(KEP_SUCCESS, KepIdentifySerialFlash(adapter.Record()));
    Bytes data = FlashTestPattern(0x300, 8);
    EXPECT_EQ(KEP_STATUS_FLASH_INDEX_OUT_OF_RANGE,
              KepGenericWriteFlashRegion(adapter.Handle(), data.data(), 0x300, 0x100, KEP_FLASH_WRITE_NO_ERASE, nullptr));
    EXPECT_TRUE(Contains(folder.DebugText(), "Flash sector erase not supported on this hardware.  Unable to program "
                                             "flash at region offset 0x100\n"));
    ASSERT_EQ(KEP_SUCCESS,
              KepGenericWriteFlashRegion(adapter.Handle(), data.data(), 0x300, 0, KEP_FLASH_WRITE_NO_ERASE, nullptr));
    EXPECT_EQ(data, adapter.Flash(0, 0x300));
}

TEST(SerialImageParts, AProtectedPartCannotBeProgrammedOverTheLines)
{
    FlashTestAdapter adapter({0xFAFA10, 0, 0x10000}); // "Protected Flash", strategy 2
    ASSERT_TRUE(adapter.Ok());
    UseSerialSlots(adapter);
    ASSERT_EQ(KEP_SUCCESS, KepIdentifySerialFlash(adapter.Record()));
    Bytes data(0x100, 0x33);
    EXPECT_EQ(KEP_STATUS_FLASH_ID_UNKNOWN,
              KepGenericWriteFlashRegion(adapter.Handle(), data.data(), 0x100, 0x1000, 0, nullptr));
    EXPECT_EQ(KEP_STATUS_FLASH_ID_UNKNOWN, _KepSerialFlashWriteImage(adapter.Handle(), data.data(), 0x100, 0, nullptr));
    EXPECT_EQ(Bytes(0x100, 0xFF), adapter.Flash(0x1000, 0x100));
}

TEST(SerialImageParts, APartMissingFromTheTableIsNeitherErasedNorWritten)
{
    FlashTestFolder folder;
    FlashTestAdapter adapter({0x123456, 0, 0x10000});
    ASSERT_TRUE(adapter.Ok());
    UseSerialSlots(adapter);
    adapter.FillFlash(0, Bytes(0x100, 0x00));
    EXPECT_EQ(KEP_STATUS_FLASH_DOES_NOT_EXIST, KepIdentifySerialFlash(adapter.Record()));
    Bytes image(0x100, 0x44);
    EXPECT_EQ(KEP_STATUS_FLASH_DOES_NOT_EXIST,
              KepGenericWriteFlashImage(adapter.Handle(), image.data(), 0x100, nullptr));
    EXPECT_TRUE(Contains(folder.DebugText(), "ERROR: Flash erase failed\n"));
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED,
              KepGenericWriteFlashRegion(adapter.Handle(), image.data(), 0x100, 0, 0, nullptr));
    EXPECT_EQ(KEP_STATUS_FLASH_ID_UNKNOWN,
              _KepSerialFlashWriteImage(adapter.Handle(), image.data(), 0x100, 0, nullptr));
    EXPECT_EQ(Bytes(0x100, 0x00), adapter.Flash(0, 0x100));
}

TEST(SerialImageParts, ABusyChipFailsTheImageWrite)
{
    FlashTestAdapter adapter;
    ASSERT_TRUE(adapter.Ok());
    UseSerialSlots(adapter);
    ASSERT_EQ(KEP_SUCCESS, KepIdentifySerialFlash(adapter.Record()));
    ASSERT_TRUE(adapter.SetFault("flash_busy", "always"));
    Bytes image(0x100, 0x55);
    EXPECT_EQ(KEP_STATUS_TIMEOUT, KepGenericWriteFlashImage(adapter.Handle(), image.data(), 0x100, nullptr));
}

TEST(SerialImageParts, TheWindowReadNeedsAWindow)
{
    FlashTestFolder folder;
    FlashTestAdapter adapter;
    ASSERT_TRUE(adapter.Ok());
    Bytes buffer(0x10000);
    uint32_t length = 0x10000;
    EXPECT_EQ(KEP_INVALID_PARAMETER,
              KepMemReadFlashImageWithSemaphore(adapter.Handle(), buffer.data(), &length, nullptr));
    EXPECT_TRUE(Contains(folder.DebugText(), "Flash not mapped!"));
    EXPECT_EQ(KEP_INVALID_PARAMETER, KepMemReadFlashData(adapter.Handle(), 0xFFFF, 2, buffer.data(), nullptr));
    EXPECT_TRUE(Contains(folder.DebugText(), "Trying to read beyond flash size!"));
}
