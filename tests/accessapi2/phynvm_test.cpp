#include <gtest/gtest.h>

#include <cstring>

#include "api2_support.h"
#include "kepadapter.h"
#include "kepphynvm.h"

namespace {
uint8_t g_bytes[64];
void *B = g_bytes;

uint32_t g_calls;
KEP_STATUS CountedWrite8(KEP_ADAPTER_HANDLE, uint32_t, uint8_t)
{
    g_calls++;
    return 0;
}
KEP_STATUS CountedRead8(KEP_ADAPTER_HANDLE, uint32_t, uint8_t *Value)
{
    g_calls++;
    *Value = 0x5A;
    return 0;
}
KEP_STATUS CountedImage(KEP_ADAPTER_HANDLE, void *, uint32_t, uint8_t, KEP_PROGRESS_CALLBACK)
{
    g_calls++;
    return 0;
}
KEP_STATUS CountedRead(KEP_ADAPTER_HANDLE, void *, uint32_t, KEP_PROGRESS_CALLBACK)
{
    g_calls++;
    return 0;
}

// A family that fills the PHY flash information with a size of 256.
KEP_STATUS FillFlashInfo(KEP_ADAPTER_HANDLE, void *Information)
{
    g_calls++;
    auto *info = static_cast<KEP_PHY_FLASH_INFO *>(Information);
    info->SizeInBytes = 256;
    info->Detected = 1;
    return 0;
}

// An adapter whose PHY flash and PHY EEPROM are known to hold 256 bytes.
void KnownSizes(TestAdapter &Adapter)
{
    KEP_ADAPTER_API_STATE &state = Adapter.Record()->ApiState;
    state.PhyFlashInfo.SizeInBytes = 256;
    state.PhyFlashInfo.Detected = 1;
    state.PhyEepromInfo.SizeInBytes = 256;
    state.PhyEepromInfo.Detected = 1;
    g_calls = 0;
}
} // namespace

TEST(PhyNvm, ByteAccessChecksTheOffsetAgainstTheSize)
{
    DebugCapture capture(0x80180);
    TestAdapter adapter;
    KnownSizes(adapter);
    adapter.Table().WritePhyFlash8 = CountedWrite8;
    adapter.Table().WritePhyEeprom8 = CountedWrite8;
    adapter.Table().ReadPhyFlash8 = CountedRead8;
    adapter.Table().ReadPhyEeprom8 = CountedRead8;
    uint8_t value = 0;
    EXPECT_EQ(1u, KepWritePhyFlash8(adapter.Handle(), 257, 1));
    EXPECT_EQ(1u, KepReadPhyEeprom8(adapter.Handle(), 300, &value));
    EXPECT_EQ(0u, g_calls);
    EXPECT_EQ(0u, KepWritePhyFlash8(adapter.Handle(), 256, 1)); // an offset equal to the size passes
    EXPECT_EQ(0u, KepWritePhyEeprom8(adapter.Handle(), 0, 1));
    EXPECT_EQ(0u, KepReadPhyFlash8(adapter.Handle(), 255, &value));
    EXPECT_EQ(0x5A, value);
    EXPECT_EQ(3u, g_calls);
    EXPECT_EQ(1u, KepReadPhyFlash8(adapter.Handle(), 0, nullptr));
    EXPECT_EQ(1u, KepWritePhyFlash8(UnregisteredHandle(), 0, 1));
    std::string text = capture.Text();
    EXPECT_NE(std::string::npos, text.find("Specified offset is not in range of FLASH.\n"));
    EXPECT_NE(std::string::npos, text.find("Specified offset is not in range of EEPROM.\n"));

    adapter.Table().WritePhyFlash8 = nullptr;
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, KepWritePhyFlash8(adapter.Handle(), 1, 1));
}

TEST(PhyNvm, ImagesMustFitTheNvmAndBuffersMustHoldIt)
{
    DebugCapture capture(0x80180);
    TestAdapter adapter;
    KnownSizes(adapter);
    adapter.Table().WritePhyFlashImage = CountedImage;
    adapter.Table().WritePhyEepromImage = CountedImage;
    adapter.Table().ReadPhyFlashImage = CountedRead;
    adapter.Table().ReadPhyEepromImage = CountedRead;
    EXPECT_EQ(1u, KepWritePhyFlashImage(adapter.Handle(), B, 257, 0, nullptr));
    EXPECT_EQ(1u, KepWritePhyEepromImage(adapter.Handle(), B, 257, 0, nullptr));
    EXPECT_EQ(1u, KepReadPhyFlashImage(adapter.Handle(), B, 255, nullptr));
    EXPECT_EQ(1u, KepReadPhyEepromImage(adapter.Handle(), B, 255, nullptr));
    EXPECT_EQ(1u, KepWritePhyFlashImage(adapter.Handle(), nullptr, 4, 0, nullptr));
    EXPECT_EQ(1u, KepReadPhyFlashImage(UnregisteredHandle(), B, 256, nullptr));
    EXPECT_EQ(0u, g_calls);
    EXPECT_EQ(0u, KepWritePhyFlashImage(adapter.Handle(), B, 256, 0, nullptr));
    EXPECT_EQ(0u, KepReadPhyEepromImage(adapter.Handle(), B, 256, nullptr));
    EXPECT_EQ(2u, g_calls);
    std::string text = capture.Text();
    EXPECT_NE(std::string::npos, text.find("Flash size is too small to fit image.\n"));
    EXPECT_NE(std::string::npos, text.find("Buffer is too small to fit image.\n"));
}

