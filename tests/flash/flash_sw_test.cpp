// Flash access through the flash-software registers, against the simulated
// controller.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flash_test_adapter.h"
#include "flash_test_folder.h"
#include "kepflashlayer.h"
#include "kepflashspi.h"
#include "kepflashsw.h"
#include "sim_control.h"

namespace {
using Bytes = std::vector<uint8_t>;

bool Contains(const std::string &text, const std::string &part) { return text.find(part) != std::string::npos; }

std::vector<uint32_t> Dwords(const Bytes &bytes)
{
    std::vector<uint32_t> dwords((bytes.size() + 3) / 4, 0);
    for (size_t i = 0; i < bytes.size(); i++) {
        dwords[i / 4] |= static_cast<uint32_t>(bytes[i]) << (8 * (i % 4));
    }
    return dwords;
}

Bytes BytesOf(const std::vector<uint32_t> &dwords, size_t length)
{
    Bytes bytes(length);
    for (size_t i = 0; i < length; i++) {
        bytes[i] = static_cast<uint8_t>(dwords[i / 4] >> (8 * (i % 4)));
    }
    return bytes;
}

// Register writes that refuse one register and pass every other one on to
// the simulated device.
KEP_STATUS (*g_passWrite)(KEP_ADAPTER_HANDLE, uint32_t, uint32_t) = nullptr;
uint32_t g_refusedRegister = 0;

KEP_STATUS RefuseOneRegister(KEP_ADAPTER_HANDLE Handle, uint32_t Register, uint32_t Value)
{
    if (Register == g_refusedRegister) {
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
    return g_passWrite(Handle, Register, Value);
}

// A 1-gigabit adapter whose flash slots are the flash-software operations.
class FlashSoftware : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(adapter_.Ok()) << adapter_.Error();
        ASSERT_EQ(KEP_SUCCESS, KepIdentifySerialFlash(adapter_.Record()));
        KEP_ADAPTER_FUNCTION_TABLE &table = adapter_.Table();
        table.ReadFlash8 = KepFlswReadFlash8;
        table.WriteFlash8 = KepFlswWriteFlash8;
        table.EraseFlashRegion = KepFlswEraseFlashRegion;
        folder_.ClearDebugText();
    }
    FlashTestFolder folder_;
    FlashTestAdapter adapter_;
};
} // namespace

TEST_F(FlashSoftware, SingleAccessesStayInsideTheFlash)
{
    ASSERT_EQ(KEP_SUCCESS, KepFlswWriteFlash32(adapter_.Handle(), 0xFFFC, 0x44332211));
    EXPECT_EQ((Bytes{0x11, 0x22, 0x33, 0x44}), adapter_.Flash(0xFFFC, 4));
    EXPECT_EQ(KEP_INVALID_PARAMETER, KepFlswWriteFlash32(adapter_.Handle(), 0xFFFD, 0));
    EXPECT_TRUE(Contains(folder_.DebugText(), "Error: Trying to write beyond Flash Size"));
    EXPECT_EQ(1u, adapter_.Acquired());
    EXPECT_EQ(1u, adapter_.Released());

    uint8_t byte = 0;
    uint16_t word = 0;
    uint32_t dword = 0;
    EXPECT_EQ(KEP_SUCCESS, KepFlswReadFlash8(adapter_.Handle(), 0xFFFD, &byte));
    EXPECT_EQ(0x22, byte);
    EXPECT_EQ(KEP_SUCCESS, KepFlswReadFlash16(adapter_.Handle(), 0xFFFE, &word));
    EXPECT_EQ(0x4433, word);
    EXPECT_EQ(KEP_SUCCESS, KepFlswReadFlash32(adapter_.Handle(), 0xFFFC, &dword));
    EXPECT_EQ(0x44332211u, dword);
    EXPECT_EQ(KEP_INVALID_PARAMETER, KepFlswReadFlash32(adapter_.Handle(), 0xFFFD, &dword));
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, KepFlswReadFlash8(nullptr, 0, &byte));
    EXPECT_EQ(2u, adapter_.Acquired() + adapter_.Released()); // reads take no ownership
}

