// The J63 Shadow-RAM access (the EEPROM operation set the J63 installs)
// against the command-level fake firmware: word and buffer reads and
// writes, the software checksum, the firmware's checksum verify, the PFA
// TLV walk and the part-number string.
#include <gtest/gtest.h>

#include <cstring>

#include "debug_capture.h"
#include "tesk_api.h"
#include "tesk_eeprom.h"
#include "tesk_j63_aci.h"
#include "tesk_j63_fw.h"
#include "tesk_j63_nvm.h"
#include "tesk_j63_nvm_fake.h"

namespace {

TEST(TeskJ63NvmShadowRam, TheJ63InstallsTheShadowRamOperations)
{
    // An init status of 0 comes first because the table read below is only worth comparing once
    // the device set-up has installed it.
    TeskJ63NvmFake fw;
    ASSERT_EQ(fw.Device().InitStatus(), 0);
    const tesk_eeprom_operations &ops = fw.Hw()->eeprom.ops;
    EXPECT_EQ(ops.init_params, tesk_init_eeprom_params_J63);
    EXPECT_EQ(ops.read, tesk_read_ee_aci_J63);
    EXPECT_EQ(ops.read_buffer, tesk_read_ee_aci_buffer_J63);
    EXPECT_EQ(ops.write, tesk_write_ee_aci_J63);
    EXPECT_EQ(ops.write_buffer, tesk_write_ee_aci_buffer_J63);
    EXPECT_EQ(ops.validate_checksum, tesk_validate_eeprom_checksum_J63);
    EXPECT_EQ(ops.update_checksum, tesk_update_eeprom_checksum_J63);
    EXPECT_EQ(ops.calc_checksum, tesk_calc_eeprom_checksum_J63);
    EXPECT_EQ(ops.read_pba_string, tesk_read_pba_string_J63);

    fw.ShadowRam[0x123] = 0xA55A;
    // Type 0 marks the parameters as not filled in yet, so the generic read below has to run the
    // installed init_params before its own operation; word_size turning into 2048 shows that it
    // did.
    fw.Hw()->eeprom.type = 0;
    uint16_t value = 0;
    ASSERT_EQ(tesk_read_eeprom(fw.Hw(), 0x123, &value), 0);
    EXPECT_EQ(value, 0xA55A);
    EXPECT_EQ(fw.Hw()->eeprom.word_size, 2048) << "the parameters are filled on first use";
    const auto read = fw.CommandsOf(TESK_ACI_OPC_NVM_READ).at(0);
    // Callers count words while the command counts bytes: word 0x123 becomes byte offset 0x246,
    // and the single word becomes a length of 2.
    EXPECT_EQ(read.NvmOffset(), 0x246u);
    EXPECT_EQ(read.Param16(6), 2);
    EXPECT_EQ(read.Param8(3), TESK_NVM_LAST_CMD);

    ASSERT_EQ(tesk_write_eeprom(fw.Hw(), 0x124, 0x1234), 0);
    EXPECT_EQ(fw.ShadowRam[0x124], 0x1234);
    const auto write = fw.CommandsOf(TESK_ACI_OPC_NVM_WRITE).at(0);
    EXPECT_EQ(write.NvmOffset(), 0x248u);
    EXPECT_EQ(write.Param8(3), 0) << "not the last command";
    EXPECT_EQ(write.Param16(4), 0);
}

TEST(TeskJ63NvmShadowRam, TheJ63OperationSetReachesTheFirmware)
{
    TeskJ63NvmFake fw;
    ASSERT_EQ(fw.Device().InitStatus(), 0);
    const tesk_hw *hw = fw.Hw();
    EXPECT_EQ(hw->mac.ops.get_fw_ver, tesk_aci_get_fw_ver);
    EXPECT_EQ(hw->mac.ops.set_fw_drv_ver, tesk_set_fw_drv_ver_J63);
    EXPECT_EQ(hw->mac.ops.disable_rx, tesk_disable_rx_J63);
    // The five entries that follow must be null, so a pointer put into any of them by shared
    // set-up code fails here.
    EXPECT_EQ(hw->mac.ops.get_san_mac_addr, nullptr);
    EXPECT_EQ(hw->mac.ops.set_san_mac_addr, nullptr);
    EXPECT_EQ(hw->mac.ops.get_wwn_prefix, nullptr);
    EXPECT_EQ(hw->mac.ops.get_thermal_sensor_data, nullptr);
    EXPECT_EQ(hw->mac.ops.init_thermal_sensor_thresh, nullptr);
    EXPECT_EQ(hw->phy.eee_speeds_supported, 0x2Au);
    EXPECT_EQ(hw->phy.eee_speeds_advertised, 0x2Au);
    EXPECT_FALSE(hw->mac.fpga_platform);

    // The constructor argument alone makes the difference: the default fake above leaves
    // fpga_platform clear, this one sets it.
    TeskJ63NvmFake fpga(0x57AC);
    EXPECT_TRUE(fpga.Hw()->mac.fpga_platform);
}

TEST(TeskJ63NvmShadowRam, BufferReadsTurnBytesIntoWords)
{
    TeskJ63NvmFake fw;
    fw.SetShadowRamWords(4096);
    for (uint32_t i = 0; i < 4096; i++) {
        // The largest value is 4095 * 3 + 1 = 12286, so nothing wraps and no two words are equal;
        // a word read from the wrong place cannot match by chance.
        fw.ShadowRam[i] = static_cast<uint16_t>(i * 3 + 1);
    }
    std::vector<uint16_t> words(2100, 0);
    // The count goes both ways: words wanted on the way in, words read on the way out.
    uint16_t count = 2100;
    ASSERT_EQ(tesk_read_sr_buf_aci(fw.Hw(), 1000, &count, words.data()), 0);
    EXPECT_EQ(count, 2100);
    for (uint32_t i = 0; i < 2100; i++) {
        // ASSERT ends the test at the first wrong word instead of reporting up to 2100 failures.
        ASSERT_EQ(words[i], static_cast<uint16_t>((1000 + i) * 3 + 1)) << i;
    }
    EXPECT_EQ(fw.CommandsOf(TESK_ACI_OPC_NVM_READ).size(), 2u) << "from byte 2000: 2096 bytes to the sector end, then 2104";

    // A read past the Shadow RAM reads nothing.
    count = 2;
    // Word 4095 exists but 4095 + 2 passes the end at 4096 by one; the whole request is refused
    // rather than shortened, and the call with a count in and out brings it from 2 down to 0.
    EXPECT_EQ(tesk_read_ee_aci_buffer_J63(fw.Hw(), 4095, 2, words.data()), TESK_ERR_PARAM);
    EXPECT_EQ(tesk_read_sr_buf_aci(fw.Hw(), 4095, &count, words.data()), TESK_ERR_PARAM);
    EXPECT_EQ(count, 0);
}

TEST(TeskJ63NvmShadowRam, BufferWritesAreOneCommandInsideOneSector)
{
    struct Case {
        const char *name;
        uint16_t offset;
        uint16_t words;
        int32_t status;
    };
    // Offsets and lengths are in words, with 2048 words to a sector. Words 2047 and 2048 both
    // exist in the third row, so only the sector boundary between them can cause that refusal; the
    // last row fails on the size of the Shadow RAM.
    const Case cases[] = {
        {"inside the first sector", 10, 20, 0},
        {"a whole sector", 2048, 2048, 0},
        {"spread over two sectors", 2047, 2, TESK_ERR_PARAM},
        {"beyond the Shadow RAM", 4095, 2, TESK_ERR_PARAM},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TeskJ63NvmFake fw;
        fw.SetShadowRamWords(4096);
        std::vector<uint16_t> data(c.words);
        for (uint16_t i = 0; i < c.words; i++) {
            data[i] = static_cast<uint16_t>(0xC000 + i);
        }
        EXPECT_EQ(tesk_write_ee_aci_buffer_J63(fw.Hw(), c.offset, c.words, data.data()), c.status);
        const auto writes = fw.CommandsOf(TESK_ACI_OPC_NVM_WRITE);
        // A refusal has to come before any command is sent, otherwise part of the data could
        // already be written.
        if (c.status != 0) {
            EXPECT_TRUE(writes.empty());
            continue;
        }
        ASSERT_EQ(writes.size(), 1u);
        // For the whole-sector row both the byte offset and the byte length are 2 * 2048 = 4096.
        EXPECT_EQ(writes[0].NvmOffset(), 2u * c.offset);
        EXPECT_EQ(writes[0].Param16(6), 2u * c.words);
        EXPECT_EQ(writes[0].Param8(3), 0);
        EXPECT_EQ(std::vector<uint16_t>(fw.ShadowRam.begin() + c.offset, fw.ShadowRam.begin() + c.offset + c.words),
                  data);
    }
}

TEST(TeskJ63NvmShadowRam, AWordWriteBeyondTheShadowRamIsRefused)
{
    TeskJ63NvmFake fw;
    // The fake keeps its default of 2048 words here, so 2048 is the first index outside and 2047
    // the last one that may be written.
    EXPECT_EQ(tesk_write_ee_aci_J63(fw.Hw(), 2048, 1), TESK_ERR_PARAM);
    EXPECT_TRUE(fw.CommandsOf(TESK_ACI_OPC_NVM_WRITE).empty());
    EXPECT_EQ(tesk_write_ee_aci_J63(fw.Hw(), 2047, 0xBEEF), 0);
    EXPECT_EQ(fw.ShadowRam[2047], 0xBEEF);
}

// A Shadow RAM whose words sum, over what the checksum covers, to Sum.
void FillForChecksum(TeskJ63NvmFake &Fw, uint32_t Words, uint16_t Vpd, uint16_t Alt)
{
    Fw.SetShadowRamWords(Words);
    for (uint32_t i = 0; i < Words; i++) {
        // With i + 1 no word is zero, so leaving out or adding a word by mistake changes the sum.
        Fw.ShadowRam[i] = static_cast<uint16_t>(i + 1);
    }
    // The two area pointers are set after the loop, which would otherwise overwrite them. They
    // count towards the checksum themselves unless an area happens to cover them.
    Fw.ShadowRam[0x2F] = Vpd;
    Fw.ShadowRam[0x3E] = Alt;
}

uint16_t ExpectedChecksum(const TeskJ63NvmFake &Fw, uint32_t Words, uint32_t Vpd, uint32_t Alt)
{
    // This is a plain second calculation to hold the driver's result against: one pass over all
    // words, with the exclusions joined by "or" so that a word lying in both areas is still
    // skipped just once.
    uint16_t sum = 0;
    for (uint32_t i = 0; i < Words; i++) {
        if (i == 0x3F || (i >= Vpd && i < Vpd + 512) || (i >= Alt && i < Alt + 512)) {
            continue;
        }
        sum = static_cast<uint16_t>(sum + Fw.ShadowRam[i]);
    }
    // The arithmetic is modulo 0x10000: a sum of 0xC000 gives 0xBABA - 0xC000, which is 0xFABA
    // after the cast.
    return static_cast<uint16_t>(0xBABA - sum);
}

TEST(TeskJ63NvmShadowRam, SoftwareChecksumSkipsTheChecksumWordAndBothAreas)
{
    struct Case {
        const char *name;
        uint32_t words;
        uint16_t vpd;
        uint16_t alt;
    };
    // Each area is 512 words long. At 0x700 it runs to 0x8FF and crosses the sector boundary at
    // 0x800; 0x200 and 0x300 together cover 0x200 to 0x4FF; at 0x7F0 only 16 words are left before
    // the end at 0x800.
    const Case cases[] = {
        {"2048 words", 2048, 0x100, 0x600},
        {"4096 words, areas across a sector", 4096, 0x700, 0x0F00},
        {"overlapping areas", 2048, 0x200, 0x300},
        {"areas reaching past the end", 2048, 0x7F0, 0x7FF},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TeskJ63NvmFake fw;
        FillForChecksum(fw, c.words, c.vpd, c.alt);
        const int32_t checksum = tesk_calc_eeprom_checksum_J63(fw.Hw());
        // The result shares one signed value with the error codes: negative is a failure, anything
        // else is the 16-bit checksum.
        ASSERT_GE(checksum, 0);
        EXPECT_EQ(checksum, ExpectedChecksum(fw, c.words, c.vpd, c.alt));
        // One read per sector plus two more: 3 commands for 2048 words, 4 for 4096.
        EXPECT_EQ(fw.CommandsOf(TESK_ACI_OPC_NVM_READ).size(), 2u + c.words / 2048u);
    }
}

TEST(TeskJ63NvmShadowRam, ChecksumOfAWordSizeThatIsNotAWholeSectorFails)
{
    TeskJ63NvmFake fw;
    FillForChecksum(fw, 2048, 0x100, 0x600);
    // A type already set keeps the first-use fill from replacing the odd word size below; 3000
    // words are one sector of 2048 and a remainder of 952.
    fw.Hw()->eeprom.type = TESK_EEPROM_TYPE_FLASH;
    fw.Hw()->eeprom.word_size = 3000;
    EXPECT_EQ(tesk_calc_eeprom_checksum_J63(fw.Hw()), TESK_ERR_PARAM);
}

TEST(TeskJ63NvmShadowRam, ValidateAsksTheFirmwareAndReadsTheChecksumWord)
{
    struct Case {
        uint16_t answer;
        int32_t status;
    };
    const Case cases[] = {{0xBABA, 0}, {0x1234, TESK_ERR_NVM_CHECKSUM}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer);
        TeskJ63NvmFake fw;
        fw.ChecksumResult = c.answer;
        fw.ShadowRam[0x3F] = 0x4321;
        uint16_t checksum = 0;
        EXPECT_EQ(tesk_validate_eeprom_checksum(fw.Hw(), &checksum), c.status);
        // The stored word 0x3F is handed out only after a good verify; on a mismatch the caller's
        // 0 stays. The call after this one shows that the output may be null.
        EXPECT_EQ(checksum, c.status == 0 ? 0x4321 : 0);
        EXPECT_EQ(tesk_validate_eeprom_checksum_J63(fw.Hw(), nullptr), c.status);
    }
}

