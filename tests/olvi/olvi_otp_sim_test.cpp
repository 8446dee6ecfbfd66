// The OTP memory of the integrated-NVM generations on the simulated host,
// through the access layer's OTP entry points on an adapter opened with
// NVM detection: a verified program that the next process still reads, a
// locked unit refusing a write, the protection status, and a protected
// array refusing everything.
#include <gtest/gtest.h>

#include <cstdint>

#include "fumo_mac_type.h"
#include "kepphynvm.h"
#include "kepregister.h"
#include "olvi_flash_host.h"
#include "olvi_otp.h"

namespace {

const struct {
    const char *Name;
    uint32_t MacType;
} kGenerations[] = {
    {"Q70 with flash", fumo_Q70},
    {"Q71", fumo_Q71},
};

TEST(OlviOtpSim, ProgramLockAndProtectTheSimulatedArray)
{
    for (const auto &g : kGenerations) {
        SCOPED_TRACE(g.Name);
        OlviFlashHost host;
        ASSERT_NO_FATAL_FAILURE(host.Make(g.MacType, ""));
        ASSERT_NO_FATAL_FAILURE(host.Open());
        ASSERT_EQ(KEP_SUCCESS, KepDetectOtp(host.Handle()));

        // Dword 40 (byte 0xA0) is programmed and verified.
        uint32_t value = 0xFFFFFFFF;
        ASSERT_EQ(KEP_SUCCESS, KepReadOtp32(host.Handle(), 0xA0, &value));
        ASSERT_EQ(0u, value);
        EXPECT_EQ(KEP_SUCCESS, KepWriteOtp32(host.Handle(), 0xA0, 0x00C0FFEE));
        EXPECT_EQ(KEP_SUCCESS, KepReadOtp32(host.Handle(), 0xA0, &value));
        EXPECT_EQ(0x00C0FFEEu, value);

        // Lock bit 21 covers bytes 0xA8-0xAF: set, it refuses the next
        // dword; the neighbour block takes a write.
        bool locked = true;
        EXPECT_EQ(KEP_SUCCESS, KepGetOtpLockBit(host.Handle(), 0xAC, &locked));
        EXPECT_FALSE(locked);
        EXPECT_EQ(KEP_SUCCESS, KepSetOtpLockBit(host.Handle(), 0xAC, true));
        EXPECT_EQ(KEP_SUCCESS, KepGetOtpLockBit(host.Handle(), 0xA8, &locked));
        EXPECT_TRUE(locked);
        EXPECT_EQ(KEP_STATUS_OTP_ACCESS_FAILED, KepWriteOtp32(host.Handle(), 0xAC, 0x1));
        EXPECT_EQ(KEP_SUCCESS, KepReadOtp32(host.Handle(), 0xAC, &value));
        EXPECT_EQ(0u, value);
        EXPECT_EQ(KEP_SUCCESS, KepWriteOtp32(host.Handle(), 0xB0, 0x2));

        uint8_t protection = 0xEE;
        EXPECT_EQ(KEP_SUCCESS, KepGetOtpProtectionStatus(host.Handle(), &protection));
        EXPECT_EQ(0u, protection);

        // The next process reads what was programmed and locked.
        ASSERT_NO_FATAL_FAILURE(host.Open());
        ASSERT_EQ(KEP_SUCCESS, KepDetectOtp(host.Handle()));
        EXPECT_EQ(KEP_SUCCESS, KepReadOtp32(host.Handle(), 0xA0, &value));
        EXPECT_EQ(0x00C0FFEEu, value);
        EXPECT_EQ(KEP_SUCCESS, KepReadOtp32(host.Handle(), 0xB0, &value));
        EXPECT_EQ(0x2u, value);
        EXPECT_EQ(KEP_SUCCESS, KepGetOtpLockBit(host.Handle(), 0xA8, &locked));
        EXPECT_TRUE(locked);

        // Protection on: the array refuses a write even to an open block.
        ASSERT_EQ(KEP_SUCCESS, KepWriteMacRegister32(host.Handle(), OLVI_REGISTER_OTP_PROTECTION, 1));
        EXPECT_EQ(KEP_SUCCESS, KepGetOtpProtectionStatus(host.Handle(), &protection));
        EXPECT_EQ(1u, protection);
        EXPECT_EQ(KEP_STATUS_OTP_ACCESS_FAILED, KepWriteOtp32(host.Handle(), 0xC0, 0x4));
        EXPECT_EQ(KEP_SUCCESS, KepReadOtp32(host.Handle(), 0xC0, &value));
        EXPECT_EQ(0u, value);
    }
}

} // namespace
