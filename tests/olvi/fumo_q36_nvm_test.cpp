// The Q36 generation's NVM against a chip model: the parameters EECD
// gives, EEWR writes and their bounds, the word fix-ups, the write road per
// MAC type, the checksum update with the flash commit on the virtual
// clock, the checksum repair of flash-backed parts and the LED default.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "debug_capture.h"
#include "fumo_api.h"
#include "fumo_nvm.h"
#include "fumo_q36.h"
#include "fumo_q36_chip_model.h"
#include "kepdebugcategories.h"
#include "sim_control.h"

using namespace fumo_q36_test;

namespace {

// Checks the Q36 generation's NVM routines by what they do to a FumoQ36Chip, which keeps the
// working words apart from the flash behind them. InitNvm usually comes first: it derives the NVM
// type, size and hooks from an EECD value and then empties the log, so the counts that follow
// belong to the routine being tested. Data written through EEWR lands in Words() and reaches
// Flash() when a commit starts, which lets the tests tell whether a step came before or after the
// commit. The fixture turns on the virtual clock, and commit times are measured against it.
class FumoQ36NvmTest : public ::testing::Test {
protected:
    void SetUp() override { SimClockUseVirtual(true); }
    void TearDown() override { SimClockUseVirtual(false); }
};

// A chip whose record has the generation's NVM parameters for its EECD.
void InitNvm(FumoQ36Chip &chip, uint32_t Eecd)
{
    // Must be in place before the set-up call, which reads its parameters from this register.
    chip.Register(kEecd) = Eecd;
    // A failed ASSERT in a helper leaves just the helper, not the test that called it.
    ASSERT_EQ(FUMO_SUCCESS, fumo_init_nvm_params_Q36(&chip.Hw()));
    // Drops the set-up's own accesses, such as the EECD write that clears bit 20.
    chip.ClearLog();
}

TEST_F(FumoQ36NvmTest, ParametersFollowTheEepromControlRegister)
{
    struct Case {
        const char *Name;
        uint32_t MacType;
        uint32_t Eecd;
        uint32_t Type;
        uint16_t Words;
        uint16_t PageSize;
        uint16_t AddressBits;
        bool Bit20Cleared;
    };
    const uint32_t flash = kEecdAddr8 | kEecdAddr16;
    // The size field n gives 2^(6+n) words: 2 gives 256, 7 gives 8192, and 15 would give 2^21 but
    // is capped at 2^14 = 16384. A flash-backed part has 2048 words whatever the field says; that
    // needs both address bits and, among these rows, Q38 or Q39. The wide bit selects 32-byte
    // pages and 16 address bits, otherwise it is 8 and 8.
    const Case cases[] = {
        {"Q36 256 words", fumo_Q36, 2u << 11, FUMO_NVM_EEPROM_SPI, 256, 8, 8, false},
        {"Q36 16-bit 8K words", fumo_Q36_sibling, kEecdWide | 7u << 11, FUMO_NVM_EEPROM_SPI, 8192, 32, 16, false},
        {"size capped at 2^14", fumo_Q36, kEecdWide | 15u << 11, FUMO_NVM_EEPROM_SPI, 16384, 32, 16, false},
        {"Q36 with both bits stays an EEPROM", fumo_Q36, flash | kEecdWide | 2u << 11, FUMO_NVM_EEPROM_SPI, 256, 32,
         16, false},
        {"Q38 flash-backed", fumo_Q38, flash | kEecdWide | kEecdBit20, FUMO_NVM_FLASH_HW, 2048, 32, 16, true},
        {"Q39 flash-backed", fumo_Q39, flash | kEecdBit20, FUMO_NVM_FLASH_HW, 2048, 8, 8, true},
        {"Q38 one bit only", fumo_Q38, kEecdAddr16 | kEecdWide | 4u << 11, FUMO_NVM_EEPROM_SPI, 1024, 32, 16, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        FumoQ36Chip chip(c.MacType);
        chip.Register(kEecd) = c.Eecd;
        fumo_hw &hw = chip.Hw();
        ASSERT_EQ(FUMO_SUCCESS, fumo_init_nvm_params_Q36(&hw));
        EXPECT_EQ(c.Type, hw.nvm.type);
        EXPECT_EQ(c.Words, hw.nvm.word_size);
        EXPECT_EQ(c.PageSize, hw.nvm.page_size);
        EXPECT_EQ(c.AddressBits, hw.nvm.address_bits);
        EXPECT_EQ(8u, hw.nvm.opcode_bits);
        // Seeding through Register() is not logged, so a count of one is the set-up's own write.
        EXPECT_EQ(c.Bit20Cleared, chip.CountWrites(kEecd) == 1);
        if (c.Bit20Cleared) {
            // Bit 20 is taken out and the rest of the register is written back as it was.
            EXPECT_EQ(c.Eecd & ~kEecdBit20, chip.Register(kEecd));
        }
        const bool q39 = c.MacType == fumo_Q39 || c.MacType == fumo_Q39_sibling;
        // Q39 parts guard the NVM with the hardware semaphore; the other hooks are the same for
        // all rows.
        EXPECT_EQ(q39 ? fumo_get_hw_semaphore_Q39 : fumo_acquire_nvm_Q36, hw.nvm.ops.acquire);
        EXPECT_EQ(fumo_read_nvm_eerd, hw.nvm.ops.read);
        EXPECT_EQ(fumo_write_nvm_Q36, hw.nvm.ops.write);
        EXPECT_EQ(fumo_update_nvm_checksum_Q36, hw.nvm.ops.update);
        EXPECT_EQ(fumo_validate_nvm_checksum_Q36, hw.nvm.ops.validate);
    }
}

TEST_F(FumoQ36NvmTest, EewrWritesEachWordAndRefusesBadRangesBeforeTouchingTheDevice)
{
    // No InitNvm here: the word size of 2048 comes from the chip's constructor.
    FumoQ36Chip chip(fumo_Q38, 2048);
    fumo_hw &hw = chip.Hw();
    std::vector<uint16_t> data = {0x1111, 0x2222, 0x3333};
    ASSERT_EQ(FUMO_SUCCESS, fumo_write_nvm_eewr_Q36(&hw, 0x100, 3, data.data()));
    // Each value is the data in the upper half, the word address shifted left by two, and the
    // start bit: 0x100 << 2 | 1 = 0x401, then 0x405 and 0x409.
    EXPECT_EQ((std::vector<uint32_t>{0x11110401u, 0x22220405u, 0x33330409u}), chip.WritesTo(FUMO_EEWR));
    EXPECT_EQ(0x2222, chip.Words()[0x101]);

    struct Case {
        const char *Name;
        uint16_t Offset;
        uint16_t Words;
    };
    // Valid offsets end at 2047. The last row starts inside the range but 2046 + 3 = 2049 runs
    // past it.
    const Case bad[] = {{"zero words", 0, 0}, {"offset at the end", 2048, 1}, {"beyond the end", 2046, 3}};
    for (const Case &c : bad) {
        SCOPED_TRACE(c.Name);
        chip.ClearLog();
        DebugCapture capture(KEP_DEBUG_SHARED_CODE);
        EXPECT_EQ(FUMO_ERR_NVM, fumo_write_nvm_eewr_Q36(&hw, c.Offset, c.Words, data.data()));
        // An empty log means that not even a read was made before the range was refused.
        EXPECT_TRUE(chip.Log().empty());
        EXPECT_NE(std::string::npos, capture.Text().find("fumo_write_nvm_eewr_Q36: nvm parameter(s) out of bounds\n"));
    }
}

TEST_F(FumoQ36NvmTest, WordFixupsPerMacTypeAndNvmKind)
{
    struct Case {
        const char *Name;
        uint32_t MacType;
        uint32_t NvmType;
        uint16_t Word25, Word27, Word74;
    };
    // Every word starts as 0x0000 (25) or 0xFFFF (27, 74).
    const Case cases[] = {
        {"Q36", fumo_Q36, FUMO_NVM_EEPROM_SPI, 0x1000, 0xFC3F, 0xFFFF},
        {"Q38 EEPROM", fumo_Q38, FUMO_NVM_EEPROM_SPI, 0x1000, 0xFC3F, 0xFFFF},
        {"Q38 flash", fumo_Q38, FUMO_NVM_FLASH_HW, 0x1000, 0xFC3F, 0xFFDF},
        {"Q39 flash", fumo_Q39, FUMO_NVM_FLASH_HW, 0x1000, 0xFFBF, 0xFFDF},
        {"Q39 sibling", fumo_Q39_sibling, FUMO_NVM_EEPROM_SPI, 0x1000, 0xFC3F, 0xFFFF},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        FumoQ36Chip chip(c.MacType);
        chip.Hw().nvm.type = c.NvmType;
        // The buffer stands for words 20 to 79, so word 25 is at index 5. The fix-ups must
        // subtract the starting offset to find it.
        std::vector<uint16_t> words(60, 0xFFFF);
        // Starts at zero because this fix-up sets a bit; the other two clear bits and start from
        // all ones.
        words[25 - 20] = 0x0000;
        fumo_validate_nvm_bits_Q36(&chip.Hw(), 20, 60, words.data());
        EXPECT_EQ(c.Word25, words[25 - 20]);
        EXPECT_EQ(c.Word27, words[27 - 20]);
        EXPECT_EQ(c.Word74, words[74 - 20]);
        // Neighbours of the fixed words, which an index off by one would change.
        EXPECT_EQ(0xFFFF, words[26 - 20]);
        EXPECT_EQ(0xFFFF, words[73 - 20]);
    }
    // A range without the words changes nothing.
    FumoQ36Chip chip(fumo_Q38);
    // Flash-backed, so that all three fix-ups could apply; the range 28 to 37 starts just after
    // word 27 and ends well before 74.
    chip.Hw().nvm.type = FUMO_NVM_FLASH_HW;
    std::vector<uint16_t> words(10, 0xFFFF);
    fumo_validate_nvm_bits_Q36(&chip.Hw(), 28, 10, words.data());
    EXPECT_EQ(std::vector<uint16_t>(10, 0xFFFF), words);
}

TEST_F(FumoQ36NvmTest, WriteGoesOverEewrFromQ38OnWithTheFixupsApplied)
{
    FumoQ36Chip chip(fumo_Q39);
    InitNvm(chip, kEecdAddr8 | kEecdAddr16 | kEecdWide);
    // The middle word has no fix-up and must arrive unchanged between two that do.
    std::vector<uint16_t> data = {0x0000, 0xAAAA, 0xFFFF};
    ASSERT_EQ(FUMO_SUCCESS, fumo_write_nvm_Q36(&chip.Hw(), 25, 3, data.data()));
    EXPECT_EQ(0x1000, chip.Words()[25]);
    EXPECT_EQ(0xAAAA, chip.Words()[26]);
    EXPECT_EQ(0xFFBF, chip.Words()[27]);
    EXPECT_EQ(3u, chip.CountWrites(FUMO_EEWR));

    FumoQ36Chip other(fumo_Q60);
    // A MAC type the write routine does not handle is refused before any register access.
    EXPECT_EQ(FUMO_ERR_NVM, fumo_write_nvm_Q36(&other.Hw(), 0, 1, data.data()));
    EXPECT_TRUE(other.Log().empty());
}

TEST_F(FumoQ36NvmTest, ChecksumUpdateCommitsFlashBackedWordsAndWaitsOnTheClock)
{
    FumoQ36Chip chip(fumo_Q38);
    InitNvm(chip, kEecdAddr8 | kEecdAddr16 | kEecdWide);
    chip.FillValidImage();
    chip.Words()[3] = 0x1234; // checksum no longer adds up
    chip.SetCommitMs(30);
    const uint64_t start = SimClockNow();
    ASSERT_EQ(FUMO_SUCCESS, fumo_update_nvm_checksum_Q36(&chip.Hw()));
    // The two bounds show that the update waits for the 30 ms commit and stops soon after it ends.
    EXPECT_GE(SimClockNow() - start, 30000000ull);
    EXPECT_LT(SimClockNow() - start, 100000000ull);
    EXPECT_EQ(1u, chip.Commits());
    uint16_t sum = 0;
    for (uint32_t i = 0; i <= FUMO_NVM_CHECKSUM_REG; i++) {
        // Summed over the flash, not the working words: the chip copies them when the commit
        // starts, so the checksum word must have been written by then. The cast keeps the sum
        // modulo 65536.
        sum = static_cast<uint16_t>(sum + chip.Flash()[i]);
    }
    EXPECT_EQ(FUMO_NVM_SUM, sum);
    EXPECT_EQ(0u, chip.CountWrites(kHicr)); // no 0xDB opcode

    // An EEPROM has no commit.
    FumoQ36Chip eeprom(fumo_Q38, 256);
    // Size field 2 gives 256 words, the size this chip was built with.
    InitNvm(eeprom, 2u << 11);
    eeprom.FillValidImage();
    ASSERT_EQ(FUMO_SUCCESS, fumo_update_nvm_checksum_Q36(&eeprom.Hw()));
    EXPECT_EQ(0u, eeprom.Commits());
}

TEST_F(FumoQ36NvmTest, The0xDbOpcodePreparesTheCommitThroughTheHostInterface)
{
    FumoQ36Chip chip(fumo_Q38);
    InitNvm(chip, kEecdAddr8 | kEecdAddr16 | kEecdWide);
    chip.FillValidImage();
    // The opcode sits in the upper byte of this register.
    chip.Register(kFlop) = 0xDB00;
    ASSERT_EQ(FUMO_SUCCESS, fumo_update_nvm_checksum_Q36(&chip.Hw()));
    EXPECT_EQ((std::vector<uint32_t>{0x40, 0x80}), chip.WritesTo(kHicr));
    // Both steps come before the commit bit.
    size_t hicr = 0, commit = 0;
    // Keeps the last host interface write and the first commit write, so the comparison covers
    // both preparation steps. Without any commit, the index stays 0 and the check fails.
    for (size_t i = 0; i < chip.Log().size(); i++) {
        const auto &a = chip.Log()[i];
        if (a.Write && a.Offset == kHicr) {
            hicr = i;
        }
        if (a.Write && a.Offset == kEecd && (a.Value & kEecdCommit) != 0 && commit == 0) {
            commit = i;
        }
    }
    EXPECT_LT(hicr, commit);
}

TEST_F(FumoQ36NvmTest, ACommitThatDoesNotEndFailsAfterTwoSeconds)
{
    for (bool busyBefore : {true, false}) {
        SCOPED_TRACE(busyBefore ? "busy before the start" : "never ends after the start");
        FumoQ36Chip chip(fumo_Q38);
        InitNvm(chip, kEecdAddr8 | kEecdAddr16 | kEecdWide);
        chip.FillValidImage();
        // Makes the stored checksum stale, so the update has to write a different one; the flash
        // comparison at the end relies on that.
        chip.Words()[3] = 0x1234;
        chip.SetCommitMs(~0u);
        fumo_hw &hw = chip.Hw();
        if (busyBefore) {
            // Another commit runs (and never ends) before the update.
            fumo_write_reg(&hw, kEecd, fumo_read_reg(&hw, kEecd) | kEecdCommit);
        }
        const uint64_t start = SimClockNow();
        EXPECT_EQ(FUMO_ERR_NVM, fumo_update_nvm_checksum_Q36(&hw));
        EXPECT_GE(SimClockNow() - start, 2000000000ull);
        // Below 2.1 s, so the two-second limit is spent once and not once before and once after
        // the start.
        EXPECT_LT(SimClockNow() - start, 2100000000ull);
        // Busy before: the update never set the commit bit itself.
        EXPECT_EQ(1u, chip.Commits());
        // The chip copies the words when a commit starts. A commit begun earlier holds the old
        // checksum, while one begun by the update already holds the new one.
        EXPECT_EQ(busyBefore, chip.Flash()[FUMO_NVM_CHECKSUM_REG] != chip.Words()[FUMO_NVM_CHECKSUM_REG]);
    }
}

TEST_F(FumoQ36NvmTest, ChecksumRepairSetsWord0x23Bit15OnceOnFlashBackedParts)
{
    struct Case {
        const char *Name;
        uint32_t Eecd;
        uint16_t Word10;
        uint16_t Word23;
        bool Repaired;
    };
    const uint32_t flash = kEecdAddr8 | kEecdAddr16 | kEecdWide;
    // Repair needs three things at once: a flash-backed NVM, bit 4 of word 0x10 clear and bit 15
    // of word 0x23 clear. Each later row breaks one of them.
    const Case cases[] = {
        {"flash, repair due", flash, 0x0000, 0x0123, true},
        {"flash, word 0x10 bit 4 set", flash, 0x0010, 0x0123, false},
        {"flash, already repaired", flash, 0x0000, 0x8123, false},
        {"EEPROM", kEecdWide | 4u << 11, 0x0000, 0x0123, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        FumoQ36Chip chip(fumo_Q38);
        InitNvm(chip, c.Eecd);
        chip.FillValidImage();
        chip.Words()[0x10] = c.Word10;
        chip.Words()[0x23] = c.Word23;
        // Both copies start equal, so the flash check below also holds for rows in which nothing
        // is committed.
        chip.Flash() = chip.Words();
        // Success is expected in the rows without repair too, although the edited words no longer
        // add up: this routine does not validate.
        EXPECT_EQ(FUMO_SUCCESS, fumo_fix_nvm_checksum_Q36(&chip.Hw()));
        // The repaired word and the checksum word.
        EXPECT_EQ(c.Repaired ? 2u : 0u, chip.CountWrites(FUMO_EEWR));
        EXPECT_EQ(c.Repaired ? 1u : 0u, chip.Commits());
        // In the repaired row 0x0123 becomes 0x8123; elsewhere the word keeps its value.
        EXPECT_EQ(static_cast<uint16_t>(c.Word23 | (c.Repaired ? 0x8000 : 0)), chip.Flash()[0x23]);
        if (c.Repaired) {
            // The repaired words check out.
            EXPECT_EQ(FUMO_SUCCESS, fumo_validate_nvm_checksum_generic(&chip.Hw()));
        }
    }
}

TEST_F(FumoQ36NvmTest, ValidationRepairsFlashBackedPartsFirst)
{
    FumoQ36Chip chip(fumo_Q39_sibling);
    InitNvm(chip, kEecdAddr8 | kEecdAddr16 | kEecdWide);
    chip.FillValidImage();
    chip.Words()[0x10] = 0;
    chip.Words()[0x23] = 0;
    // Zeroing the two words has upset the sum, so validation can pass just because the repair
    // rewrites the checksum first.
    EXPECT_EQ(FUMO_SUCCESS, fumo_validate_nvm_checksum_Q36(&chip.Hw()));
    EXPECT_EQ(0x8000, chip.Flash()[0x23]);

    FumoQ36Chip broken(fumo_Q36, 256);
    InitNvm(broken, 2u << 11);
    broken.FillValidImage();
    // Flipping one bit shifts the sum by one. This part is an EEPROM, so nothing is repaired and
    // the error comes through.
    broken.Words()[1] ^= 1;
    EXPECT_EQ(FUMO_ERR_NVM, fumo_validate_nvm_checksum_Q36(&broken.Hw()));
    EXPECT_EQ(0u, broken.CountWrites(FUMO_EEWR));
}

TEST_F(FumoQ36NvmTest, LedDefaultSubstitutesPerMacType)
{
    struct Case {
        uint32_t MacType;
        uint16_t Word4;
        uint16_t Expected;
    };
    // Q38 replaces 0xF746 with 0x1811, and the Q36 types replace 0x0000 and 0xFFFF with 0x8911.
    // Other combinations here pass through, including 0xF746 on Q36 and 0xFFFF on the Q39 sibling.
    const Case cases[] = {
        {fumo_Q38, 0xF746, 0x1811}, {fumo_Q39, 0x1234, 0x1234}, {fumo_Q39_sibling, 0xFFFF, 0xFFFF},
        {fumo_Q36, 0x0000, 0x8911}, {fumo_Q36_sibling, 0xFFFF, 0x8911}, {fumo_Q36, 0xF746, 0xF746},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("MAC type " + std::to_string(c.MacType) + " word " + std::to_string(c.Word4));
        FumoQ36Chip chip(c.MacType);
        InitNvm(chip, kEecdWide | 5u << 11);
        chip.Words()[4] = c.Word4;
        uint16_t led = 0;
        EXPECT_EQ(FUMO_SUCCESS, fumo_valid_led_default_Q36(&chip.Hw(), &led));
        EXPECT_EQ(c.Expected, led);
    }
    // A failed read: 0xFFFF on the newer types, the default on Q36.
    for (uint32_t type : {fumo_Q38, fumo_Q36}) {
        SCOPED_TRACE("failed read, MAC type " + std::to_string(type));
        FumoQ36Chip chip(type);
        InitNvm(chip, kEecdWide | 5u << 11);
        // Has to come after InitNvm, which sets the word size.
        chip.Hw().nvm.word_size = 0; // every read is out of bounds
        // Starts at a value neither type may return, so an untouched output would be noticed.
        uint16_t led = 0;
        // The failed read is not passed on: the caller gets success and a usable substitute.
        EXPECT_EQ(FUMO_SUCCESS, fumo_valid_led_default_Q36(&chip.Hw(), &led));
        EXPECT_EQ(type == fumo_Q38 ? 0xFFFF : 0x8911, led);
    }
}

} // namespace
