// The 1-gigabit module's EEPROM operations over a part of a known protocol
// and size that wraps its addresses: the part answers only when the shared
// code's NVM settings match its own protocol and address width (a part
// spoken to in the wrong protocol reads all ones and keeps nothing), so the
// tests see which type detection settles on, which words the trials and
// the size probe touch, and what the word, checksum, size-word, word-0x12
// and erase operations leave in the part and the registers.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "debug_capture.h"
#include "fumo_api.h"
#include "kepdebugcategories.h"
#include "kepeeprom.h"
#include "kepmactypes.h"
#include "kepregister.h"
#include "olvi_eeprom.h"
#include "olvi_i.h"
#include "sim_control.h"
#include "test_adapter.h"

namespace {

constexpr uint16_t kSum = 0xBABA;

// The part behind the shared code's word transfers.
struct Part {
    uint32_t Kind = FUMO_NVM_EEPROM_MICROWIRE;  // FUMO_NVM_EEPROM_SPI or _MICROWIRE
    uint16_t AddressBits = 6;
    std::vector<uint16_t> Words;
    bool Answering = true;
    std::vector<std::pair<uint32_t, uint16_t>> WriteLog;  // word (aliased), value
};

// The NVM settings the generation's initializer gives.
struct Stored {
    uint32_t Kind = FUMO_NVM_EEPROM_MICROWIRE;
    uint16_t Words = 64;
    uint16_t AddressBits = 6;
    uint16_t PageSize = 0;
};

class OlviEeprom : public ::testing::Test {
protected:
    void SetUp() override
    {
        s_current = this;
        SimClockUseVirtual(true);
        std::memset(static_cast<void *>(&m_interface), 0, sizeof(m_interface));
        m_adapter.Record()->AdapterInterface = &m_interface;
        m_interface.Hw.back = m_adapter.Record();
        m_interface.Hw.hw_addr = m_window;
        m_interface.Hw.nvm.ops.init_nvm_params = InitNvm;
        m_interface.Hw.nvm.ops.read = ReadNvm;
        m_interface.Hw.nvm.ops.write = WriteNvm;
        m_interface.Hw.nvm.ops.validate = ValidateNvm;
        m_interface.Hw.nvm.ops.update = UpdateNvm;
    }
    void TearDown() override
    {
        m_adapter.Record()->AdapterInterface = nullptr;
        SimClockUseVirtual(false);
        s_current = nullptr;
    }

    // A MAC id with the module's slots; registers come from the map here.
    void Open(uint64_t MacId, uint32_t SharedMacType, uint32_t InitFlags = OLVI_INIT_NVM)
    {
        KEP_ADAPTER_STRUCTURE *record = m_adapter.Record();
        record->MacType = MacId;
        record->InitFlags = InitFlags;
        m_interface.Hw.mac.type = SharedMacType;
        _KepOlviSetupFunctionMappings(record, InitFlags);
        record->FunctionTable.ReadMacRegister32 = [](KEP_ADAPTER_HANDLE, uint32_t Offset, uint32_t *Value) {
            *Value = s_current->Read(Offset);
            return KEP_SUCCESS;
        };
        record->FunctionTable.WriteMacRegister32 = [](KEP_ADAPTER_HANDLE, uint32_t Offset, uint32_t Value) {
            s_current->m_registers[Offset] = Value;
            s_current->m_registerWrites.emplace_back(Offset, Value);
            return KEP_SUCCESS;
        };
    }
    // A part of Words words: 0x1000 + index, with a valid checksum.
    void Fill(uint32_t Kind, uint16_t AddressBits, uint32_t Words)
    {
        m_part.Kind = Kind;
        m_part.AddressBits = AddressBits;
        m_part.Words.assign(Words, 0);
        m_part.WriteLog.clear();
        for (uint32_t i = 0; i < Words; i++) {
            m_part.Words[i] = static_cast<uint16_t>(0x1000 + i);
        }
        SealChecksum();
    }
    // A 64-word Microwire part of 6 address bits, and the NVM settings
    // that describe it.
    void UseSmallMicrowire()
    {
        m_stored = {FUMO_NVM_EEPROM_MICROWIRE, 64, 6, 0};
        Fill(FUMO_NVM_EEPROM_MICROWIRE, 6, 64);
    }
    void SealChecksum()
    {
        uint16_t sum = 0;
        for (uint32_t i = 0; i < OLVI_EEPROM_CHECKSUM_WORD; i++) {
            sum = static_cast<uint16_t>(sum + m_part.Words[i]);
        }
        m_part.Words[OLVI_EEPROM_CHECKSUM_WORD] = static_cast<uint16_t>(kSum - sum);
    }
    uint32_t Read(uint32_t Offset)
    {
        if (Offset == OLVI_REGISTER_FWSM && m_firmwareBusyPolls >= 0) {
            if (m_firmwareBusyPolls > 0) {
                m_firmwareBusyPolls--;
                return OLVI_FWSM_PATCH_BUSY;
            }
            // The firmware is done: it took word 0x3F's value into word 0x12.
            if (m_firmwareApplies && !m_part.Words.empty()) {
                m_part.Words[OLVI_EEPROM_SIZE_WORD] = m_part.Words[OLVI_EEPROM_CHECKSUM_WORD];
            }
            m_firmwareApplies = false;
            return 0;
        }
        if (Offset == OLVI_REGISTER_EERD) {
            const uint32_t command = m_registers[Offset];
            const uint32_t word = (command >> OLVI_EERD_ADDRESS_SHIFT) & 0x3FFF;
            if (!m_eerdAnswers || m_part.Words.empty()) {
                return command & ~OLVI_EERD_DONE;
            }
            return (static_cast<uint32_t>(m_part.Words[word % m_part.Words.size()]) << OLVI_EERD_DATA_SHIFT) |
                   OLVI_EERD_DONE;
        }
        return m_registers[Offset];
    }

