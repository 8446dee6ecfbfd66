// The integrated-NVM MAC without flash: NVM parameters by flash presence,
// the iNVM record walk, NVM words with their built-in defaults (the PCI
// identity always from the record, the MAC address required), the iNVM
// version and image type decoded from the records, the version record of a
// flashless part, the LED default, the configuration wait and the PLL
// workaround when the PLL never starts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "debug_capture.h"
#include "fumo_api.h"
#include "fumo_generic.h"
#include "fumo_q70.h"
#include "fumo_q7x_chip_model.h"
#include "kepdebugcategories.h"
#include "sim_control.h"
#include "sim_host_fixture.h"

namespace {

// Tests the flashless side of the MAC's NVM code by filling a simulated chip's iNVM array with
// hand-made records, calling one routine and checking its status, the data it returned, the debug
// text and the register log. WordRecord makes the word records for these arrays; version records
// are written as raw dwords. Every test builds its own chip, often a new one per case, so no
// record or logged access carries over. The fixture shares nothing but the virtual clock, on for
// the length of a test, so that waits cost simulated time and can be measured to the poll.
class FumoQ70InvmTest : public ::testing::Test {
protected:
    void SetUp() override { SimClockUseVirtual(true); }
    void TearDown() override { SimClockUseVirtual(false); }
};

// A word-autoload record.
uint32_t WordRecord(uint32_t Word, uint16_t Value)
{
    // Value is widened before the shift because a uint16_t would be promoted to a signed int,
    // where a value with its top bit set, such as 0xBAD0, could run into the sign bit. Word is not
    // masked: a number too large for its field would spill into the neighbouring bits.
    return (static_cast<uint32_t>(Value) << FUMO_INVM_WORD_DATA_SHIFT) | (Word << FUMO_INVM_WORD_ADDRESS_SHIFT) |
           FUMO_INVM_RECORD_WORD_AUTOLOAD;
}

TEST_F(FumoQ70InvmTest, TheNvmParametersFollowFlashPresence)
{
    for (const bool present : {true, false}) {
        SCOPED_TRACE(present ? "flash present" : "no flash");
        FumoQ7xChip chip(fumo_Q70, 1024);
        chip.SetFlashPresent(present);
        fumo_hw &hw = chip.Hw();
        // The generic initialisation has to run before the q70 one, so that the pointers checked
        // below are those the second call left behind. Its status is dropped; the test looks at
        // the resulting structure instead.
        fumo_init_nvm_ops_generic(&hw);
        static_cast<void>(fumo_init_nvm_params_q70(&hw));
        EXPECT_EQ(present, fumo_get_flash_presence_q70(&hw));
        EXPECT_EQ(fumo_acquire_nvm_q70, hw.nvm.ops.acquire);
        EXPECT_EQ(fumo_release_nvm_q70, hw.nvm.ops.release);
        EXPECT_EQ(fumo_valid_led_default_q70, hw.nvm.ops.valid_led_default);
        if (present) {
            EXPECT_EQ(FUMO_NVM_FLASH_HW, hw.nvm.type);
            EXPECT_EQ(fumo_read_nvm_srrd_q70, hw.nvm.ops.read);
            EXPECT_EQ(fumo_write_nvm_srwr_q70, hw.nvm.ops.write);
            EXPECT_EQ(fumo_validate_nvm_checksum_q70, hw.nvm.ops.validate);
            EXPECT_EQ(fumo_update_nvm_checksum_q70, hw.nvm.ops.update);
            // With flash the pointers are enough. The calls below are for the flashless case,
            // where a write is expected to change nothing.
            continue;
        }
        EXPECT_EQ(FUMO_NVM_INVM, hw.nvm.type);
        EXPECT_EQ(fumo_read_invm_q70, hw.nvm.ops.read);
        // Writes land nowhere and there is no checksum to check.
        chip.ClearLog();
        uint16_t words[4] = {1, 2, 3, 4};
        // All three calls report success without doing any work, so callers need no special case
        // for a part without flash. The two zero counts prove it: neither the shadow RAM write
        // register nor EECD was written since the log was cleared.
        EXPECT_EQ(FUMO_SUCCESS, fumo_write_nvm(&hw, 0, 4, words));
        EXPECT_EQ(FUMO_SUCCESS, fumo_validate_nvm_checksum(&hw));
        EXPECT_EQ(FUMO_SUCCESS, fumo_update_nvm_checksum(&hw));
        EXPECT_EQ(0u, chip.CountWrites(FUMO_Q7X_SRWR));
        EXPECT_EQ(0u, chip.CountWrites(FUMO_EECD));
    }
}

TEST_F(FumoQ70InvmTest, TheRecordWalkSkipsTheDwordsOfRegisterAutoloadsAndKeysAndStopsAtTheEnd)
{
    FumoQ7xChip chip(fumo_Q70_flashless);
    std::vector<uint32_t> &invm = chip.Invm();
    // The walk should stop at dwords 0, 1, 3, 12, 13, 14 and 15. A register autoload takes two
    // dwords (1 and 2) and a key nine (3 to 11). The dwords to be skipped are themselves
    // well-formed word records, so a wrong step length would turn up as 0xBAD0 for word 6 or
    // 0xBAD1 for word 7.
    invm[0] = WordRecord(0x05, 0x1111);
    invm[1] = FUMO_INVM_RECORD_CSR_AUTOLOAD;
    invm[2] = WordRecord(0x06, 0xBAD0);  // the register autoload's data, not a record
    invm[3] = FUMO_INVM_RECORD_RSA_KEY;
    for (uint32_t i = 4; i < 12; i++) {
        invm[i] = WordRecord(0x07, 0xBAD1);  // key material
    }
    invm[12] = 0x3;                          // an unknown type: one dword
    invm[13] = WordRecord(0x07, 0x7777);
    invm[14] = WordRecord(0x05, 0x2222);     // a later record of word 5: the first one counts
    invm[15] = FUMO_INVM_RECORD_END;
    invm[16] = WordRecord(0x08, 0x8888);     // beyond the end
    invm[63] = WordRecord(0x09, 0x9999);

    struct Case {
        uint8_t Word;
        int32_t Status;
        uint16_t Value;
    };
    // Word 5 has two records and the first wins; word 7 is right only if the key material was
    // stepped over. Word 6 exists solely as the data of an autoload and word 8 solely behind the
    // end record, so both count as missing.
    const Case cases[] = {
        {0x05, FUMO_SUCCESS, 0x1111}, {0x07, FUMO_SUCCESS, 0x7777}, {0x06, FUMO_ERR_INVM_VALUE_NOT_FOUND, 0},
        {0x08, FUMO_ERR_INVM_VALUE_NOT_FOUND, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Word));
        DebugCapture debug(KEP_DEBUG_SHARED_CODE);
        uint16_t value = 0;
        EXPECT_EQ(c.Status, fumo_read_invm_word_q70(&chip.Hw(), c.Word, &value));
        if (c.Status == FUMO_SUCCESS) {
            EXPECT_EQ(c.Value, value);
        } else {
            EXPECT_NE(std::string::npos, debug.Text().find("not found in OTP"));
        }
    }
    // Without an end record the walk reads all 64 dwords.
    invm[15] = WordRecord(0x0F, 0);
    // Dwords 16 to 62 get the type that takes one dword, so the walk advances one at a time up to
    // dword 63, the last, where the record of word 9 was placed earlier. This also overwrites the
    // record of word 8.
    for (uint32_t i = 16; i < 63; i++) {
        invm[i] = 0x3;
    }
    uint16_t value = 0;
    EXPECT_EQ(FUMO_SUCCESS, fumo_read_invm_word_q70(&chip.Hw(), 0x09, &value));
    EXPECT_EQ(0x9999, value);
}

