#include <gtest/gtest.h>

#include <map>

#include "api2_support.h"
#include "kepadapter.h"
#include "kepphynvm.h"

namespace {
// A 64-byte OTP with 16 lock bits (access unit 4 bytes, one lock bit per unit).
struct OtpModel {
    bool Available = true;
    KEP_STATUS AvailabilityStatus = 0;
    std::map<uint32_t, uint32_t> Words;
    std::map<uint32_t, bool> Locks;
    uint32_t Writes = 0;
    uint32_t LockWrites = 0;
    uint32_t ImageWrites = 0;
};
OtpModel g_otp;

void AttachOtp(TestAdapter &Adapter)
{
    g_otp = OtpModel{};
    KEP_OTP_INFO &info = Adapter.Record()->ApiState.OtpInfo;
    info.AccessUnitSizeInBytes = 4;
    info.SizeInAccessUnits = 16;
    info.AccessUnitsPerLockBit = 1;
    info.OneBitWriteTimeoutUs = 10;
    KEP_ADAPTER_FUNCTION_TABLE &t = Adapter.Table();
    t.IsOtpAvailable = [](KEP_ADAPTER_HANDLE, bool *available) -> KEP_STATUS {
        *available = g_otp.Available;
        return g_otp.AvailabilityStatus;
    };
    t.GetOtpSize = [](KEP_ADAPTER_HANDLE, uint32_t *size) -> KEP_STATUS {
        *size = 64;
        return 0;
    };
    t.ReadOtp32 = [](KEP_ADAPTER_HANDLE, uint32_t offset, uint32_t *value) -> KEP_STATUS {
        *value = g_otp.Words[offset];
        return 0;
    };
    t.WriteOtp32 = [](KEP_ADAPTER_HANDLE, uint32_t offset, uint32_t value) -> KEP_STATUS {
        g_otp.Writes++;
        g_otp.Words[offset] = value;
        return 0;
    };
    t.GetOtpLockBit = [](KEP_ADAPTER_HANDLE, uint32_t offset, bool *locked) -> KEP_STATUS {
        *locked = g_otp.Locks[offset];
        return 0;
    };
    t.SetOtpLockBit = [](KEP_ADAPTER_HANDLE, uint32_t offset, bool lock) -> KEP_STATUS {
        g_otp.LockWrites++;
        g_otp.Locks[offset] = lock;
        return 0;
    };
}
} // namespace

TEST(Otp, WordWritesNeverClearAProgrammedBit)
{
    DebugCapture capture(0x40000);
    TestAdapter adapter;
    AttachOtp(adapter);
    g_otp.Words[8] = 0x00F0;
    EXPECT_EQ(0u, KepWriteOtp32(adapter.Handle(), 8, 0x00F0)); // already stored: nothing written
    EXPECT_EQ(0u, g_otp.Writes);
    EXPECT_EQ(KEP_STATUS_OTP_CANNOT_BE_UPDATED, KepWriteOtp32(adapter.Handle(), 8, 0x0F00));
    EXPECT_EQ(KEP_STATUS_OTP_CANNOT_BE_UPDATED, KepWriteOtp32(adapter.Handle(), 8, 0x0070));
    EXPECT_EQ(0u, g_otp.Writes);
    EXPECT_EQ(0x00F0u, g_otp.Words[8]);
    EXPECT_EQ(0u, KepWriteOtp32(adapter.Handle(), 8, 0x0FF0)); // only adds bits
    EXPECT_EQ(1u, g_otp.Writes);
    EXPECT_EQ(0x0FF0u, g_otp.Words[8]);
    EXPECT_NE(std::string::npos, capture.Text().find("c86a1008 - OTP can't be updated\n"));
}

