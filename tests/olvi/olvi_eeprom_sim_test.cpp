// The 1-gigabit EEPROM through the access layer on a simulated host: an
// adapter opened with the update tool's flags, its serial EEPROM the
// simulated host's bit-level part behind the EEPROM control register, and
// the words the adapter's NVM file holds afterwards. The oldest MAC brings
// its own NVM settings; for the generations whose NVM initializer belongs
// to later work the test hands the shared code settings of its own (often
// the wrong ones, so that detection has to find the part by trial).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "debug_capture.h"
#include "device_priv_i.h"
#include "devicegen_i.h"
#include "esxinosstate_i.h"
#include "fumo_api.h"
#include "fumo_nvm.h"
#include "kepbringup.h"
#include "kepdebugcategories.h"
#include "kepeeprom.h"
#include "kepos_system.h"
#include "kepregister.h"
#include "olvi_device_id_of.h"
#include "olvi_devids.h"
#include "olvi_eeprom.h"
#include "olvi_i.h"
#include "olvi_sim_open.h"
#include "os_state_fixture.h"
#include "sim_control.h"
#include "sim_host_fixture.h"

namespace {

constexpr uint32_t kUpdateFlags = 0x68001020u;
constexpr uint32_t kBus = 0x40;

// The NVM settings a generation's initializer would give: kind, size,
// address bits (0: the oldest MAC's own initializer is used).
struct Settings {
    uint32_t Kind;
    uint16_t Words;
    uint16_t AddressBits;
};
Settings g_settings = {};

// The bit-banged routines of the protocol the shared code's NVM kind names
// at the time of the call, so that the module's trials of another type
// speak that type's protocol.
int32_t ReadByKind(fumo_hw *hw, uint16_t offset, uint16_t words, uint16_t *data)
{
    return hw->nvm.type == FUMO_NVM_EEPROM_SPI ? fumo_read_nvm_spi(hw, offset, words, data)
                                               : fumo_read_nvm_microwire(hw, offset, words, data);
}
int32_t WriteByKind(fumo_hw *hw, uint16_t offset, uint16_t words, uint16_t *data)
{
    return hw->nvm.type == FUMO_NVM_EEPROM_SPI ? fumo_write_nvm_spi(hw, offset, words, data)
                                               : fumo_write_nvm_microwire(hw, offset, words, data);
}

int32_t TestNvmInitializer(fumo_hw *hw)
{
    hw->nvm.type = g_settings.Kind;
    hw->nvm.word_size = g_settings.Words;
    hw->nvm.address_bits = g_settings.AddressBits;
    hw->nvm.ops.acquire = fumo_acquire_nvm_generic;
    hw->nvm.ops.release = fumo_release_nvm_generic;
    hw->nvm.ops.validate = fumo_validate_nvm_checksum_generic;
    hw->nvm.ops.update = fumo_update_nvm_checksum_generic;
    hw->nvm.ops.read = ReadByKind;
    hw->nvm.ops.write = WriteByKind;
    if (g_settings.Kind == FUMO_NVM_EEPROM_SPI) {
        hw->nvm.opcode_bits = 8;
        hw->nvm.delay_usec = 1;
        hw->nvm.page_size = g_settings.AddressBits == 16 ? 32 : 8;
    } else {
        hw->nvm.opcode_bits = 3;
        hw->nvm.delay_usec = 50;
    }
    return FUMO_SUCCESS;
}

class OlviSimEeprom : public ::testing::Test {
protected:
    void TearDown() override { Close(); }

    // A host with one adapter of the shared MAC type and the EEPROM lines,
    // opened with the update tool's flags.
    void Open(uint32_t MacType, const std::string &Lines, const std::string &Faults = std::string())
    {
        Close();
        const uint16_t deviceId = DeviceIdOf(MacType);
        ASSERT_NE(0u, deviceId);
        m_host = std::make_unique<TempSimHost>(
            OlviSimHostText(kBus, deviceId, Lines + (Faults.empty() ? "" : "[faults]\n" + Faults)));
        ASSERT_TRUE(m_host->Ok()) << m_host->Error();
        bool found = false;
        OlviSimOpenOnBus(kBus, kUpdateFlags, &m_osUp, &m_handle, &found);
        ASSERT_TRUE(found);
    }
    // Hands the shared code the test's NVM settings and detects again.
    void Detect(const Settings &Given)
    {
        g_settings = Given;
        Hw().nvm.ops.init_nvm_params = TestNvmInitializer;
        ASSERT_EQ(KEP_SUCCESS, KepManuallyDetectEeprom(m_handle));
    }
    void Close()
    {
        OlviSimRelease(&m_handle, &m_osUp);
        SimClockUseVirtual(false);
        m_host.reset();
    }

