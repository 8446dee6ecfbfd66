// The 1-gigabit shared code's bit-banged EEPROM routines against the
// simulated host's serial EEPROM models, wired to the EEPROM control
// register the way a 1-gigabit controller wires its pins (SPI chip select
// active low, Microwire active high; data out read back in bit 3): words
// written and read back on SPI parts of 8 and 16 address bits and Microwire
// parts of 6 and 8, the checksum updated through them, a small part answering
// for the words beyond its size, and parts that stop answering.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "debug_capture.h"
#include "fumo_api.h"
#include "fumo_nvm.h"
#include "kepdebugcategories.h"
#include "olvi_register_model.h"
#include "sim_control.h"
#include "sim_eeprom.h"
#include "test_adapter.h"

namespace {

// The controller's side of the pins: EECD drives the part on every write,
// and reads of EECD see its data-out line and the grant of a request.
class PinnedPart {
public:
    // Sets up the simulated part, the register callbacks and the hw record in one go, so a test
    // can call the shared code straight away. One PinnedPart may exist at a time, because the
    // callbacks find theirs through s_current.
    PinnedPart(SimEepromKind Kind, uint32_t AddressBits, uint32_t Words, uint32_t PageBytes)
    {
        s_current = this;
        SimEepromParams params;
        params.kind = Kind;
        params.addressBits = AddressBits;
        params.pageBytes = PageBytes;
        // Programming time in simulated nanoseconds: 5 ms for SPI, 2 ms for Microwire. A driver
        // has to wait this long on the simulated clock before the part is ready again.
        params.writeNanoseconds = Kind == SIM_EEPROM_SPI ? 5000000u : 2000000u;
        std::vector<uint16_t> contents(Words);
        for (uint32_t i = 0; i < Words; i++) {
            // 7 is odd, so the values stay distinct over the whole part even where they wrap at 16
            // bits: word 1 holds 0x3C07, and word 16383 wraps to 0xFBF9. A word read from the
            // wrong address therefore shows up as a wrong value.
            contents[i] = static_cast<uint16_t>(0x3C00 + i * 7);
        }
        // A fatal gtest assertion cannot be used in a constructor, so the result is kept and each
        // test asserts Ok() before going on.
        ok_ = SimEepromInit(&part_, params, Words, contents);
        // The table takes plain function pointers, so the lambdas capture nothing and reach the
        // object through the static pointer.
        adapter_.Table().ReadMacRegister32 = [](KEP_ADAPTER_HANDLE, uint32_t Offset, uint32_t *Value) -> KEP_STATUS {
            *Value = s_current->Read(Offset);
            return KEP_SUCCESS;
        };
        adapter_.Table().WriteMacRegister32 = [](KEP_ADAPTER_HANDLE, uint32_t Offset, uint32_t Value) -> KEP_STATUS {
            s_current->Write(Offset, Value);
            return KEP_SUCCESS;
        };
        hw_.back = adapter_.Record();
        hw_.hw_addr = window_;
        hw_.mac.type = fumo_Q60;
        // These two fields are what the driver believes about the part. They start out matching
        // the model, and the small-part test overwrites them to make the two disagree.
        hw_.nvm.address_bits = static_cast<uint16_t>(AddressBits);
        hw_.nvm.word_size = static_cast<uint16_t>(Words);
        hw_.nvm.ops.acquire = fumo_acquire_nvm_generic;
        hw_.nvm.ops.release = fumo_release_nvm_generic;
        if (Kind == SIM_EEPROM_SPI) {
            hw_.nvm.type = FUMO_NVM_EEPROM_SPI;
            hw_.nvm.opcode_bits = 8;
            hw_.nvm.delay_usec = 1;
            // Has to match the page size given to the model, since the driver splits its writes by
            // this value.
            hw_.nvm.page_size = static_cast<uint16_t>(PageBytes);
            hw_.nvm.ops.read = fumo_read_nvm_spi;
            hw_.nvm.ops.write = fumo_write_nvm_spi;
        } else {
            hw_.nvm.type = FUMO_NVM_EEPROM_MICROWIRE;
            hw_.nvm.opcode_bits = 3;
            hw_.nvm.delay_usec = 50;
            hw_.nvm.ops.read = fumo_read_nvm_microwire;
            hw_.nvm.ops.write = fumo_write_nvm_microwire;
        }
    }
    ~PinnedPart() { s_current = nullptr; }

