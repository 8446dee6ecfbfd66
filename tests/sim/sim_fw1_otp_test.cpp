// The OTP memory of the simulated Q70 and Q71 at register level: enabled
// programming sets bits and never clears them, a locked pair of dwords and
// a protected array refuse writes, the control register reports ready and
// busy on the virtual clock, and everything survives into the next process.
#include "sim_fw1_nvm_host.h"

#include <vector>

#include "fumo_mac_type.h"
#include "sim_fw1_invm.h"
#include "sim_fw1_otp.h"

namespace {
using namespace fw1nvm;

constexpr uint32_t kEnable = 0xA5A5A5A5u; // any value other than 0 enables programming

class SimFw1OtpTest : public NvmHostTest
{
};

// Data dwords sit 4 bytes apart, so dword 40 is at SIM_FW1_OTP_DATA + 160.
uint32_t DataRegister(uint32_t dword) { return SIM_FW1_OTP_DATA + 4 * dword; }
// Each lock bit has a register of its own: locking is a 1 written to LockRegister(5), not a mask
// of 1 << 5.
uint32_t LockRegister(uint32_t bit) { return SIM_FW1_OTP_LOCK + 4 * bit; }

// Waits until the control register reads ready ((value & 5) == 1) in 5 us
// steps; the steps it took, or -1 after 100.
int WaitReady()
{
    // The first read comes before any wait, so 0 means the register was ready at once. A timeout
    // gives -1 after 500 us of waiting, which callers catch by requiring at least 0.
    for (int steps = 0; steps < 100; steps++) {
        if ((Read(SIM_FW1_OTP_CONTROL) & 5u) == 1u) {
            return steps;
        }
        Wait(5 * kMicrosecond);
    }
    return -1;
}

// The generations that the looped tests run through, each with a newly started adapter.
const struct {
    const char *name;
    uint32_t macType;
    const char *keys;
} kGenerations[] = {
    {"Q70 with flash", fumo_Q70, ""},
    {"Q70 flashless", fumo_Q70_flashless, ""},
    {"Q71", fumo_Q71, ""},
};

TEST_F(SimFw1OtpTest, EnabledWritesProgramBitsThatStayAcrossProcesses)
{
    for (const auto &g : kGenerations) {
        SCOPED_TRACE(g.name);
        Start(Adapter(g.macType, g.keys));
        const uint32_t dword = 40;
        // The values below rely on this dword starting at 0: bits can only be added, so a leftover
        // bit would show in each later comparison.
        ASSERT_EQ(0u, Read(DataRegister(dword)));
        EXPECT_EQ(SIM_FW1_OTP_READY, Read(SIM_FW1_OTP_CONTROL));

        Write(DataRegister(dword), 0x12345678);
        EXPECT_EQ(0u, Read(DataRegister(dword))) << "not enabled: nothing programmed";

        Write(SIM_FW1_OTP_CONTROL, kEnable);
        Write(DataRegister(dword), 0x12345678);
        // This read follows the write with no Wait between them, so it still sees the busy state.
        // For the same reason WaitReady must then take more than 0 steps.
        EXPECT_EQ(SIM_FW1_OTP_BUSY, Read(SIM_FW1_OTP_CONTROL)) << "programming takes a while";
        EXPECT_GT(WaitReady(), 0);
        EXPECT_EQ(0x12345678u, Read(DataRegister(dword)));
        // The new bits are ORed into the old value: 0x12345678 | 0x0000FF00 turns the byte 0x56
        // into 0xFF and leaves the rest, giving 0x1234FF78.
        Write(DataRegister(dword), 0x0000FF00);
        ASSERT_GE(WaitReady(), 0);
        EXPECT_EQ(0x1234FF78u, Read(DataRegister(dword))) << "bits only go from 0 to 1";
        Write(SIM_FW1_OTP_CONTROL, 0);
        // The neighbouring dword is still blank, and writing all ones would reveal a single
        // programmed bit.
        Write(DataRegister(dword + 1), 0xFFFFFFFF);
        EXPECT_EQ(0u, Read(DataRegister(dword + 1))) << "disabled again";
        EXPECT_EQ(0x1234FF78u, SimFw1OtpDwords(Device()).at(dword));
        // Only the Q70 rows are compared through the iNVM accessor, where the same dword index
        // must show the same value.
        if (g.macType != fumo_Q71) {
            EXPECT_EQ(0x1234FF78u, SimFw1InvmDwords(Device()).at(dword)) << "Q70's OTP is its iNVM";
        }
        EXPECT_TRUE(InAnotherProcess([dword] { return Read(DataRegister(dword)) == 0x1234FF78u; }));
    }
}

TEST_F(SimFw1OtpTest, ALockedPairOfDwordsRefusesWrites)
{
    for (const auto &g : kGenerations) {
        SCOPED_TRACE(g.name);
        Start(Adapter(g.macType, g.keys));
        Write(SIM_FW1_OTP_CONTROL, kEnable);
        // Lock bit 5 covers bytes 40-47: dwords 10 and 11, not 9 or 12.
        Write(LockRegister(5), 0);
        EXPECT_EQ(0u, Read(LockRegister(5))) << "a 0 programs nothing";
        Write(LockRegister(5), 1);
        ASSERT_GE(WaitReady(), 0);
        EXPECT_EQ(1u, Read(LockRegister(5)));
        EXPECT_EQ(0u, Read(LockRegister(4)));
        EXPECT_EQ(0u, Read(LockRegister(6)));
        // Dwords 9 and 12 border the locked pair and must still take the value, which shows that
        // the lock reaches no further.
        for (uint32_t dword : {9u, 10u, 11u, 12u}) {
            SCOPED_TRACE(dword);
            Write(DataRegister(dword), 0x0F0F0F0F);
            // At least 0 is enough here, because a refused write need not start any programming to
            // wait for.
            ASSERT_GE(WaitReady(), 0);
            const bool locked = dword == 10 || dword == 11;
            EXPECT_EQ(locked ? 0u : 0x0F0F0F0Fu, Read(DataRegister(dword)));
        }
        EXPECT_TRUE(SimFw1OtpLocks(Device()).at(5));
        EXPECT_TRUE(InAnotherProcess([] {
            // Programming is enabled again first, so that the refusal comes from the stored lock
            // and not from a missing enable.
            Write(SIM_FW1_OTP_CONTROL, kEnable);
            Write(DataRegister(10), 1);
            return Read(LockRegister(5)) == 1u && Read(DataRegister(10)) == 0u;
        }));
    }
}

TEST_F(SimFw1OtpTest, TheProtectionBitStopsAllProgrammingForGood)
{
    Start(Adapter(fumo_Q71));
    EXPECT_EQ(0u, Read(SIM_FW1_OTP_PROTECTION));
    Write(SIM_FW1_OTP_PROTECTION, 0);
    EXPECT_EQ(0u, Read(SIM_FW1_OTP_PROTECTION));
    Write(SIM_FW1_OTP_PROTECTION, 1);
    EXPECT_EQ(1u, Read(SIM_FW1_OTP_PROTECTION));
    // Enabled only after the protection bit is set: the refusals below are then due to the
    // protection, not to disabled programming.
    Write(SIM_FW1_OTP_CONTROL, kEnable);
    Write(DataRegister(0), 0xFFFFFFFF);
    Write(LockRegister(0), 1);
    EXPECT_EQ(SIM_FW1_OTP_READY, Read(SIM_FW1_OTP_CONTROL)) << "nothing started";
    EXPECT_EQ(0u, Read(DataRegister(0)));
    EXPECT_EQ(0u, Read(LockRegister(0)));
    EXPECT_TRUE(InAnotherProcess([] {
        // Protection is itself a one-way bit: writing 0 in a later process must leave it reading
        // 1.
        Write(SIM_FW1_OTP_PROTECTION, 0);
        return Read(SIM_FW1_OTP_PROTECTION) == 1u;
    }));
}

TEST_F(SimFw1OtpTest, OtherGenerationsHaveNoOtp)
{
    Start(Adapter(fumo_Q61, "eeprom = spi\neeprom_words = 1024\neeprom_address_bits = 16\n"));
    Write(SIM_FW1_OTP_CONTROL, kEnable);
    // The written value comes back unchanged, where the generations with OTP answer with their
    // ready or busy status.
    EXPECT_EQ(kEnable, Read(SIM_FW1_OTP_CONTROL)) << "a plain register";
    EXPECT_TRUE(SimFw1OtpDwords(Device()).empty());
}

} // namespace
