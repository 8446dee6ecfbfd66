// The 1-gigabit shared code's EEPROM routines on a simulated 1-gigabit
// adapter, through the adapter's own registers: the oldest MAC's Microwire
// part with its own parameters, SPI parts of 8 and 16 address bits and an
// 8-bit Microwire part behind the request/grant handshake, the words the
// adapter's NVM file holds afterwards, the read register against the
// bit-banged reads, the PBA and checksum the simulated host built, and parts
// that stop answering or a grant that never comes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "debug_capture.h"
#include "family_adapter_fixture.h"
#include "fumo_api.h"
#include "fumo_nvm.h"
#include "fumo_q17.h"
#include "kepdebugcategories.h"
#include "olvi_device_id_of.h"
#include "olvi_devids.h"
#include "sim_control.h"

namespace {

// Chooses how SetUpRecord fills the NVM part of the shared-code record. Q17 keeps what the shared
// code's own initialisation sets, while Spi and Microwire get their sizes, timing and routines by
// hand.
enum class Road { Q17, Spi, Microwire };

// One simulated part, described twice: Lines configures the adapter's side, while Words,
// AddressBits and PageBytes tell the shared code the same facts. The two must agree, or the driver
// clocks out the wrong number of address bits. On the Q17 row AddressBits and PageBytes are not
// used, but Words still bounds the loops of the write test.
struct AdapterCase {
    const char *Name;
    uint32_t MacType;
    std::string Lines;       // the EEPROM's lines of the adapter's description
    Road Kind;
    uint16_t Words;
    uint16_t AddressBits;
    // Counted in bytes, unlike Words: 8 is four words and 32 is sixteen. Only the Spi branch reads
    // it, so the Microwire rows hold 0.
    uint16_t PageBytes;
    bool HasReadRegister;    // EERD answers on this generation
    const char *Pba;
};

// The later tests pick rows by index (0 for the permanent address, 1 to 3 for the faults), so a
// new row belongs at the end.
const AdapterCase kAdapters[] = {
    {"Q17, its own Microwire part", fumo_Q17, "eeprom_pba = 1234AB-0CD\n", Road::Q17, 64, 6, 0, false,
     "1234AB-0CD"},
    {"Q13, Microwire with 8 address bits", fumo_Q32, "eeprom = microwire\neeprom_words = 256\neeprom_pba = G55555-001\n",
     Road::Microwire, 256, 8, 0, false, "G55555-001"},
    {"server family, SPI with 8 address bits", fumo_Q61, "eeprom = spi\neeprom_words = 256\neeprom_pba = 0A0B0C-0DE\n",
     Road::Spi, 256, 8, 8, true, "0A0B0C-0DE"},
    {"server family, SPI with 16 address bits", fumo_Q61,
     "eeprom = spi\neeprom_words = 16384\neeprom_address_bits = 16\neeprom_pba = H12345-678\n", Road::Spi, 16384,
     16, 32, true, "H12345-678"},
};

// The shared-code record of the fixture's adapter with the case's EEPROM
// parameters, as the module's detection would leave them.
void SetUpRecord(FamilyAdapter &adapter, const AdapterCase &c, fumo_hw *hw, uint8_t *window)
{
    hw->back = adapter.Record();
    // The record keeps this pointer, so the caller's window must live as long as hw.
    hw->hw_addr = window;
    hw->device_id = DeviceIdOf(c.MacType);
    // The flag is true only for Q17, which returns below without any NVM field set here, so its
    // parameters must come from this call. The other rows set theirs afterwards, where the call
    // can no longer overwrite them.
    ASSERT_EQ(FUMO_SUCCESS, fumo_setup_init_funcs(hw, c.Kind == Road::Q17));
    ASSERT_EQ(c.MacType, hw->mac.type);
    if (c.Kind == Road::Q17) {
        return;
    }
    hw->nvm.word_size = c.Words;
    hw->nvm.address_bits = c.AddressBits;
    // These two bracket a transfer with the request/grant handshake. The fault test expects the
    // message of this acquire routine and checks that the request bit is clear afterwards.
    hw->nvm.ops.acquire = fumo_acquire_nvm_generic;
    hw->nvm.ops.release = fumo_release_nvm_generic;
    hw->nvm.ops.validate = fumo_validate_nvm_checksum_generic;
    hw->nvm.ops.update = fumo_update_nvm_checksum_generic;
    if (c.Kind == Road::Spi) {
        hw->nvm.type = FUMO_NVM_EEPROM_SPI;
        // An SPI instruction is one whole byte, whereas the Microwire branch uses 3 bits: a start
        // bit and a two-bit opcode.
        hw->nvm.opcode_bits = 8;
        hw->nvm.delay_usec = 1;
        hw->nvm.page_size = c.PageBytes;
        hw->nvm.ops.read = fumo_read_nvm_spi;
        hw->nvm.ops.write = fumo_write_nvm_spi;
    } else {
        hw->nvm.type = FUMO_NVM_EEPROM_MICROWIRE;
        hw->nvm.opcode_bits = 3;
        hw->nvm.delay_usec = 50;
        hw->nvm.ops.read = fumo_read_nvm_microwire;
        hw->nvm.ops.write = fumo_write_nvm_microwire;
    }
}

// Faults is passed on as whole sections, so the caller has to supply the section header along with
// the fault lines.
FamilyAdapterSetup SetupOf(const AdapterCase &c, const std::string &Faults = std::string())
{
    FamilyAdapterSetup setup;
    setup.Connection = TestConnection::Registers;
    setup.DeviceId = DeviceIdOf(c.MacType);
    setup.AdapterLines = c.Lines;
    setup.MoreSections = Faults;
    return setup;
}

// Word w of the adapter's NVM file.
uint16_t FileWord(const FamilyAdapter &adapter, uint32_t Word)
{
    const std::vector<uint8_t> bytes = adapter.Nvm(2 * Word, 2);
    // The file holds the low byte first: word 3 is at bytes 6 and 7, and 0x34, 0x12 there give
    // 0x1234. A short read returns the marker 0xDEAD instead of indexing past the vector.
    return bytes.size() == 2 ? static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)) : 0xDEAD;
}

