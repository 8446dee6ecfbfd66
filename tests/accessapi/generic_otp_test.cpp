// Generic OTP operations on a model OTP of 64 bytes (16 words of 4 bytes,
// one lock bit per 8-byte block) reached through the word and lock-bit
// entry points.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "devicegen_ops_i.h"
#include "kepphynvm.h"
#include "test_adapter.h"

namespace {

struct OtpModel {
    KEP_STATUS DetectStatus = 0;
    uint16_t UnitSize = 4;
    uint16_t Units = 16;
    uint8_t UnitsPerLock = 2;
    std::array<uint32_t, 16> Words = {};
    std::array<bool, 8> Locks = {};
    uint32_t FailReadAt = 0xFFFFFFFFu;  // byte offset whose word read fails
    uint32_t WordWrites = 0;
    uint32_t LockWrites = 0;
};
OtpModel g_otp;

void AttachOtp(TestAdapter &Adapter)
{
    g_otp = OtpModel{};
    KEP_ADAPTER_FUNCTION_TABLE &t = Adapter.Table();
    t.DetectOtp = [](KEP_ADAPTER_HANDLE Handle) -> KEP_STATUS {
        KEP_OTP_INFO &info = _KepGetAdapterStructure(Handle)->ApiState.OtpInfo;
        info.AccessUnitSizeInBytes = g_otp.UnitSize;
        info.SizeInAccessUnits = g_otp.Units;
        info.AccessUnitsPerLockBit = g_otp.UnitsPerLock;
        return g_otp.DetectStatus;
    };
    t.IsOtpAvailable = [](KEP_ADAPTER_HANDLE, bool *Available) -> KEP_STATUS {
        *Available = true;
        return 0;
    };
    t.GetOtpSize = _KepGetOtpSize;
    t.ReadOtp = _KepReadOtp;
    t.WriteOtp = _KepWriteOtp;
    t.GetAvailableOtpSize = _KepGetAvailableOtpSize;
    t.ReadOtp32 = [](KEP_ADAPTER_HANDLE, uint32_t Offset, uint32_t *Value) -> KEP_STATUS {
        if (Offset == g_otp.FailReadAt) {
            return KEP_STATUS_OTP_ACCESS_FAILED;
        }
        *Value = g_otp.Words[Offset / 4];
        return 0;
    };
    t.WriteOtp32 = [](KEP_ADAPTER_HANDLE, uint32_t Offset, uint32_t Value) -> KEP_STATUS {
        g_otp.WordWrites++;
        g_otp.Words[Offset / 4] |= Value;  // programming only sets bits
        return 0;
    };
    t.GetOtpLockBit = [](KEP_ADAPTER_HANDLE, uint32_t Offset, bool *Locked) -> KEP_STATUS {
        *Locked = g_otp.Locks[Offset / 8];
        return 0;
    };
    t.SetOtpLockBit = [](KEP_ADAPTER_HANDLE, uint32_t Offset, bool Lock) -> KEP_STATUS {
        g_otp.LockWrites++;
        g_otp.Locks[Offset / 8] = Lock;
        return 0;
    };
}

std::vector<uint8_t> Pattern(uint32_t Length)
{
    std::vector<uint8_t> bytes(Length);
    for (uint32_t i = 0; i < Length; i++) {
        bytes[i] = static_cast<uint8_t>(0x11 + i);
    }
    return bytes;
}

} // namespace

TEST(GenericOtp, SizeComesFromTheFamilysDetection)
{
    TestAdapter adapter;
    AttachOtp(adapter);
    uint32_t size = 0;
    EXPECT_EQ(0u, KepGetOtpSize(adapter.Handle(), &size));
    EXPECT_EQ(64u, size);

    g_otp.DetectStatus = KEP_STATUS_OTP_ACCESS_FAILED;
    EXPECT_EQ(KEP_STATUS_OTP_ACCESS_FAILED, KepGetOtpSize(adapter.Handle(), &size));
    g_otp.DetectStatus = 0;
    g_otp.Units = 0;
    EXPECT_EQ(KEP_STATUS_FEATURE_NOT_ENABLED, KepGetOtpSize(adapter.Handle(), &size));
    adapter.Table().DetectOtp = nullptr;
    EXPECT_EQ(KEP_STATUS_FEATURE_NOT_ENABLED, KepGetOtpSize(adapter.Handle(), &size));
    EXPECT_EQ(1u, _KepGetOtpSize(adapter.Handle(), nullptr));
}

