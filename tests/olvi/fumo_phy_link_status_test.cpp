// Low-power link-up, downshift, polarity, cable length and PHY information
// of each PHY family against a PHY register fake.
#include <gtest/gtest.h>

#include <string>

#include "debug_capture.h"
#include "fumo_api.h"
#include "fumo_phy_link.h"
#include "fumo_phy_link_fake.h"
#include "kepdebugcategories.h"

namespace {

using PhyLinkStatus = PhyLinkFake;

TEST_F(PhyLinkStatus, D3LowPowerLinkUpOnlyForItsAdvertisements)
{
    const struct {
        uint16_t Advertised;
        bool Set;
    } cases[] = {{0x03, true}, {0x0F, true}, {0x2F, true}, {0x20, false}, {0x0B, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(OlviHex(c.Advertised));
        ClearLogs();
        Reg(25) = 0;
        Reg(16) = 0x0080;
        Hw().phy.autoneg_advertised = c.Advertised;
        ASSERT_EQ(fumo_set_d3_lplu_state_generic(&Hw(), true), 0);
        EXPECT_EQ(Reg(25), c.Set ? 0x0004 : 0x0000);
        EXPECT_EQ(Reg(16), c.Set ? 0x0000 : 0x0080);
    }
}

TEST_F(PhyLinkStatus, D3LowPowerLinkUpOffAppliesSmartSpeed)
{
    const struct {
        uint8_t Smart;
        uint16_t Before;
        uint16_t After;
    } cases[] = {{1, 0x0000, 0x0080}, {2, 0x0080, 0x0000}, {0, 0x0080, 0x0080}};
    for (const auto &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Smart));
        Reg(25) = 0x0006;
        Reg(16) = c.Before;
        Hw().phy.smart_speed = c.Smart;
        ASSERT_EQ(fumo_set_d3_lplu_state_generic(&Hw(), false), 0);
        EXPECT_EQ(Reg(25), 0x0002);
        EXPECT_EQ(Reg(16), c.After);
    }
    FailReads(25);
    EXPECT_EQ(fumo_set_d3_lplu_state_generic(&Hw(), false), FUMO_ERR_PHY);
}

TEST_F(PhyLinkStatus, DownshiftIsReadFromEachFamilysRegister)
{
    const struct {
        uint32_t Type;
        uint32_t Reg;
        uint16_t Bit;
    } cases[] = {{2, 17, 0x0020}, {5, 17, 0x0020}, {8, 17, 0x0020}, {9, 17, 0x0020}, {15, 17, 0x0020},
                 {3, 19, 0x8000}, {4, 19, 0x8000}, {6, 19, 0x8000}, {11, 0, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Type);
        Hw().phy.type = c.Type;
        Reg(17) = 0;
        Reg(19) = 0;
        if (c.Reg != 0) {
            Reg(c.Reg) = c.Bit;
        }
        Hw().phy.speed_downgraded = 0;
        ASSERT_EQ(fumo_check_downshift_generic(&Hw()), 0);
        EXPECT_EQ(Hw().phy.speed_downgraded, c.Reg != 0 ? 1 : 0);
        // The other family's register does not count.
        Reg(17) = c.Reg == 17 ? 0 : 0x0020;
        Reg(19) = c.Reg == 19 ? 0 : 0x8000;
        ASSERT_EQ(fumo_check_downshift_generic(&Hw()), 0);
        EXPECT_EQ(Hw().phy.speed_downgraded, 0);
    }
    Hw().phy.type = 3;
    FailReads(19);
    EXPECT_EQ(fumo_check_downshift_generic(&Hw()), FUMO_ERR_PHY);
}

