// The 2.5-gigabit MAC's NVM against a chip model: the parameters from EECD,
// a part without flash, the shadow RAM in 512-word chunks, the semaphores,
// and the flash update: firmware-run through EECD, skipped when the flash
// security register forbids software programming, or programmed by the
// shared code through FLSW (sector erase, burst counter, write commands),
// with refused and unanswered commands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "debug_capture.h"
#include "fumo_api.h"
#include "fumo_generic.h"
#include "fumo_q71.h"
#include "fumo_q7x_chip_model.h"
#include "kepdebugcategories.h"
#include "sim_control.h"

namespace {

// Drives the Q71 NVM functions against a chip model that holds a shadow RAM, a flash behind it and
// the semaphores guarding them. Each test sets EECD first and then installs the NVM parameters,
// because size, address width and flash presence are read from that register at that moment. Data
// then goes from the caller to the shadow RAM through the read and write registers, and from there
// to the flash when the checksum is updated. Waits are measured on the virtual clock, in
// nanoseconds, and the order of accesses is taken from the chip's log.
class FumoQ71NvmTest : public ::testing::Test {
protected:
    void SetUp() override { SimClockUseVirtual(true); }
    void TearDown() override { SimClockUseVirtual(false); }
};

// A Q71 chip with its NVM parameters installed.
void InitNvm(FumoQ7xChip &Chip)
{
    // The generic operations go in first so that the Q71 entries installed by the next call are
    // the ones that remain. A failed assertion leaves only this helper, which is why callers wrap
    // it in ASSERT_NO_FATAL_FAILURE.
    fumo_init_nvm_ops_generic(&Chip.Hw());
    ASSERT_EQ(FUMO_SUCCESS, fumo_init_nvm_params_q71(&Chip.Hw()));
}

TEST_F(FumoQ71NvmTest, TheNvmGeometryComesFromEecd)
{
    struct Case {
        const char *Name;
        uint32_t SizeField;  // EECD bits 14-11
        bool Wide;           // EECD bit 10
        uint16_t Words;
        uint16_t AddressBits;
        uint16_t Page;
    };
    // The word count is 2 to the power of the size field plus 6: field 0 gives 64, field 6 gives
    // 4096 and field 9 gives 32768. Field 12 would give 2^18, which does not fit the 16-bit word
    // size, so the exponent stops at 15. At that exponent the page is 128 whatever the address
    // width.
    const Case cases[] = {
        {"smallest, 8 address bits", 0, false, 64, 8, 8},
        {"4K words, 16 address bits", 6, true, 4096, 16, 32},
        {"exponent 15", 9, false, 32768, 8, 128},
        {"exponent above 15 is capped", 12, true, 32768, 16, 128},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        FumoQ7xChip chip(fumo_Q71);
        // This replaces the EECD value set by the chip's constructor, so the flash-present bit has
        // to be included again; without it the type would be FUMO_NVM_NONE.
        chip.Register(FUMO_EECD) =
            FUMO_EECD_FLASH_PRESENT | (c.SizeField << FUMO_Q7X_EECD_SIZE_SHIFT) | (c.Wide ? FUMO_Q7X_EECD_ADDR_BITS : 0u);
        ASSERT_NO_FATAL_FAILURE(InitNvm(chip));
        const fumo_nvm_part &nvm = chip.Hw().nvm;
        EXPECT_EQ(c.Words, nvm.word_size);
        EXPECT_EQ(c.AddressBits, nvm.address_bits);
        EXPECT_EQ(c.Page, nvm.page_size);
        EXPECT_EQ(1, nvm.delay_usec);
        EXPECT_EQ(8, nvm.opcode_bits);
        EXPECT_EQ(FUMO_NVM_FLASH_HW, nvm.type);
        EXPECT_EQ(fumo_read_nvm_srrd_q71, nvm.ops.read);
        EXPECT_EQ(fumo_write_nvm_srwr_q71, nvm.ops.write);
        EXPECT_EQ(fumo_validate_nvm_checksum_q71, nvm.ops.validate);
        EXPECT_EQ(fumo_update_nvm_checksum_q71, nvm.ops.update);
        EXPECT_EQ(fumo_acquire_nvm_q71, nvm.ops.acquire);
        EXPECT_EQ(fumo_valid_led_default_q71, nvm.ops.valid_led_default);
    }
}

TEST_F(FumoQ71NvmTest, APartWithoutFlashHasNoNvmAndReadsNothing)
{
    FumoQ7xChip chip(fumo_Q71);
    // Leaves out the flash-present bit that the constructor had set, while the size field still
    // describes 4096 words.
    chip.Register(FUMO_EECD) = 6u << FUMO_Q7X_EECD_SIZE_SHIFT;
    ASSERT_NO_FATAL_FAILURE(InitNvm(chip));
    fumo_hw &hw = chip.Hw();
    EXPECT_FALSE(fumo_get_flash_presence_q71(&hw));
    EXPECT_EQ(FUMO_NVM_NONE, hw.nvm.type);
    chip.ClearLog();
    // The operations report success although they do nothing, so a caller cannot tell from the
    // status that no data arrived. The preset values show that the read left the buffer alone.
    uint16_t data[4] = {0x1111, 0x2222, 0x3333, 0x4444};
    EXPECT_EQ(FUMO_SUCCESS, fumo_read_nvm(&hw, 0, 4, data));
    EXPECT_EQ(0x1111, data[0]);
    EXPECT_EQ(0x4444, data[3]);
    EXPECT_EQ(FUMO_SUCCESS, fumo_write_nvm(&hw, 0, 4, data));
    EXPECT_EQ(FUMO_SUCCESS, fumo_validate_nvm_checksum(&hw));
    EXPECT_EQ(FUMO_SUCCESS, fumo_update_nvm_checksum(&hw));
    EXPECT_EQ(0u, chip.CountWrites(FUMO_EERD));
    EXPECT_EQ(0u, chip.CountWrites(FUMO_Q7X_SRWR));
}

TEST_F(FumoQ71NvmTest, A600WordReadTakesTwoChunksEachUnderItsOwnSemaphore)
{
    FumoQ7xChip chip(fumo_Q71);
    chip.Register(FUMO_EECD) = FUMO_EECD_FLASH_PRESENT | (6u << FUMO_Q7X_EECD_SIZE_SHIFT);
    ASSERT_NO_FATAL_FAILURE(InitNvm(chip));
    for (uint32_t i = 0; i < chip.Shadow().size(); i++) {
        // Each word's value depends on its own address, so a chunk read from a wrong offset would
        // show up in the comparison.
        chip.Shadow()[i] = static_cast<uint16_t>(i ^ 0x5A00);
    }
    std::vector<uint16_t> data(600, 0);
    ASSERT_EQ(FUMO_SUCCESS, fumo_read_nvm(&chip.Hw(), 1000, 600, data.data()));
    for (uint32_t i = 0; i < 600; i++) {
        ASSERT_EQ(static_cast<uint16_t>((1000 + i) ^ 0x5A00), data[i]) << i;
    }
    // Counts the read commands issued during each hold of the NVM's sync bit: 600 words split into
    // 512 and 88, with the bit released in between.
    EXPECT_EQ((std::vector<uint32_t>{512, 88}), chip.WritesPerNvmHold(FUMO_EERD));

    std::vector<uint16_t> words(1500, 0x0F0F);
    // Without clearing, the two holds of the earlier read would appear as leading zeros in the
    // next count, because they contain no SRWR writes. 1500 words split into 512, 512 and 476, the
    // last one landing at word 10 + 1499 = 1509.
    chip.ClearLog();
    ASSERT_EQ(FUMO_SUCCESS, fumo_write_nvm(&chip.Hw(), 10, 1500, words.data()));
    EXPECT_EQ((std::vector<uint32_t>{512, 512, 476}), chip.WritesPerNvmHold(FUMO_Q7X_SRWR));
    EXPECT_EQ(0x0F0F, chip.Shadow()[1509]);
    EXPECT_EQ(0u, chip.SoftwareSyncBits());

    // The firmware's claim on the NVM is bit 16, the counterpart of software bit 0. It stays held
    // for the rest of the test.
    chip.HoldSync(0x1u << 16);
    EXPECT_EQ(FUMO_ERR_NVM_SEMAPHORE, fumo_read_nvm(&chip.Hw(), 0, 1, data.data()));
    DebugCapture debug(KEP_DEBUG_SHARED_CODE);
    // Calling the inner function directly bypasses the semaphore, so the failure comes from the
    // bounds check: with 4096 words the last valid offset is 4095.
    EXPECT_EQ(FUMO_ERR_NVM, __fumo_write_nvm_srwr(&chip.Hw(), 4096, 1, words.data()));
    EXPECT_NE(std::string::npos, debug.Text().find("__fumo_write_nvm_srwr: nvm parameter(s) out of bounds"));
}

TEST_F(FumoQ71NvmTest, TheHardwareSemaphoreWaits2000PollsAndTheReleaseTriesOnce)
{
    struct Case {
        const char *Name;
        uint8_t ClearOnce;
        uint32_t Polls;
    };
    // Clearing the SMBI bit by force is allowed once, and only while clear_semaphore_once is set.
    // It buys a second round of 2000 polls, and the flag is 0 afterwards. Here the bit reads as
    // set for ever, so both rows end in an error.
    const Case cases[] = {{"no forced release", 0, 2000}, {"one forced release", 1, 4000}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        FumoQ7xChip chip(fumo_Q71, 64);
        fumo_hw &hw = chip.Hw();
        hw.dev_spec._Q71.clear_semaphore_once = c.ClearOnce;
        chip.HoldSmbi(~0u);
        DebugCapture debug(KEP_DEBUG_SHARED_CODE);
        const uint64_t start = SimClockNow();
        EXPECT_EQ(FUMO_ERR_NVM, fumo_get_hw_semaphore_q71(&hw));
        EXPECT_EQ(c.Polls, (SimClockNow() - start) / 50000u) << "polls 50 us apart";
        EXPECT_EQ(0, hw.dev_spec._Q71.clear_semaphore_once);
        const std::string text = debug.Text();
        EXPECT_NE(std::string::npos, text.find("fumo_get_hw_semaphore_q71: Driver can't access device -\n"));
        EXPECT_NE(std::string::npos, text.find("fumo_get_hw_semaphore_q71: SMBI bit is set.\n"));
    }

    FumoQ7xChip chip(fumo_Q71, 64);
    fumo_hw &hw = chip.Hw();
    ASSERT_EQ(FUMO_SUCCESS, fumo_acquire_swfw_sync_q71(&hw, 0x4));
    EXPECT_EQ(0x4u, chip.SoftwareSyncBits());
    chip.HoldSmbi(~0u);
    DebugCapture debug(KEP_DEBUG_SHARED_CODE);
    const uint64_t start = SimClockNow();
    // The release needs the hardware semaphore too. When it cannot get it, it gives up after 2000
    // polls and the software bit 0x4 stays claimed; a further release succeeds once SMBI is free.
    fumo_release_swfw_sync_q71(&hw, 0x4);
    EXPECT_EQ(2000u, (SimClockNow() - start) / 50000u) << "one attempt";
    EXPECT_EQ(0x4u, chip.SoftwareSyncBits());
    EXPECT_NE(std::string::npos, debug.Text().find("Failed to release SW_FW_SYNC."));
    chip.HoldSmbi(0);
    fumo_release_swfw_sync_q71(&hw, 0x4);
    EXPECT_EQ(0u, chip.SoftwareSyncBits());
}

// A Q71 with a 4K-word shadow RAM holding a valid image.
class FumoQ71FlashTest : public FumoQ71NvmTest {
protected:
    void SetUp() override
    {
        FumoQ71NvmTest::SetUp();
        chip_.Register(FUMO_EECD) = FUMO_EECD_FLASH_PRESENT | (6u << FUMO_Q7X_EECD_SIZE_SHIFT);
        ASSERT_NO_FATAL_FAILURE(InitNvm(chip_));
        // The order matters: the image must be valid first, and the change to one word afterwards
        // makes the checksum update have something to correct.
        chip_.FillValidImage();
        chip_.Shadow()[0x20] = 0x0BAD;  // the stored checksum is now wrong
    }

