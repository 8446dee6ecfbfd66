// A 1-gigabit adapter in driverless mode whose flash window (register offset
// 0x20000) covers only the first part of its serial flash: the window part
// is written byte by byte with read-back and verified byte by byte, the rest
// is written and read over the bit-banged lines, all through the base
// driver's register access.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "esxinmemoryaccess_i.h"
#include "family_adapter_fixture.h"
#include "flash_test_adapter.h"
#include "flash_test_folder.h"
#include "kepflash.h"
#include "kepflashimage.h"
#include "kepflashlayer.h"
#include "kepflashspi.h"
#include "sim_spi_flash.h"

namespace {
using Bytes = std::vector<uint8_t>;

// A 1-gigabit adapter (0x1533) with a 16 KiB serial flash, connected to its base driver.
FamilyAdapterSetup DriverSetup()
{
    FamilyAdapterSetup setup;
    setup.Connection = TestConnection::BaseDriver;
    setup.AdapterLines = "nvm_size = 0x24000\nflash_jedec = 0xEF400E\n";
    return setup;
}
const uint32_t kWindowSize = 0x2000;

// The family's register access in this mode: BAR 0 through the base driver.
KEP_STATUS ReadRegister(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t *Value)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepGetAdapterStructure(Handle);
    *Value = KepReadRegister32Ex(adapter, adapter->MappedRegisterBase + Offset);
    return KEP_SUCCESS;
}

KEP_STATUS WriteRegister(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Value)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepGetAdapterStructure(Handle);
    return KepWriteRegister32Ex(adapter, adapter->MappedRegisterBase + Offset, Value) ? KEP_SUCCESS
                                                                                      : KEP_STATUS_INVALID_MAC_REGISTER;
}

class WindowRoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ("", adapter_.Error());
        KEP_ADAPTER_STRUCTURE *record = adapter_.Record();
        KEP_FLASH_INFO &info = record->FlashInfo;
        FlashTestBitBangLines(info);
        info.WindowBase = record->MappedRegisterBase + SIM_FLASH_WINDOW_REGISTER;
        info.WindowSize = kWindowSize;
        KEP_ADAPTER_FUNCTION_TABLE &table = record->FunctionTable;
        table.ReadMacRegister32 = ReadRegister;
        table.WriteMacRegister32 = WriteRegister;
        table.ReadFlash8 = KepMemReadFlash8;
        table.WriteFlash8 = KepMemWriteFlash8;
        table.EnableFlashWrite = _KepEnableFlashWriteNoOp;
        table.DisableFlashWrite = _KepDisableFlashWriteNoOp;
        table.EraseFlashImage = KepSerialEraseFlashImage;
        table.EraseFlashRegion = KepSerialEraseFlashRegion;
        ASSERT_EQ(KEP_SUCCESS, KepIdentifySerialFlash(record));
        ASSERT_EQ(0x4000u, info.FlashSize);
    }
    Bytes Flash(uint32_t offset, uint32_t length) { return adapter_.Nvm(0x20000 + offset, length); }

    FlashTestFolder folder_;
    FamilyAdapter adapter_{TestFamily::Gigabit1, DriverSetup()};
};
} // namespace

TEST_F(WindowRoad, TheWindowPartGoesThroughTheWindowAndTheRestOverTheLines)
{
    adapter_.FillNvm(0x20000, Bytes(0x4000, 0x00));
    Bytes image = FlashTestPattern(0x4000, 11);
    SimFlashClearTransactions(adapter_.Device());
    ASSERT_EQ(KEP_SUCCESS, KepGenericWriteFlashImage(adapter_.Record(), image.data(), 0x4000, nullptr));
    EXPECT_EQ(image, Flash(0, 0x4000));
    // Only the part past the window was page-programmed, from the window's end on.
    std::vector<Bytes> programs;
    for (const Bytes &t : SimFlashTransactions(adapter_.Device())) {
        if (t[0] == 0x02) {
            programs.push_back(t);
        }
    }
    ASSERT_EQ(0x2000u / 256, programs.size());
    EXPECT_EQ((Bytes{0x02, 0x00, 0x20, 0x00}), programs.front());
    EXPECT_EQ((Bytes{0x02, 0x00, 0x3F, 0x00}), programs.back());
    // Write ownership around the window part, given back after 4096 bytes.
    EXPECT_EQ(2u, adapter_.Acquired());
    EXPECT_EQ(2u, adapter_.Released());

    Bytes read(0x4000);
    ASSERT_EQ(KEP_SUCCESS, KepMemReadFlashData(adapter_.Record(), 0, 0x4000, read.data(), nullptr));
    EXPECT_EQ(image, read);
    uint32_t length = 0x4000;
    Bytes whole(0x4000);
    ASSERT_EQ(KEP_SUCCESS, KepMemReadFlashImageWithSemaphore(adapter_.Record(), whole.data(), &length, nullptr));
    EXPECT_EQ(image, whole);
}