TEST(Otp, WordAccessChecksAlignmentRangeAndAvailability)
{
    TestAdapter adapter;
    AttachOtp(adapter);
    uint32_t value = 0;
    struct Case {
        const char *Name;
        KEP_ADAPTER_HANDLE Handle;
        uint32_t Offset;
        uint32_t *Value;
        KEP_STATUS Read;
    } cases[] = {
        {"invalid handle", UnregisteredHandle(), 0, &value, 1},
        {"null value", adapter.Handle(), 0, nullptr, 1},
        {"misaligned", adapter.Handle(), 2, &value, 1},
        {"at the size", adapter.Handle(), 64, &value, 1},
        {"last word", adapter.Handle(), 60, &value, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.Read, KepReadOtp32(c.Handle, c.Offset, c.Value)) << c.Name;
    }
    EXPECT_EQ(1u, KepWriteOtp32(adapter.Handle(), 6, 1));
    EXPECT_EQ(1u, KepWriteOtp32(adapter.Handle(), 64, 1)); // the read of the current word refuses it
    EXPECT_EQ(0u, g_otp.Writes);

    g_otp.Available = false;
    EXPECT_EQ(KEP_STATUS_FEATURE_NOT_ENABLED, KepReadOtp32(adapter.Handle(), 0, &value));
    EXPECT_EQ(KEP_STATUS_FEATURE_NOT_ENABLED, KepWriteOtp32(adapter.Handle(), 0, 1));
    uint8_t record[16];
    EXPECT_EQ(KEP_STATUS_FEATURE_NOT_ENABLED, KepGetOtpProtectionStatus(adapter.Handle(), record));
    EXPECT_EQ(KEP_STATUS_FEATURE_NOT_ENABLED, KepGetAvailableOtpSize(adapter.Handle(), &value));
    KEP_OTP_INFO info = {};
    EXPECT_EQ(0u, KepGetOtpInfoStructure(adapter.Handle(), &info)); // not available: nothing copied
    EXPECT_EQ(0u, info.SizeInAccessUnits);

    g_otp.Available = true;
    g_otp.AvailabilityStatus = KEP_STATUS_ADMINQ_COMMAND_FAILED;
    EXPECT_EQ(KEP_STATUS_ADMINQ_COMMAND_FAILED, KepWriteOtp32(adapter.Handle(), 0, 1));
    EXPECT_EQ(KEP_STATUS_ADMINQ_COMMAND_FAILED, KepGetOtpInfoStructure(adapter.Handle(), &info));
    EXPECT_EQ(KEP_STATUS_FEATURE_NOT_ENABLED, KepGetAvailableOtpSize(adapter.Handle(), &value));
    g_otp.AvailabilityStatus = 0;
    EXPECT_EQ(0u, KepGetOtpInfoStructure(adapter.Handle(), &info));
    EXPECT_EQ(16u, info.SizeInAccessUnits);
    EXPECT_EQ(10u, info.OneBitWriteTimeoutUs);
    EXPECT_EQ(1u, KepGetOtpInfoStructure(adapter.Handle(), nullptr));
    EXPECT_EQ(0u, g_otp.Writes);
}

TEST(Otp, LockBitsAreSetOnceAndNeverCleared)
{
    TestAdapter adapter;
    AttachOtp(adapter);
    bool locked = true;
    EXPECT_EQ(1u, KepGetOtpLockBit(adapter.Handle(), 64, &locked));
    EXPECT_EQ(1u, KepGetOtpLockBit(adapter.Handle(), 0, nullptr));
    EXPECT_EQ(1u, KepSetOtpLockBit(UnregisteredHandle(), 0, true));
    EXPECT_EQ(0u, KepSetOtpLockBit(adapter.Handle(), 4, false)); // already clear
    EXPECT_EQ(0u, g_otp.LockWrites);
    EXPECT_EQ(0u, KepSetOtpLockBit(adapter.Handle(), 4, true));
    EXPECT_EQ(1u, g_otp.LockWrites);
    EXPECT_EQ(0u, KepSetOtpLockBit(adapter.Handle(), 4, true)); // already set
    EXPECT_EQ(KEP_STATUS_OTP_CANNOT_BE_UPDATED, KepSetOtpLockBit(adapter.Handle(), 4, false));
    EXPECT_EQ(1u, g_otp.LockWrites);
    EXPECT_TRUE(g_otp.Locks[4]);
    EXPECT_EQ(1u, KepSetOtpLockBit(adapter.Handle(), 64, true));
    adapter.Table().SetOtpLockBit = nullptr;
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, KepSetOtpLockBit(adapter.Handle(), 8, true));
}