TEST_F(FlashSoftware, RegionEraseCoversEverySectorItTouches)
{
    struct Case {
        uint32_t Offset, Size, First, End;
    } cases[] = {
        {0x1234, 1, 0x1000, 0x2000},
        {0x1F00, 0x200, 0x1000, 0x3000}, // unaligned: the tail's sector too
        {0x3000, 0x1000, 0x3000, 0x4000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Offset);
        adapter_.FillFlash(0, Bytes(0x5000, 0x00));
        ASSERT_EQ(KEP_SUCCESS, KepFlswEraseFlashRegion(adapter_.Handle(), c.Offset, c.Size));
        EXPECT_EQ(Bytes(c.First, 0x00), adapter_.Flash(0, c.First));
        EXPECT_EQ(Bytes(c.End - c.First, 0xFF), adapter_.Flash(c.First, c.End - c.First));
        EXPECT_EQ(Bytes(0x5000 - c.End, 0x00), adapter_.Flash(c.End, 0x5000 - c.End));
    }
    EXPECT_EQ(KEP_INVALID_PARAMETER, KepFlswEraseFlashRegion(adapter_.Handle(), 0xF000, 0x1001));
    EXPECT_TRUE(Contains(folder_.DebugText(),
                         "Region offset: 0000f000 + Region Size: 00001001 exceeded FlashSize: 00010000\n"));
}

TEST_F(FlashSoftware, RegionEraseGivesOwnershipBackEvery16KiB)
{
    uint32_t acquired = adapter_.Acquired();
    uint64_t start = SimClockNow();
    ASSERT_EQ(KEP_SUCCESS, KepFlswEraseFlashRegion(adapter_.Handle(), 0, 40 * 1024));
    EXPECT_EQ(3u, adapter_.Acquired() - acquired);
    EXPECT_EQ(adapter_.Acquired(), adapter_.Released());
    EXPECT_GE(SimClockNow() - start, 20000000u); // two 10 ms pauses
    EXPECT_LT(SimClockNow() - start, 21000000u);
}

TEST_F(FlashSoftware, WritesWholeDwordsInBurstsAndTheRestByteByByte)
{
    Bytes data = {1, 2, 3, 4, 5, 6};
    std::vector<uint32_t> dwords = Dwords(data);
    ASSERT_EQ(KEP_SUCCESS, _KepFlswWriteFlashData(adapter_.Handle(), 0x100, 6, dwords.data(), nullptr));
    EXPECT_EQ((Bytes{1, 2, 3, 4, 5, 6, 0xFF}), adapter_.Flash(0x100, 7));
    EXPECT_EQ(3u, adapter_.Acquired()); // one burst and two byte writes
    EXPECT_EQ(3u, adapter_.Released());
}

TEST_F(FlashSoftware, ImageWriteReadAndVerifyRoundTrip)
{
    adapter_.FillFlash(0, Bytes(0x10000, 0x00));
    Bytes image = FlashTestPattern(0x10000, 9);
    std::vector<uint32_t> dwords = Dwords(image);
    std::vector<uint32_t> progress;
    static std::vector<uint32_t> *seen;
    seen = &progress;
    ASSERT_EQ(KEP_SUCCESS, _KepFlswWriteFlashRegion(adapter_.Handle(), dwords.data(), 0x10000, 0,
                                                    [](uint32_t p) { seen->push_back(p); }));
    EXPECT_EQ(image, adapter_.Flash(0, 0x10000));
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(100u, progress.back());

    std::vector<uint32_t> read(0x10000 / 4 + 1, 0);
    uint32_t length = 0x10000 + 4;
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepFlswReadFlashImage(adapter_.Handle(), read.data(), &length, nullptr));
    length = 0x8000;
    EXPECT_EQ(KEP_STATUS_NOT_ENOUGH_SPACE, _KepFlswReadFlashImage(adapter_.Handle(), read.data(), &length, nullptr));
    EXPECT_EQ(0x10000u, length);
    ASSERT_EQ(KEP_SUCCESS, _KepFlswReadFlashImage(adapter_.Handle(), read.data(), &length, nullptr));
    EXPECT_EQ(image, BytesOf(read, 0x10000));
    uint32_t mismatch = 0;
    EXPECT_EQ(KEP_SUCCESS, KepGenericVerifyFlash(adapter_.Handle(), 0, image.data(), 0x10000, &mismatch, nullptr));

    EXPECT_EQ(KEP_STATUS_FLASH_IMAGE_BAD, _KepFlswWriteFlashRegion(adapter_.Handle(), dwords.data(), 4, 0xFFFE,
                                                                       nullptr));
    EXPECT_TRUE(Contains(folder_.DebugText(), "Flash image doesn't fit flash device\n"));
}

