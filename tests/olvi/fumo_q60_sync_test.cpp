// The server family's software/firmware semaphore and NVM ownership against
// the register model: the firmware's copy of a bit makes the acquisition
// retry 200 times 5 ms apart on the virtual clock and fail with -13, a
// failed take or grant leaves nothing held, release clears only its own
// bits, and Q73 and Q64 clear a pending bit-bang error before the grant.
#include <gtest/gtest.h>

#include <string>

#include "debug_capture.h"
#include "fumo_api.h"
#include "fumo_q60.h"
#include "fumo_q60_test_support.h"
#include "kepdebugcategories.h"
#include "olvi_register_model.h"
#include "sim_control.h"

using namespace fumo_q60_test;

namespace {

// The text is compared in full, with the prefix of the function that logs it and the line end, so
// the count below refers to complete messages.
constexpr const char *kTimeoutMessage =
    "fumo_acquire_swfw_sync_Q60: Driver can't access resource, SW_FW_SYNC timeout.\n";
constexpr const char *kBitBangMessage = "fumo_acquire_nvm_Q60: Nvm bit banging access error detected and cleared.\n";

// The search moves on by one character after each hit, so overlapping hits count too: "aa" is
// found twice in "aaa". The messages counted here cannot overlap themselves, so each one logged
// counts once.
size_t Occurrences(const std::string &Text, const std::string &Part)
{
    size_t count = 0;
    for (size_t at = Text.find(Part); at != std::string::npos; at = Text.find(Part, at + 1)) {
        count++;
    }
    return count;
}

class FumoQ60Sync : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Probed for each test before the clock is switched to virtual time.
        m_semaphore = HardwareSemaphoreWorks();
        SimClockUseVirtual(true);
    }
    void TearDown() override { SimClockUseVirtual(false); }
    // Tests that need the generic hardware semaphore to take SWSM.
    bool NeedsHardwareSemaphore() const { return m_semaphore; }
    // True when the generic hardware semaphore works in this tree. Tests that need a successful
    // take skip when it is false; the two that expect the take to fail run in both cases.
    bool m_semaphore = false;
};

// SW_FW_SYNC is changed under a second lock in SWSM, which guards the read and write of the shared
// register and is given back at once. The resource bit stays set while the lock is already free
// again, which is what the checks between acquire and release look at.
TEST_F(FumoQ60Sync, AFreeBitIsTakenWithoutWaitingAndTheHardwareSemaphoreDropped)
{
    if (!NeedsHardwareSemaphore()) {
        GTEST_SKIP() << "the generic hardware semaphore is not built in this tree";
    }
    const uint16_t masks[] = {FUMO_SWFW_EEP_SM, FUMO_SWFW_PHY0_SM, FUMO_SWFW_PHY1_SM,
                              FUMO_SWFW_PHY2_SM, FUMO_SWFW_PHY3_SM, FUMO_SWFW_CSR_SM};
    for (uint16_t mask : masks) {
        SCOPED_TRACE(mask);
        OlviRegisterModel model;
        SetUpServerMac(model, fumo_Q73);
        // Other bits, software and firmware, of other resources are held.
        model.Register(kSwFwSync) = 0x00800080;
        const uint64_t start = SimClockNow();
        ASSERT_EQ(FUMO_SUCCESS, fumo_acquire_swfw_sync_Q60(&model.Hw(), mask));
        // 0x00800080 holds bits 7 and 23, a software bit and its firmware copy that none of the
        // masks use. The new bit must be added to them, and the release must take away that bit
        // alone, or the owner of the others would lose its resource.
        EXPECT_EQ(0x00800080u | mask, model.Register(kSwFwSync));
        EXPECT_EQ(0u, model.Register(kSwsm) & 0x3) << "hardware semaphore released";
        // The virtual clock advances only by waiting, so an equal time means that the first
        // attempt succeeded.
        EXPECT_EQ(start, SimClockNow());
        fumo_release_swfw_sync_Q60(&model.Hw(), mask);
        EXPECT_EQ(0x00800080u, model.Register(kSwFwSync));
        EXPECT_EQ(0u, model.Register(kSwsm) & 0x3);
    }
}

