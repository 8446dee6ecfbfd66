// The generic software semaphore and the automatic NVM read wait on the
// register model and the virtual clock: what each time-out costs, and that a
// failed take leaves neither bit set.
#include <gtest/gtest.h>

#include <string>

#include "debug_capture.h"
#include "fumo_api.h"
#include "fumo_mac.h"
#include "kepdebugcategories.h"
#include "olvi_register_model.h"
#include "sim_control.h"

namespace {

constexpr uint32_t kSwsm = 0x5B50;
constexpr uint32_t kSmbi = 0x1;
constexpr uint32_t kSwesmbi = 0x2;
constexpr uint32_t kEecd = 0x0010;

class FumoMacSyncTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With the virtual clock on, the polling delays advance simulated time, so a 100 ms
        // time-out can be measured exactly. The switch outlives the fixture object, which is why
        // TearDown turns it off again.
        SimClockUseVirtual(true);
        model_.Hw().mac.type = fumo_Q60;
    }
    void TearDown() override { SimClockUseVirtual(false); }

    // Counts from the model's read log, which holds everything since the last ClearLog.
    size_t ReadsOf(uint32_t reg) const
    {
        size_t count = 0;
        for (uint32_t offset : model_.Reads()) {
            count += offset == reg ? 1 : 0;
        }
        return count;
    }

    OlviRegisterModel model_;
};

TEST_F(FumoMacSyncTest, AFreeSemaphoreIsTakenAtOnceAndPutBack)
{
    model_.Register(kSwsm) = 0x10;  // other bits survive
    const uint64_t start = SimClockNow();
    EXPECT_EQ(FUMO_SUCCESS, fumo_get_hw_semaphore_generic(&model_.Hw()));
    // An unchanged clock shows that a free semaphore costs no delay at all.
    EXPECT_EQ(start, SimClockNow());
    EXPECT_EQ(0x12u, model_.Register(kSwsm));
    // The model stores plain values and does not set SMBI on a read, so the test adds it by hand.
    // The register then holds 0x13, and the release has to clear both semaphore bits to get back
    // to 0x10.
    model_.Register(kSwsm) |= kSmbi;  // the hardware sets SMBI on the first read
    fumo_put_hw_semaphore_generic(&model_.Hw());
    EXPECT_EQ(0x10u, model_.Register(kSwsm));
}

TEST_F(FumoMacSyncTest, SmbiHeldElsewhereTimesOutAfterTwoThousandReads)
{
    DebugCapture debug(KEP_DEBUG_SHARED_CODE);
    // Nothing in the model clears the bit, so every poll finds it set and the first stage runs to
    // its limit.
    model_.Register(kSwsm) = kSmbi;
    const uint64_t start = SimClockNow();
    const uint64_t waits = SimClockWaitCount();
    EXPECT_EQ(FUMO_ERR_NVM, fumo_get_hw_semaphore_generic(&model_.Hw()));
    EXPECT_EQ(2000u, SimClockWaitCount() - waits);
    // The clock counts nanoseconds: 2000 waits of 50 us are 100,000,000 ns, which the division
    // turns into 100 ms.
    EXPECT_EQ(100u, (SimClockNow() - start) / 1000000u) << "2000 x 50 us";
    EXPECT_EQ(2000u, ReadsOf(kSwsm));
    EXPECT_TRUE(model_.Writes().empty()) << "SWESMBI is never tried";
    EXPECT_NE(std::string::npos,
              debug.Text().find("fumo_get_hw_semaphore_generic: Driver can't access device - SMBI bit is set.\n"));
}

TEST_F(FumoMacSyncTest, SwesmbiHeldByTheFirmwareTimesOutAndReleasesBothBits)
{
    DebugCapture debug(KEP_DEBUG_SHARED_CODE);
    // The model discards SWESMBI whenever it is written. The driver sets the bit, reads it back as
    // clear and has to try again, just as if the firmware held the semaphore.
    model_.DropWrittenBits(kSwsm, kSwesmbi);
    const uint64_t start = SimClockNow();
    const uint64_t waits = SimClockWaitCount();
    EXPECT_EQ(FUMO_ERR_NVM, fumo_get_hw_semaphore_generic(&model_.Hw()));
    EXPECT_EQ(2000u, SimClockWaitCount() - waits);
    EXPECT_EQ(100u, (SimClockNow() - start) / 1000000u) << "2000 x 50 us";
    size_t tries = 0;
    for (const auto &write : model_.Writes()) {
        // Only writes that carry SWESMBI count as tries, which keeps the final releasing write out
        // of the total.
        tries += (write.first == kSwsm && (write.second & kSwesmbi) != 0) ? 1 : 0;
    }
    EXPECT_EQ(2000u, tries);
    ASSERT_FALSE(model_.Writes().empty());
    EXPECT_EQ(kSwsm, model_.Writes().back().first);
    // The last logged write is the release. It must clear SMBI as well, or the next take would
    // stall in its first stage.
    EXPECT_EQ(0u, model_.Writes().back().second & (kSmbi | kSwesmbi));
    EXPECT_NE(std::string::npos, debug.Text().find("fumo_get_hw_semaphore_generic: Driver can't access the NVM\n"));
}

TEST_F(FumoMacSyncTest, AutoReadDoneWaitsUpToTenMilliseconds)
{
    // Bit 0x200 alone ends the wait, and because it is already set no delay is spent.
    model_.Register(kEecd) = 0x200;
    uint64_t start = SimClockNow();
    EXPECT_EQ(FUMO_SUCCESS, fumo_get_auto_rd_done_generic(&model_.Hw()));
    EXPECT_EQ(start, SimClockNow());

    DebugCapture debug(KEP_DEBUG_SHARED_CODE);
    // Every bit below 0x200 is set, so a routine that tested the wrong bit would report success
    // here.
    model_.Register(kEecd) = 0x1FF;
    // Drops the read of the successful call above, so that the count of 10 belongs to the time-out
    // alone.
    model_.ClearLog();
    start = SimClockNow();
    const uint64_t waits = SimClockWaitCount();
    EXPECT_EQ(FUMO_ERR_RESET, fumo_get_auto_rd_done_generic(&model_.Hw()));
    EXPECT_EQ(10u, SimClockWaitCount() - waits);
    EXPECT_EQ(10u, (SimClockNow() - start) / 1000000u) << "10 x 1 ms";
    EXPECT_EQ(10u, ReadsOf(kEecd));
    EXPECT_NE(std::string::npos,
              debug.Text().find("fumo_get_auto_rd_done_generic: Auto read by HW from NVM has not completed.\n"));
}

} // namespace
