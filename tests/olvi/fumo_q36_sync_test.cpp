// The Q36 generation's semaphores against a chip model: the inter-port
// SMBI/SWESMBI semaphore with its SMBI timeout counter, the MDIO ownership
// bit of Q38/Q39 and the NVM ownership built on them; every failure leaves
// nothing taken.
#include <gtest/gtest.h>

#include <string>

#include "debug_capture.h"
#include "fumo_api.h"
#include "fumo_q36.h"
#include "fumo_q36_chip_model.h"
#include "kepdebugcategories.h"
#include "sim_control.h"

using namespace fumo_q36_test;

namespace {

class FumoQ36SyncTest : public ::testing::Test {
protected:
    void SetUp() override { SimClockUseVirtual(true); }
    void TearDown() override { SimClockUseVirtual(false); }
};

// SWSM reads before the first SWSM write but the one that write is made
// from: the SMBI phase's tries.
uint32_t SmbiReads(const FumoQ36Chip &chip)
{
    uint32_t reads = 0;
    for (const auto &a : chip.Log()) {
        if (a.Offset == kSwsm) {
            if (a.Write) {
                break;
            }
            reads++;
        }
    }
    return reads - 1;
}

TEST_F(FumoQ36SyncTest, FreeSemaphoreIsTakenWithOneSmbiLookAndReleasedClear)
{
    FumoQ36Chip chip(fumo_Q36, 256);
    fumo_hw &hw = chip.Hw();
    ASSERT_EQ(FUMO_SUCCESS, fumo_get_hw_semaphore_Q36(&hw));
    EXPECT_EQ(1u, SmbiReads(chip));
    EXPECT_EQ(kSwesmbi, chip.Register(kSwsm) & kSwesmbi);
    fumo_put_hw_semaphore_Q36(&hw);
    EXPECT_EQ(0u, chip.Register(kSwsm) & (kSmbi | kSwesmbi));
}

TEST_F(FumoQ36SyncTest, HeldSmbiIsTriedWordCountPlusOneTimesThenOnceAfterThreeTimeouts)
{
    FumoQ36Chip chip(fumo_Q36, 256);
    fumo_hw &hw = chip.Hw();
    chip.HoldSmbi(~0u);
    for (uint32_t attempt = 1; attempt <= 4; attempt++) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        chip.ClearLog();
        DebugCapture capture(KEP_DEBUG_SHARED_CODE);
        const uint64_t start = SimClockNow();
        // SMBI staying set is only logged: SWESMBI is still taken.
        ASSERT_EQ(FUMO_SUCCESS, fumo_get_hw_semaphore_Q36(&hw));
        const uint32_t expected = attempt <= FUMO_Q36_SMBI_TIMEOUT_LIMIT ? 257u : 1u;
        EXPECT_EQ(expected, SmbiReads(chip));
        EXPECT_GE(SimClockNow() - start, expected * 50000ull);
        EXPECT_EQ(attempt, hw.dev_spec._Q36.smbi_timeout_count);
        EXPECT_NE(std::string::npos,
                  capture.Text().find("fumo_get_hw_semaphore_Q36: Driver can't access device - SMBI bit is set.\n"));
        fumo_put_hw_semaphore_Q36(&hw);
    }
    // The MAC parameter set-up starts counting again.
    hw.device_id = 0x1DC0;
    chip.Register(kFirstPortMark) = 0x2;
    ASSERT_EQ(FUMO_SUCCESS, fumo_init_mac_params_Q36(&hw));
    EXPECT_EQ(0u, hw.dev_spec._Q36.smbi_timeout_count);
}

TEST_F(FumoQ36SyncTest, RefusedSwesmbiFailsAfterItsTriesAndLeavesBothBitsClear)
{
    FumoQ36Chip chip(fumo_Q38, 2048);
    fumo_hw &hw = chip.Hw();
    chip.RefuseSwesmbi(true);
    DebugCapture capture(KEP_DEBUG_SHARED_CODE);
    EXPECT_EQ(FUMO_ERR_NVM, fumo_get_hw_semaphore_Q36(&hw));
    std::vector<uint32_t> writes = chip.WritesTo(kSwsm);
    ASSERT_EQ(2049u + 1u, writes.size()); // every try and the release
    EXPECT_EQ(0u, writes.back() & (kSmbi | kSwesmbi));
    EXPECT_EQ(0u, chip.Register(kSwsm) & (kSmbi | kSwesmbi));
    EXPECT_NE(std::string::npos, capture.Text().find("fumo_get_hw_semaphore_Q36: Driver can't access the NVM\n"));
}