    bool ChecksumHolds() const
    {
        uint16_t sum = 0;
        for (uint32_t i = 0; i <= FUMO_NVM_CHECKSUM_REG; i++) {
            // The sum wraps at 16 bits, and the checksum word itself is included. For example,
            // 0xFFFF + 0xBABB is 0x1BABA and is kept as 0xBABA.
            sum = static_cast<uint16_t>(sum + chip_.Shadow()[i]);
        }
        return sum == FUMO_NVM_SUM;
    }

    // Mutable because ChecksumHolds is const while the chip's Shadow() is not.
    mutable FumoQ7xChip chip_{fumo_Q71, 0x2000};
};

TEST_F(FumoQ71FlashTest, WithValidFirmwareTheChipCopiesTheShadowRamOnEecdsCommand)
{
    chip_.Register(FUMO_Q7X_FWSM) = FUMO_Q7X_FWSM_FW_VALID;
    DebugCapture debug(KEP_DEBUG_SHARED_CODE);
    ASSERT_EQ(FUMO_SUCCESS, fumo_update_nvm_checksum(&chip_.Hw()));
    EXPECT_TRUE(ChecksumHolds());
    EXPECT_EQ(1u, chip_.FlashUpdates());
    EXPECT_EQ(chip_.Shadow()[FUMO_NVM_CHECKSUM_REG], chip_.Flash()[FUMO_NVM_CHECKSUM_REG]);
    EXPECT_TRUE(chip_.FlashCommands().empty());
    EXPECT_NE(std::string::npos, debug.Text().find("fumo_update_flash_q71: Flash update complete"));

    // The model remembers that an update was started by the call above, so the done bit is missing
    // from the first poll of this one. The call gives up after 100 ms.
    chip_.SetUpdateStuckAfterStart(true);
    const uint64_t start = SimClockNow();
    EXPECT_EQ(FUMO_ERR_NVM, fumo_update_flash_q71(&chip_.Hw()));
    EXPECT_EQ(100u, (SimClockNow() - start) / 1000000u);
    EXPECT_NE(std::string::npos, debug.Text().find("fumo_update_flash_q71: Flash update time out"));
}

TEST_F(FumoQ71FlashTest, WithoutFirmwareAndWithSoftwareProgrammingForbiddenOnlyTheShadowRamChanges)
{
    chip_.Register(FUMO_Q71_FLSECU) = FUMO_Q71_FLSECU_BLK_SW_ACCESS;
    // A copy, not a reference, so that the comparison at the end sees the contents from before the
    // update. FUMO_SUCCESS here does not mean that the flash was written.
    const std::vector<uint16_t> flash = chip_.Flash();
    ASSERT_EQ(FUMO_SUCCESS, fumo_update_nvm_checksum(&chip_.Hw()));
    EXPECT_TRUE(ChecksumHolds());
    EXPECT_TRUE(chip_.FlashCommands().empty());
    EXPECT_EQ(0u, chip_.CountWrites(FUMO_Q71_FLSWCTL));
    EXPECT_EQ(0u, chip_.FlashUpdates());
    EXPECT_EQ(flash, chip_.Flash());
}

// Shadow-RAM word i goes to byte 2 x i of the active bank: bank 0 at flash
// byte 0, bank 1 at byte 0x1000; the other bank and what lies behind the
// bank are left alone.
TEST_F(FumoQ71FlashTest, WithoutFirmwareTheActiveBanksSectorIsErasedAndWrittenWordByWord)
{
    struct Case {
        const char *Name;
        bool Bank1;
        uint32_t BankByte;
    };
    const Case cases[] = {{"bank 0", false, 0}, {"bank 1", true, 0x1000}};
    // 0x800 words are 0x1000 bytes, the distance between the two banks. In bank 1, shadow word 5
    // goes to byte 0x100A, which is flash word 0x805.
    constexpr uint32_t kSectorWords = 0x800;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        FumoQ7xChip chip(fumo_Q71, kSectorWords);  // a 2048-word shadow RAM before an 8K-word flash
        chip.Register(FUMO_EECD) = FUMO_EECD_FLASH_PRESENT | (5u << FUMO_Q7X_EECD_SIZE_SHIFT) |
                                   (c.Bank1 ? FUMO_Q7X_EECD_SEC1VAL : 0u);
        ASSERT_NO_FATAL_FAILURE(InitNvm(chip));
        for (uint32_t i = 0; i < chip.Shadow().size(); i++) {
            // No value equals 0x0000, the flash's starting content, or 0xFFFF, its erased state,
            // so each word compared below must really have been programmed.
            chip.Shadow()[i] = static_cast<uint16_t>(0x8000 | i);
        }
        for (uint32_t i = 0; i < chip.Flash().size(); i++) {
            chip.Flash()[i] = 0x0000;  // programmed: a write without its erase would keep it
        }
        const uint64_t start = SimClockNow();
        ASSERT_EQ(FUMO_SUCCESS, fumo_update_flash_q71(&chip.Hw()));
        // 2048 words at 1 ms each; the division drops any extra time shorter than a millisecond.
        EXPECT_EQ(kSectorWords, (SimClockNow() - start) / 1000000u) << "1000 us after each word";
        const std::vector<FumoQ7xChip::FlashCommand> &commands = chip.FlashCommands();
        ASSERT_EQ(1u + kSectorWords, commands.size());
        EXPECT_EQ(FUMO_Q71_FLSW_ERASE_SECTOR, commands[0].Opcode);
        EXPECT_EQ(c.BankByte, commands[0].Address);
        const uint32_t firstWord = c.BankByte / 2;
        for (uint32_t i = 0; i < kSectorWords; i++) {
            const FumoQ7xChip::FlashCommand &w = commands[1 + i];
            ASSERT_EQ(FUMO_Q71_FLSW_WRITE, w.Opcode) << i;
            ASSERT_EQ(c.BankByte + 2 * i, w.Address) << i;
            ASSERT_EQ(2u, w.Burst) << i;
            ASSERT_EQ(chip.Shadow()[i], chip.Flash()[firstWord + i]) << i;
        }
        for (uint32_t i = 0; i < chip.Flash().size(); i++) {
            if (i < firstWord || i >= firstWord + kSectorWords) {
                // An erase reaching too far would leave 0xFFFF here, so the zeros prove that the
                // rest was neither erased nor written.
                ASSERT_EQ(0x0000, chip.Flash()[i]) << "flash word " << i << " is outside the bank";
            }
        }
    }
}

