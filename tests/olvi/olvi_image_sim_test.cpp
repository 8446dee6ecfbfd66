// The image writers through the access layer on a simulated host: a
// server-family adapter with its SPI EEPROM, opened with the update tool's
// flags, takes a whole new image; the adapter's NVM file then holds the
// image's words with the adapter's own MAC address, a valid checksum and
// valid manageability CRCs, also for the next process that opens it; and
// the keep-configuration write keeps the adapter's protected blocks.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "devicegen_i.h"
#include "esxinosstate_i.h"
#include "fumo_mac_type.h"
#include "kepbringup.h"
#include "kepeeprom.h"
#include "kepmactypes.h"
#include "kepos_system.h"
#include "olvi_device_id_of.h"
#include "olvi_eeprom.h"
#include "olvi_image.h"
#include "olvi_sim_open.h"
#include "os_state_fixture.h"
#include "sim_control.h"
#include "sim_host_fixture.h"

namespace {

constexpr uint32_t kUpdateFlags = 0x68001020u;
constexpr uint32_t kBus = 0x40;

struct Generation {
    const char *Name;
    uint32_t SharedMacType;
    uint64_t MacId;
    const char *Lines;
    uint32_t Words;
};

const Generation kGenerations[] = {
    {"Q61", fumo_Q61, KEP_MAC_TYPE_1G_64, "eeprom = spi\neeprom_words = 1024\neeprom_address_bits = 16\n", 1024},
    {"Q64", fumo_Q64, KEP_MAC_TYPE_1G_66, "eeprom = spi\neeprom_words = 1024\neeprom_address_bits = 16\n", 1024},
    {"Q73", fumo_Q73, KEP_MAC_TYPE_1G_67, "eeprom = spi\neeprom_words = 1024\neeprom_address_bits = 16\n", 1024},
};

class OlviImageSim : public ::testing::Test {
protected:
    void TearDown() override { Close(); }

    void Create(const Generation &G)
    {
        m_host = std::make_unique<TempSimHost>(OlviSimHostText(
            kBus, DeviceIdOf(G.SharedMacType), std::string("mac_address = 00:aa:bb:cc:dd:01\n") + G.Lines));
        ASSERT_TRUE(m_host->Ok()) << m_host->Error();
    }
    void Open()
    {
        bool found = false;
        OlviSimOpenOnBus(kBus, kUpdateFlags, &m_osUp, &m_handle, &found);
        ASSERT_NE(nullptr, m_handle);
    }
    void CloseAdapter()
    {
        OlviSimRelease(&m_handle, &m_osUp);
        SimClockUseVirtual(false);
    }
    void Close()
    {
        CloseAdapter();
        m_host.reset();
    }
    std::vector<uint16_t> FileWords(uint32_t Count) const
    {
        return OlviSimFileWords(*m_host, Count);
    }