TEST_F(FumoQ36SyncTest, MdioOwnershipIsTakenOrFailsAfterTenTriesTwoMillisecondsApart)
{
    for (bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "refused" : "free");
        FumoQ36Chip chip(fumo_Q38);
        fumo_hw &hw = chip.Hw();
        chip.RefuseMdio(refused);
        DebugCapture capture(KEP_DEBUG_SHARED_CODE);
        const uint64_t start = SimClockNow();
        const int32_t status = fumo_get_hw_semaphore_Q38(&hw);
        if (!refused) {
            EXPECT_EQ(FUMO_SUCCESS, status);
            EXPECT_EQ(kMdioOwnership, chip.Register(kExtcnf) & kMdioOwnership);
            EXPECT_EQ(1u, chip.CountWrites(kExtcnf));
            fumo_put_hw_semaphore_Q38(&hw);
            EXPECT_EQ(0u, chip.Register(kExtcnf) & kMdioOwnership);
            continue;
        }
        EXPECT_EQ(FUMO_ERR_PHY, status);
        EXPECT_EQ(11u, chip.CountWrites(kExtcnf)); // ten tries and the release
        EXPECT_GE(SimClockNow() - start, 20000000ull);
        EXPECT_EQ(0u, chip.Register(kExtcnf) & kMdioOwnership);
        EXPECT_NE(std::string::npos, capture.Text().find("fumo_get_hw_semaphore_Q38: Driver can't access the PHY\n"));
    }
}

TEST_F(FumoQ36SyncTest, Q39WrappersLogTheMutexLines)
{
    FumoQ36Chip chip(fumo_Q39);
    fumo_hw &hw = chip.Hw();
    {
        DebugCapture capture(KEP_DEBUG_SHARED_CODE);
        ASSERT_EQ(FUMO_SUCCESS, fumo_get_hw_semaphore_Q39(&hw));
        fumo_put_hw_semaphore_Q39(&hw);
        const std::string text = capture.Text();
        const size_t acquire = text.find("Shared code requesting mutex acquire, we ignore\n");
        const size_t release = text.find("Shared code requesting mutex release, we ignore\n");
        ASSERT_NE(std::string::npos, acquire);
        ASSERT_NE(std::string::npos, release);
        EXPECT_LT(acquire, release);
    }
    chip.RefuseMdio(true);
    DebugCapture capture(KEP_DEBUG_SHARED_CODE);
    EXPECT_EQ(FUMO_ERR_PHY, fumo_get_hw_semaphore_Q39(&hw));
    EXPECT_NE(std::string::npos, capture.Text().find("Shared code requesting mutex release, we ignore\n"));
}

TEST_F(FumoQ36SyncTest, NvmOwnershipAddsTheEepromGrantExceptOnQ38)
{
    struct Case {
        uint32_t MacType;
        bool Granted;
        int32_t Status;
        bool Requested;
    };
    const Case cases[] = {
        {fumo_Q36, true, FUMO_SUCCESS, true},
        {fumo_Q36_sibling, true, FUMO_SUCCESS, true},
        {fumo_Q38, false, FUMO_SUCCESS, false},
        {fumo_Q36, false, FUMO_ERR_NVM, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("MAC type " + std::to_string(c.MacType) + (c.Granted ? " granted" : " no grant"));
        FumoQ36Chip chip(c.MacType, 256);
        fumo_hw &hw = chip.Hw();
        chip.Register(kEecd) = c.Granted ? kEecdGrant : 0;
        EXPECT_EQ(c.Status, fumo_acquire_nvm_Q36(&hw));
        EXPECT_EQ(c.Requested, chip.CountWrites(kEecd) != 0);
        if (c.Status != FUMO_SUCCESS) {
            // The semaphore is given back with the failure.
            EXPECT_EQ(0u, chip.Register(kSwsm) & (kSmbi | kSwesmbi));
            continue;
        }
        EXPECT_EQ(kSwesmbi, chip.Register(kSwsm) & kSwesmbi);
        fumo_release_nvm_Q36(&hw);
        EXPECT_EQ(0u, chip.Register(kSwsm) & (kSmbi | kSwesmbi));
    }
}

} // namespace