    bool Matches(const fumo_hw *hw) const
    {
        return m_part.Answering && hw->nvm.type == m_part.Kind && hw->nvm.address_bits == m_part.AddressBits &&
               !m_part.Words.empty();
    }
    static int32_t InitNvm(fumo_hw *hw)
    {
        s_current->m_initRuns++;
        hw->nvm.type = s_current->m_stored.Kind;
        hw->nvm.word_size = s_current->m_stored.Words;
        hw->nvm.address_bits = s_current->m_stored.AddressBits;
        hw->nvm.page_size = s_current->m_stored.PageSize;
        return FUMO_SUCCESS;
    }
    static bool OutOfBounds(const fumo_hw *hw, uint16_t Offset, uint16_t Count)
    {
        return Count == 0 || Offset >= hw->nvm.word_size || Count > hw->nvm.word_size - Offset;
    }
    static int32_t ReadNvm(fumo_hw *hw, uint16_t Offset, uint16_t Count, uint16_t *Data)
    {
        OlviEeprom *t = s_current;
        if (OutOfBounds(hw, Offset, Count) || t->m_readFails) {
            return FUMO_ERR_NVM;
        }
        for (uint16_t i = 0; i < Count; i++) {
            Data[i] = t->Matches(hw) ? t->m_part.Words[(Offset + i) % t->m_part.Words.size()] : 0xFFFF;
        }
        return FUMO_SUCCESS;
    }
    static int32_t WriteNvm(fumo_hw *hw, uint16_t Offset, uint16_t Count, uint16_t *Data)
    {
        OlviEeprom *t = s_current;
        if (OutOfBounds(hw, Offset, Count)) {
            return FUMO_ERR_NVM;
        }
        if (t->m_writesFailFrom >= 0 && t->m_writeCalls++ >= t->m_writesFailFrom) {
            return FUMO_ERR_NVM;
        }
        if (!t->Matches(hw)) {
            return FUMO_SUCCESS;
        }
        for (uint16_t i = 0; i < Count; i++) {
            const uint32_t word = (Offset + i) % t->m_part.Words.size();
            t->m_part.Words[word] = Data[i];
            t->m_part.WriteLog.emplace_back(word, Data[i]);
        }
        return FUMO_SUCCESS;
    }
    static int32_t ValidateNvm(fumo_hw *hw)
    {
        uint16_t sum = 0;
        for (uint16_t i = 0; i <= OLVI_EEPROM_CHECKSUM_WORD; i++) {
            uint16_t word = 0;
            if (ReadNvm(hw, i, 1, &word) != FUMO_SUCCESS) {
                return FUMO_ERR_NVM;
            }
            sum = static_cast<uint16_t>(sum + word);
        }
        return sum == kSum ? FUMO_SUCCESS : FUMO_ERR_NVM;
    }
    static int32_t UpdateNvm(fumo_hw *hw)
    {
        uint16_t sum = 0;
        for (uint16_t i = 0; i < OLVI_EEPROM_CHECKSUM_WORD; i++) {
            uint16_t word = 0;
            if (ReadNvm(hw, i, 1, &word) != FUMO_SUCCESS) {
                return FUMO_ERR_NVM;
            }
            sum = static_cast<uint16_t>(sum + word);
        }
        uint16_t checksum = static_cast<uint16_t>(kSum - sum);
        return WriteNvm(hw, OLVI_EEPROM_CHECKSUM_WORD, 1, &checksum);
    }

    KEP_ADAPTER_HANDLE Handle() const { return m_adapter.Handle(); }
    KEP_EEPROM_INFO &Info() const { return m_adapter.Record()->EepromInfo; }
    fumo_hw &Hw() { return m_interface.Hw; }
    bool Wrote(uint32_t Word, uint16_t Value) const
    {
        for (const auto &entry : m_part.WriteLog) {
            if (entry.first == Word && entry.second == Value) {
                return true;
            }
        }
        return false;
    }