TEST(OlviNvmSimAdapter, TheBuiltEepromReadsBackItsPbaAndChecksumOnEveryKindOfPart)
{
    for (const AdapterCase &c : kAdapters) {
        SCOPED_TRACE(c.Name);
        FamilyAdapter adapter(TestFamily::Gigabit1, SetupOf(c));
        ASSERT_TRUE(adapter.Ok()) << adapter.Error();
        fumo_hw hw{};
        uint8_t window[4] = {};
        SetUpRecord(adapter, c, &hw, window);
        uint8_t pba[32] = {};
        ASSERT_EQ(FUMO_SUCCESS, fumo_read_pba_string(&hw, pba, sizeof(pba)));
        EXPECT_STREQ(c.Pba, reinterpret_cast<char *>(pba));
        EXPECT_EQ(FUMO_SUCCESS, fumo_validate_nvm_checksum(&hw));
        // The words as the bit-banged road sees them are the file's words.
        std::vector<uint16_t> words(0x40, 0);
        // 0x40 words is the whole Q17 part, hence the longest range that every row can read.
        ASSERT_EQ(FUMO_SUCCESS, fumo_read_nvm(&hw, 0, 0x40, words.data()));
        for (uint32_t i = 0; i < 0x40; i++) {
            EXPECT_EQ(FileWord(adapter, i), words[i]) << "word " << i;
        }
        if (c.HasReadRegister) {
            std::vector<uint16_t> byRegister(0x40, 0);
            // Called directly rather than through the record's read routine, so the same words
            // arrive by two independent ways and can be compared.
            ASSERT_EQ(FUMO_SUCCESS, fumo_read_nvm_eerd(&hw, 0, 0x40, byRegister.data()));
            EXPECT_EQ(words, byRegister);
        }
        EXPECT_EQ(0u, fumo_read_reg(&hw, FUMO_EECD) & FUMO_EECD_REQ) << "nothing left requested";
    }
}