TEST_F(WindowRoad, AWriteBeyondTheWindowGoesOverTheLinesAtItsOwnOffset)
{
    Bytes data = FlashTestPattern(0x1000, 13);
    ASSERT_EQ(KEP_SUCCESS, KepGenericWriteFlashRegion(adapter_.Record(), data.data(), 0x1000, 0x3000, 0, nullptr));
    EXPECT_EQ(data, Flash(0x3000, 0x1000));
    EXPECT_EQ(Bytes(0x1000, 0xFF), Flash(0x2000, 0x1000));
    EXPECT_EQ(0u, adapter_.Acquired()); // nothing went through the window
}

TEST_F(WindowRoad, AByteThatDoesNotStickFailsTheWindowWrite)
{
    adapter_.FillNvm(0x20000 + 0x10, Bytes{0x00}); // not erased: programming cannot set its bits
    Bytes data(0x20, 0xA5);
    EXPECT_EQ(KEP_STATUS_FLASH_WRITE_FAILED,
              _KepSerialFlashUsingBarsWriteImage(adapter_.Record(), data.data(), 0x20, 0, nullptr));
    EXPECT_EQ(adapter_.Acquired(), adapter_.Released());
    EXPECT_NE(std::string::npos,
              folder_.DebugText().find("_KepSerialFlashUsingBarsWriteImage: Flash write failed for offset 0x10\n"));
}

TEST_F(WindowRoad, WithoutOwnershipTheFlashByteOperationsWriteTheWindowPart)
{
    KEP_ADAPTER_FUNCTION_TABLE &table = adapter_.Record()->FunctionTable;
    table.AcquireFlashOwnership = nullptr;
    table.ReleaseFlashOwnership = nullptr;
    Bytes data = FlashTestPattern(0x300, 17);
    ASSERT_EQ(KEP_SUCCESS, _KepSerialFlashWriteImage(adapter_.Record(), data.data(), 0x300, 0x1F00, nullptr));
    EXPECT_EQ(data, Flash(0x1F00, 0x300));
}

namespace {
std::vector<uint32_t> g_progress;
void RecordProgress(uint32_t Percent) { g_progress.push_back(Percent); }
} // namespace

TEST_F(WindowRoad, VerificationComparesThePartPastTheWindowInOneSerialRead)
{
    Bytes image = FlashTestPattern(0x4000, 19);
    adapter_.FillNvm(0x20000, image);
    SimFlashClearTransactions(adapter_.Device());
    g_progress.clear();
    uint32_t mismatch = 0xFFFFFFFFu;
    ASSERT_EQ(KEP_SUCCESS,
              KepGenericVerifyFlash(adapter_.Record(), 0, image.data(), 0x4000, &mismatch, RecordProgress));
    EXPECT_EQ(0xFFFFFFFFu, mismatch);
    ASSERT_FALSE(g_progress.empty());
    EXPECT_EQ(0u, g_progress.front());
    EXPECT_EQ(100u, g_progress.back());
    std::vector<Bytes> reads;
    for (const Bytes &t : SimFlashTransactions(adapter_.Device())) {
        if (t[0] == 0x03) {
            reads.push_back(t);
        }
    }
    ASSERT_EQ(1u, reads.size());
    EXPECT_EQ((Bytes{0x03, 0x00, 0x20, 0x00}), reads.front());

    struct Case {
        uint32_t Position;
        uint32_t Start;
    } cases[] = {{0x1FFF, 0}, {0x2000, 0}, {0x3FFF, 0}, {0x3000, 0x2800}};
    for (const Case &c : cases) {
        Bytes changed = image;
        changed[c.Position] ^= 0x01;
        mismatch = 0;
        EXPECT_EQ(KEP_STATUS_FLASH_IMAGE_BAD,
                  KepGenericVerifyFlash(adapter_.Record(), c.Start, changed.data(), 0x4000, &mismatch, nullptr));
        EXPECT_EQ(c.Position, mismatch);
    }
    // A difference before the start offset is not looked at.
    Bytes early = image;
    early[0x100] ^= 0x01;
    EXPECT_EQ(KEP_SUCCESS, KepGenericVerifyFlash(adapter_.Record(), 0x200, early.data(), 0x4000, &mismatch, nullptr));
    EXPECT_EQ(adapter_.Acquired(), adapter_.Released());
}
