// Link-side edge cases of the Q13 and Q16 generations on their simulated
// controllers: the later Q13 revisions' SerDes amplitude (NVM word 6) and
// VCO adjustment before the fiber/SerDes set-up, which the earlier types
// skip; MAC type 6's PHY class from NVM word 7; Q33's transmit FIFO
// workaround and head update; and the TTL workaround's sequence while the
// link is down.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "fumo_legacy_sim_fixture.h"
#include "fumo_q13.h"
#include "fumo_q16.h"

namespace {

using Writes = std::vector<std::pair<uint32_t, uint16_t>>;

// 64 words with the given words 6 and 7 (the rest blank).
std::string ImageWithWords6And7(uint16_t Word6, uint16_t Word7)
{
    std::string bytes(128, '\xFF');
    bytes[12] = static_cast<char>(Word6 & 0xFF);
    bytes[13] = static_cast<char>(Word6 >> 8);
    bytes[14] = static_cast<char>(Word7 & 0xFF);
    bytes[15] = static_cast<char>(Word7 >> 8);
    return bytes;
}

using FumoLegacyLinkSim = FumoLegacySim;

TEST_F(FumoLegacyLinkSim, TheLaterQ13RevisionsAdjustAmplitudeAndVcoBeforeTheFiberSetUp)
{
    // The VCO steps with register 30 holding 0x0142 before: bit 8 cleared
    // behind page 5, bit 11 set behind page 4, the page put back.
    const Writes vco = {{29, 5}, {30, 0x0042}, {29, 4}, {30, 0x0842}, {29, 0}};
    Writes amplitudeAndVco = {{26, 0x0005}};
    amplitudeAndVco.insert(amplitudeAndVco.end(), vco.begin(), vco.end());
    const struct {
        const char *Name;
        uint16_t DeviceId;
        uint16_t Word6;
        Writes Expected;
    } rows[] = {
        {"Q32 second revision SerDes: amplitude from word 6, then VCO", 0x1D74, 0x0015, amplitudeAndVco},
        {"word 6 blank leaves the amplitude alone", 0x1D74, 0xFFFF, vco},
        {"Q32 second revision fiber: VCO only", 0x1D73, 0x0015, vco},
        {"Q31 second revision fiber: VCO only", 0x1D52, 0x0015, vco},
        {"Q13 fiber: straight to the generic set-up", 0x1D33, 0x0015, {}},
        {"Q31 fiber", 0x1D41, 0x0015, {}},
        {"Q32 fiber", 0x1D62, 0x0015, {}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        // The board's PHY answers on MDIO so that its registers can be watched.
        Start(row.DeviceId, "eeprom_image = part.bin\n", {{"part.bin", ImageWithWords6And7(row.Word6, 0xFFFF)}});
        ASSERT_EQ(FUMO_SUCCESS, fumo_setup_init_funcs(&m_hw, true));
        ASSERT_NE(FUMO_MEDIA_TYPE_COPPER, m_hw.phy.media_type);
        ASSERT_EQ(FUMO_SUCCESS, fumo_write_phy_reg(&m_hw, 30, 0x0142));
        const size_t mark = Mark();
        static_cast<void>(fumo_setup_fiber_serdes_link_Q13(&m_hw));
        EXPECT_EQ(row.Expected, PhyWrites(mark));
    }
}

TEST_F(FumoLegacyLinkSim, OnlyMacType6TakesThePhyClassFromWord7)
{
    const Writes classA = {{29, 0x000B}, {30, 0x8104}};
    const struct {
        const char *Name;
        uint16_t DeviceId;
        uint16_t Word7;
        Writes Expected;
    } rows[] = {
        {"class A", 0x1D50, 0x8000, classA},
        {"blank word", 0x1D50, 0xFFFF, {}},
        {"bit 15 clear", 0x1D50, 0x7FFF, {}},
        {"MAC type 8 ignores the word", 0x1D70, 0x8000, {}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        Start(row.DeviceId, "eeprom_image = part.bin\n", {{"part.bin", ImageWithWords6And7(0xFFFF, row.Word7)}});
        ASSERT_EQ(FUMO_SUCCESS, fumo_setup_init_funcs(&m_hw, true));
        m_hw.phy.reset_disable = 1;
        const size_t mark = Mark();
        EXPECT_EQ(FUMO_SUCCESS, fumo_set_phy_mode_Q13(&m_hw));
        EXPECT_EQ(row.Expected, PhyWrites(mark));
        EXPECT_EQ(row.Expected.empty() ? 1u : 0u, m_hw.phy.reset_disable);
    }
}

TEST_F(FumoLegacyLinkSim, TheQ33FifoIsMovedBackOnlyWhenAPacketWouldWrapIt)
{
    constexpr uint32_t kSize = 0x2000;
    constexpr uint32_t kStart = 0x1800;
    constexpr uint32_t kPointers[] = {0x3410, 0x3418, 0x3420, 0x3428};
    const struct {
        const char *Name;
        uint16_t DeviceId;
        uint16_t Length;
        uint32_t Head;
        bool Busy;          // the descriptor tail is ahead of its head
        int32_t Status;
        bool Moved;
    } rows[] = {
        {"a packet that fits 1008 bytes", 0x1DA0, 992, kSize, false, FUMO_SUCCESS, false},
        {"room left before the end", 0x1DA0, 1000, kSize + 992 - 1024 - 16, false, FUMO_SUCCESS, false},
        {"would wrap: moved back to the start", 0x1DA0, 1000, kSize + 992 - 1024, false, FUMO_SUCCESS, true},
        {"would wrap while packets are queued", 0x1DA0, 1000, kSize + 992 - 1024, true, FUMO_ERR_FIFO_WORKAROUND, false},
        {"not MAC type 11", 0x1DB0, 1000, kSize + 992 - 1024, false, FUMO_SUCCESS, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        Start(row.DeviceId);
        ASSERT_EQ(FUMO_SUCCESS, fumo_setup_init_funcs(&m_hw, true));
        for (uint32_t reg : kPointers) {
            ASSERT_TRUE(SimDeviceWriteRegister(Device(), reg, 0x0100));
        }
        ASSERT_TRUE(SimDeviceWriteRegister(Device(), 0x3810, 4));
        ASSERT_TRUE(SimDeviceWriteRegister(Device(), 0x3818, row.Busy ? 5 : 4));
        ASSERT_TRUE(SimDeviceWriteRegister(Device(), 0x400, 0x0000000A));
        fumo_dev_spec_Q16 &spec = m_hw.dev_spec._Q16;
        spec.tx_fifo_size = kSize;
        spec.tx_fifo_start = kStart;
        spec.tx_fifo_head = row.Head;
        EXPECT_EQ(row.Status, fumo_fifo_workaround_Q33(&m_hw, row.Length));
        for (uint32_t reg : kPointers) {
            uint32_t value = 0;
            ASSERT_TRUE(SimDeviceReadRegister(Device(), reg, &value));
            EXPECT_EQ(row.Moved ? kStart : 0x0100u, value) << std::hex << reg;
        }
        uint32_t tctl = 0;
        ASSERT_TRUE(SimDeviceReadRegister(Device(), 0x400, &tctl));
        EXPECT_EQ(0x0000000Au, tctl) << "the transmitter is on again";
        EXPECT_EQ(row.Moved ? 0u : row.Head, spec.tx_fifo_head);
    }

    // The head advances by the rounded length; reaching the size exactly is
    // not a wrap.
    Start(0x1DA0);
    ASSERT_EQ(FUMO_SUCCESS, fumo_setup_init_funcs(&m_hw, true));
    m_hw.dev_spec._Q16.tx_fifo_size = kSize;
    m_hw.dev_spec._Q16.tx_fifo_head = kSize - 64;
    fumo_update_tx_fifo_head_Q33(&m_hw, 48);
    EXPECT_EQ(kSize, m_hw.dev_spec._Q16.tx_fifo_head);
    m_hw.dev_spec._Q16.tx_fifo_head = kSize - 64;
    fumo_update_tx_fifo_head_Q33(&m_hw, 49);
    EXPECT_EQ(16u, m_hw.dev_spec._Q16.tx_fifo_head);
}

TEST_F(FumoLegacyLinkSim, TheTtlWorkaroundTogglesWhileTheLinkIsDown)
{
    Start(0x1DA0, "link = Down\n");
    ASSERT_EQ(FUMO_SUCCESS, fumo_setup_init_funcs(&m_hw, true));
    ASSERT_EQ(FUMO_SUCCESS, fumo_write_phy_reg(&m_hw, 6, 0x0010)); // a page was received
    size_t mark = Mark();
    EXPECT_EQ(FUMO_SUCCESS, fumo_kyt_ttl_workaround_Q33(&m_hw));
    EXPECT_EQ(Writes{}, PhyWrites(mark)) << "off unless asked for";

    fumo_set_ttl_workaround_state_Q16(&m_hw, true);
    ASSERT_TRUE(fumo_ttl_workaround_enabled_Q16(&m_hw));
    Writes expected;
    for (uint16_t counter = 1; counter <= 10; counter++) {
        expected.push_back({FUMO_KYT_REG_TTL, static_cast<uint16_t>(counter % 2 != 0 ? 2 : 0)});
    }
    expected.push_back({FUMO_KYT_REG_TTL, 0}); // past 10: back to 0
    expected.push_back({FUMO_KYT_REG_TTL, 2}); // and again from 1
    mark = Mark();
    for (size_t i = 0; i < expected.size(); i++) {
        EXPECT_EQ(FUMO_SUCCESS, fumo_kyt_ttl_workaround_Q33(&m_hw));
    }
    EXPECT_EQ(expected, PhyWrites(mark));

    // The second revisions have no TTL workaround.
    Start(0x1DB0, "link = Down\n");
    ASSERT_EQ(FUMO_SUCCESS, fumo_setup_init_funcs(&m_hw, true));
    fumo_set_ttl_workaround_state_Q16(&m_hw, true);
    EXPECT_FALSE(fumo_ttl_workaround_enabled_Q16(&m_hw));
}

} // namespace
