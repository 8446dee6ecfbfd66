// The J46 and J47 shadow-RAM operations of the shared code against the
// simulated adapters of a simulated host, whose firmware reads the same
// registers and commands by its own account: the checksum the simulated
// NVM was made with, the MAC addresses of the host description found
// through the protected blocks, and a word written, its checksum updated
// and committed, still there when the adapter is opened again; a broken
// checksum told and mended.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "devicegen_i.h"
#include "esxinosstate_i.h"
#include "kepadapter.h"
#include "kepos_system.h"
#include "os_state_fixture.h"
#include "sim_control.h"
#include "sim_host_fixture.h"
#include "tesk_api.h"
#include "tesk_eeprom.h"
#include "tesk_i.h"
#include "tesk_init_test_host.h"
#include "tesk_opened_adapter.h"
#include "tesk_nvm_blocks.h"

namespace {

constexpr char kHost[] =
    "[host]\n"
    "sysname = VMkernel\n"
    "virtual_clock = yes\n"
    "\n[adapter j46]\nfamily = 10g\nlocation = 0000:33:00.0\ndevice = 0x1528\ndriver = teskn\n"
    "mac_address = 00:1B:21:3C:4D:50, 00:1B:21:3C:4D:51\n"
    "\n[adapter j47]\nfamily = 10g\nlocation = 0000:34:00.0\ndevice = 0x1563\ndriver = teskn\n"
    "mac_address = 00:1B:21:3C:4E:60, 00:1B:21:3C:4E:61\n"
    "\n[adapter j47x]\nfamily = 10g\nlocation = 0000:35:00.0\ndevice = 0x15AB\ndriver = teskn\n"
    "mac_address = 00:1B:21:3C:4F:70, 00:1B:21:3C:4F:71\n"
    "\n[adapter j47a]\nfamily = 10g\nlocation = 0000:36:00.0\ndevice = 0x15C4\ndriver = teskn\n"
    "mac_address = 00:1B:21:3C:40:80, 00:1B:21:3C:40:81\n"
    "\n[adapter j46broken]\nfamily = 10g\nlocation = 0000:38:00.0\ndevice = 0x1528\ndriver = teskn\n"
    "eeprom_checksum = broken\n"
    "\n[adapter j47broken]\nfamily = 10g\nlocation = 0000:39:00.0\ndevice = 0x1563\ndriver = teskn\n"
    "eeprom_checksum = broken\n";

// EEPROM and flash access.
constexpr uint32_t kInitFlags = kTeskNvmInitFlags;

class TeskSimShadowRamTest : public TeskOnSimHost {
protected:
    TeskSimShadowRamTest() : TeskOnSimHost(kHost) {}
};

using Opened = TeskOpenedAdapter;

const struct Generation {
    const char *Name;
    uint8_t Bus;
    uint8_t Mac[6];
} kGenerations[] = {
    {"J46", 0x33, {0x00, 0x1B, 0x21, 0x3C, 0x4D, 0x50}},
    {"J47", 0x34, {0x00, 0x1B, 0x21, 0x3C, 0x4E, 0x60}},
    {"J47EM_x", 0x35, {0x00, 0x1B, 0x21, 0x3C, 0x4F, 0x70}},
    {"J47EM_a", 0x36, {0x00, 0x1B, 0x21, 0x3C, 0x40, 0x80}},
};

// A word of the checksummed area that no other test reads.
constexpr uint16_t kScratchWord = 0x3E;

TEST_F(TeskSimShadowRamTest, ChecksumMacAddressesAndACommittedWrite)
{
    for (const Generation &g : kGenerations) {
        SCOPED_TRACE(g.Name);
        uint16_t written = 0;
        {
            Opened adapter(g.Bus, kInitFlags);
            ASSERT_EQ(0u, adapter.Status);
            tesk_hw *hw = adapter.Hw();
            ASSERT_NE(nullptr, hw);

            // The simulated NVM is made with a valid checksum.
            uint16_t checksum = 0;
            ASSERT_EQ(TESK_SUCCESS, tesk_validate_eeprom_checksum(hw, &checksum));
            uint16_t stored = 0;
            ASSERT_EQ(TESK_SUCCESS, tesk_read_eeprom(hw, TESK_EEPROM_CHECKSUM, &stored));
            EXPECT_EQ(stored, checksum);
            EXPECT_EQ(TESK_EEPROM_TYPE_FLASH, hw->eeprom.type);
            EXPECT_NE(0u, hw->eeprom.word_size);

            // The MAC addresses are the blocks of category 0x1, port 0's first,
            // two bytes a word, the lower byte first.
            uint32_t count = 0;
            ASSERT_EQ(TESK_SUCCESS, tesk_get_protected_blocks(hw, nullptr, &count, 0x1, nullptr, 0));
            ASSERT_EQ(2u, count);
            std::vector<tesk_protected_block> blocks(count);
            ASSERT_EQ(TESK_SUCCESS, tesk_get_protected_blocks(hw, blocks.data(), &count, 0x1, nullptr, 0));
            uint16_t mac_words[2][3] = {};
            for (uint32_t i = 0; i < count; i++) {
                ASSERT_EQ(3u, blocks[i].size);
                blocks[i].data = mac_words[i];
            }
            ASSERT_EQ(TESK_SUCCESS, tesk_read_protected_blocks(hw, blocks.data(), count, nullptr, 0));
            for (uint32_t i = 0; i < 3; i++) {
                EXPECT_EQ(g.Mac[2 * i] | (g.Mac[2 * i + 1] << 8), mac_words[0][i]) << "word " << i;
            }
            EXPECT_EQ(mac_words[0][2] + 0x100, mac_words[1][2]);

            // A changed word breaks the checksum; the update mends and commits it.
            uint16_t scratch = 0;
            ASSERT_EQ(TESK_SUCCESS, tesk_read_eeprom(hw, kScratchWord, &scratch));
            written = static_cast<uint16_t>(scratch ^ 0x5AA5);
            ASSERT_EQ(TESK_SUCCESS, tesk_write_eeprom(hw, kScratchWord, written));
            EXPECT_EQ(TESK_ERR_EEPROM_CHECKSUM, tesk_validate_eeprom_checksum(hw, nullptr));
            ASSERT_EQ(TESK_SUCCESS, tesk_update_eeprom_checksum(hw));
            ASSERT_EQ(TESK_SUCCESS, tesk_validate_eeprom_checksum(hw, nullptr));
        }

        // Opened again, the adapter holds what was committed.
        Opened again(g.Bus, kInitFlags);
        ASSERT_EQ(0u, again.Status);
        uint16_t word = 0;
        ASSERT_EQ(TESK_SUCCESS, tesk_read_eeprom(again.Hw(), kScratchWord, &word));
        EXPECT_EQ(written, word);
        EXPECT_EQ(TESK_SUCCESS, tesk_validate_eeprom_checksum(again.Hw(), nullptr));
    }
}

TEST_F(TeskSimShadowRamTest, ABrokenChecksumIsToldAndMended)
{
    const struct {
        const char *Name;
        uint8_t Bus;
    } rows[] = {{"J46", 0x38}, {"J47", 0x39}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        Opened adapter(row.Bus, kInitFlags);
        ASSERT_EQ(0u, adapter.Status);
        tesk_hw *hw = adapter.Hw();
        uint16_t checksum = 0;
        EXPECT_EQ(TESK_ERR_EEPROM_CHECKSUM, tesk_validate_eeprom_checksum(hw, &checksum));
        uint16_t stored = 0;
        ASSERT_EQ(TESK_SUCCESS, tesk_read_eeprom(hw, TESK_EEPROM_CHECKSUM, &stored));
        // The simulated NVM's checksum word is one off.
        EXPECT_EQ(static_cast<uint16_t>(checksum + 1), stored);
        ASSERT_EQ(TESK_SUCCESS, tesk_update_eeprom_checksum(hw));
        EXPECT_EQ(TESK_SUCCESS, tesk_validate_eeprom_checksum(hw, nullptr));
        ASSERT_EQ(TESK_SUCCESS, tesk_read_eeprom(hw, TESK_EEPROM_CHECKSUM, &stored));
        EXPECT_EQ(checksum, stored);
    }
}

} // namespace