TEST(PhyNvm, InformationIsCachedOnceDetectedAndAlwaysCopiedOut)
{
    TestAdapter adapter;
    KEP_PHY_FLASH_INFO info = {};
    uint32_t size = 7;
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, KepGetPhyFlashSize(adapter.Handle(), &size));
    EXPECT_EQ(0u, size);
    uint8_t value = 0;
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, KepReadPhyFlash8(adapter.Handle(), 0, &value)); // size query failed
    EXPECT_EQ(1u, KepGetPhyFlashInfo(adapter.Handle(), nullptr));
    EXPECT_EQ(1u, KepGetPhyFlashInfo(UnregisteredHandle(), &info));

    g_calls = 0;
    adapter.Table().GetPhyFlashInfo = FillFlashInfo;
    ASSERT_EQ(0u, KepGetPhyFlashInfo(adapter.Handle(), &info));
    EXPECT_EQ(256u, info.SizeInBytes);
    ASSERT_EQ(0u, KepGetPhyFlashInfo(adapter.Handle(), &info));
    EXPECT_EQ(1u, g_calls);

    // A failing family still hands out the last known record.
    adapter.Record()->ApiState.PhyEepromInfo.SizeInBytes = 64;
    adapter.Table().GetPhyEepromInfo = [](KEP_ADAPTER_HANDLE, void *) -> KEP_STATUS {
        return KEP_STATUS_ADMINQ_COMMAND_FAILED;
    };
    KEP_PHY_EEPROM_INFO eeprom = {};
    EXPECT_EQ(KEP_STATUS_ADMINQ_COMMAND_FAILED, KepGetPhyEepromInfo(adapter.Handle(), &eeprom));
    EXPECT_EQ(64u, eeprom.SizeInBytes);
    adapter.Record()->ApiState.PhyNvmKind = KEP_PHY_NVM_FLASH;
    EXPECT_EQ(KEP_PHY_NVM_FLASH, KepGetPhyNvmType(adapter.Handle()));
    EXPECT_EQ(0u, KepGetPhyNvmType(UnregisteredHandle()));
}

TEST(PhyNvm, FlashOwnershipIsTakenOnceAndGivenBackOnce)
{
    DebugCapture capture(0x80000);
    TestAdapter adapter;
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, KepAcquirePhyFlashOwnership(UnregisteredHandle()));
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, KepReleasePhyFlashOwnership(UnregisteredHandle()));
    EXPECT_EQ(0u, KepReleasePhyFlashOwnership(adapter.Handle())); // not held: a warning only
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, KepAcquirePhyFlashOwnership(adapter.Handle()));
    InstallFake<&KEP_ADAPTER_FUNCTION_TABLE::AcquirePhyFlashOwnership>(adapter, 0);
    EXPECT_EQ(0u, KepAcquirePhyFlashOwnership(adapter.Handle()));
    EXPECT_EQ(0u, KepAcquirePhyFlashOwnership(adapter.Handle()));
    EXPECT_EQ(1u, FakeState().Calls);
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, KepReleasePhyFlashOwnership(adapter.Handle()));
    EXPECT_EQ(1u, adapter.Record()->ApiState.PhyFlashOwned);
    InstallFake<&KEP_ADAPTER_FUNCTION_TABLE::ReleasePhyFlashOwnership>(adapter, 0);
    EXPECT_EQ(0u, KepReleasePhyFlashOwnership(adapter.Handle()));
    EXPECT_EQ(0u, adapter.Record()->ApiState.PhyFlashOwned);
    std::string text = capture.Text();
    EXPECT_NE(std::string::npos, text.find("Warning! Trying to reacquire PHY FLASH ownership!\n"));
    EXPECT_NE(std::string::npos, text.find("Warning! Trying to release FLASH ownership that was not acquired!\n"));
}

