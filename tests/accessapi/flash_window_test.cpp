// The generic flash layer against the simulated host: a parallel JEDEC part
// behind an adapter's mapped flash window, reached through the own kernel
// access driver. Identification, erase, the programmers and verification,
// with the part's contents kept in the host directory.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "device_priv_i.h"
#include "devicegen_i.h"
#include "esxinadapteros_i.h"
#include "esxinbasedriver_i.h"
#include "esxinosstate_i.h"
#include "kepflash.h"
#include "kepflashlayer.h"
#include "kepos_system.h"
#include "sim_control.h"
#include "sim_flash.h"
#include "os_state_fixture.h"
#include "sim_host_fixture.h"
#include "sim_moxdriver.h"
#include "test_adapter.h"

namespace {

constexpr uint64_t kBar0 = 0xF0000000ull;  // the first adapter's default BAR 0

const char kHost[] = "[host]\n"
                     "sysname = VMkernel\n"
                     "drivers = revazoza64e\n"
                     "\n[adapter byteflash]\nfamily = 1g\nlocation = 0000:40:00.0\ndevice = 0x1EB0\n"
                     "driver = xoln\nproc_listed = yes\nbar0 = 0xF0000000\n"
                     "\n[adapter pageflash]\nfamily = 1g\nlocation = 0000:41:00.0\ndevice = 0x1EB0\n"
                     "driver = xoln\nproc_listed = yes\nbar0 = 0xF1000000\n";

std::vector<uint8_t> Pattern(uint32_t Size)
{
    std::vector<uint8_t> image(Size);
    for (uint32_t i = 0; i < Size; i++) {
        image[i] = static_cast<uint8_t>((i * 7 + (i >> 8)) & 0xFF);
    }
    return image;
}

std::vector<uint32_t> g_progress;

class FlashWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host_ = std::make_unique<TempSimHost>(kHost);
        ASSERT_TRUE(host_->Ok()) << host_->Error();
        KepResetLayerStateForTest();
        SimMoxReset();
        SimFlashReset();
        SimClockUseVirtual(true);
        // The driver's module file, so that the driver counts as installed.
        std::ofstream(host_->RootPath("/var/log/vmware/revazoza64e.ko"), std::ios::binary) << "\x7F" "ELF";
        ASSERT_TRUE(SimFlashAttachParallel("byteflash", 0xBFD4, 0x10000));
        ASSERT_TRUE(SimFlashAttachParallel("pageflash", 0x1FDC, 0x8000));
        ASSERT_EQ(0u, KepInitializeOsEx(0x01000000u));
        ASSERT_FALSE(KepIsDriverlessMode());
        g_progress.clear();
    }

    void TearDown() override
    {
        ExitOsStateForTest();
        SimMoxReset();
        SimFlashReset();
        SimClockUseVirtual(false);
        host_.reset();
    }

    // Opens the adapter on the bus and gives it the window operations, the
    // way a family with parallel flash fills its slots.
    KEP_ADAPTER_HANDLE Open(uint8_t Bus, uint64_t Bar0, uint32_t WindowSize)
    {
        KEP_DEVICE_LOCATION location = {};
        location.Bus = Bus;
        KEP_ADAPTER_HANDLE handle = nullptr;
        EXPECT_EQ(0u, KepInitializeAdapter(location, nullptr, &handle, 0));
        if (handle == nullptr) {
            return nullptr;
        }
        KEP_ADAPTER_STRUCTURE *adapter = _KepGetAdapterStructure(handle);
        adapter->FlashInfo.WindowBase = reinterpret_cast<uint8_t *>(static_cast<uintptr_t>(Bar0 + SIM_FLASH_WINDOW_OFFSET));
        adapter->FlashInfo.WindowSize = WindowSize;
        KEP_ADAPTER_FUNCTION_TABLE &t = adapter->FunctionTable;
        t.ReadFlash8 = KepMemReadFlash8;
        t.ReadFlash16 = KepMemReadFlash16;
        t.ReadFlash32 = KepMemReadFlash32;
        t.WriteFlash8 = KepMemWriteFlash8;
        t.WriteFlash16 = KepMemWriteFlash16;
        t.WriteFlash32 = KepMemWriteFlash32;
        t.EnableFlashWrite = _KepEnableFlashWriteNoOp;
        t.DisableFlashWrite = _KepDisableFlashWriteNoOp;
        t.EraseFlashImage = KepParallelEraseFlashImage;
        t.EraseFlashRegion = KepParallelEraseFlashRegion;
        t.VerifyFlash = KepGenericVerifyFlash;
        // The flash size, ID and description are the record's, as the access
        // layer answers for a family without these operations (the 1-gigabit
        // module's own would identify a flash it was not opened to identify).
        t.GetFlashSize = nullptr;
        t.GetFlashId = nullptr;
        t.GetFlashInfo = nullptr;
        return handle;
    }

    // Identification fills the flash description as a family would.
    void Identify(KEP_ADAPTER_HANDLE Handle, uint16_t ExpectedId, uint32_t ExpectedSize)
    {
        uint32_t size = 0;
        uint16_t id = 0;
        ASSERT_EQ(0u, _KepGetFlashIdAndSize(Handle, &size, &id));
        EXPECT_EQ(ExpectedId, id);
        EXPECT_EQ(ExpectedSize, size);
        KEP_FLASH_INFO &info = _KepGetAdapterStructure(Handle)->FlashInfo;
        info.FlashId = id;
        info.FlashSize = size;
    }

    std::string StateFile(const std::string &Adapter)
    {
        std::ifstream in(host_->Directory() + "/state/" + Adapter + "/flash.bin", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::unique_ptr<TempSimHost> host_;
};

TEST_F(FlashWindowTest, JedecByteFlashIsIdentifiedErasedProgrammedAndVerified)
{
    KEP_ADAPTER_HANDLE handle = Open(0x40, kBar0, 0x10000);
    ASSERT_NE(nullptr, handle);
    Identify(handle, 0xBFD4, 0x10000);

    ASSERT_TRUE(SimFlashSetContents("byteflash", std::string(0x10000, '\x5A')));
    EXPECT_EQ(0u, KepEraseFlashImage(handle));
    EXPECT_EQ(std::string(0x10000, '\xFF'), SimFlashContents("byteflash"));

    const uint32_t length = 0x2400;
    const std::vector<uint8_t> image = Pattern(length);
    auto progress = [](uint32_t percent) { g_progress.push_back(percent); };
    ASSERT_EQ(0u, _KepParallelFlashJedecWriteImage(handle, image.data(), length, progress));
    std::string expected(image.begin(), image.end());
    expected.append(0x10000 - length, '\xFF');
    EXPECT_EQ(expected, SimFlashContents("byteflash"));
    EXPECT_EQ(expected, StateFile("byteflash"));
    ASSERT_FALSE(g_progress.empty());
    // Before every 1024th byte, then 100.
    EXPECT_EQ((std::vector<uint32_t>{0, 11, 22, 33, 44, 55, 66, 77, 88, 100}), g_progress);

    std::vector<uint8_t> copy = image;
    uint32_t mismatch = 0xFFFFFFFF;
    EXPECT_EQ(0u, KepVerifyFlash(handle, 0, copy.data(), length, &mismatch, nullptr));
    copy[0x1234] ^= 0x01;
    copy[0x2000] ^= 0x80;
    EXPECT_EQ(KEP_STATUS_FLASH_IMAGE_BAD, KepVerifyFlash(handle, 0, copy.data(), length, &mismatch, nullptr));
    EXPECT_EQ(0x1234u, mismatch);

    // A blank part is not erased again; the region erase is refused.
    ASSERT_TRUE(SimFlashSetContents("byteflash", std::string(0x10000, '\xFF')));
    EXPECT_EQ(0u, KepEraseFlashImage(handle));
    EXPECT_EQ(KEP_STATUS_TIMEOUT, KepEraseFlashRegion(handle, 0, 0x1000));
    EXPECT_EQ(0u, KepReleaseAdapter(handle));
}

TEST_F(FlashWindowTest, ContentsSurviveAReload)
{
    KEP_ADAPTER_HANDLE handle = Open(0x40, kBar0, 0x10000);
    ASSERT_NE(nullptr, handle);
    Identify(handle, 0xBFD4, 0x10000);
    const uint8_t bytes[4] = {0x12, 0x34, 0xFF, 0x56};
    ASSERT_EQ(0u, _KepParallelFlashJedecWriteImage(handle, bytes, 4, nullptr));
    EXPECT_EQ(0u, KepReleaseAdapter(handle));

    SimFlashReset();
    host_->Reload();
    EXPECT_EQ(std::string("\x12\x34\xFF\x56", 4), SimFlashContents("byteflash").substr(0, 4));
}

TEST_F(FlashWindowTest, PageFlashIsProgrammedPageByPage)
{
    KEP_ADAPTER_HANDLE handle = Open(0x41, 0xF1000000ull, 0x8000);
    ASSERT_NE(nullptr, handle);
    Identify(handle, 0x1FDC, 0x8000);
    EXPECT_EQ(64u, _KepGetParallelFlashPageSize(0x1FDC));
    const std::vector<uint8_t> image = Pattern(0x1000 - 10);  // a short last page
    ASSERT_EQ(0u, _KepParallelFlashPageWriteImage(handle, image.data(), static_cast<uint32_t>(image.size()), nullptr));
    std::string expected(image.begin(), image.end());
    expected.append(0x8000 - image.size(), '\xFF');
    EXPECT_EQ(expected, SimFlashContents("pageflash"));
    EXPECT_EQ(0u, KepReleaseAdapter(handle));
}

TEST_F(FlashWindowTest, WindowAccessRules)
{
    KEP_ADAPTER_HANDLE handle = Open(0x40, kBar0, 0x10000);
    ASSERT_NE(nullptr, handle);
    std::string contents(0x10000, '\0');
    for (uint32_t i = 0; i < contents.size(); i++) {
        contents[i] = static_cast<char>(i & 0xFF);
    }
    ASSERT_TRUE(SimFlashSetContents("byteflash", contents));
    uint32_t dword = 0;
    uint16_t word = 0;
    uint8_t byte = 0;
    EXPECT_EQ(0u, KepMemReadFlash32(handle, 4, &dword));
    EXPECT_EQ(0x07060504u, dword);
    EXPECT_EQ(KEP_STATUS_FLASH_INDEX_OUT_OF_RANGE, KepMemReadFlash32(handle, 2, &dword));
    EXPECT_EQ(0u, KepMemReadFlash16(handle, 2, &word));
    EXPECT_EQ(0x0302, word);
    EXPECT_EQ(KEP_STATUS_FLASH_INDEX_OUT_OF_RANGE, KepMemReadFlash16(handle, 3, &word));
    EXPECT_EQ(0u, KepMemReadFlash8(handle, 0xFFFF, &byte));
    EXPECT_EQ(0xFF, byte);
    EXPECT_EQ(1u, KepMemReadFlash8(handle, 0x10000, &byte));
    EXPECT_EQ(1u, KepMemReadFlash8(handle, 0, nullptr));
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, KepMemReadFlash8(UnregisteredHandle(), 0, &byte));

    _KepGetAdapterStructure(handle)->FlashInfo.WindowBase = nullptr;
    EXPECT_EQ(1u, KepMemReadFlash8(handle, 0, &byte));
    EXPECT_EQ(1u, KepMemWriteFlash8(handle, 0, 0));
    EXPECT_EQ(0u, KepReleaseAdapter(handle));
}

TEST_F(FlashWindowTest, UnknownPartIdReportsSizeZero)
{
    EXPECT_EQ(0xFA0000u, _KepGetParallelFlashSize(0xEF70));
    EXPECT_EQ(0u, _KepGetParallelFlashSize(0x1F04));
    EXPECT_EQ(0x8000u, _KepGetParallelFlashSize(0x31B9));
    EXPECT_TRUE(_KepIsParallelVerifyCommandFlash(0x89BD));
    EXPECT_TRUE(_KepIsParallelJedecByteFlash(0xBFD7));
    EXPECT_EQ(256u, _KepGetParallelFlashPageSize(0x1FBA));
}

} // namespace
