// The J63 flat and bank reads against the command-level fake firmware:
// pieces that never cross a 4 KB sector, the last-command flag, the
// Shadow-RAM limit, a failing piece, busy answers retried on the virtual
// clock, and the bank offsets of the two-bank areas.
#include <gtest/gtest.h>

#include "debug_capture.h"
#include "tesk_j63_aci.h"
#include "tesk_j63_nvm.h"
#include "tesk_j63_nvm_fake.h"

namespace {

void FillFlash(TeskJ63NvmFake &Fw, uint32_t Size)
{
    Fw.Flash.resize(Size);
    // The shifted term makes equal places in neighbouring 256-byte blocks differ, so data from a
    // wrong sector shows. The pattern repeats after 0x10000 bytes.
    for (uint32_t i = 0; i < Size; i++) {
        Fw.Flash[i] = static_cast<uint8_t>((i * 7u) ^ (i >> 8));
    }
}

TEST(TeskJ63NvmFlatRead, PiecesEndAtSectorBoundariesAndOnlyTheLastIsMarked)
{
    struct Case {
        const char *name;
        uint32_t offset;
        uint32_t length;
        std::vector<uint32_t> pieces;
    };
    // From 0xF00 the first piece has 0x1000 - 0xF00 = 256 bytes, a whole sector follows, and 6000
    // - 4352 = 1648 bytes are left.
    const Case cases[] = {
        {"6000 bytes at 0xF00", 0xF00, 6000, {256, 4096, 1648}},
        {"one whole sector", 0x2000, 4096, {4096}},
        {"inside a sector", 0x10, 32, {32}},
        {"ends on a boundary", 0x0FFE, 2 + 4096, {2, 4096}},
        {"one byte before a boundary", 0x0FFF, 2, {1, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TeskJ63NvmFake fw;
        FillFlash(fw, 0x10000);
        std::vector<uint8_t> data(c.length);
        // Goes in as the bytes wanted and comes back as the bytes read, so each call needs it set
        // afresh.
        uint32_t length = c.length;
        ASSERT_EQ(tesk_read_flat_nvm(fw.Hw(), c.offset, &length, data.data(), false), 0);
        EXPECT_EQ(length, c.length);
        EXPECT_EQ(data, std::vector<uint8_t>(fw.Flash.begin() + c.offset, fw.Flash.begin() + c.offset + c.length));
        const auto reads = fw.CommandsOf(TESK_ACI_OPC_NVM_READ);
        ASSERT_EQ(reads.size(), c.pieces.size());
        uint32_t at = c.offset;
        for (size_t i = 0; i < reads.size(); i++) {
            SCOPED_TRACE(i);
            EXPECT_EQ(reads[i].NvmOffset(), at);
            EXPECT_EQ(reads[i].Param16(6), c.pieces[i]);
            EXPECT_EQ(reads[i].Param16(4), 0);
            // The flag must be on the final piece alone; the exact comparison below also catches
            // it on an earlier one.
            const uint8_t last = i + 1 == reads.size() ? TESK_NVM_LAST_CMD : 0;
            EXPECT_EQ(reads[i].Param8(3), TESK_NVM_FLASH_ONLY | last);
            at += c.pieces[i];
        }
    }
}

TEST(TeskJ63NvmFlatRead, ShadowRamReadsStopAtTheShadowRamLimit)
{
    TeskJ63NvmFake fw;
    fw.SetShadowRamWords(2048);
    // The driver takes its limit from this field, in words: 2048 words allow 4096 bytes. The
    // fake's own size is set separately above, and the two must agree.
    fw.Hw()->eeprom.word_size = 2048;
    for (uint32_t i = 0; i < 2048; i++) {
        fw.ShadowRam[i] = static_cast<uint16_t>(0x1000 + i);
    }
    uint8_t data[4] = {};
    uint32_t length = 4;
    ASSERT_EQ(tesk_read_flat_nvm(fw.Hw(), 4092, &length, data, true), 0) << "ends exactly at 2 x word size";
    // Byte 4092 is the low byte of word 2046, which holds 0x1000 + 0x7FE = 0x17FE.
    EXPECT_EQ(data[0], 0xFE);
    EXPECT_EQ(data[1], 0x17);
    EXPECT_EQ(fw.Commands.at(0).Param8(3), TESK_NVM_LAST_CMD) << "a Shadow-RAM read is not flash-only";

    DebugCapture capture(0x40);
    length = 4;
    // 4093 + 4 = 4097 is one byte over the limit. The whole read is refused rather than shortened,
    // and the length comes back as 0.
    EXPECT_EQ(tesk_read_flat_nvm(fw.Hw(), 4093, &length, data, true), TESK_ERR_PARAM);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(fw.Commands.size(), 1u) << "nothing sent for the refused read";
    EXPECT_NE(capture.Text().find("tesk_read_flat_nvm: NVM error: requested data is beyond Shadow RAM limit\n"),
              std::string::npos);
}

TEST(TeskJ63NvmFlatRead, AFailingPieceReportsTheBytesReadBeforeIt)
{
    TeskJ63NvmFake fw;
    FillFlash(fw, 0x3000);
    fw.Handlers[TESK_ACI_OPC_NVM_READ] = [&fw](KEP_ADMINQ_DESCRIPTOR &Desc, std::vector<uint8_t> &Buffer) {
        // The low 16 bits of the offset are enough for a flash of 0x3000 bytes.
        const uint32_t offset = KepAdminQGetParameter16(&Desc, 0);
        if (offset >= 0x2000) {
            return kJ63RcEio;
        }
        std::copy_n(fw.Flash.begin() + offset, Buffer.size(), Buffer.begin());
        return kJ63RcOk;
    };
    std::vector<uint8_t> data(0x2800, 0);
    uint32_t length = 0x2800;
    EXPECT_EQ(tesk_read_flat_nvm(fw.Hw(), 0x800, &length, data.data(), false), TESK_ERR_ACI_ERROR);
    // The pieces are 0x800 bytes at 0x800, 0x1000 at 0x1000 and 0x1000 at 0x2000. The third fails,
    // so 0x800 + 0x1000 bytes count as read and their data stays valid for the caller.
    EXPECT_EQ(length, 0x1800u);
    EXPECT_EQ(std::vector<uint8_t>(data.begin(), data.begin() + 0x1800),
              std::vector<uint8_t>(fw.Flash.begin() + 0x800, fw.Flash.begin() + 0x2000));
    EXPECT_EQ(fw.CommandsOf(TESK_ACI_OPC_NVM_READ).size(), 3u) << "nothing after the failing piece";
}

TEST(TeskJ63NvmFlatRead, BusyAnswersAreRetriedOnTheVirtualClock)
{
    TeskJ63NvmFake fw;
    FillFlash(fw, 0x2000);
    fw.BusyAnswers[TESK_ACI_OPC_NVM_READ] = 3;
    std::vector<uint8_t> data(0x1800);
    uint32_t length = 0x1800;
    ASSERT_EQ(tesk_read_flat_nvm(fw.Hw(), 0, &length, data.data(), false), 0);
    EXPECT_EQ(data, std::vector<uint8_t>(fw.Flash.begin(), fw.Flash.begin() + 0x1800));
    const auto reads = fw.CommandsOf(TESK_ACI_OPC_NVM_READ);
    ASSERT_EQ(reads.size(), 5u) << "three busy answers, then the two pieces";
    // Reads 0 to 2 were answered busy and read 3 is the retry that succeeds, so four commands
    // carry offset 0 before the second piece starts at 0x1000.
    for (size_t i = 1; i < 4; i++) {
        EXPECT_EQ(reads[i].NvmOffset(), 0u) << "the busy piece is sent again";
        EXPECT_GE(reads[i].AtMs - reads[i - 1].AtMs, 100u);
    }
    EXPECT_EQ(reads[4].NvmOffset(), 0x1000u);
}

TEST(TeskJ63NvmFlatRead, AFirmwareThatStaysBusyFailsAfterTenAttempts)
{
    TeskJ63NvmFake fw;
    FillFlash(fw, 0x1000);
    // More busy answers than the driver has attempts, so its own limit of ten ends the loop.
    fw.BusyAnswers[TESK_ACI_OPC_NVM_READ] = 1000;
    uint8_t data[8];
    uint32_t length = sizeof(data);
    EXPECT_EQ(tesk_read_flat_nvm(fw.Hw(), 0, &length, data, false), TESK_ERR_ACI_ERROR);
    EXPECT_EQ(length, 0u);
    // The caller gets a general error; the firmware's own answer is kept here.
    EXPECT_EQ(fw.Hw()->aci_last_status, kJ63RcBusy);
    EXPECT_EQ(fw.CommandsOf(TESK_ACI_OPC_NVM_READ).size(), 10u);
    EXPECT_LT(fw.ElapsedMs(), 5000u);
}

// A record whose three areas have their first banks at the given places.
void SetBanks(tesk_hw *Hw, uint32_t NvmBank, uint32_t OromBank, uint32_t NetlistBank)
{
    // Writes the record directly instead of running the initialisation, so the command log stays
    // empty for the tests that count commands. A second bank starts at pointer plus size:
    // 0x120000, 0x260000 and 0x2C0000. The last area ends at 0x2E0000, below the 0x300000 bytes
    // the tests fill.
    tesk_bank_info &banks = Hw->flash.banks;
    banks.nvm_ptr = 0x20000;
    banks.nvm_size = 0x100000;
    banks.orom_ptr = 0x220000;
    banks.orom_size = 0x40000;
    banks.netlist_ptr = 0x2A0000;
    banks.netlist_size = 0x20000;
    banks.nvm_bank = NvmBank;
    banks.orom_bank = OromBank;
    banks.netlist_bank = NetlistBank;
}

TEST(TeskJ63NvmBanks, TheActiveBankDecidesWhereEachSelectorReads)
{
    struct Case {
        const char *name;
        uint16_t module;
        uint32_t active;
        uint32_t selector;
        uint32_t offset;
    };
    // The selector is relative to the active bank: the inactive bank is the first one when bank 2
    // is active. For the option ROM that makes bank 2 start at 0x220000 + 0x40000 = 0x260000.
    const Case cases[] = {
        {"NVM bank 1, active", TESK_NVM_MODULE_NVM_BANK, 1, TESK_NVM_ACTIVE_BANK, 0x20000},
        {"NVM bank 1, inactive", TESK_NVM_MODULE_NVM_BANK, 1, TESK_NVM_INACTIVE_BANK, 0x120000},
        {"NVM bank 2, active", TESK_NVM_MODULE_NVM_BANK, 2, TESK_NVM_ACTIVE_BANK, 0x120000},
        {"NVM bank 2, inactive", TESK_NVM_MODULE_NVM_BANK, 2, TESK_NVM_INACTIVE_BANK, 0x20000},
        {"option ROM bank 2, active", TESK_NVM_MODULE_OROM_BANK, 2, TESK_NVM_ACTIVE_BANK, 0x260000},
        {"option ROM bank 1, active", TESK_NVM_MODULE_OROM_BANK, 1, TESK_NVM_ACTIVE_BANK, 0x220000},
        {"netlist bank 2, inactive", TESK_NVM_MODULE_NETLIST_BANK, 2, TESK_NVM_INACTIVE_BANK, 0x2A0000},
        {"netlist bank 1, inactive", TESK_NVM_MODULE_NETLIST_BANK, 1, TESK_NVM_INACTIVE_BANK, 0x2C0000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TeskJ63NvmFake fw;
        SetBanks(fw.Hw(), c.active, c.active, c.active);
        EXPECT_EQ(tesk_get_flash_bank_offset(fw.Hw(), c.selector, c.module), c.offset);

        FillFlash(fw, 0x300000);
        uint8_t data[2] = {};
        ASSERT_EQ(tesk_read_flash_module(fw.Hw(), c.selector, c.module, 0x10, data, sizeof(data)), 0);
        EXPECT_EQ(data[0], fw.Flash[c.offset + 0x10]);
        EXPECT_EQ(data[1], fw.Flash[c.offset + 0x11]);
        const auto read = fw.CommandsOf(TESK_ACI_OPC_NVM_READ).at(0);
        // This check tells the two banks apart: their starts differ by multiples of 0x10000, where
        // the fill pattern holds the same bytes.
        EXPECT_EQ(read.NvmOffset(), c.offset + 0x10);
        EXPECT_EQ(read.Param8(3), TESK_NVM_FLASH_ONLY | TESK_NVM_LAST_CMD);
        // The read is bracketed by the NVM resource.
        ASSERT_EQ(fw.Commands.size(), 3u);
        EXPECT_EQ(fw.Commands[0].Opcode(), 0x0008);
        EXPECT_EQ(fw.Commands[0].Param16(2), TESK_NVM_RES_READ);
        EXPECT_EQ(fw.Commands[2].Opcode(), 0x0009);
        EXPECT_FALSE(fw.ResourceHeld);
    }
}

TEST(TeskJ63NvmBanks, UnknownAreasAndBanksAreRefused)
{
    struct Case {
        const char *name;
        uint16_t module;
        uint32_t active;
        const char *message;
    };
    // The first case has a valid active bank, so just the area can be at fault; the other two have
    // a known area and a bank number on either side of 1 and 2.
    const Case cases[] = {
        {"unknown area", 0x48, 1, "tesk_get_flash_bank_offset: Unexpected value for flash module\n"},
        {"active bank 0", TESK_NVM_MODULE_NVM_BANK, 0,
         "tesk_get_flash_bank_offset: Unexpected value for active flash bank\n"},
        {"active bank 3", TESK_NVM_MODULE_OROM_BANK, 3,
         "tesk_get_flash_bank_offset: Unexpected value for active flash bank\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TeskJ63NvmFake fw;
        SetBanks(fw.Hw(), c.active, c.active, c.active);
        DebugCapture capture(0x40);
        uint8_t data[2];
        EXPECT_EQ(tesk_read_flash_module(fw.Hw(), TESK_NVM_ACTIVE_BANK, c.module, 0, data, sizeof(data)),
                  TESK_ERR_PARAM);
        // The offset is worked out before the NVM resource is requested, so a refusal leaves
        // nothing to release.
        EXPECT_TRUE(fw.Commands.empty());
        const std::string text = capture.Text();
        // Two messages are expected, one from the offset calculation and one from the read that
        // called it.
        EXPECT_NE(text.find(c.message), std::string::npos);
        EXPECT_NE(text.find("tesk_read_flash_module: Unable to calculate flash bank offset\n"), std::string::npos);
    }
}

TEST(TeskJ63NvmBanks, ABankStartOfZeroIsRefused)
{
    // Before the NVM initialisation the bank fields are empty.
    TeskJ63NvmFake fw;
    SetBanks(fw.Hw(), 1, 1, 1);
    // With bank 1 active the start equals the pointer, here 0. The read treats a start of 0 as no
    // valid bank, so it never falls through to the beginning of the flash.
    fw.Hw()->flash.banks.nvm_ptr = 0;
    uint8_t data[2];
    EXPECT_EQ(tesk_read_flash_module(fw.Hw(), TESK_NVM_ACTIVE_BANK, TESK_NVM_MODULE_NVM_BANK, 0, data, 2),
              TESK_ERR_PARAM);
    EXPECT_TRUE(fw.Commands.empty());
}

TEST(TeskJ63NvmBanks, BankShadowRamWordsFollowTheBankHeader)
{
    struct Case {
        const char *name;
        uint32_t css_length; // the 32-bit value at bank bytes 4 and 6
        uint32_t header_words;
    };
    // The header has 2 * length + 39 words, rounded down to a multiple of 32. Lengths 12 and 13
    // sit on either side of a step, and 0x10001 needs the upper half of the length as well.
    const Case cases[] = {
        {"no header data", 0, 32},       // (0 + 39) rounded down to 32
        {"small header", 12, 32},        // 63 -> 32
        {"header of 13", 13, 64},        // 65 -> 64
        {"long header", 0x10001, 0x20020}, // 2 x 0x10001 + 39 = 0x20029 -> 0x20020
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TeskJ63NvmFake fw;
        SetBanks(fw.Hw(), 2, 1, 1);
        FillFlash(fw, 0x300000);
        const uint32_t bank = 0x120000; // the active NVM bank
        // The four bytes replace the fill pattern, low byte first; one left out would add a stray
        // part to the length.
        fw.Flash[bank + 4] = static_cast<uint8_t>(c.css_length);
        fw.Flash[bank + 5] = static_cast<uint8_t>(c.css_length >> 8);
        fw.Flash[bank + 6] = static_cast<uint8_t>(c.css_length >> 16);
        fw.Flash[bank + 7] = static_cast<uint8_t>(c.css_length >> 24);
        // The header is counted in words, hence the doubling: 64 header words put word 0x18 at (64
        // + 24) * 2 = 0xB0 bytes into the bank, and the long header puts it at 0x40070, still
        // inside the bank.
        const uint32_t word_at = bank + (c.header_words + 0x18) * 2;
        fw.Flash[word_at] = 0x34;
        fw.Flash[word_at + 1] = 0x12;
        uint16_t value = 0;
        ASSERT_EQ(tesk_read_nvm_bank_sr_word(fw.Hw(), TESK_NVM_ACTIVE_BANK, 0x18, &value), 0);
        EXPECT_EQ(value, 0x1234);
    }
}

} // namespace