// The NVM resource is busy if either half of the register shows it: bit 0 for software, bit 16 for
// firmware. One row sets each half, and both must lead to the same timeout.
TEST_F(FumoQ60Sync, ABitHeldByTheFirmwareOrAnotherPortRetriesForOneSecondThenFails)
{
    if (!NeedsHardwareSemaphore()) {
        GTEST_SKIP() << "the generic hardware semaphore is not built in this tree";
    }
    struct Case {
        const char *Name;
        uint32_t Held;
    };
    const Case cases[] = {
        {"firmware's copy of the NVM bit", 0x00010000},
        {"another port's software NVM bit", 0x00000001},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        OlviRegisterModel model;
        SetUpServerMac(model, fumo_Q64);
        model.Register(kSwFwSync) = c.Held;
        model.ClearLog();
        DebugCapture debug(KEP_DEBUG_SHARED_CODE);
        const uint64_t start = SimClockNow();
        EXPECT_EQ(FUMO_ERR_SWFW_SYNC, fumo_acquire_swfw_sync_Q60(&model.Hw(), FUMO_SWFW_EEP_SM));
        EXPECT_EQ(1000u, (SimClockNow() - start) / 1000000u) << "200 waits of 5 ms";
        // One read for each attempt, with a 5 ms wait after it: 200 * 5 ms is the 1000 ms measured
        // above. Changing the count or the wait alone breaks one of the two checks.
        EXPECT_EQ(200u, CountReads(model, kSwFwSync));
        EXPECT_EQ(0u, CountWrites(model, kSwFwSync)) << "never taken";
        EXPECT_EQ(c.Held, model.Register(kSwFwSync));
        // The lock in SWSM has to be dropped after each failed attempt as well. Kept during the
        // waits, it would stop the present owner from releasing the bit being waited for.
        EXPECT_EQ(0u, model.Register(kSwsm) & 0x3) << "hardware semaphore not left taken";
        EXPECT_EQ(1u, Occurrences(debug.Text(), kTimeoutMessage));
    }
}

TEST_F(FumoQ60Sync, AHardwareSemaphoreThatCannotBeTakenFailsAtOnceAndTouchesNoBit)
{
    OlviRegisterModel model;
    SetUpServerMac(model, fumo_Q73);
    model.Register(kSwsm) = 0x1;  // SMBI held elsewhere
    // The model discards bit 1 whenever it is written, so the software's claim does not stick and
    // the take fails, whatever the tree's semaphore can do.
    model.DropWrittenBits(kSwsm, 0x2);
    model.ClearLog();
    EXPECT_EQ(FUMO_ERR_SWFW_SYNC, fumo_acquire_swfw_sync_Q60(&model.Hw(), FUMO_SWFW_PHY0_SM));
    EXPECT_EQ(0u, CountWrites(model, kSwFwSync));
    // Without the lock even a read of SW_FW_SYNC is useless, as its value could change before the
    // write.
    EXPECT_EQ(0u, CountReads(model, kSwFwSync));
}

TEST_F(FumoQ60Sync, ReleaseClearsItsBitsEvenWhenTheHardwareSemaphoreNeverComes)
{
    OlviRegisterModel model;
    SetUpServerMac(model, fumo_Q73);
    // Bits 0, 1, 6 and 16 are set. Releasing the NVM bit (0) and the bit of port 3's PHY (6)
    // leaves 0x00010002: another resource's software bit and the firmware's NVM bit.
    model.Register(kSwFwSync) = 0x00010043;
    model.Register(kSwsm) = 0x1;
    model.DropWrittenBits(kSwsm, 0x2);
    DebugCapture debug(KEP_DEBUG_SHARED_CODE);
    fumo_release_swfw_sync_Q60(&model.Hw(), FUMO_SWFW_PHY3_SM | FUMO_SWFW_EEP_SM);
    EXPECT_EQ(0x00010002u, model.Register(kSwFwSync)) << "only the released software bits";
    // The release returns no status, so the log is where the missing lock shows. Clearing the bits
    // anyway keeps the resource from staying taken for good.
    EXPECT_NE(std::string::npos, debug.Text().find("fumo_release_swfw_sync_Q60: Hardware semaphore unavailable"));
}

// Ownership has two layers, taken in order: the NVM bit in SW_FW_SYNC against firmware and other
// ports, then the request bit 0x40 in EECD answered by the grant. The release undoes both.
TEST_F(FumoQ60Sync, NvmOwnershipTakesTheNvmBitAndTheGrantAndGivesBothBack)
{
    if (!NeedsHardwareSemaphore()) {
        GTEST_SKIP() << "the generic hardware semaphore is not built in this tree";
    }
    OlviRegisterModel model;
    SetUpServerMac(model, fumo_Q61);
    // The grant is set beforehand because the test has no device that would answer the request.
    model.Register(kEecd) = kEecdGrant;
    ASSERT_EQ(FUMO_SUCCESS, fumo_acquire_nvm_Q60(&model.Hw()));
    EXPECT_EQ(FUMO_SWFW_EEP_SM, model.Register(kSwFwSync));
    EXPECT_NE(0u, model.Register(kEecd) & 0x40) << "interface requested";
    fumo_release_nvm_Q60(&model.Hw());
    EXPECT_EQ(0u, model.Register(kSwFwSync));
    EXPECT_EQ(0u, model.Register(kEecd) & 0x40);
}