TEST_F(FumoQ70InvmTest, WordsComeFromTheRecordsTheDefaultsOrThePciIdentity)
{
    FumoQ7xChip chip(fumo_Q70_flashless);
    fumo_hw &hw = chip.Hw();
    // The four identity words have to come from these fields. Their iNVM records below hold
    // 0xDEAD, which would show up in the result if a record were preferred.
    hw.device_id = 0x1F40;
    hw.vendor_id = 0x8087;
    hw.subsystem_vendor_id = 0x1028;
    hw.subsystem_device_id = 0x0ABC;
    std::vector<uint32_t> &invm = chip.Invm();
    const uint32_t records[] = {
        WordRecord(0x00, 0x1100), WordRecord(0x01, 0x3322), WordRecord(0x02, 0x5544),
        WordRecord(0x0B, 0xDEAD), WordRecord(0x0C, 0xDEAD), WordRecord(0x0D, 0xDEAD), WordRecord(0x0E, 0xDEAD),
        WordRecord(0x13, 0x00C7), WordRecord(0x05, 0x1234),
    };
    for (uint32_t i = 0; i < sizeof(records) / sizeof(records[0]); i++) {
        invm[i] = records[i];
    }
    std::vector<uint16_t> data(0x20, 0);
    DebugCapture debug(KEP_DEBUG_SHARED_CODE);
    ASSERT_EQ(FUMO_SUCCESS, fumo_read_invm_q70(&hw, 0, 0x20, data.data()));
    struct Expect {
        uint16_t Word;
        uint16_t Value;
    };
    // Words 0 to 2 and 0x13 come from their records and 0x0B to 0x0E from the hardware structure.
    // Words 0x0F, 0x1C and 0x1F have no record and fall back to built-in defaults. Word 5 reads
    // 0xFFFF although a record with 0x1234 exists, because records are not consulted for an
    // unmapped word.
    const Expect expects[] = {
        {0x00, 0x1100}, {0x01, 0x3322}, {0x02, 0x5544}, {0x04, 0xFFFF}, {0x05, 0xFFFF},
        {0x0B, 0x0ABC}, {0x0C, 0x1028}, {0x0D, 0x1F40}, {0x0E, 0x8087}, {0x0F, 0x7243},
        {0x13, 0x00C7}, {0x1C, 0x0184}, {0x1F, 0x200C}, {0x10, 0xFFFF},
    };
    for (const Expect &e : expects) {
        SCOPED_TRACE(static_cast<int>(e.Word));
        EXPECT_EQ(e.Value, data[e.Word]);
    }
    // An unmapped word is reported in the debug text but does not fail the read. Word 0x0F has a
    // default and so must not be reported.
    EXPECT_NE(std::string::npos, debug.Text().find("NVM word 0x05 is not mapped."));
    EXPECT_NE(std::string::npos, debug.Text().find("NVM word 0x10 is not mapped."));
    EXPECT_EQ(std::string::npos, debug.Text().find("NVM word 0x0f is not mapped."));
}

