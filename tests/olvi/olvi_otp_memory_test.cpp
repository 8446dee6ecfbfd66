// The OTP memory of the integrated-NVM generations through the access
// layer's OTP entry points and the module's slots: the description, the
// verified write with its retries, a locked unit, the lock bits, the
// protection status, the ready wait, and the mirror into the Shadow RAM.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "debug_capture.h"
#include "kepphynvm.h"
#include "olvi_otp_fake.h"
#include "sim_control.h"

namespace {

constexpr uint32_t kOtpDebug = 0x40000;
const std::vector<uint32_t> kFramed = {OLVI_OTP_CONTROL_WRITE_ENABLE, OLVI_OTP_CONTROL_DISABLE};

class OlviOtp : public ::testing::Test {
protected:
    void SetUp() override
    {
        SimClockUseVirtual(true);
        ASSERT_EQ(KEP_SUCCESS, KepDetectOtp(m_otp.Handle()));
    }
    void TearDown() override { SimClockUseVirtual(false); }

    OlviOtpFake m_otp;
};

TEST_F(OlviOtp, TheDescriptionIsFilledAndLogged)
{
    OlviOtpFake otp;
    DebugCapture capture(kOtpDebug);
    ASSERT_EQ(KEP_SUCCESS, KepDetectOtp(otp.Handle()));
    const KEP_OTP_INFO &info = otp.Adapter().Record()->ApiState.OtpInfo;
    EXPECT_EQ(4u, info.AccessUnitSizeInBytes);
    EXPECT_EQ(64u, info.SizeInAccessUnits);
    EXPECT_EQ(2u, info.AccessUnitsPerLockBit);
    EXPECT_EQ(10u, info.OneBitWriteTimeoutUs);
    EXPECT_NE(std::string::npos,
              capture.Text().find("_KepQ70InitializeOtp:\n\tAccessUnitSizeInBytes\t\t= 00000004\n\tAccessUnitsPerLockBit\t\t"
                                  "=00000002\n\tSizeInAccessUnits\t\t= 00000040\n\tOneBitWriteTimeoutUs\t\t=0000000A\n\n"))
        << capture.Text();
    uint32_t size = 0;
    EXPECT_EQ(KEP_SUCCESS, KepGetOtpSize(otp.Handle(), &size));
    EXPECT_EQ(256u, size);
    bool available = false;
    EXPECT_EQ(KEP_SUCCESS, KepIsOtpAvailable(otp.Handle(), &available));
    EXPECT_TRUE(available);
}

TEST_F(OlviOtp, AVerifiedWriteRetriesUntilTheValueSticks)
{
    struct Row {
        uint32_t Ignored;      // programming writes that do not stick
        KEP_STATUS Status;
        uint32_t DataWrites;
    };
    const Row rows[] = {
        {0, KEP_SUCCESS, 1},
        {1, KEP_SUCCESS, 2},
        {8, KEP_SUCCESS, 9},
        {10, KEP_STATUS_OTP_ACCESS_FAILED, 10},
    };
    uint32_t offset = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(::testing::Message() << row.Ignored << " writes that do not stick");
        m_otp.IgnoredProgramWrites = row.Ignored;
        m_otp.DataWrites = 0;
        m_otp.ControlWrites.clear();
        EXPECT_EQ(row.Status, KepWriteOtp32(m_otp.Handle(), offset, 0x12345678));
        EXPECT_EQ(row.DataWrites, m_otp.DataWrites);
        EXPECT_EQ(row.Status == KEP_SUCCESS ? 0x12345678u : 0u, m_otp.Data[offset / 4]);
        EXPECT_EQ(kFramed, m_otp.ControlWrites) << "programming is enabled once and disabled at the end";
        uint32_t read = 0;
        EXPECT_EQ(KEP_SUCCESS, KepReadOtp32(m_otp.Handle(), offset, &read));
        EXPECT_EQ(m_otp.Data[offset / 4], read);
        offset += 8;
    }
}

TEST_F(OlviOtp, ADwordAlreadyHoldingTheValueIsNotProgrammed)
{
    m_otp.Data[3] = 0xA5A5A5A5;
    EXPECT_EQ(KEP_SUCCESS, _KepQ70WriteOtp32(m_otp.Handle(), 12, 0xA5A5A5A5));
    EXPECT_EQ(0u, m_otp.DataWrites);
    EXPECT_EQ(kFramed, m_otp.ControlWrites);
}