    bool Ok() const { return ok_; }
    fumo_hw &Hw() { return hw_; }
    SimEeprom &Part() { return part_; }
    // Looks straight into the part's store without using the pins, so a check made with it does
    // not depend on the read routines under test.
    uint16_t Word(uint32_t Offset) const { return SimEepromWordsRead(part_.store, Offset); }
    // True while the driver still holds its request bit. Tests check it after a call to see that
    // the interface was given back.
    bool Requested() const { return (eecd_ & FUMO_EECD_REQ) != 0; }

private:
    uint32_t Read(uint32_t Offset)
    {
        if (Offset != FUMO_EECD) {
            // A register that was not written before reads as zero, because the map creates the
            // entry on first use.
            return registers_[Offset];
        }
        // The driver changes EECD by read-modify-write, so a grant or data-out bit it once read
        // can come back in a stored value. Both bits are stripped here and worked out afresh on
        // each read.
        uint32_t value = eecd_ & ~(FUMO_EECD_GNT | FUMO_EECD_DO);
        if ((value & FUMO_EECD_REQ) != 0) {
            // A request is granted at the very next read, so acquiring never has to wait here.
            value |= FUMO_EECD_GNT;
        }
        // The level depends on the time as well as on the pins, so a driver that polls for the end
        // of a write sees the line change as the simulated clock moves.
        if (SimEepromDataOut(part_, SimClockNow())) {
            value |= FUMO_EECD_DO;
        }
        return value;
    }

    void Write(uint32_t Offset, uint32_t Value)
    {
        if (Offset != FUMO_EECD) {
            registers_[Offset] = Value;
            return;
        }
        eecd_ = Value;
        const bool cs = (Value & FUMO_EECD_CS) != 0;
        // The same CS level means opposite things to the two kinds: with the bit set, an SPI part
        // is deselected and a Microwire part is selected.
        const bool select = part_.params.kind == SIM_EEPROM_SPI ? !cs : cs;
        // The model is stepped on every EECD write, even one that leaves the pins as they were. It
        // has to find the clock edges itself by comparing with the previous step.
        static_cast<void>(SimEepromStep(&part_, select, (Value & FUMO_EECD_SK) != 0, (Value & FUMO_EECD_DI) != 0,
                                        SimClockNow()));
    }