TEST(OlviNvmSimAdapter, WrittenWordsAndTheUpdatedChecksumLandInTheAdaptersNvm)
{
    for (const AdapterCase &c : kAdapters) {
        SCOPED_TRACE(c.Name);
        FamilyAdapter adapter(TestFamily::Gigabit1, SetupOf(c));
        ASSERT_TRUE(adapter.Ok()) << adapter.Error();
        fumo_hw hw{};
        uint8_t window[4] = {};
        SetUpRecord(adapter, c, &hw, window);
        // A span that crosses pages, and word 128 on the 8-bit SPI part.
        const uint16_t first = static_cast<uint16_t>(c.Words > 64 ? 124 : 0x30);
        // Words 124 to 133 are bytes 248 to 267. With 8-byte pages that touches three pages (from
        // bytes 248, 256 and 264), with 32-byte pages two. Word 128 is byte 256, which needs a
        // ninth address bit; if an 8-bit part lost it, the word would land on word 0. The 64-word
        // part uses words 48 to 53 instead, clear of word 4 and the checksum.
        const uint16_t count = static_cast<uint16_t>(c.Words > 64 ? 10 : 6);
        std::vector<uint16_t> before(c.Words);
        // The cap of 0x200 words avoids fetching all 16384 words of the large part one at a time.
        // The comparison loop below must keep the same cap, because entries past it stay zero.
        for (uint32_t i = 0; i < c.Words && i < 0x200; i++) {
            before[i] = FileWord(adapter, i);
        }
        std::vector<uint16_t> data(count);
        for (uint16_t i = 0; i < count; i++) {
            data[i] = static_cast<uint16_t>(0x5A00 + i);
        }
        ASSERT_EQ(FUMO_SUCCESS, fumo_write_nvm(&hw, first, count, data.data()));
        // Word 4 changes the checksum run: the update repairs it.
        uint16_t word4 = 0x0BAD;
        ASSERT_EQ(FUMO_SUCCESS, fumo_write_nvm(&hw, 4, 1, &word4));
        // On the larger parts the span from word 124 lies outside the checksum run, so word 4 is
        // what makes the checksum wrong there.
        EXPECT_EQ(FUMO_ERR_NVM, fumo_validate_nvm_checksum(&hw));
        ASSERT_EQ(FUMO_SUCCESS, fumo_update_nvm_checksum(&hw));
        EXPECT_EQ(FUMO_SUCCESS, fumo_validate_nvm_checksum(&hw));
        // The sum is meant to wrap at 16 bits. It is taken from the file, so it does not depend on
        // the shared code's own validation.
        uint16_t sum = 0;
        for (uint32_t i = 0; i <= FUMO_NVM_CHECKSUM_REG; i++) {
            sum = static_cast<uint16_t>(sum + FileWord(adapter, i));
        }
        EXPECT_EQ(FUMO_NVM_SUM, sum) << "the file's words add up";
        // Untouched words are compared too, which catches a page write that wrapped around or an
        // address that lost a bit.
        for (uint32_t i = 0; i < c.Words && i < 0x200; i++) {
            uint16_t expected = before[i];
            if (i >= first && i < first + count) {
                expected = data[i - first];
            } else if (i == 4) {
                expected = word4;
            } else if (i == FUMO_NVM_CHECKSUM_REG) {
                // The update has recomputed this word, and the sum above already proves its value.
                continue;
            }
            ASSERT_EQ(expected, FileWord(adapter, i)) << "word " << i;
        }
    }
}