TEST_F(OlviOtp, ALockedUnitRefusesAWrite)
{
    // Offset 0x10 lies in the third 8-byte block.
    m_otp.Locks[2] = 1;
    DebugCapture capture(kOtpDebug);
    EXPECT_EQ(KEP_STATUS_OTP_ACCESS_FAILED, KepWriteOtp32(m_otp.Handle(), 0x10, 0x00000101));
    EXPECT_EQ(0u, m_otp.Data[4]);
    EXPECT_EQ(10u, m_otp.DataWrites);
    EXPECT_EQ(kFramed, m_otp.ControlWrites);
    EXPECT_NE(std::string::npos, capture.Text().find("_KepQ70WriteOtp32:\tOTP access failed.\n\tByteOffset\t\t= "
                                                     "00000010\n\tBuffer\t\t=00000101\n\t\tReg32Value\t\t=00000000\n\n"))
        << capture.Text();
    // The neighbouring block is not locked.
    EXPECT_EQ(KEP_SUCCESS, KepWriteOtp32(m_otp.Handle(), 0x18, 0x00000101));
    EXPECT_EQ(0x101u, m_otp.Data[6]);
}

TEST_F(OlviOtp, AnOtpThatNeverGetsReadyTimesOutWithoutProgramming)
{
    m_otp.NeverReady = true;
    const uint64_t start = SimClockNow();
    EXPECT_EQ(KEP_STATUS_OTP_ACCESS_FAILED, KepWriteOtp32(m_otp.Handle(), 0, 1));
    const uint64_t waitedUs = (SimClockNow() - start) / 1000u;
    EXPECT_EQ(385u, waitedUs) << "one wait of 384 µs, in whole steps of 5 µs";
    EXPECT_EQ(0u, m_otp.DataWrites);
    EXPECT_EQ(kFramed, m_otp.ControlWrites);

    // A budget of 0 fails at once, without a look at the register.
    m_otp.NeverReady = false;
    m_otp.ControlReads = 0;
    EXPECT_EQ(KEP_STATUS_OTP_ACCESS_FAILED, _KepQ70WaitOtpReady(m_otp.Handle(), 5, 1, 0, 5));
    EXPECT_EQ(0u, m_otp.ControlReads);
    EXPECT_EQ(KEP_SUCCESS, _KepQ70WaitOtpReady(m_otp.Handle(), 5, 1, 10, 5));
}

TEST_F(OlviOtp, LockBitsByBlockOfEightBytes)
{
    struct Row {
        uint32_t Offset;
        uint32_t Index;
    };
    const Row rows[] = {{0x00, 0}, {0x07, 0}, {0x08, 1}, {0x0F, 1}, {0x10, 2}, {0xFC, 31}};
    for (const Row &row : rows) {
        SCOPED_TRACE(::testing::Message() << "offset " << row.Offset);
        EXPECT_EQ(row.Index, _KepQ70OtpLockBitIndex(row.Offset));
        m_otp.Locks.fill(0);
        m_otp.Locks[row.Index] = 1;
        bool locked = false;
        EXPECT_EQ(KEP_SUCCESS, KepGetOtpLockBit(m_otp.Handle(), row.Offset, &locked));
        EXPECT_TRUE(locked);
        m_otp.Locks[row.Index] = 0;
        EXPECT_EQ(KEP_SUCCESS, KepGetOtpLockBit(m_otp.Handle(), row.Offset, &locked));
        EXPECT_FALSE(locked);
    }
}

TEST_F(OlviOtp, SettingALockBitIsVerifiedAndRetried)
{
    m_otp.IgnoredProgramWrites = 2;
    EXPECT_EQ(KEP_SUCCESS, KepSetOtpLockBit(m_otp.Handle(), 0x20, true));
    EXPECT_EQ(1u, m_otp.Locks[4]);
    EXPECT_EQ(3u, m_otp.LockWrites);
    EXPECT_EQ(kFramed, m_otp.ControlWrites);
    // The locked block now refuses a write.
    EXPECT_EQ(KEP_STATUS_OTP_ACCESS_FAILED, KepWriteOtp32(m_otp.Handle(), 0x24, 0x80));
    EXPECT_EQ(0u, m_otp.Data[9]);

    // Never ready: the first wait's budget is 32 bits' worth (384 µs).
    m_otp.NeverReady = true;
    m_otp.ControlWrites.clear();
    DebugCapture capture(kOtpDebug);
    const uint64_t start = SimClockNow();
    EXPECT_EQ(KEP_STATUS_OTP_ACCESS_FAILED, _KepQ70SetOtpLockBit(m_otp.Handle(), 0x30, true));
    EXPECT_EQ(385u, (SimClockNow() - start) / 1000u) << "384 µs, in whole steps of 5 µs";
    EXPECT_EQ(kFramed, m_otp.ControlWrites);
    EXPECT_NE(std::string::npos, capture.Text().find("_KepQ70SetOtpLockBit:\tOTP access failed.\n\tLockBitIndex\t\t= "
                                                     "00000006\n\tLockBit\t\t=00000001\n\t\tReg32Value\t\t=00000000\n\n"))
        << capture.Text();
}

