// The J63 NVM initialisation against the command-level fake firmware: the
// flash size by binary search, the active banks from the Shadow-RAM control
// word, the bank pointers in words or 4 KB units, the NVM version and the
// netlist record of the active banks, and blank mode.
#include <gtest/gtest.h>

#include "debug_capture.h"
#include "tesk_j63_aci.h"
#include "tesk_j63_nvm.h"
#include "tesk_j63_nvm_fake.h"

namespace {

// Stores the low byte at the lower address. Since at() throws on an offset past the end, the flash
// must have its full size before the first call.
void Put16(std::vector<uint8_t> &Bytes, uint32_t Offset, uint16_t Value)
{
    Bytes.at(Offset) = static_cast<uint8_t>(Value);
    Bytes.at(Offset + 1) = static_cast<uint8_t>(Value >> 8);
}

void Put32(std::vector<uint8_t> &Bytes, uint32_t Offset, uint32_t Value)
{
    Put16(Bytes, Offset, static_cast<uint16_t>(Value));
    Put16(Bytes, Offset + 2, static_cast<uint16_t>(Value >> 16));
}

// The layout the tests give the fake: 2 MB of flash; NVM banks of 0x80000
// at 0x20000, option-ROM banks of 0x20000 at 0x120000, netlist banks of
// 0x10000 at 0x160000.
constexpr uint32_t kFlashSize = 0x200000;
// LayOut stores pointers and sizes divided by 4096, so they must be multiples of it. The second
// bank of an area starts right behind the first: 0xA0000 for the NVM, 0x140000 for the option ROM,
// 0x170000 for the netlist.
constexpr uint32_t kNvmPtr = 0x20000;
constexpr uint32_t kNvmSize = 0x80000;
constexpr uint32_t kOromPtr = 0x120000;
constexpr uint32_t kOromSize = 0x20000;
constexpr uint32_t kNetlistPtr = 0x160000;
constexpr uint32_t kNetlistSize = 0x10000;
constexpr uint32_t kHeaderWords = 32; // a bank header length of 0

// One NVM bank's version words and security revision.
void PutNvmBank(TeskJ63NvmFake &Fw, uint32_t Bank, uint16_t Version, uint32_t Etrack, uint32_t Srev)
{
    // The header length must be written, as the 0xFF fill of LayOut would otherwise be taken for a
    // length and move the words below.
    Put32(Fw.Flash, Bank + 4, 0);
    Put32(Fw.Flash, Bank + 0x28, Srev);
    // Behind a 32-word header, word 0x18 is at (32 + 24) * 2 = 0x70 bytes into the bank. The
    // Etrack words follow at 0x9A and 0x9C, low half first.
    Put16(Fw.Flash, Bank + (kHeaderWords + 0x18) * 2, Version);
    Put16(Fw.Flash, Bank + (kHeaderWords + 0x2D) * 2, static_cast<uint16_t>(Etrack));
    Put16(Fw.Flash, Bank + (kHeaderWords + 0x2E) * 2, static_cast<uint16_t>(Etrack >> 16));
}

// One netlist bank with n nodes and its identification block.
void PutNetlistBank(TeskJ63NvmFake &Fw, uint32_t Bank, uint16_t Nodes, uint32_t Major, uint32_t Minor,
                    uint16_t CustVer)
{
    Put16(Fw.Flash, Bank, 0x11B);
    Put16(Fw.Flash, Bank + 4, 0x100);
    // Five nodes give 0xFC05. Without masking the count, a reader would look for the
    // identification block far behind its real place.
    Put16(Fw.Flash, Bank + 6, static_cast<uint16_t>(0xFC00 | Nodes)); // the upper bits are not the count
    // The block comes after 12 bytes and 4 bytes per node: 20 bytes into the bank for two nodes,
    // 32 for five. LayOut gives its two banks different counts, so the address has to be worked
    // out per bank.
    const uint32_t block = Bank + 4u * Nodes + 12u;
    Put32(Fw.Flash, block + 4, Major);
    Put32(Fw.Flash, block + 8, Minor);
    Put32(Fw.Flash, block + 12, 0x0000ABCD);
    Put32(Fw.Flash, block + 16, 0x00000007);
    Put32(Fw.Flash, block + 48, 0xCAFEF00D);
    Put16(Fw.Flash, block + 94, CustVer);
}

// A fake with the whole layout, second NVM and netlist banks active.
void LayOut(TeskJ63NvmFake &Fw, uint16_t ControlWord = 0x0070)
{
    // The fill comes first because assign replaces the whole content, banks included.
    Fw.Flash.assign(kFlashSize, 0xFF);
    Fw.ShadowRam[0x00] = ControlWord;
    // The top bit marks 4 KB units and the other 15 bits hold the count, so 0x20000 is stored as
    // 0x8020. The size words are plain counts of 4 KB units without that bit: 0x80000 becomes
    // 0x80.
    Fw.ShadowRam[0x42] = static_cast<uint16_t>(0x8000 | (kNvmPtr / 4096)); // in 4 KB units
    Fw.ShadowRam[0x43] = kNvmSize / 4096;
    Fw.ShadowRam[0x44] = static_cast<uint16_t>(0x8000 | (kOromPtr / 4096));
    Fw.ShadowRam[0x45] = kOromSize / 4096;
    Fw.ShadowRam[0x46] = static_cast<uint16_t>(0x8000 | (kNetlistPtr / 4096));
    Fw.ShadowRam[0x47] = kNetlistSize / 4096;
    PutNvmBank(Fw, kNvmPtr, 0x1005, 0x8000AAAA, 3);
    PutNvmBank(Fw, kNvmPtr + kNvmSize, 0x2017, 0x80001234, 5);
    PutNetlistBank(Fw, kNetlistPtr, 2, 1, 10, 0x0101);
    PutNetlistBank(Fw, kNetlistPtr + kNetlistSize, 5, 4, 2, 0x0202);
}

TEST(TeskJ63NvmInit, FlashSizeIsFoundByBinarySearch)
{
    struct Case {
        uint32_t size;
    };
    // 0x1000000 is the whole 24-bit range, where no probe fails; 0x123457 is neither a power of
    // two nor a multiple of a sector.
    const Case cases[] = {{0x200000}, {0x1000000}, {0x800000}, {0x123457}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.size);
        TeskJ63NvmFake fw;
        fw.Flash.assign(c.size, 0);
        ASSERT_EQ(tesk_discover_flash_size(fw.Hw()), 0);
        EXPECT_EQ(fw.Hw()->flash.flash_size, c.size);
        const auto reads = fw.CommandsOf(TESK_ACI_OPC_NVM_READ);
        // Halving the range from 0 to 0x1000000 down to a single byte takes 24 probes, whatever
        // the flash size.
        EXPECT_EQ(reads.size(), 24u);
        for (const auto &read : reads) {
            EXPECT_EQ(read.Param16(6), 1);
            EXPECT_EQ(read.Param8(3), TESK_NVM_FLASH_ONLY | TESK_NVM_LAST_CMD);
        }
        EXPECT_EQ(fw.Commands.front().Opcode(), 0x0008) << "under the NVM resource";
        EXPECT_EQ(fw.Commands.back().Opcode(), 0x0009);
        EXPECT_FALSE(fw.ResourceHeld);
    }
}

