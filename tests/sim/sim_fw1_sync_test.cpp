// The software semaphore register and SW_FW_SYNC of the simulated
// 1-gigabit server family, Q70 and Q71: SMBI taken by the read that finds
// it clear, SWESMBI owned when its write reads back, software and firmware
// halves of SW_FW_SYNC, the firmware holding bits under the fault switches,
// and what a run leaves taken seen by the next one.
#include "sim_fw1_nvm_host.h"

#include "fumo_mac_type.h"
#include "sim_fw1_eeprom.h"
#include "sim_fw1_sync.h"

namespace {
using namespace fw1nvm;

constexpr uint32_t kSmbi = 0x1;
constexpr uint32_t kSwesmbi = 0x2;

// The hardware semaphore as the shared code takes it: SMBI within 2000
// reads, then SWESMBI within 2000 writes; false (nothing left taken) when
// either does not come.
bool TakeHardwareSemaphore()
{
    bool smbi = false;
    for (int i = 0; i < 2000 && !smbi; i++) {
        smbi = (Read(SIM_FW1_SWSM) & kSmbi) == 0;
        if (!smbi) {
            Wait(50 * kMicrosecond);
        }
    }
    if (!smbi) {
        return false;
    }
    for (int i = 0; i < 2000; i++) {
        Write(SIM_FW1_SWSM, Read(SIM_FW1_SWSM) | kSwesmbi);
        if ((Read(SIM_FW1_SWSM) & kSwesmbi) != 0) {
            return true;
        }
        Wait(50 * kMicrosecond);
    }
    Write(SIM_FW1_SWSM, Read(SIM_FW1_SWSM) & ~(kSmbi | kSwesmbi));
    return false;
}

void GiveHardwareSemaphore() { Write(SIM_FW1_SWSM, Read(SIM_FW1_SWSM) & ~(kSmbi | kSwesmbi)); }

// One resource of SW_FW_SYNC as the shared code takes it: up to 200
// attempts 5 ms apart, each under the hardware semaphore.
bool TakeResource(uint32_t mask)
{
    for (int attempt = 0; attempt < 200; attempt++) {
        if (!TakeHardwareSemaphore()) {
            return false;
        }
        const uint32_t sync = Read(SIM_FW1_SW_FW_SYNC);
        if ((sync & (mask | mask << 16)) == 0) {
            Write(SIM_FW1_SW_FW_SYNC, sync | mask);
            GiveHardwareSemaphore();
            return true;
        }
        GiveHardwareSemaphore();
        Wait(5 * kMillisecond);
    }
    return false;
}

void GiveResource(uint32_t mask)
{
    ASSERT_TRUE(TakeHardwareSemaphore());
    Write(SIM_FW1_SW_FW_SYNC, Read(SIM_FW1_SW_FW_SYNC) & ~mask);
    GiveHardwareSemaphore();
}

class SimFw1SyncTest : public NvmHostTest
{
};

TEST_F(SimFw1SyncTest, SemaphoresAreTakenAndGivenBackOnEachGeneration)
{
    for (uint32_t macType : {fumo_Q60, fumo_Q61, fumo_Q64, fumo_Q73, fumo_Q74, fumo_Q70, fumo_Q71}) {
        SCOPED_TRACE(macType);
        Start(Adapter(macType));
        // The read that finds SMBI clear takes it; the next one sees it taken.
        EXPECT_EQ(0u, Read(SIM_FW1_SWSM) & kSmbi);
        EXPECT_EQ(kSmbi, Read(SIM_FW1_SWSM) & kSmbi);
        Write(SIM_FW1_SWSM, kSmbi | kSwesmbi);
        EXPECT_EQ(kSmbi | kSwesmbi, Read(SIM_FW1_SWSM) & (kSmbi | kSwesmbi));
        GiveHardwareSemaphore();
        EXPECT_EQ(0u, Read(SIM_FW1_SWSM) & kSmbi) << "free again once both bits are written clear";
        GiveHardwareSemaphore();
        // A resource is the software bit; the firmware half stays clear.
        ASSERT_TRUE(TakeResource(0x1));
        EXPECT_EQ(0x1u, Read(SIM_FW1_SW_FW_SYNC));
        EXPECT_FALSE(TakeResource(0x1)) << "a taken resource is not taken twice";
        ASSERT_TRUE(TakeResource(0x2));
        GiveResource(0x1);
        EXPECT_EQ(0x2u, Read(SIM_FW1_SW_FW_SYNC));
        GiveResource(0x2);
        EXPECT_EQ(0u, Read(SIM_FW1_SW_FW_SYNC));
    }
}

TEST_F(SimFw1SyncTest, GenerationsBeforeTheServerFamilyKeepPlainRegisters)
{
    Start(Adapter(fumo_Q39));
    EXPECT_EQ(0u, Read(SIM_FW1_SWSM));
    EXPECT_EQ(0u, Read(SIM_FW1_SWSM)) << "no semaphore: a read takes nothing";
    Write(SIM_FW1_SW_FW_SYNC, 0x10001);
    EXPECT_EQ(0x10001u, Read(SIM_FW1_SW_FW_SYNC));
}

TEST_F(SimFw1SyncTest, FirmwareHoldsTheBitsOfTheMask)
{
    struct Case {
        const char *name;
        const char *mask; // empty: the default, the NVM bit
        uint32_t firmware;
    };
    const Case cases[] = {
        {"the NVM by default", "", 0x10000},
        {"the PHY of port 0", "0x2", 0x20000},
        {"the NVM and the PHY of port 1", "0x5", 0x50000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Start(Adapter(fumo_Q70));
        std::string error;
        ASSERT_TRUE(host_->SetFault("a0.swfw_held", "always", &error)) << error;
        if (*c.mask != 0) {
            ASSERT_TRUE(host_->SetFault("a0.swfw_held_mask", c.mask, &error)) << error;
        }
        EXPECT_EQ(c.firmware, Read(SIM_FW1_SW_FW_SYNC));
        const uint64_t start = SimClockNow();
        const uint32_t held = c.firmware >> 16;
        EXPECT_FALSE(TakeResource(held & (0u - held))); // the lowest held resource
        EXPECT_GE(SimClockNow() - start, 199 * 5 * kMillisecond) << "the acquisition ran its 200 attempts";
        EXPECT_EQ(c.firmware, Read(SIM_FW1_SW_FW_SYNC)) << "a refused acquisition leaves no software bit taken";
        // The other resources stay free; software writes keep the firmware's bits.
        ASSERT_TRUE(TakeResource(0x40));
        EXPECT_EQ(c.firmware | 0x40, Read(SIM_FW1_SW_FW_SYNC));
        GiveResource(0x40);
        EXPECT_EQ(c.firmware, Read(SIM_FW1_SW_FW_SYNC));
        // The software half and the hardware semaphore are free at the end.
        EXPECT_EQ(0u, Read(SIM_FW1_SWSM) & kSmbi);
    }
}

TEST_F(SimFw1SyncTest, TimedHoldsAndForcedRelease)
{
    Start(Adapter(fumo_Q71));
    std::string error;
    ASSERT_TRUE(host_->SetFault("a0.swfw_held", "30", &error)) << error;
    EXPECT_EQ(0x10000u, Read(SIM_FW1_SW_FW_SYNC)) << "held from the first look";
    Wait(29 * kMillisecond);
    EXPECT_EQ(0x10000u, Read(SIM_FW1_SW_FW_SYNC));
    Wait(2 * kMillisecond);
    EXPECT_EQ(0u, Read(SIM_FW1_SW_FW_SYNC)) << "over once its milliseconds have passed";
    // Held for ever, until the host clears the firmware's bit itself.
    ASSERT_TRUE(host_->SetFault("a0.swfw_held", "always", &error)) << error;
    EXPECT_EQ(0x10000u, Read(SIM_FW1_SW_FW_SYNC));
    Write(SIM_FW1_SW_FW_SYNC, 0);
    EXPECT_EQ(0u, Read(SIM_FW1_SW_FW_SYNC)) << "a forced release ends the hold";
    EXPECT_TRUE(TakeResource(0x1));
}

TEST_F(SimFw1SyncTest, HeldHardwareSemaphoreBitsTimeOutAndLeaveNothingTaken)
{
    Start(Adapter(fumo_Q64));
    std::string error;
    ASSERT_TRUE(host_->SetFault("a0.smbi_held", "always", &error)) << error;
    const uint64_t start = SimClockNow();
    EXPECT_FALSE(TakeHardwareSemaphore());
    EXPECT_GE(SimClockNow() - start, 1999 * 50 * kMicrosecond);
    EXPECT_EQ(kSmbi, Read(SIM_FW1_SWSM) & kSmbi);
    ASSERT_TRUE(host_->SetFault("a0.smbi_held", "off", &error)) << error;
    ASSERT_TRUE(host_->SetFault("a0.swesmbi_held", "always", &error)) << error;
    EXPECT_FALSE(TakeHardwareSemaphore()) << "SWESMBI never sticks";
    uint32_t swsm = 0, sync = 0;
    ASSERT_TRUE(SimFw1SyncPeek(Device(), &swsm, &sync));
    EXPECT_EQ(0u, swsm & (kSmbi | kSwesmbi)) << "the failed take gave SMBI back";
    ASSERT_TRUE(host_->SetFault("a0.swesmbi_held", "5", &error)) << error;
    EXPECT_TRUE(TakeHardwareSemaphore()) << "a hold of 5 ms ends within the 2000 tries";
}

TEST_F(SimFw1SyncTest, BitsLeftTakenAreSeenByTheNextProcess)
{
    Start(Adapter(fumo_Q73));
    ASSERT_TRUE(TakeResource(0x4));
    host_->Reload();
    EXPECT_EQ(0x4u, Read(SIM_FW1_SW_FW_SYNC));
    ASSERT_TRUE(InAnotherProcess([] {
        if (Read(SIM_FW1_SW_FW_SYNC) != 0x4) {
            return false;
        }
        GiveResource(0x4);
        return true;
    }));
    host_->Reload();
    EXPECT_EQ(0u, Read(SIM_FW1_SW_FW_SYNC));
}

TEST_F(SimFw1SyncTest, TheSwitchesAreThoseOfTheFamily)
{
    Start(Adapter(fumo_Q61));
    std::string error;
    for (const char *name : {"a0.swfw_held", "a0.smbi_held", "a0.swesmbi_held"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(host_->SetFault(name, "always", &error)) << error;
        EXPECT_TRUE(host_->SetFault(name, "off", &error)) << error;
    }
    EXPECT_TRUE(host_->SetFault("a0.swfw_held_mask", "0x100", &error)) << error;
    EXPECT_FALSE(host_->SetFault("a0.regsmp_held", "always", &error)) << "the 10-gigabit register semaphore only";
}

} // namespace