TEST(PhyNvm, PhyIdNvmIsRefusedInRecoveryModeAndWithoutSupport)
{
    DebugCapture capture(0x80000);
    static uint32_t recovery;
    TestAdapter adapter;
    uint8_t value = 0;
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, KepReadPhyIdNvm8(UnregisteredHandle(), 0, &value));
    EXPECT_FALSE(KepIsPhyIdNvmSupported(UnregisteredHandle()));
    EXPECT_EQ(KEP_STATUS_NOT_SUPPORTED_IN_MODE, KepReadPhyIdNvm8(adapter.Handle(), 0, &value)); // no recovery query
    adapter.Table().GetFirmwareRecoveryMode = [](KEP_ADAPTER_HANDLE, uint32_t *mode) -> KEP_STATUS {
        *mode = recovery;
        return 0;
    };
    EXPECT_EQ(KEP_STATUS_NOT_SUPPORTED_IN_MODE, KepWritePhyIdNvm8(adapter.Handle(), 0, 1)); // no support slot
    adapter.Table().IsPhyIdNvmSupported = [](KEP_ADAPTER_HANDLE) { return true; };
    recovery = 1;
    EXPECT_EQ(KEP_STATUS_NOT_SUPPORTED_IN_MODE, KepReadPhyIdNvm8(adapter.Handle(), 0, &value));
    EXPECT_EQ(KEP_STATUS_NOT_SUPPORTED_IN_MODE, KepReadPhyIdNvmImage(adapter.Handle(), B, 8, nullptr));
    recovery = 0;
    EXPECT_TRUE(KepIsPhyIdNvmSupported(adapter.Handle()));
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, KepReadPhyIdNvm8(adapter.Handle(), 0, &value));
    InstallFake<&KEP_ADAPTER_FUNCTION_TABLE::WritePhyIdNvmImage>(adapter, 0);
    EXPECT_EQ(0u, KepWritePhyIdNvmImage(adapter.Handle(), B, 8, nullptr));
    EXPECT_EQ(1u, FakeState().Calls);
    std::string text = capture.Text();
    EXPECT_NE(std::string::npos, text.find("Entering KepIsPhyIdNvmSupported.\n"));
    EXPECT_NE(std::string::npos, text.find("Invalid adapter handle passed to KepIsPhyIdNvmSupported function.\n"));
    EXPECT_NE(std::string::npos, text.find("Can't get recovery mode type.\n"));
    EXPECT_NE(std::string::npos, text.find("Exiting KepIsPhyIdNvmSupported with No PhyID NVM support.\n"));
    EXPECT_NE(std::string::npos, text.find("Exiting KepIsPhyIdNvmSupported with PhyID NVM supported.\n"));
}

TEST(PhyNvm, ForwardingEntryPointsCheckTheirArguments)
{
    static uint16_t u16;
    static uint32_t u32;
    std::vector<EntryCase> cases = {
        {"ReadPhyFlash16", FAKE_OF(ReadPhyFlash16), [](auto h) { return KepReadPhyFlash16(h, 0, &u16); }, 1,
         {[](auto h) { return KepReadPhyFlash16(h, 0, nullptr); }}},
        {"ReadPhyFlash32", FAKE_OF(ReadPhyFlash32), [](auto h) { return KepReadPhyFlash32(h, 0, &u32); }, 1,
         {[](auto h) { return KepReadPhyFlash32(h, 0, nullptr); }}},
        {"UploadFirmwareModule", FAKE_OF(UploadFirmwareModule),
         [](auto h) { return KepUploadFirmwareModule(h, 1, B, 4, nullptr); }, 1,
         {[](auto h) { return KepUploadFirmwareModule(h, 1, nullptr, 4, nullptr); },
          [](auto h) { return KepUploadFirmwareModule(h, 1, B, 0, nullptr); }}},
        {"Reserved371", FAKE_OF(Reserved371), [](auto h) { return KepReserved371(h, 0, B, B); }, 1,
         {[](auto h) { return KepReserved371(h, 0, nullptr, B); }}},
        {"ProgramPhyHelperImage", FAKE_OF(ProgramPhyHelperImage),
         [](auto h) { return KepProgramPhyHelperImage(h, B, 0, nullptr); }, 1,
         {[](auto h) { return KepProgramPhyHelperImage(h, nullptr, 4, nullptr); }}},
        {"GetPhyFwVersion", FAKE_OF(GetPhyFwVersion), [](auto h) { return KepGetPhyFwVersion(h, B, 8); }, 1,
         {[](auto h) { return KepGetPhyFwVersion(h, nullptr, 8); },
          [](auto h) { return KepGetPhyFwVersion(h, B, 16); }}},
        {"GetPhyFwVersionFromNvmBank", FAKE_OF(GetPhyFwVersionFromNvmBank),
         [](auto h) { return KepGetPhyFwVersionFromNvmBank(h, B, 8, 1, 0); }, 1,
         {[](auto h) { return KepGetPhyFwVersionFromNvmBank(h, B, 4, 1, 0); }}},
    };
    CheckEntryCases(cases);
}