TEST(TeskJ63NvmInit, TheTwoMegabyteSearchEndsBetweenItsLastTwoBytes)
{
    TeskJ63NvmFake fw;
    fw.Flash.assign(0x200000, 0);
    ASSERT_EQ(tesk_discover_flash_size(fw.Hw()), 0);
    const auto reads = fw.CommandsOf(TESK_ACI_OPC_NVM_READ);
    // The probes at 0x800000, 0x400000 and 0x200000 lie past the end and 0x100000 is readable.
    // From there the lower bound climbs until just one byte is left between 0x1FFFFE and 0x200000.
    EXPECT_EQ(reads.front().NvmOffset(), 0x800000u);
    EXPECT_EQ(reads.back().NvmOffset(), 0x1FFFFFu) << "the last probe is the last byte of the flash";
}

TEST(TeskJ63NvmInit, AnotherReadFailureEndsTheSearch)
{
    TeskJ63NvmFake fw;
    fw.Flash.assign(0x200000, 0);
    int reads = 0;
    fw.Handlers[TESK_ACI_OPC_NVM_READ] = [&reads](KEP_ADMINQ_DESCRIPTOR &, std::vector<uint8_t> &) {
        // The search takes kJ63RcInvalid as "past the end" and goes on. The third probe fails for
        // another reason, which must stop the search, or a passing fault would come out as a wrong
        // flash size.
        return ++reads == 3 ? kJ63RcEio : kJ63RcInvalid;
    };
    DebugCapture capture(0x40);
    EXPECT_EQ(tesk_discover_flash_size(fw.Hw()), TESK_ERR_ACI_ERROR);
    EXPECT_EQ(reads, 3);
    EXPECT_FALSE(fw.ResourceHeld);
    EXPECT_NE(capture.Text().find("tesk_discover_flash_size: NVM init error: failed to discover flash size.\n"),
              std::string::npos);
}

