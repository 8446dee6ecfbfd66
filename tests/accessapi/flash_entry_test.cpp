// Flash, NVM module and update entry points: ownership flags, flash
// information fallbacks, byte-assembled reads, the guarded flash part, the
// shared image progress and the verification fallbacks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kepflash.h"
#include "test_adapter.h"

namespace {

uint32_t g_acquires;
uint32_t g_releases;
bool g_lastWrite;

KEP_STATUS CountingAcquire(KEP_ADAPTER_HANDLE, bool write)
{
    g_acquires++;
    g_lastWrite = write;
    return 0;
}

KEP_STATUS CountingRelease(KEP_ADAPTER_HANDLE)
{
    g_releases++;
    return 0;
}

class FlashEntryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_acquires = 0;
        g_releases = 0;
        // A flash part that exists (ID 0 names no flash, and the guarded
        // entry points stop on that).
        adapter.Record()->FlashInfo.FlashId = 0xBFD6;
    }
    TestAdapter adapter;
};

TEST_F(FlashEntryTest, OwnershipFlags)
{
    adapter.Table().AcquireFlashOwnership = CountingAcquire;
    adapter.Table().ReleaseFlashOwnership = CountingRelease;
    KEP_FLASH_INFO &info = adapter.Record()->FlashInfo;
    DebugCapture capture(0x80000);

    EXPECT_EQ(0u, KepAcquireFlashOwnership(adapter.Handle(), true));
    EXPECT_EQ(1, info.WriteOwnershipHeld);
    EXPECT_EQ(0u, KepAcquireFlashOwnership(adapter.Handle(), true));
    EXPECT_EQ(1u, g_acquires);

    // Read ownership while write ownership is held: release first.
    EXPECT_EQ(0u, KepAcquireFlashOwnership(adapter.Handle(), false));
    EXPECT_EQ(2u, g_acquires);
    EXPECT_EQ(1u, g_releases);
    EXPECT_FALSE(g_lastWrite);
    EXPECT_EQ(1, info.ReadOwnershipHeld);
    EXPECT_EQ(0, info.WriteOwnershipHeld);

    EXPECT_EQ(0u, KepReleaseFlashOwnership(adapter.Handle()));
    EXPECT_EQ(0, info.ReadOwnershipHeld);
    EXPECT_EQ(0u, KepReleaseFlashOwnership(adapter.Handle()));
    EXPECT_EQ(2u, g_releases);

    const std::string text = capture.Text();
    EXPECT_NE(std::string::npos, text.find("Warning! Trying to reacquire FLASH ownership!\n"));
    EXPECT_NE(std::string::npos, text.find("Warning! Trying to release FLASH ownership that was not acquired!\n"));

    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, KepAcquireFlashOwnership(UnregisteredHandle(), true));
    TestAdapter bare;
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, KepAcquireFlashOwnership(bare.Handle(), false));
    EXPECT_EQ(0, bare.Record()->FlashInfo.ReadOwnershipHeld);
}

TEST_F(FlashEntryTest, FlashInformationFallbacks)
{
    KEP_FLASH_INFO &info = adapter.Record()->FlashInfo;
    info.FlashId = 0xBFD6;
    info.WindowSize = 0x20000;
    info.FlashSize = 0x40000;
    uint32_t size = 0;
    uint16_t id = 0;
    KEP_FLASH_INFO copy = {};
    EXPECT_EQ(0u, KepGetFlashSize(adapter.Handle(), &size));
    EXPECT_EQ(0x20000u, size);
    EXPECT_EQ(0u, KepGetFlashChipSize(adapter.Handle(), &size));
    EXPECT_EQ(0x40000u, size);
    EXPECT_EQ(0u, KepGetFlashId(adapter.Handle(), &id));
    EXPECT_EQ(0xBFD6, id);
    EXPECT_EQ(0u, KepGetFlashInfo(adapter.Handle(), &copy));
    EXPECT_EQ(0x40000u, copy.FlashSize);

    info.FlashId = 0xFFFF;
    memset(&copy, 0, sizeof(copy));
    EXPECT_EQ(KEP_STATUS_FLASH_DOES_NOT_EXIST, KepGetFlashId(adapter.Handle(), &id));
    EXPECT_EQ(0xFFFF, id);
    EXPECT_EQ(KEP_STATUS_FLASH_DOES_NOT_EXIST, KepGetFlashInfo(adapter.Handle(), &copy));
    EXPECT_EQ(0u, copy.FlashSize);

    // A family answer wins unless it is "not implemented".
    adapter.Table().GetFlashSize = [](KEP_ADAPTER_HANDLE, uint32_t *s) -> KEP_STATUS {
        *s = 0x1000;
        return 0;
    };
    EXPECT_EQ(0u, KepGetFlashSize(adapter.Handle(), &size));
    EXPECT_EQ(0x1000u, size);
    EXPECT_EQ(1u, KepGetFlashSize(adapter.Handle(), nullptr));
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, KepGetFlashSize(UnregisteredHandle(), &size));
    size = 7;
    EXPECT_EQ(0u, KepGetFlashChipSize(UnregisteredHandle(), &size));
    EXPECT_EQ(7u, size);
}

