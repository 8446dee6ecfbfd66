// The shared image write, the generic NVM verification and the owned window
// forms, on a test family whose module slots are fakes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kepflash.h"
#include "kepflashlayer.h"
#include "test_adapter.h"

namespace {

// Module m of the image lies at m * 0x100, 0x40 bytes long.
constexpr uint32_t kModuleSpacing = 0x100;
constexpr uint32_t kModuleLength = 0x40;

std::vector<uint32_t> g_updated;
std::vector<uint32_t> g_progress;
uint32_t g_sharedWords;
uint8_t g_sharedKeep;
bool g_crcsRefreshed;
std::vector<uint8_t> g_flash;
uint32_t g_emptyModule;

void FillFamily(TestAdapter &Adapter)
{
    g_updated.clear();
    g_progress.clear();
    g_sharedWords = 0;
    g_sharedKeep = 0xFF;
    g_crcsRefreshed = false;
    g_emptyModule = 0xFFFF;
    KEP_ADAPTER_STRUCTURE *record = Adapter.Record();
    record->FlashInfo.FlashId = 0xBFD6;
    record->FlashInfo.WindowSize = 0x200000;
    record->EepromInfo.Kind = KEP_EEPROM_KIND_SHADOW_RAM;
    record->EepromInfo.SizeInWords = 0x800;
    KEP_ADAPTER_FUNCTION_TABLE &t = Adapter.Table();
    t.IsFlashModuleSupported = [](KEP_ADAPTER_HANDLE, uint32_t m) { return m == 0 || m == 3 || m == 7 || m == 22; };
    t.GetFlashModuleSize = [](KEP_ADAPTER_HANDLE, uint32_t, uint32_t *s) -> KEP_STATUS {
        *s = kModuleLength;
        return 0;
    };
    t.GetModuleFromComboImage = [](KEP_ADAPTER_HANDLE, uint32_t m, void *image, uint32_t, void **start,
                                   uint32_t *size) -> KEP_STATUS {
        if (m == g_emptyModule) {
            return KEP_STATUS_FLASH_REGION_EMPTY;
        }
        *start = static_cast<uint8_t *>(image) + m * kModuleSpacing;
        *size = kModuleLength;
        return 0;
    };
    t.ReadFlashModule = [](KEP_ADAPTER_HANDLE, uint32_t m, uint32_t offset, void *buffer,
                           uint32_t length) -> KEP_STATUS {
        memcpy(buffer, &g_flash[m * kModuleSpacing + offset], length);
        return 0;
    };
    t.UpdateFlashModule = [](KEP_ADAPTER_HANDLE, uint32_t m, uint32_t, void *, uint32_t) -> KEP_STATUS {
        g_updated.push_back(m);
        return 0;
    };
    t.WriteSharedEepromImage = [](KEP_ADAPTER_HANDLE, uint16_t *, uint32_t words, uint8_t keep, uint8_t,
                                  uint16_t *) -> KEP_STATUS {
        g_sharedWords = words;
        g_sharedKeep = keep;
        return 0;
    };
    t.UpdateManageabilityCrcs = [](KEP_ADAPTER_HANDLE, uint16_t *words, uint32_t, bool update) -> KEP_STATUS {
        g_crcsRefreshed = update;
        words[1] = 0xC3C3;
        return 0;
    };
}

void Progress(uint32_t Percent) { g_progress.push_back(Percent); }

TEST(SharedImageWrite, ModuleByModuleWithTheShadowRamKept)
{
    TestAdapter adapter;
    FillFamily(adapter);
    std::vector<uint8_t> image(0x100000, 0x11);
    ASSERT_EQ(0u, KepGenericWriteSharedFlashImageEx(adapter.Handle(), image.data(), 0x100000, 0x2, Progress));
    EXPECT_TRUE(g_crcsRefreshed);
    EXPECT_EQ(0xC3, image[2]);  // the caller's image carries the refreshed checksums
    EXPECT_EQ(kModuleLength / 2, g_sharedWords);
    EXPECT_EQ(1, g_sharedKeep);
    EXPECT_EQ((std::vector<uint32_t>{3, 7, 22}), g_updated);
    EXPECT_EQ((std::vector<uint32_t>{0, 25, 50, 75, 100}), g_progress);

    g_updated.clear();
    ASSERT_EQ(0u, KepGenericWriteSharedFlashImage(adapter.Handle(), image.data(), 0x100000, nullptr));
    EXPECT_EQ(0, g_sharedKeep);
    g_updated.clear();
    ASSERT_EQ(0u, KepGenericWriteSharedFlashImageEx(adapter.Handle(), image.data(), 0x100000, 0x4, nullptr));
    EXPECT_EQ((std::vector<uint32_t>{3, 22}), g_updated);
}

TEST(SharedImageWrite, RefusedBeforeAnythingIsWritten)
{
    TestAdapter adapter;
    FillFamily(adapter);
    std::vector<uint8_t> image(0x100000, 0x11);
    EXPECT_EQ(KEP_STATUS_FLASH_IMAGE_BAD,
              KepGenericWriteSharedFlashImageEx(adapter.Handle(), image.data(), 0xFFFFF, 0, Progress));
    adapter.Record()->FlashInfo.WindowSize = 0xFFFFF;
    EXPECT_EQ(KEP_STATUS_FLASH_IMAGE_BAD,
              KepGenericWriteSharedFlashImageEx(adapter.Handle(), image.data(), 0x100000, 0, Progress));
    adapter.Record()->FlashInfo.WindowSize = 0x200000;
    adapter.Record()->EepromInfo.Kind = 0;
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED,
              KepGenericWriteSharedFlashImageEx(adapter.Handle(), image.data(), 0x100000, 0, Progress));
    EXPECT_EQ(1u, KepGenericWriteSharedFlashImageEx(adapter.Handle(), nullptr, 0x100000, 0, Progress));
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID,
              KepGenericWriteSharedFlashImageEx(UnregisteredHandle(), image.data(), 0x100000, 0, Progress));
    EXPECT_TRUE(g_updated.empty());
    EXPECT_EQ(0u, g_sharedWords);
    EXPECT_FALSE(g_crcsRefreshed);
    EXPECT_TRUE(g_progress.empty());
}

