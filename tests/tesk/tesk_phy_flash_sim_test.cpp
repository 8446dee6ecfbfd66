// The Aquantia PHY flash of a simulated J47EM_x (0x15AD): the module's image
// reader and page writer against the simulated PHY's NVR flash. The MDIO
// operations of the adapter reach the simulated PHY directly, so that the
// test sees every NVR register write in order.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

#include "devicegen_i.h"
#include "kepbringup.h"
#include "kepphyflash.h"
#include "kepphynvm.h"
#include "kepregister.h"
#include "sim_control.h"
#include "sim_phy.h"
#include "tesk_init_test_host.h"
#include "tesk_opened_adapter.h"
#include "tesk_phy_flash.h"

namespace {

constexpr char kHost[] = "[host]\n"
                         "sysname = VMkernel\n"
                         "virtual_clock = yes\n"
                         "\n[adapter aq]\nfamily = 10g\nlocation = 0000:62:00.0\ndevice = 0x15AD\ndriver = teskn\n"
                         "external_phy = nvr\nphy_flash_id = 0xEF4013\n";
constexpr uint8_t kBus = 0x62;
constexpr uint32_t kNvr = KEP_PHY_NVR_DEVICE;

// NVR register writes seen by the simulated PHY: (register, value).
std::vector<std::pair<uint32_t, uint16_t>> g_nvrWrites;

KEP_STATUS MdioRead(KEP_ADAPTER_HANDLE, uint32_t Device, uint32_t Register, uint16_t *Value)
{
    return SimPhyMdioRead(SimPhyFind("aq"), 0, Device, Register, Value) ? KEP_SUCCESS : KEP_STATUS_IO_FAILURE;
}

KEP_STATUS MdioWrite(KEP_ADAPTER_HANDLE, uint32_t Device, uint32_t Register, uint16_t Value)
{
    if (Device == kNvr) {
        g_nvrWrites.emplace_back(Register, Value);
    }
    return SimPhyMdioWrite(SimPhyFind("aq"), 0, Device, Register, Value) ? KEP_SUCCESS : KEP_STATUS_IO_FAILURE;
}

std::vector<uint32_t> g_progress;
void Progress(uint32_t Percent) { g_progress.push_back(Percent); }

std::vector<uint8_t> RandomBytes(size_t Size, uint32_t Seed)
{
    std::mt19937 random(Seed);
    std::vector<uint8_t> bytes(Size);
    for (auto &b : bytes) {
        b = static_cast<uint8_t>(random());
    }
    return bytes;
}

std::vector<uint8_t> ChipBytes(uint32_t Length)
{
    std::vector<uint8_t> bytes(Length);
    EXPECT_TRUE(SimPhyReadNvm(SimPhyFind("aq"), 0, bytes.data(), Length));
    return bytes;
}

class TeskPhyFlash : public TeskOnSimHost {
protected:
    TeskPhyFlash() : TeskOnSimHost(kHost) {}
    void SetUp() override
    {
        TeskOnSimHost::SetUp();
        adapter_ = std::make_unique<TeskOpenedAdapter>(kBus);
        ASSERT_EQ(0u, adapter_->Status);
        KEP_ADAPTER_STRUCTURE *record = adapter_->Hw()->back;
        record->FunctionTable.ReadPhyRegister16Ex = MdioRead;
        record->FunctionTable.WritePhyRegister16Ex = MdioWrite;
        g_nvrWrites.clear();
        g_progress.clear();
    }
    void TearDown() override
    {
        adapter_.reset();
        TeskOnSimHost::TearDown();
    }
    KEP_ADAPTER_HANDLE Handle() const { return adapter_->Handle; }
    std::unique_ptr<TeskOpenedAdapter> adapter_;
};

// An image that ends inside its last page is programmed page by page: the
// chip holds it byte for byte, the rest of the last page goes out as 0xFF,
// and only the last dword of each page comes without the more-data bit.
TEST_F(TeskPhyFlash, ImageWrittenThroughThePageWriterLandsOnTheChip)
{
    const uint32_t length = 0x300 + 0x24;
    std::vector<uint8_t> image = RandomBytes(length, 11);
    ASSERT_EQ(0u, KepWritePhyFlashImage(Handle(), image.data(), length, 1, nullptr));
    EXPECT_EQ(image, ChipBytes(length));

    std::vector<uint16_t> commands;
    std::vector<uint16_t> lastPageLow;
    for (const auto &w : g_nvrWrites) {
        if (w.first == 0x100 && (w.second & 0xFF) == 0x02) {
            commands.push_back(w.second);
        }
    }
    ASSERT_EQ(4u * 64u, commands.size()) << "four pages of 64 dwords";
    for (size_t i = 0; i < commands.size(); i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(i % 64 == 63 ? 0xC002 : 0xC402, commands[i]);
    }
    // The data words of the last page past the image's end are all ones.
    std::vector<uint16_t> lows;
    std::vector<uint16_t> highs;
    for (const auto &w : g_nvrWrites) {
        if (w.first == 0x105) {
            lows.push_back(w.second);
        } else if (w.first == 0x104) {
            highs.push_back(w.second);
        }
    }
    ASSERT_EQ(lows.size(), highs.size());
    ASSERT_GE(lows.size(), 256u);
    const size_t lastPage = lows.size() - 64;
    for (size_t d = 0; d < 64; d++) {
        uint32_t at = 0x300 + static_cast<uint32_t>(d) * 4;
        SCOPED_TRACE(at);
        auto byte = [&](uint32_t i) -> uint16_t { return i < length ? image[i] : 0xFF; };
        EXPECT_EQ(static_cast<uint16_t>(byte(at + 1) << 8 | byte(at)), lows[lastPage + d]);
        EXPECT_EQ(static_cast<uint16_t>(byte(at + 3) << 8 | byte(at + 2)), highs[lastPage + d]);
    }
    EXPECT_EQ(0u, adapter_->Hw()->back->ApiState.PhyFlashOwned);
}

// The image reader: the chip's bytes, one read command per dword, progress
// every 256 bytes and 100 at the end, and a 50 ms break of the PHY semaphore
// after the dwords at 0 and 1024.
TEST_F(TeskPhyFlash, ImageReadByteForByteWithProgressAndSemaphoreBreaks)
{
    std::vector<uint8_t> image = RandomBytes(0x800, 5);
    ASSERT_EQ(0u, KepWritePhyFlashImage(Handle(), image.data(), 0x800, 1, nullptr));
    // One kilobyte has one break (after the dword at 0), two have two.
    std::vector<uint8_t> read(0x800, 0);
    uint64_t before = SimClockNow();
    ASSERT_EQ(0u, _KepTeskReadAquantiaPhyFlashImage(Handle(), read.data(), 0x400, nullptr));
    const uint64_t oneKilobyteMs = (SimClockNow() - before) / 1000000u;
    g_nvrWrites.clear();
    before = SimClockNow();
    ASSERT_EQ(0u, _KepTeskReadAquantiaPhyFlashImage(Handle(), read.data(), 0x800, Progress));
    const uint64_t twoKilobytesMs = (SimClockNow() - before) / 1000000u;
    EXPECT_EQ(TESK_PHY_FLASH_SEMAPHORE_BREAK_MS, twoKilobytesMs - oneKilobyteMs);
    EXPECT_EQ(image, read);
    EXPECT_EQ((std::vector<uint32_t>{0, 12, 25, 37, 50, 62, 75, 87, 100}), g_progress);
    uint32_t reads = 0;
    for (const auto &w : g_nvrWrites) {
        reads += w.first == 0x100 && w.second == 0x800B ? 1u : 0u;
    }
    EXPECT_EQ(0x800u / 4u, reads);
    EXPECT_EQ(0u, adapter_->Hw()->back->ApiState.PhyFlashOwned);
}

// Through the public entry point the whole chip comes back as the model
// holds it.
TEST_F(TeskPhyFlash, WholeChipReadThroughTheEntryPoint)
{
    std::vector<uint8_t> image = RandomBytes(0x1000, 9);
    ASSERT_EQ(0u, KepWritePhyFlashImage(Handle(), image.data(), 0x1000, 1, nullptr));
    const uint32_t size = SimPhyNvmSize(SimPhyFind("aq"));
    std::vector<uint8_t> read(size, 0);
    ASSERT_EQ(0u, KepReadPhyFlashImage(Handle(), read.data(), size, nullptr));
    EXPECT_EQ(ChipBytes(size), read);
    EXPECT_TRUE(std::equal(image.begin(), image.end(), read.begin()));
}

// A failing data register ends the read with "Invalid PHY register" and
// gives the flash back.
TEST_F(TeskPhyFlash, FailedDataReadReportsInvalidPhyRegister)
{
    adapter_->Hw()->back->FunctionTable.ReadPhyRegister16Ex = [](KEP_ADAPTER_HANDLE H, uint32_t D, uint32_t R,
                                                                 uint16_t *V) -> KEP_STATUS {
        const bool reading = std::any_of(g_nvrWrites.begin(), g_nvrWrites.end(), [](const auto &w) {
            return w.first == 0x100 && w.second == 0x800B;
        });
        return reading && D == kNvr && R == 0x104 ? KEP_STATUS_IO_FAILURE : MdioRead(H, D, R, V);
    };
    std::vector<uint8_t> read(16, 0);
    EXPECT_EQ(KEP_STATUS_INVALID_PHY_REGISTER, _KepTeskReadAquantiaPhyFlashImage(Handle(), read.data(), 16, nullptr));
    EXPECT_EQ(0u, adapter_->Hw()->back->ApiState.PhyFlashOwned);
}

} // namespace