TEST_F(FlashEntryTest, ModuleIds)
{
    adapter.Table().IsFlashModuleSupported = [](KEP_ADAPTER_HANDLE, uint32_t) { return true; };
    adapter.Table().GetFlashModuleSize = [](KEP_ADAPTER_HANDLE, uint32_t, uint32_t *s) -> KEP_STATUS {
        *s = 16;
        return 0;
    };
    uint32_t size = 0;
    for (uint32_t module : {37u, 39u}) {
        EXPECT_TRUE(KepIsFlashModuleSupported(adapter.Handle(), module)) << module;
        EXPECT_EQ(0u, KepGetFlashModuleSize(adapter.Handle(), module, &size)) << module;
    }
    uint8_t image[4] = {};
    for (uint32_t module : {38u, 40u}) {
        EXPECT_FALSE(KepIsFlashModuleSupported(adapter.Handle(), module)) << module;
        EXPECT_FALSE(KepIsFlashModuleSigned(adapter.Handle(), module)) << module;
        EXPECT_EQ(1u, KepGetFlashModuleSize(adapter.Handle(), module, &size)) << module;
        EXPECT_EQ(1u, KepGetFlashModuleOffset(adapter.Handle(), module, &size)) << module;
        EXPECT_EQ(1u, KepUpdateFlashModule(adapter.Handle(), module, image, 4)) << module;
        EXPECT_EQ(1u, KepReserved159(adapter.Handle(), module)) << module;
        EXPECT_EQ(KEP_STATUS_WRONG_MODULE_FOR_DEVICE, KepReadFlashModule(adapter.Handle(), module, 0, image, 4))
            << module;
    }
}

TEST_F(FlashEntryTest, ByteAssembledReads)
{
    static const uint8_t flash[8] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
    adapter.Table().ReadFlash32 = [](KEP_ADAPTER_HANDLE, uint32_t, uint32_t *) -> KEP_STATUS {
        return KEP_STATUS_FLASH_INDEX_OUT_OF_RANGE;
    };
    adapter.Table().ReadFlash16 = [](KEP_ADAPTER_HANDLE, uint32_t, uint16_t *) -> KEP_STATUS {
        return KEP_STATUS_FLASH_INDEX_OUT_OF_RANGE;
    };
    adapter.Table().ReadFlash8 = [](KEP_ADAPTER_HANDLE, uint32_t offset, uint8_t *v) -> KEP_STATUS {
        if (offset >= 8) {
            return KEP_STATUS_FLASH_READ_FAILED;
        }
        *v = flash[offset];
        return 0;
    };
    uint32_t dword = 0;
    uint16_t word = 0;
    EXPECT_EQ(0u, KepReadFlash32(adapter.Handle(), 1, &dword));
    EXPECT_EQ(0x55443322u, dword);
    EXPECT_EQ(0u, KepReadFlash16(adapter.Handle(), 6, &word));
    EXPECT_EQ(0x8877, word);
    dword = 0xDEADBEEF;
    EXPECT_EQ(KEP_STATUS_FLASH_READ_FAILED, KepReadFlash32(adapter.Handle(), 6, &dword));
    EXPECT_EQ(0xDEADBEEFu, dword);

    // Other answers are returned unchanged.
    adapter.Table().ReadFlash32 = [](KEP_ADAPTER_HANDLE, uint32_t, uint32_t *) -> KEP_STATUS {
        return KEP_STATUS_FLASH_READ_FAILED;
    };
    EXPECT_EQ(KEP_STATUS_FLASH_READ_FAILED, KepReadFlash32(adapter.Handle(), 0, &dword));
    EXPECT_EQ(1u, KepReadFlash8(adapter.Handle(), 0, nullptr));
}

