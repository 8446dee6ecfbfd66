// Receive addresses, the alternate MAC address from the NVM and the
// multicast hash and table of the generic MAC, on the register model.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "debug_capture.h"
#include "fumo_api.h"
#include "fumo_generic.h"
#include "fumo_mac.h"
#include "fumo_mac_fakes.h"
#include "kepdebugcategories.h"
#include "olvi_register_model.h"

namespace {

// Each test calls the routines directly on a hardware record whose register accesses land in a
// simulated register file, then compares the logged writes, the register contents or the shadow
// table with literal values. The fakes hook the same record's NVM read operation, so a test
// chooses the words a routine sees and which reads fail. Setup picks a MAC type before installing
// the generic operations, and the alternate-address tests override that type. Both the write log
// and the registers persist within a test, so loops and second phases reset what they check.
class FumoMacAddrTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        hw().mac.type = fumo_Q61;
        fumo_init_mac_ops_generic(&hw());
    }
    fumo_hw &hw() { return model_.Hw(); }

    // Must stay declared before the fakes: members are built in declaration order, and the fakes'
    // initializer takes the record that the model owns.
    OlviRegisterModel model_;
    FumoMacFakes fakes_{model_.Hw()};
};

TEST_F(FumoMacAddrTest, RarSetWritesLowThenHighWithTheValidBitUnlessTheAddressIsZero)
{
    uint8_t addr[6] = {0x00, 0x1B, 0x21, 0xAA, 0xBB, 0xCC};
    EXPECT_EQ(FUMO_SUCCESS, fumo_rar_set_generic(&hw(), addr, 2));
    // The address is packed with its first byte lowest: 00 1B 21 AA becomes 0xAA211B00, and BB CC
    // becomes 0xCCBB with valid bit 31 on top. Comparing the whole log also fixes the order, low
    // before high.
    const std::vector<std::pair<uint32_t, uint32_t>> expected = {{0x5410, 0xAA211B00}, {0x5414, 0x8000CCBB}};
    std::vector<std::pair<uint32_t, uint32_t>> rar;
    for (const auto &write : model_.Writes()) {
        rar.push_back(write);
    }
    EXPECT_EQ(expected, rar);

    model_.ClearLog();
    uint8_t zero[6] = {};
    EXPECT_EQ(FUMO_SUCCESS, fumo_rar_set_generic(&hw(), zero, 17));
    // Entry 17 lies in a second register bank, so its low half is at 0x5460 + 0x88 = 0x54E8, not
    // at 0x5400 + 0x88. The all-zero address must leave the valid bit clear.
    const std::vector<std::pair<uint32_t, uint32_t>> cleared = {{0x5460 + 8 * 17, 0}, {0x5464 + 8 * 17, 0}};
    EXPECT_EQ(cleared, model_.Writes());
}

TEST_F(FumoMacAddrTest, InitRxAddrsProgramsEntryZeroAndClearsTheRest)
{
    DebugCapture debug(KEP_DEBUG_SHARED_CODE);
    const uint8_t addr[6] = {0x02, 0x11, 0x22, 0x33, 0x44, 0x55};
    std::copy(addr, addr + 6, hw().mac.addr);
    // A stale valid entry inside the cleared range; without it the zero checks below would pass
    // even if nothing were cleared.
    model_.Register(0x5404 + 8 * 3) = 0x8000FFFF;
    fumo_init_rx_addrs_generic(&hw(), 4);
    EXPECT_EQ(0x33221102u, model_.Register(0x5400));
    EXPECT_EQ(0x80005544u, model_.Register(0x5404));
    for (uint32_t i = 1; i < 4; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(0u, model_.Register(0x5400 + 8 * i));
        EXPECT_EQ(0u, model_.Register(0x5404 + 8 * i));
    }
    const std::string text = debug.Text();
    EXPECT_NE(std::string::npos, text.find("fumo_init_rx_addrs_generic: Programming MAC Address into RAR[0]\n"));
    EXPECT_NE(std::string::npos, text.find("fumo_init_rx_addrs_generic: Clearing RAR[1-3]\n"));

    // Round trip: unpacking must give the six bytes back in their original order.
    uint8_t read[6] = {};
    fumo_get_mac_addr_generic(&hw(), read);
    EXPECT_EQ(std::vector<uint8_t>(addr, addr + 6), std::vector<uint8_t>(read, read + 6));
}