TEST(OlviNvmSimAdapter, ThePermanentAddressOfTheOldestMacComesFromItsEeprom)
{
    const AdapterCase &c = kAdapters[0];
    FamilyAdapter adapter(TestFamily::Gigabit1, SetupOf(c));
    ASSERT_TRUE(adapter.Ok()) << adapter.Error();
    fumo_hw hw{};
    uint8_t window[4] = {};
    SetUpRecord(adapter, c, &hw, window);
    ASSERT_EQ(FUMO_SUCCESS, fumo_read_mac_addr(&hw));
    // The address is stored in transmission order, so file bytes 0 to 5 compare directly, without
    // swapping the bytes of each word.
    const std::vector<uint8_t> file = adapter.Nvm(0, 6);
    ASSERT_EQ(6u, file.size());
    for (uint32_t i = 0; i < FUMO_ETH_ADDR_LEN; i++) {
        EXPECT_EQ(file[i], hw.mac.perm_addr[i]) << "byte " << i;
        EXPECT_EQ(file[i], hw.mac.addr[i]) << "byte " << i;
    }
}

// Each case breaks the part from the start, tries one two-word transfer and expects the same error
// status. The captured message tells which step gave up: the handshake, the SPI ready poll or the
// wait for a Microwire write to finish.
TEST(OlviNvmSimAdapter, APartThatStopsAnsweringOrAGrantThatNeverComesFailsAndReleasesThePins)
{
    struct Case {
        const char *Name;
        const AdapterCase *Adapter;
        const char *Fault;
        bool Write;
        const char *Message;
    };
    // The silent level is the one that never means ready. An SPI part shows ready by a busy bit of
    // 0, so a line stuck high looks busy for ever; a Microwire part raises its data output when a
    // write is done, so there the line is stuck low.
    const Case cases[] = {
        {"SPI part silent, read", &kAdapters[2], "port0.eeprom_silent = high\n", false,
         "fumo_ready_nvm_eeprom: SPI NVM Status error\n"},
        {"SPI part silent, write", &kAdapters[3], "port0.eeprom_silent = high\n", true,
         "fumo_ready_nvm_eeprom: SPI NVM Status error\n"},
        {"Microwire part silent, write", &kAdapters[1], "port0.eeprom_silent = low\n", true,
         "fumo_write_nvm_microwire: NVM Write did not complete\n"},
        {"grant held, SPI read", &kAdapters[2], "port0.eeprom_grant_held = yes\n", false,
         "fumo_acquire_nvm_generic: Could not acquire NVM grant\n"},
        {"grant held, Microwire write", &kAdapters[1], "port0.eeprom_grant_held = yes\n", true,
         "fumo_acquire_nvm_generic: Could not acquire NVM grant\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        FamilyAdapter adapter(TestFamily::Gigabit1, SetupOf(*c.Adapter, std::string("[faults]\n") + c.Fault));
        ASSERT_TRUE(adapter.Ok()) << adapter.Error();
        fumo_hw hw{};
        uint8_t window[4] = {};
        SetUpRecord(adapter, *c.Adapter, &hw, window);
        // 512 bytes are the whole of the 256-word parts and the first 256 words of the large one,
        // including the target words 0x10 and 0x11.
        const std::vector<uint8_t> before = adapter.Nvm(0, 2 * 0x100);
        // Created after the setup, so that the text searched below comes from the transfer itself.
        DebugCapture debug(KEP_DEBUG_SHARED_CODE);
        uint16_t data[2] = {0x1111, 0x2222};
        const int32_t status = c.Write ? fumo_write_nvm(&hw, 0x10, 2, data) : fumo_read_nvm(&hw, 0x10, 2, data);
        EXPECT_EQ(FUMO_ERR_NVM, status);
        EXPECT_NE(std::string::npos, debug.Text().find(c.Message));
        // This must hold on both failure paths: after a grant that never came, and after a granted
        // transfer that was broken off.
        EXPECT_EQ(0u, fumo_read_reg(&hw, FUMO_EECD) & FUMO_EECD_REQ) << "the request is withdrawn";
        EXPECT_EQ(before, adapter.Nvm(0, 2 * 0x100)) << "no word changed";
        if (!c.Write) {
            // A failed read must leave the caller's first word as it was. For a write the buffer
            // is only input, so there is nothing to check.
            EXPECT_EQ(0x1111, data[0]);
        }
    }
}

} // namespace
