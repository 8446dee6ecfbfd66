// The bit-level EEPROM models driven pin by pin as the 1-gigabit shared code
// drives them: SPI with 8-bit addressing (address bit 8 in the opcode) and
// 16-bit addressing, page writes wrapping in their page, the status
// register's busy bit on the caller's clock, the write-enable latch,
// Microwire with its enable/disable instructions and its ready line,
// addresses aliased modulo the part's size, the one-word register engine,
// a part that stops answering, and a store whose words live elsewhere.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "sim_eeprom.h"

namespace {

// The part's clock counts nanoseconds, so one millisecond is 1000000. Write times and Advance()
// calls share this unit.
const uint64_t kMillisecond = 1000000;

// The host side of the pins: every change is one step of the part.
class Host
{
public:
    // Host keeps only a pointer, so the part must outlive it and must not move while a test drives
    // it.
    Host(SimEeprom *part) : m_part(part) {}

    // Time moves here and nowhere else: shifting bits takes none. That is what lets a test place
    // itself one nanosecond before the end of a write. The part isn't stepped, so it learns the
    // new time at the next pin change or DataOut().
    void Advance(uint64_t nanoseconds) { m_now += nanoseconds; }
    uint64_t Now() const { return m_now; }
    // Asks for the line at the current time without stepping the part, so a line that changes with
    // time alone can be watched between pin changes.
    bool DataOut() const { return SimEepromDataOut(*m_part, m_now); }

    void Select() { Drive(true, false, false); }
    void Deselect() { Drive(false, false, false); }
    // Sends the lowest count bits of data, highest bit first, and drops the bits above them. Each
    // bit takes three steps: data set up with the clock low, clock high, clock low again with data
    // held, so data never changes on a clock edge. ShiftOut(6, 3) sends 1, 1, 0. count must not
    // exceed 32, the width of data.
    void ShiftOut(uint32_t data, uint32_t count)
    {
        for (uint32_t i = count; i-- > 0;) {
            const bool bit = ((data >> i) & 1u) != 0;
            Drive(m_select, false, bit);
            Drive(m_select, true, bit);
            Drive(m_select, false, bit);
        }
        // Leaves clock and data low, so a ShiftIn() that follows starts with a rising edge.
        Drive(m_select, false, false);
    }
    // Samples the data-out line while the clock is high, as the shared code does.
    uint32_t ShiftIn(uint32_t count)
    {
        // Collects bits highest first, so 1, 0, 1 gives 5. Each bit is the line's level returned
        // by the step that raises the clock; the low step after it prepares the next rising edge.
        uint32_t value = 0;
        for (uint32_t i = 0; i < count; i++) {
            const bool out = Drive(m_select, true, false);
            value = (value << 1) | (out ? 1u : 0u);
            Drive(m_select, false, false);
        }
        return value;
    }

private:
    // The select level is remembered here because the shift methods repeat it in every step.
    // Shifting therefore works within the transaction that Select() opened and neither opens nor
    // closes one.
    bool Drive(bool select, bool clock, bool dataIn)
    {
        m_select = select;
        return SimEepromStep(m_part, select, clock, dataIn, m_now);
    }

