// The integrated-NVM MAC's shadow RAM against a chip model: reads and writes
// in 512-word chunks each under its own NVM semaphore, the semaphore that
// cannot be taken (13, nothing touched, never left taken), the write
// register's bounds and time-out, the checksum over the shadow RAM and the
// flash update through EECD with its time-outs on the virtual clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "debug_capture.h"
#include "fumo_api.h"
#include "fumo_q70.h"
#include "fumo_q7x_chip_model.h"
#include "kepdebugcategories.h"
#include "sim_control.h"

namespace {

// Runs the shadow RAM, checksum, flash update and semaphore routines against a simulated chip and
// judges them by status, debug text, memory contents and the log of register writes. Chunking is
// proved by grouping the writes to one register by the semaphore hold they fell into, which gives
// a list such as 512, 88. Tests that need special chip settings build a local chip and must wire
// any operations they use themselves; the others share the fixture's. Time runs on the virtual
// clock, so a time-out is checked as an exact number of polls times their spacing.
class FumoQ70NvmTest : public ::testing::Test {
protected:
    // The operations are wired by hand because no initialisation routine runs here. The chunked
    // transfers take and give back the semaphore through acquire and release, and the checksum
    // routines reach the shadow RAM through these pointers too.
    void SetUp() override
    {
        SimClockUseVirtual(true);
        fumo_hw &hw = chip_.Hw();
        hw.nvm.ops.acquire = fumo_acquire_nvm_q70;
        hw.nvm.ops.release = fumo_release_nvm_q70;
        hw.nvm.ops.read = fumo_read_nvm_srrd_q70;
        hw.nvm.ops.write = fumo_write_nvm_srwr_q70;
        hw.nvm.type = FUMO_NVM_FLASH_HW;
    }
    void TearDown() override { SimClockUseVirtual(false); }

