// The LOM chipsets' flash-controller cycles on a simulated adapter, for the
// 16-bit controller (MAC types up to 24, window at the second memory BAR)
// and the 32-bit one (from type 25, inside BAR0): byte, word and dword
// reads and writes and what each variant refuses, bank erases by the erase
// block size, cycles that end with an error (tried again, eleven attempts
// in all), a cycle that never completes, a controller that is busy, a
// flash descriptor that is not valid, and the retrying writes.
// (A cycle that never completes is timed on the 32-bit controller only.)
#include "fumo_lom_host.h"

#include "debug_capture.h"
#include "family_adapter_fixture.h"
#include "kepdebugcategories.h"
#include "sim_control.h"

namespace {
using namespace lomhost;

// The clock counts nanoseconds, so one microsecond of polling shows up as 1000 in the checks
// below.
class FumoLomFlashTest : public LomHostTest {
protected:
    // The subtraction is unsigned, so since must be an earlier SimClockNow value.
    uint64_t Elapsed(uint64_t since) const { return SimClockNow() - since; }
};

TEST_F(FumoLomFlashTest, NarrowControllerReadsAndWritesBytesAndWords)
{
    // Each type needs a host of its own, so every pass ends with TearDown and SetUp. The last
    // SetUp leaves a host for the TearDown that the test framework runs after the body.
    for (uint32_t type : {fumo_rux8lan, fumo_voglan, fumo_vog_dro}) {
        SCOPED_TRACE(type);
        Start(type);
        PutFlash(0x1230, {0x11, 0x22, 0x33, 0x44});
        uint8_t byte = 0;
        ASSERT_EQ(FUMO_SUCCESS, fumo_read_flash_byte_lom(Hw(), 0x1231, &byte));
        EXPECT_EQ(0x22, byte);
        uint16_t word = 0;
        // Byte routines take a byte address, word routines a word offset, hence the halving:
        // 0x1232 / 2 is word 0x919. The lower address holds the low byte, so 0x33, 0x44 read as
        // 0x4433.
        ASSERT_EQ(FUMO_SUCCESS, fumo_read_flash_word_rux8lan(Hw(), 0x1232 / 2, &word));
        EXPECT_EQ(0x4433, word);
        // Programming only clears bits.
        ASSERT_EQ(FUMO_SUCCESS, fumo_write_flash_byte_rux8lan(Hw(), 0x1230, 0xF0));
        // The flash held 0x11 and 0xF0 was written: 0x11 & 0xF0 = 0x10. Setting a bit again takes
        // an erase.
        EXPECT_EQ(0x10, FlashBytes(0x1230, 1)[0]);
        ASSERT_EQ(FUMO_SUCCESS, fumo_write_flash_word_rux8lan(Hw(), 0x2000 / 2, 0xA55A));
        EXPECT_EQ(0xA55A, FlashWord(0x2000));
        // Unlike the word routines, the data32 ones take a byte address. The write is accepted on
        // this controller too, while the reads below are refused.
        ASSERT_EQ(FUMO_SUCCESS, fumo_write_flash_data32_rux8lan(Hw(), 0x2004, 0x12345678));
        EXPECT_EQ((std::vector<uint8_t>{0x78, 0x56, 0x34, 0x12}), FlashBytes(0x2004, 4));
        // The dword read is the 32-bit controller's.
        uint32_t dword = 0;
        EXPECT_EQ(FUMO_ERR_NVM, fumo_read_flash_data32_rux8lan(Hw(), 0x2004, &dword));
        EXPECT_EQ(FUMO_ERR_NVM, fumo_read_flash_dword_rux8lan(Hw(), 0x2004 / 2, &dword));
        EXPECT_EQ(FUMO_ERR_NVM, fumo_write_flash_data_rux8lan(Hw(), 0x2004, 4, 0));
        TearDown();
        SetUp();
    }
}

TEST_F(FumoLomFlashTest, WideControllerWorksInDwords)
{
    for (uint32_t type : {fumo_vog_kaw, fumo_vog_30}) {
        SCOPED_TRACE(type);
        Start(type);
        PutFlash(0x1230, {0x11, 0x22, 0x33, 0x44});
        uint32_t dword = 0;
        // The offset counts words here as well: 0x1230 / 2 names byte 0x1230, and the four bytes
        // are joined lowest first.
        ASSERT_EQ(FUMO_SUCCESS, fumo_read_flash_dword_rux8lan(Hw(), 0x1230 / 2, &dword));
        EXPECT_EQ(0x44332211u, dword);
        // A dword read from 0x1232 starts in the middle of the four bytes. Its low half is 0x33,
        // 0x44; the high half comes from 0x1234 on, which the test has not set, so it is masked
        // off.
        ASSERT_EQ(FUMO_SUCCESS, fumo_read_flash_data32_rux8lan(Hw(), 0x1232, &dword));
        EXPECT_EQ(0x44u << 8 | 0x33u, dword & 0xFFFFu);
        ASSERT_EQ(FUMO_SUCCESS, fumo_retry_write_flash_dword_rux8lan(Hw(), 0x2000 / 2, 0x0F0F00FF));
        EXPECT_EQ((std::vector<uint8_t>{0xFF, 0x00, 0x0F, 0x0F}), FlashBytes(0x2000, 4));
        // Byte reads and writes and word writes are not the 32-bit controller's.
        uint8_t byte = 0;
        EXPECT_EQ(FUMO_ERR_NVM, fumo_read_flash_byte_lom(Hw(), 0x1230, &byte));
        EXPECT_EQ(FUMO_ERR_NVM, fumo_write_flash_byte_rux8lan(Hw(), 0x1230, 0));
        EXPECT_EQ(FUMO_ERR_NVM, fumo_write_flash_word_rux8lan(Hw(), 0x1230 / 2, 0));
        // A dword write has the right width for this controller, so the address is what gets it
        // refused: 0x1000000 is the first one that needs more than 24 bits.
        EXPECT_EQ(FUMO_ERR_NVM, fumo_write_flash_data32_rux8lan(Hw(), 0x1000000, 0));
        // The refused writes at this address carried 0, which would have cleared the byte had one
        // of them been programmed.
        EXPECT_EQ(0x11, FlashBytes(0x1230, 1)[0]);
        TearDown();
        SetUp();
    }
}

TEST_F(FumoLomFlashTest, RequestsOutsideWhatACycleTakesAreRefused)
{
    Start(fumo_voglan);
    uint16_t word = 0;
    uint32_t dword = 0;
    // The third argument is the size in bytes. Here 3 and 0 are refused, then a valid size at an
    // address past 24 bits.
    EXPECT_EQ(FUMO_ERR_NVM, fumo_read_flash_data_rux8lan(Hw(), 0, 3, &word));
    EXPECT_EQ(FUMO_ERR_NVM, fumo_read_flash_data_rux8lan(Hw(), 0, 0, &word));
    EXPECT_EQ(FUMO_ERR_NVM, fumo_read_flash_data_rux8lan(Hw(), 0x1000000, 1, &word));
    EXPECT_EQ(FUMO_ERR_NVM, fumo_read_flash_word_rux8lan(Hw(), 0, nullptr));
    EXPECT_EQ(FUMO_ERR_NVM, fumo_read_flash_dword_rux8lan(Hw(), 0, nullptr));
    EXPECT_EQ(FUMO_ERR_NVM, fumo_write_flash_data_rux8lan(Hw(), 0x1000000, 1, 0));
    EXPECT_EQ(FUMO_ERR_NVM, fumo_write_flash_data_rux8lan(Hw(), 0, 3, 0));
    EXPECT_EQ(FUMO_ERR_NVM, fumo_read_flash_data32_rux8lan(Hw(), 0, &dword));
    // A refusal has to come before the cycle starts. The error code alone would not tell it from a
    // cycle that ran and failed, so the controller's own counts are checked.
    EXPECT_EQ(0u, SimFw1LomFlashCountsOf(Device()).reads + SimFw1LomFlashCountsOf(Device()).writes);
}

TEST_F(FumoLomFlashTest, BankEraseFollowsTheEraseBlockSize)
{
    // Code is the erase block size the controller reports: 0 for 256 bytes, 1 for 4 KiB, 2 for 8
    // KiB and 3 for 64 KiB. Addresses lists the erases expected, in order.
    struct Case {
        const char *Name;
        uint32_t MacType;
        uint32_t Code;
        uint32_t Bank;
        std::vector<uint32_t> Addresses;
    };
    // With 256-byte blocks a single erase does not cover a bank, so bank 1 takes kBankBytes / 256
    // of them: at kBankBytes, kBankBytes + 0x100, kBankBytes + 0x200 and so on. The larger sizes
    // need one erase at the start of the bank.
    std::vector<uint32_t> blocks256;
    for (uint32_t j = 0; j < kBankBytes / 256; j++) {
        blocks256.push_back(kBankBytes + 256 * j);
    }
    const Case cases[] = {
        {"4 KiB, bank 0", fumo_voglan, 1, 0, {0}},
        {"4 KiB, bank 1", fumo_voglan, 1, 1, {kBankBytes}},
        {"4 KiB, bank 1, 32-bit controller", fumo_vog_kaw, 1, 1, {kBankBytes}},
        {"256-byte blocks, bank 1", fumo_voglan, 0, 1, blocks256},
        {"8 KiB, one block", fumo_vog_dro, 2, 1, {kBankBytes}},
        {"64 KiB, one block", fumo_vog_kaw, 3, 0, {0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Start(c.MacType);
        ASSERT_TRUE(SimFw1LomFlashSetEraseCode(Device(), c.Code));
        // Offset 0x100 lies in the second 256-byte block and the next mark is the bank's last
        // byte, so an erase that stops early leaves one of them programmed.
        PutFlash(c.Bank * kBankBytes + 0x100, {0x00, 0x01});
        PutFlash(c.Bank * kBankBytes + kBankBytes - 1, {0x02});
        ASSERT_EQ(FUMO_SUCCESS, fumo_erase_flash_bank_rux8lan(Hw(), c.Bank));
        EXPECT_EQ(c.Addresses, SimFw1LomFlashCountsOf(Device()).eraseAddresses);
        EXPECT_EQ((std::vector<uint8_t>{0xFF, 0xFF}), FlashBytes(c.Bank * kBankBytes + 0x100, 2));
        EXPECT_EQ(0xFF, FlashBytes(c.Bank * kBankBytes + kBankBytes - 1, 1)[0]);
        // Byte 0x26 of a bank is its signature word, whose top two bits read 10 (0x8000 under the
        // mask 0xC000) in a valid bank. An erase of bank 1 that strayed into bank 0 would turn
        // them into 11.
        if (c.Code == 1 && c.Bank == 1) {
            EXPECT_EQ(0x8000u, FlashWord(0x26) & 0xC000u) << "bank 0 keeps its image";
        }
        TearDown();
        SetUp();
    }
}

TEST_F(FumoLomFlashTest, AnEraseRepeatsAFailedBlockAndGivesUpAfterTenFailures)
{
    struct Case {
        const char *Count;
        int32_t Result;
    };
    // The setting gives the number of cycles that fail before the controller works again. After 9
    // failures the tenth try of the first block succeeds; 10 failures use up its tries.
    for (const Case &c : {Case{"9", FUMO_SUCCESS}, Case{"10", FUMO_ERR_NVM}}) {
        SCOPED_TRACE(c.Count);
        Start(fumo_voglan, std::string("[faults]\na0.lom_flash_error = ") + c.Count + "\n");
        ASSERT_TRUE(SimFw1LomFlashSetEraseCode(Device(), 0));
        EXPECT_EQ(c.Result, fumo_erase_flash_bank_rux8lan(Hw(), 1));
        const SimFw1LomFlashCounts counts = SimFw1LomFlashCountsOf(Device());
        // Failed cycles are not counted as erases. On success each block counts once; on giving up
        // the count is 0, because the first block never succeeded and the later ones are not
        // tried.
        EXPECT_EQ(c.Result == FUMO_SUCCESS ? kBankBytes / 256 : 0u, counts.erases);
        TearDown();
        SetUp();
    }
}

TEST_F(FumoLomFlashTest, ACycleErrorIsTriedAgainElevenTimesInAll)
{
    struct Case {
        const char *Errors;
        int32_t Result;
    };
    for (uint32_t type : {fumo_voglan, fumo_vog_kaw}) {
        // Ten errors leave the eleventh attempt to succeed, and eleven use up every attempt. The
        // two rows therefore fix the limit from both sides.
        for (const Case &c : {Case{"10", FUMO_SUCCESS}, Case{"11", FUMO_ERR_NVM}}) {
            SCOPED_TRACE(testing::Message() << "type " << type << ", errors " << c.Errors);
            Start(type, std::string("[faults]\na0.lom_flash_error = ") + c.Errors + "\n");
            PutFlash(0x300, {0x5A, 0xA5, 0x00, 0x00});
            DebugCapture debug(KEP_DEBUG_SHARED_CODE);
            uint16_t word = 0;
            EXPECT_EQ(c.Result, fumo_read_flash_word_rux8lan(Hw(), 0x300 / 2, &word));
            if (c.Result == FUMO_SUCCESS) {
                EXPECT_EQ(0xA55A, word);
            }
            EXPECT_EQ(std::string::npos, debug.Text().find("Timeout error")) << "an error is not a timeout";
            TearDown();
            SetUp();
        }
    }
}

// Ten million polls are ten million register reads: timed on the 32-bit
// controller only, whose window lies in BAR0, over the native base driver's
// register road (the road that keeps the least per read).
TEST(FumoLomFlashTimeout, ACycleThatNeverCompletesTimesOut)
{
    FamilyAdapterSetup setup;
    setup.Connection = TestConnection::BaseDriver;
    setup.DeviceId = DeviceIdOf(fumo_vog_kaw);
    // One cycle only gets stuck, which lets the read at the end of the test show that the
    // controller is usable after a timeout.
    setup.MoreSections = "[faults]\nport0.lom_flash_stuck = 1\n";
    FamilyAdapter adapter(TestFamily::Gigabit1, setup);
    ASSERT_TRUE(adapter.Ok()) << adapter.Error();
    auto hw = std::make_unique<fumo_hw>();
    hw->back = adapter.Record();
    // The 32-bit controller's flash window lies in the register BAR, so the record's register base
    // is enough and no flash address is set.
    hw->hw_addr = adapter.Record()->MappedRegisterBase;
    hw->mac.type = fumo_vog_kaw;
    fumo_init_nvm_ops_generic(hw.get());
    ASSERT_EQ(FUMO_SUCCESS, fumo_init_nvm_params_rux8lan(hw.get()));
    DebugCapture debug(KEP_DEBUG_SHARED_CODE);
    const uint64_t start = SimClockNow();
    uint32_t dword = 0;
    EXPECT_EQ(FUMO_ERR_NVM, fumo_read_flash_dword_rux8lan(hw.get(), 0x13, &dword));
    EXPECT_NE(std::string::npos,
              debug.Text().find("fumo_read_flash_data32_rux8lan: Timeout error - flash cycle did not complete.\n"));
    // Ten million polls, a microsecond apart, on the virtual clock.
    const uint64_t elapsed = SimClockNow() - start;
    EXPECT_GE(elapsed, 10000000ull * 1000ull);
    // The upper limit leaves one percent, 0.1 s on 10 s, for what the clock adds beyond the polls
    // themselves.
    EXPECT_LT(elapsed, 10100000ull * 1000ull);
    // The next cycle runs: the signature word of the valid bank 0.
    ASSERT_EQ(FUMO_SUCCESS, fumo_read_flash_dword_rux8lan(hw.get(), 0x12, &dword));
    // Word offset 0x12 is byte 0x24, so the signature word at byte 0x26 is the upper half of the
    // dword.
    EXPECT_EQ(0x8000u, (dword >> 16) & 0xC000u);
}

// The cycle's polls on a window that never reports done: N + 1 status
// reads, a microsecond apart.
TEST(FumoLomFlashTimeout, TheCyclePollsItsCountPlusOneTimes)
{
    TestAdapter adapter;
    adapter.Record()->DriverlessConnection = 7; // no road: every status reads 0
    fumo_hw hw{};
    hw.back = adapter.Record();
    uint8_t window[4] = {};
    hw.flash_address = window;
    hw.mac.type = fumo_voglan;
    SimClockUseVirtual(true);
    // A count of 0 still reads the status once and takes 1 us; 999 makes 1000 reads, between
    // 1,000,000 and 1,001,500 ns by the limits below.
    for (uint32_t polls : {0u, 1u, 999u}) {
        SCOPED_TRACE(polls);
        const uint64_t start = SimClockNow();
        EXPECT_EQ(FUMO_ERR_NVM, fumo_flash_cycle_rux8lan(&hw, polls));
        const uint64_t elapsed = SimClockNow() - start;
        EXPECT_GE(elapsed, (polls + 1) * 1000ull);
        // (each step of the virtual clock may add a nanosecond)
        EXPECT_LE(elapsed, (polls + 1) * 1001ull + 500);
    }
    // The virtual clock is a global switch and no fixture resets it here. The checks in the loop
    // are EXPECTs, which do not leave the test on failure, so this line is still reached.
    SimClockUseVirtual(false);
}

TEST_F(FumoLomFlashTest, ABusyControllerIsWaitedFor)
{
    Start(fumo_voglan, "[faults]\na0.lom_flash_busy = 4\n");
    PutFlash(0x40, {0x99});
    const uint64_t start = SimClockNow();
    uint8_t byte = 0;
    ASSERT_EQ(FUMO_SUCCESS, fumo_read_flash_byte_lom(Hw(), 0x40, &byte));
    EXPECT_EQ(0x99, byte);
    // The first look finds it busy, three polls 1 us apart follow.
    EXPECT_GE(Elapsed(start), 3000u);
    // The wait comes before the cycle is started, so it costs time but no failed or repeated read.
    EXPECT_EQ(1u, SimFw1LomFlashCountsOf(Device()).reads);
}

TEST_F(FumoLomFlashTest, AnInvalidDescriptorFailsEveryCycleAtSetUp)
{
    for (uint32_t type : {fumo_voglan, fumo_vog_kaw}) {
        SCOPED_TRACE(type);
        Start(type, "[faults]\na0.lom_flash_descriptor = invalid\n", false);
        // Setting up the NVM parameters succeeds even with an invalid descriptor; the descriptor
        // is checked at the start of each cycle.
        ASSERT_EQ(FUMO_SUCCESS, fumo_init_nvm_params_rux8lan(Hw()));
        DebugCapture debug(KEP_DEBUG_SHARED_CODE);
        uint16_t word = 0;
        uint32_t dword = 0;
        EXPECT_EQ(FUMO_ERR_NVM, fumo_flash_cycle_init_rux8lan(Hw()));
        EXPECT_EQ(FUMO_ERR_NVM, fumo_read_flash_word_rux8lan(Hw(), 0, &word));
        EXPECT_EQ(FUMO_ERR_NVM, fumo_read_flash_dword_rux8lan(Hw(), 0, &dword));
        EXPECT_EQ(FUMO_ERR_NVM, fumo_write_flash_data32_rux8lan(Hw(), 0, 0));
        EXPECT_EQ(FUMO_ERR_NVM, fumo_erase_flash_bank_rux8lan(Hw(), 1));
        EXPECT_NE(std::string::npos, debug.Text().find("fumo_flash_cycle_init_rux8lan: Flash descriptor invalid.  SW "
                                                       "Sequencing must be used.\n"));
        const SimFw1LomFlashCounts counts = SimFw1LomFlashCountsOf(Device());
        // Reads leave no trace in the flash, so only these counts show that none was started.
        EXPECT_EQ(0u, counts.reads + counts.writes + counts.erases);
        EXPECT_EQ(0xFFFFu, FlashWord(kBankBytes + 0x26)) << "nothing reached the flash";
        TearDown();
        SetUp();
    }
}

TEST_F(FumoLomFlashTest, RetryingWritesTryAHundredTimesMore)
{
    struct Case {
        const char *Errors;    // failed cycles: each write attempt makes eleven
        int32_t Result;
        // Retries counts the writes after the first. With 22 errors the first write and one retry
        // fail at eleven cycles each, and the second retry succeeds. With "always" the first write
        // and 100 retries fail, 101 attempts in all.
        size_t Retries;
    };
    // Two whole attempts fail, the third succeeds; or every attempt fails.
    for (const Case &c : {Case{"22", FUMO_SUCCESS, 2}, Case{"always", FUMO_ERR_NVM, 100}}) {
        for (uint32_t type : {fumo_voglan, fumo_vog_kaw}) {
            SCOPED_TRACE(testing::Message() << c.Errors << " type " << type);
            Start(type, std::string("[faults]\na0.lom_flash_error = ") + c.Errors + "\n");
            DebugCapture debug(KEP_DEBUG_SHARED_CODE);
            std::string line;
            if (type >= fumo_vog_kaw) {
                EXPECT_EQ(c.Result, fumo_retry_write_flash_dword_rux8lan(Hw(), 0x2000 / 2, 0x00C0FFEE));
                // The routine was given word offset 0x1000 but reports the byte address, 0x2000 or
                // 8192, as the byte routine does.
                line = "fumo_retry_write_flash_dword_rux8lan: Retrying Byte 00C0FFEE at offset 8192\n";
            } else {
                EXPECT_EQ(c.Result, fumo_retry_write_flash_byte_rux8lan(Hw(), 0x2000, 0x3C));
                line = "fumo_retry_write_flash_byte_rux8lan: Retrying Byte 3C at offset 8192\n";
            }
            const std::string text = debug.Text();
            size_t count = 0;
            for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) {
                count++;
            }
            EXPECT_EQ(c.Retries, count);
            if (c.Result == FUMO_SUCCESS) {
                // The low byte is stored first, so the dword 0x00C0FFEE leaves 0xEE at 0x2000.
                EXPECT_EQ(type >= fumo_vog_kaw ? 0xEEu : 0x3Cu, FlashBytes(0x2000, 1)[0]);
            } else {
                // A cycle that ends with an error programs nothing, so the byte is still in its
                // erased state.
                EXPECT_EQ(0xFFu, FlashBytes(0x2000, 1)[0]);
            }
            TearDown();
            SetUp();
        }
    }
}

} // namespace