TEST(TeskJ63NvmInit, ControlWordSelectsTheActiveBanks)
{
    struct Case {
        uint16_t control_word;
        int32_t status;
        uint32_t nvm;
        uint32_t orom;
        uint32_t netlist;
    };
    // Bits 7 and 6 must be 01: 0x00B0 has 10, 0x0030 has 00 and 0x00F8 has 11. Bit 5 selects the
    // second NVM bank, bit 4 the second netlist bank and bit 3 the second option-ROM bank, so
    // 0x0068, with bits 5 and 3 set, gives 2, 2, 1.
    const Case cases[] = {
        {0x0070, 0, 2, 1, 2},
        {0x0040, 0, 1, 1, 1},
        {0x0068, 0, 2, 2, 1},
        {0x0058, 0, 1, 2, 2},
        {0x00B0, TESK_ERR_NVM_INVALID_CONTROL_WORD, 0, 0, 0},
        {0x0030, TESK_ERR_NVM_INVALID_CONTROL_WORD, 0, 0, 0},
        {0x00F8, TESK_ERR_NVM_INVALID_CONTROL_WORD, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.control_word);
        TeskJ63NvmFake fw;
        LayOut(fw, c.control_word);
        EXPECT_EQ(tesk_determine_active_flash_banks(fw.Hw()), c.status);
        const tesk_bank_info &banks = fw.Hw()->flash.banks;
        EXPECT_EQ(banks.nvm_bank, c.nvm);
        EXPECT_EQ(banks.orom_bank, c.orom);
        EXPECT_EQ(banks.netlist_bank, c.netlist);
        if (c.status == 0) {
            EXPECT_EQ(banks.nvm_ptr, kNvmPtr);
            EXPECT_EQ(banks.nvm_size, kNvmSize);
            EXPECT_EQ(banks.orom_ptr, kOromPtr);
            EXPECT_EQ(banks.orom_size, kOromSize);
            EXPECT_EQ(banks.netlist_ptr, kNetlistPtr);
            EXPECT_EQ(banks.netlist_size, kNetlistSize);
        }
    }
}

TEST(TeskJ63NvmInit, PointerWordsCountWordsOrFourKilobyteUnits)
{
    struct Case {
        uint16_t word;
        uint32_t offset;
    };
    // With the top bit clear the word counts 16-bit words, so 0x0003 is 6 bytes; with it set,
    // 0x8003 is 3 * 0x1000. 0x7FFF and 0xFFFF are the largest values of the two forms.
    const Case cases[] = {{0x8003, 0x3000}, {0x0003, 6}, {0xFFFF, 0x7FFF000}, {0x7FFF, 0xFFFE}, {0x8000, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.word);
        TeskJ63NvmFake fw;
        fw.ShadowRam[0x44] = c.word;
        // A start value other than 0 shows that the 0x8000 case really writes its result of 0.
        uint32_t pointer = 0xDEAD;
        ASSERT_EQ(tesk_read_sr_pointer(fw.Hw(), 0x44, &pointer), 0);
        EXPECT_EQ(pointer, c.offset);
    }
}