    SimEeprom *m_part;
    uint64_t m_now = 1000 * kMillisecond;
    bool m_select = false;
};

// ShiftOut() sends the high bit first, but the SPI part wants the low byte of a word first, so
// words are swapped on the way: 0x1234 goes out as 0x3412. The swap undoes itself, so reads use it
// too.
uint16_t Swap(uint32_t word) { return static_cast<uint16_t>(((word & 0xFF) << 8) | ((word >> 8) & 0xFF)); }

// ---- SPI transactions as the shared code sends them ----------------------------------
uint8_t SpiOpcode(const SimEeprom &part, uint8_t opcode, uint32_t word)
{
    // Eight address bits reach 256 bytes, which is 128 words. From word 128 on, the ninth bit of
    // the byte address travels in the opcode. Word 200 is byte 0x190: the wire carries 0x90 and
    // the opcode carries the 1. Parts with 16-bit addressing get the opcode unchanged.
    return part.params.addressBits == 8 && word >= 128 ? static_cast<uint8_t>(opcode | SIM_EEPROM_SPI_A8) : opcode;
}

// Reads count words in one transaction, sending the address once and relying on the part to step
// to the next byte by itself. SPI addresses count bytes, hence word * 2; ShiftOut() cuts the
// result to the part's address width.
std::vector<uint16_t> SpiRead(Host *host, const SimEeprom &part, uint32_t word, uint32_t count)
{
    host->Select();
    host->ShiftOut(SpiOpcode(part, SIM_EEPROM_SPI_READ, word), 8);
    host->ShiftOut(word * 2, part.params.addressBits);
    std::vector<uint16_t> words;
    for (uint32_t i = 0; i < count; i++) {
        words.push_back(Swap(host->ShiftIn(16)));
    }
    host->Deselect();
    return words;
}

// The enable is a transaction of its own, closed by Deselect() before the write opcode is sent.
// The latch drops after a write, so it is needed again before the next one.
void SpiWriteEnable(Host *host)
{
    host->Select();
    host->ShiftOut(SIM_EEPROM_SPI_WREN, 8);
    host->Deselect();
}

// One write transaction (the words must lie in one page unless a test wants
// them to wrap).
void SpiWrite(Host *host, const SimEeprom &part, uint32_t word, const std::vector<uint16_t> &words, bool enable = true)
{
    // Passing false sends the write with no enable before it, which is how the tests provoke a
    // refusal.
    if (enable) {
        SpiWriteEnable(host);
    }
    host->Select();
    host->ShiftOut(SpiOpcode(part, SIM_EEPROM_SPI_WRITE, word), 8);
    host->ShiftOut(word * 2, part.params.addressBits);
    for (uint16_t value : words) {
        host->ShiftOut(Swap(value), 16);
    }
    host->Deselect();
}

// Reads one status byte. It works while a write is in progress, when the part answers nothing
// else, so tests can call it without waiting first.
uint8_t SpiStatus(Host *host)
{
    host->Select();
    host->ShiftOut(SIM_EEPROM_SPI_RDSR, 8);
    const uint8_t status = static_cast<uint8_t>(host->ShiftIn(8));
    host->Deselect();
    return status;
}

// ---- Microwire transactions ------------------------------------------------------------
uint16_t MicrowireRead(Host *host, const SimEeprom &part, uint32_t word)
{
    host->Select();
    host->ShiftOut(SIM_EEPROM_MW_READ, 3);
    // Microwire addresses count words, so nothing is doubled here, and the data that follows comes
    // highest bit first without a byte swap.
    host->ShiftOut(word, part.params.addressBits);
    const uint16_t value = static_cast<uint16_t>(host->ShiftIn(16));
    host->Deselect();
    return value;
}

void MicrowireEnable(Host *host, const SimEeprom &part, bool enable)
{
    host->Select();
    host->ShiftOut(enable ? SIM_EEPROM_MW_EWEN : SIM_EEPROM_MW_EWDS, 5);
    // The five bits above take the place of the opcode and the top two address bits; zeros fill
    // the rest, so the instruction is as long as a read's opcode and address. With 6 address bits
    // that is 5 + 4 = 9 = 3 + 6.
    host->ShiftOut(0, part.params.addressBits - 2);
    host->Deselect();
}

// A word write; the part is selected again afterwards, so that its ready
// line can be polled, and left selected.
void MicrowireWrite(Host *host, const SimEeprom &part, uint32_t word, uint16_t value)
{
    host->Select();
    host->ShiftOut(SIM_EEPROM_MW_WRITE, 3);
    host->ShiftOut(word, part.params.addressBits);
    host->ShiftOut(value, 16);
    host->Deselect();
    // Callers must deselect before their next instruction. Otherwise the next Select() would
    // change nothing on the pins and the new bits would run on in this selection.
    host->Select();
}

std::vector<uint16_t> Pattern(uint32_t count)
{
    std::vector<uint16_t> words(count);
    for (uint32_t i = 0; i < count; i++) {
        // Word 5 holds 0x1023, for example. Because 7 is odd, the values don't repeat within 65536
        // words even after the cast wraps them, so a read that hits the wrong word of a test part
        // shows up as a wrong value.
        words[i] = static_cast<uint16_t>(0x1000 + i * 7);
    }
    return words;
}

// Builds a part filled with Pattern(words). With the default write time of 0 a write is over at
// once, so tests that don't study the busy state need not advance the clock.
SimEeprom MakePart(SimEepromKind kind, uint32_t addressBits, uint32_t words, uint32_t pageBytes = 8,
                   uint64_t writeNanoseconds = 0)
{
    SimEeprom part;
    SimEepromParams params;
    params.kind = kind;
    params.addressBits = addressBits;
    params.pageBytes = pageBytes;
    params.writeNanoseconds = writeNanoseconds;
    // A refused shape fails the calling test here but doesn't stop it; the part is returned all
    // the same.
    EXPECT_TRUE(SimEepromInit(&part, params, words, Pattern(words)));
    return part;
}

// ---- SPI ---------------------------------------------------------------------------------
struct SpiShape {
    const char *name;
    uint32_t addressBits;
    uint32_t words;
    uint32_t pageBytes;
};
// The first shape needs the address bit in the opcode, since 256 words are 512 bytes. The second
// has far more words than 8-bit addressing reaches, and the third is small enough that most of the
// probed words don't exist.
const SpiShape kSpiShapes[] = {
    {"8-bit addressing, 256 words", 8, 256, 8},
    {"16-bit addressing, 16K words", 16, 16384, 32},
    {"16-bit addressing, 64 words", 16, 64, 32},
};

TEST(SimEepromSpi, ReadsAndWritesEveryRegionOfEachAddressing)
{
    for (const SpiShape &shape : kSpiShapes) {
        SCOPED_TRACE(shape.name);
        SimEeprom part = MakePart(SIM_EEPROM_SPI, shape.addressBits, shape.words, shape.pageBytes);
        Host host(&part);
        const std::vector<uint16_t> pattern = Pattern(shape.words);
        // The set drops duplicates, and the test needs that: in the 64-word shape the last word is
        // 63 again, and a second visit would expect the original pattern but find the 0xC03F
        // written by the first.
        for (uint32_t word : std::set<uint32_t>{0u, 1u, 63u, 127u, 128u, 129u, 200u, shape.words - 1}) {
            // Words past the end are skipped because they would alias: word 127 of a 64-word part
            // is word 63.
            if (word >= shape.words) {
                continue;
            }
            SCOPED_TRACE("word " + std::to_string(word));
            EXPECT_EQ(pattern[word], SpiRead(&host, part, word, 1)[0]);
            SpiWrite(&host, part, word, {static_cast<uint16_t>(0xC000 | word)});
            EXPECT_EQ(0xC000 | word, SpiRead(&host, part, word, 1)[0]);
            // Reading the store bypasses the pins, so a write and a read that are wrong in the
            // same way can't hide each other. It matters most for word 16383, whose new value
            // 0xFFFF is also what an unanswered read gives.
            EXPECT_EQ(0xC000 | word, SimEepromWordsRead(part.store, word)) << "the store holds the word written";
        }
        EXPECT_EQ(0u, part.refusedWrites);
    }
}

TEST(SimEepromSpi, EightBitPartTakesAddressBitEightFromTheOpcode)
{
    SimEeprom part = MakePart(SIM_EEPROM_SPI, 8, 256);
    Host host(&part);
    struct Case {
        const char *name;
        uint8_t opcode;
        uint32_t wireAddress;
        uint32_t word;
    };
    const Case cases[] = {
        {"0x0B at byte 0 is word 128", 0x0B, 0x00, 128},
        {"0x03 at byte 0 is word 0", 0x03, 0x00, 0},
        {"0x0B at byte 0xFE is word 255", 0x0B, 0xFE, 255},
        {"0x03 at byte 0xFE is word 127", 0x03, 0xFE, 127},
    };
    // Opcode and address are sent raw, not through SpiOpcode(), so the part's own decoding is
    // tested. Opcode 0x0B with 0xFE means byte 0x1FE, which is 510, so word 255.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        host.Select();
        host.ShiftOut(c.opcode, 8);
        host.ShiftOut(c.wireAddress, 8);
        EXPECT_EQ(Pattern(256)[c.word], Swap(host.ShiftIn(16)));
        host.Deselect();
    }
    // A 16-bit part has no such bit: 0x0B is no opcode of it.
    SimEeprom wide = MakePart(SIM_EEPROM_SPI, 16, 256, 32);
    Host wideHost(&wide);
    wideHost.Select();
    wideHost.ShiftOut(0x0B, 8);
    wideHost.ShiftOut(0, 16);
    // An opcode the part doesn't know leaves the line high, so the read gives all ones instead of
    // word 0 or word 128.
    EXPECT_EQ(0xFFFFu, wideHost.ShiftIn(16));
    wideHost.Deselect();
}