TEST_F(FumoMacAddrTest, AlternateMacAddressPerPortAndMacType)
{
    struct Case {
        const char *Name;
        uint32_t MacType;
        uint16_t Func;
        uint16_t Pointer;
        uint16_t AddressWord0;      // at pointer + 3 * func
        bool Written;
        const char *Message;
    };
    const Case cases[] = {
        {"port 0", fumo_Q60, 0, 0x0100, 0x1100, true, nullptr},
        {"port 2 adds 6 words", fumo_Q61, 2, 0x0100, 0x1100, true, nullptr},
        {"the Q36 generation reads it", fumo_Q36, 1, 0x0200, 0x2200, true, nullptr},
        {"Q38 does not", fumo_Q38, 0, 0x0100, 0x1100, false, nullptr},
        {"later MACs do not", fumo_Q64, 0, 0x0100, 0x1100, false, nullptr},
        {"no pointer", fumo_Q60, 0, 0x0000, 0x1100, false, nullptr},
        {"blank pointer", fumo_Q60, 0, 0xFFFF, 0x1100, false, nullptr},
        {"multicast address ignored", fumo_Q60, 0, 0x0100, 0x1101, false,
         "fumo_check_alt_mac_addr_generic: Ignoring Alternate Mac Address with MC bit set\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        DebugCapture debug(KEP_DEBUG_SHARED_CODE);
        // The cases share one model, so an address written by an earlier case would otherwise make
        // a later "not written" case fail.
        model_.Register(0x5400) = 0;
        model_.Register(0x5404) = 0;
        fakes_.NvmWords.clear();
        fakes_.NvmWords[0x37] = c.Pointer;
        // An address takes three words, so port 2 with pointer 0x0100 starts at 0x0106. The low
        // byte of a word comes first, which puts the multicast bit of the address in bit 0 of word
        // 0, as in 0x1101.
        const uint16_t at = static_cast<uint16_t>(c.Pointer + 3 * c.Func);
        fakes_.NvmWords[at] = c.AddressWord0;
        fakes_.NvmWords[at + 1] = 0x3322;
        fakes_.NvmWords[at + 2] = 0x5544;
        hw().mac.type = c.MacType;
        hw().bus.func = c.Func;
        EXPECT_EQ(FUMO_SUCCESS, fumo_check_alt_mac_addr_generic(&hw()));
        if (c.Written) {
            EXPECT_EQ(0x33220000u | c.AddressWord0, model_.Register(0x5400));
            EXPECT_EQ(0x80005544u, model_.Register(0x5404));
        } else {
            // The high register carries the valid bit, so zero here means that no address was
            // enabled.
            EXPECT_EQ(0u, model_.Register(0x5404));
        }
        if (c.Message != nullptr) {
            EXPECT_NE(std::string::npos, debug.Text().find(c.Message));
        }
    }
}

TEST_F(FumoMacAddrTest, AlternateMacAddressNvmErrorsAreReturned)
{
    // The failures hit word 0x03, the pointer word 0x37, and 0x101, the middle word of the address
    // at 0x0100. The last one checks that a partly read address is not programmed.
    for (uint16_t failing : {uint16_t{0x03}, uint16_t{0x37}, uint16_t{0x101}}) {
        SCOPED_TRACE(failing);
        DebugCapture debug(KEP_DEBUG_SHARED_CODE);
        fakes_.NvmWords[0x37] = 0x0100;
        // Assigning replaces the whole set, so a single word fails in each pass.
        fakes_.NvmFailing = {failing};
        hw().mac.type = fumo_Q60;
        hw().bus.func = 0;
        model_.ClearLog();
        EXPECT_EQ(FUMO_ERR_NVM, fumo_check_alt_mac_addr_generic(&hw()));
        EXPECT_NE(std::string::npos, debug.Text().find("fumo_check_alt_mac_addr_generic: NVM Read Error\n"));
        EXPECT_TRUE(model_.Writes().empty());
    }
}

TEST_F(FumoMacAddrTest, HashUsesTheTableSizeAndTheFilterType)
{
    // Bytes 4 and 5 of the address decide the hash.
    uint8_t addr[6] = {0x01, 0x00, 0x5E, 0x00, 0xA5, 0x3C};
    struct Case {
        uint16_t Registers;
        uint32_t FilterType;
        uint32_t Shift;
    };
    // The table holds 32 bits per register, and the base shift is the number of hash bits minus 8:
    // 128 registers give 4096 bits, 12 hash bits and shift 4. Filter types 1, 2 and 3 add 1, 2 and
    // 4 to it.
    const Case cases[] = {
        {128, 0, 4}, {128, 1, 5}, {128, 2, 6}, {128, 3, 8}, {32, 0, 2}, {32, 3, 6}, {64, 0, 3}, {16, 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("registers " + std::to_string(c.Registers) + " type " + std::to_string(c.FilterType));
        hw().mac.mta_reg_count = c.Registers;
        hw().mac.mc_filter_type = c.FilterType;
        // Works as a mask because the register counts used here are powers of two.
        const uint32_t mask = 32u * c.Registers - 1;
        const uint32_t expected = mask & ((0xA5u >> (8 - c.Shift)) | (0x3Cu << c.Shift));
        EXPECT_EQ(expected, fumo_hash_mc_addr_generic(&hw(), addr));
    }
    hw().mac.mta_reg_count = 128;
    hw().mac.mc_filter_type = 0;
    // A literal check apart from the formula: 0xA5 >> 4 = 0x00A, 0x3C << 4 = 0x3C0, together
    // 0x3CA.
    EXPECT_EQ(0x3CAu, fumo_hash_mc_addr_generic(&hw(), addr));
}

TEST_F(FumoMacAddrTest, UpdateMcAddrListFillsTheShadowAndWritesItFromTheLastRegister)
{
    hw().mac.mta_reg_count = 128;
    hw().mac.mta_shadow[7] = 0xFFFFFFFF;  // stale bits are cleared first
    // Hashes 0x3CA (register 30, bit 10) and 0x001 (register 0, bit 1).
    uint8_t list[12] = {0x01, 0x00, 0x5E, 0x00, 0xA5, 0x3C, 0x01, 0x00, 0x5E, 0x00, 0x10, 0x00};
    fumo_update_mc_addr_list_generic(&hw(), list, 2);
    EXPECT_EQ(1u << 10, hw().mac.mta_shadow[30]);
    EXPECT_EQ(1u << 1, hw().mac.mta_shadow[0]);
    EXPECT_EQ(0u, hw().mac.mta_shadow[7]);
    std::vector<uint32_t> offsets;
    for (const auto &write : model_.Writes()) {
        offsets.push_back(write.first);
    }
    ASSERT_EQ(128u, offsets.size());
    // The table is written downwards from 0x53FC, one write per register.
    EXPECT_EQ(0x5200u + 4 * 127, offsets.front());
    EXPECT_EQ(0x5200u, offsets.back());
    EXPECT_EQ(1u << 10, model_.Register(0x5200 + 4 * 30));
    EXPECT_EQ(1u << 1, model_.Register(0x5200));
    EXPECT_EQ(0x0008u, model_.Reads().back()) << "the status read after the table";
}

TEST_F(FumoMacAddrTest, UpdateMcAddrListStaysInsideTheShadowTable)
{
    uint8_t list[6] = {0x01, 0x00, 0x5E, 0x00, 0xFF, 0xFF};
    // With no registers the update must finish without a write. The next call relies on that,
    // since the log is not cleared before its writes are counted.
    hw().mac.mta_reg_count = 0;
    fumo_update_mc_addr_list_generic(&hw(), list, 1);
    EXPECT_TRUE(model_.Writes().empty());
    // With 512 registers the address ending in FF FF hashes to 0x3FFF, which is register 511. The
    // write count must stop at the shadow size whatever the configured count says.
    hw().mac.mta_reg_count = 512;
    fumo_update_mc_addr_list_generic(&hw(), list, 1);
    EXPECT_EQ(FUMO_MTA_SHADOW_SIZE, model_.Writes().size());
}

TEST_F(FumoMacAddrTest, NullReceiveAddressRoutinesTouchNothing)
{
    uint8_t addr[6] = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(FUMO_SUCCESS, fumo_null_rar_set(&hw(), addr, 0));
    fumo_null_mac_addr(&hw(), addr);
    EXPECT_TRUE(model_.Writes().empty());
    EXPECT_EQ(6, addr[5]);
}

} // namespace
