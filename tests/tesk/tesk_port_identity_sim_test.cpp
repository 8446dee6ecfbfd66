// The identity services and the routines that drive outside parts, on
// simulated adapters: the SAN MAC address, WWN prefixes, FCoE boot status
// and version words read from a J46's NVM; the multispeed-fiber bring-up's
// order of speeds; the retimer check and reset against a retimer and port
// expander standing in for the board's; and the bypass interface's refusal
// on a generation without one.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <vector>

#include "sim_control.h"
#include "tesk_api.h"
#include "tesk_j47_features.h"
#include "tesk_port_services.h"
#include "tesk_port_sim_host.h"

namespace {

class TeskPortIdentityTest : public TeskPortSimTest {
protected:
    void Words(tesk_hw *hw, std::map<uint16_t, uint16_t> Words)
    {
        for (const auto &[offset, value] : Words) {
            ASSERT_EQ(TESK_SUCCESS, tesk_write_eeprom(hw, offset, value)) << offset;
        }
    }
};

TEST_F(TeskPortIdentityTest, SanMacAddressWwnAndFcoeBootStatus)
{
    tesk_hw *hw = Open(kBusJ46);
    ASSERT_NE(nullptr, hw);
    // A SAN block at 0x300: port 0's address, then port 1's.
    Words(hw, {{0x28, 0x300}, {0x300, 0x1B00}, {0x301, 0x5521}, {0x302, 0x7766}});
    uint8_t addr[6] = {};
    ASSERT_EQ(TESK_SUCCESS, tesk_get_san_mac_addr(hw, addr));
    EXPECT_EQ((std::vector<uint8_t>{0x00, 0x1B, 0x21, 0x55, 0x66, 0x77}), std::vector<uint8_t>(addr, addr + 6));
    uint8_t other[6] = {0x00, 0x1B, 0x21, 0x01, 0x02, 0x03};
    ASSERT_EQ(TESK_SUCCESS, tesk_set_san_mac_addr(hw, other));
    uint16_t word = 0;
    ASSERT_EQ(TESK_SUCCESS, tesk_read_eeprom(hw, 0x301, &word));
    EXPECT_EQ(0x0121u, word);
    // No block: all ones, and nowhere to write.
    Words(hw, {{0x28, 0xFFFF}});
    ASSERT_EQ(TESK_SUCCESS, tesk_get_san_mac_addr(hw, addr));
    EXPECT_EQ(std::vector<uint8_t>(6, 0xFF), std::vector<uint8_t>(addr, addr + 6));
    EXPECT_EQ(TESK_ERR_NO_SAN_ADDR_PTR, tesk_set_san_mac_addr(hw, other));

    const struct {
        const char *What;
        std::map<uint16_t, uint16_t> Nvm;
        uint16_t Wwnn, Wwpn;
    } wwns[] = {
        {"prefixes", {{0x27, 0x310}, {0x310, 0x1}, {0x317, 0x1000}, {0x318, 0x2000}}, 0x1000, 0x2000},
        {"no alternate WWN", {{0x27, 0x310}, {0x310, 0x0}}, 0xFFFF, 0xFFFF},
        {"no block", {{0x27, 0x0}}, 0xFFFF, 0xFFFF},
    };
    for (const auto &c : wwns) {
        SCOPED_TRACE(c.What);
        Words(hw, c.Nvm);
        uint16_t wwnn = 0, wwpn = 0;
        ASSERT_EQ(TESK_SUCCESS, tesk_get_wwn_prefix(hw, &wwnn, &wwpn));
        EXPECT_EQ(c.Wwnn, wwnn);
        EXPECT_EQ(c.Wwpn, wwpn);
    }

    const struct {
        const char *What;
        std::map<uint16_t, uint16_t> Nvm;
        uint16_t Status;
    } boots[] = {
        {"enabled", {{0x33, 0x20}, {0x17, 0x320}, {0x320, 0x1}}, 1},
        {"disabled", {{0x33, 0x20}, {0x17, 0x320}, {0x320, 0x0}}, 0},
        {"no FCoE", {{0x33, 0x00}}, 0xFFFF},
        {"no block", {{0x33, 0x20}, {0x17, 0xFFFF}}, 0xFFFF},
    };
    for (const auto &c : boots) {
        SCOPED_TRACE(c.What);
        Words(hw, c.Nvm);
        uint16_t status = 0;
        ASSERT_EQ(TESK_SUCCESS, tesk_get_fcoe_boot_status(hw, &status));
        EXPECT_EQ(c.Status, status);
    }
}

TEST_F(TeskPortIdentityTest, VersionWords)
{
    tesk_hw *hw = Open(kBusJ46);
    ASSERT_NE(nullptr, hw);
    const struct {
        uint16_t Low, High;
        uint32_t Etrack;
    } etracks[] = {{0x1234, 0x8765, 0x87651234u}, {0x1234, 0x0765, 0x12340765u}};
    for (const auto &c : etracks) {
        SCOPED_TRACE(c.High);
        Words(hw, {{0x2D, c.Low}, {0x2E, c.High}});
        tesk_nvm_version version = {};
        tesk_get_etrack_words(hw, &version);
        EXPECT_EQ(c.Etrack, version.etk_id);
    }
    // J46: major bits 15-12, minor 11-4, identifier 3-0; the option ROM's
    // version behind word 0x17.
    Words(hw, {{0x18, 0x2345}, {0x19, 0x6789}, {0x17, 0x340}, {0x340 + 0x84, 0x0A0B}, {0x340 + 0x83, 0x0102}});
    tesk_nvm_version version;
    tesk_get_nvm_version(hw, &version);
    EXPECT_EQ(2u, version.nvm_major);
    EXPECT_EQ(0x34u, version.nvm_minor);
    EXPECT_EQ(5u, version.nvm_id);
    EXPECT_EQ(6u, version.word19_major);
    EXPECT_EQ(0x78u, version.word19_minor);
    EXPECT_EQ(9u, version.word19_patch);
    EXPECT_TRUE(version.or_valid);
    EXPECT_EQ(1u, version.or_major);
    EXPECT_EQ(0x020Au, version.or_build);
    EXPECT_EQ(0x0Bu, version.or_patch);
}

// Multispeed fiber: stand-ins for the MAC link set-up and capabilities of
// the generation, recording the speeds tried.
std::vector<uint32_t> g_tried;
int32_t Capabilities(tesk_hw *, uint32_t *speed, bool *autoneg)
{
    *speed = TESK_LINK_SPEED_10GB_FULL | TESK_LINK_SPEED_1GB_FULL;
    *autoneg = false;
    return TESK_SUCCESS;
}
int32_t SetupMacLink(tesk_hw *, uint32_t speed, bool)
{
    g_tried.push_back(speed);
    return TESK_SUCCESS;
}

TEST_F(TeskPortIdentityTest, MultispeedFiberTriesTenThenOneAndFallsBackToTen)
{
    tesk_hw *hw = Open(kBusDown); // its link stays down
    ASSERT_NE(nullptr, hw);
    hw->phy.media_type = TESK_MEDIA_TYPE_FIBER_QSFP;
    hw->mac.ops.get_link_capabilities = Capabilities;
    hw->mac.ops.setup_mac_link = SetupMacLink;
    hw->mac.ops.check_link = tesk_check_mac_link_generic;
    g_tried.clear();
    const uint64_t before = SimClockNow();
    ASSERT_EQ(TESK_SUCCESS, tesk_setup_mac_link_multispeed_fiber(
                                hw, TESK_LINK_SPEED_10GB_FULL | TESK_LINK_SPEED_1GB_FULL | TESK_LINK_SPEED_100_FULL,
                                false));
    EXPECT_EQ((std::vector<uint32_t>{TESK_LINK_SPEED_10GB_FULL, TESK_LINK_SPEED_1GB_FULL, TESK_LINK_SPEED_10GB_FULL}),
              g_tried);
    EXPECT_EQ(TESK_LINK_SPEED_10GB_FULL | TESK_LINK_SPEED_1GB_FULL, hw->phy.autoneg_advertised);
    // 10 Gb/s: 40 ms and five 100 ms polls, twice; 1 Gb/s: 40 ms and one poll.
    EXPECT_EQ(2u * 540u + 140u, (SimClockNow() - before) / 1000000u);

    // A link at the first speed ends the bring-up there.
    tesk_hw *up = Open(kBusJ47);
    ASSERT_NE(nullptr, up);
    up->phy.media_type = TESK_MEDIA_TYPE_FIBER_QSFP;
    up->mac.ops.get_link_capabilities = Capabilities;
    up->mac.ops.setup_mac_link = SetupMacLink;
    g_tried.clear();
    ASSERT_EQ(TESK_SUCCESS, tesk_setup_mac_link_multispeed_fiber(
                                up, TESK_LINK_SPEED_10GB_FULL | TESK_LINK_SPEED_1GB_FULL, false));
    EXPECT_EQ(std::vector<uint32_t>{TESK_LINK_SPEED_10GB_FULL}, g_tried);
}

// A retimer behind its port expander, as the board wires them: the
// expander's output bit 1 drives the retimer's reset (active low) once its
// configuration makes the pin an output; the retimer's scratch register
// reads `scratch` until a reset has run, and then what was written.
struct Board {
    uint8_t pe[4] = {0, 0, 0, 0xFF};
    uint16_t scratch = 0;
    uint32_t resets = 0;
    std::vector<uint16_t> scratchWrites;
};
Board g_board;
int32_t PeRead(tesk_hw *, uint8_t reg, uint8_t addr, uint8_t *value)
{
    EXPECT_EQ(TESK_PE, addr);
    *value = g_board.pe[reg & 3];
    return TESK_SUCCESS;
}
int32_t PeWrite(tesk_hw *, uint8_t reg, uint8_t addr, uint8_t value)
{
    EXPECT_EQ(TESK_PE, addr);
    const bool wasLow = (g_board.pe[TESK_PE_OUTPUT] & TESK_PE_BIT1) == 0;
    g_board.pe[reg & 3] = value;
    const bool output = (g_board.pe[TESK_PE_CONFIG] & TESK_PE_BIT1) == 0;
    if (output && wasLow && (g_board.pe[TESK_PE_OUTPUT] & TESK_PE_BIT1) != 0 && reg == TESK_PE_OUTPUT) {
        g_board.resets++;
    }
    return TESK_SUCCESS;
}
int32_t RetimerRead(tesk_hw *, uint8_t, uint16_t reg, uint16_t *value)
{
    switch (reg) {
    case TESK_CS4227_SCRATCH:
        *value = g_board.scratch;
        return TESK_SUCCESS;
    case TESK_CS4227_EFUSE_STATUS:
        *value = g_board.resets > 0 ? TESK_CS4227_EFUSE_LOADED : 0;
        return TESK_SUCCESS;
    case TESK_CS4227_EEPROM_STATUS:
        *value = TESK_CS4227_EEPROM_LOADED;
        return TESK_SUCCESS;
    default:
        return TESK_ERR_PHY;
    }
}
int32_t RetimerWrite(tesk_hw *, uint8_t, uint16_t reg, uint16_t value)
{
    if (reg == TESK_CS4227_SCRATCH) {
        g_board.scratch = value;
        g_board.scratchWrites.push_back(value);
    }
    return TESK_SUCCESS;
}

TEST_F(TeskPortIdentityTest, RetimerCheckResetsARetimerThatNeverFinished)
{
    tesk_hw *hw = Open(kBusJ47EmX);
    ASSERT_NE(nullptr, hw);
    hw->phy.ops.read_i2c_byte_unlocked = PeRead;
    hw->phy.ops.write_i2c_byte_unlocked = PeWrite;
    hw->link.ops.read_link_unlocked = RetimerRead;
    hw->link.ops.write_link_unlocked = RetimerWrite;
    hw->phy.phy_semaphore_mask = TESK_GSSR_PHY0_SM;
    const struct {
        const char *What;
        uint16_t Scratch;
        uint32_t Resets;
        std::vector<uint16_t> Writes;
    } cases[] = {
        {"reset done", TESK_CS4227_RESET_COMPLETE, 0, {}},
        {"reset pending fifteen times", TESK_CS4227_RESET_PENDING, 1,
         {TESK_CS4227_RESET_PENDING, TESK_CS4227_RESET_COMPLETE}},
        {"never reset", 0x0000, 1, {TESK_CS4227_RESET_PENDING, TESK_CS4227_RESET_COMPLETE}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.What);
        g_board = Board();
        g_board.scratch = c.Scratch;
        tesk_check_cs4227(hw);
        EXPECT_EQ(c.Resets, g_board.resets);
        EXPECT_EQ(c.Writes, g_board.scratchWrites);
        if (c.Resets > 0) {
            EXPECT_EQ(0u, g_board.pe[TESK_PE_CONFIG] & TESK_PE_BIT1); // the reset pin made an output
        }
    }
}

TEST_F(TeskPortIdentityTest, BypassOnlyOnJ23AndJ46)
{
    tesk_hw *hw = Open(kBusJ63);
    ASSERT_NE(nullptr, hw);
    uint32_t status = 0;
    EXPECT_EQ(TESK_ERR_DEVICE_NOT_SUPPORTED, tesk_bypass_rw_generic(hw, 0x40000000u, &status));
    EXPECT_EQ(TESK_ERR_PARAM, tesk_bypass_rw_generic(hw, 0x40000000u, nullptr));
    // Read-back check of the controller's answers.
    const struct {
        uint32_t Written, Read;
        bool Valid;
    } checks[] = {{0x00010010u, 0x00010014u, true},  {0x00010010u, 0x00010010u, false},
                  {0x00010010u, 0x00020014u, false}, {0x40000001u, 0x40000001u, true},
                  {0x40000001u, 0x40000002u, false}, {0x80000001u, 0x80000FFFu, true},
                  {0x00000000u, 0x40000000u, false}};
    for (const auto &c : checks) {
        SCOPED_TRACE(c.Written);
        EXPECT_EQ(c.Valid, tesk_bypass_valid_rd_generic(c.Written, c.Read));
    }
}

} // namespace