TEST(SimEepromSpi, SendsTheLowByteOfEachWordFirstAndReadsOnAcrossWords)
{
    SimEeprom part = MakePart(SIM_EEPROM_SPI, 16, 64, 32);
    // Writing to the store directly needs no write enable and no transaction.
    SimEepromWordsWrite(&part.store, 5, 0x1234);
    SimEepromWordsWrite(&part.store, 6, 0xABCD);
    SimEepromWordsWrite(&part.store, 63, 0x5A5A);
    Host host(&part);
    host.Select();
    host.ShiftOut(SIM_EEPROM_SPI_READ, 8);
    // Byte address 10 is word 5. The four byte reads below stay in one transaction and cross from
    // word 5 into word 6.
    host.ShiftOut(10, 16);
    EXPECT_EQ(0x34u, host.ShiftIn(8));
    EXPECT_EQ(0x12u, host.ShiftIn(8));
    EXPECT_EQ(0xCDu, host.ShiftIn(8));
    EXPECT_EQ(0xABu, host.ShiftIn(8));
    host.Deselect();
    // A read that runs past the last word goes on at word 0.
    EXPECT_EQ((std::vector<uint16_t>{0x5A5A, Pattern(64)[0]}), SpiRead(&host, part, 63, 2));
}

TEST(SimEepromSpi, PageWriteWrapsInsideItsPage)
{
    struct Case {
        const char *name;
        uint32_t pageBytes;
        uint32_t firstWord;
        uint32_t count;
        std::vector<uint32_t> landed; // word each data word lands in, in order
    };
    // An 8-byte page holds four words, so a write from word 2 fills 2 and 3 and then goes back to
    // 0 and 1. Five words from word 7 use the page 4 to 7 and come round to 7 again: it ends with
    // the fifth value, 0xD004, and the first is lost. A 32-byte page holds 16 words, so word 31 is
    // followed by 16.
    const Case cases[] = {
        {"8-byte page from word 2", 8, 2, 4, {2, 3, 0, 1}},
        {"8-byte page from word 5", 8, 5, 3, {5, 6, 7}},
        {"8-byte page from word 7, five words", 8, 7, 5, {7, 4, 5, 6, 7}},
        {"32-byte page from word 30", 32, 30, 4, {30, 31, 16, 17}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SimEeprom part = MakePart(SIM_EEPROM_SPI, 16, 64, c.pageBytes);
        Host host(&part);
        std::vector<uint16_t> data;
        for (uint32_t i = 0; i < c.count; i++) {
            data.push_back(static_cast<uint16_t>(0xD000 + i));
        }
        SpiWrite(&host, part, c.firstWord, data);
        std::map<uint32_t, uint16_t> expected;
        for (uint32_t i = 0; i < c.count; i++) {
            expected[c.landed[i]] = data[i]; // a later byte overwrites an earlier one
        }
        const std::vector<uint16_t> before = Pattern(64);
        // The whole part is compared, not just the words written, so data that ran on into the
        // next page would be caught as well.
        for (uint32_t word = 0; word < 64; word++) {
            SCOPED_TRACE("word " + std::to_string(word));
            const auto found = expected.find(word);
            EXPECT_EQ(found != expected.end() ? found->second : before[word], SimEepromWordsRead(part.store, word));
        }
    }
}

TEST(SimEepromSpi, StatusIsBusyForTheWriteTimeOnTheCallersClock)
{
    SimEeprom part = MakePart(SIM_EEPROM_SPI, 8, 256, 8, 5 * kMillisecond);
    Host host(&part);
    EXPECT_EQ(0u, SpiStatus(&host));
    SpiWriteEnable(&host);
    EXPECT_EQ(SIM_EEPROM_SPI_STATUS_WEL, SpiStatus(&host));
    // The write is spelled out here so that it uses the latch just seen in the status; the status
    // read in between must not have dropped it. Byte address 8 is word 4.
    host.Select();
    host.ShiftOut(SIM_EEPROM_SPI_WRITE, 8);
    host.ShiftOut(8, 8);
    host.ShiftOut(Swap(0x4242), 16);
    host.Deselect();
    EXPECT_EQ(SIM_EEPROM_SPI_STATUS_BUSY, SpiStatus(&host)) << "busy, and the latch dropped with the write";
    // While busy the part answers its status register only.
    EXPECT_EQ(0xFFFFu, SpiRead(&host, part, 4, 1)[0]);
    // The helper sends an enable and then a write, both while the part is busy. Only the write
    // counts as refused, hence 1 and not 2.
    SpiWrite(&host, part, 9, {0x1111});
    EXPECT_EQ(1u, part.refusedWrites);
    // The transactions since the write took no time, so this is exactly one nanosecond before its
    // end. One more and the part is ready: the end of the write time itself no longer counts as
    // busy.
    host.Advance(5 * kMillisecond - 1);
    EXPECT_EQ(SIM_EEPROM_SPI_STATUS_BUSY, SpiStatus(&host));
    host.Advance(1);
    EXPECT_EQ(0u, SpiStatus(&host));
    EXPECT_EQ(0x4242u, SpiRead(&host, part, 4, 1)[0]);
    EXPECT_EQ(Pattern(256)[9], SpiRead(&host, part, 9, 1)[0]) << "the write sent while busy did not land";
    // The status can be read again and again in one transaction, as the busy poll does.
    SpiWrite(&host, part, 9, {0x2222});
    // One opcode is followed by two status bytes with the write time passing between them. The
    // second must show the new state, so the part can't answer with a status kept from the start
    // of the transaction.
    host.Select();
    host.ShiftOut(SIM_EEPROM_SPI_RDSR, 8);
    EXPECT_EQ(SIM_EEPROM_SPI_STATUS_BUSY, host.ShiftIn(8));
    host.Advance(5 * kMillisecond);
    EXPECT_EQ(0u, host.ShiftIn(8));
    host.Deselect();
}

TEST(SimEepromWriteEnable, WritesWithoutTheEnableAreRefused)
{
    struct Case {
        const char *name;
        SimEepromKind kind;
        uint32_t addressBits;
    };
    const Case cases[] = {
        {"SPI 8-bit", SIM_EEPROM_SPI, 8},
        {"SPI 16-bit", SIM_EEPROM_SPI, 16},
        {"Microwire 6-bit", SIM_EEPROM_MICROWIRE, 6},
        {"Microwire 8-bit", SIM_EEPROM_MICROWIRE, 8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SimEeprom part = MakePart(c.kind, c.addressBits, 64, 32);
        Host host(&part);
        const uint16_t original = Pattern(64)[3];
        if (c.kind == SIM_EEPROM_SPI) {
            SpiWrite(&host, part, 3, {0x7777}, false);
            EXPECT_EQ(original, SimEepromWordsRead(part.store, 3)) << "no WREN";
            SpiWrite(&host, part, 3, {0x7777});
            EXPECT_EQ(0x7777u, SimEepromWordsRead(part.store, 3)) << "after WREN";
            SpiWrite(&host, part, 3, {0x8888}, false);
            EXPECT_EQ(0x7777u, SimEepromWordsRead(part.store, 3)) << "the latch dropped after the write";
        } else {
            MicrowireWrite(&host, part, 3, 0x7777);
            // MicrowireWrite() leaves the part selected, so each call in this test is followed by
            // a Deselect().
            host.Deselect();
            EXPECT_EQ(original, SimEepromWordsRead(part.store, 3)) << "no EWEN";
            MicrowireEnable(&host, part, true);
            MicrowireWrite(&host, part, 3, 0x7777);
            host.Deselect();
            // No second enable is sent before this write. That is the difference from SPI, where
            // the latch covers one write only.
            MicrowireWrite(&host, part, 4, 0x7778);
            host.Deselect();
            EXPECT_EQ(0x7777u, SimEepromWordsRead(part.store, 3)) << "after EWEN";
            EXPECT_EQ(0x7778u, SimEepromWordsRead(part.store, 4)) << "EWEN holds for every write until EWDS";
            MicrowireEnable(&host, part, false);
            MicrowireWrite(&host, part, 3, 0x8888);
            host.Deselect();
            EXPECT_EQ(0x7777u, SimEepromWordsRead(part.store, 3)) << "after EWDS";
        }
        // Both branches provoke two refusals: SPI with its first and third write, Microwire with
        // the write before EWEN and the one after EWDS.
        EXPECT_EQ(2u, part.refusedWrites);
    }
}

// ---- Microwire ---------------------------------------------------------------------------
TEST(SimEepromMicrowire, ReadsAndWritesWithEachAddressWidth)
{
    for (uint32_t addressBits : {6u, 8u}) {
        SCOPED_TRACE(std::to_string(addressBits) + " address bits");
        const uint32_t words = 1u << addressBits;
        SimEeprom part = MakePart(SIM_EEPROM_MICROWIRE, addressBits, words);
        Host host(&part);
        // One enable serves all the writes of the loop.
        MicrowireEnable(&host, part, true);
        // With 6 address bits 0x3F is also the last word, and the set keeps it once; a second
        // visit would find the value already changed. Word 0x80 exists only with 8 address bits.
        for (uint32_t word : std::set<uint32_t>{0u, 1u, 0x3Fu, 0x80u, words - 1}) {
            if (word >= words) {
                continue;
            }
            SCOPED_TRACE("word " + std::to_string(word));
            EXPECT_EQ(Pattern(words)[word], MicrowireRead(&host, part, word));
            MicrowireWrite(&host, part, word, static_cast<uint16_t>(0xB000 | word));
            EXPECT_TRUE(host.DataOut()) << "ready at once without a write time";
            host.Deselect();
            EXPECT_EQ(0xB000 | word, MicrowireRead(&host, part, word));
        }
    }
}

TEST(SimEepromMicrowire, DataOutTurnsReadyWhenTheWriteTimeIsOver)
{
    SimEeprom part = MakePart(SIM_EEPROM_MICROWIRE, 6, 64, 8, 3 * kMillisecond);
    Host host(&part);
    MicrowireEnable(&host, part, true);
    MicrowireWrite(&host, part, 10, 0x1357);
    EXPECT_FALSE(host.DataOut()) << "busy right after the write";
    host.Advance(3 * kMillisecond - 1);
    EXPECT_FALSE(host.DataOut());
    host.Advance(1);
    // Only the clock has moved since the last check, so the line's level must be worked out from
    // the time asked for and not just at pin steps.
    EXPECT_TRUE(host.DataOut()) << "ready without any pin change";
    host.Deselect();
    EXPECT_EQ(0x1357u, MicrowireRead(&host, part, 10));
    // A write sent while the part is busy is refused.
    MicrowireWrite(&host, part, 11, 0x2468);
    // This write to word 11 is accepted and starts a new busy period. With the clock standing
    // still, the write to word 12 falls into it. EWEN still holds, so being busy is the only
    // reason for the refusal.
    host.Deselect();
    MicrowireWrite(&host, part, 12, 0x2469);
    host.Deselect();
    EXPECT_EQ(Pattern(64)[12], SimEepromWordsRead(part.store, 12));
    EXPECT_EQ(1u, part.refusedWrites);
}

// ---- Aliasing ----------------------------------------------------------------------------
TEST(SimEepromAliasing, AddressesBeyondThePartWrapToItsStart)
{
    struct Case {
        const char *name;
        SimEepromKind kind;
        uint32_t addressBits;
        uint32_t words;
    };
    const Case cases[] = {
        {"64-word Microwire part with 8 address bits", SIM_EEPROM_MICROWIRE, 8, 64},
        {"64-word SPI part with 8 address bits", SIM_EEPROM_SPI, 8, 64},
        {"256-word SPI part with 16 address bits", SIM_EEPROM_SPI, 16, 256},
        {"1K-word SPI part with 16 address bits", SIM_EEPROM_SPI, 16, 1024},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SimEeprom part = MakePart(c.kind, c.addressBits, c.words, 32);
        Host host(&part);
        const bool spi = c.kind == SIM_EEPROM_SPI;
        auto read = [&](uint32_t word) {
            return spi ? SpiRead(&host, part, word, 1)[0] : MicrowireRead(&host, part, word);
        };
        // The address sent still fits the part's address bits; it is the part that reduces it.
        // Word 64 of a 64-word part is 64 modulo 64, so word 0.
        EXPECT_EQ(Pattern(c.words)[0], read(c.words)) << "word N reads word 0";
        EXPECT_EQ(Pattern(c.words)[5], read(c.words + 5));
        // The size probe: a pattern written at the last word of a larger
        // assumed size shows at the part's own last word.
        const uint32_t probe = (spi && c.addressBits == 8 ? 256 : (1u << (c.addressBits - (spi ? 1 : 0)))) - 1;
        // The probe is the highest word the addressing can name: 255 for 8-bit SPI, whose opcode
        // adds a bit, 32767 for 16-bit SPI, whose addresses count bytes, and 255 for 8-bit
        // Microwire. Since sizes are powers of two, it falls on the part's last word: 32767 modulo
        // 1024 is 1023.
        if (spi) {
            SpiWrite(&host, part, probe, {0xA5A5});
        } else {
            MicrowireEnable(&host, part, true);
            MicrowireWrite(&host, part, probe, 0xA5A5);
            host.Deselect();
        }
        EXPECT_EQ(0xA5A5u, SimEepromWordsRead(part.store, c.words - 1));
        EXPECT_EQ(0xA5A5u, read(c.words - 1));
    }
}

// ---- Word engine -------------------------------------------------------------------------
const SimEepromEngineLayout kEngine = {0, 1, 2, 0x3FFF, 16};

TEST(SimEepromEngine, WriteThenReadRoundTrip)
{
    SimEeprom part = MakePart(SIM_EEPROM_SPI, 8, 256);
    struct Case {
        uint32_t word;
        uint16_t value;
        uint32_t landed;
    };
    // The last case names word 263, beyond the 256 words of the part, and lands in word 7.
    const Case cases[] = {{0, 0x1234, 0}, {0x3F, 0xBABA, 0x3F}, {255, 0xFFFE, 255}, {256 + 7, 0x0707, 7}};
    for (const Case &c : cases) {
        SCOPED_TRACE("word " + std::to_string(c.word));
        // The register carries the data from bit 16, the word address from bit 2, done in bit 1
        // and start in bit 0. Word 0x3F with 0xBABA is 0xBABA00FD, and comes back as 0xBABA00FF.
        // The engine needs no write enable: none is sent in this test.
        const uint32_t write = static_cast<uint32_t>(c.value) << 16 | c.word << 2 | 1;
        const uint32_t written = SimEepromEngineWrite(&part, kEngine, write);
        EXPECT_EQ(write | 2u, written) << "done set";
        EXPECT_EQ(c.value, SimEepromWordsRead(part.store, c.landed));
        const uint32_t read = SimEepromEngineRead(&part, kEngine, c.word << 2 | 1);
        EXPECT_EQ(2u, read & 2u);
        EXPECT_EQ(c.value, read >> 16);
        // The mask 0xFFFD leaves out the done bit. For word 263 the field still says 263, although
        // the data came from word 7.
        EXPECT_EQ(c.word << 2 | 1, read & 0xFFFDu) << "the address field reads back as written";
    }
    // Without the start bit nothing happens.
    EXPECT_EQ(0x5u << 2, SimEepromEngineRead(&part, kEngine, 0x5u << 2 | 2));
    // A command without start comes back as it was, with no done bit. The read above also shows
    // that a done bit passed in is cleared: 0x16 returns as 0x14.
    EXPECT_EQ(0x9999u << 16 | 0x5u << 2, SimEepromEngineWrite(&part, kEngine, 0x9999u << 16 | 0x5u << 2));
    EXPECT_NE(0x9999u, SimEepromWordsRead(part.store, 5));
}

// ---- A part that stops answering ---------------------------------------------------------
TEST(SimEepromFault, APartThatStopsAnsweringExecutesNothing)
{
    struct Case {
        const char *name;
        SimEepromKind kind;
        SimEepromFault fault;
        uint32_t readBack;
    };
    const Case cases[] = {
        {"SPI stuck high", SIM_EEPROM_SPI, SIM_EEPROM_STUCK_HIGH, 0xFFFF},
        {"SPI stuck low", SIM_EEPROM_SPI, SIM_EEPROM_STUCK_LOW, 0x0000},
        {"Microwire stuck high", SIM_EEPROM_MICROWIRE, SIM_EEPROM_STUCK_HIGH, 0xFFFF},
        {"Microwire stuck low", SIM_EEPROM_MICROWIRE, SIM_EEPROM_STUCK_LOW, 0x0000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SimEeprom part = MakePart(c.kind, 8, 256);
        // The fault is set after the part was filled, so the pattern is in the store and can be
        // compared while the pins give nothing useful.
        part.fault = c.fault;
        Host host(&part);
        if (c.kind == SIM_EEPROM_SPI) {
            EXPECT_EQ(c.fault == SIM_EEPROM_STUCK_HIGH ? 0xFFu : 0u, SpiStatus(&host))
                << "stuck high reads as busy for ever";
            EXPECT_EQ(c.readBack, SpiRead(&host, part, 1, 1)[0]);
            SpiWrite(&host, part, 1, {0x4444});
        } else {
            EXPECT_EQ(c.readBack, MicrowireRead(&host, part, 1));
            MicrowireEnable(&host, part, true);
            MicrowireWrite(&host, part, 1, 0x4444);
            // A line stuck high looks like a finished write although nothing was stored, so the
            // ready line alone doesn't prove that a write landed.
            EXPECT_EQ(c.fault == SIM_EEPROM_STUCK_HIGH, host.DataOut()) << "stuck low is never ready";
            host.Deselect();
        }
        EXPECT_EQ(Pattern(256)[1], SimEepromWordsRead(part.store, 1));
        const uint32_t read = SimEepromEngineRead(&part, kEngine, 1u << 2 | 1);
        EXPECT_EQ(0u, read & 2u) << "the engine never completes";
        EXPECT_EQ(0u, SimEepromEngineWrite(&part, kEngine, 0x4444u << 16 | 1u << 2 | 1) & 2u);
        EXPECT_EQ(Pattern(256)[1], SimEepromWordsRead(part.store, 1));
        // Answering again, the part works as before.
        part.fault = SIM_EEPROM_ANSWERS;
        // The contents outlast the fault: the word still has its first value after the attempts
        // over the pins and through the engine.
        EXPECT_EQ(Pattern(256)[1],
                  c.kind == SIM_EEPROM_SPI ? SpiRead(&host, part, 1, 1)[0] : MicrowireRead(&host, part, 1));
    }
}

// The page gate decides each SPI page write as it is programmed: the Nth of
// a sequence lands, is dropped, or lands with the part going silent after
// it; the writes before it land either way.
struct GateScript {
    // Counts the calls of the gate. nth counts from 1, so with its default of 0 no write is
    // singled out.
    uint32_t asked = 0;
    uint32_t nth = 0;
    SimEepromPageWrite fate = SIM_EEPROM_PAGE_LANDS;
};

SimEepromPageWrite ScriptedFate(void *context)
{
    auto *script = static_cast<GateScript *>(context);
    // The counter is raised before the comparison, so the first write is number 1. The part hands
    // back the context pointer set by the test, so the script must live as long as the part is
    // written to.
    return ++script->asked == script->nth ? script->fate : SIM_EEPROM_PAGE_LANDS;
}

TEST(SimEepromFault, PageGateDropsOrCutsTheNthPageWrite)
{
    const struct {
        const char *name;
        SimEepromPageWrite fate;
        bool thirdLands;
        bool silentAfter;
    } cases[] = {
        {"every write lands", SIM_EEPROM_PAGE_LANDS, true, false},
        {"the third is dropped", SIM_EEPROM_PAGE_DROPPED, false, false},
        {"the third lands, then the part is silent", SIM_EEPROM_PAGE_LANDS_THEN_SILENT, true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SimEeprom part = MakePart(SIM_EEPROM_SPI, 16, 1024, 32);
        GateScript script;
        script.nth = 3;
        script.fate = c.fate;
        part.pageGate = ScriptedFate;
        part.pageGateContext = &script;
        Host host(&part);
        for (uint32_t page = 0; page < 4; page++) {
            // A page is 32 bytes, so page * 16 is its first word. The two words go out in one
            // transaction, and the gate is asked once for both.
            SpiWrite(&host, part, page * 16, {static_cast<uint16_t>(0xA000 + page), static_cast<uint16_t>(0xB000 + page)});
        }
        EXPECT_EQ(c.silentAfter ? 3u : 4u, script.asked) << "a silent part programs nothing more";
        for (uint32_t page = 0; page < 4; page++) {
            SCOPED_TRACE("page " + std::to_string(page));
            // Page 2 is the third write. When it is dropped, pages 0, 1 and 3 land; when the part
            // goes silent after it, pages 0, 1 and 2 do.
            const bool lands = page < 2 || (page == 2 && c.thirdLands) || (page == 3 && !c.silentAfter);
            const std::vector<uint16_t> pattern = Pattern(1024);
            EXPECT_EQ(lands ? 0xA000 + page : pattern[page * 16], SimEepromWordsRead(part.store, page * 16));
            EXPECT_EQ(lands ? 0xB000 + page : pattern[page * 16 + 1], SimEepromWordsRead(part.store, page * 16 + 1));
        }
        EXPECT_EQ(c.silentAfter ? 0xFFu : 0u, SpiStatus(&host)) << "silent: busy for ever";
        // Neither a write dropped by the gate nor one sent to a silent part counts as refused.
        EXPECT_EQ(0u, part.refusedWrites);
    }
}

// ---- Store -------------------------------------------------------------------------------
TEST(SimEepromStore, ChecksumWordAndBackedWords)
{
    SimEepromWords store;
    std::vector<uint16_t> words(64, 0);
    words[0] = 0x1234; // words 0x00-0x3E add up to 0x1234
    ASSERT_TRUE(SimEepromWordsInit(&store, 64, words));
    // The checksum word is whatever brings the sum of words 0x00 to 0x3F to 0xBABA in 16 bits:
    // 0xBABA - 0x1234 = 0xA886.
    SimEepromSetChecksum(&store, 0x3F, 0xBABA);
    EXPECT_EQ(0xA886u, SimEepromWordsRead(store, 0x3F));
    EXPECT_FALSE(SimEepromWordsInit(&store, 100, words)) << "not a power of two";
    EXPECT_EQ(64u, SimEepromWordCount(store)) << "a refused size leaves the store as it was";

    // A store whose words live elsewhere reads and writes them there, so a
    // change made behind the model's back is seen at once.
    std::map<uint32_t, uint16_t> outside;
    // The functions capture nothing and reach the map through the context pointer, so the map must
    // outlive the part. An address not in the map reads 0xFFFF.
    const SimEepromBacking backing = {
        [](void *context, uint32_t address) -> uint16_t {
            auto *map = static_cast<std::map<uint32_t, uint16_t> *>(context);
            const auto found = map->find(address);
            return found != map->end() ? found->second : 0xFFFF;
        },
        [](void *context, uint32_t address, uint16_t value) {
            (*static_cast<std::map<uint32_t, uint16_t> *>(context))[address] = value;
        },
    };
    SimEeprom part;
    SimEepromParams params;
    params.kind = SIM_EEPROM_SPI;
    params.addressBits = 16;
    params.pageBytes = 32;
    ASSERT_TRUE(SimEepromInitBacked(&part, params, 128, &backing, &outside));
    Host host(&part);
    SpiWrite(&host, part, 130, {0x6543});
    EXPECT_EQ(0x6543u, outside[2]) << "reduced modulo the size before it reaches the backing";
    outside[9] = 0x0BAD;
    EXPECT_EQ(0x0BADu, SpiRead(&host, part, 9, 1)[0]);
    EXPECT_EQ(2u, part.store.writes) << "the two bytes of the word";
}

TEST(SimEepromStore, RefusesPartsItCannotModel)
{
    struct Case {
        const char *name;
        SimEepromKind kind;
        uint32_t addressBits;
        uint32_t pageBytes;
        uint32_t words;
    };
    // Each case breaks one rule, so a refusal can be traced to it. The limits depend on the kind:
    // 6 address bits are fine for Microwire but not for SPI, and 16 the other way round.
    const Case cases[] = {
        {"no kind", SIM_EEPROM_NONE, 8, 8, 64},
        {"SPI with 6 address bits", SIM_EEPROM_SPI, 6, 8, 64},
        {"SPI page not a power of two", SIM_EEPROM_SPI, 8, 12, 64},
        {"Microwire with 16 address bits", SIM_EEPROM_MICROWIRE, 16, 8, 64},
        {"size not a power of two", SIM_EEPROM_MICROWIRE, 6, 8, 48},
        {"no words", SIM_EEPROM_SPI, 16, 32, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SimEeprom part;
        SimEepromParams params;
        params.kind = c.kind;
        params.addressBits = c.addressBits;
        params.pageBytes = c.pageBytes;
        EXPECT_FALSE(SimEepromInit(&part, params, c.words, {}));
        // A new part has no kind, so a refused one must still have none. In the first case the
        // kind asked for is none as well, and there only the returned false tells.
        EXPECT_EQ(SIM_EEPROM_NONE, part.params.kind) << "the part is untouched";
    }
}

} // namespace