// A PFA at word 0x100 holding the given TLVs (type, length, value words).
void PutPfa(TeskJ63NvmFake &Fw, const std::vector<std::vector<uint16_t>> &Tlvs)
{
    // Word 0x100 is kept free for the length of the area, which is known only once the TLVs are
    // laid out.
    uint16_t at = 0x101;
    for (const auto &tlv : Tlvs) {
        for (uint16_t word : tlv) {
            Fw.ShadowRam[at++] = word;
        }
    }
    Fw.ShadowRam[0x40] = 0x100;
    // The length counts its own word: the 15 TLV words of the walk test end at 0x110, which gives
    // 0x10.
    Fw.ShadowRam[0x100] = static_cast<uint16_t>(at - 0x100);
}

TEST(TeskJ63NvmPfa, TlvWalk)
{
    struct Case {
        const char *name;
        uint16_t type;
        int32_t status;
        uint16_t offset;
        uint16_t length;
    };
    // A TLV takes its type word, its length word and its values, so 0x16 lies behind 3 + 4 words
    // at 0x108. The offset handed back is that of the type word, and a TLV that is present with
    // length 0 is told apart from a missing one.
    const Case cases[] = {
        {"first TLV", 0x3F, 0, 0x101, 1},
        {"after two TLVs", 0x16, 0, 0x101 + 3 + 4, 4},
        {"length 0", 0x133, TESK_ERR_NVM_TLV_INVALID, 0, 0},
        {"missing", 0x10F, TESK_ERR_NVM_TLV_NOT_FOUND, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TeskJ63NvmFake fw;
        PutPfa(fw, {{0x3F, 1, 0xAAAA}, {0x130, 2, 1, 2}, {0x16, 4, 3, 0x4142, 0x4344, 0}, {0x133, 0}});
        uint16_t offset = 0;
        uint16_t length = 0;
        EXPECT_EQ(tesk_get_pfa_module_tlv(fw.Hw(), &offset, &length, c.type), c.status);
        if (c.status == 0) {
            EXPECT_EQ(offset, c.offset);
            EXPECT_EQ(length, c.length);
        }
    }
}

TEST(TeskJ63NvmPfa, ATlvLengthThatWrapsTheOffsetEndsTheWalk)
{
    TeskJ63NvmFake fw;
    fw.SetShadowRamWords(4096);
    // Stepping over this TLV gives 0x101 + 2 + 0xFFFE = 0x10101, which is 0x101 again in 16 bits:
    // a walk without a check for this would visit the same TLV for ever.
    PutPfa(fw, {{0x3F, 0xFFFE}});
    // PutPfa left a length of 3; the larger one makes sure the walk is not ended simply by
    // reaching the end of the area.
    fw.ShadowRam[0x100] = 0x0400;
    uint16_t offset = 0;
    uint16_t length = 0;
    EXPECT_EQ(tesk_get_pfa_module_tlv(fw.Hw(), &offset, &length, 0x16), TESK_ERR_NVM_TLV_NOT_FOUND);
    EXPECT_LE(fw.Commands.size(), 8u);
}

TEST(TeskJ63NvmPfa, PartNumberString)
{
    struct Case {
        const char *name;
        std::vector<uint16_t> tlv;
        uint32_t buffer;
        int32_t status;
        const char *text;
    };
    // The first value word is the size in words including itself, so 4 means three words of text,
    // high byte first: 0x4B31 is "K1". Six characters and the terminator need 7 bytes, which is
    // why a buffer of 7 fits and 6 does not.
    const Case cases[] = {
        {"three words", {0x16, 4, 4, 0x4B31, 0x3233, 0x2D34}, 16, 0, "K123-4"},
        {"exactly fitting buffer", {0x16, 4, 4, 0x4B31, 0x3233, 0x2D34}, 7, 0, "K123-4"},
        {"one byte short", {0x16, 4, 4, 0x4B31, 0x3233, 0x2D34}, 6, TESK_ERR_PARAM, nullptr},
        {"size 1: empty", {0x16, 1, 1}, 1, 0, ""},
        {"size above the TLV length", {0x16, 2, 3, 0x4142, 0x4344}, 16, TESK_ERR_NVM_TLV_INVALID, nullptr},
        {"size 0", {0x16, 2, 0, 0x4142}, 16, TESK_ERR_NVM_TLV_INVALID, nullptr},
        {"no PBA TLV", {0x17, 2, 2, 0x4142}, 16, TESK_ERR_NVM_TLV_NOT_FOUND, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TeskJ63NvmFake fw;
        PutPfa(fw, {{0x3F, 1, 0}, c.tlv});
        char text[16];
        // The filler has no zero byte, so a string left without its terminator would not compare
        // equal.
        std::memset(text, 'x', sizeof(text));
        EXPECT_EQ(tesk_read_pba_string(fw.Hw(), reinterpret_cast<uint8_t *>(text), c.buffer), c.status);
        if (c.text != nullptr) {
            EXPECT_STREQ(text, c.text);
        }
    }
}

} // namespace
