// The Q36 generation (MAC types 13-17) through the module on a simulated
// host: each adapter opens with its generation's own NVM settings, EEPROM
// words written and committed through the checksum update read back after
// the device is made again (a new process's view), with the word fix-ups
// applied; a flash-backed NVM commits through EECD bit 19 on the virtual
// clock, and its words written without the commit are gone after a reload;
// the inter-port semaphore is never left taken.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "device_priv_i.h"
#include "devicegen_i.h"
#include "esxinosstate_i.h"
#include "fumo_api.h"
#include "fumo_nvm.h"
#include "fumo_q36.h"
#include "kepbringup.h"
#include "kepeeprom.h"
#include "kepos_system.h"
#include "kepregister.h"
#include "olvi_eeprom.h"
#include "olvi_i.h"
#include "olvi_sim_open.h"
#include "os_state_fixture.h"
#include "sim_control.h"
#include "sim_device.h"
#include "sim_host_fixture.h"

namespace {

constexpr uint32_t kUpdateFlags = 0x68001020u;
constexpr uint32_t kBus = 0x40;
constexpr uint32_t kSwsm = 0x5B50;

struct RoadCase {
    const char *Name;
    uint16_t DeviceId;
    const char *Lines;
    uint32_t Words;
    bool Flash;
};

const RoadCase kRoads[] = {
    {"Q36, 256-word SPI EEPROM", 0x1DC0, "", 256, false},
    {"Q36 sibling, 1K-word SPI EEPROM", 0x1DD0, "eeprom_words = 1024\n", 1024, false},
    {"Q38, SPI EEPROM", 0x1DE0, "", 256, false},
    {"Q38, flash-backed", 0x1DE0, "eeprom = flash\n", 2048, true},
    {"Q39, flash-backed", 0x1DF0, "eeprom = flash\n", 2048, true},
    {"Q39 sibling, 4K-word SPI EEPROM", 0x1E00, "eeprom_words = 4096\n", 4096, false},
};

class OlviQ36Road : public ::testing::Test {
protected:
    void TearDown() override
    {
        CloseAdapter();
        m_host.reset();
    }

    void MakeHost(const RoadCase &c)
    {
        MakeHostOnly(c.DeviceId, c.Lines);
        ASSERT_TRUE(m_host->Ok()) << m_host->Error();
    }
    void MakeHostOnly(uint16_t DeviceId, const char *Lines)
    {
        m_host = std::make_unique<TempSimHost>(OlviSimHostText(kBus, DeviceId, Lines));
    }
    void OpenAdapter()
    {
        bool found = false;
        OlviSimOpenOnBus(kBus, kUpdateFlags, &m_osUp, &m_handle, &found);
        ASSERT_NE(nullptr, m_handle);
    }
    // Closes the adapter and drops the simulated device, as the end of a
    // process does: the next open reads the NVM as the device holds it.
    void CloseAdapter()
    {
        OlviSimRelease(&m_handle, &m_osUp);
        SimDeviceReset();
        SimClockUseVirtual(false);
    }

    fumo_hw &Hw() const { return _KepOlviInterface(_KepOlviAdapter(m_handle))->Hw; }
    uint16_t Word(uint32_t Offset)
    {
        uint16_t value = 0xDEAD;
        EXPECT_EQ(KEP_SUCCESS, KepReadEeprom16(m_handle, Offset, &value)) << Offset;
        return value;
    }
    std::vector<uint16_t> FileWords(uint32_t Count) const
    {
        return OlviSimFileWords(*m_host, Count);
    }
    // The software semaphore as the last run left it (its read takes SMBI
    // when it finds it free, so it is given back at once).
    uint32_t SemaphoreBits()
    {
        uint32_t value = 0;
        EXPECT_EQ(KEP_SUCCESS, KepReadMacRegister32(m_handle, kSwsm, &value));
        EXPECT_EQ(KEP_SUCCESS, KepWriteMacRegister32(m_handle, kSwsm, value & ~3u));
        return value & 3u;
    }

