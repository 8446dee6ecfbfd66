// The LOM chipsets' NVM operations on a simulated adapter: the parameters
// each controller variant gives, reads from the valid bank through the
// shadow RAM, writes that stay in the shadow RAM until the checksum update,
// the commit into the other bank (valid afterwards, the old one invalid)
// that survives a reload and flips back on the next commit, the bank
// choice without a valid signature, the bounds, and the checksum check
// with its repair of the checksum-valid bit.
#include "fumo_lom_host.h"

#include "debug_capture.h"
#include "fumo_nvm.h"
#include "kepdebugcategories.h"

namespace {
using namespace lomhost;

// One controller variant, shared by the parameter test and the commit test so that both cover the
// same set.
struct Variant {
    const char *Name;
    uint32_t MacType;
};

// Both controller variants; the bank found through the signature byte (19
// after EECD named none, 22, 24) or through the signature dword (25, 28).
const Variant kVariants[] = {
    {"RUX8, EECD names no bank", fumo_rux8lan},
    {"VOG, bank from the signature byte", fumo_voglan},
    {"VOG DRO, valid bit in word 3", fumo_vog_dro},
    {"VOG KAW, 32-bit controller", fumo_vog_kaw},
    {"VOG 28", fumo_vog_28},
};

// Adds the first count words modulo 0x10000. Over the 0x40 words up to and including the checksum
// word a good bank gives 0xBABA. The vector must hold at least count words.
uint16_t Sum(const std::vector<uint16_t> &words, uint32_t count)
{
    uint16_t sum = 0;
    for (uint32_t i = 0; i < count; i++) {
        sum = static_cast<uint16_t>(sum + words[i]);
    }
    return sum;
}

// Offers two views of the NVM: BankWords and SignatureByte read the host's nvm.bin directly, while
// ReadAll goes through the shared code and so sees the shadow RAM. Comparing the two tells a word
// that is only staged from one that is committed.
class FumoLomNvmTest : public LomHostTest {
protected:
    std::vector<uint16_t> BankWords(uint32_t bank)
    {
        const std::vector<uint8_t> bytes = FlashBytes(bank * kBankBytes, kBankBytes);
        std::vector<uint16_t> words(SIM_FW1_LOM_NVM_WORDS);
        for (uint32_t i = 0; i < words.size(); i++) {
            // Words lie in the flash with the low byte first; the shift binds tighter than the or,
            // so just the second byte is moved up.
            words[i] = static_cast<uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
        }
        return words;
    }
    std::vector<uint16_t> ReadAll()
    {
        std::vector<uint16_t> words(SIM_FW1_LOM_NVM_WORDS, 0);
        EXPECT_EQ(FUMO_SUCCESS, fumo_read_nvm(Hw(), 0, static_cast<uint16_t>(words.size()), words.data()));
        return words;
    }
    // Byte 0x27 is the high byte of word 0x13 (2 x 0x13 + 1). Its top two bits are the signature,
    // 10b for a valid bank.
    uint8_t SignatureByte(uint32_t bank) { return FlashBytes(bank * kBankBytes + 0x27, 1)[0]; }
};

TEST_F(FumoLomNvmTest, ParametersOfEachControllerVariant)
{
    for (const Variant &v : kVariants) {
        SCOPED_TRACE(v.Name);
        Start(v.MacType);
        fumo_hw &hw = *Hw();
        EXPECT_EQ(FUMO_NVM_FLASH_SW, hw.nvm.type);
        EXPECT_EQ(2048u, hw.nvm.word_size);
        EXPECT_EQ(2048u, hw.nvm.flash_bank_size);
        EXPECT_EQ(0u, hw.nvm.flash_base_addr);
        // From fumo_vog_kaw on, reading and updating use their own functions; writing only fills
        // the shadow RAM and is the same function for both.
        const bool wide = v.MacType >= fumo_vog_kaw;
        EXPECT_EQ(wide ? fumo_read_nvm_kaw : fumo_read_nvm_rux8lan, hw.nvm.ops.read);
        EXPECT_EQ(wide ? fumo_update_nvm_checksum_kaw : fumo_update_nvm_checksum_rux8lan, hw.nvm.ops.update);
        EXPECT_EQ(fumo_write_nvm_rux8lan, hw.nvm.ops.write);
        EXPECT_EQ(fumo_validate_nvm_checksum_rux8lan, hw.nvm.ops.validate);
        EXPECT_EQ(fumo_valid_led_default_rux8lan, hw.nvm.ops.valid_led_default);
        EXPECT_EQ(fumo_acquire_nvm_rux8lan, hw.nvm.ops.acquire);
        EXPECT_EQ(fumo_release_nvm_rux8lan, hw.nvm.ops.release);
        if (wide) {
            // The window lies inside BAR0 here, so the address is derived from hw_addr, while for
            // older types it is the separate mapping made by Connect.
            EXPECT_EQ(hw.hw_addr + 0xE000, hw.flash_address);
        }
        // An unused entry holds 0xFFFF with the modified mark clear. The assertions stop at the
        // first bad entry, which avoids a long run of equal messages.
        for (const fumo_shadow_ram &entry : hw.dev_spec.rux8lan.shadow_ram) {
            ASSERT_EQ(0xFFFF, entry.value);
            ASSERT_EQ(0, entry.modified);
        }
        TearDown();
        SetUp();
    }
}

TEST_F(FumoLomNvmTest, ParametersNeedTheMappedWindowBelowKaw)
{
    // The parameters are not installed by Start, so that the window which Connect mapped can be
    // taken away before they are.
    Start(fumo_voglan, "", false);
    Hw()->flash_address = nullptr;
    DebugCapture debug(KEP_DEBUG_SHARED_CODE);
    EXPECT_EQ(FUMO_ERR_CONFIG, fumo_init_nvm_params_rux8lan(Hw()));
    EXPECT_NE(std::string::npos,
              debug.Text().find("fumo_init_nvm_params_rux8lan: ERROR: Flash registers not mapped\n"));
    // The check for the window comes before the operations are filled in, so a refused set-up
    // leaves the write slot as it was.
    EXPECT_NE(fumo_write_nvm_rux8lan, Hw()->nvm.ops.write) << "nothing installed";
}

TEST_F(FumoLomNvmTest, WrittenWordsCommitIntoTheOtherBankAndSurviveAReload)
{
    for (const Variant &v : kVariants) {
        SCOPED_TRACE(v.Name);
        Start(v.MacType);
        const std::vector<uint16_t> before = BankWords(0);
        ASSERT_EQ(0x8000u, before[0x13] & 0xC000u) << "bank 0 starts valid";
        ASSERT_EQ(0xFFFFu, BankWords(1)[0x13]) << "bank 1 starts erased";
        // With nothing staged yet, a read through the shared code must equal the bytes of bank 0.
        EXPECT_EQ(before, ReadAll());

        uint16_t changes[] = {0x1234, 0x5678, 0x9ABC};
        ASSERT_EQ(FUMO_SUCCESS, fumo_write_nvm(Hw(), 0x20, 3, changes));
        // Word 0x7FF is the last one, the upper edge of both the bounds check and the copy loop,
        // and it lies outside the summed range.
        uint16_t last = 0xBEEF;
        ASSERT_EQ(FUMO_SUCCESS, fumo_write_nvm(Hw(), 0x7FF, 1, &last));
        // Read back before the commit: the shadow RAM's words, the flash untouched.
        uint16_t odd[3] = {};
        // Three words from 0x1F on mix one from the flash with two from the shadow RAM, and the
        // odd start makes the 32-bit controller begin in the middle of a pair.
        ASSERT_EQ(FUMO_SUCCESS, fumo_read_nvm(Hw(), 0x1F, 3, odd));
        EXPECT_EQ(before[0x1F], odd[0]);
        EXPECT_EQ(0x1234, odd[1]);
        EXPECT_EQ(0x5678, odd[2]);
        uint16_t tail = 0;
        ASSERT_EQ(FUMO_SUCCESS, fumo_read_nvm(Hw(), 0x7FF, 1, &tail));
        EXPECT_EQ(0xBEEF, tail);
        EXPECT_EQ(before, BankWords(0));

        ASSERT_EQ(FUMO_SUCCESS, fumo_update_nvm_checksum(Hw()));
        const std::vector<uint16_t> after = BankWords(1);
        EXPECT_EQ(0x8000u, after[0x13] & 0xC000u) << "the new bank is valid";
        EXPECT_EQ(0x00u, SignatureByte(0)) << "the old bank is invalid";
        // The first 0x40 words include the changed ones at 0x20 to 0x22, so the checksum word must
        // have been computed again.
        EXPECT_EQ(0xBABA, Sum(after, 0x40));
        // Compares the complete bank, so a word lost in the copy shows up with its number. The
        // checksum word 0x3F is compared with itself, since the sum above already covers it. Word
        // 0x13 has no exception: it must end up equal to the old bank's, valid bits included.
        for (uint32_t i = 0; i < SIM_FW1_LOM_NVM_WORDS; i++) {
            uint16_t expected = before[i];
            if (i >= 0x20 && i < 0x23) {
                expected = changes[i - 0x20];
            } else if (i == 0x7FF) {
                expected = 0xBEEF;
            } else if (i == 0x3F) {
                expected = after[0x3F];
            }
            ASSERT_EQ(expected, after[i]) << "word " << i;
        }
        // After a successful commit the entries are back in their empty state; a mark left behind
        // would let a stale word hide the flash on later reads.
        for (const fumo_shadow_ram &entry : Hw()->dev_spec.rux8lan.shadow_ram) {
            ASSERT_EQ(0, entry.modified);
            ASSERT_EQ(0xFFFF, entry.value);
        }

        // The next process reads the new bank.
        ASSERT_NO_FATAL_FAILURE(Reload());
        // The reload emptied the shadow RAM, so these words can only come from the flash.
        EXPECT_EQ(after, ReadAll());
        EXPECT_EQ(FUMO_SUCCESS, fumo_validate_nvm_checksum(Hw()));

        // The next commit goes back into bank 0.
        uint16_t again = 0x4242;
        ASSERT_EQ(FUMO_SUCCESS, fumo_write_nvm(Hw(), 0x21, 1, &again));
        ASSERT_EQ(FUMO_SUCCESS, fumo_update_nvm_checksum(Hw()));
        EXPECT_EQ(0x8000u, BankWords(0)[0x13] & 0xC000u);
        EXPECT_EQ(0x00u, SignatureByte(1));
        EXPECT_EQ(0x4242, BankWords(0)[0x21]);
        // Word 0x20 was changed in the first commit, which went into bank 1. Finding it in bank 0
        // shows that the second commit copied the current bank and did not just patch what bank 0
        // held before.
        EXPECT_EQ(0x1234, BankWords(0)[0x20]);
        ASSERT_NO_FATAL_FAILURE(Reload());
        uint16_t word = 0;
        ASSERT_EQ(FUMO_SUCCESS, fumo_read_nvm(Hw(), 0x21, 1, &word));
        EXPECT_EQ(0x4242, word);
        TearDown();
        SetUp();
    }
}

TEST_F(FumoLomNvmTest, WithoutAValidBankReadsUseBankZeroAndTheCommitWritesBankOne)
{
    for (uint32_t type : {fumo_voglan, fumo_vog_kaw}) {
        SCOPED_TRACE(type);
        Start(type);
        // Word 0x13 starts at byte 0x26. With 01b in bank 0 and the erased 11b in bank 1, neither
        // bank carries the valid pattern 10b.
        PutFlashWord(0x26, 0x4000); // bank 0's signature: 01b, not valid
        PutFlashWord(kBankBytes, 0x7777);
        DebugCapture debug(KEP_DEBUG_SHARED_CODE);
        uint16_t word = 0;
        ASSERT_EQ(FUMO_SUCCESS, fumo_read_nvm(Hw(), 0x13, 1, &word));
        // The value also tells the banks apart, since the erased bank 1 would have returned
        // 0xFFFF.
        EXPECT_EQ(0x4000, word);
        const std::string read = type >= fumo_vog_kaw ? "fumo_read_nvm_kaw" : "fumo_read_nvm_rux8lan";
        EXPECT_NE(std::string::npos, debug.Text().find(read + ": Could not detect valid bank, assuming bank 0\n"));
        EXPECT_NE(std::string::npos,
                  debug.Text().find("fumo_valid_nvm_bank_detect_rux8lan: ERROR: No valid NVM bank present\n"));
        ASSERT_EQ(FUMO_SUCCESS, fumo_update_nvm_checksum(Hw()));
        // The source bank had 01b here, so the valid pattern is set by the commit itself and not
        // copied along.
        EXPECT_EQ(0x8000u, BankWords(1)[0x13] & 0xC000u);
        EXPECT_NE(0x7777u, BankWords(1)[0]) << "bank 1 was erased before the copy";
        TearDown();
        SetUp();
    }
}

TEST_F(FumoLomNvmTest, TheOldestTypesTakeTheValidBankFromEecdWhenItNamesOne)
{
    // Bits 8 and 9 must both be set for EECD to name a bank, and bit 22 is then the bank: 0x400300
    // gives 1 and 0x000300 gives 0. In 0x400100 bit 9 is missing, so bit 22 is ignored and the
    // signatures give bank 0.
    struct Case {
        const char *Name;
        uint32_t MacType;
        uint32_t Eecd;
        uint32_t Bank;
        bool Fallback;       // EECD named no bank: the signatures decide
    };
    const Case cases[] = {
        {"RUX8, EECD bank 1", fumo_rux8lan, 0x400300, 1, false},
        {"RUX9, EECD bank 0", fumo_rux9lan, 0x000300, 0, false},
        {"RUX8, bit 9 clear", fumo_rux8lan, 0x400100, 0, true},
        {"RUX10 does not look at EECD", fumo_rux10lan, 0x400300, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Start(c.MacType);
        ASSERT_TRUE(SimDeviceStoreRegister(Device(), 0x10, c.Eecd));
        DebugCapture debug(KEP_DEBUG_SHARED_CODE);
        // Starts as a number that is no bank, so a detection that returns success without storing
        // a result is caught.
        uint32_t bank = 7;
        ASSERT_EQ(FUMO_SUCCESS, fumo_valid_nvm_bank_detect_rux8lan(Hw(), &bank));
        EXPECT_EQ(c.Bank, bank);
        // The message belongs to types that looked at EECD first. The RUX10 row also uses the
        // signatures but must not print it, hence its false.
        EXPECT_EQ(c.Fallback, debug.Text().find("fumo_valid_nvm_bank_detect_rux8lan: Unable to determine valid NVM "
                                                "bank via EEC - reading flash signature\n") != std::string::npos);
        TearDown();
        SetUp();
    }
}

TEST_F(FumoLomNvmTest, OutOfBoundsRequestsAreRefused)
{
    // The bank has 2048 words. Offset 2040 leaves room for 8, so a count of 9 would end at 2049
    // and is refused as a whole; a count of 0 is an error too, not an empty success.
    struct Case {
        const char *Name;
        uint16_t Offset;
        uint16_t Count;
    };
    const Case cases[] = {
        {"count 0", 0, 0},
        {"offset at the end", 2048, 1},
        {"past the last word", 2040, 9},
    };
    for (uint32_t type : {fumo_voglan, fumo_vog_kaw}) {
        Start(type);
        const std::string read = type >= fumo_vog_kaw ? "fumo_read_nvm_kaw" : "fumo_read_nvm_rux8lan";
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.Name) + " " + read);
            std::vector<uint16_t> data(16, 0x1111);
            DebugCapture debug(KEP_DEBUG_SHARED_CODE);
            EXPECT_EQ(FUMO_ERR_NVM, fumo_read_nvm(Hw(), c.Offset, c.Count, data.data()));
            EXPECT_EQ(FUMO_ERR_NVM, fumo_write_nvm(Hw(), c.Offset, c.Count, data.data()));
            const std::string text = debug.Text();
            const size_t bounds = text.find(read + ": nvm parameter(s) out of bounds\n");
            // Must stop on a missing message, because the position found is where the next search
            // starts. That search also proves the order: bounds message first, then the read
            // error.
            ASSERT_NE(std::string::npos, bounds) << text;
            EXPECT_NE(std::string::npos, text.find(read + ": NVM read error: -1\n", bounds)) << text;
            EXPECT_NE(std::string::npos, text.find("fumo_write_nvm_rux8lan: nvm parameter(s) out of bounds\n"));
            EXPECT_EQ(std::string::npos, text.find("fumo_write_nvm_rux8lan: NVM read error"));
        }
        // A refused write stages nothing, not even the words 2040 to 2047 that would still have
        // fitted.
        for (const fumo_shadow_ram &entry : Hw()->dev_spec.rux8lan.shadow_ram) {
            ASSERT_EQ(0, entry.modified);
        }
        TearDown();
        SetUp();
    }
}