TEST(Otp, WholeOtpReadsAndWritesNeedRoomForAllOfIt)
{
    TestAdapter adapter;
    AttachOtp(adapter);
    adapter.Table().ReadOtp = [](KEP_ADAPTER_HANDLE, void *, uint32_t *, void *, uint32_t *) -> KEP_STATUS {
        return 0;
    };
    adapter.Table().WriteOtp = [](KEP_ADAPTER_HANDLE, void *, uint32_t *, void *, uint32_t *) -> KEP_STATUS {
        g_otp.Writes++;
        return 0;
    };
    uint8_t data[64];
    uint8_t locks[16];
    uint32_t length = 64, lockLength = 16, shortLocks = 15, shortData = 63, writable = 56, shortWrite = 55;
    EXPECT_EQ(1u, KepReadOtp(adapter.Handle(), data, &length, locks, nullptr));
    EXPECT_EQ(1u, KepReadOtp(adapter.Handle(), data, &length, nullptr, &lockLength));
    EXPECT_EQ(1u, KepReadOtp(adapter.Handle(), nullptr, &length, nullptr, nullptr));
    EXPECT_EQ(1u, KepReadOtp(adapter.Handle(), data, nullptr, nullptr, nullptr));
    EXPECT_EQ(1u, KepReadOtp(UnregisteredHandle(), data, &length, nullptr, nullptr));
    EXPECT_EQ(KEP_STATUS_NOT_ENOUGH_SPACE, KepReadOtp(adapter.Handle(), data, &length, locks, &shortLocks));
    EXPECT_EQ(KEP_STATUS_NOT_ENOUGH_SPACE, KepReadOtp(adapter.Handle(), data, &shortData, nullptr, nullptr));
    EXPECT_EQ(0u, KepReadOtp(adapter.Handle(), data, &length, locks, &lockLength));
    EXPECT_EQ(0u, KepReadOtp(adapter.Handle(), data, &length, nullptr, nullptr));

    EXPECT_EQ(KEP_STATUS_NOT_ENOUGH_SPACE, KepWriteOtp(adapter.Handle(), data, &shortWrite, nullptr, nullptr));
    EXPECT_EQ(1u, KepWriteOtp(adapter.Handle(), data, &writable, locks, nullptr));
    EXPECT_EQ(0u, g_otp.Writes);
    EXPECT_EQ(0u, KepWriteOtp(adapter.Handle(), data, &writable, nullptr, nullptr));
    EXPECT_EQ(1u, g_otp.Writes);
    adapter.Table().WriteOtpImage = [](KEP_ADAPTER_HANDLE, void *, uint32_t length) -> KEP_STATUS {
        g_otp.ImageWrites++;
        return length == 56 ? KEP_STATUS_ADMINQ_SEND_FAILED : 0;
    };
    EXPECT_EQ(KEP_STATUS_ADMINQ_SEND_FAILED, KepWriteOtp(adapter.Handle(), data, &writable, nullptr, nullptr));
    EXPECT_EQ(1u, g_otp.ImageWrites);
}

TEST(Otp, AFamilyWithoutLockBitGroupsHasNoLockBits)
{
    TestAdapter adapter;
    AttachOtp(adapter);
    adapter.Record()->ApiState.OtpInfo.AccessUnitsPerLockBit = 0;
    adapter.Table().ReadOtp = [](KEP_ADAPTER_HANDLE, void *, uint32_t *, void *, uint32_t *) -> KEP_STATUS {
        return 0;
    };
    uint8_t data[64];
    uint32_t length = 64, lockLength = 0;
    EXPECT_EQ(0u, KepReadOtp(adapter.Handle(), data, &length, data, &lockLength));
}

TEST(Otp, EntryLinesAndFailureLines)
{
    DebugCapture capture(0x50000);
    TestAdapter adapter;
    bool available = false;
    EXPECT_EQ(1u, KepDetectOtp(UnregisteredHandle()));
    EXPECT_EQ(KEP_STATUS_NOT_IMPLEMENTED, KepIsOtpAvailable(adapter.Handle(), &available));
    EXPECT_EQ(1u, KepIsOtpAvailable(adapter.Handle(), nullptr));
    uint32_t size = 0;
    EXPECT_EQ(1u, KepGetOtpSize(UnregisteredHandle(), &size));
    std::string text = capture.Text();
    EXPECT_NE(std::string::npos, text.find("Enter KepDetectOtp function\n"));
    EXPECT_NE(std::string::npos, text.find("Enter KepIsOtpAvailable function\n"));
    EXPECT_NE(std::string::npos, text.find("Enter KepGetOtpSize function\n"));
    EXPECT_NE(std::string::npos, text.find("c86a0003 - Not Implemented\n"));
    EXPECT_NE(std::string::npos, text.find("00000001 - A parameter was invalid\n"));
}