    std::unique_ptr<TempSimHost> m_host;
    KEP_ADAPTER_HANDLE m_handle = nullptr;
    bool m_osUp = false;
};

TEST_F(OlviQ36Road, WordsWrittenAndCommittedReadBackAfterTheDeviceIsMadeAgain)
{
    for (const RoadCase &c : kRoads) {
        SCOPED_TRACE(c.Name);
        MakeHost(c);
        OpenAdapter();
        ASSERT_EQ(c.Flash ? FUMO_NVM_FLASH_HW : FUMO_NVM_EEPROM_SPI, Hw().nvm.type);
        EXPECT_EQ(fumo_write_nvm_Q36, Hw().nvm.ops.write);
        uint32_t words = 0;
        ASSERT_EQ(KEP_SUCCESS, KepGetEepromSize(m_handle, &words));
        EXPECT_EQ(c.Words, words);
        EXPECT_EQ(KEP_SUCCESS, KepValidateEepromChecksum(m_handle));
        const std::vector<uint16_t> before = FileWords(c.Words);
        ASSERT_EQ(c.Words, before.size());

        // A new value in the checksum run, and the words the generation fixes up.
        ASSERT_EQ(KEP_SUCCESS, KepWriteEeprom16(m_handle, 0x30, 0x5A5A));
        ASSERT_EQ(KEP_SUCCESS, KepWriteEeprom16(m_handle, 25, 0x0000));
        ASSERT_EQ(KEP_SUCCESS, KepWriteEeprom16(m_handle, 27, 0xFFFF));
        ASSERT_EQ(KEP_SUCCESS, KepWriteEeprom16(m_handle, 74, 0xFFFF));
        ASSERT_EQ(KEP_SUCCESS, KepWriteEeprom16(m_handle, words - 1, 0x1234));
        if (c.Flash) {
            // Written, not committed: the flash still holds the old words.
            EXPECT_EQ(before, FileWords(c.Words));
        }
        const uint64_t start = SimClockNow();
        ASSERT_EQ(KEP_SUCCESS, KepUpdateEepromChecksum(m_handle));
        if (c.Flash) {
            EXPECT_GE(SimClockNow() - start, 20000000ull) << "the commit is waited for";
        }
        EXPECT_EQ(0u, SemaphoreBits());
        CloseAdapter();

        OpenAdapter();
        EXPECT_EQ(0x5A5A, Word(0x30));
        EXPECT_EQ(0x1000, Word(25));
        EXPECT_EQ(c.DeviceId == 0x1DF0 ? 0xFFBF : 0xFC3F, Word(27));
        EXPECT_EQ(c.Flash ? 0xFFDF : 0xFFFF, Word(74));
        EXPECT_EQ(0x1234, Word(words - 1));
        EXPECT_EQ(KEP_SUCCESS, KepValidateEepromChecksum(m_handle));
        const std::vector<uint16_t> after = FileWords(c.Words);
        EXPECT_EQ(0x5A5A, after[0x30]);
        EXPECT_EQ(before[0], after[0]) << "the MAC address is kept";
        EXPECT_EQ(before[5], after[5]) << "the version is kept";
        CloseAdapter();
    }
}

TEST_F(OlviQ36Road, FlashBackedWordsWithoutTheCommitAreGoneAfterAReload)
{
    const RoadCase &c = kRoads[3];
    MakeHost(c);
    OpenAdapter();
    const uint16_t old = Word(0x31);
    ASSERT_EQ(KEP_SUCCESS, KepWriteEeprom16(m_handle, 0x31, static_cast<uint16_t>(old ^ 0x00FF)));
    EXPECT_EQ(static_cast<uint16_t>(old ^ 0x00FF), Word(0x31)) << "the hardware's words have it";
    CloseAdapter();
    OpenAdapter();
    EXPECT_EQ(old, Word(0x31));
    EXPECT_EQ(KEP_SUCCESS, KepValidateEepromChecksum(m_handle));
}

TEST_F(OlviQ36Road, ACommitThatNeverEndsFailsTheUpdateAndLeavesTheFlashAsItWas)
{
    RoadCase c = kRoads[3];
    c.Lines = "eeprom = flash\n[faults]\nport0.nvm_update_stuck = yes\n";
    MakeHost(c);
    OpenAdapter();
    const std::vector<uint16_t> before = FileWords(c.Words);
    ASSERT_EQ(KEP_SUCCESS, KepWriteEeprom16(m_handle, 0x30, 0x1111));
    const uint64_t start = SimClockNow();
    EXPECT_NE(KEP_SUCCESS, KepUpdateEepromChecksum(m_handle));
    EXPECT_GE(SimClockNow() - start, 2000000000ull);
    EXPECT_EQ(before, FileWords(c.Words));
    EXPECT_EQ(0u, SemaphoreBits());
}

TEST_F(OlviQ36Road, AFlashBackedNvmIsOnlyForTheGenerationsThatHaveOne)
{
    struct Row {
        const char *Name;
        uint16_t DeviceId;
        const char *Lines;
        bool Good;
    };
    const Row rows[] = {
        {"Q38", 0x1DE0, "eeprom = flash\n", true},
        {"Q39 sibling", 0x1E00, "eeprom = flash\neeprom_words = 2048\n", true},
        {"Q36", 0x1DC0, "eeprom = flash\n", false},
        {"server family", 0x1EE0, "eeprom = flash\n", false},
        {"server chipset LAN", 0x1E10, "eeprom = flash\n", false},
        {"another size", 0x1DF0, "eeprom = flash\neeprom_words = 1024\n", false},
        {"a page size", 0x1DF0, "eeprom = flash\neeprom_page = 64\n", false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.Name);
        MakeHostOnly(row.DeviceId, row.Lines);
        EXPECT_EQ(row.Good, m_host->Ok()) << m_host->Error();
        if (!row.Good) {
            EXPECT_NE(std::string::npos, m_host->Error().find("eeprom")) << m_host->Error();
        }
        m_host.reset();
    }
}

TEST_F(OlviQ36Road, AnInterPortSemaphoreTheFirmwareKeepsFailsTheWriteAndIsNotLeftTaken)
{
    RoadCase c = kRoads[0];
    c.Lines = "[faults]\nport0.smbi_held = always\n";
    MakeHost(c);
    OpenAdapter();
    // SMBI staying set is only logged: the write still goes through.
    ASSERT_EQ(KEP_SUCCESS, KepWriteEeprom16(m_handle, 0x30, 0x2468));
    EXPECT_EQ(0x2468, FileWords(0x31)[0x30]);
    CloseAdapter();

    c.Lines = "[faults]\nport0.swesmbi_held = always\n";
    MakeHost(c);
    OpenAdapter();
    const std::vector<uint16_t> before = FileWords(c.Words);
    EXPECT_NE(KEP_SUCCESS, KepWriteEeprom16(m_handle, 0x30, 0x1357));
    EXPECT_EQ(before, FileWords(c.Words));
    EXPECT_EQ(0u, SemaphoreBits());
}

} // namespace