    std::unique_ptr<TempSimHost> m_host;
    KEP_ADAPTER_HANDLE m_handle = nullptr;
    bool m_osUp = false;
};

// A newer image made from the adapter's own: another version word and
// another MAC address, other words changed beyond the checksum area, no
// manageability modules.
std::vector<uint16_t> NewerImage(const std::vector<uint16_t> &Old)
{
    std::vector<uint16_t> image = Old;
    image[0] = 0x1100;
    image[1] = 0x3322;
    image[2] = 0x5544;
    image[5] = static_cast<uint16_t>(Old[5] + 0x0010);
    for (uint32_t w = 0x50; w <= 0x5B; w++) {
        image[w] = 0;
    }
    image[0x51] = 0xFFFF;   // no firmware module
    for (uint32_t w = 0x200; w < 0x280; w++) {
        image[w] = static_cast<uint16_t>(0xA000 + w);
    }
    return image;
}

TEST_F(OlviImageSim, AWholeImageLandsWithTheAdaptersMacAddressAndSurvivesTheNextOpen)
{
    for (const Generation &g : kGenerations) {
        SCOPED_TRACE(g.Name);
        Create(g);
        Open();
        uint32_t words = 0;
        ASSERT_EQ(KEP_SUCCESS, KepGetEepromSize(m_handle, &words));
        ASSERT_EQ(g.Words, words);
        const std::vector<uint16_t> old = FileWords(words);
        ASSERT_EQ(words, old.size());
        std::vector<uint16_t> image = NewerImage(old);
        ASSERT_EQ(KEP_SUCCESS, KepWriteEepromImage(m_handle, image.data(), words, 0, nullptr));
        EXPECT_EQ(KEP_SUCCESS, KepValidateEepromChecksum(m_handle));
        EXPECT_EQ(KEP_SUCCESS, KepValidateManageabilityCrcs(m_handle, nullptr, 0));
        CloseAdapter();

        const std::vector<uint16_t> now = FileWords(words);
        ASSERT_EQ(words, now.size());
        for (uint32_t w = 0; w < 3; w++) {
            EXPECT_EQ(old[w], now[w]) << "MAC word " << w;
        }
        for (uint32_t w = 3; w < words; w++) {
            // The checksum update owns the section checksums and, on Q64,
            // the compatibility bit of word 3.
            const bool checksumOwned = (w < 0x140 && (w & 0x3F) == 0x3F) || (w == 3 && now[3] == (old[3] | 0x8000));
            if (!checksumOwned) {
                ASSERT_EQ(image[w], now[w]) << "word " << w;
            }
        }
        EXPECT_EQ(static_cast<uint16_t>(old[5] + 0x0010), now[5]);
        uint16_t sum = 0;
        for (uint32_t w = 0; w <= OLVI_EEPROM_CHECKSUM_WORD; w++) {
            sum = static_cast<uint16_t>(sum + now[w]);
        }
        EXPECT_EQ(OLVI_EEPROM_CHECKSUM_SUM, sum);

        // The next process sees the same words and a valid checksum.
        Open();
        EXPECT_EQ(KEP_SUCCESS, KepValidateEepromChecksum(m_handle));
        uint16_t version = 0;
        ASSERT_EQ(KEP_SUCCESS, KepReadEeprom16(m_handle, 5, &version));
        EXPECT_EQ(now[5], version);
        Close();
    }
}

TEST_F(OlviImageSim, TheKeepConfigurationWriteKeepsTheAdaptersOwnBlocks)
{
    const Generation &g = kGenerations[2];
    Create(g);
    Open();
    // The sections the adapter does not carry.
    for (uint32_t pointer : {0x2Fu, 0x3Cu, 0x3Du}) {
        ASSERT_EQ(KEP_SUCCESS, KepWriteEeprom16(m_handle, pointer, 0xFFFF));
    }
    ASSERT_EQ(KEP_SUCCESS, KepUpdateEepromChecksum(m_handle));
    const std::vector<uint16_t> old = FileWords(g.Words);
    ASSERT_EQ(g.Words, old.size());
    std::vector<uint16_t> image = NewerImage(old);
    for (uint32_t w = 0x30; w < 0x37; w++) {
        image[w] = 0x0BAD;   // the OEM block the adapter keeps
    }
    ASSERT_EQ(KEP_SUCCESS, KepWriteEepromImageKeepConfig(m_handle, image.data(), g.Words, 1, nullptr,
                                                         OLVI_PROTECTED_BLOCKS_ALL, nullptr, 0));
    EXPECT_EQ(KEP_SUCCESS, KepValidateEepromChecksum(m_handle));
    CloseAdapter();
    const std::vector<uint16_t> now = FileWords(g.Words);
    for (uint32_t w = 0x30; w < 0x37; w++) {
        EXPECT_EQ(old[w], now[w]) << "OEM word " << w;
    }
    for (uint32_t w = 0; w < 3; w++) {
        EXPECT_EQ(old[w], now[w]) << "MAC word " << w;
    }
    EXPECT_EQ(image[0x210], now[0x210]);
    EXPECT_EQ(image[5], now[5]);
}

} // namespace
