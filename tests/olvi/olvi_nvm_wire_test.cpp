// The 1-gigabit shared code's EEPROM protocols against a part decoded from
// the EEPROM control register's pins: what the SPI and Microwire routines
// put on the wire (opcodes, the ninth address bit, byte and word addresses,
// page splits, enable and disable), the words that arrive, ownership of the
// interface on every path, parts that stop answering, and the EEPROM read
// register with its poll limit and the Q73 address check.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "debug_capture.h"
#include "fumo_api.h"
#include "fumo_nvm.h"
#include "kepdebugcategories.h"
#include "olvi_eeprom_wire.h"
#include "sim_control.h"

namespace {

// The virtual clock lets tests measure delays exactly and run through waits of several seconds,
// such as the page settle delays, in simulated time.
class OlviNvmWireTest : public ::testing::Test {
protected:
    void SetUp() override { SimClockUseVirtual(true); }
    void TearDown() override { SimClockUseVirtual(false); }
};

using NvmRoutine = int32_t (*)(fumo_hw *, uint16_t, uint16_t, uint16_t *);

// Formats a word as the driver's debug messages print it, four upper-case digits with leading
// zeros, so 0x33 becomes 0033.
std::string Hex4(uint16_t Value)
{
    char text[8];
    std::snprintf(text, sizeof(text), "%04X", Value);
    return text;
}

// Each step adds one to both bytes, so neighbouring words differ in both halves: from 0x1234 come
// 0x1335 and 0x1436. The odd step keeps the words distinct over any part used here, which makes a
// shifted address visible.
std::vector<uint16_t> Pattern(uint32_t Words, uint16_t Seed)
{
    std::vector<uint16_t> words(Words);
    for (uint32_t i = 0; i < Words; i++) {
        words[i] = static_cast<uint16_t>(Seed + 0x0101 * i);
    }
    return words;
}

// ---- Parameter check ---------------------------------------------------------------------

TEST_F(OlviNvmWireTest, RequestsOutsideTheNvmAreRefusedBeforeAnyRegisterAccess)
{
    struct Routine {
        const char *Name;
        NvmRoutine Run;
        OlviWireKind Kind;
        uint32_t AddressBits;
    };
    const Routine routines[] = {
        {"fumo_read_nvm_spi", fumo_read_nvm_spi, OlviWireKind::Spi, 16},
        {"fumo_write_nvm_spi", fumo_write_nvm_spi, OlviWireKind::Spi, 16},
        {"fumo_read_nvm_microwire", fumo_read_nvm_microwire, OlviWireKind::Microwire, 6},
        {"fumo_write_nvm_microwire", fumo_write_nvm_microwire, OlviWireKind::Microwire, 6},
        {"fumo_read_nvm_eerd", fumo_read_nvm_eerd, OlviWireKind::Spi, 16},
    };
    struct Request {
        const char *Name;
        uint16_t Offset;
        uint16_t Words;
    };
    // A 64-word part.
    const Request requests[] = {
        {"no words", 0, 0},
        {"offset at the size", 64, 1},
        {"offset far beyond", 0xFFFF, 1},
        {"one word past the end", 60, 5},
        {"count larger than the part", 0, 65},
    };
    for (const Routine &r : routines) {
        for (const Request &q : requests) {
            SCOPED_TRACE(std::string(r.Name) + ": " + q.Name);
            // A new part for each request keeps the access count at zero before the call.
            OlviEepromWire part(r.Kind, r.AddressBits, 64);
            DebugCapture debug(KEP_DEBUG_SHARED_CODE);
            // Larger than the longest request of 65 words, so a routine that wrongly accepted it
            // would still stay inside the array and fail on the checks below.
            uint16_t data[80] = {};
            EXPECT_EQ(FUMO_ERR_NVM, r.Run(&part.Hw(), q.Offset, q.Words, data));
            // The bounds check has to come before the interface is acquired. Even a request and
            // its release would count as accesses here.
            EXPECT_EQ(0u, part.Accesses());
            // Each routine reports under its own name, so a message from a shared helper would not
            // match.
            EXPECT_NE(std::string::npos, debug.Text().find(std::string(r.Name) + ": nvm parameter(s) out of bounds\n"));
        }
        SCOPED_TRACE(std::string(r.Name) + ": the last words are in bounds");
        OlviEepromWire part(r.Kind, r.AddressBits, 64);
        uint16_t data[4] = {};
        // 60 + 4 is exactly 64, the largest request the check may let through. One word more is
        // refused above.
        EXPECT_EQ(FUMO_SUCCESS, r.Run(&part.Hw(), 60, 4, data));
    }
}

// ---- SPI ------------------------------------------------------------------------------------

TEST_F(OlviNvmWireTest, SpiReadsPutTheOpcodeAndByteAddressOnTheWire)
{
    struct Case {
        const char *Name;
        uint32_t AddressBits;
        uint32_t PartWords;
        uint16_t Offset;
        uint16_t Words;
        // The whole opcode byte as seen on the wire. On a part with 8 address bits it also carries
        // the ninth address bit, so 0x03 turns into 0x0B from word 128 on.
        uint32_t Opcode;
        // SPI parts count in bytes, so this is twice the word offset, less what went into the
        // opcode: word 200 is byte 0x190, sent as opcode 0x0B and address 0x90.
        uint32_t WireAddress;
    };
    const Case cases[] = {
        {"8 address bits, low words", 8, 256, 5, 3, 0x03, 0x0A},
        {"8 address bits, word 127", 8, 256, 127, 1, 0x03, 0xFE},
        {"8 address bits, word 128: ninth bit in the opcode", 8, 256, 128, 1, 0x0B, 0x00},
        {"8 address bits, word 200", 8, 256, 200, 2, 0x0B, 0x90},
        {"16 address bits, word 128", 16, 16384, 128, 1, 0x03, 0x100},
        {"16 address bits, high words", 16, 16384, 0x3FF0, 16, 0x03, 0x7FE0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        OlviEepromWire part(OlviWireKind::Spi, c.AddressBits, c.PartWords);
        // A different value in each word ties the data to the address: a dropped ninth bit would
        // bring back the word 128 places lower.
        part.Store() = Pattern(c.PartWords, 0x1234);
        std::vector<uint16_t> data(c.Words, 0);
        ASSERT_EQ(FUMO_SUCCESS, fumo_read_nvm_spi(&part.Hw(), c.Offset, c.Words, data.data()));
        for (uint16_t i = 0; i < c.Words; i++) {
            EXPECT_EQ(part.Store()[c.Offset + i], data[i]) << "word " << (c.Offset + i);
        }
        // Exactly one read frame is expected however many words are asked for, because an SPI part
        // moves on to the next address by itself while it stays selected.
        const std::vector<OlviWireFrame> reads = part.FramesWith(c.Opcode);
        ASSERT_EQ(1u, reads.size());
        EXPECT_EQ(c.WireAddress, reads[0].Address);
        // Checks the number of address bits clocked, since a wrong width would shift the data that
        // follows even if the address value looked right.
        EXPECT_EQ(c.AddressBits, reads[0].AddressBitsSeen);
        EXPECT_FALSE(part.Requested()) << "the request is withdrawn";
    }
}

TEST_F(OlviNvmWireTest, SpiWritesGoPageByPageEachUnderWriteEnableAndFollowedByTheSettleDelay)
{
    // 40 words from word 30 on a part with 32-byte pages: 2, 16, 16 and 6 words.
    OlviEepromWire part(OlviWireKind::Spi, 16, 16384);
    // In milliseconds, so each page costs one simulated second. That is large enough to count the
    // delays in the elapsed time.
    part.Hw().nvm.semaphore_delay = 1000;
    std::vector<uint16_t> data = Pattern(40, 0xA100);
    const uint64_t start = SimClockNow();
    ASSERT_EQ(FUMO_SUCCESS, fumo_write_nvm_spi(&part.Hw(), 30, 40, data.data()));
    const std::vector<OlviWireFrame> writes = part.FramesWith(FUMO_NVM_WRITE_OPCODE_SPI);
    // Word 30 is byte 60 and the next page starts at byte 64, so just 2 words fit first. Two full
    // pages of 16 words follow, and 40 - 34 leaves 6.
    const uint32_t expectedWords[] = {2, 16, 16, 6};
    const uint32_t expectedAddress[] = {60, 64, 96, 128};
    ASSERT_EQ(4u, writes.size());
    for (size_t i = 0; i < writes.size(); i++) {
        SCOPED_TRACE("page " + std::to_string(i));
        EXPECT_EQ(expectedAddress[i], writes[i].Address);
        // Two bytes go out for each word.
        EXPECT_EQ(2 * expectedWords[i], writes[i].DataIn.size());
    }
    // The part drops its write enable after each completed write, so one enable for the whole
    // request would leave the later pages unwritten.
    EXPECT_EQ(4u, part.FramesWith(FUMO_NVM_WREN_OPCODE_SPI).size());
    for (uint32_t i = 0; i < 40; i++) {
        EXPECT_EQ(data[i], part.Store()[30 + i]) << "word " << (30 + i);
    }
    // The words on either side of the span still hold the erased value. Page writes that wrapped
    // or ran over would change them or others nearby.
    EXPECT_EQ(0xFFFF, part.Store()[29]);
    EXPECT_EQ(0xFFFF, part.Store()[70]);
    // Four settle delays of a second, and only bit delays besides.
    EXPECT_EQ(4u, (SimClockNow() - start) / 1000000000u);
    EXPECT_FALSE(part.Requested());
}

TEST_F(OlviNvmWireTest, AnSpiWriteAcrossWord128OfAnEightBitPartNamesEachPageItsOwnWay)
{
    // 8-byte pages: words 126-127 in one page, 128-131 in the next, which
    // carries the ninth address bit in its opcode.
    OlviEepromWire part(OlviWireKind::Spi, 8, 256);
    part.Store() = Pattern(256, 0x0100);
    const std::vector<uint16_t> before = part.Store();
    std::vector<uint16_t> data = {0xC001, 0xC002, 0xC003, 0xC004, 0xC005, 0xC006};
    ASSERT_EQ(FUMO_SUCCESS, fumo_write_nvm_spi(&part.Hw(), 126, 6, data.data()));
    const std::vector<OlviWireFrame> low = part.FramesWith(FUMO_NVM_WRITE_OPCODE_SPI);
    // The flag is part of the opcode, so the upper page is logged under a different opcode from
    // the lower one and has to be looked up separately.
    const std::vector<OlviWireFrame> high = part.FramesWith(FUMO_NVM_WRITE_OPCODE_SPI | FUMO_NVM_A8_OPCODE_SPI);
    ASSERT_EQ(1u, low.size());
    // Word 126 is byte 252, which is 0xFC. Word 128 is byte 256, whose low eight bits are zero and
    // whose ninth bit is in the opcode.
    EXPECT_EQ(0xFCu, low[0].Address);
    ASSERT_EQ(1u, high.size());
    EXPECT_EQ(0x00u, high[0].Address);
    // Four words fill the 8-byte page completely, which also shows that the page was not split
    // further.
    EXPECT_EQ(8u, high[0].DataIn.size());
    for (uint32_t word = 0; word < 256; word++) {
        const uint16_t expected = word >= 126 && word < 132 ? data[word - 126] : before[word];
        EXPECT_EQ(expected, part.Store()[word]) << "word " << word;
    }
}

TEST_F(OlviNvmWireTest, ABusySpiPartIsWaitedForAndOneThatNeverGetsReadyIsReleased)
{
    struct Case {
        const char *Name;
        bool Write;
        bool Stuck;
        int32_t Expected;
    };
    const Case cases[] = {
        {"read, busy for three status reads", false, false, FUMO_SUCCESS},
        {"write, busy for three status reads", true, false, FUMO_SUCCESS},
        {"read, never ready", false, true, FUMO_ERR_NVM},
        {"write, never ready", true, true, FUMO_ERR_NVM},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        OlviEepromWire part(OlviWireKind::Spi, 16, 1024);
        part.Store() = Pattern(1024, 0x2000);
        // A write in progress when the routine starts: three busy status
        // reads, or for ever.
        part.SetBusy(3);
        uint16_t kick = 0x5555;
        // This write starts the busy period that the call under test then meets. It has to
        // succeed, so the part is made stuck afterwards: set earlier, the routine would already
        // fail here while waiting for the part.
        ASSERT_EQ(FUMO_SUCCESS, fumo_write_nvm_spi(&part.Hw(), 0, 1, &kick));
        part.SetStuckBusy(c.Stuck);
        // Drops the frames of the preparing write, so that the status reads counted below belong
        // to the call under test.
        part.ClearLog();
        // Taken after the preparing write, whose word is already in the store.
        const std::vector<uint16_t> before = part.Store();
        DebugCapture debug(KEP_DEBUG_SHARED_CODE);
        uint16_t data[2] = {0xBEEF, 0xCAFE};
        const int32_t status = c.Write ? fumo_write_nvm_spi(&part.Hw(), 8, 2, data)
                                       : fumo_read_nvm_spi(&part.Hw(), 8, 2, data);
        EXPECT_EQ(c.Expected, status);
        EXPECT_FALSE(part.Requested()) << "the grant is given back";
        const size_t statusReads = part.FramesWith(FUMO_NVM_RDSR_OPCODE_SPI).size();
        if (c.Stuck) {
            // The poll limit of the ready wait. A changed limit in the shared code has to be
            // changed here too.
            EXPECT_EQ(5000u, statusReads);
            EXPECT_NE(std::string::npos, debug.Text().find("fumo_ready_nvm_eeprom: SPI NVM Status error\n"));
            EXPECT_EQ(before, part.Store());
            // The wait comes before the command, so a part that stays busy sees neither a read nor
            // a write opcode.
            EXPECT_TRUE(part.FramesWith(FUMO_NVM_WRITE_OPCODE_SPI).empty());
            EXPECT_TRUE(part.FramesWith(FUMO_NVM_READ_OPCODE_SPI).empty());
        } else {
            // Three busy answers and the one that reports ready. The write adds none after its
            // page, because the wait is made before a command is sent.
            EXPECT_EQ(4u, statusReads);
            if (c.Write) {
                EXPECT_EQ(0xBEEF, part.Store()[8]);
                EXPECT_EQ(0xCAFE, part.Store()[9]);
            } else {
                EXPECT_EQ(part.Store()[8], data[0]);
                EXPECT_EQ(part.Store()[9], data[1]);
            }
        }
    }
}

TEST_F(OlviNvmWireTest, TheQ73WriteRetriesWhileTheControllerReportsAWriteError)
{
    struct Case {
        const char *Name;
        // Two errors mean three writes: two that are reported as failed and the one that goes
        // through. With 100 errors the routine gives up after its tenth write.
        uint32_t Errors;  // writes after which EECD reports an error
        int32_t Expected;
        uint32_t Writes;
    };
    const Case cases[] = {
        {"no error", 0, FUMO_SUCCESS, 1},
        {"two errors", 2, FUMO_SUCCESS, 3},
        {"always", 100, FUMO_ERR_NVM, 10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        OlviEepromWire part(OlviWireKind::Spi, 16, 1024);
        part.Hw().mac.type = fumo_Q73;
        // The error flag is raised by every write frame until the count runs out.
        static uint32_t s_errors;
        s_errors = c.Errors;
        struct Hook {
            static int32_t Release(fumo_hw *hw)
            {
                // The real release runs first, so the flag is set last and is still there when the
                // Q73 routine looks at EECD after the write. One word is one page, so each attempt
                // ends in one release and uses up one error.
                fumo_release_nvm_generic(hw);
                if (s_errors > 0) {
                    s_errors--;
                    fumo_write_reg(hw, FUMO_EECD, fumo_read_reg(hw, FUMO_EECD) | FUMO_EECD_Q73_WRITE_ERROR);
                } else {
                    // The flag stays in the register until something clears it, so the first good
                    // write has to take it away or the retries would go on.
                    fumo_write_reg(hw, FUMO_EECD, fumo_read_reg(hw, FUMO_EECD) & ~FUMO_EECD_Q73_WRITE_ERROR);
                }
                return 0;
            }
        };
        // Wraps the hook to drop its return value, as the release entry returns nothing.
        part.Hw().nvm.ops.release = [](fumo_hw *hw) { static_cast<void>(Hook::Release(hw)); };
        DebugCapture debug(KEP_DEBUG_SHARED_CODE);
        uint16_t data = 0x1357;
        EXPECT_EQ(c.Expected, fumo_write_nvm_q73(&part.Hw(), 4, 1, &data));
        EXPECT_EQ(c.Writes, part.FramesWith(FUMO_NVM_WRITE_OPCODE_SPI).size());
        const std::string text = debug.Text();
        if (c.Errors > 0) {
            EXPECT_NE(std::string::npos, text.find("fumo_write_nvm_q73: NVM Write Error, retrying 0\n"));
        }
        if (c.Expected != FUMO_SUCCESS) {
            // Attempts are numbered from 0, so the tenth and last one is reported as 9.
            EXPECT_NE(std::string::npos, text.find("fumo_write_nvm_q73: NVM Write Error, retrying 9\n"));
            EXPECT_NE(std::string::npos, text.find("fumo_write_nvm_q73: NVM Write Error\n"));
        } else {
            // The line end matters in the search: a retry message goes on with a comma after the
            // same words, so it does not match and just the final failure does.
            EXPECT_EQ(std::string::npos, text.find("fumo_write_nvm_q73: NVM Write Error\n"));
        }
    }
}

// ---- Microwire ---------------------------------------------------------------------------

TEST_F(OlviNvmWireTest, MicrowireWritesAreEnabledWordByWordAndDisabledAfterTheLast)
{
    struct Case {
        const char *Name;
        uint32_t AddressBits;
        uint32_t Words;
        uint16_t Offset;
        // The longest case is 199 busy polls, one short of the 200 after which the routine gives
        // up.
        uint32_t BusyPolls;
    };
    const Case cases[] = {
        {"6 address bits, ready at once", 6, 64, 10, 0},
        {"6 address bits, busy for 5 polls", 6, 64, 61, 5},
        {"8 address bits, busy for 199 polls", 8, 256, 200, 199},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        OlviEepromWire part(OlviWireKind::Microwire, c.AddressBits, c.Words);
        part.Store() = Pattern(c.Words, 0x0A0B);
        const std::vector<uint16_t> before = part.Store();
        part.SetBusy(c.BusyPolls);
        std::vector<uint16_t> data = {0x1111, 0x2222, 0x3333};
        ASSERT_EQ(FUMO_SUCCESS, fumo_write_nvm_microwire(&part.Hw(), c.Offset, 3, data.data()));
        const std::vector<OlviWireFrame> &frames = part.Frames();
        // One enable, three words and one disable. Microwire has no page write, so each word gets
        // its own frame with its own address.
        ASSERT_EQ(5u, frames.size());
        // Erase/write enable: 100 then 11 and zeros.
        EXPECT_EQ(4u, frames.front().Opcode);
        // Enable is told from disable by the top two address bits, both ones here: 0x30 with 6
        // address bits and 0xC0 with 8. The remaining bits are sent as zeros.
        EXPECT_EQ(3u << (c.AddressBits - 2), frames.front().Address);
        for (size_t i = 1; i <= 3; i++) {
            EXPECT_EQ(FUMO_NVM_WRITE_OPCODE_MICROWIRE, frames[i].Opcode);
            // Microwire addresses count words, so the offset goes out undoubled, unlike on SPI.
            EXPECT_EQ(c.Offset + i - 1, frames[i].Address);
            ASSERT_EQ(1u, frames[i].WordsIn.size());
            EXPECT_EQ(data[i - 1], frames[i].WordsIn[0]);
        }
        // Erase/write disable: 100 then zeros.
        EXPECT_EQ(4u, frames.back().Opcode);
        EXPECT_EQ(0u, frames.back().Address);
        for (uint32_t word = 0; word < c.Words; word++) {
            const uint16_t expected =
                word >= c.Offset && word < c.Offset + 3u ? data[word - c.Offset] : before[word];
            EXPECT_EQ(expected, part.Store()[word]) << "word " << word;
        }
        EXPECT_FALSE(part.Requested());

        // And the words read back through the same part.
        part.ClearLog();
        uint16_t back[3] = {};
        ASSERT_EQ(FUMO_SUCCESS, fumo_read_nvm_microwire(&part.Hw(), c.Offset, 3, back));
        EXPECT_EQ(data, std::vector<uint16_t>(back, back + 3));
        // Each word is read with a command of its own, where SPI used one frame for the whole run.
        ASSERT_EQ(3u, part.FramesWith(FUMO_NVM_READ_OPCODE_MICROWIRE).size());
        EXPECT_EQ(c.Offset + 2u, part.FramesWith(FUMO_NVM_READ_OPCODE_MICROWIRE)[2].Address);
    }
}

TEST_F(OlviNvmWireTest, AMicrowirePartThatNeverTurnsReadyFailsTheWriteAndIsReleased)
{
    OlviEepromWire part(OlviWireKind::Microwire, 6, 64);
    // Set before the write, so the poll after the first word finds a part that does not become
    // ready.
    part.SetStuckBusy(true);
    DebugCapture debug(KEP_DEBUG_SHARED_CODE);
    std::vector<uint16_t> data = {0x1111, 0x2222};
    const uint64_t start = SimClockNow();
    EXPECT_EQ(FUMO_ERR_NVM, fumo_write_nvm_microwire(&part.Hw(), 0, 2, data.data()));
    EXPECT_NE(std::string::npos,
              debug.Text().find("fumo_write_nvm_microwire: NVM Write did not complete\n"));
    // The first word was programmed; the second was never sent.
    EXPECT_EQ(1u, part.FramesWith(FUMO_NVM_WRITE_OPCODE_MICROWIRE).size());
    EXPECT_EQ(0xFFFF, part.Store()[1]);
    EXPECT_FALSE(part.Requested());
    // 200 polls, 50 us apart.
    EXPECT_GE((SimClockNow() - start) / 1000u, 200u * 50u);
}

// ---- Ownership -----------------------------------------------------------------------------

TEST_F(OlviNvmWireTest, WithoutAGrantNothingIsClockedAndTheRequestIsWithdrawn)
{
    struct Routine {
        const char *Name;
        NvmRoutine Run;
        OlviWireKind Kind;
    };
    const Routine routines[] = {
        {"SPI read", fumo_read_nvm_spi, OlviWireKind::Spi},
        {"SPI write", fumo_write_nvm_spi, OlviWireKind::Spi},
        {"Microwire read", fumo_read_nvm_microwire, OlviWireKind::Microwire},
        {"Microwire write", fumo_write_nvm_microwire, OlviWireKind::Microwire},
    };
    for (const Routine &r : routines) {
        SCOPED_TRACE(r.Name);
        // 6 address bits cover exactly the 64 words of the Microwire part. The 16-bit SPI case is
        // limited to 64 words by the size alone.
        OlviEepromWire part(r.Kind, r.Kind == OlviWireKind::Spi ? 16 : 6, 64);
        part.SetGrant(false);
        const std::vector<uint16_t> before = part.Store();
        DebugCapture debug(KEP_DEBUG_SHARED_CODE);
        uint16_t data[2] = {1, 2};
        const uint64_t start = SimClockNow();
        const uint64_t waits = SimClockWaitCount();
        // The routine has to stop at the failed acquire. Clocking without a grant would drive pins
        // that another user of the interface may own.
        EXPECT_EQ(FUMO_ERR_NVM, r.Run(&part.Hw(), 0, 2, data));
        EXPECT_NE(std::string::npos, debug.Text().find("fumo_acquire_nvm_generic: Could not acquire NVM grant\n"));
        EXPECT_FALSE(part.Requested());
        EXPECT_TRUE(part.Frames().empty());
        EXPECT_EQ(before, part.Store());
        EXPECT_EQ(1u, data[0]) << "no data handed out";
        // One read to set the request, then 1000 grant polls, 5 us apart.
        EXPECT_EQ(1001u, part.RegisterReads(FUMO_EECD));
        // An exact count also shows that nothing else waited: 1000 waits of 5 us make up the whole
        // 5 ms.
        EXPECT_EQ(1000u, SimClockWaitCount() - waits);
        EXPECT_EQ(5u, (SimClockNow() - start) / 1000000u) << "5 ms";
    }
}

TEST_F(OlviNvmWireTest, TheGrantIsHeldOnlyWhileThePartIsClocked)
{
    OlviEepromWire part(OlviWireKind::Spi, 16, 64);
    ASSERT_EQ(FUMO_SUCCESS, fumo_acquire_nvm_generic(&part.Hw()));
    EXPECT_TRUE(part.Requested());
    fumo_release_nvm_generic(&part.Hw());
    EXPECT_FALSE(part.Requested());
    // Release leaves the SPI part deselected with the clock low.
    EXPECT_NE(0u, part.Register(FUMO_EECD) & FUMO_EECD_CS);
    EXPECT_EQ(0u, part.Register(FUMO_EECD) & FUMO_EECD_SK);
}

// ---- EEPROM read register -----------------------------------------------------------------

TEST_F(OlviNvmWireTest, TheReadRegisterGivesTheWordsAndTimesOutAfterItsPollLimit)
{
    struct Case {
        const char *Name;
        uint32_t Polls;
        bool NeverDone;
        int32_t Expected;
    };
    const Case cases[] = {
        {"done at once", 0, false, FUMO_SUCCESS},
        {"done after 99,999 polls", 99999, false, FUMO_SUCCESS},
        {"never done", 0, true, FUMO_ERR_NVM},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        OlviEepromWire part(OlviWireKind::Spi, 16, 16384);
        part.Store() = Pattern(16384, 0x3300);
        part.SetEerdPolls(c.Polls);
        part.SetEerdNeverDone(c.NeverDone);
        DebugCapture debug(KEP_DEBUG_SHARED_CODE);
        uint16_t data[3] = {0xAAAA, 0xAAAA, 0xAAAA};
        EXPECT_EQ(c.Expected, fumo_read_nvm_eerd(&part.Hw(), 0x1000, 3, data));
        const std::string text = debug.Text();
        if (c.Expected == FUMO_SUCCESS) {
            for (uint16_t i = 0; i < 3; i++) {
                EXPECT_EQ(part.Store()[0x1000 + i], data[i]);
            }
            // The function name is expected twice, once from the debug prefix and once from the
            // message text itself.
            EXPECT_NE(std::string::npos, text.find("fumo_read_nvm_eerd: fumo_read_nvm_eerd: offset 0x1000, words "
                                                   "0x0003,data 0x" +
                                                   Hex4(part.Store()[0x1000]) + "\n"));
        } else {
            EXPECT_EQ(0xAAAA, data[0]);
            // The count covers one word's full limit, so the routine gives up on the first word
            // and does not start the other two.
            EXPECT_EQ(100000u, part.RegisterReads(FUMO_EERD));
            EXPECT_NE(std::string::npos, text.find("fumo_read_nvm_eerd: NVM read error: -1\n"));
        }
        // The read register does its work without the pins, so this path must neither clock the
        // part nor ask for a grant.
        EXPECT_EQ(0u, part.Frames().size()) << "no bit-banging, no grant";
        EXPECT_FALSE(part.Requested());
    }
}

TEST_F(OlviNvmWireTest, OnQ73AWordReadForAnotherAddressIsReadAgainUpToThreeTimesInARow)
{
    struct Case {
        const char *Name;
        uint32_t MacType;
        uint32_t WrongAnswers;
        int32_t Expected;
    };
    const Case cases[] = {
        {"Q73, two wrong answers", fumo_Q73, 2, FUMO_SUCCESS},
        {"Q73, three wrong answers", fumo_Q73, 3, FUMO_ERR_NVM},
        {"another MAC takes the answer as it is", fumo_Q60, 1, FUMO_SUCCESS},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        OlviEepromWire part(OlviWireKind::Spi, 16, 1024);
        part.Store() = Pattern(1024, 0x4400);
        part.Hw().mac.type = c.MacType;
        // The wrong answers come first, so they all fall on the first word. The model then answers
        // with the following word, 0x21 instead of 0x20.
        part.SetEerdWrongAddress(c.WrongAnswers);
        DebugCapture debug(KEP_DEBUG_SHARED_CODE);
        uint16_t data[2] = {};
        EXPECT_EQ(c.Expected, fumo_read_nvm_eerd(&part.Hw(), 0x20, 2, data));
        const std::string text = debug.Text();
        if (c.MacType == fumo_Q73) {
            EXPECT_NE(std::string::npos,
                      text.find("fumo_read_nvm_eerd: NVM read error: offset 0x0020, addr_read 0x0086 - Retrying: 1\n"));
            EXPECT_NE(std::string::npos, text.find("fumo_read_nvm_eerd: Read values on q73: bit_done 1, addr_read "
                                                   "0x0086, data_read 0x"));
        }
        if (c.Expected == FUMO_SUCCESS) {
            // The two MAC types part ways here: Q73 notices the wrong address and reads again
            // until it has word 0x20, while Q60 hands out the word from 0x21 unnoticed.
            EXPECT_EQ(c.MacType == fumo_Q73 ? part.Store()[0x20] : part.Store()[0x21], data[0]);
            // The wrong answers are used up by now, so the second word is right on both.
            EXPECT_EQ(part.Store()[0x21], data[1]);
        } else {
            EXPECT_NE(std::string::npos, text.find("fumo_read_nvm_eerd: NVM read error: -1\n"));
        }
    }
}

} // namespace