TEST_F(FumoQ70InvmTest, AMacAddressWordMissingFromTheInvmFailsTheRead)
{
    FumoQ7xChip chip(fumo_Q70_flashless);
    fumo_hw &hw = chip.Hw();
    chip.Invm()[0] = WordRecord(0x00, 0x1100);
    chip.Invm()[1] = WordRecord(0x02, 0x5544);
    // Word 1 is the missing one. Offset 1 asks for words 1 and 2 and offset 0 for words 0 to 2, so
    // the gap is met once at the start of a request and once in its middle. Word 2 is present both
    // times, and finding it must not turn the failure into success.
    for (const uint16_t offset : {uint16_t{1}, uint16_t{0}}) {
        SCOPED_TRACE(offset);
        std::vector<uint16_t> data(3, 0xABCD);
        DebugCapture debug(KEP_DEBUG_SHARED_CODE);
        EXPECT_EQ(FUMO_ERR_INVM_VALUE_NOT_FOUND, fumo_read_invm_q70(&hw, offset, static_cast<uint16_t>(3 - offset),
                                                                    data.data()));
        EXPECT_NE(std::string::npos, debug.Text().find("MAC Addr not found in iNVM"));
        // The slot of word 1 is 1 - offset: index 0 for the read from offset 1, index 1 for the
        // read from offset 0.
        EXPECT_EQ(0xABCD, data[1 - offset]) << "the missing word is left as it was";
    }
}

