// NVM word access of the older generations against a bit-level SPI EEPROM
// and the EERD/EEWR engines: the parameters EEC gives, the read road chosen
// once at initialization, the engines' range checks and time-outs, the
// opcodes and page-wise commands on the SPI wire, the page-size detection
// before large writes, the failures of acquire and ready, and the 0xBABA
// checksum with its skipped sections.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "debug_capture.h"
#include "tesk_api.h"
#include "tesk_eeprom.h"
#include "tesk_fake_nvm.h"

namespace {

// The tests look up these offsets in the device's log of register accesses: reads of EEC reveal a
// second parameter lookup, and writes to EERD reveal which road a read took.
constexpr uint32_t kEecReg = 0x10010;
constexpr uint32_t kEerdReg = 0x10014;
constexpr uint32_t kEewrReg = 0x10018;

bool Contains(const std::string &text, const std::string &line) { return text.find(line) != std::string::npos; }

// The size follows from the exponent as 64 << Exponent words: 0 gives 64, the default 2 gives 256
// and 3 gives 512. The default of 256 words is 512 bytes, the most that eight address bits and the
// ninth bit in the opcode can reach.
TeskFakeNvm::Config Eeprom(uint32_t Exponent = 2, bool Addr16 = false, uint32_t PageWords = 16, bool Present = true)
{
    TeskFakeNvm::Config cfg;
    cfg.Words = 64u << Exponent;
    cfg.SizeExponent = Exponent;
    cfg.Addr16 = Addr16;
    cfg.PageWords = PageWords;
    cfg.Present = Present;
    return cfg;
}

// Word i is Seed + i * 0x0101, cut to 16 bits: seed 0x5A00 gives 0x5A00, 0x5B01, 0x5C02, 0x5D03.
// The step is odd, so no value repeats within 65536 words and a word stored at the wrong place
// shows up.
std::vector<uint16_t> Pattern(uint32_t Count, uint16_t Seed)
{
    std::vector<uint16_t> words;
    for (uint32_t i = 0; i < Count; i++) {
        words.push_back(static_cast<uint16_t>(Seed + i * 0x0101u));
    }
    return words;
}

TEST(TeskEepromParams, WhatEecSays)
{
    struct Case {
        const char *Name;
        bool Present;
        bool Addr16;
        uint32_t Exponent;
        uint16_t SizeBefore;
        uint32_t Type;
        // The word count is kept in 16 bits. Exponent 9 gives 64 << 9 = 32768, which fits, but
        // exponent 10 gives 65536, which is cut to 0. Without an EEPROM the size field is left at
        // SizeBefore, while the address bits are still taken from EEC.
        uint16_t Size;
        uint16_t AddressBits;
    };
    const Case cases[] = {
        {"smallest EEPROM", true, false, 0, 0, TESK_EEPROM_TYPE_SPI, 64, 8},
        {"16 address bits", true, true, 4, 0, TESK_EEPROM_TYPE_SPI, 1024, 16},
        {"largest size that fits", true, true, 9, 0, TESK_EEPROM_TYPE_SPI, 32768, 16},
        {"size past 16 bits", true, false, 10, 0, TESK_EEPROM_TYPE_SPI, 0, 8},
        {"no EEPROM keeps the size", false, true, 3, 1234, TESK_EEPROM_TYPE_NONE, 1234, 16},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        DebugCapture capture(0x40);
        TeskNvmRig rig(Eeprom(c.Exponent, c.Addr16, 16, c.Present));
        rig.Hw()->eeprom.word_size = c.SizeBefore;
        EXPECT_EQ(TESK_SUCCESS, tesk_init_eeprom_params(rig.Hw()));
        EXPECT_EQ(c.Type, rig.Hw()->eeprom.type);
        EXPECT_EQ(c.Size, rig.Hw()->eeprom.word_size);
        EXPECT_EQ(c.AddressBits, rig.Hw()->eeprom.address_bits);
        EXPECT_EQ(TESK_EEPROM_SEMAPHORE_DELAY_MS, rig.Hw()->eeprom.semaphore_delay);
        // A page size of 0 means not yet detected; the large writes further down start from this
        // value.
        EXPECT_EQ(0u, rig.Hw()->eeprom.word_page_size);
        const std::string line = "tesk_init_eeprom_params_generic: Eeprom params: type = " + std::to_string(c.Type) +
                                 ", size = " + std::to_string(c.Size) +
                                 ", address bits: " + std::to_string(c.AddressBits) + "\n";
        EXPECT_TRUE(Contains(capture.Text(), line));
        // Once known, the parameters are not looked up again.
        const uint32_t reads = rig.Device.ReadsOf(kEecReg);
        EXPECT_EQ(TESK_SUCCESS, tesk_init_eeprom_params(rig.Hw()));
        // An equal count means that the second call returned without reading EEC. The row without
        // an EEPROM is included, so TESK_EEPROM_TYPE_NONE counts as known as well.
        EXPECT_EQ(reads, rig.Device.ReadsOf(kEecReg));
    }
}

TEST(TeskEepromGenericOps, ReadRoadChosenOnceAtInitialization)
{
    struct Case {
        const char *Name;
        bool PresentAtInit;
        bool ThroughEerd;
    };
    const Case cases[] = {
        {"EEC bit 8 set: EERD", true, true},
        // EEC bit 8 clear at initialization: the SPI road, even once the
        // EEPROM reports present later.
        {"EEC bit 8 clear: SPI", false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // The road is picked while the rig is being built, with PresentAtInit in force. Present is
        // set to true right after it, so code that asked EEC again on each read would take EERD in
        // the second row and fail the checks.
        TeskNvmRig rig(Eeprom(2, false, 16, c.PresentAtInit));
        rig.Nvm.Cfg().Present = true;
        rig.Nvm.SetWords(0x40, {0x1234, 0xABCD, 0x0F0F});
        uint16_t word = 0;
        EXPECT_EQ(TESK_SUCCESS, tesk_read_eeprom(rig.Hw(), 0x41, &word));
        EXPECT_EQ(0xABCD, word);
        uint16_t words[3] = {};
        EXPECT_EQ(TESK_SUCCESS, tesk_read_eeprom_buffer(rig.Hw(), 0x40, 3, words));
        EXPECT_EQ((std::vector<uint16_t>{0x1234, 0xABCD, 0x0F0F}), std::vector<uint16_t>(words, words + 3));
        // The two checks look at the roads from both ends: a read through the engine writes EERD
        // and sends no SPI read command, and a read over SPI does the reverse. Together they rule
        // out a mix of both.
        EXPECT_EQ(c.ThroughEerd, !rig.Device.WritesTo(kEerdReg).empty());
        EXPECT_EQ(c.ThroughEerd, rig.Nvm.ReadCommands().empty());
        EXPECT_EQ(0u, rig.Nvm.Violations);
    }
}

TEST(TeskEerd, BufferReadRangesAndTimeOut)
{
    struct Case {
        const char *Name;
        uint16_t Offset;
        uint16_t Words;
        // UINT32_MAX puts no limit on the engine. A smaller number lets that many reads finish and
        // leaves the next one pending, so 3 stalls the fourth word.
        uint32_t Completions; // EERD reads that finish
        int32_t Expected;
        uint32_t WordsRead;   // words transferred into the buffer
        const char *Line;
    };
    const Case cases[] = {
        {"no words", 0, 0, UINT32_MAX, TESK_ERR_INVALID_ARGUMENT, 0,
         "tesk_read_eerd_buffer_generic: Invalid EEPROM words\n"},
        {"offset at the size", 256, 1, UINT32_MAX, TESK_ERR_EEPROM, 0,
         "tesk_read_eerd_buffer_generic: Invalid EEPROM offset\n"},
        {"last word", 255, 1, UINT32_MAX, TESK_SUCCESS, 1, nullptr},
        // Only the start offset is compared with the size.
        {"starts inside, runs past the end", 250, 10, UINT32_MAX, TESK_SUCCESS, 10, nullptr},
        {"times out on the fourth word", 8, 6, 3, TESK_ERR_EEPROM, 3,
         "tesk_read_eerd_buffer_generic: Eeprom read timed out\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        DebugCapture capture(0x40);
        TeskNvmRig rig(Eeprom());
        const std::vector<uint16_t> contents = Pattern(256, 0x1100);
        rig.Nvm.SetWords(0, contents);
        rig.Nvm.EerdCompletions = c.Completions;
        // The buffer is longer than the largest request of 10 words and filled with a marker, so
        // the loop below also shows that nothing is stored past the words that were read.
        std::vector<uint16_t> buffer(16, 0xDEAD);
        EXPECT_EQ(c.Expected, tesk_read_eerd_buffer_generic(rig.Hw(), c.Offset, c.Words, buffer.data()));
        for (uint32_t i = 0; i < buffer.size(); i++) {
            // The modulo follows a read that runs off the end and comes round to the start: for
            // offset 250, word 5 is contents[255] and word 6 is contents[0].
            const uint16_t expected = i < c.WordsRead ? contents[(c.Offset + i) % 256] : 0xDEAD;
            EXPECT_EQ(expected, buffer[i]) << "word " << i;
        }
        if (c.Line != nullptr) {
            EXPECT_TRUE(Contains(capture.Text(), c.Line));
        }
        // Each finished word costs two EERD reads, so the row that stalls after three words
        // expects 3 * 2 + 100000 = 100006 of them.
        if (c.Completions != UINT32_MAX) {
            EXPECT_TRUE(Contains(capture.Text(), "tesk_poll_eerd_eewr_done: EEPROM read/write done polling timed out\n"));
            // 100000 polls 5 us apart on the word that never finishes.
            EXPECT_EQ(c.WordsRead * 2 + 100000u, rig.Device.ReadsOf(kEerdReg));
            // 100000 polls of 5 us make 500 ms. The upper bound leaves one more millisecond for
            // the words that did finish.
            EXPECT_GE(rig.Device.ElapsedMs(), 500u);
            EXPECT_LE(rig.Device.ElapsedMs(), 501u);
        }
    }
}

// The write engine follows the same range rules as the read engine. Words written before a
// time-out stay in the EEPROM, so a failed call can leave part of the buffer stored.
TEST(TeskEewr, BufferWriteRangesAndTimeOut)
{
    struct Case {
        const char *Name;
        uint16_t Offset;
        uint16_t Words;
        uint32_t Completions;
        int32_t Expected;
        uint32_t WordsWritten;
    };
    const Case cases[] = {
        {"no words", 0, 0, UINT32_MAX, TESK_ERR_INVALID_ARGUMENT, 0},
        {"offset at the size", 256, 2, UINT32_MAX, TESK_ERR_EEPROM, 0},
        {"four words", 0x30, 4, UINT32_MAX, TESK_SUCCESS, 4},
        {"times out after two words", 0x30, 4, 2, TESK_ERR_EEPROM, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        DebugCapture capture(0x40);
        TeskNvmRig rig(Eeprom());
        rig.Nvm.EewrCompletions = c.Completions;
        std::vector<uint16_t> data = Pattern(4, 0x5A00);
        EXPECT_EQ(c.Expected, tesk_write_eewr_buffer_generic(rig.Hw(), c.Offset, c.Words, data.data()));
        for (uint32_t i = 0; i < 4; i++) {
            // 0xFFFF is what the fake EEPROM holds where nothing was written. For the refused
            // offset 256 the modulo below turns to words 0-3, which have to be untouched.
            const uint16_t expected = i < c.WordsWritten ? data[i] : 0xFFFF;
            EXPECT_EQ(expected, rig.Nvm.Word((c.Offset + i) % 256)) << "word " << i;
        }
        if (c.Completions != UINT32_MAX) {
            EXPECT_TRUE(Contains(capture.Text(), "tesk_write_eewr_buffer_generic: Eeprom write EEWR timed out\n"));
        }
    }
    // The one-word form writes through the same engine.
    TeskNvmRig rig(Eeprom());
    EXPECT_EQ(TESK_SUCCESS, tesk_write_eewr_word(rig.Hw(), 0x12, 0xC0DE));
    EXPECT_EQ(0xC0DE, rig.Nvm.Word(0x12));
    // One register write carries the whole word, and waiting for its end adds no further writes.
    EXPECT_EQ(1u, rig.Device.WritesTo(kEewrReg).size());
}

// The two words straddle the point where eight address bits run out. Word 127 is byte 254 and
// fits; word 128 is byte 256, whose bit 8 travels as 0x08 in the opcode, making 0x03 into 0x0B and
// 0x02 into 0x0A. With 16 address bits the opcode stays as it is.
TEST(TeskSpiEeprom, OpcodeCarriesTheNinthAddressBitWithEightAddressBits)
{
    struct Case {
        const char *Name;
        bool Addr16;
        bool Write;
        std::vector<uint8_t> Opcodes;
    };
    const Case cases[] = {
        {"read, 8 address bits", false, false, {0x03, 0x0B}},
        {"read, 16 address bits", true, false, {0x03, 0x03}},
        {"write, 8 address bits", false, true, {0x02, 0x0A}},
        {"write, 16 address bits", true, true, {0x02, 0x02}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TeskNvmRig rig(Eeprom(2, c.Addr16));
        uint16_t words[2] = {0x1357, 0x2468};
        if (c.Write) {
            EXPECT_EQ(TESK_SUCCESS, tesk_write_eeprom_buffer_bit_bang_generic(rig.Hw(), 127, 2, words));
            EXPECT_EQ(0x1357, rig.Nvm.Word(127));
            EXPECT_EQ(0x2468, rig.Nvm.Word(128));
        } else {
            rig.Nvm.SetWords(127, {0x1357, 0x2468});
            uint16_t read[2] = {};
            // The bit-bang function is called directly because tesk_read_eeprom would take the
            // EERD road for an EEPROM that is present, and no opcode would be sent.
            EXPECT_EQ(TESK_SUCCESS, tesk_read_eeprom_buffer_bit_bang_generic(rig.Hw(), 127, 2, read));
            EXPECT_EQ(0x1357, read[0]);
            EXPECT_EQ(0x2468, read[1]);
        }
        const std::vector<TeskSpiCommand> commands = c.Write ? rig.Nvm.WriteCommands() : rig.Nvm.ReadCommands();
        // The loop indexes both lists, so it must not run when their lengths differ.
        ASSERT_EQ(c.Opcodes.size(), commands.size());
        for (size_t i = 0; i < commands.size(); i++) {
            EXPECT_EQ(c.Opcodes[i], commands[i].Opcode) << "command " << i;
            // Each word has a command and an address of its own, so the opcode has to be worked
            // out anew for each word: byte 254 first, then byte 256.
            EXPECT_EQ(2u * (127 + i), commands[i].ByteAddress) << "command " << i;
            EXPECT_EQ(2u, commands[i].DataBytes) << "command " << i;
        }
        EXPECT_EQ(0u, rig.Nvm.Violations);
    }
}

// 129 words is the shortest write here that triggers the detection; 128 words go out without it in
// a later test. These offsets, 0 and 128, are multiples of 128 words, the largest page in the
// table.
TEST(TeskSpiEeprom, LargeWritesDetectThePageSizeAndGoOutPageByPage)
{
    struct Case {
        const char *Name;
        uint32_t PageWords;
        uint16_t Offset;
        uint16_t Words;
        uint16_t PageSize;                  // detected
        // A full page per command and the rest in the last one: 200 words on 64-word pages give 64
        // + 64 + 64 + 8.
        std::vector<uint32_t> CommandWords; // words per write command after the detection
    };
    const Case cases[] = {
        {"129 words, 16-word page", 16, 0, 129, 16, {16, 16, 16, 16, 16, 16, 16, 16, 1}},
        {"129 words, 8-word page", 8, 0, 129, 8, {8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 1}},
        {"200 words from word 128, 64-word page", 64, 128, 200, 64, {64, 64, 64, 8}},
        {"130 words, 128-word page", 128, 0, 130, 128, {128, 2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        DebugCapture capture(0x40);
        // 512 words need 16 address bits.
        TeskNvmRig rig(Eeprom(3, true, c.PageWords));
        std::vector<uint16_t> data = Pattern(c.Words, 0x3C00);
        EXPECT_EQ(TESK_SUCCESS, tesk_write_eeprom_buffer(rig.Hw(), c.Offset, c.Words, data.data()));
        EXPECT_EQ(c.PageSize, rig.Hw()->eeprom.word_page_size);
        EXPECT_TRUE(Contains(capture.Text(), "tesk_detect_eeprom_page_size_generic: Detected EEPROM page size = " +
                                                 std::to_string(c.PageSize) + " words."));
        // The detection's own pattern is replaced by the caller's words.
        EXPECT_EQ(data, rig.Nvm.Words(c.Offset, c.Words));
        EXPECT_EQ(0u, rig.Nvm.Violations);
        // The caller's words go out in the last commands, each inside one page.
        const std::vector<TeskSpiCommand> writes = rig.Nvm.WriteCommands();
        // Guards the subtraction below, which would wrap round to a huge index if there were fewer
        // commands than expected.
        ASSERT_GE(writes.size(), c.CommandWords.size());
        // The detection sends write commands of its own before the data, so the caller's commands
        // are found by counting back from the end.
        const size_t first = writes.size() - c.CommandWords.size();
        uint32_t word = c.Offset;
        for (size_t i = 0; i < c.CommandWords.size(); i++) {
            const TeskSpiCommand &cmd = writes[first + i];
            EXPECT_EQ(2u * word, cmd.ByteAddress) << "command " << i;
            EXPECT_EQ(2u * c.CommandWords[i], cmd.DataBytes) << "command " << i;
            // An SPI EEPROM wraps inside its page when a write command runs past the page end, so
            // a command that crossed over would overwrite the start of the same page. The last
            // command of the 200-word row starts at word 320: 320 % 64 + 8 = 8, within 64.
            EXPECT_LE(word % c.PageWords + c.CommandWords[i], c.PageWords) << "command " << i;
            word += c.CommandWords[i];
        }
    }
}

// A long command starting at word 8 of a 32-word page would go on at word 0 after word 31 and
// destroy words 0-7. From such offsets the write has to do without detection and send single
// words. Word 64 does start a 64-word page, but before detection nothing tells that the page is
// not 128 words long.
TEST(TeskSpiEeprom, LargeWritesFromAnUnalignedOffsetKeepTheirNeighbours)
{
    struct Case {
        const char *Name;
        uint32_t PageWords;
        uint16_t Offset;
    };
    // The detection's wrap would reach back into the page before the offset.
    const Case cases[] = {
        {"word 8, 32-word page", 32, 8},
        {"word 64, 64-word page", 64, 64},
        {"word 200, 16-word page", 16, 200},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // 512 words need 16 address bits.
        TeskNvmRig rig(Eeprom(3, true, c.PageWords));
        // The EEPROM is filled first, so that the comparison of all 512 words below can tell a
        // damaged neighbour from an empty one.
        const std::vector<uint16_t> before = Pattern(512, 0x7100);
        rig.Nvm.SetWords(0, before);
        std::vector<uint16_t> data = Pattern(129, 0x3C00);
        EXPECT_EQ(TESK_SUCCESS, tesk_write_eeprom_buffer(rig.Hw(), c.Offset, 129, data.data()));
        std::vector<uint16_t> expected = before;
        std::copy(data.begin(), data.end(), expected.begin() + c.Offset);
        EXPECT_EQ(expected, rig.Nvm.Words(0, 512));
        // The page size stays at 0 and there is one command per word, which shows that the
        // detection was left out and not merely run without harm.
        EXPECT_EQ(0u, rig.Hw()->eeprom.word_page_size);
        EXPECT_EQ(129u, rig.Nvm.WriteCommands().size());
        EXPECT_EQ(0u, rig.Nvm.Violations);
    }
}

// 128 words is the largest write that goes without detection even from offset 0. Each word then
// takes a command of its own.
TEST(TeskSpiEeprom, SmallWritesGoOutWordByWordWithoutDetection)
{
    TeskNvmRig rig(Eeprom(3, true));
    std::vector<uint16_t> data = Pattern(128, 0x0102);
    EXPECT_EQ(TESK_SUCCESS, tesk_write_eeprom_buffer(rig.Hw(), 0, 128, data.data()));
    EXPECT_EQ(0u, rig.Hw()->eeprom.word_page_size);
    EXPECT_EQ(data, rig.Nvm.Words(0, 128));
    const std::vector<TeskSpiCommand> writes = rig.Nvm.WriteCommands();
    ASSERT_EQ(128u, writes.size());
    for (const TeskSpiCommand &cmd : writes) {
        EXPECT_EQ(2u, cmd.DataBytes);
    }
    // The bit-bang wrappers refuse a range past the end before touching the EEPROM.
    EXPECT_EQ(TESK_ERR_EEPROM, tesk_write_eeprom_buffer(rig.Hw(), 500, 20, data.data()));
    // 500 + 20 = 520 is past the 512 words, and here the end of the range counts. The EERD engine
    // compares the start offset alone and would accept the same request.
    EXPECT_EQ(TESK_ERR_EEPROM, tesk_read_eeprom_buffer_bit_bang_generic(rig.Hw(), 500, 20, data.data()));
    EXPECT_EQ(TESK_ERR_INVALID_ARGUMENT, tesk_write_eeprom_buffer(rig.Hw(), 0, 0, data.data()));
    EXPECT_EQ(TESK_ERR_EEPROM, tesk_write_eeprom(rig.Hw(), 512, 0));
    // The count has not moved from 128, so the refused writes sent nothing, not even the words
    // that would have fitted.
    EXPECT_EQ(128u, rig.Nvm.WriteCommands().size());
}

TEST(TeskSpiEeprom, AcquireAndReadyFailuresGiveTheEepromBack)
{
    struct Case {
        const char *Name;
        bool RefuseGrant;
        bool FirmwareHoldsEeprom;
        bool NeverReady;
        int32_t Expected;
        const char *Line;
    };
    const Case cases[] = {
        {"granted and ready", false, false, false, TESK_SUCCESS, nullptr},
        {"no grant", true, false, false, TESK_ERR_EEPROM, "tesk_acquire_eeprom: Could not acquire EEPROM grant\n"},
        {"firmware holds the EEPROM", false, true, false, TESK_ERR_SWFW_SYNC, nullptr},
        {"write never finishes", false, false, true, TESK_ERR_EEPROM, "tesk_ready_eeprom: SPI EEPROM Status error\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        DebugCapture capture(0x40);
        TeskNvmRig rig(Eeprom());
        rig.Nvm.SetWord(0x20, 0x4321);
        // The first write below has to succeed even with this set, so the status that never clears
        // is met by the read that follows it.
        rig.Nvm.AlwaysBusy = c.NeverReady;
        // A first write leaves the EEPROM busy past the waits after it, so
        // the read that follows has to ask for its status.
        rig.Nvm.WriteCycleUs = 25000;
        EXPECT_EQ(TESK_SUCCESS, tesk_write_eeprom(rig.Hw(), 0x21, 0x8765));
        // The refusal and the firmware's lock are switched on after the first write, which has to
        // get through in every row.
        rig.Nvm.RefuseGrant = c.RefuseGrant;
        if (c.FirmwareHoldsEeprom) {
            // Firmware has its own copy of the semaphore bit, shifted up by TESK_GSSR_FW_SHIFT.
            // The check at the end looks at software's unshifted bit, which must not stay set
            // after the refusal.
            rig.Device.HoldSyncBits(TESK_GSSR_EEP_SM << TESK_GSSR_FW_SHIFT, kHoldForever);
        }
        const size_t eec_writes = rig.Device.WritesTo(kEecReg).size();
        uint16_t word = 0;
        // Called directly because tesk_read_eeprom would go through EERD here and send no SPI
        // command.
        EXPECT_EQ(c.Expected, tesk_read_eeprom_bit_bang_generic(rig.Hw(), 0x20, &word));
        if (c.Expected == TESK_SUCCESS) {
            EXPECT_EQ(0x4321, word);
            // At least one status read found the EEPROM busy, so the read succeeded by waiting and
            // not because the write had already finished.
            EXPECT_GT(rig.Nvm.BusyStatusReads, 0u);
        }
        if (c.Line != nullptr) {
            EXPECT_TRUE(Contains(capture.Text(), c.Line));
        }
        if (c.FirmwareHoldsEeprom) {
            // Refused before the EEPROM was asked for.
            EXPECT_EQ(eec_writes, rig.Device.WritesTo(kEecReg).size());
        }
        // Software's EEPROM bit, the request and the chip select are given back on every path.
        EXPECT_EQ(0u, rig.Device.Sync() & TESK_GSSR_EEP_SM);
        const uint32_t eec = tesk_read_reg(rig.Hw(), kEecReg);
        EXPECT_EQ(0u, eec & TESK_EEC_REQ);
        // Chip select is released when its bit is set, the opposite of the request bit. It is
        // checked in the rows where the read got the grant.
        if (!c.FirmwareHoldsEeprom && !c.RefuseGrant) {
            EXPECT_NE(0u, eec & TESK_EEC_CS);
        }
        EXPECT_EQ(0u, rig.Nvm.Violations);
        EXPECT_EQ(0x8765, rig.Nvm.Word(0x21));
    }
}

// An NVM whose checksum covers words 0-0x3E and the section behind pointer
// word 3 (four words at 0x81-0x84); pointer words 4 (0xFFFF), 5 (section
// length 0), 6 (section length 0xFFFF), 0x0F (the firmware pointer) and
// the rest (0) add nothing.
std::vector<uint16_t> ChecksummedNvm()
{
    // The pattern gives the uncovered words contents too, so summing one of them by mistake would
    // change the result.
    std::vector<uint16_t> nvm = Pattern(256, 0x0203);
    // The pattern's values in this range would be followed as section pointers. A pointer of 0
    // adds no section, and the words needed are set one by one below.
    for (uint16_t i = TESK_PCIE_ANALOG_PTR; i <= TESK_FW_PTR; i++) {
        nvm[i] = 0;
    }
    nvm[0] = 0x0005; // followed as a length, word 0 would add words 1-5
    nvm[3] = 0x80;
    // The word a pointer leads to holds the section's length and is not summed itself; the four
    // words after it are.
    nvm[0x80] = 4;
    nvm[4] = 0xFFFF;
    nvm[5] = 0x90;
    nvm[0x90] = 0;
    nvm[6] = 0xA0;
    nvm[0xA0] = 0xFFFF;
    // This section has a usable length of 3, unlike the two before it, so what keeps words
    // 0xB1-0xB3 out of the sum is that the firmware pointer is not followed.
    nvm[TESK_FW_PTR] = 0xB0;
    nvm[0xB0] = 3;
    uint16_t sum = 0;
    // The pointer words lie in this range, so their own values are summed even where their
    // sections are skipped.
    for (uint16_t i = 0; i < TESK_EEPROM_CHECKSUM; i++) {
        sum = static_cast<uint16_t>(sum + nvm[i]);
    }
    for (uint16_t i = 0x81; i <= 0x84; i++) {
        sum = static_cast<uint16_t>(sum + nvm[i]);
    }
    // The covered words and the checksum add up to 0xBABA in 16 bits. A sum of 0xC000 would give
    // 0xFABA, and 0xC000 + 0xFABA = 0x1BABA, cut to 0xBABA.
    nvm[TESK_EEPROM_CHECKSUM] = static_cast<uint16_t>(0xBABA - sum);
    return nvm;
}

TEST(TeskEepromChecksum, CoveredAndSkippedWords)
{
    struct Case {
        const char *Name;
        int32_t Word; // changed before validation (-1: none)
        int32_t Expected;
    };
    const Case cases[] = {
        {"as written", -1, TESK_SUCCESS},
        {"a word below the checksum", 0x10, TESK_ERR_EEPROM_CHECKSUM},
        {"the checksum word", TESK_EEPROM_CHECKSUM, TESK_ERR_EEPROM_CHECKSUM},
        {"a word of the followed section", 0x83, TESK_ERR_EEPROM_CHECKSUM},
        {"the word after the followed section", 0x85, TESK_SUCCESS},
        {"a word after a zero-length section", 0x91, TESK_SUCCESS},
        {"a word of the firmware section", 0xB1, TESK_SUCCESS},
        {"a word past 0x3F", 0x40, TESK_SUCCESS},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TeskNvmRig rig(Eeprom());
        std::vector<uint16_t> nvm = ChecksummedNvm();
        if (c.Word >= 0) {
            // Flipping one bit moves the word by 0x0100, so a covered word always changes the
            // 16-bit sum.
            nvm[c.Word] ^= 0x0100;
        }
        rig.Nvm.SetWords(0, nvm);
        uint16_t computed = 0;
        EXPECT_EQ(c.Expected, tesk_validate_eeprom_checksum(rig.Hw(), &computed));
        // The out value is the computed checksum, whatever the stored word says.
        const uint16_t stored = ChecksummedNvm()[TESK_EEPROM_CHECKSUM];
        // The checksum word is not part of the sum. Changing it makes the validation fail, but the
        // computed value is still the good one.
        if (c.Word == TESK_EEPROM_CHECKSUM || c.Expected == TESK_SUCCESS) {
            EXPECT_EQ(stored, computed);
        } else {
            EXPECT_NE(stored, computed);
        }
        // Without an out parameter the comparison is the same.
        EXPECT_EQ(c.Expected, tesk_validate_eeprom_checksum(rig.Hw(), nullptr));
    }
}

TEST(TeskEepromChecksum, UpdateWritesTheChecksumWordOnly)
{
    TeskNvmRig rig(Eeprom());
    std::vector<uint16_t> nvm = ChecksummedNvm();
    const uint16_t good = nvm[TESK_EEPROM_CHECKSUM];
    nvm[TESK_EEPROM_CHECKSUM] = 0x0000;
    rig.Nvm.SetWords(0, nvm);
    // The failure is confirmed first, so the success at the end is due to the update.
    EXPECT_EQ(TESK_ERR_EEPROM_CHECKSUM, tesk_validate_eeprom_checksum(rig.Hw(), nullptr));
    EXPECT_EQ(TESK_SUCCESS, tesk_update_eeprom_checksum(rig.Hw()));
    nvm[TESK_EEPROM_CHECKSUM] = good;
    EXPECT_EQ(nvm, rig.Nvm.Words(0, 256));
    const std::vector<TeskSpiCommand> writes = rig.Nvm.WriteCommands();
    ASSERT_EQ(1u, writes.size());
    EXPECT_EQ(2u * TESK_EEPROM_CHECKSUM, writes[0].ByteAddress);
    EXPECT_EQ(TESK_SUCCESS, tesk_validate_eeprom_checksum(rig.Hw(), nullptr));
}

TEST(TeskEepromChecksum, ReadFailures)
{
    struct Case {
        const char *Name;
        // The first read of word 0 is reported by the validation, later ones by the summing. 20
        // completions are enough for the first read but not for the 63 words 0-0x3E, so the
        // failure falls into the sum.
        uint32_t Completions;
        const char *Line;
    };
    const Case cases[] = {
        {"word 0 does not answer", 0, "tesk_validate_eeprom_checksum_generic: EEPROM read failed\n"},
        {"a summed word does not answer", 20, "tesk_calc_eeprom_checksum_generic: EEPROM read failed\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        DebugCapture capture(0x40);
        TeskNvmRig rig(Eeprom());
        rig.Nvm.SetWords(0, ChecksummedNvm());
        rig.Nvm.EerdCompletions = c.Completions;
        // A marker value: on a read failure the out parameter must be left as the caller set it.
        uint16_t computed = 0x5555;
        EXPECT_EQ(TESK_ERR_EEPROM, tesk_validate_eeprom_checksum(rig.Hw(), &computed));
        EXPECT_EQ(0x5555, computed);
        EXPECT_TRUE(Contains(capture.Text(), c.Line));
        EXPECT_EQ(TESK_ERR_EEPROM, tesk_update_eeprom_checksum(rig.Hw()));
        // An update that could not read the covered words must not store a checksum made from part
        // of them.
        EXPECT_TRUE(rig.Nvm.WriteCommands().empty());
    }
}

TEST(TeskEepromChecksum, SectionRunningPastTheEepromIsAReadFailure)
{
    TeskNvmRig rig(Eeprom());
    std::vector<uint16_t> nvm = ChecksummedNvm();
    nvm[3] = 0xF0;
    // Words 0xF1-0xFF can be read, but 0x100 equals the size of 256 words and is refused. The
    // stored checksum no longer fits either, so TESK_ERR_EEPROM instead of
    // TESK_ERR_EEPROM_CHECKSUM shows that the read failure ended the sum before the comparison.
    nvm[0xF0] = 0x20; // words 0xF1-0x110 of a 256-word EEPROM
    rig.Nvm.SetWords(0, nvm);
    EXPECT_EQ(TESK_ERR_EEPROM, tesk_validate_eeprom_checksum(rig.Hw(), nullptr));
}

} // namespace