TEST_F(OlviOtp, ProtectionStatusIsBitZero)
{
    for (uint32_t reg : {0u, 1u, 0xFFFFFFFEu, 0xFFFFFFFFu}) {
        SCOPED_TRACE(reg);
        m_otp.Protection = reg;
        uint8_t record[4] = {0xEE, 0xEE, 0xEE, 0xEE};
        EXPECT_EQ(KEP_SUCCESS, KepGetOtpProtectionStatus(m_otp.Handle(), record));
        EXPECT_EQ(reg & 1u, record[0]);
        EXPECT_EQ(0xEE, record[1]) << "only the one byte is written";
    }
}

TEST_F(OlviOtp, TheMirrorClearsTheShadowRamAndCopiesTheImage)
{
    struct Row {
        std::vector<uint8_t> Image;
        KEP_STATUS Status;
        uint32_t Writes;
        std::vector<uint16_t> Words;   // the first Shadow RAM words afterwards
    };
    const Row rows[] = {
        {{0x34, 0x12, 0x78, 0x56, 0xBC}, KEP_SUCCESS, 2048 + 2, {0x1234, 0x5678, 0x0000}},
        {{0x77}, KEP_SUCCESS, 2048, {0x0000, 0x0000}},
        {{}, KEP_SUCCESS, 2048, {0x0000}},
        {std::vector<uint8_t>(4098, 0x11), KEP_INVALID_PARAMETER, 0, {0xABCD}},
        {std::vector<uint8_t>(4097, 0x11), KEP_SUCCESS, 4096, {0x1111, 0x1111}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(::testing::Message() << row.Image.size() << " bytes");
        m_otp.Shadow.fill(0xABCD);
        m_otp.ShadowWrites = 0;
        std::vector<uint8_t> image = row.Image;
        EXPECT_EQ(row.Status, _KepOlviMirrorOtpImageToShadowRam(m_otp.Handle(), image.data(),
                                                                static_cast<uint32_t>(image.size())));
        EXPECT_EQ(row.Writes, m_otp.ShadowWrites);
        for (size_t i = 0; i < row.Words.size(); i++) {
            EXPECT_EQ(row.Words[i], m_otp.Shadow[i]) << "word " << i;
        }
        const uint16_t last = row.Status != KEP_SUCCESS ? 0xABCD : (row.Image.size() >= 4096 ? 0x1111 : 0x0000);
        EXPECT_EQ(last, m_otp.Shadow[2047]);
    }
}

TEST_F(OlviOtp, AShadowWordThatNeverCompletesStopsTheMirror)
{
    m_otp.StuckShadowWord = 5;
    std::vector<uint8_t> image(16, 0x22);
    const uint64_t start = SimClockNow();
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, _KepOlviMirrorOtpImageToShadowRam(m_otp.Handle(), image.data(), 16));
    EXPECT_EQ(6u, m_otp.ShadowWrites) << "words 0-4 cleared, word 5 never completes";
    EXPECT_EQ(500u, (SimClockNow() - start) / 1000u) << "100 polls 5 µs apart";
    EXPECT_EQ(0u, m_otp.Shadow[4]);
    EXPECT_EQ(0xABCDu, m_otp.Shadow[5]);
}

// The access layer's whole-OTP write ends with the mirror when the slot is
// filled (an adapter without a flash).
TEST_F(OlviOtp, TheWholeOtpWriteIsMirroredIntoTheShadowRam)
{
    m_otp.Adapter().Table().WriteOtpImage = _KepOlviMirrorOtpImageToShadowRam;
    std::vector<uint8_t> data(256, 0);
    data[0] = 0x01;
    data[1] = 0x80;
    data[6] = 0x42;
    uint32_t length = static_cast<uint32_t>(data.size());
    ASSERT_EQ(KEP_SUCCESS, KepWriteOtp(m_otp.Handle(), data.data(), &length, nullptr, nullptr));
    EXPECT_EQ(0x8001u, m_otp.Data[0]);
    EXPECT_EQ(0x00420000u, m_otp.Data[1]);
    EXPECT_EQ(0x8001u, m_otp.Shadow[0]);
    EXPECT_EQ(0x0042u, m_otp.Shadow[3]);
    EXPECT_EQ(0x0000u, m_otp.Shadow[2047]);
}

} // namespace