TEST_F(FumoLomNvmTest, KawReadsPairsAndSingleWordsAroundTheShadowRam)
{
    Start(fumo_vog_kaw);
    // Taken from the file before the write, as the reference for the words that are not staged.
    const std::vector<uint16_t> flash = BankWords(0);
    uint16_t changed = 0xAAAA;
    // Word 0x31 is the upper half of the pair 0x30/0x31, so one 32-bit read covers both a flash
    // word and a staged one.
    ASSERT_EQ(FUMO_SUCCESS, fumo_write_nvm(Hw(), 0x31, 1, &changed));
    struct Case {
        uint16_t Offset;
        uint16_t Count;
    };
    // The requests cover an aligned pair with one staged half, the staged word alone, a start in
    // the middle of a pair, a run over two pairs, the flash word beside the staged one, and an odd
    // word in a pair without changes.
    for (const Case &c : {Case{0x30, 2}, Case{0x31, 1}, Case{0x31, 2}, Case{0x2F, 3}, Case{0x30, 1}, Case{0x33, 1}}) {
        SCOPED_TRACE(testing::Message() << "offset " << c.Offset << " count " << c.Count);
        std::vector<uint16_t> data(c.Count, 0);
        ASSERT_EQ(FUMO_SUCCESS, fumo_read_nvm(Hw(), c.Offset, c.Count, data.data()));
        for (uint32_t i = 0; i < c.Count; i++) {
            EXPECT_EQ(c.Offset + i == 0x31 ? 0xAAAA : flash[c.Offset + i], data[i]) << i;
        }
    }
}