TEST_F(FumoQ70InvmTest, TheVersionAndImageTypeAreDecodedFromTheTopRecords)
{
    struct Case {
        const char *Name;
        std::vector<std::pair<uint32_t, uint32_t>> Dwords;  // index, value
        int32_t Status;
        uint8_t Major;
        uint8_t Minor;
        uint8_t Type;
    };
    // Field one: major bits 12-7, minor bits 6-3; field ten: major bits
    // 22-17, minor bits 16-13; image type bits 28-23.
    const uint32_t one_3_5 = (3u << 7) | (5u << 3);
    // The two fields do not overlap and can share a dword: one_3_5 is 0x1A8, ten_4_2 is 0x84000,
    // and together they make 0x841A8, which holds both 3.5 and 4.2. Which of them counts depends
    // on the dwords below.
    const uint32_t ten_4_2 = (4u << 17) | (2u << 13);
    // The last two cases differ in dword 60 alone. A 2 there makes the image type in dword 61
    // count, while the filler, whose low two bits are 0, leaves no match, and the whole read then
    // fails with version and type at 0.
    const Case cases[] = {
        {"nothing programmed", {}, FUMO_SUCCESS, 0, 0, 0},
        {"first version in dword 61", {{61, one_3_5}}, FUMO_SUCCESS, 3, 5, 0},
        {"first version and image type in dword 61", {{61, one_3_5 | (0x0Au << 23)}, {60, 0x1}}, FUMO_SUCCESS, 3, 5,
         0x0A},
        {"a later version: the record below has type bits, the next dword holds it",
         {{61, one_3_5 | ten_4_2}, {60, 0x1}}, FUMO_SUCCESS, 4, 2, 0},
        {"a later version in field one of a record further down",
         {{61, one_3_5 | ten_4_2}, {60, (1u << 13) | (1u << 3)}, {59, (7u << 7) | (1u << 3)}}, FUMO_SUCCESS, 7, 1, 0},
        {"image type from the dword above a typed record", {{61, 0x1u << 23}, {60, 0x2}},
         FUMO_SUCCESS, 0, 0, 1},
        {"image type field set but no record matches",
         {{61, (0x1u << 23)}}, FUMO_ERR_INVM_VALUE_NOT_FOUND, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        FumoQ7xChip chip(fumo_Q70_flashless);
        // The filler is not zero because an all-zero array is a case of its own, nothing
        // programmed, which succeeds with version 0.0.
        for (uint32_t i = 0; i < FUMO_INVM_SIZE; i++) {
            chip.Invm()[i] = 0x00802008u;  // matches none of the walks' patterns
        }
        for (const auto &d : c.Dwords) {
            chip.Invm()[d.first] = d.second;
        }
        if (c.Dwords.empty()) {
            chip.Invm().assign(FUMO_INVM_SIZE, 0);
        }
        fumo_fw_version version{};
        // Preset to a value no case expects, so a major version of 0 must have been written by the
        // call.
        version.invm_major = 0xEE;
        EXPECT_EQ(c.Status, fumo_read_invm_version(&chip.Hw(), &version));
        EXPECT_EQ(c.Major, version.invm_major);
        EXPECT_EQ(c.Minor, version.invm_minor);
        EXPECT_EQ(c.Type, version.invm_img_type);
    }
}

TEST_F(FumoQ70InvmTest, TheVersionRecordOfAFlashlessPartComesFromTheInvm)
{
    // Both ways of having no flash are covered: the MAC type that may have one but finds none, and
    // the type that is flashless by design.
    for (const uint32_t type : {uint32_t{fumo_Q70}, uint32_t{fumo_Q70_flashless}}) {
        SCOPED_TRACE(type);
        FumoQ7xChip chip(type);
        chip.SetFlashPresent(false);
        chip.Invm()[61] = (2u << 7) | (9u << 3);
        fumo_fw_version version{};
        // A non-zero start value shows that the call clears a field for which the iNVM has no
        // counterpart.
        version.etrack_id = 0x12345678;
        fumo_get_fw_version(&chip.Hw(), &version);
        EXPECT_EQ(2, version.invm_major);
        EXPECT_EQ(9, version.invm_minor);
        EXPECT_EQ(0u, version.etrack_id);
        EXPECT_EQ(0u, chip.CountWrites(FUMO_EERD)) << "nothing is read from a shadow RAM";
    }
}

TEST_F(FumoQ70InvmTest, TheLedDefaultReplacesAnEmptyWordAndAlwaysSucceeds)
{
    struct Case {
        const char *Name;
        uint32_t Record;  // 0: no record of word 4
        uint32_t Media;
        uint16_t Expected;
    };
    // A missing record reads as 0xFFFF, and both that and a stored 0x0000 count as empty. The
    // replacement depends on the media: 0x0118 for SerDes, 0x0819 for copper and fiber alike.
    const Case cases[] = {
        {"programmed", WordRecord(0x04, 0x4321), FUMO_MEDIA_TYPE_COPPER, 0x4321},
        {"erased, copper", 0, FUMO_MEDIA_TYPE_COPPER, 0x0819},
        {"erased, SerDes", 0, FUMO_MEDIA_TYPE_INTERNAL_SERDES, 0x0118},
        {"zero, fiber", WordRecord(0x04, 0x0000), FUMO_MEDIA_TYPE_FIBER, 0x0819},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        FumoQ7xChip chip(fumo_Q70_flashless);
        fumo_hw &hw = chip.Hw();
        // Set by hand because this test runs no NVM initialisation.
        hw.nvm.ops.read = fumo_read_invm_q70;
        hw.phy.media_type = c.Media;
        chip.Invm()[0] = c.Record;
        uint16_t led = 0;
        EXPECT_EQ(FUMO_SUCCESS, fumo_valid_led_default_q70(&hw, &led));
        EXPECT_EQ(c.Expected, led);
    }
}

TEST_F(FumoQ70InvmTest, TheConfigurationWaitGivesUpAfter100MillisecondsAndStillSucceeds)
{
    FumoQ7xChip chip(fumo_Q70);
    DebugCapture debug(KEP_DEBUG_SHARED_CODE);
    const uint64_t start = SimClockNow();
    EXPECT_EQ(FUMO_SUCCESS, fumo_get_cfg_done_q70(&chip.Hw()));
    // The clock counts nanoseconds and the division rounds down, so anything from 100 ms to just
    // under 101 ms passes.
    EXPECT_EQ(100u, (SimClockNow() - start) / 1000000u);
    EXPECT_NE(std::string::npos, debug.Text().find("MNG configuration cycle has not completed."));

    // With the done bit already set the second call must take no time at all, which means the bit
    // is tested before the first delay.
    chip.Register(FUMO_Q7X_EEMNGCTL) = FUMO_Q7X_EEMNGCTL_CFG_DONE;
    const uint64_t again = SimClockNow();
    EXPECT_EQ(FUMO_SUCCESS, fumo_get_cfg_done_q70(&chip.Hw()));
    EXPECT_EQ(again, SimClockNow());
}

TEST_F(FumoQ70InvmTest, APllThatNeverStartsIsRetriedFiveTimesAndTheSavedRegistersComeBack)
{
    TempSimHost host;  // the PCI power-state cycle reaches a host of the test's own
    ASSERT_TRUE(host.Ok()) << host.Error();
    FumoQ7xChip chip(fumo_Q70_flashless);
    fumo_hw &hw = chip.Hw();
    chip.Invm()[0] = WordRecord(0x0A, 0x1234);
    chip.Register(FUMO_Q7X_WUC) = 0x00000011;
    chip.Register(FUMO_Q7X_MDICNFG) = 0x80000000;
    // No PHY answers: its PLL status never reads as running.
    EXPECT_EQ(FUMO_ERR_PHY, fumo_pll_workaround_q70(&hw));
    std::vector<uint32_t> autoloads;
    bool mdioOffWhileWorking = true;
    // The log is in order of access, so comparing the collected values with the expected list
    // checks the number of tries as well as the order of writes within each.
    for (const FumoQ7xChip::Access &a : chip.Log()) {
        if (a.Write && a.Offset == FUMO_Q7X_EEARBC) {
            autoloads.push_back(a.Value);
        }
    }
    const std::vector<FumoQ7xChip::Access> &log = chip.Log();
    ASSERT_FALSE(log.empty());
    bool first = true;
    for (const FumoQ7xChip::Access &a : log) {
        if (a.Write && a.Offset == FUMO_Q7X_MDICNFG) {
            // Only the first write to this register matters here: it has to switch external MDIO
            // off before the work starts. A later write puts the saved value back and may have the
            // bit set.
            if (first) {
                mdioOffWhileWorking = (a.Value & FUMO_Q7X_MDICNFG_EXT_MDIO) == 0;
                first = false;
            }
        }
    }
    EXPECT_TRUE(mdioOffWhileWorking);
    std::vector<uint32_t> expected;
    // Each try writes the autoload register twice, first with bit 0x10 set in the PLL word, then
    // with the word as it was read. 0x1234 already contains that bit, so both values come to
    // 0x123400A0 and ten equal entries are expected.
    for (int i = 0; i < 5; i++) {
        expected.push_back((0x1234u | 0x10u) << 16 | 0xA0u);
        expected.push_back(0x1234u << 16 | 0xA0u);
    }
    EXPECT_EQ(expected, autoloads);
    // Both registers must have their old contents again even though the workaround failed.
    EXPECT_EQ(0x80000000u, chip.Register(FUMO_Q7X_MDICNFG)) << "restored";
    EXPECT_EQ(0x00000011u, chip.Register(FUMO_Q7X_WUC)) << "restored";
    EXPECT_NE(0u, chip.Register(FUMO_Q7X_CTRL) & FUMO_Q7X_CTRL_PHY_RST);
}

TEST_F(FumoQ70InvmTest, WithoutAPllWordTheWorkaroundUsesTheBuiltInOne)
{
    TempSimHost host;
    ASSERT_TRUE(host.Ok()) << host.Error();
    FumoQ7xChip chip(fumo_Q70_flashless);
    EXPECT_EQ(FUMO_ERR_PHY, fumo_pll_workaround_q70(&chip.Hw()));
    // The register keeps the last value written, so this also shows that the word goes back
    // without the extra bit: 0x202F00A0, where the first write of a try would have left
    // 0x203F00A0.
    EXPECT_EQ(0x202Fu << 16 | 0xA0u, chip.Register(FUMO_Q7X_EEARBC));
}

} // namespace