    fumo_hw &Hw() const { return _KepOlviInterface(_KepOlviAdapter(m_handle))->Hw; }
    KEP_EEPROM_INFO &Info() const { return _KepOlviAdapter(m_handle)->EepromInfo; }
    uint32_t Register(uint32_t Offset) const
    {
        uint32_t value = 0;
        EXPECT_EQ(KEP_SUCCESS, KepReadMacRegister32(m_handle, Offset, &value));
        return value;
    }
    // The adapter's words as its NVM file holds them.
    std::vector<uint16_t> FileWords(uint32_t Count) const
    {
        return OlviSimFileWords(*m_host, Count);
    }

    std::unique_ptr<TempSimHost> m_host;
    KEP_ADAPTER_HANDLE m_handle = nullptr;
    bool m_osUp = false;
};

struct PartRow {
    const char *Name;
    uint32_t MacType;
    const char *Lines;
    Settings Given;          // Kind 0: the generation's own
    uint32_t Kind;           // the record's kind afterwards
    uint32_t Words;
    uint16_t AddressBits;
    uint8_t ByTrial;
};

const PartRow kParts[] = {
    {"oldest MAC, 64-word Microwire part", fumo_Q17, "", {0, 0, 0}, KEP_EEPROM_KIND_MICROWIRE, 64, 6, 0},
    {"256-word Microwire part", fumo_Q33, "eeprom = microwire\neeprom_words = 256\n",
     {FUMO_NVM_EEPROM_MICROWIRE, 256, 8}, KEP_EEPROM_KIND_MICROWIRE, 256, 8, 1},
    {"16K-word SPI part found by trial and sized by the probe", fumo_Q33,
     "eeprom = spi\neeprom_words = 16384\neeprom_address_bits = 16\n", {FUMO_NVM_EEPROM_MICROWIRE, 64, 6},
     KEP_EEPROM_KIND_SPI, 0x4000, 16, 1},
    {"1K-word SPI part that aliases its addresses", fumo_Q33,
     "eeprom = spi\neeprom_words = 1024\neeprom_address_bits = 16\n", {FUMO_NVM_EEPROM_MICROWIRE, 64, 6},
     KEP_EEPROM_KIND_SPI, 1024, 16, 1},
    {"SPI part sized from word 0x12", fumo_Q36, "eeprom = spi\neeprom_words = 1024\neeprom_address_bits = 16\n",
     {FUMO_NVM_EEPROM_SPI, 0x4000, 16}, KEP_EEPROM_KIND_SPI, 1024, 16, 1},
};

TEST_F(OlviSimEeprom, DetectionChecksumAndBufferReadsOnEachKindOfPart)
{
    for (const PartRow &row : kParts) {
        SCOPED_TRACE(row.Name);
        Open(row.MacType, row.Lines);
        if (row.Given.Kind != 0) {
            // The generation's own NVM settings find the part at bring-up.
            EXPECT_EQ(row.Kind, Info().Kind);
            Detect(row.Given);
        }
        uint32_t words = 0;
        ASSERT_EQ(KEP_SUCCESS, KepGetEepromSize(m_handle, &words));
        EXPECT_EQ(row.Words, words);
        EXPECT_EQ(row.Kind, Info().Kind);
        EXPECT_EQ(row.AddressBits, Info().AddressBits);
        EXPECT_EQ(row.ByTrial, Info().TypeDetermined);
        EXPECT_EQ(0u, Register(OLVI_REGISTER_EECD) & FUMO_EECD_REQ) << "the pins are given back";

        // Every word reads as the adapter's NVM file holds it; the trials
        // and the probe left nothing behind.
        const std::vector<uint16_t> file = FileWords(words);
        ASSERT_EQ(words, file.size());
        const uint32_t head = std::min<uint32_t>(words, 0x100);
        std::vector<uint16_t> buffer(head + 4, 0xDEAD);
        ASSERT_EQ(KEP_SUCCESS, KepReadEepromBuffer16(m_handle, 0, head, buffer.data()));
        EXPECT_EQ(std::vector<uint16_t>(file.begin(), file.begin() + head), std::vector<uint16_t>(buffer.begin(), buffer.begin() + head));
        EXPECT_EQ(0xDEADu, buffer[head]);
        // The last word, which the trials and the probe marked.
        ASSERT_EQ(KEP_SUCCESS, KepReadEeprom16(m_handle, words - 1, &buffer[0]));
        EXPECT_EQ(file[words - 1], buffer[0]);
        std::vector<uint16_t> tail(8, 0xDEAD);
        ASSERT_EQ(KEP_SUCCESS, KepReadEepromBuffer16(m_handle, words - 2, 8, tail.data()));
        EXPECT_EQ(file[words - 1], tail[1]);
        EXPECT_EQ(0xDEADu, tail[2]) << "a read past the end stops at the last word";
        uint16_t word = 0x4321;
        EXPECT_EQ(KEP_STATUS_EEPROM_INDEX_OUT_OF_RANGE, KepReadEeprom16(m_handle, words, &word));
        EXPECT_EQ(0x4321u, word);

        // Checksum: valid as built, broken by a word, valid again once updated.
        EXPECT_EQ(KEP_SUCCESS, KepValidateEepromChecksum(m_handle));
        ASSERT_EQ(KEP_SUCCESS, KepWriteEeprom16(m_handle, 5, static_cast<uint16_t>(file[5] ^ 0x0101)));
        EXPECT_EQ(static_cast<uint16_t>(file[5] ^ 0x0101), FileWords(6)[5]);
        EXPECT_EQ(KEP_STATUS_EEPROM_READ_FAILED, KepValidateEepromChecksum(m_handle));
        uint16_t checksum = 0;
        ASSERT_EQ(KEP_SUCCESS, KepCalculateEepromChecksum(m_handle, &checksum));
        EXPECT_NE(file[OLVI_EEPROM_CHECKSUM_WORD], checksum);
        ASSERT_EQ(KEP_SUCCESS, KepUpdateEepromChecksum(m_handle));
        EXPECT_EQ(KEP_SUCCESS, KepValidateEepromChecksum(m_handle));
        const std::vector<uint16_t> after = FileWords(OLVI_EEPROM_CHECKSUM_WORD + 1);
        uint16_t sum = 0;
        for (uint16_t value : after) {
            sum = static_cast<uint16_t>(sum + value);
        }
        EXPECT_EQ(0xBABAu, sum);
        EXPECT_EQ(checksum, after[OLVI_EEPROM_CHECKSUM_WORD]);
        Close();
    }
}

// MAC id 20: the size word, the locked word 0x12 written through the
// firmware's patch, and the erase.
TEST_F(OlviSimEeprom, SizeWordWord12PatchAndEraseOfMacId20)
{
    const char *lines = "eeprom = spi\neeprom_words = 1024\neeprom_address_bits = 16\n";
    const Settings given = {FUMO_NVM_EEPROM_SPI, 1024, 16};
    Open(fumo_Q36, lines);
    Detect(given);
    std::vector<uint16_t> file = FileWords(1024);
    ASSERT_EQ(1024u, file.size());
    uint16_t sizeWord = 0;
    ASSERT_EQ(KEP_SUCCESS, KepCalculateEepromSizeWord(m_handle, &sizeWord));
    EXPECT_EQ(file[OLVI_EEPROM_SIZE_WORD], sizeWord) << "the built size word agrees";
    EXPECT_EQ(KEP_SUCCESS, KepVerifyEepromSizeWord(m_handle));
    bool changed = true;
    ASSERT_EQ(KEP_SUCCESS, KepUpdateEepromSizeWord(m_handle, nullptr, 0, &changed));
    EXPECT_FALSE(changed);

    // Word 0x12 is locked: the firmware writes it from word 0x3F.
    EXPECT_TRUE(KepIsEepromPresent(m_handle));
    const uint16_t wanted = static_cast<uint16_t>(file[OLVI_EEPROM_SIZE_WORD] | 0x0002);
    ASSERT_EQ(KEP_SUCCESS, _KepOlviWriteWord12WithFirmwarePatch(m_handle, wanted, 1024));
    std::vector<uint16_t> now = FileWords(1024);
    EXPECT_EQ(wanted, now[OLVI_EEPROM_SIZE_WORD]);
    EXPECT_EQ(wanted, now[OLVI_EEPROM_CHECKSUM_WORD]);
    for (uint32_t word : {0xF8u, 0x200u, 0x221u, 0x243u, 0x244u}) {
        EXPECT_EQ(file[word], now[word]) << "word " << word << " is put back";
    }

    // Erase: every word 0xFFFF but word 0x12, which the firmware sets to
    // 0xFFEF; the hardware then reads the part again and finds no valid EEPROM.
    ASSERT_EQ(KEP_SUCCESS, KepEraseEeprom(m_handle));
    now = FileWords(1024);
    for (uint32_t word = 0; word < 1024; word++) {
        ASSERT_EQ(word == OLVI_EEPROM_SIZE_WORD ? 0xFFEFu : 0xFFFFu, now[word]) << "word " << word;
    }
    EXPECT_EQ(0u, Register(OLVI_REGISTER_EECD) & OLVI_EECD_PRESENT);

    // A firmware that keeps its semaphore: the patch stays in place and the
    // write is reported as failed.
    Open(fumo_Q36, lines, "port0.eeprom_patch_stuck = yes\n");
    Detect(given);
    file = FileWords(1024);
    DebugCapture debug(KEP_DEBUG_EEPROM);
    EXPECT_EQ(KEP_STATUS_EEPROM_SIZE_WRITE_FAILED, _KepOlviWriteWord12WithFirmwarePatch(m_handle, wanted, 1024));
    EXPECT_NE(std::string::npos, debug.Text().find("FW did not release semaphore!\n"));
    now = FileWords(1024);
    EXPECT_EQ(file[OLVI_EEPROM_SIZE_WORD], now[OLVI_EEPROM_SIZE_WORD]);
    EXPECT_EQ(_KepOlviWord12PatchWords[0], now[0x200]);
    EXPECT_EQ(0x200u, now[0xF8]);
    EXPECT_EQ(KEP_STATUS_EEPROM_SIZE_WRITE_FAILED, KepEraseEeprom(m_handle)) << "an erase that misses word 0x12";
}

// A part that stops answering once detected: reads and writes fail with the
// EEPROM statuses, nothing lands in the NVM file, and the pins are released.
TEST_F(OlviSimEeprom, APartThatStopsAnsweringFailsAndReleasesTheGrant)
{
    struct Row {
        const char *Name;
        const char *Lines;
        Settings Given;
        const char *Silent;
        bool Write;
        KEP_STATUS Status;
    };
    const Row rows[] = {
        {"SPI read", "eeprom = spi\neeprom_words = 256\n", {FUMO_NVM_EEPROM_SPI, 256, 8}, "high", false,
         KEP_STATUS_EEPROM_READ_FAILED},
        {"SPI write", "eeprom = spi\neeprom_words = 256\n", {FUMO_NVM_EEPROM_SPI, 256, 8}, "high", true,
         KEP_STATUS_EEPROM_WRITE_FAILED},
        {"Microwire write", "eeprom = microwire\neeprom_words = 256\n", {FUMO_NVM_EEPROM_MICROWIRE, 256, 8}, "low",
         true, KEP_STATUS_EEPROM_WRITE_FAILED},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.Name);
        Open(fumo_Q33, row.Lines);
        Detect(row.Given);
        uint32_t words = 0;
        ASSERT_EQ(KEP_SUCCESS, KepGetEepromSize(m_handle, &words));
        ASSERT_EQ(256u, words);
        const std::vector<uint16_t> before = FileWords(256);
        std::string error;
        ASSERT_TRUE(SimHostSetFault(m_host->Directory(), "port0.eeprom_silent", row.Silent, &error)) << error;
        SimHostReload();
        uint16_t value = 0x4321;
        const KEP_STATUS status =
            row.Write ? KepWriteEeprom16(m_handle, 0x10, 0x1234) : KepReadEeprom16(m_handle, 0x10, &value);
        EXPECT_EQ(row.Status, status);
        EXPECT_EQ(0x4321u, value);
        EXPECT_EQ(0u, Register(OLVI_REGISTER_EECD) & (FUMO_EECD_REQ | FUMO_EECD_GNT)) << "the grant is released";
        EXPECT_EQ(before, FileWords(256));
        Close();
    }
}

} // namespace