TEST(TeskJ63NvmInit, AFailingPointerReadIsNamed)
{
    struct Case {
        uint32_t word;
        const char *message;
    };
    const Case cases[] = {
        {0x00, "Failed to read the Shadow RAM control word\n"},
        {0x42, "Failed to read NVM bank pointer\n"},
        {0x43, "Failed to read NVM bank area size\n"},
        {0x44, "Failed to read OROM bank pointer\n"},
        {0x45, "Failed to read OROM bank area size\n"},
        {0x46, "Failed to read Netlist bank pointer\n"},
        {0x47, "Failed to read Netlist bank area size\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        TeskJ63NvmFake fw;
        LayOut(fw);
        const uint32_t failing = c.word;
        // A handler replaces the fake's own NVM model, so it has to serve the other Shadow-RAM
        // words itself for the steps before the failing one to succeed.
        fw.Handlers[TESK_ACI_OPC_NVM_READ] = [&fw, failing](KEP_ADMINQ_DESCRIPTOR &Desc, std::vector<uint8_t> &Buffer) {
            // Parameter 0 holds the low 16 bits of the byte offset, so byte 0x84 is word 0x42.
            // That is enough here, as the last word listed, 0x47, is at byte 0x8E.
            const uint32_t word = KepAdminQGetParameter16(&Desc, 0) / 2;
            if (word == failing) {
                return kJ63RcEio;
            }
            Buffer[0] = static_cast<uint8_t>(fw.ShadowRam[word]);
            Buffer[1] = static_cast<uint8_t>(fw.ShadowRam[word] >> 8);
            return kJ63RcOk;
        };
        DebugCapture capture(0x40);
        // The status is the same in the seven cases; the message alone tells which read failed.
        EXPECT_EQ(tesk_determine_active_flash_banks(fw.Hw()), TESK_ERR_ACI_ERROR);
        EXPECT_NE(capture.Text().find(std::string("tesk_determine_active_flash_banks: ") + c.message),
                  std::string::npos);
    }
}

TEST(TeskJ63NvmInit, NvmVersionsOfBothBanks)
{
    TeskJ63NvmFake fw;
    LayOut(fw);
    // Must run before the version reads, which find their bank through the pointers, sizes and
    // active bank numbers it stores.
    ASSERT_EQ(tesk_determine_active_flash_banks(fw.Hw()), 0);
    tesk_nvm_ver_info active{};
    ASSERT_EQ(tesk_get_active_nvm_ver(fw.Hw(), &active), 0);
    EXPECT_EQ(active.major, 2);
    EXPECT_EQ(active.minor, 0x17);
    EXPECT_EQ(active.eetrack, 0x80001234u);
    EXPECT_EQ(active.srev, 5u);
    tesk_nvm_ver_info inactive{};
    ASSERT_EQ(tesk_get_inactive_nvm_ver(fw.Hw(), &inactive), 0);
    EXPECT_EQ(inactive.major, 1);
    EXPECT_EQ(inactive.minor, 0x05);
    EXPECT_EQ(inactive.eetrack, 0x8000AAAAu);
    EXPECT_EQ(inactive.srev, 3u);
}

TEST(TeskJ63NvmInit, NetlistRecordsAndTheirRefusals)
{
    TeskJ63NvmFake fw;
    LayOut(fw);
    ASSERT_EQ(tesk_determine_active_flash_banks(fw.Hw()), 0);
    tesk_netlist_info active{};
    ASSERT_EQ(tesk_get_netlist_info(fw.Hw(), TESK_NVM_ACTIVE_BANK, &active), 0);
    EXPECT_EQ(active.major, 4u);
    EXPECT_EQ(active.minor, 2u);
    EXPECT_EQ(active.type, 0xABCDu);
    EXPECT_EQ(active.rev, 7u);
    EXPECT_EQ(active.hash, 0xCAFEF00Du);
    EXPECT_EQ(active.cust_ver, 0x0202);
    tesk_netlist_info inactive{};
    ASSERT_EQ(tesk_get_inactive_netlist_ver(fw.Hw(), &inactive), 0);
    EXPECT_EQ(inactive.major, 1u);
    EXPECT_EQ(inactive.minor, 10u);
    EXPECT_EQ(inactive.cust_ver, 0x0101);

    struct Case {
        const char *name;
        uint32_t offset;
        uint16_t value;
        const char *message;
    };
    const Case cases[] = {
        {"another module id", 0, 0x11A, "tesk_get_netlist_info: Expected netlist module_id\n"},
        {"too small", 4, 47, "tesk_get_netlist_info: Netlist Link Topology module too small.\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TeskJ63NvmFake bad;
        LayOut(bad);
        ASSERT_EQ(tesk_determine_active_flash_banks(bad.Hw()), 0);
        // Spoils one field of the active bank and leaves the rest valid, so that the message
        // belongs to one check. The lengths used are 47 here and 0x100 in a good bank.
        Put16(bad.Flash, kNetlistPtr + kNetlistSize + c.offset, c.value);
        DebugCapture capture(0x40);
        tesk_netlist_info record{};
        EXPECT_EQ(tesk_get_netlist_info(bad.Hw(), TESK_NVM_ACTIVE_BANK, &record), TESK_ERR_NVM_NETLIST_UNEXPECTED);
        EXPECT_NE(capture.Text().find(c.message), std::string::npos);
    }
}

TEST(TeskJ63NvmInit, InitialisationFillsTheRecord)
{
    TeskJ63NvmFake fw;
    LayOut(fw);
    ASSERT_EQ(tesk_init_nvm(fw.Hw()), 0);
    const tesk_nvm_info &flash = fw.Hw()->flash;
    EXPECT_EQ(flash.flash_size, kFlashSize);
    EXPECT_EQ(flash.sr_words, 2048);
    EXPECT_EQ(flash.blank_nvm_mode, 0);
    EXPECT_EQ(flash.banks.nvm_bank, 2u);
    EXPECT_EQ(flash.nvm.major, 2);
    EXPECT_EQ(flash.nvm.eetrack, 0x80001234u);
    EXPECT_EQ(flash.netlist.major, 4u);
    EXPECT_EQ(flash.netlist.cust_ver, 0x0202);
}

TEST(TeskJ63NvmInit, AnUnreadableNetlistStillInitialises)
{
    TeskJ63NvmFake fw;
    LayOut(fw);
    // Wipes the module ID of the active netlist bank. A refused netlist is reported but does not
    // fail the initialisation, unlike an unreadable NVM bank in FailuresOfTheSteps.
    Put16(fw.Flash, kNetlistPtr + kNetlistSize, 0);
    DebugCapture capture(0x40);
    EXPECT_EQ(tesk_init_nvm(fw.Hw()), 0);
    EXPECT_NE(capture.Text().find("tesk_init_nvm: Failed to read netlist info.\n"), std::string::npos);
    EXPECT_EQ(fw.Hw()->flash.nvm.major, 2);
}

TEST(TeskJ63NvmInit, FailuresOfTheSteps)
{
    struct Case {
        const char *name;
        void (*arrange)(TeskJ63NvmFake &);
        int32_t status;
        const char *message;
    };
    // In the last case the pointer becomes 0x7F0 * 4096 = 0x7F0000 and the active second bank
    // starts at 0x870000, while the flash ends at 0x200000. The fake refuses that read and the
    // driver returns its general command error.
    const Case cases[] = {
        {"blank mode", [](TeskJ63NvmFake &F) { F.SetBlankMode(true); }, TESK_ERR_NVM_BLANK_MODE,
         "tesk_init_nvm: NVM init error: unsupported blank mode.\n"},
        {"invalid control word", [](TeskJ63NvmFake &F) { F.ShadowRam[0] = 0x00B0; },
         TESK_ERR_NVM_INVALID_CONTROL_WORD, "tesk_init_nvm: Failed to determine active flash banks.\n"},
        {"unreadable NVM bank",
         [](TeskJ63NvmFake &F) { F.ShadowRam[0x42] = 0x8000 | 0x7F0; }, // past the end of the flash
         TESK_ERR_ACI_ERROR, "tesk_init_nvm: Failed to read NVM info.\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TeskJ63NvmFake fw;
        LayOut(fw);
        // Comes after LayOut, which would otherwise overwrite the Shadow-RAM word a case changes.
        c.arrange(fw);
        DebugCapture capture(0x40);
        EXPECT_EQ(tesk_init_nvm(fw.Hw()), c.status);
        EXPECT_NE(capture.Text().find(c.message), std::string::npos);
        EXPECT_EQ(fw.Hw()->flash.blank_nvm_mode, c.status == TESK_ERR_NVM_BLANK_MODE ? 1 : 0);
        // A step that fails must still give back the NVM resource it took.
        EXPECT_FALSE(fw.ResourceHeld);
    }
}

} // namespace