TEST_F(FumoLomNvmTest, ChecksumValidationRepairsTheValidBit)
{
    // Word and Bit say where the type keeps its checksum-valid bit: word 0x19 bit 6 on VOG, word 3
    // bit 0 from DRO on. Repaired tells whether validation sets the bit and commits.
    struct Case {
        const char *Name;
        uint32_t MacType;
        uint32_t Word;
        uint16_t Bit;
        int32_t Result;
        bool Repaired;
    };
    const Case cases[] = {
        {"VOG: word 0x19 bit 6, repaired", fumo_voglan, 0x19, 0x40, FUMO_SUCCESS, true},
        {"DRO: word 3 bit 0, repaired", fumo_vog_dro, 0x03, 0x01, FUMO_SUCCESS, true},
        {"KAW: word 3 bit 0, repaired", fumo_vog_kaw, 0x03, 0x01, FUMO_SUCCESS, true},
        {"27: valid without the sum", fumo_vog_27, 0x03, 0x01, FUMO_SUCCESS, false},
        {"28: not repaired, the sum decides", fumo_vog_28, 0x03, 0x01, FUMO_ERR_NVM, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Start(c.MacType);
        // The valid bit cleared in the flash: the sum is one bit off as well.
        const uint16_t word = FlashWord(2 * c.Word);
        // Both words lie in the summed range, so clearing the bit lowers the sum: by 0x40 to
        // 0xBA7A on VOG, by 1 to 0xBAB9 on the others. Setting the bit again would restore 0xBABA,
        // but type 28 leaves it clear and fails on the sum, while type 27 succeeds without looking
        // at it.
        std::vector<uint8_t> bytes = FlashBytes(0, kBankBytes);
        bytes[2 * c.Word] = static_cast<uint8_t>((word & ~c.Bit) & 0xFF);
        bytes[2 * c.Word + 1] = static_cast<uint8_t>((word & ~c.Bit) >> 8);
        PutFlash(0, bytes);
        DebugCapture debug(KEP_DEBUG_SHARED_CODE);
        EXPECT_EQ(c.Result, fumo_validate_nvm_checksum(Hw()));
        EXPECT_NE(std::string::npos,
                  debug.Text().find("fumo_validate_nvm_checksum_rux8lan: NVM checksum valid bit not set"));
        if (c.Repaired) {
            // Committed into bank 1 with the bit set and a checksum that fits.
            EXPECT_EQ(0x8000u, FlashWord(kBankBytes + 0x26) & 0xC000u);
            EXPECT_EQ(c.Bit, FlashWord(kBankBytes + 2 * c.Word) & c.Bit);
            // A repair is a full commit, so the old bank loses its signature like after any other
            // update.
            EXPECT_EQ(0u, SignatureByte(0));
        } else {
            EXPECT_EQ(0xFFFFu, FlashWord(kBankBytes + 0x26)) << "nothing committed";
        }
        TearDown();
        SetUp();
    }
}

TEST_F(FumoLomNvmTest, ABadSumFailsValidationWithTheValidBitSet)
{
    Start(fumo_voglan);
    // Adding 1 makes the sum 0xBABB, also if the word wraps from 0xFFFF to 0. The valid bit is
    // left set, so there is nothing to repair and the sum alone decides.
    PutFlashWord(0x10, static_cast<uint16_t>(FlashWord(0x10) + 1));
    EXPECT_EQ(FUMO_ERR_NVM, fumo_validate_nvm_checksum(Hw()));
    EXPECT_EQ(0xFFFFu, FlashWord(kBankBytes + 0x26)) << "nothing committed";
}

TEST_F(FumoLomNvmTest, DefaultLedWord)
{
    struct Case {
        uint16_t Word;
        uint16_t Expected;
    };
    Start(fumo_voglan);
    // Both 0x0000 and 0xFFFF count as no setting and are replaced by 0x1981; another value such as
    // 0x8418 passes through.
    for (const Case &c : {Case{0x0000, 0x1981}, Case{0xFFFF, 0x1981}, Case{0x8418, 0x8418}}) {
        SCOPED_TRACE(c.Word);
        // The word is only staged, never committed: the LED operation reads through the shadow RAM
        // and sees it at once.
        ASSERT_EQ(FUMO_SUCCESS, fumo_write_nvm(Hw(), 0x04, 1, const_cast<uint16_t *>(&c.Word)));
        uint16_t led = 0;
        EXPECT_EQ(FUMO_SUCCESS, Hw()->nvm.ops.valid_led_default(Hw(), &led));
        EXPECT_EQ(c.Expected, led);
    }
}

TEST_F(FumoLomNvmTest, DefaultLedWordOnAReadError)
{
    Start(fumo_voglan, "[faults]\na0.lom_flash_descriptor = invalid\n");
    uint16_t led = 0;
    // The failed read is not passed on: the caller gets success and the default word, so the
    // status can't tell it whether the NVM was readable.
    EXPECT_EQ(FUMO_SUCCESS, Hw()->nvm.ops.valid_led_default(Hw(), &led));
    EXPECT_EQ(0x1981, led);
}

TEST_F(FumoLomNvmTest, AFailedCommitKeepsTheShadowRamAndTheOldBank)
{
    for (uint32_t type : {fumo_voglan, fumo_vog_kaw}) {
        SCOPED_TRACE(type);
        // 22 failed cycles: the bank detection's read and the first word's
        // read of the checksum update each spend their eleven attempts.
        Start(type, "[faults]\na0.lom_flash_error = 22\n");
        // Reads the file and not the flash controller, so it uses up none of the 22 failing
        // cycles.
        const std::vector<uint16_t> before = BankWords(0);
        uint16_t change = 0x0BAD;
        ASSERT_EQ(FUMO_SUCCESS, fumo_write_nvm(Hw(), 0x30, 1, &change));
        DebugCapture debug(KEP_DEBUG_SHARED_CODE);
        // Eleven failures would not be enough: the bank detection spends them, falls back to bank
        // 0 and the update goes on. The next eleven hit the copy itself and make it fail.
        EXPECT_EQ(FUMO_ERR_NVM, fumo_update_nvm_checksum(Hw()));
        EXPECT_NE(std::string::npos, debug.Text().find("NVM update error: -1\n"));
        EXPECT_EQ(before, BankWords(0)) << "the old bank is untouched and stays valid";
        // The staged word must outlive the failure, since the retry below commits without writing
        // it again.
        EXPECT_EQ(1, Hw()->dev_spec.rux8lan.shadow_ram[0x30].modified);
        EXPECT_EQ(0x0BAD, Hw()->dev_spec.rux8lan.shadow_ram[0x30].value);
        // The retry of the same content succeeds once the flash works.
        ASSERT_EQ(FUMO_SUCCESS, fumo_update_nvm_checksum(Hw()));
        EXPECT_EQ(0x0BAD, BankWords(1)[0x30]);
        TearDown();
        SetUp();
    }
}

} // namespace