    static inline OlviEeprom *s_current = nullptr;
    TestAdapter m_adapter;
    KEP_OLVI_ADAPTER_INTERFACE m_interface;
    uint8_t m_window[4] = {};
    Part m_part;
    Stored m_stored;
    std::map<uint32_t, uint32_t> m_registers;
    std::vector<std::pair<uint32_t, uint32_t>> m_registerWrites;
    int m_firmwareBusyPolls = -1;  // FWSM bit 0 reads 1 that many times, then 0; -1 the register file
    bool m_firmwareApplies = true; // the firmware applies the patch when it lets go
    bool m_eerdAnswers = true;
    bool m_readFails = false;
    int m_writesFailFrom = -1;     // shared-code writes fail from that call on (0-based)
    int m_writeCalls = 0;
    uint32_t m_initRuns = 0;
};

// ---- Detection --------------------------------------------------------------------------

struct DetectionRow {
    const char *Name;
    uint64_t MacId;
    uint32_t SharedMacType;
    Stored Settings;
    uint32_t PartKind;
    uint16_t PartAddressBits;
    uint32_t PartWords;
    uint16_t Word12;         // 0: the part's own
    bool BreakChecksum;
    uint32_t Eecd;
    bool Forced;
    // Expected.
    uint32_t Kind;
    uint32_t Words;
    uint16_t AddressBits;
    uint8_t ByTrial;
    uint32_t SettleMs;
    const char *MustLog;     // a line the detection logs ("" none)
    const char *MustNotLog;
};

TEST_F(OlviEeprom, DetectionSettlesOnTheTypeAndSizeOfThePart)
{
    const uint32_t mw = FUMO_NVM_EEPROM_MICROWIRE;
    const uint32_t spi = FUMO_NVM_EEPROM_SPI;
    const Stored mw6 = {mw, 64, 6, 0};
    const Stored spi8 = {spi, 256, 8, 8};
    const Stored spi16 = {spi, 0x4000, 16, 32};
    const DetectionRow rows[] = {
        {"stored Microwire settings with a good checksum", KEP_MAC_TYPE_1G_13, fumo_Q33, mw6, mw, 6, 64, 0, false, 0,
         false, KEP_EEPROM_KIND_MICROWIRE, 64, 6, 0, 10, "Checksum is Correct\n", "Setting Microwire"},
        {"oldest MAC trusts its stored settings", KEP_MAC_TYPE_1G_1, fumo_Q17, mw6, mw, 6, 64, 0, true, 0, false,
         KEP_EEPROM_KIND_MICROWIRE, 64, 6, 0, 10, "", "Verifying EEPROM checksum"},
        {"64-word Microwire part by trial never tries 8 bits", KEP_MAC_TYPE_1G_13, fumo_Q33, mw6, mw, 6, 64, 0, true,
         0, false, KEP_EEPROM_KIND_MICROWIRE, 64, 6, 1, 0, "Non-SPI EEPROM Detected. Skipping size detection.\n",
         "Setting Microwire 8 bit address EEPROM"},
        {"256-word Microwire part by trial", KEP_MAC_TYPE_1G_13, fumo_Q33, mw6, mw, 8, 256, 0, true, 0, false,
         KEP_EEPROM_KIND_MICROWIRE, 256, 8, 1, 0, "Setting Microwire 8 bit address EEPROM\n", "Setting SPI"},
        {"16K-word SPI part sized by the probe", KEP_MAC_TYPE_1G_13, fumo_Q33, mw6, spi, 16, 0x4000, 0, true, 0, false,
         KEP_EEPROM_KIND_SPI, 0x4000, 16, 1, 0, "SPI EEPROM Detected\n", "HEPSize"},
        {"aliasing 1K-word SPI part sized by the probe", KEP_MAC_TYPE_1G_13, fumo_Q33, mw6, spi, 16, 1024, 0, true, 0,
         false, KEP_EEPROM_KIND_SPI, 1024, 16, 1, 0, "Size is 1024 word\n", "HEPSize"},
        {"MAC id 20 takes the size from word 0x12", KEP_MAC_TYPE_1G_20, fumo_Q36, spi16, spi, 16, 0x4000, 0x6001, false,
         0, false, KEP_EEPROM_KIND_SPI, 0x4000, 16, 1,
         0, "HEPSize different than 0000, took the EEPROM size from word 0x12\n", "Setting Microwire"},
        {"MAC id 20 size word 0x4801 gives 256 words", KEP_MAC_TYPE_1G_20, fumo_Q36, spi16, spi, 8, 256, 0x4801, false,
         0, false, KEP_EEPROM_KIND_SPI, 256, 8, 1, 0, "Setting SPI 8 bit address EEPROM\n", "Testing for a"},
        {"forced detection keeps good stored settings", KEP_MAC_TYPE_1G_13, fumo_Q33, mw6, mw, 6, 64, 0, false, 0, true,
         KEP_EEPROM_KIND_MICROWIRE, 64, 6, 1, 0, "Entering _KepOlviDetermineEepromType", "Setting Microwire"},
        {"checksum passes at 16 bits after failing at 8", KEP_MAC_TYPE_1G_64, fumo_Q61, spi8, spi, 16, 0x4000, 0, false,
         OLVI_EECD_PRESENT, false, KEP_EEPROM_KIND_SPI, 256, 16, 0, 10, "Checksum is Incorrect\n", "Setting SPI"},
        {"EECD without the present bit means a search", KEP_MAC_TYPE_1G_64, fumo_Q61, spi16, spi, 16, 0x4000, 0x6011,
         false, 0, false, KEP_EEPROM_KIND_SPI, 0x4000, 16, 1, 0,
         "HW does not believe EEPROM is present and valid. Flagging settings as unworkable.\n", "Setting Microwire"},
    };
    for (const DetectionRow &row : rows) {
        SCOPED_TRACE(row.Name);
        OlviEeprom::TearDown();
        Info() = {};
        m_part = {};
        m_registers.clear();
        OlviEeprom::SetUp();
        m_stored = row.Settings;
        Fill(row.PartKind, row.PartAddressBits, row.PartWords);
        if (row.Word12 != 0) {
            m_part.Words[OLVI_EEPROM_SIZE_WORD] = row.Word12;
            SealChecksum();
        }
        if (row.BreakChecksum) {
            m_part.Words[OLVI_EEPROM_CHECKSUM_WORD] ^= 0x1;
        }
        m_registers[OLVI_REGISTER_EECD] = row.Eecd;
        Open(row.MacId, row.SharedMacType);
        const std::vector<uint16_t> before = m_part.Words;
        DebugCapture log(KEP_DEBUG_EEPROM | KEP_DEBUG_ENTRY);
        uint32_t words = 0;
        if (row.Forced) {
            ASSERT_EQ(KEP_SUCCESS, KepGetEepromSize(Handle(), &words));
            ASSERT_EQ(KEP_SUCCESS, KepManuallyDetectEeprom(Handle()));
        }
        ASSERT_EQ(KEP_SUCCESS, KepGetEepromSize(Handle(), &words));
        const std::string text = log.Text();
        EXPECT_EQ(row.Words, words) << text;
        EXPECT_EQ(row.Kind, Info().Kind);
        EXPECT_EQ(row.AddressBits, Info().AddressBits);
        EXPECT_EQ(row.ByTrial, Info().TypeDetermined);
        EXPECT_EQ(1u, Info().Present);
        EXPECT_EQ(1u, Info().SettingsKnown);
        EXPECT_EQ(row.SettleMs, Hw().nvm.semaphore_delay);
        if (row.MustLog[0] != '\0') {
            EXPECT_NE(std::string::npos, text.find(row.MustLog)) << text;
        }
        if (row.MustNotLog[0] != '\0') {
            EXPECT_EQ(std::string::npos, text.find(row.MustNotLog)) << text;
        }
        // Trials and the probe put back every word they marked.
        for (size_t i = 0; i < before.size(); i++) {
            EXPECT_EQ(before[i], m_part.Words[i]) << "word " << i;
        }
        // The answer is kept: a second query runs nothing.
        const uint32_t runs = m_initRuns;
        ASSERT_EQ(KEP_SUCCESS, KepGetEepromSize(Handle(), &words));
        EXPECT_EQ(runs, m_initRuns);
    }
}

TEST_F(OlviEeprom, DetectionOfPartsWithoutWordsToTry)
{
    struct Row {
        const char *Name;
        uint32_t SharedKind;
        uint32_t InitFlags;
        uint32_t Kind;
        uint32_t Words;
        uint8_t Present;
    };
    const Row rows[] = {
        {"no NVM", FUMO_NVM_NONE, OLVI_INIT_NVM, KEP_EEPROM_KIND_NONE, 0, 0},
        {"no NVM description from the shared code", FUMO_NVM_UNKNOWN, OLVI_INIT_NVM, KEP_EEPROM_KIND_NONE, 0, 0},
        {"shadow RAM in front of a flash", FUMO_NVM_FLASH_HW, OLVI_INIT_NVM, KEP_EEPROM_KIND_SHADOW_RAM, 2048, 1},
        {"chipset flash", FUMO_NVM_FLASH_SW, OLVI_INIT_NVM, KEP_EEPROM_KIND_SHADOW_RAM, 2048, 1},
        {"integrated NVM", FUMO_NVM_INVM, OLVI_INIT_NVM, KEP_EEPROM_KIND_SHADOW_RAM, 2048, 1},
        {"opened without NVM access", FUMO_NVM_EEPROM_SPI, 0, 0, 0, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.Name);
        Info() = {};
        m_initRuns = 0;
        m_stored = {row.SharedKind, 2048, 16, 32};
        Fill(FUMO_NVM_EEPROM_SPI, 16, 2048);
        Open(KEP_MAC_TYPE_1G_70, fumo_Q70, row.InitFlags);
        uint32_t words = 77;
        ASSERT_EQ(KEP_SUCCESS, KepGetEepromSize(Handle(), &words));
        EXPECT_EQ(row.Words, words);
        EXPECT_EQ(row.Kind, Info().Kind);
        EXPECT_EQ(row.Present, Info().Present);
        EXPECT_TRUE(m_part.WriteLog.empty()) << "no trial writes";
        if (row.InitFlags == 0) {
            EXPECT_EQ(0u, m_initRuns) << "detection never ran";
            EXPECT_EQ(0u, Info().SettingsKnown);
        }
        uint16_t value = 0x1234;
        if (row.Words == 0) {
            EXPECT_EQ(KEP_STATUS_EEPROM_INDEX_OUT_OF_RANGE, KepReadEeprom16(Handle(), 0, &value));
            EXPECT_EQ(0x1234u, value);
        }
    }
}

// A trial on a word that already holds the pattern uses the other one, and
// puts the word back.
TEST_F(OlviEeprom, TrialOnAWordHoldingThePatternWritesTheOtherOne)
{
    // Word 63, the last of the part, is also its checksum word: holding
    // the pattern it breaks the checksum, so detection goes to the trials.
    UseSmallMicrowire();
    m_part.Words[63] = 0xA5A5;
    Open(KEP_MAC_TYPE_1G_13, fumo_Q33);
    uint32_t words = 0;
    ASSERT_EQ(KEP_SUCCESS, KepGetEepromSize(Handle(), &words));
    EXPECT_EQ(64u, words);
    ASSERT_EQ(2u, m_part.WriteLog.size());
    EXPECT_EQ(std::make_pair(63u, uint16_t{0xA5A4}), m_part.WriteLog.front());
    EXPECT_EQ(std::make_pair(63u, uint16_t{0xA5A5}), m_part.WriteLog.back());
}

// Choosing an SPI type brings the address-size bits of EECD in line on the
// MACs that have them, and leaves EECD alone elsewhere.
TEST_F(OlviEeprom, SpiChoiceSyncsTheEecdAddressSize)
{
    struct Row {
        uint64_t MacId;
        OLVI_EEPROM_TYPE Type;
        uint32_t Before;
        uint32_t After;
    };
    const uint32_t other = OLVI_EECD_PRESENT;
    const Row rows[] = {
        {KEP_MAC_TYPE_1G_64, OLVI_EEPROM_SPI_16, other | OLVI_EECD_ADDRESS_8, other | OLVI_EECD_ADDRESS_16},
        {KEP_MAC_TYPE_1G_64, OLVI_EEPROM_SPI_8, other | OLVI_EECD_ADDRESS_16, other | OLVI_EECD_ADDRESS_8},
        {KEP_MAC_TYPE_1G_40, OLVI_EEPROM_SPI_16, OLVI_EECD_ADDRESS_8, OLVI_EECD_ADDRESS_16},
        {KEP_MAC_TYPE_1G_64, OLVI_EEPROM_SPI_16, other | OLVI_EECD_ADDRESS_16, other | OLVI_EECD_ADDRESS_16},
        {KEP_MAC_TYPE_1G_64, OLVI_EEPROM_SPI_16, OLVI_EECD_ADDRESS_8 | OLVI_EECD_ADDRESS_16,
         OLVI_EECD_ADDRESS_8 | OLVI_EECD_ADDRESS_16},
        {KEP_MAC_TYPE_1G_20, OLVI_EEPROM_SPI_16, OLVI_EECD_ADDRESS_8, OLVI_EECD_ADDRESS_8},
        {KEP_MAC_TYPE_1G_13, OLVI_EEPROM_MICROWIRE_8, OLVI_EECD_ADDRESS_16, OLVI_EECD_ADDRESS_16},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(::testing::Message() << "MAC id " << row.MacId << " type " << row.Type << std::hex
                                          << " EECD 0x" << row.Before);
        Open(row.MacId, fumo_Q61);
        m_registers[OLVI_REGISTER_EECD] = row.Before;
        _KepOlviSetEepromType(m_adapter.Record(), row.Type);
        EXPECT_EQ(row.After, m_registers[OLVI_REGISTER_EECD]);
    }
    // The settings both records take from the choice.
    _KepOlviSetEepromType(m_adapter.Record(), OLVI_EEPROM_SPI_16);
    EXPECT_EQ(FUMO_NVM_EEPROM_SPI, Hw().nvm.type);
    EXPECT_EQ(0x4000u, Hw().nvm.word_size);
    EXPECT_EQ(32u, Hw().nvm.page_size);
    EXPECT_EQ(8u, Hw().nvm.opcode_bits);
    EXPECT_EQ(1u, Hw().nvm.delay_usec);
    EXPECT_EQ(KEP_EEPROM_KIND_SPI, Info().Kind);
    EXPECT_EQ(32u, Info().PageSize);
    _KepOlviSetEepromType(m_adapter.Record(), OLVI_EEPROM_SPI_8);
    EXPECT_EQ(8u, Hw().nvm.opcode_bits) << "kept from the SPI 16 choice";
    EXPECT_EQ(256u, Hw().nvm.word_size);
    _KepOlviSetEepromType(m_adapter.Record(), OLVI_EEPROM_MICROWIRE_6);
    EXPECT_EQ(FUMO_NVM_EEPROM_MICROWIRE, Hw().nvm.type);
    EXPECT_EQ(64u, Info().SizeInWords);
    EXPECT_EQ(8u, Info().PageSize) << "kept";
    EXPECT_EQ(50u, Hw().nvm.delay_usec);
    EXPECT_EQ(3u, Hw().nvm.opcode_bits);
}

// ---- Words ----------------------------------------------------------------------------------

TEST_F(OlviEeprom, WordAndBufferAccessStayInsideThePart)
{
    UseSmallMicrowire();
    Open(KEP_MAC_TYPE_1G_13, fumo_Q33);
    uint16_t value = 0;
    ASSERT_EQ(KEP_SUCCESS, KepReadEeprom16(Handle(), 63, &value));
    EXPECT_EQ(m_part.Words[63], value);
    value = 0x5555;
    EXPECT_EQ(KEP_STATUS_EEPROM_INDEX_OUT_OF_RANGE, KepReadEeprom16(Handle(), 64, &value));
    EXPECT_EQ(KEP_STATUS_EEPROM_INDEX_OUT_OF_RANGE, KepWriteEeprom16(Handle(), 64, 0));
    EXPECT_EQ(0x5555u, value);
    EXPECT_EQ(KEP_INVALID_PARAMETER, KepReadEeprom16(Handle(), 0, nullptr));

    struct Row {
        uint32_t First;
        uint32_t Count;
        KEP_STATUS Status;
        uint32_t Filled;  // words written into the buffer
    };
    const Row rows[] = {
        {0, 64, KEP_SUCCESS, 64}, {60, 10, KEP_SUCCESS, 4}, {5, 0, KEP_INVALID_PARAMETER, 0},
        {64, 1, KEP_INVALID_PARAMETER, 0}, {10, 3, KEP_SUCCESS, 3},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(::testing::Message() << "first " << row.First << " count " << row.Count);
        std::vector<uint16_t> buffer(80, 0xEEEE);
        EXPECT_EQ(row.Status, KepReadEepromBuffer16(Handle(), row.First, row.Count, buffer.data()));
        for (uint32_t i = 0; i < buffer.size(); i++) {
            EXPECT_EQ(i < row.Filled ? m_part.Words[row.First + i] : 0xEEEEu, buffer[i]) << "word " << i;
        }
    }

    // A part that stops answering: the shared code's failure is a read
    // failure and the caller's word is left as it was.
    m_readFails = true;
    value = 0x7777;
    EXPECT_EQ(KEP_STATUS_EEPROM_READ_FAILED, KepReadEeprom16(Handle(), 3, &value));
    EXPECT_EQ(0x7777u, value);
    std::vector<uint16_t> buffer(4, 0);
    EXPECT_EQ(KEP_STATUS_EEPROM_READ_FAILED, KepReadEepromBuffer16(Handle(), 0, 4, buffer.data()));
    m_readFails = false;

    ASSERT_EQ(KEP_SUCCESS, KepWriteEeprom16(Handle(), 7, 0xBEEF));
    EXPECT_EQ(0xBEEFu, m_part.Words[7]);
    m_writesFailFrom = 0;
    EXPECT_EQ(KEP_STATUS_EEPROM_WRITE_FAILED, KepWriteEeprom16(Handle(), 8, 0xBEEF));
    EXPECT_NE(0xBEEFu, m_part.Words[8]);
}

TEST_F(OlviEeprom, AccessControlBitOfTheLaterServerMacs)
{
    struct Row {
        uint64_t MacId;
        uint32_t SharedType;
        bool OnRead;
        bool OnWrite;
    };
    const Row rows[] = {
        {KEP_MAC_TYPE_1G_66, fumo_Q64, false, false},
        {KEP_MAC_TYPE_1G_67, fumo_Q73, true, true},
        {KEP_MAC_TYPE_1G_69, fumo_Q74, true, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(::testing::Message() << "MAC id " << row.MacId);
        Info() = {};
        m_stored = {FUMO_NVM_EEPROM_SPI, 0x4000, 16, 32};
        Fill(FUMO_NVM_EEPROM_SPI, 16, 0x4000);
        m_registers[OLVI_REGISTER_EECD] = OLVI_EECD_PRESENT;
        Open(row.MacId, row.SharedType);
        uint16_t value = 0;
        m_registerWrites.clear();
        ASSERT_EQ(KEP_SUCCESS, KepReadEeprom16(Handle(), 1, &value));
        auto setBit = [&] {
            for (const auto &write : m_registerWrites) {
                if (write.first == OLVI_REGISTER_EECD && (write.second & OLVI_EECD_ACCESS_CLEAR) != 0) {
                    return true;
                }
            }
            return false;
        };
        EXPECT_EQ(row.OnRead, setBit());
        m_registers[OLVI_REGISTER_EECD] = OLVI_EECD_PRESENT;
        m_registerWrites.clear();
        ASSERT_EQ(KEP_SUCCESS, KepWriteEeprom16(Handle(), 1, 0x4242));
        EXPECT_EQ(row.OnWrite, setBit());
    }
}

// ---- Checksum ----------------------------------------------------------------------------------

TEST_F(OlviEeprom, ChecksumValidBrokenAndUpdated)
{
    m_stored = {FUMO_NVM_EEPROM_MICROWIRE, 256, 8, 0};
    Fill(FUMO_NVM_EEPROM_MICROWIRE, 8, 256);
    Open(KEP_MAC_TYPE_1G_13, fumo_Q33);
    uint32_t words = 0;
    ASSERT_EQ(KEP_SUCCESS, KepGetEepromSize(Handle(), &words));
    ASSERT_EQ(256u, words);
    uint16_t checksum = 0;
    EXPECT_EQ(KEP_SUCCESS, KepValidateEepromChecksum(Handle()));
    ASSERT_EQ(KEP_SUCCESS, KepCalculateEepromChecksum(Handle(), &checksum));
    EXPECT_EQ(m_part.Words[OLVI_EEPROM_CHECKSUM_WORD], checksum);

    // Words 0x00..0x3E summing to 0x1234 ask for 0xA886.
    std::fill(m_part.Words.begin(), m_part.Words.begin() + OLVI_EEPROM_CHECKSUM_WORD, 0);
    m_part.Words[0] = 0x1234;
    EXPECT_EQ(KEP_STATUS_EEPROM_READ_FAILED, KepValidateEepromChecksum(Handle()));
    ASSERT_EQ(KEP_SUCCESS, KepCalculateEepromChecksum(Handle(), &checksum));
    EXPECT_EQ(0xA886u, checksum);
    EXPECT_FALSE(_KepOlviIsEepromChecksumCorrect(Handle()));
    EXPECT_FALSE(_KepOlviIsEepromValid(Handle()));

    ASSERT_EQ(KEP_SUCCESS, KepUpdateEepromChecksum(Handle()));
    EXPECT_EQ(0xA886u, m_part.Words[OLVI_EEPROM_CHECKSUM_WORD]);
    EXPECT_EQ(KEP_SUCCESS, KepValidateEepromChecksum(Handle()));
    EXPECT_TRUE(_KepOlviIsEepromValid(Handle()));

    m_writesFailFrom = 0;
    m_part.Words[1] = 1;
    EXPECT_EQ(KEP_STATUS_EEPROM_WRITE_FAILED, KepUpdateEepromChecksum(Handle()));
    EXPECT_EQ(KEP_INVALID_PARAMETER, KepCalculateEepromChecksum(Handle(), nullptr));

    // Without an NVM description there is no checksum to call valid.
    Hw().nvm.type = FUMO_NVM_UNKNOWN;
    EXPECT_EQ(KEP_STATUS_EEPROM_READ_FAILED, _KepOlviValidateEepromChecksum(Handle()));
    EXPECT_EQ(KEP_STATUS_EEPROM_WRITE_FAILED, _KepOlviUpdateEepromChecksum(Handle()));
}

// The LOM MACs mark a word before the checksum runs.
TEST_F(OlviEeprom, ChecksumUpdateMarksTheLomWord)
{
    struct Row {
        uint64_t MacId;
        uint32_t Word;
        uint16_t Bit;
    };
    for (const Row &row : {Row{KEP_MAC_TYPE_1G_57, 0x03, 0x0001}, Row{KEP_MAC_TYPE_1G_52, 0x19, 0x0040}}) {
        SCOPED_TRACE(::testing::Message() << "MAC id " << row.MacId);
        Info() = {};
        m_stored = {FUMO_NVM_EEPROM_SPI, 256, 8, 8};
        Fill(FUMO_NVM_EEPROM_SPI, 8, 256);
        m_part.Words[row.Word] = 0;
        SealChecksum();
        // Detection of these MACs first maps their flash, a later step.
        Info().SettingsKnown = 1;
        Info().SizeInWords = 256;
        Info().Kind = KEP_EEPROM_KIND_SPI;
        Hw().nvm.type = FUMO_NVM_EEPROM_SPI;
        Hw().nvm.word_size = 256;
        Hw().nvm.address_bits = 8;
        Open(row.MacId, fumo_rux10lan);
        ASSERT_EQ(KEP_SUCCESS, KepUpdateEepromChecksum(Handle()));
        EXPECT_EQ(row.Bit, m_part.Words[row.Word]);
        EXPECT_EQ(KEP_SUCCESS, KepValidateEepromChecksum(Handle()));
    }
}

// ---- Size word ----------------------------------------------------------------------------------

TEST_F(OlviEeprom, SizeWordOfSpiParts)
{
    struct Row {
        const char *Name;
        uint64_t MacId;
        uint32_t SharedType;
        uint16_t AddressBits;
        uint32_t Words;
        uint16_t Word12;
        uint16_t Expected;
    };
    const Row rows[] = {
        // bits 13-10 = log2(words) - 6
        {"MAC id 20, 16K words", KEP_MAC_TYPE_1G_20, fumo_Q36, 16, 0x4000, 0x6001, 0x6001},
        {"MAC id 20, 256 words", KEP_MAC_TYPE_1G_20, fumo_Q36, 8, 256, 0x4801, 0x4801},
        // below MAC id 20: bits 12-10 = log2(words) - 7, bit 9 for 16 address bits
        {"MAC id 13, 16K words", KEP_MAC_TYPE_1G_13, fumo_Q33, 16, 0x4000, 0x0000, 0x1E00},
        {"MAC id 13, 256 words", KEP_MAC_TYPE_1G_13, fumo_Q33, 8, 256, 0xFFFF, 0xE5FF},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.Name);
        Info() = {};
        m_stored = {FUMO_NVM_EEPROM_SPI, static_cast<uint16_t>(row.Words), row.AddressBits,
                    static_cast<uint16_t>(row.AddressBits == 16 ? 32 : 8)};
        Fill(FUMO_NVM_EEPROM_SPI, row.AddressBits, row.Words);
        m_part.Words[OLVI_EEPROM_SIZE_WORD] = row.Word12;
        SealChecksum();
        m_registers[OLVI_REGISTER_EECD] = OLVI_EECD_PRESENT | OLVI_EECD_SIZE_WORD_CHECK;
        Open(row.MacId, row.SharedType);
        uint32_t words = 0;
        ASSERT_EQ(KEP_SUCCESS, KepGetEepromSize(Handle(), &words));
        ASSERT_EQ(row.Words, words);
        uint16_t sizeWord = 0;
        ASSERT_EQ(KEP_SUCCESS, KepCalculateEepromSizeWord(Handle(), &sizeWord));
        EXPECT_EQ(row.Expected, sizeWord);
        const bool matches = row.Expected == row.Word12;
        EXPECT_EQ(matches ? KEP_SUCCESS : KEP_STATUS_EEPROM_SIZE_INCORRECT, KepVerifyEepromSizeWord(Handle()));

        // Into an image first: the EEPROM keeps its word.
        std::vector<uint16_t> image(64, 0);
        image[OLVI_EEPROM_SIZE_WORD] = row.Word12;
        bool changed = !matches;
        ASSERT_EQ(KEP_SUCCESS, KepUpdateEepromSizeWord(Handle(), image.data(), 64, &changed));
        EXPECT_EQ(!matches, changed);
        EXPECT_EQ(row.Expected, image[OLVI_EEPROM_SIZE_WORD]);
        EXPECT_EQ(row.Word12, m_part.Words[OLVI_EEPROM_SIZE_WORD]);
        // Then the EEPROM itself (not locked: EECD bit 8 off for MAC id 20's patch).
        m_registers[OLVI_REGISTER_EECD] = OLVI_EECD_SIZE_WORD_CHECK | (row.MacId == KEP_MAC_TYPE_1G_20 ? 0 : OLVI_EECD_PRESENT);
        ASSERT_EQ(KEP_SUCCESS, KepUpdateEepromSizeWord(Handle(), nullptr, 0, &changed));
        EXPECT_EQ(!matches, changed);
        EXPECT_EQ(row.Expected, m_part.Words[OLVI_EEPROM_SIZE_WORD]);
        EXPECT_EQ(KEP_SUCCESS, KepVerifyEepromSizeWord(Handle()));
        ASSERT_EQ(KEP_SUCCESS, KepUpdateEepromSizeWord(Handle(), nullptr, 0, &changed));
        EXPECT_FALSE(changed);
    }
}

TEST_F(OlviEeprom, SizeWordOfNonSpiPartsIsLeftAlone)
{
    UseSmallMicrowire();
    m_registers[OLVI_REGISTER_EECD] = OLVI_EECD_SIZE_WORD_CHECK;
    Open(KEP_MAC_TYPE_1G_13, fumo_Q33);
    uint32_t words = 0;
    ASSERT_EQ(KEP_SUCCESS, KepGetEepromSize(Handle(), &words));
    uint16_t sizeWord = 0x9999;
    EXPECT_EQ(KEP_SUCCESS, KepCalculateEepromSizeWord(Handle(), &sizeWord));
    EXPECT_EQ(0x9999u, sizeWord);
    EXPECT_EQ(KEP_SUCCESS, KepVerifyEepromSizeWord(Handle()));
    bool changed = true;
    EXPECT_EQ(KEP_SUCCESS, KepUpdateEepromSizeWord(Handle(), nullptr, 0, &changed));
    EXPECT_FALSE(changed);
    EXPECT_TRUE(m_part.WriteLog.empty());
}

// ---- Word 0x12 and erase -------------------------------------------------------------------------

class OlviEepromWord12 : public OlviEeprom {
protected:
    void OpenQ36(uint32_t Words, bool Locked)
    {
        m_stored = {FUMO_NVM_EEPROM_SPI, static_cast<uint16_t>(Words), 16, 32};
        Fill(FUMO_NVM_EEPROM_SPI, 16, Words);
        m_part.Words[OLVI_EEPROM_SIZE_WORD] = 0x6001;
        SealChecksum();
        m_registers[OLVI_REGISTER_EECD] = Locked ? OLVI_EECD_PRESENT : 0;
        Open(KEP_MAC_TYPE_1G_20, fumo_Q36);
        Info().SettingsKnown = 1;
        Info().Present = 1;
        Info().Kind = KEP_EEPROM_KIND_SPI;
        Info().SizeInWords = Words;
        InitNvm(&Hw());
    }
    uint32_t RegisterWritesTo(uint32_t Offset) const
    {
        uint32_t count = 0;
        for (const auto &write : m_registerWrites) {
            count += write.first == Offset ? 1 : 0;
        }
        return count;
    }
};

TEST_F(OlviEepromWord12, UnlockedWordIsWrittenDirectly)
{
    OpenQ36(1024, false);
    EXPECT_FALSE(KepIsEepromPresent(Handle()));
    ASSERT_EQ(KEP_SUCCESS, _KepOlviWriteWord12WithFirmwarePatch(Handle(), 0x5A5A, 1024));
    EXPECT_EQ(0x5A5Au, m_part.Words[OLVI_EEPROM_SIZE_WORD]);
    EXPECT_EQ(1u, m_part.WriteLog.size());
    EXPECT_EQ(0u, RegisterWritesTo(OLVI_REGISTER_HICR));
    // Already holding the value: nothing is written.
    ASSERT_EQ(KEP_SUCCESS, _KepOlviWriteWord12WithFirmwarePatch(Handle(), 0x5A5A, 1024));
    EXPECT_EQ(1u, m_part.WriteLog.size());
}

TEST_F(OlviEepromWord12, LockedWordThroughTheFirmwarePatch)
{
    struct Row {
        const char *Name;
        uint32_t Words;
        int BusyPolls;      // -1: the firmware never answers
        KEP_STATUS Status;
        bool PatchStays;
    };
    const Row rows[] = {
        {"580 words cannot hold the patch", 580, 0, KEP_STATUS_EEPROM_INDEX_OUT_OF_RANGE, false},
        {"581 words and the firmware answers", 581, 3, KEP_SUCCESS, false},
        {"16K words and the firmware answers at once", 0x4000, 0, KEP_SUCCESS, false},
        {"the firmware never releases its semaphore", 1024, 1000, KEP_STATUS_EEPROM_SIZE_WRITE_FAILED, true},
        {"the firmware lets go without applying it", 1024, 0, KEP_STATUS_EEPROM_SIZE_WRITE_FAILED, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.Name);
        Info() = {};
        m_registerWrites.clear();
        OpenQ36(row.Words, true);
        EXPECT_TRUE(KepIsEepromPresent(Handle())) << "word 0x12 is locked";
        m_firmwareBusyPolls = row.BusyPolls;
        m_firmwareApplies = std::string(row.Name).find("without applying") == std::string::npos;
        const std::vector<uint16_t> before = m_part.Words;
        DebugCapture log(KEP_DEBUG_EEPROM);
        EXPECT_EQ(row.Status, _KepOlviWriteWord12WithFirmwarePatch(Handle(), 0x5A5A, row.Words));
        const std::string text = log.Text();
        EXPECT_NE(std::string::npos, text.find("Word 12h is locked, must unlock\n")) << text;
        if (row.Status == KEP_STATUS_EEPROM_INDEX_OUT_OF_RANGE) {
            EXPECT_NE(std::string::npos, text.find("EEPROM is not large enough to write patch data. Size = 580 words\n"));
            EXPECT_TRUE(m_part.WriteLog.empty());
            continue;
        }
        // The firmware was asked: software semaphore bit 2 and the host interface.
        EXPECT_NE(0u, m_registers[OLVI_REGISTER_SWSM] & OLVI_SWSM_PATCH_REQUEST);
        EXPECT_EQ(OLVI_HICR_PATCH_START, m_registers[OLVI_REGISTER_HICR]);
        EXPECT_TRUE(Wrote(OLVI_EEPROM_PATCH_POINTER, OLVI_EEPROM_PATCH_FIRST));
        EXPECT_EQ(0x5A5Au, m_part.Words[OLVI_EEPROM_CHECKSUM_WORD]) << "the wanted value waits in word 0x3F";
        for (uint32_t i = 0; i < OLVI_EEPROM_PATCH_WORDS; i++) {
            const uint32_t word = OLVI_EEPROM_PATCH_FIRST + i;
            EXPECT_TRUE(Wrote(word, _KepOlviWord12PatchWords[i])) << word;
            EXPECT_EQ(row.PatchStays ? _KepOlviWord12PatchWords[i] : before[word], m_part.Words[word]) << word;
        }
        EXPECT_EQ(row.PatchStays ? OLVI_EEPROM_PATCH_FIRST : before[OLVI_EEPROM_PATCH_POINTER],
                  m_part.Words[OLVI_EEPROM_PATCH_POINTER]);
        if (row.PatchStays) {
            EXPECT_NE(std::string::npos, text.find("FW did not release semaphore!\n")) << text;
        }
        EXPECT_EQ(row.Status == KEP_SUCCESS ? 0x5A5Au : 0x6001u, m_part.Words[OLVI_EEPROM_SIZE_WORD]);
    }
    EXPECT_EQ(0x0078u, _KepOlviWord12PatchWords[0]);
    EXPECT_EQ(0x0249u, _KepOlviWord12PatchWords[61]);
    EXPECT_EQ(0x0000u, _KepOlviWord12PatchWords[67]);
}

TEST_F(OlviEepromWord12, EraseWritesEveryWordAndAsksForAReread)
{
    OpenQ36(1024, false);
    ASSERT_EQ(KEP_SUCCESS, KepEraseEeprom(Handle()));
    for (uint32_t word = 0; word < 1024; word++) {
        EXPECT_EQ(word == OLVI_EEPROM_SIZE_WORD ? OLVI_EEPROM_ERASED_SIZE_WORD : 0xFFFFu, m_part.Words[word]) << word;
    }
    EXPECT_NE(0u, m_registers[OLVI_REGISTER_EXTENDED_CONTROL] & OLVI_EXTENDED_CONTROL_NVM_RELOAD);

    // A write that fails in the middle is the answer even when the last succeeds.
    Info() = {};
    OpenQ36(1024, false);
    m_writesFailFrom = 10;
    m_writeCalls = 0;
    EXPECT_EQ(KEP_STATUS_EEPROM_WRITE_FAILED, KepEraseEeprom(Handle()));

    // The locked word of a part too small for the patch.
    Info() = {};
    m_writesFailFrom = -1;
    OpenQ36(512, true);
    EXPECT_EQ(KEP_STATUS_EEPROM_INDEX_OUT_OF_RANGE, KepEraseEeprom(Handle()));
    EXPECT_EQ(0x6001u, m_part.Words[OLVI_EEPROM_SIZE_WORD]);
    EXPECT_EQ(0xFFFFu, m_part.Words[511]);
}

// On MAC id 13 EECD bit 8 only says that the EEPROM is there: its word
// 0x12 is written like any other, never through the firmware patch.
TEST_F(OlviEeprom, EraseOfMacId13WritesWord12Directly)
{
    m_stored = {FUMO_NVM_EEPROM_SPI, 1024, 16, 32};
    Fill(FUMO_NVM_EEPROM_SPI, 16, 1024);
    m_registers[OLVI_REGISTER_EECD] = OLVI_EECD_PRESENT;
    Open(KEP_MAC_TYPE_1G_13, fumo_Q33);
    EXPECT_FALSE(KepIsEepromPresent(Handle()));
    ASSERT_EQ(KEP_SUCCESS, KepEraseEeprom(Handle()));
    EXPECT_EQ(OLVI_EEPROM_ERASED_SIZE_WORD, m_part.Words[OLVI_EEPROM_SIZE_WORD]);
    EXPECT_EQ(0u, m_registers.count(OLVI_REGISTER_HICR));
    for (uint32_t word = 0; word < 1024; word++) {
        if (word != OLVI_EEPROM_SIZE_WORD) {
            ASSERT_EQ(0xFFFFu, m_part.Words[word]) << word;
        }
    }
}

// ---- Register-based read ----------------------------------------------------------------------------

TEST_F(OlviEeprom, RegisterReadAnswersOrTimesOut)
{
    UseSmallMicrowire();
    Open(KEP_MAC_TYPE_1G_13, fumo_Q33);
    uint16_t value = 0;
    ASSERT_EQ(KEP_SUCCESS, _KepOlviReadEepromByRegister(Handle(), 9, &value));
    EXPECT_EQ(m_part.Words[9], value);
    EXPECT_EQ((9u << OLVI_EERD_ADDRESS_SHIFT) | OLVI_EERD_START, m_registers[OLVI_REGISTER_EERD]);
    EXPECT_EQ(KEP_STATUS_EEPROM_INDEX_OUT_OF_RANGE, _KepOlviReadEepromByRegister(Handle(), 64, &value));
    EXPECT_EQ(KEP_INVALID_PARAMETER, _KepOlviReadEepromByRegister(Handle(), 1, nullptr));
    m_eerdAnswers = false;
    EXPECT_EQ(KEP_STATUS_TIMEOUT, _KepOlviReadEepromByRegister(Handle(), 9, &value));
}

TEST(OlviEepromHandles, EveryOperationRefusesAForeignHandle)
{
    KEP_ADAPTER_HANDLE handle = UnregisteredHandle();
    uint32_t words = 0;
    uint16_t value = 0;
    bool changed = false;
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, _KepOlviGetEepromSize(handle, &words));
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, _KepOlviManuallyDetectEeprom(handle));
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, _KepOlviReadEeprom16(handle, 0, &value));
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, _KepOlviWriteEeprom16(handle, 0, 0));
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, _KepOlviValidateEepromChecksum(handle));
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, _KepOlviCalculateEepromChecksum(handle, &value));
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, _KepOlviUpdateEepromChecksum(handle));
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, _KepOlviCalculateEepromSizeWord(handle, &value));
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, _KepOlviUpdateEepromSizeWord(handle, nullptr, 0, &changed));
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, _KepOlviVerifyEepromSizeWord(handle));
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, _KepOlviEraseEeprom(handle));
    EXPECT_FALSE(_KepOlviIsEepromWord12Locked(handle));
}

} // namespace