TEST_F(FlashSoftware, ARejectedCommandIsReported)
{
    ASSERT_TRUE(adapter_.SetFault("flsw_reject", "yes"));
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepFlswSendCommand(adapter_.Handle(), KEP_FLSW_SECTOR_ERASE, 0x2000));
    EXPECT_TRUE(Contains(folder_.DebugText(), "Hardware rejected opcode=2000000, addr=2000\n"));
    EXPECT_EQ(KEP_INVALID_PARAMETER, KepFlswEraseFlashRegion(adapter_.Handle(), 0x2000, 1));
    EXPECT_TRUE(Contains(folder_.DebugText(), "Cannot erase sector 00002000\n"));
    EXPECT_EQ(adapter_.Acquired(), adapter_.Released());
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepFlswSendCommand(adapter_.Handle(), 0x10000000, 0));
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepFlswSendCommand(adapter_.Handle(), KEP_FLSW_READ, 0x1000000));
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepFlswSetBurstCount(adapter_.Handle(), 4096));
}

TEST_F(FlashSoftware, AControllerThatNeverFinishesFailsTheErase)
{
    adapter_.FillFlash(0x2000, Bytes(0x1000, 0x00));
    ASSERT_TRUE(adapter_.SetFault("flsw_busy", "always"));
    // The controller never reports done: the erase gives up after 10,000,000 polls of 1 µs.
    SimClockUseVirtual(true);
    uint32_t acquired = adapter_.Acquired();
    uint64_t start = SimClockNow();
    EXPECT_EQ(KEP_STATUS_TIMEOUT, KepFlswEraseFlashRegion(adapter_.Handle(), 0x2000, 1));
    EXPECT_GE(SimClockNow() - start, 10000000000u);
    EXPECT_TRUE(Contains(folder_.DebugText(), "Sector erase timed out for sector 00002000\n"));
    EXPECT_EQ(acquired + 1, adapter_.Acquired());
    EXPECT_EQ(adapter_.Acquired(), adapter_.Released());
    EXPECT_EQ(Bytes(0x1000, 0x00), adapter_.Flash(0x2000, 0x1000));
}

TEST_F(FlashSoftware, ARefusedCountOrDataWriteFailsTheWrite)
{
    const struct {
        const char *name;
        uint32_t KEP_FLASH_INFO::*refused;
    } cases[] = {
        {"burst count register", &KEP_FLASH_INFO::FlashSoftwareCountRegister},
        {"data register", &KEP_FLASH_INFO::FlashSoftwareDataRegister},
    };
    KEP_ADAPTER_FUNCTION_TABLE &table = adapter_.Table();
    g_passWrite = table.WriteMacRegister32;
    table.WriteMacRegister32 = RefuseOneRegister;
    adapter_.FillFlash(0x100, Bytes(4, 0xFF));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        g_refusedRegister = adapter_.Info().*c.refused;
        uint32_t released = adapter_.Released();
        EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, KepFlswWriteFlash32(adapter_.Handle(), 0x100, 0x12345678));
        EXPECT_EQ(released + 1, adapter_.Released());
        EXPECT_EQ(adapter_.Acquired(), adapter_.Released());
    }
    g_refusedRegister = adapter_.Info().FlashSoftwareCountRegister;
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, _KepFlswSetBurstCount(adapter_.Handle(), 4));
    table.WriteMacRegister32 = g_passWrite;
    EXPECT_EQ(KEP_SUCCESS, KepFlswWriteFlash32(adapter_.Handle(), 0x100, 0x12345678));
    EXPECT_EQ((Bytes{0x78, 0x56, 0x34, 0x12}), adapter_.Flash(0x100, 4));
}