TEST_F(FlashEntryTest, GuardedFlashPart)
{
    adapter.Record()->FlashInfo.FlashId = KEP_FLASH_ID_GUARDED_PART;
    adapter.Table().EraseFlashRegion = [](KEP_ADAPTER_HANDLE, uint32_t, uint32_t) -> KEP_STATUS { return 0; };
    adapter.Table().UpdateFlashModule = [](KEP_ADAPTER_HANDLE, uint32_t, uint32_t, void *, uint32_t) -> KEP_STATUS {
        return 0;
    };
    uint8_t image[4] = {};
    EXPECT_EQ(0u, KepEraseFlashRegion(adapter.Handle(), 0x1F000, 0x1000));
    EXPECT_EQ(KEP_STATUS_FLASH_INDEX_OUT_OF_RANGE, KepEraseFlashRegion(adapter.Handle(), 0x1F000, 0x1001));
    EXPECT_EQ(KEP_STATUS_FLASH_CHIP_NOT_SUPPORTED, KepUpdateFlashModule(adapter.Handle(), 3, image, 4));
    EXPECT_EQ(KEP_STATUS_FLASH_CHIP_NOT_SUPPORTED, KepUpdateFlashModuleEx(adapter.Handle(), 3, image, 4, 0));
    EXPECT_EQ(KEP_STATUS_FLASH_CHIP_NOT_SUPPORTED, KepWriteSharedFlashImageEx(adapter.Handle(), image, 4, 0, nullptr));

    adapter.Record()->FlashInfo.FlashId = 0xBFD6;
    EXPECT_EQ(0u, KepEraseFlashRegion(adapter.Handle(), 0x1F000, 0x1001));
    EXPECT_EQ(0u, KepUpdateFlashModule(adapter.Handle(), 3, image, 4));
}

uint32_t g_offsetSeen;
std::vector<uint32_t> g_progress;

TEST_F(FlashEntryTest, ModuleUpdateInsertsOffsetZero)
{
    adapter.Table().UpdateFlashModuleEx = [](KEP_ADAPTER_HANDLE, uint32_t, uint32_t offset, void *, uint32_t,
                                             uint32_t) -> KEP_STATUS {
        g_offsetSeen = offset + 1;
        return 0;
    };
    uint8_t image[4] = {};
    g_offsetSeen = 0;
    EXPECT_EQ(0u, KepUpdateFlashModuleEx(adapter.Handle(), 3, image, 4, 9));
    EXPECT_EQ(1u, g_offsetSeen);
    EXPECT_EQ(1u, KepUpdateFlashModuleEx(adapter.Handle(), 3, image, 0, 9));
    EXPECT_EQ(1u, KepUpdateFlashModuleEx(adapter.Handle(), 3, nullptr, 4, 9));
}

TEST_F(FlashEntryTest, SharedImageWriteReportsOneHundredOnce)
{
    auto progress = [](uint32_t percent) { g_progress.push_back(percent); };
    adapter.Table().WriteSharedFlashImageEx = [](KEP_ADAPTER_HANDLE, void *, uint32_t, uint32_t,
                                                 KEP_PROGRESS_CALLBACK) -> KEP_STATUS { return 0; };
    uint8_t image[4] = {};
    g_progress.clear();
    EXPECT_EQ(0u, KepWriteSharedFlashImage(adapter.Handle(), image, 4, progress));
    EXPECT_EQ(std::vector<uint32_t>{100}, g_progress);

    adapter.Table().WriteSharedFlashImageEx = [](KEP_ADAPTER_HANDLE, void *, uint32_t, uint32_t,
                                                 KEP_PROGRESS_CALLBACK) -> KEP_STATUS {
        return KEP_STATUS_EEPROM_WRITE_FAILED;
    };
    g_progress.clear();
    EXPECT_EQ(KEP_STATUS_EEPROM_WRITE_FAILED, KepWriteSharedFlashImageEx(adapter.Handle(), image, 4, 0, progress));
    EXPECT_TRUE(g_progress.empty());

    // No image: nothing written, 100 reported.
    EXPECT_EQ(0u, KepWriteSharedFlashImageEx(adapter.Handle(), nullptr, 0, 0, progress));
    EXPECT_EQ(std::vector<uint32_t>{100}, g_progress);
}