    // GoogleTest constructs a new fixture for each test, so every test starts with a fresh chip of
    // 4096 words.
    FumoQ7xChip chip_{fumo_Q70, 4096};
};

// Neighbours differ by 3, and since 3 is odd the values repeat only after 65536 words, so a word
// stored or read at the wrong place is noticed. With seed 0x4000, word 100 is 0x4000 + 300 =
// 0x412C. None of the patterns used here reaches 0xFFFF, the value of an untouched word.
std::vector<uint16_t> Pattern(uint32_t Words, uint16_t Seed)
{
    std::vector<uint16_t> words(Words);
    for (uint32_t i = 0; i < Words; i++) {
        words[i] = static_cast<uint16_t>(Seed + 3 * i);
    }
    return words;
}

TEST_F(FumoQ70NvmTest, ReadsAndWritesGoInChunksOf512WordsEachUnderItsOwnSemaphore)
{
    struct Case {
        const char *Name;
        bool Write;
        uint16_t Offset;
        uint16_t Words;
        std::vector<uint32_t> Chunks;
    };
    // The lengths cover a remainder (600 = 512 + 88), several full chunks (1500 = 512 + 512 +
    // 476), an exact fit that must not be followed by an empty second chunk, and the very last
    // word of the shadow RAM.
    const Case cases[] = {
        {"600-word read", false, 100, 600, {512, 88}},
        {"1500-word write", true, 16, 1500, {512, 512, 476}},
        {"512-word write", true, 0, 512, {512}},
        {"one-word read", false, 4095, 1, {1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        FumoQ7xChip chip(fumo_Q70, 4096);
        fumo_hw &hw = chip.Hw();
        // The local chip does not get the fixture's wiring, and the transfers need these two for
        // every chunk.
        hw.nvm.ops.acquire = fumo_acquire_nvm_q70;
        hw.nvm.ops.release = fumo_release_nvm_q70;
        const std::vector<uint16_t> words = Pattern(4096, 0x4000);
        if (c.Write) {
            std::vector<uint16_t> data(words.begin() + c.Offset, words.begin() + c.Offset + c.Words);
            ASSERT_EQ(FUMO_SUCCESS, fumo_write_nvm_srwr_q70(&hw, c.Offset, c.Words, data.data()));
            for (uint32_t i = 0; i < c.Words; i++) {
                ASSERT_EQ(words[c.Offset + i], chip.Shadow()[c.Offset + i]) << i;
            }
            // The word just behind the range, 1516 or 512 in these cases, must still be untouched;
            // the condition keeps the index inside the array.
            EXPECT_EQ(0xFFFF, chip.Shadow()[c.Offset + c.Words < 4096 ? c.Offset + c.Words : 0]);
            EXPECT_EQ(c.Chunks, chip.WritesPerNvmHold(FUMO_Q7X_SRWR));
        } else {
            chip.Shadow() = words;
            std::vector<uint16_t> data(c.Words, 0);
            ASSERT_EQ(FUMO_SUCCESS, fumo_read_nvm_srrd_q70(&hw, c.Offset, c.Words, data.data()));
            for (uint32_t i = 0; i < c.Words; i++) {
                ASSERT_EQ(words[c.Offset + i], data[i]) << i;
            }
            // A read of a word is started by writing its address to EERD, so reads too are counted
            // as register writes, one per word.
            EXPECT_EQ(c.Chunks, chip.WritesPerNvmHold(FUMO_EERD));
        }
        EXPECT_EQ(0u, chip.SoftwareSyncBits()) << "every chunk's semaphore is given back";
    }
}

TEST_F(FumoQ70NvmTest, ASemaphoreTheFirmwareHoldsTimesOutWith13AndTouchesNothing)
{
    fumo_hw &hw = chip_.Hw();
    chip_.HoldSync(0x1u << 16);
    // With a valid image in place, the checksum calls further down can fail for no other reason
    // than the semaphore.
    chip_.FillValidImage();
    std::vector<uint16_t> data(8, 0x5A5A);
    DebugCapture debug(KEP_DEBUG_SHARED_CODE);
    const uint64_t start = SimClockNow();
    EXPECT_EQ(FUMO_ERR_NVM_SEMAPHORE, fumo_read_nvm_srrd_q70(&hw, 0, 8, data.data()));
    EXPECT_EQ(1000u, (SimClockNow() - start) / 1000000u) << "200 attempts 5 ms apart";
    EXPECT_NE(std::string::npos, debug.Text().find("Driver can't access resource, SW_FW_SYNC timeout."));
    EXPECT_EQ(std::vector<uint16_t>(8, 0x5A5A), data);
    EXPECT_EQ(0u, chip_.CountWrites(FUMO_EERD));
    EXPECT_EQ(0u, chip_.SoftwareSyncBits());

    chip_.ClearLog();
    // The other three operations must give up with the same status. The log was cleared just
    // before, so the counts below cover these calls alone; the checksum update fails before it
    // reaches the flash step.
    EXPECT_EQ(FUMO_ERR_NVM_SEMAPHORE, fumo_write_nvm_srwr_q70(&hw, 0, 8, data.data()));
    EXPECT_EQ(FUMO_ERR_NVM_SEMAPHORE, fumo_validate_nvm_checksum_q70(&hw));
    EXPECT_EQ(FUMO_ERR_NVM_SEMAPHORE, fumo_update_nvm_checksum_q70(&hw));
    EXPECT_EQ(0u, chip_.CountWrites(FUMO_Q7X_SRWR));
    EXPECT_EQ(0u, chip_.CountWrites(FUMO_EECD)) << "no flash update without the checksum";
    EXPECT_EQ(0u, chip_.SoftwareSyncBits());
}

TEST_F(FumoQ70NvmTest, TheWriteRefusesRequestsOutsideTheShadowRamBeforeAnyRegisterAccess)
{
    struct Request {
        const char *Name;
        uint16_t Offset;
        uint16_t Words;
    };
    // The third request ends at 4090 + 7 = 4097, one past the size, while six words would still
    // fit. For the last one, a 16-bit sum of offset and count would wrap from 0x10000 to 0, so the
    // offset has to be compared by itself as well.
    const Request requests[] = {
        {"no words", 0, 0},
        {"offset at the size", 4096, 1},
        {"one word past the end", 4090, 7},
        {"offset far beyond", 0xFFFF, 1},
    };
    fumo_hw &hw = chip_.Hw();
    std::vector<uint16_t> data(16, 0x1234);
    for (const Request &r : requests) {
        SCOPED_TRACE(r.Name);
        chip_.ClearLog();
        DebugCapture debug(KEP_DEBUG_SHARED_CODE);
        // This is the inner routine, called directly without the chunking and semaphore handling
        // of the q70 wrapper.
        EXPECT_EQ(FUMO_ERR_NVM, fumo_write_nvm_srwr(&hw, r.Offset, r.Words, data.data()));
        EXPECT_NE(std::string::npos, debug.Text().find("fumo_write_nvm_srwr: nvm parameter(s) out of bounds"));
        EXPECT_EQ(0u, chip_.CountWrites(FUMO_Q7X_SRWR));
    }
}

TEST_F(FumoQ70NvmTest, AWordThatNeverCompletesEndsTheWriteAndStopsLaterChunks)
{
    fumo_hw &hw = chip_.Hw();
    std::vector<uint16_t> data = Pattern(1500, 0x2000);
    chip_.SrwrCompletes(600);  // the 601st word, in the second chunk, hangs
    DebugCapture debug(KEP_DEBUG_SHARED_CODE);
    const uint64_t start = SimClockNow();
    EXPECT_EQ(FUMO_ERR_NVM, fumo_write_nvm_srwr_q70(&hw, 0, 1500, data.data()));
    EXPECT_EQ(500u, (SimClockNow() - start) / 1000000u) << "100,000 polls 5 us apart";
    EXPECT_NE(std::string::npos, debug.Text().find("Shadow RAM write EEWR timed out"));
    // Words 0 to 599 stay written after the failure: there is no rollback, and the caller is left
    // with a partly updated shadow RAM.
    EXPECT_EQ(data[599], chip_.Shadow()[599]);
    EXPECT_EQ(0xFFFF, chip_.Shadow()[600]);
    EXPECT_EQ(0xFFFF, chip_.Shadow()[1024]) << "the third chunk is never started";
    // The first chunk is complete; the second has the 88 words that finished (600 - 512) plus the
    // one that hung. There is no third entry, and the semaphore is given back on the failure path
    // too.
    EXPECT_EQ((std::vector<uint32_t>{512, 89}), chip_.WritesPerNvmHold(FUMO_Q7X_SRWR));
    EXPECT_EQ(0u, chip_.SoftwareSyncBits());
}

TEST_F(FumoQ70NvmTest, TheChecksumIsValidatedOverTheReadRegisterUnderOneSemaphore)
{
    fumo_hw &hw = chip_.Hw();
    chip_.FillValidImage();
    EXPECT_EQ(FUMO_SUCCESS, fumo_validate_nvm_checksum_q70(&hw));
    // The regular read operation takes the semaphore itself, so the validation, which holds it
    // across all 64 words, works with another one meanwhile. If it were not restored, later reads
    // would run without the semaphore.
    EXPECT_EQ(fumo_read_nvm_srrd_q70, hw.nvm.ops.read) << "the read operation is put back";
    EXPECT_EQ((std::vector<uint32_t>{64}), chip_.WritesPerNvmHold(FUMO_EERD));

    // Flipping the lowest bit changes the sum by exactly one. The failing path has to restore the
    // read operation as well, which is checked again below.
    chip_.Shadow()[0x10] ^= 1;
    DebugCapture debug(KEP_DEBUG_SHARED_CODE);
    EXPECT_EQ(FUMO_ERR_NVM, fumo_validate_nvm_checksum_q70(&hw));
    EXPECT_NE(std::string::npos, debug.Text().find("NVM Checksum Invalid"));
    EXPECT_EQ(fumo_read_nvm_srrd_q70, hw.nvm.ops.read);
    EXPECT_EQ(0u, chip_.SoftwareSyncBits());
}

TEST_F(FumoQ70NvmTest, TheChecksumUpdateWritesWord3FAndCommitsTheShadowRamToTheFlash)
{
    fumo_hw &hw = chip_.Hw();
    chip_.FillValidImage();
    chip_.Shadow()[0x20] = 0x0102;  // the stored checksum is now wrong
    DebugCapture debug(KEP_DEBUG_SHARED_CODE);
    ASSERT_EQ(FUMO_SUCCESS, fumo_update_nvm_checksum_q70(&hw));
    // The sum is kept to 16 bits and wraps on purpose. The loop includes the checksum word itself,
    // which is chosen so that the total comes to FUMO_NVM_SUM.
    uint16_t sum = 0;
    for (uint32_t i = 0; i <= FUMO_NVM_CHECKSUM_REG; i++) {
        sum = static_cast<uint16_t>(sum + chip_.Shadow()[i]);
    }
    EXPECT_EQ(FUMO_NVM_SUM, sum);
    EXPECT_EQ(1u, chip_.FlashUpdates());
    EXPECT_EQ(chip_.Shadow()[FUMO_NVM_CHECKSUM_REG], chip_.Flash()[FUMO_NVM_CHECKSUM_REG]);
    // Word 0x20 was changed in the shadow RAM alone, so finding it in the flash shows that the
    // update commits more than the checksum word.
    EXPECT_EQ(0x0102, chip_.Flash()[0x20]);
    EXPECT_NE(std::string::npos, debug.Text().find("fumo_update_flash_q70: Flash update complete"));
    EXPECT_EQ(0u, chip_.SoftwareSyncBits());
    // The checksum word was written inside the semaphore, the flash update after it.
    const std::vector<uint32_t> holds = chip_.WritesPerNvmHold(FUMO_Q7X_SRWR);
    EXPECT_EQ((std::vector<uint32_t>{1}), holds);
}

TEST_F(FumoQ70NvmTest, AFlashUpdateThatNeverReportsDoneTimesOutAfter20000Polls)
{
    struct Case {
        const char *Name;
        bool NeverDone;
        bool StuckAfterStart;
        uint32_t StartWrites;
    };
    // The routine waits twice, once before it starts the update and once for its end. If the first
    // wait fails, the start bit must never be written. In the second case the first wait ends at
    // once, so either way a single time-out of 100 ms is seen.
    const Case cases[] = {
        {"busy before the start", true, false, 0},
        {"never done after the start", false, true, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        FumoQ7xChip chip(fumo_Q70, 4096);
        fumo_hw &hw = chip.Hw();
        chip.SetUpdateNeverDone(c.NeverDone);
        chip.SetUpdateStuckAfterStart(c.StuckAfterStart);
        DebugCapture debug(KEP_DEBUG_SHARED_CODE);
        const uint64_t start = SimClockNow();
        EXPECT_EQ(FUMO_ERR_NVM, fumo_update_flash_q70(&hw));
        EXPECT_EQ(100u, (SimClockNow() - start) / 1000000u) << "20,000 polls 5 us apart";
        EXPECT_NE(std::string::npos, debug.Text().find("Flash update time out"));
        EXPECT_EQ(std::string::npos, debug.Text().find("Flash update complete"));
        uint32_t startWrites = 0;
        for (const FumoQ7xChip::Access &a : chip.Log()) {
            // EECD writes without the update bit do not start anything and are not counted.
            startWrites += (a.Write && a.Offset == FUMO_EECD && (a.Value & FUMO_Q7X_EECD_FLUPD) != 0) ? 1u : 0u;
        }
        EXPECT_EQ(c.StartWrites, startWrites);
        EXPECT_EQ(0u, chip.FlashUpdates());
    }
}

TEST_F(FumoQ70NvmTest, TheHardwareSemaphoreWaitsWordSizePlusOnePollsAndReleasesAStuckOneOnce)
{
    struct Case {
        const char *Name;
        uint16_t WordSize;
        uint32_t HeldReads;
        uint8_t ClearOnce;
        int32_t Status;
        uint32_t SmbiWaitPolls;  // waits after a read of the semaphore that saw SMBI set
        const char *Message;
    };
    // A round is 2048 + 1 = 2049 polls and a forced release buys a second one, 4098 in all. With
    // 3000 held reads, the first round uses 2049 and the forced release one, which leaves 950 for
    // the second round: 2049 + 950 = 2999 waits.
    const Case cases[] = {
        {"held for ever, no forced release", 2048, ~0u, 0, FUMO_ERR_NVM, 2049,
         "Driver can't access device - SMBI bit is set."},
        {"held for ever, one forced release", 2048, ~0u, 1, FUMO_ERR_NVM, 2 * 2049,
         "Driver can't access device - SMBI bit is set."},
        // The forced release reads the register once (it keeps the other
        // bits), which takes one of the held reads without a wait.
        {"given back during the second wait", 2048, 3000, 1, FUMO_SUCCESS, 2999, nullptr},
        {"free", 64, 0, 1, FUMO_SUCCESS, 0, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        FumoQ7xChip chip(fumo_Q70, c.WordSize);
        fumo_hw &hw = chip.Hw();
        // The q70 code keeps this flag in the _Q60 part of the device data, so it has to be set
        // there.
        hw.dev_spec._Q60.clear_semaphore_once = c.ClearOnce;
        chip.HoldSmbi(c.HeldReads);
        DebugCapture debug(KEP_DEBUG_SHARED_CODE);
        const uint64_t start = SimClockNow();
        EXPECT_EQ(c.Status, fumo_get_hw_semaphore_q70(&hw));
        EXPECT_EQ(c.SmbiWaitPolls, (SimClockNow() - start) / 50000u) << "polls 50 us apart";
        if (c.HeldReads == ~0u && c.ClearOnce != 0) {
            EXPECT_EQ(0, hw.dev_spec._Q60.clear_semaphore_once) << "the forced release is used up";
        }
        if (c.Message != nullptr) {
            EXPECT_NE(std::string::npos, debug.Text().find(c.Message));
        } else {
            // Success means that the caller now holds the semaphore, so SWESMBI must still be set
            // on return.
            EXPECT_NE(0u, chip.Register(FUMO_Q7X_SWSM) & FUMO_Q7X_SWSM_SWESMBI);
        }
    }
}

TEST_F(FumoQ70NvmTest, ASwesmbiThatNeverSticksFailsAfterTheSameLimit)
{
    FumoQ7xChip chip(fumo_Q70, 128);
    // SMBI is free here, so the first stage passes and the second one fails. Its message differs
    // from that of a held SMBI, which tells the two stages apart.
    chip.RefuseSwesmbi(true);
    DebugCapture debug(KEP_DEBUG_SHARED_CODE);
    EXPECT_EQ(FUMO_ERR_NVM, fumo_get_hw_semaphore_q70(&chip.Hw()));
    // 129 tries to set SWESMBI, then (at most) the write that gives the semaphore back.
    EXPECT_GE(chip.CountWrites(FUMO_Q7X_SWSM), 129u);
    EXPECT_LE(chip.CountWrites(FUMO_Q7X_SWSM), 130u);
    EXPECT_NE(std::string::npos, debug.Text().find("Driver can't access the NVM"));
}

TEST_F(FumoQ70NvmTest, TheSyncReleaseLeavesTheBitsWhenTheHardwareSemaphoreCannotBeHad)
{
    fumo_hw &hw = chip_.Hw();
    // The word size sets the poll limit, so 64 keeps the failing wait below to a few milliseconds.
    // It has to be set before the first acquire, which takes the hardware semaphore too.
    hw.nvm.word_size = 64;
    ASSERT_EQ(FUMO_SUCCESS, fumo_acquire_swfw_sync_q70(&hw, 0x2));
    EXPECT_EQ(0x2u, chip_.SoftwareSyncBits());
    chip_.HoldSmbi(~0u);
    DebugCapture debug(KEP_DEBUG_SHARED_CODE);
    // The release returns no status, so the bit that stays set and the debug text are the only
    // signs that it failed.
    fumo_release_swfw_sync_q70(&hw, 0x2);
    EXPECT_EQ(0x2u, chip_.SoftwareSyncBits()) << "not changed without the hardware semaphore";
    EXPECT_NE(std::string::npos, debug.Text().find("Failed to release SW_FW_SYNC."));

    chip_.HoldSmbi(0);
    // Once the hardware semaphore is free, repeating the release clears the bit: a failed release
    // leaves a state from which it can be tried again.
    fumo_release_swfw_sync_q70(&hw, 0x2);
    EXPECT_EQ(0u, chip_.SoftwareSyncBits());
}

} // namespace