TEST(GenericOtp, ReadGivesTheBytesLittleEndianAndALockBytePerBlock)
{
    DebugCapture capture(0x50000);
    TestAdapter adapter;
    AttachOtp(adapter);
    g_otp.Words[0] = 0x44332211u;
    g_otp.Words[15] = 0xDDCCBBAAu;
    g_otp.Locks[1] = true;
    std::vector<uint8_t> data(64, 0xEE);
    std::vector<uint8_t> locks(8, 0xEE);
    uint32_t length = 64;
    uint32_t lockLength = 8;
    ASSERT_EQ(0u, KepReadOtp(adapter.Handle(), data.data(), &length, locks.data(), &lockLength));
    EXPECT_EQ(64u, length);
    EXPECT_EQ(8u, lockLength);
    EXPECT_EQ((std::vector<uint8_t>{0x11, 0x22, 0x33, 0x44, 0, 0}),
              std::vector<uint8_t>(data.begin(), data.begin() + 6));
    EXPECT_EQ((std::vector<uint8_t>{0xAA, 0xBB, 0xCC, 0xDD}), std::vector<uint8_t>(data.end() - 4, data.end()));
    EXPECT_EQ((std::vector<uint8_t>{0, 1, 0, 0, 0, 0, 0, 0}), locks);

    // A failing word read stops the walk; the counts say how far it got.
    g_otp.FailReadAt = 20;
    length = 64;
    lockLength = 8;
    EXPECT_EQ(KEP_STATUS_OTP_ACCESS_FAILED,
              KepReadOtp(adapter.Handle(), data.data(), &length, locks.data(), &lockLength));
    EXPECT_EQ(20u, length);
    EXPECT_EQ(3u, lockLength);
    EXPECT_NE(std::string::npos, capture.Text().find("Enter _KepReadOtp funtion\n"));
    EXPECT_NE(std::string::npos, capture.Text().find("c86a1009 - OTP access failed.\n"));

    // Only 4-byte words are read.
    g_otp.FailReadAt = 0xFFFFFFFFu;
    g_otp.UnitSize = 2;
    g_otp.Units = 32;
    length = 64;
    EXPECT_EQ(KEP_STATUS_FEATURE_NOT_ENABLED, _KepReadOtp(adapter.Handle(), data.data(), &length, nullptr, nullptr));
    EXPECT_EQ(0u, length);
    // Too little room for the OTP is refused before anything is read.
    g_otp.UnitSize = 4;
    g_otp.Units = 16;
    length = 60;
    EXPECT_EQ(KEP_STATUS_NOT_ENOUGH_SPACE, _KepReadOtp(adapter.Handle(), data.data(), &length, nullptr, nullptr));
    EXPECT_EQ(0u, length);
}

TEST(GenericOtp, WriteProgramsWholeWordsAndTheLockFlagOfEachBlock)
{
    TestAdapter adapter;
    AttachOtp(adapter);
    std::vector<uint8_t> data = Pattern(56);
    std::vector<uint8_t> flags = {0, 1, 0, 0, 0, 0, 1};
    uint32_t length = 56;
    uint32_t lockLength = 8;
    flags.resize(8, 0);
    ASSERT_EQ(0u, KepWriteOtp(adapter.Handle(), data.data(), &length, flags.data(), &lockLength));
    EXPECT_EQ(56u, length);
    EXPECT_EQ(7u, lockLength);  // the last block was not reached
    EXPECT_EQ(0x14131211u, g_otp.Words[0]);
    EXPECT_EQ(0x48474645u, g_otp.Words[13]);
    EXPECT_EQ(0u, g_otp.Words[14]);
    EXPECT_EQ((std::array<bool, 8>{false, true, false, false, false, false, true, false}), g_otp.Locks);
    EXPECT_EQ(14u, g_otp.WordWrites);
    EXPECT_EQ(2u, g_otp.LockWrites);  // flags already in place are not written

    // Writing the same image again programs nothing.
    length = 56;
    lockLength = 8;
    ASSERT_EQ(0u, KepWriteOtp(adapter.Handle(), data.data(), &length, flags.data(), &lockLength));
    EXPECT_EQ(14u, g_otp.WordWrites);
    EXPECT_EQ(2u, g_otp.LockWrites);
}