TEST_F(FumoQ71FlashTest, ARefusedSectorEraseEndsTheUpdateWithoutWriting)
{
    chip_.SetFlswRefuses(true);
    DebugCapture debug(KEP_DEBUG_SHARED_CODE);
    // The error arrives after the shadow RAM was already updated, so the shadow RAM and the flash
    // differ from then on. The single control write is the refused erase, and no data word follows
    // it.
    EXPECT_EQ(FUMO_ERR_Q71_FLASH_COMMAND, fumo_update_nvm_checksum(&chip_.Hw()));
    EXPECT_TRUE(ChecksumHolds()) << "the shadow RAM holds the new checksum";
    EXPECT_EQ(1u, chip_.CountWrites(FUMO_Q71_FLSWCTL));
    EXPECT_EQ(0u, chip_.CountWrites(FUMO_Q71_FLSWDATA));
    const std::string text = debug.Text();
    EXPECT_NE(std::string::npos, text.find("Write flash command failed"));
    EXPECT_NE(std::string::npos, text.find("fumo_update_flash_q71: Sector erase failed"));
}

TEST_F(FumoQ71FlashTest, AFlashControllerThatIsNeverReadyTimesOutAfter1000Polls)
{
    chip_.SetFlswNeverReady(true);
    DebugCapture debug(KEP_DEBUG_SHARED_CODE);
    const uint64_t start = SimClockNow();
    // A controller that never becomes ready gives FUMO_ERR_NVM, unlike a refused command, which
    // gives FUMO_ERR_Q71_FLASH_COMMAND. The readiness wait comes before the command, so nothing is
    // written to FLSWCTL.
    EXPECT_EQ(FUMO_ERR_NVM, fumo_write_erase_flash_command_q71(&chip_.Hw(), FUMO_Q71_FLSW_WRITE, 0x10));
    EXPECT_EQ(1000u, (SimClockNow() - start) / 5000u) << "polls 5 us apart";
    EXPECT_EQ(0u, chip_.CountWrites(FUMO_Q71_FLSWCTL));
    EXPECT_NE(std::string::npos, debug.Text().find("Flash transaction was not done"));
}

