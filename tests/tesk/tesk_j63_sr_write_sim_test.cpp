// The write side of the J63 Shadow RAM on a simulated J63 adapter, through
// the access layer: word writes that reach the flash only with the
// checksum's commit, the refusals that leave it as it was, and the PFA
// checksum of an image's valid Shadow RAM bank.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "debug_capture.h"
#include "device_i.h"
#include "devicegen_i.h"
#include "kepbringup.h"
#include "kepbytes.h"
#include "kepeeprom.h"
#include "sim_fw10_j63.h"
#include "tesk_i.h"
#include "tesk_init_test_host.h"
#include "tesk_j63_flash.h"
#include "tesk_j63_nvm.h"
#include "tesk_j63_shadow_ram_write.h"
#include "tesk_opened_adapter.h"

namespace {

constexpr uint8_t kBus = 0x61;
constexpr uint32_t kAllDebug = 0xFFFFFFFFu;
constexpr uint32_t kFreeWord = 0x30u;
constexpr uint32_t kPfaWord = 0x200u; // where the simulated image keeps its PFA

class TeskJ63SrWriteTest : public TeskOnSimHost {
protected:
    TeskJ63SrWriteTest() : TeskOnSimHost(kTeskJ63SimHost) {}
    std::vector<uint8_t> Flash() const
    {
        std::ifstream in(host_->Directory() + "/state/j63/nvm.bin", std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static uint16_t Word(const std::vector<uint8_t> &Bytes, uint32_t Byte) { return KepGetLe16(&Bytes[Byte]); }
    // The words of the Shadow RAM bank at a byte offset of a flash image.
    static std::vector<uint16_t> Bank(const std::vector<uint8_t> &Bytes, uint32_t Start)
    {
        std::vector<uint16_t> words(SIM_FW10_J63_SR_WORDS);
        for (uint32_t i = 0; i < SIM_FW10_J63_SR_WORDS; ++i) {
            words[i] = Word(Bytes, Start + 2u * i);
        }
        return words;
    }
};

TEST_F(TeskJ63SrWriteTest, WordsReachTheFlashWithTheChecksumCommit)
{
    struct Case {
        const char *What;
        uint32_t Word;
        uint16_t Value;
    };
    const Case cases[] = {
        {"a free word", kFreeWord, 0x1234},
        {"a pointer word", TESK_J63_SR_FACTORY_SETTINGS_POINTER, 0x8100},
        {"the last word", SIM_FW10_J63_SR_WORDS - 1u, 0xA55A},
    };
    {
    TeskOpenedAdapter adapter(kBus);
    ASSERT_EQ(KEP_SUCCESS, adapter.Status);
    uint32_t size = 0;
    ASSERT_EQ(KEP_SUCCESS, KepGetEepromSize(adapter.Handle, &size));
    ASSERT_EQ(SIM_FW10_J63_SR_WORDS, size);
    const std::vector<uint8_t> before = Flash();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        ASSERT_EQ(KEP_SUCCESS, KepWriteEeprom16(adapter.Handle, c.Word, c.Value));
        uint16_t read = 0;
        ASSERT_EQ(KEP_SUCCESS, KepReadEeprom16(adapter.Handle, c.Word, &read));
        EXPECT_EQ(c.Value, read);
    }
    // Written but not committed: the flash is as it was and the stored
    // checksum no longer matches.
    EXPECT_EQ(before, Flash());
    EXPECT_EQ(KEP_STATUS_FIRMWARE_CHECKSUM_FAILED, KepValidateEepromChecksum(adapter.Handle));
    uint16_t checksum = 0;
    EXPECT_EQ(KEP_STATUS_EEPROM_CRC_COMPUTATION_FAILED, KepCalculateEepromChecksum(adapter.Handle, &checksum));
    // The update recalculates and commits the valid bank.
    ASSERT_EQ(KEP_SUCCESS, KepUpdateEepromChecksum(adapter.Handle));
    EXPECT_EQ(KEP_SUCCESS, KepValidateEepromChecksum(adapter.Handle));
    ASSERT_EQ(KEP_SUCCESS, KepCalculateEepromChecksum(adapter.Handle, &checksum));
    const std::vector<uint8_t> after = Flash();
    const std::vector<uint16_t> bank = Bank(after, 0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        EXPECT_EQ(c.Value, bank[c.Word]);
    }
    EXPECT_EQ(SimFw10J63Checksum(bank.data(), SIM_FW10_J63_SR_WORDS), bank[TESK_SR_SW_CHECKSUM_WORD]);
    EXPECT_EQ(bank[TESK_SR_SW_CHECKSUM_WORD], checksum);
    // The other bank is untouched.
    EXPECT_TRUE(std::equal(before.begin() + SIM_FW10_J63_SR_BANK_BYTES, before.end(),
                           after.begin() + SIM_FW10_J63_SR_BANK_BYTES));
    }
    // A fresh start reads what the flash holds.
    Restart();
    TeskOpenedAdapter again(kBus);
    ASSERT_EQ(KEP_SUCCESS, again.Status);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        uint16_t read = 0;
        ASSERT_EQ(KEP_SUCCESS, KepReadEeprom16(again.Handle, c.Word, &read));
        EXPECT_EQ(c.Value, read);
    }
}

TEST_F(TeskJ63SrWriteTest, RefusedWritesChangeNothing)
{
    struct Case {
        const char *What;
        const char *Fault;
        const char *Value;
        uint32_t Word;
        KEP_STATUS Status;
        const char *Line;
    };
    const Case cases[] = {
        {"beyond the Shadow RAM", nullptr, nullptr, SIM_FW10_J63_SR_WORDS, KEP_INVALID_PARAMETER,
         "ERROR: Incorect word offset\n"},
        {"a read-only word", "j63.sr_read_only", "0x30", kFreeWord, KEP_STATUS_RO_WORD_WRITE_FAILED,
         "ERROR: Failed to write the Shadow RAM RO word 0x30\n"},
        {"a firmware that stays busy", "j63.aci_busy", "always", kFreeWord, KEP_STATUS_EEPROM_WRITE_FAILED,
         "ERROR: Failed to write the Shadow RAM word 0x30\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        if (c.Fault != nullptr) {
            SetFault("j63.aci_fault_opcode", "0x0703");
            SetFault(c.Fault, c.Value);
        }
        const std::vector<uint8_t> before = Flash();
        {
            TeskOpenedAdapter adapter(kBus);
            ASSERT_EQ(KEP_SUCCESS, adapter.Status);
            DebugCapture capture(kAllDebug);
            EXPECT_EQ(c.Status, KepWriteEeprom16(adapter.Handle, c.Word, 0x1234));
            EXPECT_NE(std::string::npos, capture.Text().find(c.Line)) << capture.Text();
            uint16_t read = 0;
            ASSERT_EQ(KEP_SUCCESS, KepReadEeprom16(adapter.Handle, kFreeWord, &read));
            EXPECT_EQ(Word(before, 2u * kFreeWord), read);
        }
        EXPECT_EQ(before, Flash());
        if (c.Fault != nullptr) {
            SetFault(c.Fault, "off");
            SetFault("j63.aci_fault_opcode", "off");
        }
    }
}

TEST_F(TeskJ63SrWriteTest, ChecksumOfTheValidBankOfAnImage)
{
    TeskOpenedAdapter adapter(kBus);
    ASSERT_EQ(KEP_SUCCESS, adapter.Status);
    const std::vector<uint8_t> flash = Flash();
    const uint32_t pfaLength = Word(flash, 2u * kPfaWord);
    ASSERT_GT(pfaLength, 4u);
    struct Case {
        const char *What;
        uint32_t ValidBank;
    };
    const Case cases[] = {{"first bank valid", 0u}, {"second bank valid", SIM_FW10_J63_SR_BANK_BYTES}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        std::vector<uint8_t> image = flash;
        const uint32_t other = c.ValidBank == 0 ? SIM_FW10_J63_SR_BANK_BYTES : 0u;
        std::copy(flash.begin(), flash.begin() + SIM_FW10_J63_SR_BANK_BYTES, image.begin() + c.ValidBank);
        KepPutLe16(&image[other], 0x0000); // not a valid control word
        // A changed PFA word (a LAN address byte) that the checksum must follow.
        const uint32_t changed = c.ValidBank + 2u * (kPfaWord + pfaLength - 2u);
        KepPutLe16(&image[changed], static_cast<uint16_t>(Word(image, changed) ^ 0x5A5Au));
        const std::vector<uint8_t> unchecked = image;
        ASSERT_EQ(KEP_SUCCESS, _KepJ63UpdateChecksumInBuffer(adapter.Handle, image.data(),
                                                             static_cast<uint32_t>(image.size())));
        uint16_t sum = 0;
        for (uint32_t i = 0; i < pfaLength; ++i) {
            sum = static_cast<uint16_t>(sum + Word(image, c.ValidBank + 2u * (kPfaWord + i)));
        }
        EXPECT_EQ(0xBABAu, sum);
        // Only the checksum TLV's word of the valid bank changed.
        uint32_t differences = 0;
        for (size_t i = 0; i < image.size(); i += 2) {
            differences += KepGetLe16(&image[i]) != KepGetLe16(&unchecked[i]) ? 1u : 0u;
        }
        EXPECT_EQ(1u, differences);
        EXPECT_NE(Word(image, c.ValidBank + 2u * (kPfaWord + 3u)), Word(unchecked, c.ValidBank + 2u * (kPfaWord + 3u)));
    }
    // Refused with the image untouched.
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepJ63UpdateChecksumInBuffer(adapter.Handle, nullptr, 0));
    std::vector<uint8_t> unset = flash;
    KepPutLe16(&unset[2u * TESK_SR_PFA_PTR], 0x7FFF);
    const std::vector<uint8_t> kept = unset;
    EXPECT_EQ(KEP_STATUS_EEPROM_IMAGE_BAD,
              _KepJ63UpdateChecksumInBuffer(adapter.Handle, unset.data(), static_cast<uint32_t>(unset.size())));
    EXPECT_EQ(kept, unset);
    // A truncated image holds no whole Shadow RAM bank.
    std::vector<uint8_t> truncated(flash.begin(), flash.begin() + SIM_FW10_J63_SR_BANK_BYTES / 2u);
    const std::vector<uint8_t> truncatedKept = truncated;
    EXPECT_NE(KEP_SUCCESS, _KepJ63UpdateChecksumInBuffer(adapter.Handle, truncated.data(),
                                                         static_cast<uint32_t>(truncated.size())));
    EXPECT_EQ(truncatedKept, truncated);
}

} // namespace