    static inline PinnedPart *s_current = nullptr;
    TestAdapter adapter_;
    fumo_hw hw_{};
    uint8_t window_[4] = {};
    SimEeprom part_;
    bool ok_ = false;
    // CS starts high, the level at which an SPI part is deselected.
    uint32_t eecd_ = FUMO_EECD_CS;
    std::map<uint32_t, uint32_t> registers_;
};

class OlviNvmSimEepromTest : public ::testing::Test {
protected:
    // Poll and programming delays run on the virtual clock, so the milliseconds a part needs are
    // simulated.
    void SetUp() override { SimClockUseVirtual(true); }
    void TearDown() override { SimClockUseVirtual(false); }
};

struct PartCase {
    const char *Name;
    SimEepromKind Kind;
    uint32_t AddressBits;
    uint32_t Words;
    uint32_t PageBytes;
    uint16_t First;  // first word written
    uint16_t Count;
};

// The spans are picked for their edges: words 121 to 134 cross word 128, words 30 to 69 split into
// pages of 2, 16, 16 and 6 words, and 16370 + 14 and 58 + 6 end exactly at the part's size. The
// failure test picks entries by index, so new ones belong at the end.
const PartCase kParts[] = {
    {"SPI, 8 address bits, across word 128", SIM_EEPROM_SPI, 8, 256, 8, 121, 14},
    {"SPI, 16 address bits, 32-byte pages", SIM_EEPROM_SPI, 16, 16384, 32, 30, 40},
    {"SPI, 16 address bits, the last words", SIM_EEPROM_SPI, 16, 16384, 32, 16370, 14},
    {"Microwire, 6 address bits", SIM_EEPROM_MICROWIRE, 6, 64, 0, 58, 6},
    {"Microwire, 8 address bits", SIM_EEPROM_MICROWIRE, 8, 256, 0, 120, 12},
};

TEST_F(OlviNvmSimEepromTest, WordsWrittenAreReadBackAndNoOtherWordChanges)
{
    for (const PartCase &c : kParts) {
        SCOPED_TRACE(c.Name);
        PinnedPart part(c.Kind, c.AddressBits, c.Words, c.PageBytes);
        ASSERT_TRUE(part.Ok());
        std::vector<uint16_t> expected(c.Words);
        for (uint32_t i = 0; i < c.Words; i++) {
            expected[i] = part.Word(i);
        }
        std::vector<uint16_t> data(c.Count);
        for (uint16_t i = 0; i < c.Count; i++) {
            data[i] = static_cast<uint16_t>(0xA000 | (i * 0x0111));
            expected[c.First + i] = data[i];
        }
        ASSERT_EQ(FUMO_SUCCESS, fumo_write_nvm(&part.Hw(), c.First, c.Count, data.data()));
        EXPECT_EQ(0u, part.Part().refusedWrites);
        for (uint32_t i = 0; i < c.Words; i++) {
            // The whole part is compared, not just the span, so a page write that wrapped round
            // onto earlier words would be caught.
            ASSERT_EQ(expected[i], part.Word(i)) << "word " << i;
        }
        // Read back in one request around the written span, and word by word
        // at its ends.
        const uint16_t from = static_cast<uint16_t>(c.First > 4 ? c.First - 4 : 0);
        // Clipped at the end of the part, since a request past it is refused: from word 16366 just
        // 18 words are left, not 22.
        const uint16_t count = static_cast<uint16_t>(std::min<uint32_t>(c.Count + 8u, c.Words - from));
        std::vector<uint16_t> back(count, 0);
        ASSERT_EQ(FUMO_SUCCESS, fumo_read_nvm(&part.Hw(), from, count, back.data()));
        for (uint16_t i = 0; i < count; i++) {
            EXPECT_EQ(expected[from + i], back[i]) << "word " << (from + i);
        }
        uint16_t last = 0;
        ASSERT_EQ(FUMO_SUCCESS, fumo_read_nvm(&part.Hw(), static_cast<uint16_t>(c.First + c.Count - 1), 1, &last));
        EXPECT_EQ(data.back(), last);
        EXPECT_FALSE(part.Requested());
    }
}

TEST_F(OlviNvmSimEepromTest, TheChecksumIsUpdatedAndValidatedThroughThePart)
{
    for (const PartCase &c : kParts) {
        SCOPED_TRACE(c.Name);
        PinnedPart part(c.Kind, c.AddressBits, c.Words, c.PageBytes);
        ASSERT_TRUE(part.Ok());
        // The constructor fills in acquire, release, read and write alone, so the checksum entries
        // are added here.
        part.Hw().nvm.ops.validate = fumo_validate_nvm_checksum_generic;
        part.Hw().nvm.ops.update = fumo_update_nvm_checksum_generic;
        // The first 64 generated words add up to 0x3720 modulo 0x10000, which is not the required
        // sum. The update then has to store 0xC153 in the checksum word.
        EXPECT_EQ(FUMO_ERR_NVM, fumo_validate_nvm_checksum(&part.Hw())) << "the generated contents";
        ASSERT_EQ(FUMO_SUCCESS, fumo_update_nvm_checksum(&part.Hw()));
        EXPECT_EQ(FUMO_SUCCESS, fumo_validate_nvm_checksum(&part.Hw()));
        uint16_t sum = 0;
        // The bound is inclusive because the checksum word is part of the sum.
        for (uint32_t i = 0; i <= FUMO_NVM_CHECKSUM_REG; i++) {
            sum = static_cast<uint16_t>(sum + part.Word(i));
        }
        EXPECT_EQ(FUMO_NVM_SUM, sum);
    }
}

TEST_F(OlviNvmSimEepromTest, ASmallPartAnswersForTheWordsBeyondItsSizeWithItsFirstWords)
{
    // What the size probes rely on: a 64-word Microwire part driven with 8
    // address bits, and a 256-word SPI part driven as a 16K-word one.
    struct Case {
        const char *Name;
        SimEepromKind Kind;
        uint32_t PartAddressBits;
        uint32_t PartWords;
        uint16_t DrivenAddressBits;
        uint16_t DrivenWords;
        uint16_t Offset;
    };
    const Case cases[] = {
        {"Microwire, 64 words", SIM_EEPROM_MICROWIRE, 8, 64, 8, 256, 64},
        {"SPI, 256 words", SIM_EEPROM_SPI, 16, 256, 16, 16384, 256},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        PinnedPart part(c.Kind, c.PartAddressBits, c.PartWords, c.Kind == SIM_EEPROM_SPI ? 32 : 0);
        ASSERT_TRUE(part.Ok());
        // The driver is told of a larger part than the model has. Without this its bounds check
        // would refuse the offset before anything reached the pins.
        part.Hw().nvm.address_bits = c.DrivenAddressBits;
        part.Hw().nvm.word_size = c.DrivenWords;
        uint16_t words[2] = {};
        ASSERT_EQ(FUMO_SUCCESS, fumo_read_nvm(&part.Hw(), c.Offset, 2, words));
        // Address bits beyond the part's size are ignored, so word 64 of a 64-word part is word 0
        // again, and so is word 256 of a 256-word part.
        EXPECT_EQ(part.Word(0), words[0]);
        EXPECT_EQ(part.Word(1), words[1]);
        uint16_t marker = 0xA5A5;
        // Writes wrap in the same way: 64 + 5 and 256 + 5 both land on word 5.
        ASSERT_EQ(FUMO_SUCCESS, fumo_write_nvm(&part.Hw(), static_cast<uint16_t>(c.Offset + 5), 1, &marker));
        EXPECT_EQ(0xA5A5, part.Word(5));
    }
}

TEST_F(OlviNvmSimEepromTest, APartThatStopsAnsweringFailsAndTheGrantIsGivenBack)
{
    struct Case {
        const char *Name;
        const PartCase *Part;
        SimEepromFault Fault;
        bool Write;
        const char *Message;
    };
    const Case cases[] = {
        {"SPI read, data out stuck high", &kParts[1], SIM_EEPROM_STUCK_HIGH, false,
         "fumo_ready_nvm_eeprom: SPI NVM Status error\n"},
        {"SPI write, data out stuck high", &kParts[0], SIM_EEPROM_STUCK_HIGH, true,
         "fumo_ready_nvm_eeprom: SPI NVM Status error\n"},
        {"Microwire write, data out stuck low", &kParts[3], SIM_EEPROM_STUCK_LOW, true,
         "fumo_write_nvm_microwire: NVM Write did not complete\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        PinnedPart part(c.Part->Kind, c.Part->AddressBits, c.Part->Words, c.Part->PageBytes);
        ASSERT_TRUE(part.Ok());
        std::vector<uint16_t> before(c.Part->Words);
        for (uint32_t i = 0; i < c.Part->Words; i++) {
            before[i] = part.Word(i);
        }
        // A line stuck high makes every SPI status read look busy, and one stuck low hides the
        // level by which a Microwire part reports that it is ready. Either way the driver's poll
        // runs into its limit.
        part.Part().fault = c.Fault;
        DebugCapture debug(KEP_DEBUG_SHARED_CODE);
        uint16_t data[2] = {0x1111, 0x2222};
        const int32_t status =
            c.Write ? fumo_write_nvm(&part.Hw(), 10, 2, data) : fumo_read_nvm(&part.Hw(), 10, 2, data);
        EXPECT_EQ(FUMO_ERR_NVM, status);
        EXPECT_NE(std::string::npos, debug.Text().find(c.Message));
        EXPECT_FALSE(part.Requested());
        for (uint32_t i = 0; i < c.Part->Words; i++) {
            ASSERT_EQ(before[i], part.Word(i)) << "word " << i;
        }
        if (!c.Write) {
            EXPECT_EQ(0x1111, data[0]) << "no data handed out";
        }
    }
}

} // namespace