TEST_F(FumoQ71FlashTest, TheBurstCounterTakesAtMost4095Bytes)
{
    struct Case {
        uint32_t Count;
        int32_t Status;
    };
    // Counts above 4095 are rejected, not cut down: masking 0xFFFFFFFF to 12 bits would give an
    // acceptable 4095, yet the call must fail without writing the register.
    const Case cases[] = {{0, FUMO_SUCCESS}, {2, FUMO_SUCCESS}, {4095, FUMO_SUCCESS}, {4096, FUMO_ERR_Q71_FLASH_COMMAND},
                          {0xFFFFFFFFu, FUMO_ERR_Q71_FLASH_COMMAND}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Count);
        // Clears the log but not the registers, so after a rejected count FLSWCNT still holds the
        // previous row's value and is not compared.
        chip_.ClearLog();
        EXPECT_EQ(c.Status, fumo_set_flsw_flash_burst_counter_q71(&chip_.Hw(), c.Count));
        EXPECT_EQ(c.Status == FUMO_SUCCESS ? 1u : 0u, chip_.CountWrites(FUMO_Q71_FLSWCNT));
        if (c.Status == FUMO_SUCCESS) {
            EXPECT_EQ(c.Count, chip_.Register(FUMO_Q71_FLSWCNT));
        }
    }
}

} // namespace
