// The NVM part of the Q13 and Q16 generations on their simulated
// controllers: EECD bit 9 sizes the Q13's Microwire part; EECD bit 13
// chooses SPI or Microwire on the Q16 generation and bit 10 then picks the
// SPI addressing or the Microwire size; an SPI part is sized from its word
// 18 (a size field of 0 keeps 64 words); and the chosen protocol reads the
// words the adapter's NVM holds.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "fumo_legacy_sim_fixture.h"
#include "fumo_q13.h"
#include "fumo_q16.h"

namespace {

// 256 words, little-endian: the MAC address 00:1B:21:40:00:00, the device
// ID in word 0x0D and a word 18 with the signature and a size field of 0.
std::string ImageWithoutSize(uint16_t DeviceId)
{
    std::string bytes(512, '\xFF');
    auto put = [&bytes](uint32_t word, uint16_t value) {
        bytes[2 * word] = static_cast<char>(value & 0xFF);
        bytes[2 * word + 1] = static_cast<char>(value >> 8);
    };
    put(0, 0x1B00);
    put(1, 0x4021);
    put(2, 0x0000);
    put(0x0D, DeviceId);
    put(0x12, 0x4000);
    return bytes;
}

using FumoLegacyNvmSim = FumoLegacySim;

TEST_F(FumoLegacyNvmSim, TheEepromControlBitsChooseTheProtocolAndSize)
{
    const struct {
        const char *Name;
        uint16_t DeviceId;
        const char *Extra;
        bool Image;
        uint32_t Type;
        uint16_t AddressBits;
        uint16_t Words;
        uint16_t OpcodeBits;
        uint16_t DelayUs;
        uint16_t Page;
    } rows[] = {
        {"Q13, bit 9 clear: 64-word Microwire", 0x1D30, "", false, FUMO_NVM_EEPROM_MICROWIRE, 6, 64, 3, 50, 0},
        {"Q32, bit 9 set: 256-word Microwire", 0x1D70, "eeprom_address_bits = 8\n", false, FUMO_NVM_EEPROM_MICROWIRE,
         8, 256, 3, 50, 0},
        {"Q16, bit 13: 8-bit SPI sized by word 18", 0x1D80, "", false, FUMO_NVM_EEPROM_SPI, 8, 256, 8, 1, 8},
        {"Q16, bits 13 and 10: 16-bit SPI", 0x1D90, "eeprom_words = 16384\n", false, FUMO_NVM_EEPROM_SPI, 16, 16384,
         8, 1, 32},
        {"Q33, bit 13 clear, bit 10 set: 256-word Microwire", 0x1DA0, "eeprom = microwire\neeprom_words = 256\n",
         false, FUMO_NVM_EEPROM_MICROWIRE, 8, 256, 3, 50, 0},
        {"Q33, bits 13 and 10 clear: 64-word Microwire", 0x1DB0, "eeprom = microwire\n", false,
         FUMO_NVM_EEPROM_MICROWIRE, 6, 64, 3, 50, 0},
        {"Q33, SPI with a size field of 0 keeps 64 words", 0x1DA0, "eeprom_image = part.bin\n", true,
         FUMO_NVM_EEPROM_SPI, 8, 64, 8, 1, 8},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        std::map<std::string, std::string> files;
        if (row.Image) {
            files["part.bin"] = ImageWithoutSize(row.DeviceId);
        }
        Start(row.DeviceId, row.Extra, files);
        ASSERT_EQ(FUMO_SUCCESS, fumo_setup_init_funcs(&m_hw, true));
        EXPECT_EQ(row.Type, m_hw.nvm.type);
        EXPECT_EQ(row.AddressBits, m_hw.nvm.address_bits);
        EXPECT_EQ(row.Words, m_hw.nvm.word_size);
        EXPECT_EQ(row.OpcodeBits, m_hw.nvm.opcode_bits);
        EXPECT_EQ(row.DelayUs, m_hw.nvm.delay_usec);
        EXPECT_EQ(row.Page, m_hw.nvm.page_size);
        // The words the part holds, through the chosen protocol.
        uint16_t words[3] = {};
        ASSERT_EQ(FUMO_SUCCESS, fumo_read_nvm(&m_hw, 0, 3, words));
        EXPECT_EQ(0x1B00u, words[0]);
        EXPECT_EQ(0x4021u, words[1]);
        uint16_t device = 0;
        ASSERT_EQ(FUMO_SUCCESS, fumo_read_nvm(&m_hw, 0x0D, 1, &device));
        EXPECT_EQ(row.DeviceId, device);
        uint32_t eecd = 0;
        ASSERT_TRUE(SimDeviceReadRegister(Device(), 0x10, &eecd));
        EXPECT_EQ(0u, eecd & 0x40) << "the EEPROM interface is given back";
    }
}

TEST_F(FumoLegacyNvmSim, TheQ13AddressOfTheSecondPortEndsFlipped)
{
    for (uint16_t lan : {0, 1}) {
        SCOPED_TRACE(lan);
        Start(0x1D40);
        ASSERT_EQ(FUMO_SUCCESS, fumo_setup_init_funcs(&m_hw, true));
        m_hw.bus.func = lan;
        ASSERT_EQ(FUMO_SUCCESS, fumo_read_mac_addr(&m_hw));
        const uint8_t expected[6] = {0x00, 0x1B, 0x21, 0x40, 0x00, static_cast<uint8_t>(lan)};
        EXPECT_EQ(0, std::memcmp(expected, m_hw.mac.perm_addr, 6));
        EXPECT_EQ(0, std::memcmp(expected, m_hw.mac.addr, 6));
    }
}

} // namespace