// EECD has no grant here, so the second layer fails after the first has succeeded. The caller gets
// FUMO_ERR_NVM and will not call the release, so the function has to give back the NVM bit and
// withdraw the request itself.
TEST_F(FumoQ60Sync, AGrantThatNeverComesReleasesTheNvmBit)
{
    if (!NeedsHardwareSemaphore()) {
        GTEST_SKIP() << "the generic hardware semaphore is not built in this tree";
    }
    OlviRegisterModel model;
    SetUpServerMac(model, fumo_Q73);
    // A firmware bit of another resource. It must neither block the NVM bit nor be lost when that
    // bit is given back.
    model.Register(kSwFwSync) = 0x00020000;  // the firmware holds port 0's PHY
    EXPECT_EQ(FUMO_ERR_NVM, fumo_acquire_nvm_Q60(&model.Hw()));
    EXPECT_EQ(0x00020000u, model.Register(kSwFwSync));
    EXPECT_EQ(0u, model.Register(kEecd) & 0x40) << "request withdrawn";
}

TEST_F(FumoQ60Sync, AFirmwareHeldNvmBitFailsOwnershipBeforeTheEepromIsTouched)
{
    if (!NeedsHardwareSemaphore()) {
        GTEST_SKIP() << "the generic hardware semaphore is not built in this tree";
    }
    OlviRegisterModel model;
    SetUpServerMac(model, fumo_Q73);
    model.Register(kSwFwSync) = 0x00010000;
    // The grant and an error bit are both present, so code that went on to EECD would have
    // something to write. No write shows that the error is cleared only after the semaphore is
    // held.
    model.Register(kEecd) = kEecdGrant | 0x00008000;
    model.ClearLog();
    EXPECT_EQ(FUMO_ERR_SWFW_SYNC, fumo_acquire_nvm_Q60(&model.Hw()));
    EXPECT_EQ(0u, CountWrites(model, kEecd));
    EXPECT_EQ(0x00010000u, model.Register(kSwFwSync));
}

TEST_F(FumoQ60Sync, Q73AndQ64ClearAPendingBitBangErrorBeforeTheGrant)
{
    if (!NeedsHardwareSemaphore()) {
        GTEST_SKIP() << "the generic hardware semaphore is not built in this tree";
    }
    struct Case {
        const char *Name;
        uint32_t MacType;
        uint32_t Errors;       // EECD bits 15-17 before
        uint32_t ClearWrite;   // what is written to clear them; 0: nothing
    };
    // Q73 reports errors in bits 15 to 17 and clears them by writing them back with bit 18 added:
    // 0x00010000 becomes 0x00050000. Q64 has bit 15 alone and writes it back without bit 18, and
    // Q61 ignores all three.
    const Case cases[] = {
        {"Q73, write error", fumo_Q73, 0x00010000, 0x00050000},
        {"Q73, all three", fumo_Q73, 0x00038000, 0x00078000},
        {"Q73, none", fumo_Q73, 0, 0},
        {"Q64, bit 15", fumo_Q64, 0x00008000, 0x00008000},
        {"Q64, bit 16 is not its error", fumo_Q64, 0x00010000, 0},
        {"Q61 has no bit-bang error", fumo_Q61, 0x00038000, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        OlviRegisterModel model;
        SetUpServerMac(model, c.MacType);
        model.Register(kEecd) = kEecdGrant | c.Errors;
        model.ClearLog();
        DebugCapture debug(KEP_DEBUG_SHARED_CODE);
        ASSERT_EQ(FUMO_SUCCESS, fumo_acquire_nvm_Q60(&model.Hw()));
        const std::string text = debug.Text();
        if (c.ClearWrite != 0) {
            const long clear = FindWrite(model, kEecd, kEecdGrant | c.ClearWrite);
            // The mask 0x40 finds the first write with the request bit, whatever else it carries.
            // If there is none, the index is -1 and the order check below fails too.
            const long request = FindWrite(model, kEecd, 0x40, 0x40);
            ASSERT_GE(clear, 0);
            EXPECT_LT(clear, request) << "cleared before the request";
            EXPECT_EQ(1u, Occurrences(text, kBitBangMessage));
        } else {
            EXPECT_EQ(0u, Occurrences(text, kBitBangMessage));
            // With nothing to clear, bit 18 must not appear in a write, including for Q64 with bit
            // 16 set.
            EXPECT_EQ(-1, FindWrite(model, kEecd, 0x00040000, 0x00040000));
        }
        // Shows that clearing an error does not upset the ownership: after the release the NVM bit
        // is free for the next owner.
        fumo_release_nvm_Q60(&model.Hw());
        EXPECT_EQ(0u, model.Register(kSwFwSync));
    }
}

} // namespace