TEST(GenericVerifyNvm, ModulesExceptThePhyConfigurationAndEmptyOnes)
{
    TestAdapter adapter;
    FillFamily(adapter);
    g_flash.assign(0x2000, 0);
    for (uint32_t i = 0; i < g_flash.size(); i++) {
        g_flash[i] = static_cast<uint8_t>(i * 5);
    }
    std::vector<uint8_t> image = g_flash;
    // Module 22 differs but is never compared; module 0 is not listed.
    image[22 * kModuleSpacing] ^= 1;
    image[0] ^= 1;
    uint32_t failed = 0;
    uint32_t mismatch = 0;
    EXPECT_EQ(0u, KepGenericVerifyNvm(adapter.Handle(), image.data(), 0x2000, &failed, &mismatch, nullptr));

    image[7 * kModuleSpacing + 9] ^= 4;
    EXPECT_EQ(KEP_STATUS_FLASH_IMAGE_BAD,
              KepGenericVerifyNvm(adapter.Handle(), image.data(), 0x2000, &failed, &mismatch, nullptr));
    EXPECT_EQ(7u, failed);
    EXPECT_EQ(9u, mismatch);

    // The last listed module empty, all others matching: success.
    g_emptyModule = 7;
    EXPECT_EQ(0u, KepGenericVerifyNvm(adapter.Handle(), image.data(), 0x2000, &failed, &mismatch, Progress));
    EXPECT_EQ((std::vector<uint32_t>{50, 100}), g_progress);
}

uint32_t g_acquired;
uint32_t g_released;

TEST(OwnedWindowAccess, TakesOwnershipUnlessTheCallerHoldsIt)
{
    TestAdapter adapter;
    g_acquired = 0;
    g_released = 0;
    adapter.Table().AcquireFlashOwnership = [](KEP_ADAPTER_HANDLE, bool) -> KEP_STATUS {
        g_acquired++;
        return 0;
    };
    adapter.Table().ReleaseFlashOwnership = [](KEP_ADAPTER_HANDLE) -> KEP_STATUS {
        g_released++;
        return 0;
    };
    uint8_t value = 0;
    // No window: the plain form's 1, inside ownership taken and given back.
    EXPECT_EQ(1u, KepMemReadFlash8Owned(adapter.Handle(), 0, &value));
    EXPECT_EQ(1u, g_acquired);
    EXPECT_EQ(1u, g_released);
    ASSERT_EQ(0u, KepAcquireFlashOwnership(adapter.Handle(), true));
    EXPECT_EQ(1u, KepMemWriteFlash8Owned(adapter.Handle(), 0, 1));
    EXPECT_EQ(2u, g_acquired);
    // Read ownership is not held: a read takes it (releasing the write first).
    EXPECT_EQ(1u, KepMemReadFlash8Owned(adapter.Handle(), 0, &value));

    TestAdapter refusing;
    refusing.Table().AcquireFlashOwnership = [](KEP_ADAPTER_HANDLE, bool) -> KEP_STATUS {
        return KEP_STATUS_RESOURCE_UNAVAILABLE;
    };
    EXPECT_EQ(KEP_STATUS_RESOURCE_UNAVAILABLE, KepMemWriteFlash16Owned(refusing.Handle(), 0, 1));
}

} // namespace