TEST_F(FlashEntryTest, VerifyNvmFallsBackToTheWholeFlash)
{
    adapter.Table().VerifyFlash = [](KEP_ADAPTER_HANDLE, uint32_t offset, void *, uint32_t, uint32_t *mismatch,
                                     KEP_PROGRESS_CALLBACK) -> KEP_STATUS {
        g_offsetSeen = offset;
        *mismatch = 0x123;
        return KEP_STATUS_FLASH_IMAGE_BAD;
    };
    uint8_t image[16] = {};
    uint32_t module = 0;
    uint32_t mismatch = 0;
    g_offsetSeen = 99;
    EXPECT_EQ(KEP_STATUS_FLASH_IMAGE_BAD, KepVerifyNvm(adapter.Handle(), image, 16, &module, &mismatch, nullptr));
    EXPECT_EQ(0u, g_offsetSeen);
    EXPECT_EQ(40u, module);
    EXPECT_EQ(0x123u, mismatch);
    EXPECT_EQ(1u, KepVerifyNvm(adapter.Handle(), nullptr, 16, &module, &mismatch, nullptr));
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID,
              KepVerifyNvm(UnregisteredHandle(), image, 16, &module, &mismatch, nullptr));
}

// A family whose module 5 is 32 bytes of the flash at offset 0x100.
std::vector<uint8_t> g_flash;

void FillModuleFamily(TestAdapter &Adapter)
{
    g_flash.assign(0x200, 0);
    for (uint32_t i = 0; i < 32; i++) {
        g_flash[0x100 + i] = static_cast<uint8_t>(i * 3);
    }
    KEP_ADAPTER_FUNCTION_TABLE &t = Adapter.Table();
    t.IsFlashModuleSupported = [](KEP_ADAPTER_HANDLE, uint32_t m) { return m == 5; };
    t.GetFlashModuleSize = [](KEP_ADAPTER_HANDLE, uint32_t, uint32_t *s) -> KEP_STATUS {
        *s = 32;
        return 0;
    };
    t.GetModuleFromComboImage = [](KEP_ADAPTER_HANDLE, uint32_t, void *image, uint32_t, void **start,
                                   uint32_t *size) -> KEP_STATUS {
        *start = static_cast<uint8_t *>(image) + 0x100;
        *size = 32;
        return 0;
    };
    t.ReadFlashModule = [](KEP_ADAPTER_HANDLE, uint32_t, uint32_t offset, void *buffer, uint32_t length) -> KEP_STATUS {
        memcpy(buffer, &g_flash[0x100 + offset], length);
        return 0;
    };
}

TEST_F(FlashEntryTest, VerifyNvmModuleFallsBackToTheGenericVerification)
{
    FillModuleFamily(adapter);
    std::vector<uint8_t> image = g_flash;
    uint32_t mismatch = 0;
    EXPECT_EQ(0u, KepVerifyNvmModule(adapter.Handle(), image.data(), 0x200, 5, &mismatch, nullptr));
    image[0x100 + 17] ^= 0x40;
    EXPECT_EQ(KEP_STATUS_FLASH_IMAGE_BAD,
              KepVerifyNvmModule(adapter.Handle(), image.data(), 0x200, 5, &mismatch, nullptr));
    EXPECT_EQ(17u, mismatch);
    EXPECT_EQ(KEP_STATUS_WRONG_MODULE_FOR_DEVICE,
              KepVerifyNvmModule(adapter.Handle(), image.data(), 0x200, 6, &mismatch, nullptr));
    EXPECT_EQ(1u, KepVerifyNvmModule(adapter.Handle(), image.data(), 0, 5, &mismatch, nullptr));
}

TEST_F(FlashEntryTest, ResetLevelDefaultAndCombinedChecks)
{
    uint32_t level = 7;
    EXPECT_EQ(0u, KepGetRequiredResetLevel(adapter.Handle(), &level));
    EXPECT_EQ(0u, level);
    EXPECT_EQ(1u, KepGetRequiredResetLevel(UnregisteredHandle(), &level));
    EXPECT_EQ(1u, KepGetRequiredResetLevel(adapter.Handle(), nullptr));
    bool flag = false;
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, KepIsEomDone(adapter.Handle(), &flag));
    EXPECT_EQ(1u, KepIsEomDone(adapter.Handle(), nullptr));
    EXPECT_EQ(1u, KepIsNvmUnifiedUpdateSupported(UnregisteredHandle(), &flag));
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, KepGetEepromFlashSize(adapter.Handle()));
    EXPECT_EQ(0u, KepGetEepromFlashSize(UnregisteredHandle()));
}

} // namespace