TEST(GenericOtp, WriteNeverClearsAProgrammedBitOrLock)
{
    DebugCapture capture(0x40000);
    TestAdapter adapter;
    AttachOtp(adapter);
    g_otp.Words[3] = 0x80000000u;
    std::vector<uint8_t> data(62, 0);
    data[0] = 0x5A;
    uint32_t length = 62;
    EXPECT_EQ(KEP_STATUS_OTP_CANNOT_BE_UPDATED, _KepWriteOtp(adapter.Handle(), data.data(), &length, nullptr, nullptr));
    EXPECT_EQ(12u, length);  // words 0-2 written, word 3 refused
    EXPECT_EQ(0x5Au, g_otp.Words[0]);
    EXPECT_EQ(0x80000000u, g_otp.Words[3]);
    EXPECT_NE(std::string::npos, capture.Text().find("c86a1008 - OTP can't be updated\n"));

    // A locked block is not unlocked by a clear flag.
    g_otp.Words[3] = 0;
    g_otp.Locks[0] = true;
    std::vector<uint8_t> flags(8, 0);
    uint32_t lockLength = 8;
    length = 62;
    EXPECT_EQ(KEP_STATUS_OTP_CANNOT_BE_UPDATED,
              _KepWriteOtp(adapter.Handle(), data.data(), &length, flags.data(), &lockLength));
    EXPECT_EQ(8u, length);
    EXPECT_EQ(0u, lockLength);
    EXPECT_TRUE(g_otp.Locks[0]);

    // The partial last word is not written; bytes done count whole words.
    g_otp.Locks[0] = false;
    g_otp.Words = {};
    data = Pattern(6);
    length = 6;
    EXPECT_EQ(0u, _KepWriteOtp(adapter.Handle(), data.data(), &length, nullptr, nullptr));
    EXPECT_EQ(4u, length);
    EXPECT_EQ(0u, g_otp.Words[1]);
}

TEST(GenericOtp, WriteOfAnEmptyOtpOrOtherWordSize)
{
    TestAdapter adapter;
    AttachOtp(adapter);
    std::vector<uint8_t> data = Pattern(64);
    uint32_t length = 64;
    adapter.Table().GetOtpSize = [](KEP_ADAPTER_HANDLE, uint32_t *Size) -> KEP_STATUS {
        *Size = 0;
        return 0;
    };
    EXPECT_EQ(0u, _KepWriteOtp(adapter.Handle(), data.data(), &length, nullptr, nullptr));
    EXPECT_EQ(0u, length);
    adapter.Table().GetOtpSize = _KepGetOtpSize;
    g_otp.UnitSize = 8;
    g_otp.Units = 8;
    length = 64;
    EXPECT_EQ(KEP_STATUS_FEATURE_NOT_ENABLED, _KepWriteOtp(adapter.Handle(), data.data(), &length, nullptr, nullptr));
    EXPECT_EQ(0u, g_otp.WordWrites);
}

TEST(GenericOtp, AvailableSizeIsTheFirstRunOfFreeSpace)
{
    struct Case {
        const char *Name;
        std::vector<uint32_t> ProgrammedWords;
        std::vector<uint32_t> LockedBlocks;
        uint32_t Expected;
    } cases[] = {
        {"blank", {}, {}, 48},
        {"first word programmed", {0}, {}, 44},
        {"first block locked", {}, {0}, 40},
        {"run ends at a programmed word", {5}, {}, 20},
        {"run ends at a locked block", {}, {2}, 16},
        {"run starts after two locked blocks", {}, {0, 1}, 32},
        {"locked block within the tail", {}, {6, 7}, 48},
        {"nothing free", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, {}, 0},
    };
    TestAdapter adapter;
    for (const Case &c : cases) {
        AttachOtp(adapter);
        for (uint32_t w : c.ProgrammedWords) {
            g_otp.Words[w] = 0x100;
        }
        for (uint32_t b : c.LockedBlocks) {
            g_otp.Locks[b] = true;
        }
        uint32_t size = 0xEEEE;
        EXPECT_EQ(0u, KepGetAvailableOtpSize(adapter.Handle(), &size)) << c.Name;
        EXPECT_EQ(c.Expected, size) << c.Name;
    }

    // An OTP no larger than its reserved tail offers nothing; one that
    // cannot be sized or read gives KEP_STATUS_FEATURE_NOT_ENABLED or the read's failure.
    AttachOtp(adapter);
    g_otp.Units = 4;
    uint32_t size = 0xEEEE;
    EXPECT_EQ(0u, KepGetAvailableOtpSize(adapter.Handle(), &size));
    EXPECT_EQ(0u, size);
    g_otp.Units = 0;
    size = 0xEEEE;
    EXPECT_EQ(KEP_STATUS_FEATURE_NOT_ENABLED, _KepGetAvailableOtpSize(adapter.Handle(), &size));
    EXPECT_EQ(0u, size);
    g_otp.Units = 16;
    g_otp.FailReadAt = 8;
    size = 0xEEEE;
    EXPECT_EQ(KEP_STATUS_OTP_ACCESS_FAILED, _KepGetAvailableOtpSize(adapter.Handle(), &size));
    EXPECT_EQ(0u, size);
}