TEST_F(PhyLinkStatus, PolarityOfEachFamily)
{
    const struct {
        const char *Name;
        int32_t (*Check)(fumo_hw *);
        uint8_t Correction;
        uint32_t Reg17;
        uint32_t OtherReg;
        uint16_t OtherValue;
        uint32_t Expected;
    } cases[] = {
        {"m88 reversed", fumo_check_polarity_m88, 0, 0x0002, 0, 0, 1},
        {"m88 normal", fumo_check_polarity_m88, 0, 0x0000, 0, 0, 0},
        {"kyt 100", fumo_check_polarity_kyt, 0, 0x4002, 180, 0x0000, 1},
        {"kyt 1000 pairs", fumo_check_polarity_kyt, 0, 0xC000, 180, 0x0010, 1},
        {"kyt 1000 none", fumo_check_polarity_kyt, 0, 0xC002, 180, 0x0000, 0},
        {"zav correction", fumo_check_polarity_zav, 1, 0x0020, 16, 0x0000, 0},
        {"zav correction reversed", fumo_check_polarity_zav, 1, 0x0000, 16, 0x0100, 1},
        {"zav no correction", fumo_check_polarity_zav, 0, 0x0020, 16, 0x0000, 1},
        {"q63", fumo_check_polarity_Q63, 0, 0x0000, 26, 0x0400, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        Reg(17) = static_cast<uint16_t>(c.Reg17);
        Reg(16) = 0;
        Reg(26) = 0;
        Reg(180) = 0;
        if (c.OtherReg != 0) {
            Reg(c.OtherReg) = c.OtherValue;
        }
        Hw().phy.polarity_correction = c.Correction;
        Hw().phy.cable_polarity = 7;
        ASSERT_EQ(c.Check(&Hw()), 0);
        EXPECT_EQ(Hw().phy.cable_polarity, c.Expected);
    }
    FailReads(26);
    EXPECT_EQ(fumo_check_polarity_Q63(&Hw()), FUMO_ERR_PHY);
}

TEST_F(PhyLinkStatus, M88CableLengthCodes)
{
    const uint16_t table[] = {0, 50, 80, 110, 140, 140, 255};
    for (uint16_t code = 0; code < 8; code++) {
        SCOPED_TRACE(code);
        Reg(17) = static_cast<uint16_t>(code << 7);
        const int32_t ret = fumo_get_cable_length_m88(&Hw());
        if (code > 5) {
            EXPECT_EQ(ret, FUMO_ERR_PHY);
            continue;
        }
        ASSERT_EQ(ret, 0);
        EXPECT_EQ(Hw().phy.min_cable_length, table[code]);
        EXPECT_EQ(Hw().phy.max_cable_length, table[code + 1]);
        EXPECT_EQ(Hw().phy.cable_length, (table[code] + table[code + 1]) / 2);
    }
}

TEST_F(PhyLinkStatus, M88SecondGenerationCableLengthByIdentifier)
{
    // Page 5 register 26 with the m88 codes; the page is restored.
    Hw().phy.id = 0x01410C90;
    Reg(22) = 3;
    Reg(26) = 2 << 7;
    ASSERT_EQ(fumo_get_cable_length_m88_gen2(&Hw()), 0);
    EXPECT_EQ(Hw().phy.cable_length, 95);
    EXPECT_EQ(WritesTo(22), (std::vector<uint16_t>{5, 3}));

    // Page 7, register 16 + address; centimetres unless register 21 says metres.
    ClearLogs();
    Hw().phy.id = 0x01410DF0;
    Hw().phy.addr = 2;
    Reg(18) = 4200;
    Reg(21) = 0;
    ASSERT_EQ(fumo_get_cable_length_m88_gen2(&Hw()), 0);
    EXPECT_EQ(Hw().phy.cable_length, 42);
    EXPECT_EQ(WritesTo(22), (std::vector<uint16_t>{7, 3}));
    Reg(21) = 0x0400;
    Reg(18) = 17;
    ASSERT_EQ(fumo_get_cable_length_m88_gen2(&Hw()), 0);
    EXPECT_EQ(Hw().phy.cable_length, 17);

    Hw().phy.id = 0x67C9DC00;
    EXPECT_EQ(fumo_get_cable_length_m88_gen2(&Hw()), 0);
    Hw().phy.id = 0x12345670;
    EXPECT_EQ(fumo_get_cable_length_m88_gen2(&Hw()), FUMO_ERR_PHY);
}

TEST_F(PhyLinkStatus, Kyt2CableLengthFromTheFourChannelGains)
{
    const uint32_t channels[] = {0x11B1, 0x12B1, 0x14B1, 0x18B1};
    // All four equal: index 40 gives 37 m.
    for (uint32_t ch : channels) {
        Reg(ch) = 40 << 9;
    }
    ASSERT_EQ(fumo_get_cable_length_kyt_2(&Hw()), 0);
    EXPECT_EQ(Hw().phy.max_cable_length, 37 + 15);
    EXPECT_EQ(Hw().phy.min_cable_length, Hw().phy.max_cable_length - 30);
    EXPECT_EQ(Hw().phy.cable_length, 37);

    // Indexes 15, 33, 112, 8 give 21, 10, 124, 3 m; without 124 and 3: (21 + 10) / 2 = 15.
    Reg(0x11B1) = 15 << 9;
    Reg(0x12B1) = 33 << 9;
    Reg(0x14B1) = 112 << 9;
    Reg(0x18B1) = 8 << 9;
    ASSERT_EQ(fumo_get_cable_length_kyt_2(&Hw()), 0);
    EXPECT_EQ(Hw().phy.min_cable_length, 0);
    EXPECT_EQ(Hw().phy.max_cable_length, 30);

    for (uint16_t bad : {uint16_t{0}, uint16_t{113}}) {
        SCOPED_TRACE(bad);
        Reg(0x14B1) = static_cast<uint16_t>(bad << 9);
        EXPECT_EQ(fumo_get_cable_length_kyt_2(&Hw()), FUMO_ERR_PHY);
    }
}

TEST_F(PhyLinkStatus, Q63CableLength)
{
    Reg(31) = 37 << 2;
    ASSERT_EQ(fumo_get_cable_length_Q63(&Hw()), 0);
    EXPECT_EQ(Hw().phy.cable_length, 37);
    Reg(31) = 0xFF << 2;
    EXPECT_EQ(fumo_get_cable_length_Q63(&Hw()), FUMO_ERR_PHY);
}

TEST_F(PhyLinkStatus, PhyInformationNeedsLinkAndM88NeedsCopper)
{
    const struct {
        const char *Name;
        int32_t (*Info)(fumo_hw *);
    } cases[] = {{"m88", fumo_get_phy_info_m88}, {"kyt", fumo_get_phy_info_kyt},
                 {"zav", fumo_get_phy_info_zav}, {"q63", fumo_get_phy_info_Q63}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        DebugCapture capture(KEP_DEBUG_SHARED_CODE);
        Reg(1) = 0;
        EXPECT_EQ(c.Info(&Hw()), FUMO_ERR_CONFIG);
        EXPECT_NE(capture.Text().find("Phy info is only valid if link is up"), std::string::npos);
    }
    DebugCapture capture(KEP_DEBUG_SHARED_CODE);
    Reg(1) = 0x0004;
    Hw().phy.media_type = FUMO_MEDIA_TYPE_FIBER;
    EXPECT_EQ(fumo_get_phy_info_m88(&Hw()), FUMO_ERR_CONFIG);
    EXPECT_NE(capture.Text().find("Phy info is only valid for copper media"), std::string::npos);
}

TEST_F(PhyLinkStatus, M88InformationAtOneGigabitAndBelow)
{
    Reg(1) = 0x0004;
    Hw().phy.ops.get_cable_length = fumo_get_cable_length_m88;
    Reg(16) = 0x0002;
    Reg(17) = 0x8000 | 0x0040 | (1 << 7);
    Reg(10) = 0x2000;
    ASSERT_EQ(fumo_get_phy_info_m88(&Hw()), 0);
    EXPECT_EQ(Hw().phy.polarity_correction, 1);
    EXPECT_EQ(Hw().phy.is_mdix, 1);
    EXPECT_EQ(Hw().phy.cable_length, 65);
    EXPECT_EQ(Hw().phy.local_rx, 1);
    EXPECT_EQ(Hw().phy.remote_rx, 0);

    Reg(17) = 0x4000;
    ASSERT_EQ(fumo_get_phy_info_m88(&Hw()), 0);
    EXPECT_EQ(Hw().phy.is_mdix, 0);
    EXPECT_EQ(Hw().phy.cable_length, 255);
    EXPECT_EQ(Hw().phy.local_rx, 255);
    EXPECT_EQ(Hw().phy.remote_rx, 255);
}

TEST_F(PhyLinkStatus, KytZavAndQ63Information)
{
    Reg(1) = 0x0004;
    Hw().phy.ops.get_cable_length = fumo_get_cable_length_Q63;
    Reg(31) = 20 << 2;
    Reg(17) = 0xC800;
    Reg(10) = 0x3000;
    ASSERT_EQ(fumo_get_phy_info_kyt(&Hw()), 0);
    EXPECT_EQ(Hw().phy.polarity_correction, 1);
    EXPECT_EQ(Hw().phy.is_mdix, 1);
    EXPECT_EQ(Hw().phy.cable_length, 20);
    EXPECT_EQ(Hw().phy.remote_rx, 1);

    Reg(17) = 0x0030;  // correction off, reversed
    Reg(28) = 0x0020;
    ASSERT_EQ(fumo_get_phy_info_zav(&Hw()), 0);
    EXPECT_EQ(Hw().phy.polarity_correction, 0);
    EXPECT_EQ(Hw().phy.cable_polarity, 1u);
    EXPECT_EQ(Hw().phy.is_mdix, 1);
    EXPECT_EQ(Hw().phy.cable_length, 255);

    Reg(26) = 0x0200 | 0x0800;
    Reg(31) = 30 << 2;
    ASSERT_EQ(fumo_get_phy_info_Q63(&Hw()), 0);
    EXPECT_EQ(Hw().phy.is_mdix, 1);
    EXPECT_EQ(Hw().phy.cable_length, 30);
    Reg(26) = 0x0100;
    ASSERT_EQ(fumo_get_phy_info_Q63(&Hw()), 0);
    EXPECT_EQ(Hw().phy.cable_length, 255);
}

}  // namespace
